#include "AuthorisationPage.h"

#include "FraudPrevention.h"
#include "GrantAuthority.h"
#include "MTDVAT.h"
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

QString AuthorisationPageAddress(const TAppContext& AContext)
{
    QString base = ConfiguredPageBase(AContext);
    if (base.isEmpty())
        base = GetBaseURL(AContext, true);
    // One pass of arg(): a "%" in one value is not taken for a place of the next.
    return QStringLiteral("%1/oauth/authorize?response_type=code&client_id=%2&scope=%3&redirect_uri=%4")
        .arg(base, GetClientId(AContext), PercentEncode(OAuthScope), PercentEncode(OAuthRedirectUri));
}
