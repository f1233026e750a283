#include "Tokens.h"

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

TOutcome<TTokenPair> RefreshTokens(const QString& ARefreshToken)
{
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

    TRequestFailure failure = mtd.Failure(origin);
    if (!mtd.RelayFailed() && mtd.StatusCode() == 200) {
        TTokenPair tokens{mtd.BodyValue(QStringLiteral("access_token")),
                          mtd.BodyValue(QStringLiteral("refresh_token"))};
        // An answer without both tokens is a failure without a message; the caller's tokens stay.
        if (tokens.accessToken.isEmpty() || tokens.refreshToken.isEmpty()) {
            failure.kind = TFailureKind::Untold;
            return failure;
        }
        ClientIO.UpdateTokens(tokens.accessToken, tokens.refreshToken);
        return tokens;
    }
    if (!mtd.RelayFailed() && mtd.StatusCode() == 400 &&
        mtd.BodyValue(QStringLiteral("error")).compare(QLatin1String("invalid_grant"), Qt::CaseInsensitive) ==
            0) {
        failure.kind = TFailureKind::AuthorityExpired;
        failure.code = mtd.BodyValue(QStringLiteral("error"));
    }
    return failure;
}
