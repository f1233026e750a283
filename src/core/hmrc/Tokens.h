#pragma once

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

// Asks HMRC for new tokens with the refresh token. On success both tokens are replaced, stored in
// the business store and true is given. "invalid_grant" shows the authority-expired window and sets
// AExpired; other failures show their message or the error window. Transport failures raise.
bool RefreshTokens(TSession& ASession, QString& AAccessToken, QString& ARefreshToken, bool& AExpired);
