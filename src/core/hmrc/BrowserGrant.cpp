/*
 * Runs one request for authority at a time. Begin resets the request and, when a loopback redirect
 * is configured, starts TLoopbackListener with a fresh state and PKCE verifier; it keeps that
 * request only if listening started. The listener's signals update the status line and forward a
 * received code. PastedCode recovers the code from a pasted return address that matches the
 * current request. End closes the listener but keeps m_request, so a pasted code can still be
 * exchanged with the same redirect and verifier.
 */
#include "BrowserGrant.h"

#include "LoopbackListener.h"
#include "Pkce.h"
#include "records/ClientIO.h"

#include <QUrlQuery>

namespace {

const QString kTryAgain = QStringLiteral("Press \"Open Page Again\" to try again.");

} // namespace

TBrowserGrant::TBrowserGrant(TSession& ASession, QObject* parent)
    : QObject(parent), m_session(ASession), m_loopback(LoopbackRedirectUri(ASession)),
      m_listener(new TLoopbackListener(this))
{
    connect(m_listener, &TLoopbackListener::CodeReceived, this, [this](const QString& code) {
        SetStatus(QStringLiteral("Quillon has received the code from your browser."));
        emit CodeReceived(code);
    });
    connect(m_listener, &TLoopbackListener::ErrorReceived, this, [this](const QString& error) {
        // "access_denied" gets its own sentence, and any other error value is quoted as HMRC sent
        // it.
        SetStatus(error == QLatin1String("access_denied")
                      ? QStringLiteral("Authority was not granted on HMRC's page. ") + kTryAgain
                      : QStringLiteral("HMRC's page answered \"%1\" instead of a code. ").arg(error) +
                            kTryAgain);
    });
    connect(m_listener, &TLoopbackListener::TimedOut, this,
            [this] { SetStatus(QStringLiteral("Quillon no longer waits for your browser. ") + kTryAgain); });
}

TBrowserGrant::~TBrowserGrant() = default;

QString TBrowserGrant::Begin()
{
    // Closing first means no listener from an earlier request outlives it.
    m_listener->Close();
    // Resetting first means that when listening does not start, m_request stays the out-of-band
    // default. The page and the token request then use that redirect, with no state or verifier.
    m_request = TAuthorisationRequest();
    if (m_loopback.isEmpty())
        return AuthorisationPageAddress(m_session, m_request);

    TAuthorisationRequest loopback;
    loopback.redirectUri = m_loopback.toString(QUrl::FullyEncoded);
    loopback.state = NewOAuthState();
    loopback.verifier = NewPkceVerifier();
    const TJSON_Client* client = m_session.Store().Client();
    // The business name goes to the listener, and "your business" is used when the store has no
    // client.
    const QString business = client ? client->SearchRef : QStringLiteral("your business");
    const QString port = QString::number(m_loopback.port());
    // Only the Listening case adopts the loopback request. PortInUse and Failed only change the
    // status, and the code is then pasted.
    switch (m_listener->Listen(m_loopback, loopback.state, business, m_timeout)) {
    case TLoopbackListener::TStart::Listening:
        m_request = loopback;
        m_status = QStringLiteral("When you grant authority, your browser hands the code to Quillon "
                                  "(port %1): there is nothing to paste.")
                       .arg(port);
        break;
    case TLoopbackListener::TStart::PortInUse:
        m_status = QStringLiteral("Port %1 is in use by another program: please paste the code.").arg(port);
        break;
    case TLoopbackListener::TStart::Failed:
        m_status = QStringLiteral("Quillon cannot listen on port %1: please paste the code.").arg(port);
        break;
    }
    return AuthorisationPageAddress(m_session, m_request);
}

QString TBrowserGrant::PastedCode(const QString& APasted) const
{
    // Without a state, as in an out-of-band request, the pasted text is the code as it stands.
    if (m_request.state.isEmpty())
        return APasted;
    const QUrl pasted(APasted.trimmed(), QUrl::StrictMode);
    const QUrl redirect(m_request.redirectUri);
    // The pasted address must have the same scheme, host, port and path as this request's
    // redirect. It must also carry a non-empty code and exactly this state; otherwise the text
    // comes back unchanged.
    if (!pasted.isValid() || pasted.scheme() != redirect.scheme() || pasted.host() != redirect.host() ||
        pasted.port() != redirect.port() || pasted.path() != redirect.path())
        return APasted;
    const QUrlQuery query(pasted);
    QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty() ||
        query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != m_request.state)
        return APasted;
    return code;
}

void TBrowserGrant::End()
{
    m_listener->Close();
}

bool TBrowserGrant::Listening() const
{
    return m_listener->IsListening();
}

void TBrowserGrant::SetStatus(const QString& AText)
{
    m_status = AText;
    emit StatusChanged();
}
