#include "AuthorisationPage.h"

#include "FraudPrevention.h"
#include "MTDVAT.h"
#include "Pkce.h"
#include "Tokens.h"
#include "app/AppContext.h"
#include "app/Config.h"

#include <QUrl>

namespace {

// The configured base, rebuilt from what was checked, or empty when it may not be used: a config
// file must not send the user's sign-in over plain HTTP to another machine.
QString ConfiguredPageBase(const TAppContext& AContext)
{
    const QString text = AContext.Config().Value(TConfigKey::AuthorisationPageUrl).trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return {};
    const QString host = url.host();
    const bool loopback = host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
                          host == QLatin1String("::1");
    if (url.scheme() != QLatin1String("https") && !(url.scheme() == QLatin1String("http") && loopback))
        return {};
    QString base = url.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

} // namespace

QUrl LoopbackRedirectUri(const TAppContext& AContext)
{
    const QString text = AContext.Config().Value(TConfigKey::LoopbackRedirectUri).trimmed();
    if (text.isEmpty())
        return {};
    QUrl url(text, QUrl::StrictMode);
    // HMRC takes no IP address as a redirect host; localhost is what the listener answers for.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host() != QLatin1String("localhost") ||
        url.port() <= 0 || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    return url;
}

QString AuthorisationPageAddress(const TAppContext& AContext, const TAuthorisationRequest& ARequest)
{
    QString base = ConfiguredPageBase(AContext);
    if (base.isEmpty())
        base = GetBaseURL(AContext, true);
    // One pass of arg(): a "%" in one value is not taken for a place of the next.
    QString address =
        QStringLiteral("%1/oauth/authorize?response_type=code&client_id=%2&scope=%3&redirect_uri=%4")
            .arg(base, GetClientId(AContext), PercentEncode(OAuthScope), PercentEncode(ARequest.redirectUri));
    if (!ARequest.state.isEmpty())
        address += QStringLiteral("&state=") + PercentEncode(ARequest.state);
    if (!ARequest.verifier.isEmpty())
        address += QStringLiteral("&code_challenge=%1&code_challenge_method=S256")
                       .arg(PercentEncode(PkceChallenge(ARequest.verifier)));
    return address;
}
