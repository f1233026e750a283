#pragma once

#include "AuthorisationPage.h"
#include "records/Session.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>

class TLoopbackListener;

// The grant window's request for authority. With a loopback redirect configured, each request has
// a fresh state and PKCE verifier and a listener on the redirect's port that takes the code from
// the browser, so that nothing has to be pasted; without one, or when the port is taken, the
// out-of-band redirect serves as it always has and the code is pasted.
class TBrowserGrant final : public QObject
{
    Q_OBJECT
public:
    explicit TBrowserGrant(TSession& ASession, QObject* parent = nullptr);
    ~TBrowserGrant() override;

    // Whether the configuration names a usable loopback redirect URI.
    bool LoopbackConfigured() const { return !m_loopback.isEmpty(); }
    // Starts a new request (any listener of the last one closes) and gives the address of the page
    // for the browser.
    QString Begin();
    // Stops listening; the request stays for a code that is pasted.
    void End();
    bool Listening() const;
    // What the token request must carry with the code.
    const TAuthorisationRequest& Request() const { return m_request; }
    // The code to exchange for what was pasted: when it is the address of the browser's return for
    // this request (a browser that could not reach the program shows it), the code it carries;
    // otherwise the text as it is.
    QString PastedCode(const QString& APasted) const;
    // One line on how the code comes back; empty without a loopback redirect.
    const QString& StatusText() const { return m_status; }
    // How long a listener waits for the browser (10 minutes, the life of HMRC's code).
    void SetTimeout(std::chrono::milliseconds ATimeout) { m_timeout = ATimeout; }

signals:
    // The browser brought a code back for the current request.
    void CodeReceived(const QString& ACode);
    // StatusText() changed without a new request (denied, timed out, code received).
    void StatusChanged();

private:
    void SetStatus(const QString& AText);

    TSession& m_session;
    QUrl m_loopback;
    TLoopbackListener* m_listener = nullptr;
    TAuthorisationRequest m_request;
    QString m_status;
    std::chrono::milliseconds m_timeout = std::chrono::minutes(10);
};
