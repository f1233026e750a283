/*
 * Shows one filed return as HMRC holds it, with its receipt. The constructor builds the business
 * heading, the nine box figures, the receipt rows and the buttons, and leaves Print, Email and
 * Copy disabled. FormStartup runs after construction: it fetches the figures with the session's
 * tokens, then fills in the receipt, either looked up or the copy kept here. The three outputs all
 * read back what the labels show through Viewed(), so they carry only what was actually fetched. A
 * failure answered by asking to grant authority is passed on as GrantAuthorityAsked, but only
 * after the receipt step has finished.
 */
#include "gui/figures/ViewReturnDialog.h"

#include "app/ErrorDisplay.h"
#include "app/Hints.h"
#include "app/Prompts.h"
#include "gui/app/DeferredStartup.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"
#include "gui/figures/BoxFiguresFrame.h"
#include "gui/figures/BusinessHeading.h"
#include "gui/figures/ReturnPagePrinter.h"
#include "hmrc/FailureReport.h"
#include "hmrc/Retrieval.h"
#include "records/JsonClient.h"
#include "records/Session.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Values from HMRC are set on these labels, so plain text keeps any markup in them from being
// interpreted.
QLabel* PlainLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The hint key only looks up the tooltip; it is separate from both the caption and the object
// name.
QPushButton* Button(const QString& caption, const QString& name, const QString& hintKey, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(GetHint(hintKey));
    return button;
}

} // namespace

TViewReturnDialog::TViewReturnDialog(TSession& ASession, QWidget* owner, const QString& APeriodKey,
                                     const QString& AStart, const QString& AEnd)
    : QDialog(owner), m_session(ASession), FPeriodKey(APeriodKey)
{
    setObjectName(QStringLiteral("ViewReturnDialog"));
    setWindowTitle(QStringLiteral(" View VAT Return"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    BuildControls(AStart, AEnd);
    // The outputs stay off until FetchFigures has filled every box, so nothing can be printed,
    // mailed or copied from empty figures.
    SetOutputsEnabled(false);

    // By default the print dialog runs modally over this window; the public member lets it be
    // replaced.
    ChoosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };

    FollowMainWindowHints(this);
    // Wider where this system's fonts need room for the box descriptions' lines.
    SetFixedClientSize(this, QSize(654, 681));
    CentreForm(this, qobject_cast<QWidget*>(MainWindowOrActive()));
    // The figures are fetched here rather than in the constructor, matching the rule that fetching
    // waits until the window is on screen.
    new TDeferredStartup(this, [this] { FormStartup(); });
}

void TViewReturnDialog::BuildControls(const QString& AStart, const QString& AEnd)
{
    const TBusinessHeading heading = BuildBusinessHeading(m_session, this, AStart, AEnd);
    ClientGroupBox = heading.group;
    ClientLabel = heading.client;
    VRN = heading.vrn;
    PeriodFrom = heading.periodFrom;
    PeriodTo = heading.periodTo;

    FiguresGroupBox = new QGroupBox(QStringLiteral(" VAT Return "), this);
    FiguresGroupBox->setObjectName(QStringLiteral("FiguresGroupBox"));
    BoxFiguresFrame = new TBoxFiguresFrame(FiguresGroupBox);
    BoxFiguresFrame->setObjectName(QStringLiteral("BoxFiguresFrame"));
    auto* figures = new QVBoxLayout(FiguresGroupBox);
    figures->addWidget(BoxFiguresFrame);

    ReceiptGroupBox = BuildReceipt();

    ButtonPrint =
        Button(QStringLiteral("Print"), QStringLiteral("ButtonPrint"), QStringLiteral("PrintButton"), this);
    ButtonEmail =
        Button(QStringLiteral("Email"), QStringLiteral("ButtonEmail"), QStringLiteral("EmailButton"), this);
    ButtonCopy =
        Button(QStringLiteral("Copy"), QStringLiteral("ButtonCopy"), QStringLiteral("CopyButton"), this);
    ButtonClose = Button(QStringLiteral("Close"), QStringLiteral("ButtonClose"),
                         QStringLiteral("CloseButtonViewVATReturn"), this);
    ButtonClose->setDefault(true);
    // Close goes straight to reject. The other three buttons go through RunEvent, so an error in
    // their handlers is dealt with there.
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonPrint, &QPushButton::clicked, this, [this] { RunEvent([this] { ButtonPrintClick(); }); });
    connect(ButtonEmail, &QPushButton::clicked, this, [this] { RunEvent([this] { ButtonEmailClick(); }); });
    connect(ButtonCopy, &QPushButton::clicked, this, [this] { RunEvent([this] { ButtonCopyClick(); }); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonPrint);
    buttons->addWidget(ButtonEmail);
    buttons->addWidget(ButtonCopy);
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ClientGroupBox);
    // A stretch factor of 1 gives the figures group any spare height; the heading, the receipt and
    // the buttons keep their natural size.
    layout->addWidget(FiguresGroupBox, 1);
    layout->addWidget(ReceiptGroupBox);
    layout->addLayout(buttons);
}

QGroupBox* TViewReturnDialog::BuildReceipt()
{
    auto* box = new QGroupBox(QStringLiteral(" HMRC Submission Receipt "), this);
    box->setObjectName(QStringLiteral("ReceiptGroupBox"));
    auto* form = new QFormLayout(box);
    // Each receipt value can be selected with the mouse for copying. The helper returns the value
    // label so it can be stored in its member.
    const auto row = [&](const QString& caption, const QString& name) {
        QLabel* value = PlainLabel(name, box);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(new QLabel(caption, box), value);
        return value;
    };
    ReceiptIDValue = row(QStringLiteral("Receipt ID:"), QStringLiteral("ReceiptIDValue"));
    ReceiptTimestampValue =
        row(QStringLiteral("Receipt Timestamp:"), QStringLiteral("ReceiptTimestampValue"));
    ProcessingDateValue = row(QStringLiteral("Processing Date:"), QStringLiteral("ProcessingDateValue"));
    PaymentIndicatorValue =
        row(QStringLiteral("Payment Indicator:"), QStringLiteral("PaymentIndicatorValue"));
    FormBundleNumberValue =
        row(QStringLiteral("Form Bundle Number:"), QStringLiteral("FormBundleNumberValue"));
    ChargeRefNumberValue =
        row(QStringLiteral("Charge Reference Number:"), QStringLiteral("ChargeRefNumberValue"));
    return box;
}

void TViewReturnDialog::SetOutputsEnabled(bool enabled)
{
    ButtonPrint->setEnabled(enabled);
    ButtonEmail->setEnabled(enabled);
    ButtonCopy->setEnabled(enabled);
}

void TViewReturnDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The fixed size set in the constructor can be larger than the screen, so the form is fitted
    // to the work area after the base class has shown it.
    FitFormToWorkArea(this);
}

void TViewReturnDialog::FormStartup()
{
    // ViewReturn hands back its outcome directly, so the window is painted first instead of
    // sitting blank while it waits.
    repaint();
    // The grant answer is held until the end, so the signal comes only after the receipt has been
    // shown.
    bool grant = false;
    // A figure that is not a number ends the fetch here, as any other event error would.
    const bool fetched = RunEvent([&] { grant = FetchFigures(); });
    // Painting again shows the fetched figures before the receipt lookup starts.
    repaint();
    const TJSON_Client* client = m_session.Store().Client();
    RunEvent([&] {
        // After a failed connection only the receipt kept here is shown: asking the vendor's
        // archive over the same network would only tell the failure a second time.
        TWWW_Receipt receipt;
        // fetched is what RunEvent returned, not FetchFigures' own result. With no client, an
        // empty VRN is passed to the lookup.
        if (fetched)
            LookUpReceipt(m_session, client ? client->Vrn : QString(), FPeriodKey, receipt);
        else if (const auto kept = KeptReceipt(m_session, FPeriodKey))
            receipt = *kept;
        ShowReceipt(receipt);
    });
    if (grant)
        emit GrantAuthorityAsked();
}

bool TViewReturnDialog::FetchFigures()
{
    const TJSON_Client* client = m_session.Store().Client();
    // With no client nothing is asked of HMRC, no grant is requested, and the outputs stay
    // disabled.
    if (!client)
        return false;
    const QString refreshToken = m_session.Store().GetToken(TClientIO_Token::ciotRefresh);
    const QString accessToken = m_session.Store().GetToken(TClientIO_Token::ciotAccess);
    const TOutcome<TReturnFigures> figures =
        ViewReturn(m_session, client->Vrn, FPeriodKey, accessToken, refreshToken);
    // A failed fetch leaves the boxes and outputs as they were. Only the GrantAuthority answer
    // from the failure report makes this return true.
    if (!figures)
        return ReportFailure(m_session, figures.Failure()) == TFailureAnswer::GrantAuthority;
    // Box i is index i cast to TVatBox, for 0 up to kBoxCount - 1. The pay/reclaim label is set
    // straight after box 4's value is in.
    for (int i = 0; i < kBoxCount; ++i) {
        const auto box = static_cast<TVatBox>(i);
        BoxFiguresFrame->Figures().SetValueText(box, ShownReturnFigure(box, figures->boxes[i]));
        if (box == bfBox4)
            BoxFiguresFrame->SetPayReclaimLabel();
    }
    SetOutputsEnabled(true);
    return false;
}

void TViewReturnDialog::ShowReceipt(const TWWW_Receipt& AReceipt)
{
    ReceiptIDValue->setText(AReceipt.receiptId);
    ReceiptTimestampValue->setText(AReceipt.receiptTimestamp);
    ProcessingDateValue->setText(AReceipt.processingDate);
    PaymentIndicatorValue->setText(AReceipt.paymentIndicator);
    FormBundleNumberValue->setText(AReceipt.formBundleNumber);
    ChargeRefNumberValue->setText(AReceipt.chargeReferenceNumber);
}

// Every field is read back from a label, so the outputs match the screen exactly, including blank
// receipt fields when no receipt was found.
TViewedReturn TViewReturnDialog::Viewed() const
{
    TViewedReturn view;
    view.clientLabel = ClientLabel->text();
    view.vrnLine = VRN->text();
    view.periodFrom = PeriodFrom->text();
    view.periodTo = PeriodTo->text();
    for (int i = 0; i < kBoxCount; ++i)
        view.figures[i] = BoxFiguresFrame->ValueLabel(static_cast<TVatBox>(i))->text();
    view.payReclaim = BoxFiguresFrame->PayReclaimLabel()->text();
    // This brace list is positional, so its order must follow TViewedReturn's receipt members:
    // charge reference first, timestamp last.
    view.receipt = {ChargeRefNumberValue->text(),  FormBundleNumberValue->text(),
                    PaymentIndicatorValue->text(), ProcessingDateValue->text(),
                    ReceiptIDValue->text(),        ReceiptTimestampValue->text()};
    return view;
}

void TViewReturnDialog::ButtonPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!ChoosePrinter(printer))
        return;
    QString vrnLine;
    // The line is the VRN alone, or, when an agent reference is set, for example "123456789 |
    // Agent Name: A1". It stays empty when there is no client.
    if (const TJSON_Client* client = m_session.Store().Client()) {
        vrnLine = client->Vrn;
        if (!client->AgentRef.isEmpty())
            vrnLine = QStringLiteral("%1 | Agent Name: %2").arg(client->Vrn, client->AgentRef);
    }
    // The VRN line is built here from the client record rather than read from the VRN label, so
    // the agent reference can be added.
    PrintReturnPage(printer, Viewed(), vrnLine);
}

void TViewReturnDialog::ButtonEmailClick()
{
    Prompts().openUrl(BuildReturnMailAddress(Viewed()));
}

void TViewReturnDialog::ButtonCopyClick()
{
    QGuiApplication::clipboard()->setText(BuildReturnText(Viewed()));
}
