#pragma once

#include "records/Session.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// The proxy window: the web proxy every request goes through. It shows the stored setting and OK
// stores the four values exactly as typed; values the setting cannot hold keep the window open.
// The next request uses what was stored.
class TProxyDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TProxyDialog(TSession& ASession, QWidget* owner = nullptr);

private:
    TSession& m_session;
    void ButtonOkClick();

    QLineEdit* UserNameEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QLineEdit* ServerEdit = nullptr;
    QLineEdit* PortEdit = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;
};
