/*
 * Lists, edits, adds and deletes the agents kept in the session's store. The look of every control
 * comes from three facts fed through AgentsState and AgentsLook: whether an agent is being added
 * (FAdding), whether the details were edited (FModified), and whether the combo's text names a
 * listed agent. Two guards keep the window's own changes from counting as user edits.
 * m_settingAgentText silences the combo's textChanged handler, and FInternalChange silences
 * DetailChange while AgentComboChange fills the boxes. Before an add or an edit, FAgent remembers
 * the agent that was shown; Save writes under FAgent, and Close/Cancel returns to it.
 */
#include "gui/ui/AgentsDialog.h"

#include "app/ErrorDisplay.h"
#include "app/Hints.h"
#include "app/Messages.h"
#include "app/WindowMessages.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"
#include "gui/ui/RecordBoxes.h"
#include "records/Session.h"
#include "text/CommaText.h"
#include "ui/AgentsState.h"
#include "ui/VrnLookup.h"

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
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// The agent list is sized to its longest name each time it drops down.
class TAgentComboBox final : public QComboBox
{
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        // The width is recalculated at every drop-down, so agents added or deleted since the last
        // one are taken into account.
        SetDropDownWidth(this, -1, 5);
        QComboBox::showPopup();
    }
};

QPlainTextEdit* MakeMemo(QWidget* parent, const QString& name)
{
    QPlainTextEdit* memo = NewMemo(parent, name);
    // The memo is five lines high plus 12 pixels for its frame; for example, with a line spacing
    // of 16 it is 16 × 5 + 12 = 92 pixels.
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 5 + 12);
    return memo;
}

// Memos hold the lines of a record's comma text.
QString MemoCommaText(const QPlainTextEdit* memo)
{
    // Each line of the memo becomes one item of the comma text, and the next function reverses
    // this.
    return ToCommaText(MemoLines(memo));
}

void SetMemoCommaText(QPlainTextEdit* memo, const QString& text)
{
    SetMemoLines(memo, FromCommaText(text));
}

} // namespace

TAgentsDialog::TAgentsDialog(TSession& ASession, QWidget* owner, const QString& AAgent)
    : QDialog(owner), m_session(ASession)
{
    setObjectName(QStringLiteral("AgentsDialog"));
    setWindowTitle(QStringLiteral(" Manage Agents"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    CreateControls();

    FollowMainWindowHints(this);
    // Without an access token the Lookup button is hidden, and the same flag also feeds
    // AgentLookupEnabled.
    m_hasToken = !m_session.Store().GetToken(TClientIO_Token::ciotAccess).isEmpty();
    VrnLookUp->setVisible(m_hasToken);

    FillAgentList();
    {
        const QScopedValueRollback<bool> setting(m_settingAgentText, true);
        // Under the guard, selecting the starting agent does not run AgentComboChange through
        // textChanged; it runs once, explicitly, below. When AAgent is not listed, findText gives
        // -1 and nothing is selected.
        AgentCombo->setCurrentIndex(AgentCombo->findText(AAgent, Qt::MatchFixedString));
    }
    AgentComboChange();
    PlaceWindow(owner);
}

void TAgentsDialog::CreateControls()
{
    const auto makeButton = [](QWidget* parent, const QString& caption, const QString& name,
                               const QString& hintKey) {
        auto* button = new QPushButton(caption, parent);
        button->setObjectName(name);
        button->setAutoDefault(false);
        if (!hintKey.isEmpty())
            button->setToolTip(GetHint(hintKey));
        return button;
    };
    const auto makeLabel = [](QWidget* parent, const QString& caption, QWidget* buddy) {
        auto* label = new QLabel(caption, parent);
        label->setBuddy(buddy);
        return label;
    };

    AgentGroup = new QGroupBox(QStringLiteral(" Agent "), this);
    AgentGroup->setObjectName(QStringLiteral("AgentGroup"));
    AgentCombo = new TAgentComboBox(AgentGroup);
    AgentCombo->setObjectName(QStringLiteral("AgentCombo"));
    // The combo is editable so names can be typed, but NoInsert stops typing from ever adding an
    // item, so the list only comes from the store.
    AgentCombo->setEditable(true);
    AgentCombo->setInsertPolicy(QComboBox::NoInsert);
    AgentCombo->setMaxVisibleItems(16);
    AgentCombo->lineEdit()->setMaxLength(100);
    AgentCombo->setMinimumWidth(260);
    AgentAdd = makeButton(AgentGroup, QStringLiteral("+"), QStringLiteral("AgentAdd"),
                          QStringLiteral("AddButtonAgent"));
    AgentDelete = makeButton(AgentGroup, QStringLiteral("-"), QStringLiteral("AgentDelete"),
                             QStringLiteral("DeleteButtonAgent"));
    QFont bold = AgentDelete->font();
    bold.setBold(true);
    AgentDelete->setFont(bold);
    // The buttons show only a symbol.
    AgentAdd->setAccessibleName(QStringLiteral("Add agent"));
    AgentDelete->setAccessibleName(QStringLiteral("Delete agent"));
    AgentCombo->setAccessibleName(QStringLiteral("Agent list"));
    for (QPushButton* button : {AgentAdd, AgentDelete})
        button->setFixedWidth(button->sizeHint().height());
    auto* agentRow = new QHBoxLayout(AgentGroup);
    agentRow->addWidget(AgentCombo, 1);
    agentRow->addWidget(AgentAdd);
    agentRow->addWidget(AgentDelete);

    DetailsGroup = new QGroupBox(QStringLiteral(" Details "), this);
    DetailsGroup->setObjectName(QStringLiteral("DetailsGroup"));
    VrnEdit = new QLineEdit(DetailsGroup);
    VrnEdit->setObjectName(QStringLiteral("VrnEdit"));
    VrnEdit->setMaxLength(12);
    // Only digits are accepted, up to the 12 allowed above, and an empty box is also valid.
    VrnEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), VrnEdit));
    VrnEdit->setToolTip(GetHint(QStringLiteral("VATRegistrationNumberEditBoxAgent")));
    VrnLookUp = makeButton(DetailsGroup, QStringLiteral("Lookup"), QStringLiteral("VrnLookUp"),
                           QStringLiteral("LookupButtonAgent"));
    NameEdit = new QLineEdit(DetailsGroup);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMaxLength(100);
    NameEdit->setToolTip(GetHint(QStringLiteral("NameEditBoxAgent")));
    AddressMemo = MakeMemo(DetailsGroup, QStringLiteral("AddressMemo"));
    // With click focus only, Tab skips the address memo.
    AddressMemo->setFocusPolicy(Qt::ClickFocus);
    AddressMemo->setToolTip(GetHint(QStringLiteral("AddressFieldAgent")));
    NotesMemo = MakeMemo(DetailsGroup, QStringLiteral("NotesMemo"));
    NotesMemo->setToolTip(GetHint(QStringLiteral("NotesEditBoxAgent")));

    auto* details = new QGridLayout(DetailsGroup);
    details->addWidget(makeLabel(DetailsGroup, QStringLiteral("VAT Registration Number"), VrnEdit), 0, 0);
    details->addWidget(VrnEdit, 0, 1);
    details->addWidget(VrnLookUp, 0, 2);
    details->addWidget(makeLabel(DetailsGroup, QStringLiteral("Name"), NameEdit), 1, 0);
    details->addWidget(NameEdit, 1, 1, 1, 2);
    details->addWidget(makeLabel(DetailsGroup, QStringLiteral("Address"), AddressMemo), 2, 0, Qt::AlignTop);
    details->addWidget(AddressMemo, 2, 1, 1, 2);
    details->addWidget(makeLabel(DetailsGroup, QStringLiteral("Notes"), NotesMemo), 3, 0, Qt::AlignTop);
    details->addWidget(NotesMemo, 3, 1, 1, 2);

    ButtonSave = makeButton(this, QStringLiteral("Save"), QStringLiteral("ButtonSave"),
                            QStringLiteral("SaveButtonAgent"));
    // This button has no hint here because UpdateLook sets its caption and hint from the state.
    ButtonCloseCancel = makeButton(this, QStringLiteral("Close"), QStringLiteral("ButtonCloseCancel"), {});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonCloseCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AgentGroup);
    layout->addWidget(DetailsGroup);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only the user's changes of the agent box count; the window's own are followed by an
    // explicit AgentComboChange.
    connect(AgentCombo->lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!m_settingAgentText)
            AgentComboChange();
    });
    // activated fires on a choice from the list even when the chosen text is unchanged.
    connect(AgentCombo, &QComboBox::activated, this, [this] { AgentComboChange(); });
    connect(VrnEdit, &QLineEdit::textChanged, this, [this] { DetailChange(); });
    connect(NameEdit, &QLineEdit::textChanged, this, [this] { DetailChange(); });
    connect(AddressMemo, &QPlainTextEdit::textChanged, this, [this] { DetailChange(); });
    connect(NotesMemo, &QPlainTextEdit::textChanged, this, [this] { DetailChange(); });
    connect(AgentAdd, &QPushButton::clicked, this, [this] { AgentAddClick(); });
    connect(AgentDelete, &QPushButton::clicked, this, [this] { RunEvent([this] { AgentDeleteClick(); }); });
    connect(VrnLookUp, &QPushButton::clicked, this, [this] { RunEvent([this] { VrnLookUpClick(); }); });
    connect(ButtonSave, &QPushButton::clicked, this, [this] { RunEvent([this] { ButtonSaveClick(); }); });
    connect(ButtonCloseCancel, &QPushButton::clicked, this, [this] { ButtonCloseCancelClick(); });
}

void TAgentsDialog::PlaceWindow(QWidget* owner)
{
    adjustSize();
    // Over the main window the dialog is centred. Over any other owner it is offset 32 pixels
    // right and down from that owner's top-level window.
    if (owner && static_cast<QObject*>(owner) == MainWindow())
        CentreForm(this, owner);
    else if (owner)
        move(owner->window()->pos() + QPoint(32, 32));
    else
        CentreForm(this);
}

void TAgentsDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape first cancels an edit and closes the window only when nothing is being edited.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The click either reverts the pending add or edit or closes the window, depending on the
        // state.
        ButtonCloseCancel->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int TAgentsDialog::ChosenItem() const
{
    // Returns the index of the item whose text matches the combo's text, or -1 when none does.
    // MatchFixedString ignores case by default, so typing "acme" finds "Acme".
    return AgentCombo->findText(AgentCombo->currentText(), Qt::MatchFixedString);
}

void TAgentsDialog::FillAgentList()
{
    QStringList references = FromCommaText(m_session.Store().GetAgentReferences());
    // Sorting ignores case, so "acme" and "Acme Ltd" sort together.
    references.sort(Qt::CaseInsensitive);
    const QScopedValueRollback<bool> setting(m_settingAgentText, true);
    AgentCombo->clear();
    AgentCombo->addItems(references);
    // After a refill nothing is selected and the text is empty, so ChosenItem gives -1.
    AgentCombo->setCurrentIndex(-1);
    AgentCombo->setEditText(QString());
}

void TAgentsDialog::ShowAgent(const QString& AAgent)
{
    const QScopedValueRollback<bool> setting(m_settingAgentText, true);
    AgentCombo->setCurrentIndex(AgentCombo->findText(AAgent, Qt::MatchFixedString));
    // The text is set even when the name is not in the list, and an empty name gives a blank,
    // unselected combo.
    AgentCombo->setEditText(AAgent);
}

void TAgentsDialog::UpdateLookUp()
{
    VrnLookUp->setEnabled(AgentLookupEnabled(m_hasToken, VrnEdit->text()));
}

void TAgentsDialog::UpdateLook()
{
    // Every enable flag, the Close caption and hint, and the placeholder text come from this one
    // look.
    const TAgentsLook look = AgentsLook(AgentsState(FAdding, FModified, ChosenItem() >= 0));
    AgentCombo->setEnabled(look.AgentPanelEnabled);
    AgentAdd->setEnabled(look.AgentPanelEnabled);
    AgentDelete->setEnabled(look.DeleteEnabled);
    // VrnLookUp is excluded here because UpdateLookUp sets its state separately, from the token
    // and the number.
    SetControlsEnabled(DetailsGroup, look.DetailsEnabled, false, {VrnLookUp});
    ButtonSave->setEnabled(look.SaveEnabled);
    ButtonCloseCancel->setText(look.CloseCaption);
    ButtonCloseCancel->setToolTip(GetHint(look.CloseHintKey));
    AgentCombo->lineEdit()->setPlaceholderText(look.AgentTextHint);
    UpdateLookUp();
}

void TAgentsDialog::AgentComboChange()
{
    {
        // While the boxes are filled, DetailChange returns early, so loading an agent never marks
        // it as modified.
        const QScopedValueRollback<bool> internal(FInternalChange, true);
        QString reference, vrn, address, additionalInfo, guid;
        // When nothing is chosen, or the store has no details for the name, all four boxes are
        // cleared.
        if (ChosenItem() < 0 || !m_session.Store().GetAgentDetails(AgentCombo->currentText(), reference, vrn,
                                                                   address, additionalInfo, guid)) {
            VrnEdit->clear();
            NameEdit->clear();
            AddressMemo->clear();
            NotesMemo->clear();
        } else {
            VrnEdit->setText(vrn);
            NameEdit->setText(reference);
            SetMemoCommaText(AddressMemo, address);
            SetMemoCommaText(NotesMemo, additionalInfo);
        }
    }
    UpdateLook();
}

void TAgentsDialog::DetailChange()
{
    if (FInternalChange)
        return;
    // Only the first edit does this work. It remembers which agent is being edited and blanks the
    // combo under the guard, because letting AgentComboChange run would clear the boxes being
    // edited.
    if (!FModified) {
        FModified = true;
        if (!FAdding) {
            FAgent = AgentCombo->currentText();
            const QScopedValueRollback<bool> setting(m_settingAgentText, true);
            AgentCombo->setCurrentIndex(-1);
            AgentCombo->setEditText(QString());
        }
    }
    UpdateLook();
}

void TAgentsDialog::AgentAddClick()
{
    FAdding = true;
    // The agent shown before adding is kept in FAgent so that Cancel can return to it.
    FAgent = AgentCombo->currentText();
    // With the combo blanked, AgentComboChange clears the boxes and UpdateLook shows the adding
    // state.
    ShowAgent(QString());
    AgentComboChange();
    NameEdit->setFocus();
}

void TAgentsDialog::AgentDeleteClick()
{
    // No is the default answer, so pressing Enter does not delete the agent.
    if (ShowMessageBox(QStringLiteral("Are you sure you want to delete the agent ?"), TMsgKind::Confirmation,
                       TMsgButtons::YesNo, TModalResult::No, this,
                       QStringLiteral(" Confirm Delete")) != TModalResult::Yes)
        return;
    // The agent is deleted by the combo's current text, and the refill that follows leaves nothing
    // chosen.
    m_session.Store().DeleteAgent(AgentCombo->currentText());
    FillAgentList();
    AgentCombo->setFocus();
    AgentComboChange();
}

void TAgentsDialog::VrnLookUpClick()
{
    // The boxes it fills count as edits of the agent like any other.
    LookUpIntoBoxes(m_session, VrnEdit, NameEdit, AddressMemo);
}

void TAgentsDialog::ButtonSaveClick()
{
    // A name is required because it is what the agent is listed and stored under.
    if (!RequireEditText(NameEdit, QStringLiteral(" Missing Name"), QStringLiteral("Please specify a Name.")))
        return;
    // When adding, the old name passed below is empty; otherwise it is FAgent, remembered at the
    // first edit, so a renamed agent replaces its old entry.
    const QString name = NameEdit->text();
    // The number is not checked: an agent may be kept without one.
    m_session.Store().UpdateAgentReference(FAdding ? QString() : FAgent, name, VrnEdit->text(),
                                           MemoCommaText(AddressMemo), MemoCommaText(NotesMemo));
    // The flags are cleared before the refill so that the look returns to browsing.
    FAdding = false;
    FModified = false;
    FillAgentList();
    // The saved agent is selected again under its new name and its stored details are reloaded.
    ShowAgent(name);
    AgentComboChange();
}

void TAgentsDialog::ButtonCloseCancelClick()
{
    // With nothing pending, the button acts as Close.
    if (!FAdding && !FModified) {
        reject();
        return;
    }
    // Cancel returns to the agent shown before the add or edit and reloads its stored details,
    // which discards the edits. For example, renaming "Acme" and then cancelling reselects "Acme"
    // with its saved fields.
    FAdding = false;
    FModified = false;
    ShowAgent(FAgent);
    AgentComboChange();
}
