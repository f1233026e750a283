#pragma once

#include "records/Session.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class TBrowserGrant;
class QLineEdit;
class QPushButton;

// The grant window: HMRC's authorisation page opens in the browser as it shows, and the code from
// the page's end comes back by "Paste Code" (the box takes no typing), or, with a loopback
// redirect configured, from the browser itself, which grants at once. OK means the tokens in
// FAccessToken and FRefreshToken work for the selected business.
class TMTDVAT_OAuthDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TMTDVAT_OAuthDialog(TSession& ASession, QWidget* owner = nullptr);

    // Starts another grant when a failure was told in a window whose button asked for one.
    std::function<void()> GrantAgain;

    QString FAccessToken;
    QString FRefreshToken;

    // The request for authority in use, its listener and its line (tests set the listener's time).
    TBrowserGrant& BrowserGrant() { return *m_grant; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TSession& m_session;
    TBrowserGrant* m_grant = nullptr;
    void CodeEditChange();
    // Starts a new request for authority and gives its page's address.
    QString BeginRequest();
    void OpenPage();
    void ShowLoopbackStatus();
    void CodeFromBrowser(const QString& ACode);
    void CodePasteClick();
    void ButtonGrantAuthorityClick();

    QLabel* InfoLabel = nullptr;
    QLabel* LoopbackLabel = nullptr;
    QPushButton* ButtonOpenPage = nullptr;
    QLabel* CodeLabel = nullptr;
    QLineEdit* CodeEdit = nullptr;
    QPushButton* CodePaste = nullptr;
    QPushButton* ButtonLearnMore = nullptr;
    QPushButton* ButtonGrantAuthority = nullptr;
    QPushButton* ButtonCancel = nullptr;
};

// Shows the grant window modally over the main window; true with both tokens when it closed with
// OK, otherwise false with the arguments untouched. AGrantAgain starts another grant when the user
// asks for one from inside this one (a failure of the trial request told in an authority window).
bool GrantAuthority(TSession& ASession, QString& AAccessToken, QString& ARefreshToken,
                    std::function<void()> AGrantAgain = {});
