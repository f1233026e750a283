#include "gui/ui/BusinessDialog.h"

#include "app/ErrorDisplay.h"
#include "app/Global.h"
#include "app/Hints.h"
#include "app/Messages.h"
#include "app/WindowMessages.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"
#include "gui/app/WideListComboBox.h"
#include "gui/ui/AgentsDialog.h"
#include "gui/ui/RecordBoxes.h"
#include "hmrc/FailureReport.h"
#include "hmrc/SandboxUtilities.h"
#include "hmrc/VatNumberChecks.h"
#include "hmrc/VatRegistrationText.h"
#include "records/JsonClient.h"
#include "records/Session.h"
#include "text/CommaText.h"
#include "ui/BusinessEditing.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TBusinessDialog::TBusinessDialog(TSession& ASession, QWidget* owner, bool AAdd)
    : QDialog(owner), m_session(ASession), FAdd(AAdd)
{
    setObjectName(QStringLiteral("BusinessDialog"));
    setWindowTitle(
        QStringLiteral(" %1 Business").arg(FAdd ? QStringLiteral("Add") : QStringLiteral("Modify")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    CreateControls();

    FollowMainWindowHints(this);
    FHasToken = !m_session.Store().GetToken(TClientIO_Token::ciotAccess).isEmpty();
    VrnLookUp->setVisible(FHasToken);
    AssignHints();
    UpdateVrnLookUp();
    FillAgentList();
    ButtonCreate->setVisible(m_session.SandboxMode() && FAdd);
    if (!FAdd) {
        LoadBusiness();
        if (const TJSON_Client* client = m_session.Store().Client()) {
            const QStringList lines = VatRegistrationLines(m_session.Registrations().value(client->Vrn));
            RegistrationLabel->setText(lines.join(QLatin1Char('\n')));
            RegistrationLabel->setVisible(!lines.isEmpty());
        }
    }

    // Filling the boxes is no edit.
    FModified = false;
    ButtonSave->setEnabled(false);
    ButtonCloseCancel->setText(QStringLiteral("Close"));

    adjustSize();
    CentreForm(this, qobject_cast<QWidget*>(MainWindowOrActive()));
}

void TBusinessDialog::CreateControls()
{
    DetailsGroup = new QGroupBox(QStringLiteral(" Details "), this);
    DetailsGroup->setObjectName(QStringLiteral("DetailsGroup"));

    VrnEdit = new QLineEdit(DetailsGroup);
    VrnEdit->setObjectName(QStringLiteral("VrnEdit"));
    VrnEdit->setMaxLength(12);
    VrnEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), VrnEdit));
    VrnLookUp = NewButton(DetailsGroup, QStringLiteral("VrnLookUp"), QStringLiteral("Lookup"));

    CheckProofEdit = new QLineEdit(DetailsGroup);
    CheckProofEdit->setObjectName(QStringLiteral("CheckProofEdit"));
    CheckProofEdit->setReadOnly(true);
    CheckProofEdit->setFrame(false);
    CheckProofEdit->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = CheckProofEdit->palette();
    palette.setColor(QPalette::Base, QColor(250, 250, 250));
    CheckProofEdit->setPalette(palette);

    NameEdit = new QLineEdit(DetailsGroup);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMaxLength(100);
    AddressMemo = NewMemo(DetailsGroup, QStringLiteral("AddressMemo"));
    AddressMemo->setFocusPolicy(Qt::ClickFocus);
    NotesMemo = NewMemo(DetailsGroup, QStringLiteral("NotesMemo"));

    AgentCombo = new TWideListComboBox(DetailsGroup);
    AgentCombo->setObjectName(QStringLiteral("AgentCombo"));
    AgentCombo->setEditable(true);
    AgentCombo->setInsertPolicy(QComboBox::NoInsert);
    AgentCombo->lineEdit()->setMaxLength(100);
    AgentCombo->lineEdit()->setPlaceholderText(QStringLiteral(" None"));
    AgentManage = NewButton(DetailsGroup, QStringLiteral("AgentManage"), QStringLiteral("Manage"));

    auto* grid = new QGridLayout(DetailsGroup);
    const auto addRow = [grid, this](int row, const QString& label, QWidget* field, QWidget* button) {
        auto* caption = new QLabel(label, DetailsGroup);
        caption->setBuddy(field);
        grid->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(field, row, 1, 1, button ? 1 : 2);
        if (button)
            grid->addWidget(button, row, 2);
    };
    addRow(0, QStringLiteral("VAT Registration Number"), VrnEdit, VrnLookUp);
    addRow(1, QStringLiteral("Proof Of Check Reference: "), CheckProofEdit, nullptr);
    addRow(2, QStringLiteral("Name"), NameEdit, nullptr);
    addRow(3, QStringLiteral("Address"), AddressMemo, nullptr);
    addRow(4, QStringLiteral("Notes"), NotesMemo, nullptr);
    addRow(5, QStringLiteral("Agent"), AgentCombo, AgentManage);
    grid->setColumnMinimumWidth(1, 260);

    ButtonCreate = NewButton(this, QStringLiteral("ButtonCreate"), QStringLiteral("Create"));
    ButtonSave = NewButton(this, QStringLiteral("ButtonSave"), QStringLiteral("Save"));
    ButtonCloseCancel = NewButton(this, QStringLiteral("ButtonCloseCancel"), QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonCreate);
    buttons->addStretch();
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonCloseCancel);
    // What HMRC holds of the registration, once a Get has learnt it this run.
    RegistrationLabel = new QLabel(this);
    RegistrationLabel->setObjectName(QStringLiteral("RegistrationLabel"));
    RegistrationLabel->setTextFormat(Qt::PlainText);
    RegistrationLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    RegistrationLabel->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DetailsGroup);
    layout->addWidget(RegistrationLabel);
    layout->addLayout(buttons);

    connect(VrnEdit, &QLineEdit::textChanged, this, &TBusinessDialog::VrnEditChange);
    connect(NameEdit, &QLineEdit::textChanged, this, &TBusinessDialog::SetModified);
    connect(AddressMemo, &QPlainTextEdit::textChanged, this, &TBusinessDialog::SetModified);
    connect(NotesMemo, &QPlainTextEdit::textChanged, this, &TBusinessDialog::SetModified);
    // Only the user's choice or typing changes the agent; the window setting the text does not.
    const auto agentChange = [this] { RunEvent([this] { AgentComboChange(); }); };
    connect(AgentCombo, &QComboBox::textActivated, this, agentChange);
    connect(AgentCombo->lineEdit(), &QLineEdit::textEdited, this, agentChange);
    connect(VrnLookUp, &QPushButton::clicked, this, [this] { RunEvent([this] { VrnLookUpClick(); }); });
    connect(AgentManage, &QPushButton::clicked, this, [this] { RunEvent([this] { AgentManageClick(); }); });
    connect(ButtonCreate, &QPushButton::clicked, this, [this] { RunEvent([this] { ButtonCreateClick(); }); });
    connect(ButtonSave, &QPushButton::clicked, this, [this] { RunEvent([this] { ButtonSaveClick(); }); });
    connect(ButtonCloseCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TBusinessDialog::AssignHints()
{
    const QString mode = FAdd ? QStringLiteral("AddBusiness") : QStringLiteral("ModifyBusiness");
    const struct
    {
        QWidget* control;
        const char* key;
    } hints[] = {
        {AddressMemo, "AddressField"},
        {AgentCombo, "AgentsListBox"},
        {ButtonCloseCancel, "CancelButton"},
        {VrnLookUp, "LookupButton"},
        {AgentManage, "ManageButton"},
        {NameEdit, "NameEditBox"},
        {NotesMemo, "NotesEditBox"},
        {ButtonSave, "SaveButton"},
        {VrnEdit, "VATRegistrationNumberEditBox"},
    };
    for (const auto& hint : hints)
        hint.control->setToolTip(GetHint(QLatin1String(hint.key) + mode));
    // One text serves both modes.
    CheckProofEdit->setToolTip(GetHint(QStringLiteral("ProofOfCheckReferenceAddBusiness")));
}

void TBusinessDialog::FillAgentList()
{
    AgentCombo->clear();
    AgentCombo->addItems(AgentBoxItems(m_session));
    AgentCombo->setCurrentIndex(-1);
    AgentCombo->setEditText(QString());
}

void TBusinessDialog::LoadBusiness()
{
    const TJSON_Client* client = m_session.Store().Client();
    if (!client)
        return;
    VrnEdit->setText(client->Vrn);
    CheckProofEdit->setText(client->ConsultationNumber);
    NameEdit->setText(client->SearchRef);
    SetMemoLines(AddressMemo, FromCommaText(client->Address));
    SetMemoLines(NotesMemo, FromCommaText(client->AdditionalInfo));
    AgentCombo->setEditText(client->AgentRef);
    FGUID = AgentGuid(m_session, client->AgentRef);
    AgentCombo->lineEdit()->deselect();
}

void TBusinessDialog::SetModified()
{
    FModified = true;
    ButtonSave->setEnabled(true);
    ButtonCloseCancel->setText(QStringLiteral("Cancel"));
}

void TBusinessDialog::UpdateVrnLookUp()
{
    VrnLookUp->setEnabled(FHasToken && !VrnEdit->text().isEmpty());
}

void TBusinessDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ButtonCloseCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TBusinessDialog::VrnEditChange()
{
    UpdateVrnLookUp();
    // A changed number has not been checked.
    CheckProofEdit->clear();
    SetModified();
}

void TBusinessDialog::VrnLookUpClick()
{
    if (!LookUpIntoBoxes(m_session, VrnEdit, NameEdit, AddressMemo))
        return;
    CheckProofEdit->setText(FetchCheckProof(m_session, VrnEdit->text(), AgentCombo->currentText(), false));
}

void TBusinessDialog::AgentComboChange()
{
    CheckProofEdit->setText(ProofAfterAgentChange(m_session, VrnEdit->text(), AgentCombo->currentText(),
                                                  CheckProofEdit->text(), FGUID));
    SetModified();
}

void TBusinessDialog::AgentManageClick()
{
    TAgentsDialog agents(m_session, this, AgentCombo->currentText());
    agents.move(pos() + QPoint(32, 32));
    agents.exec();
    // The chosen agent may have been renamed (it keeps its GUID) or deleted meanwhile.
    FillAgentList();
    AgentCombo->setEditText(AgentReferenceByGuid(m_session, FGUID));
}

void TBusinessDialog::ButtonCreateClick()
{
    const TOutcome<TTestOrganisation> created = CreateTestUser(m_session);
    if (!created) {
        ReportFailure(m_session, created.Failure());
        return;
    }
    const TTestOrganisation& organisation = created.Value();
    VrnEdit->setText(organisation.vrn);
    CheckProofEdit->clear();
    NameEdit->setText(organisation.name);
    // The sign-in details of the test organisation are kept with the business.
    SetMemoLines(AddressMemo, MemoLines(AddressMemo) +
                                  TestOrganisationAddressLines(organisation.line1, organisation.line2,
                                                               organisation.line3, organisation.postcode,
                                                               organisation.userId, organisation.password));
}

void TBusinessDialog::ButtonSaveClick()
{
    if (!RequireEditText(VrnEdit, QStringLiteral(" Missing VAT Registration Number"),
                         QStringLiteral("Please specify a valid VAT Registration Number.")))
        return;
    if (!IsValidVrn(VrnEdit->text())) {
        ShowInvalidVrn();
        VrnEdit->setFocus();
        return;
    }
    if (!RequireEditText(NameEdit, QStringLiteral(" Missing Name"), QStringLiteral("Please specify a Name.")))
        return;
    if (!AgentBoxAcceptable(m_session, AgentCombo->currentText())) {
        ShowMessageAndFocus(QStringLiteral("Agent not found."), TMsgKind::Information, AgentCombo, this);
        return;
    }
    TBusinessValues values;
    values.Vrn = VrnEdit->text();
    values.Name = NameEdit->text();
    values.AddressLines = MemoLines(AddressMemo);
    values.NotesLines = MemoLines(NotesMemo);
    values.AgentText = AgentCombo->currentText();
    values.ConsultationNumber = CheckProofEdit->text();
    SaveBusiness(m_session, FAdd, values);
    accept();
}

QString TBusinessDialog::BusinessName() const
{
    return NameEdit->text();
}
