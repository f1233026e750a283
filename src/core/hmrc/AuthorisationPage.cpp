#include "AuthorisationPage.h"

#include "FraudPrevention.h"
#include "GrantAuthority.h"
#include "MTDVAT.h"
#include "Tokens.h"

QString AuthorisationPageAddress()
{
    return GetBaseURL(true) +
           QStringLiteral("/oauth/authorize?response_type=code&client_id=%1&scope=%2&redirect_uri=%3")
               .arg(GetClientId(), PercentEncode(OAuthScope), PercentEncode(OAuthRedirectUri));
}
