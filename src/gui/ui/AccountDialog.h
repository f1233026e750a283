#pragma once

#include "records/Session.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The account window: the e-mail and password of the vendor account. OK closes only once the
// vendor's service has accepted the account (an unexpected answer, reported, counts as accepted).
class TAccountDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TAccountDialog(TSession& ASession, QWidget* owner = nullptr);

    // What was entered, as typed.
    QString Email() const;
    QString Password() const;

private:
    TSession& m_session;
    void ButtonOkClick();

    QLineEdit* EmailEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QLabel* ForgotPasswordLabel = nullptr;
    QPushButton* ButtonSignUp = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;
};

// Checks the connection to the vendor's service (no window when it fails), opens the account
// window over `owner` and, on OK, stores the e-mail and the password's digest. True when a new
// account was stored: the main window then shows it in its account label.
bool RunAccountFlow(TSession& ASession, QWidget* owner);
