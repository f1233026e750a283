/*
 * Shows an unhandled error, with an Error tab holding the full text and a Report tab listing the
 * values that would be sent. The constructor builds both tabs, fills them from
 * UnhandledErrorContent, and hides the Report tab when no report is available. Sending reads the
 * values back from the labels, so the report matches what is shown. ShowUnhandledErrorDialog
 * builds the dialog from a prompt request, runs it modally and returns 0.
 */
#include "gui/vendor/UnhandledErrorDialog.h"

#include "app/ErrorDisplay.h"
#include "app/Hints.h"
#include "app/Messages.h"
#include "app/WindowMessages.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"
#include "vendor/WWWQuillon.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// "\r\n" is replaced before lone '\r', so "a\r\nb" becomes "a\nb" and not "a\n\nb".
QString Shown(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

// With an Ignored horizontal policy, long values cannot widen the fixed-size dialog; paintEvent
// shortens them instead.
TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// Zero minimum width and one line of height, so the form layout may shrink the label as far as it
// needs.
QSize TElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

// The text is drawn by hand on one line: line breaks become spaces, and whatever does not fit the
// width ends in an ellipsis.
void TElidedLabel::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    QString line = text();
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QRect area = contentsRect();
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(line, Qt::ElideRight, area.width()));
}

// The dialog has no parent, so it is a top-level window of its own; centreOn is used only to place
// it.
TUnhandledErrorDialog::TUnhandledErrorDialog(TSession& ASession, int AStatusCode, const QString& AStatusText,
                                             const QString& AContent, bool IsWWWQuillonError,
                                             const QString& ACalledFrom, QWidget* centreOn)
    : QDialog(nullptr), m_session(ASession)
{
    setObjectName(QStringLiteral("UnhandledErrorDialog"));
    setWindowTitle(QStringLiteral(" Unhandled Error"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    InfoImage = new QLabel(this);
    InfoImage->setObjectName(QStringLiteral("InfoImage"));
    InfoImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    InfoImage->setAlignment(Qt::AlignTop);

    ButtonOk = new QPushButton(QStringLiteral("Close"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);

    ErrorPageControl = new QTabWidget(this);
    ErrorPageControl->setObjectName(QStringLiteral("ErrorPageControl"));

    // The tab pages are created without a parent; addTab later gives them one.
    ErrorTabSheet = new QWidget;
    ErrorTabSheet->setObjectName(QStringLiteral("ErrorTabSheet"));
    ErrorMemo = new QPlainTextEdit(ErrorTabSheet);
    ErrorMemo->setObjectName(QStringLiteral("ErrorMemo"));
    ErrorMemo->setReadOnly(true);
    ErrorMemo->setFrameShape(QFrame::NoFrame);
    ErrorMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ErrorMemo->setAccessibleName(QStringLiteral("Error details"));
    auto* errorLayout = new QVBoxLayout(ErrorTabSheet);
    errorLayout->addWidget(ErrorMemo);

    ReportTabSheet = new QWidget;
    ReportTabSheet->setObjectName(QStringLiteral("ReportTabSheet"));
    InfoLabel1 = new QLabel(
        QStringLiteral(
            "The following information will be sent to Brindle Software to help them resolve your problem."),
        ReportTabSheet);
    InfoLabel1->setObjectName(QStringLiteral("InfoLabel1"));
    InfoLabel1->setWordWrap(true);
    // Moves each value label onto the Report tab and sets plain text so values are shown as they
    // are. It returns a QLabel*, and the static_cast back is valid because the object was created
    // as a TElidedLabel.
    const auto value = [this](QLabel* label, const char* name) {
        label->setParent(ReportTabSheet);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    Email = static_cast<TElidedLabel*>(value(new TElidedLabel, "Email"));
    ErrorOrigin = static_cast<TElidedLabel*>(value(new TElidedLabel, "ErrorOrigin"));
    // The status code, version and system values are short, so they use plain labels rather than
    // eliding ones.
    HTTPStatusCode = value(new QLabel, "HTTPStatusCode");
    HTTPStatusText = static_cast<TElidedLabel*>(value(new TElidedLabel, "HTTPStatusText"));
    ErrorContent = static_cast<TElidedLabel*>(value(new TElidedLabel, "ErrorContent"));
    Version = value(new QLabel, "Version");
    WindowsEdition = value(new QLabel, "WindowsEdition");
    WindowsBuild = value(new QLabel, "WindowsBuild");
    auto* values = new QFormLayout;
    values->addRow(QStringLiteral("Email: "), Email);
    values->addRow(QStringLiteral("Error Origin: "), ErrorOrigin);
    values->addRow(QStringLiteral("HTTP Status Code: "), HTTPStatusCode);
    values->addRow(QStringLiteral("HTTP Status Text: "), HTTPStatusText);
    values->addRow(QStringLiteral("Error Content: "), ErrorContent);
    values->addRow(QStringLiteral("Quillon Version: "), Version);
    values->addRow(QStringLiteral("Windows Edition: "), WindowsEdition);
    values->addRow(QStringLiteral("Windows Build: "), WindowsBuild);
    InfoLabel2 = new QLabel(Shown(QStringLiteral("Please provide additional information about this error.\r\n"
                                                 "(e.g. Occurred after clicking the Get button)")),
                            ReportTabSheet);
    InfoLabel2->setObjectName(QStringLiteral("InfoLabel2"));
    AdditionalInfo = new QLineEdit(ReportTabSheet);
    AdditionalInfo->setObjectName(QStringLiteral("AdditionalInfo"));
    InfoLabel2->setBuddy(AdditionalInfo);
    // Typing is capped at the length the report accepts.
    AdditionalInfo->setMaxLength(TWWW_ErrorReport::kMaxAdditionalInfo);
    ButtonSendReport = new QPushButton(QStringLiteral("Send Error Report"), ReportTabSheet);
    ButtonSendReport->setObjectName(QStringLiteral("ButtonSendReport"));
    // With auto-default off, Enter goes to Close, the default button, and never sends a report.
    ButtonSendReport->setAutoDefault(false);
    connect(ButtonSendReport, &QPushButton::clicked, this,
            [this] { RunEvent([this] { ButtonSendReportClick(); }); });
    auto* reportLayout = new QVBoxLayout(ReportTabSheet);
    reportLayout->addWidget(InfoLabel1);
    reportLayout->addLayout(values);
    reportLayout->addWidget(InfoLabel2);
    reportLayout->addWidget(AdditionalInfo);
    auto* sendRow = new QHBoxLayout;
    sendRow->addStretch();
    sendRow->addWidget(ButtonSendReport);
    reportLayout->addLayout(sendRow);
    reportLayout->addStretch();

    ErrorPageControl->addTab(ErrorTabSheet, QStringLiteral(" Error "));
    ErrorPageControl->addTab(ReportTabSheet, QStringLiteral(" Report "));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    auto* right = new QVBoxLayout;
    right->addWidget(ErrorPageControl, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(InfoImage);
    layout->addLayout(right, 1);
    // Fixed at 534 by 427; long values are elided to fit rather than widening the window.
    setFixedSize(534, 427);

    FollowMainWindowHints(this);
    ButtonOk->setToolTip(GetHint(QStringLiteral("CloseButtonUnhandledError")));
    ErrorPageControl->setTabToolTip(0, GetHint(QStringLiteral("ErrorTab")));
    ErrorPageControl->setTabToolTip(1, GetHint(QStringLiteral("ReportTab")));
    ButtonSendReport->setToolTip(GetHint(QStringLiteral("SendErrorReportButton")));
    ErrorPageControl->setCurrentWidget(ErrorTabSheet);

    const TUnhandledErrorContent content = UnhandledErrorContent(
        m_session, {AStatusCode, AStatusText, AContent, IsWWWQuillonError, ACalledFrom});
    // Tab 1 is the Report tab; it is hidden when UnhandledErrorContent says no report can be sent.
    ErrorPageControl->setTabVisible(1, content.reportAvailable);
    ErrorMemo->setPlainText(Shown(content.errorText));
    Email->setText(content.email);
    ErrorOrigin->setText(content.report.errorOrigin);
    HTTPStatusCode->setText(content.report.statusCode);
    HTTPStatusText->setText(content.report.statusText);
    ErrorContent->setText(content.report.content);
    Version->setText(content.report.version);
    WindowsEdition->setText(content.report.windowsEdition);
    WindowsBuild->setText(content.report.windowsBuild);

    // Connected after the tabs are set up, so selecting the Error tab above does not call the
    // handler.
    connect(ErrorPageControl, &QTabWidget::currentChanged, this,
            &TUnhandledErrorDialog::ErrorPageControlChange);
    // Centred on the top-level window that holds centreOn, or with nullptr when there is none.
    CentreForm(this, centreOn ? centreOn->window() : nullptr);
}

bool TUnhandledErrorDialog::reportTabVisible() const
{
    return ErrorPageControl->isTabVisible(1);
}

// Moves focus to the extra-information box on opening the Report tab, but only while the box is
// still enabled, that is, before a report has been sent.
void TUnhandledErrorDialog::ErrorPageControlChange(int index)
{
    if (ErrorPageControl->widget(index) == ReportTabSheet && AdditionalInfo->isEnabled())
        AdditionalInfo->setFocus();
}

void TUnhandledErrorDialog::ButtonSendReportClick()
{
    // The report carries exactly what the tab shows.
    TWWW_ErrorReport report;
    report.errorOrigin = ErrorOrigin->text();
    report.statusCode = HTTPStatusCode->text();
    report.statusText = HTTPStatusText->text();
    report.content = ErrorContent->text();
    report.version = Version->text();
    report.windowsEdition = WindowsEdition->text();
    report.windowsBuild = WindowsBuild->text();
    report.additionalInfo = AdditionalInfo->text();
    // When sending fails the box and button stay enabled, so the user can try again.
    if (!SendErrorReport(m_session, Email->text(), report))
        return;
    // After a successful send both are disabled, so this dialog cannot send the same report twice.
    AdditionalInfo->setEnabled(false);
    ButtonSendReport->setEnabled(false);
}

int ShowUnhandledErrorDialog(TSession& ASession, const TPromptRequest& request, QWidget* owner)
{
    const TUnhandledError error = UnhandledErrorFromRequest(request);
    TUnhandledErrorDialog dialog(ASession, error.statusCode, error.statusText, error.content,
                                 error.isWWWQuillonError, error.calledFrom, owner);
    // The modal result is not used, and the function returns 0 however the dialog was closed.
    dialog.exec();
    return 0;
}
