#include "Tokens.h"

#include "AuthorityWindows.h"
#include "MTDVAT.h"
#include "app/Config.h"
#include "app/Global.h"
#include "app/Prompts.h"
#include "records/ClientIO.h"

QString GetClientId()
{
    return ConfigValue(SandboxMode() ? TConfigKey::SandboxClientId : TConfigKey::HmrcClientId);
}

QString GetClientSecret()
{
    return ConfigValue(SandboxMode() ? TConfigKey::SandboxClientSecret : TConfigKey::HmrcClientSecret);
}

QString AuthoritySubject()
{
    const TJSON_Client* client = ClientIO.Client();
    if (!client || client->AgentRef.isEmpty())
        return QStringLiteral("selected business");
    return QStringLiteral("agent \"%1\"").arg(client->AgentRef);
}

bool RefreshTokens(QString& AAccessToken, QString& ARefreshToken, bool& AExpired)
{
    AExpired = false;
    const QString origin = QStringLiteral("Refresh Tokens");
    TMTDVAT mtd;
    mtd.SetTarget(TRESTRequestMethod::Post, QStringLiteral("/oauth/token"));
    mtd.RESTRequest.addParameter(QStringLiteral("client_id"), GetClientId());
    mtd.RESTRequest.addParameter(QStringLiteral("client_secret"), GetClientSecret());
    mtd.RESTRequest.addParameter(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    mtd.RESTRequest.addParameter(QStringLiteral("refresh_token"), ARefreshToken);
    mtd.RESTRequest.addParameter(QStringLiteral("scope"), OAuthScope);
    {
        const TBusyCursor busy;
        mtd.Execute();
    }

    if (!mtd.RelayFailed() && mtd.StatusCode() == 200) {
        const QString accessToken = mtd.BodyValue(QStringLiteral("access_token"));
        const QString refreshToken = mtd.BodyValue(QStringLiteral("refresh_token"));
        // An answer without both tokens is a failure without a message; the caller's tokens stay.
        if (accessToken.isEmpty() || refreshToken.isEmpty())
            return false;
        AAccessToken = accessToken;
        ARefreshToken = refreshToken;
        ClientIO.UpdateTokens(AAccessToken, ARefreshToken);
        return true;
    }
    if (!mtd.RelayFailed() && mtd.StatusCode() == 400 &&
        mtd.BodyValue(QStringLiteral("error")).compare(QLatin1String("invalid_grant"), Qt::CaseInsensitive) ==
            0) {
        ShowAuthorityExpired(AuthoritySubject());
        AExpired = true;
        return false;
    }
    mtd.ReportFailure(origin);
    return false;
}
