#pragma once

#include "net/RequestResult.h"
#include "records/Session.h"

#include <QString>

// HMRC's OAuth tokens: the application's credentials, the token refresh, and whom the authority
// windows name.

inline const QString OAuthScope = QStringLiteral("read:vat write:vat");

// The application's client id and secret, the sandbox pair in sandbox mode.
QString GetClientId(const TAppContext& AContext);
QString GetClientSecret(const TAppContext& AContext);

// Whom a grant of authority is for: "selected business", or agent "<reference>" when the selected
// business acts through an agent.
QString AuthoritySubject(TSession& ASession);

struct TTokenPair
{
    QString accessToken;
    QString refreshToken;
};

// Asks HMRC for new tokens with the refresh token. On success both are stored in the business
// store (or given to the session's TokenKeeper) and given. "invalid_grant" fails as AuthorityExpired, an
// answer without both tokens as Untold, anything else as the answer ("MTD Refresh Tokens"). Transport
// failures raise.
TOutcome<TTokenPair> RefreshTokens(TSession& ASession, const QString& ARefreshToken);
