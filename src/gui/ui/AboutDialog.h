#pragma once

#include "hmrc/FraudPrevention.h"
#include "records/Session.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The program's version and the vendor account; in sandbox mode also HMRC's verdict on the
// fraud-prevention headers the program sends. The e-mail is read once the window is up.
class TAboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutDialog(TSession& ASession, QWidget* owner = nullptr);

    bool ApplicationStartup() const { return FApplicationStartup; }

    // Where "Fraud Headers" takes the machine's facts from: this machine unless a test says otherwise.
    TFraudPreventionSources FraudSources;

private:
    TSession& m_session;
    void FormStartup();
    void ButtonFraudHeadersClick();

    bool FApplicationStartup = true;

    QLabel* LogoImage = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* EmailLabel = nullptr;
    QPushButton* ButtonFraudHeaders = nullptr;
    QPushButton* ButtonClose = nullptr;
};
