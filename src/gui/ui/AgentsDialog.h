#pragma once

#include "records/Session.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The agents window: adds, changes and deletes agents, each saved by its own Save. An edit locks
// the agent list until it is saved or cancelled; Cancel (or Escape) returns to the agent shown
// before. Closing never saves.
class TAgentsDialog : public QDialog
{
    Q_OBJECT
public:
    // AAgent is the agent to show first (empty for none). Centred on the main window when that is
    // the owner, otherwise 32 pixels right of and below the owner's top-left corner.
    TAgentsDialog(TSession& ASession, QWidget* owner, const QString& AAgent);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TSession& m_session;
    void CreateControls();
    void PlaceWindow(QWidget* owner);

    void AgentComboChange();
    void DetailChange();
    void AgentAddClick();
    void AgentDeleteClick();
    void VrnLookUpClick();
    void ButtonSaveClick();
    void ButtonCloseCancelClick();

    // Refills the agent list from the store, sorted; the box's text is left empty.
    void FillAgentList();
    // Selects the item named AAgent (ignoring case) and shows AAgent in the box.
    void ShowAgent(const QString& AAgent);
    // The item whose text the box holds, ignoring case; -1 when none.
    int ChosenItem() const;
    // Applies the window's state to the buttons, the panel and the details.
    void UpdateLook();
    void UpdateLookUp();

    bool FAdding = false;
    QString FAgent;
    bool FInternalChange = false;
    bool FModified = false;

    bool m_hasToken = false;
    // Set while the window itself changes the agent box's text.
    bool m_settingAgentText = false;

    QGroupBox* AgentGroup = nullptr;
    QComboBox* AgentCombo = nullptr;
    QPushButton* AgentAdd = nullptr;
    QPushButton* AgentDelete = nullptr;
    QGroupBox* DetailsGroup = nullptr;
    QLineEdit* VrnEdit = nullptr;
    QPushButton* VrnLookUp = nullptr;
    QLineEdit* NameEdit = nullptr;
    QPlainTextEdit* AddressMemo = nullptr;
    QPlainTextEdit* NotesMemo = nullptr;
    QPushButton* ButtonSave = nullptr;
    QPushButton* ButtonCloseCancel = nullptr;
};
