/*
 * Shows HMRC's penalties for the session's current business and lets the user copy or print them.
 * The constructor builds the widgets, takes the number from the store's client and hands
 * FormStartup to TDeferredStartup, so the fetch starts after the window appears. FetchPenalties
 * turns HMRC's answer into m_view through BuildPenaltiesView, and ShowPenalties fills the labels
 * and tables from it. Show Interest fetches the chosen penalty's financial details into
 * m_financial. Copy and Print both render Sections(), so they carry the same content. A
 * grant-authority answer in a prompt is passed on as GrantAuthorityAsked, not acted on here.
 */
#include "gui/ui/PenaltiesDialog.h"

#include "app/ErrorDisplay.h"
#include "app/Messages.h"
#include "gui/app/DeferredStartup.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"
#include "gui/ui/PenaltyPointMarks.h"
#include "hmrc/AuthorityWindows.h"
#include "hmrc/FailureReport.h"
#include "hmrc/Penalties.h"
#include "hmrc/Tokens.h"
#include "records/JsonClient.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Used both as the window title and as the heading of the copied and printed text, so the two
// always match.
const QString kTitle = QStringLiteral("Penalties and Interest");

// Plain text keeps HMRC's wording from being read as rich text; mouse selection lets the user copy
// part of a line.
QLabel* Lines(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Whole-row single selection makes currentRow() one penalty, whose index UpdateInterestButton and
// ShowInterest use in m_view.paymentReferences. With Tab navigation off, Tab leaves the table
// instead of stepping through its cells.
QTableWidget* Table(const QString& name, const QString& accessibleName, QWidget* parent)
{
    auto* table = new QTableWidget(parent);
    table->setObjectName(name);
    table->setAccessibleName(accessibleName);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->setWordWrap(false);
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setTabKeyNavigation(false);
    return table;
}

// Replaces the table's contents with the section's table. clear() drops the old items and header
// labels before the new counts are set. Columns listed in rightAligned are right-aligned; for
// example, with headers {"Date", "Amount"} and rightAligned {1}, the amounts line up on the right.
// A section with no headers hides the table, so a section made only of lines shows no empty grid.
void Fill(QTableWidget* ATable, const TReportSection& ASection)
{
    const TReportTable& t = ASection.table;
    ATable->clear();
    ATable->setColumnCount(static_cast<int>(t.headers.size()));
    ATable->setHorizontalHeaderLabels(t.headers);
    ATable->setRowCount(static_cast<int>(t.rows.size()));
    for (int r = 0; r < t.rows.size(); ++r) {
        for (int c = 0; c < t.rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(t.rows[r][c]);
            item->setTextAlignment((t.rightAligned.contains(c) ? Qt::AlignRight : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
            ATable->setItem(r, c, item);
        }
    }
    ATable->resizeColumnsToContents();
    ATable->setVisible(!t.headers.isEmpty());
}

QPushButton* Button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

// With no client selected m_vrn stays empty, and FetchPenalties then returns at once, leaving the
// "could not be fetched" text. The business line is set before the fetch because
// BuildPenaltiesView reads it back from BusinessLabel.
TPenaltiesDialog::TPenaltiesDialog(TSession& ASession, QWidget* owner) : QDialog(owner), m_session(ASession)
{
    setObjectName(QStringLiteral("PenaltiesDialog"));
    setWindowTitle(QLatin1Char(' ') + kTitle);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    const TJSON_Client* client = m_session.Store().Client();
    m_vrn = client ? client->Vrn : QString();
    BuildControls();
    BusinessLabel->setText(client ? PenaltiesBusinessLine(client->SearchRef, client->Vrn) : QString());
    // Stays visible until FormStartup replaces it with the result or the failure text.
    SubmissionLines->setText(QStringLiteral("Asking HMRC..."));

    // The default chooser runs the platform print dialog; only an accepted dialog lets
    // ButtonPrintClick print.
    ChoosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    FollowMainWindowHints(this);
    resize(1120, 760);
    CentreForm(this, qobject_cast<QWidget*>(MainWindowOrActive()));
    // The window is shown first and FormStartup runs later, as the class header describes:
    // penalties are fetched once the window is on screen.
    new TDeferredStartup(this, [this] { FormStartup(); });
}

// The three tables start hidden and Copy, Print and Show Interest start disabled, so nothing can
// act on an empty m_view. ShowPenalties enables them, and Fill shows any table that has headers.
// Each click handler runs through RunEvent.
void TPenaltiesDialog::BuildControls()
{
    BusinessLabel = Lines(QStringLiteral("BusinessLabel"), this);

    auto* submission = new QGroupBox(QStringLiteral(" Late submission "), this);
    submission->setObjectName(QStringLiteral("SubmissionGroupBox"));
    PointMarks = new TPenaltyPointMarks(submission);
    PointMarks->setObjectName(QStringLiteral("PointMarks"));
    PointsLabel = Lines(QStringLiteral("PointsLabel"), submission);
    // The points count is drawn bold at 1.25 times the label's size; a 10 pt font becomes 12.5 pt.
    QFont big = PointsLabel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.25);
    PointsLabel->setFont(big);
    SubmissionLines = Lines(QStringLiteral("SubmissionLines"), submission);
    PointsTable = Table(QStringLiteral("PointsTable"), QStringLiteral("Late submission points"), submission);
    auto* marks = new QHBoxLayout;
    marks->addWidget(PointMarks);
    marks->addWidget(PointsLabel);
    marks->addStretch();
    auto* submissionLayout = new QVBoxLayout(submission);
    submissionLayout->addLayout(marks);
    submissionLayout->addWidget(SubmissionLines);
    submissionLayout->addWidget(PointsTable, 1);

    auto* payment = new QGroupBox(QStringLiteral(" Late payment "), this);
    payment->setObjectName(QStringLiteral("PaymentGroupBox"));
    PaymentLines = Lines(QStringLiteral("PaymentLines"), payment);
    PaymentsTable = Table(QStringLiteral("PaymentsTable"), QStringLiteral("Late payment penalties"), payment);
    ButtonInterest = Button(QStringLiteral("Show Interest"), QStringLiteral("ButtonInterest"), payment);
    ButtonInterest->setToolTip(QStringLiteral("The interest and financial details of the chosen penalty"));
    InterestLines = Lines(QStringLiteral("InterestLines"), payment);
    InterestTable = Table(QStringLiteral("InterestTable"), QStringLiteral("Financial details"), payment);
    auto* paymentLayout = new QVBoxLayout(payment);
    paymentLayout->addWidget(PaymentLines);
    paymentLayout->addWidget(PaymentsTable, 2);
    auto* interestRow = new QHBoxLayout;
    interestRow->addWidget(ButtonInterest);
    interestRow->addStretch();
    paymentLayout->addLayout(interestRow);
    paymentLayout->addWidget(InterestLines);
    paymentLayout->addWidget(InterestTable, 1);

    ButtonCopy = Button(QStringLiteral("Copy"), QStringLiteral("ButtonCopy"), this);
    ButtonPrint = Button(QStringLiteral("Print"), QStringLiteral("ButtonPrint"), this);
    ButtonClose = Button(QStringLiteral("Close"), QStringLiteral("ButtonClose"), this);
    ButtonClose->setDefault(true);
    for (QPushButton* b : {ButtonCopy, ButtonPrint, ButtonInterest})
        b->setEnabled(false);
    PointsTable->hide();
    PaymentsTable->hide();
    InterestTable->hide();

    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonCopy, &QPushButton::clicked, this, [this] { RunEvent([this] { ButtonCopyClick(); }); });
    connect(ButtonPrint, &QPushButton::clicked, this, [this] { RunEvent([this] { ButtonPrintClick(); }); });
    connect(ButtonInterest, &QPushButton::clicked, this, [this] { RunEvent([this] { ShowInterest(); }); });
    // Keeps Show Interest in step with the penalty the user selects.
    connect(PaymentsTable, &QTableWidget::itemSelectionChanged, this, [this] { UpdateInterestButton(); });
    // Double-click or Enter on a payment row acts as Show Interest, but only while that row's
    // button is enabled.
    connect(PaymentsTable, &QTableWidget::itemActivated, this, [this] {
        if (ButtonInterest->isEnabled())
            ButtonInterest->click();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonCopy);
    buttons->addWidget(ButtonPrint);
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BusinessLabel);
    layout->addWidget(submission, 1);
    // The payment group gets twice the submission group's stretch because it holds two tables.
    layout->addWidget(payment, 2);
    layout->addLayout(buttons);
}

// The constructor's 1120 by 760 can be larger than a small screen, so the window is fitted to the
// work area each time it is shown.
void TPenaltiesDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FitFormToWorkArea(this);
}

void TPenaltiesDialog::FormStartup()
{
    // Draws the window with "Asking HMRC..." before the fetch, which would otherwise hold up the
    // first paint.
    repaint();
    bool grant = false;
    // The grant flag is set inside RunEvent and the signal is emitted only after RunEvent returns.
    RunEvent([&] { grant = FetchPenalties(); });
    // m_fetched is still false when there is no number, no token, a failure, or an error raised
    // inside RunEvent; any of these replaces the waiting text.
    if (!m_fetched)
        SubmissionLines->setText(QStringLiteral("HMRC's penalties could not be fetched."));
    if (grant)
        emit GrantAuthorityAsked();
}

// Returns true only when the user chose to grant authority, either at the authority-required
// prompt shown when there is no access token or in the failure report. Success stores the view,
// sets m_fetched, shows it and returns false. The refresh token goes to RetrievePenalties as well
// as the access token.
bool TPenaltiesDialog::FetchPenalties()
{
    if (m_vrn.isEmpty())
        return false;
    const QString accessToken = m_session.Store().GetToken(TClientIO_Token::ciotAccess);
    if (accessToken.isEmpty())
        return ShowAuthorityRequired(AuthoritySubject(m_session)) == TModalResult::Yes;
    const TOutcome<TPenalties> penalties = RetrievePenalties(
        m_session, m_vrn, accessToken, m_session.Store().GetToken(TClientIO_Token::ciotRefresh));
    if (!penalties)
        return ReportFailure(m_session, penalties.Failure()) == TFailureAnswer::GrantAuthority;
    m_view = BuildPenaltiesView(penalties.Value(), BusinessLabel->text());
    m_fetched = true;
    ShowPenalties();
    return false;
}

// The point marks and their text appear only when the view has late submissions. Selecting row 0
// makes the first penalty current. UpdateInterestButton is also called directly, which covers an
// empty table: there currentRow() is -1, so the button stays disabled.
void TPenaltiesDialog::ShowPenalties()
{
    PointMarks->SetPoints(m_view.activePoints, m_view.threshold);
    PointMarks->setVisible(m_view.lateSubmissions);
    PointsLabel->setText(m_view.lateSubmissions ? PointsText(m_view.activePoints, m_view.threshold)
                                                : QString());
    PointsLabel->setVisible(m_view.lateSubmissions);
    SubmissionLines->setText(m_view.submission.lines.join(QLatin1Char('\n')));
    Fill(PointsTable, m_view.submission);
    PaymentLines->setText(m_view.payment.lines.join(QLatin1Char('\n')));
    Fill(PaymentsTable, m_view.payment);
    if (PaymentsTable->rowCount() > 0)
        PaymentsTable->selectRow(0);
    UpdateInterestButton();
    ButtonCopy->setEnabled(true);
    ButtonPrint->setEnabled(true);
}

// paymentReferences runs in parallel with the payment rows, and an empty reference means the
// penalty has not been charged yet. For example, with references {"A", ""}, row 0 enables the
// button and row 1 disables it and shows the note. When no row is current (-1), InterestLines is
// left as it is.
void TPenaltiesDialog::UpdateInterestButton()
{
    const int row = PaymentsTable->currentRow();
    const bool posted =
        row >= 0 && row < m_view.paymentReferences.size() && !m_view.paymentReferences[row].isEmpty();
    ButtonInterest->setEnabled(posted);
    if (row >= 0 && !posted)
        InterestLines->setText(QStringLiteral("HMRC gives the interest of a penalty once it is charged."));
}

// Returns quietly when no row is current or the row has no entry in paymentReferences. repaint()
// shows "Asking HMRC..." while the call waits.
void TPenaltiesDialog::ShowInterest()
{
    const int row = PaymentsTable->currentRow();
    if (row < 0 || row >= m_view.paymentReferences.size())
        return;
    const QString reference = m_view.paymentReferences[row];
    InterestLines->setText(QStringLiteral("Asking HMRC..."));
    repaint();
    const TOutcome<TFinancialDetails> details = RetrieveFinancialDetails(
        m_session, m_vrn, reference, m_session.Store().GetToken(TClientIO_Token::ciotAccess),
        m_session.Store().GetToken(TClientIO_Token::ciotRefresh));
    // Clearing m_financial keeps Copy and Print from carrying an earlier penalty's details after a
    // failed fetch.
    if (!details) {
        InterestLines->setText(QStringLiteral("The financial details could not be fetched."));
        InterestTable->hide();
        m_financial.reset();
        if (ReportFailure(m_session, details.Failure()) == TFailureAnswer::GrantAuthority)
            emit GrantAuthorityAsked();
        return;
    }
    // On success m_financial holds the section that Sections() adds to the copy and print output.
    m_financial = BuildFinancialSection(details.Value(), reference);
    // The totals share one wrapped line, leaving the room to the charge lines below.
    InterestLines->setText(m_financial->heading + QLatin1Char('\n') +
                           m_financial->lines.join(QStringLiteral("; ")));
    Fill(InterestTable, *m_financial);
}

// The order is late submission, then late payment, then the financial details when some have been
// fetched.
std::vector<TReportSection> TPenaltiesDialog::Sections() const
{
    std::vector<TReportSection> sections{m_view.submission, m_view.payment};
    if (m_financial)
        sections.push_back(*m_financial);
    return sections;
}

// m_view.business is the business line that BuildPenaltiesView received, so the copied heading
// matches the window.
QString TPenaltiesDialog::ShownText() const
{
    return ReportPlainText(kTitle, m_view.business, Sections());
}

void TPenaltiesDialog::ButtonCopyClick()
{
    QGuiApplication::clipboard()->setText(ShownText());
}

// A4 landscape at high resolution is set before the chooser, so the print dialog opens with these
// settings. Cancelling returns without printing. The HTML form of the same sections is rendered
// through QTextDocument.
void TPenaltiesDialog::ButtonPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!ChoosePrinter(printer))
        return;
    QTextDocument document;
    document.setHtml(ReportHtml(kTitle, m_view.business, Sections()));
    document.print(&printer);
}
