/*
 * Picks the application's client credentials for live or sandbox mode, names whom an authority is
 * for, and renews OAuth tokens. RefreshTokens posts the refresh grant to /oauth/token. On a 200
 * with both tokens it hands them to the session's TokenKeeper, or to the business store when there
 * is none. Otherwise it turns the answer into a failure whose kind depends on what HMRC returned.
 */
#include "Tokens.h"

#include "MTDVAT.h"
#include "app/Config.h"
#include "app/Global.h"
#include "app/Prompts.h"
#include "records/Session.h"

QString GetClientId(const TAppContext& AContext)
{
    return AContext.Config().Value(AContext.SandboxMode() ? TConfigKey::SandboxClientId
                                                          : TConfigKey::HmrcClientId);
}

QString GetClientSecret(const TAppContext& AContext)
{
    return AContext.Config().Value(AContext.SandboxMode() ? TConfigKey::SandboxClientSecret
                                                          : TConfigKey::HmrcClientSecret);
}

QString AuthoritySubject(TSession& ASession)
{
    const TJSON_Client* client = ASession.Store().Client();
    // Both a missing client and a client with an empty agent reference give the generic "selected
    // business" text.
    if (!client || client->AgentRef.isEmpty())
        return QStringLiteral("selected business");
    return QStringLiteral("agent \"%1\"").arg(client->AgentRef);
}

TOutcome<TTokenPair> RefreshTokens(TSession& ASession, const QString& ARefreshToken)
{
    const QString origin = QStringLiteral("Refresh Tokens");
    TMTDVAT mtd(ASession);
    mtd.SetTarget(TRESTRequestMethod::Post, QStringLiteral("/oauth/token"));
    mtd.RESTRequest.addParameter(QStringLiteral("client_id"), GetClientId(ASession));
    mtd.RESTRequest.addParameter(QStringLiteral("client_secret"), GetClientSecret(ASession));
    mtd.RESTRequest.addParameter(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    mtd.RESTRequest.addParameter(QStringLiteral("refresh_token"), ARefreshToken);
    mtd.RESTRequest.addParameter(QStringLiteral("scope"), OAuthScope);
    {
        const TBusyCursor busy;
        mtd.Execute();
    }

    // Built before the status checks, so each failing return below carries this origin and HMRC's
    // answer.
    TRequestFailure failure = mtd.Failure(origin);
    if (!mtd.RelayFailed() && mtd.StatusCode() == 200) {
        TTokenPair tokens{mtd.BodyValue(QStringLiteral("access_token")),
                          mtd.BodyValue(QStringLiteral("refresh_token"))};
        // An answer without both tokens is a failure without a message; the caller's tokens stay.
        if (tokens.accessToken.isEmpty() || tokens.refreshToken.isEmpty()) {
            failure.kind = TFailureKind::Untold;
            return failure;
        }
        // When a TokenKeeper is set it takes the tokens instead of the store, so the store is not
        // updated in that case.
        if (ASession.TokenKeeper)
            ASession.TokenKeeper(tokens.accessToken, tokens.refreshToken);
        else
            ASession.Store().UpdateTokens(tokens.accessToken, tokens.refreshToken);
        return tokens;
    }
    // Only a 400 whose error is invalid_grant, in any letter case, becomes AuthorityExpired; the
    // code keeps HMRC's text exactly as written.
    if (!mtd.RelayFailed() && mtd.StatusCode() == 400 &&
        mtd.BodyValue(QStringLiteral("error")).compare(QLatin1String("invalid_grant"), Qt::CaseInsensitive) ==
            0) {
        failure.kind = TFailureKind::AuthorityExpired;
        failure.code = mtd.BodyValue(QStringLiteral("error"));
    }
    return failure;
}
