#pragma once

#include "records/Session.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Adds a business to the store or changes the selected one. The VAT number can be looked up with
// HMRC (filling name and address) and checked on behalf of the business's agent, which gives the
// proof-of-check reference; in sandbox mode "Create" makes an HMRC test organisation. Nothing is
// stored before Save, which closes the window with Accepted.
class TBusinessDialog : public QDialog
{
    Q_OBJECT
public:
    TBusinessDialog(TSession& ASession, QWidget* owner, bool AAdd);

    // The name entered for the business.
    QString BusinessName() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TSession& m_session;
    void CreateControls();
    void AssignHints();
    void FillAgentList();
    void LoadBusiness();
    void SetModified();
    void UpdateVrnLookUp();

    void VrnEditChange();
    void VrnLookUpClick();
    void AgentComboChange();
    void AgentManageClick();
    void ButtonCreateClick();
    void ButtonSaveClick();

    bool FAdd = false;
    QString FGUID;
    bool FModified = false;
    bool FHasToken = false;

    QGroupBox* DetailsGroup = nullptr;
    QLabel* RegistrationLabel = nullptr;
    QLineEdit* VrnEdit = nullptr;
    QPushButton* VrnLookUp = nullptr;
    QLineEdit* CheckProofEdit = nullptr;
    QLineEdit* NameEdit = nullptr;
    QPlainTextEdit* AddressMemo = nullptr;
    QPlainTextEdit* NotesMemo = nullptr;
    QComboBox* AgentCombo = nullptr;
    QPushButton* AgentManage = nullptr;
    QPushButton* ButtonCreate = nullptr;
    QPushButton* ButtonSave = nullptr;
    QPushButton* ButtonCloseCancel = nullptr;
};
