#pragma once

#include "app/AppContext.h"

#include <QString>
#include <QUrl>

// HMRC's "Authority to interact with HMRC on your behalf" page for this application. The program
// never requests it itself: it hands it to the browser.

// The out-of-band redirect: HMRC shows the code on its last page for the user to copy.
inline const QString OAuthRedirectUri = QStringLiteral("urn:ietf:wg:oauth:2.0:oob");

// One request for authority: where the browser brings the code back, and what ties the code to
// this program. The token request carries the same redirect and the verifier.
struct TAuthorisationRequest
{
    QString redirectUri = OAuthRedirectUri;
    QString state;    // sent when not empty; the return must carry it back
    QString verifier; // PKCE: when not empty its S256 challenge goes with the page
};

// The configured LoopbackRedirectUri when the program can listen for it: http on the host
// localhost with a port, no user, query or fragment. Otherwise (empty or anything else) an empty
// URL, and the out-of-band redirect stays in use.
QUrl LoopbackRedirectUri(const TAppContext& AContext);

// The page's full address with the client id, scope and the request's redirect, state and
// challenge. Its base is the configured AuthorisationPageUrl when that is https, or http on the
// loopback host (the offline sandbox's sign-in page); otherwise HMRC's own of the mode in use
// (never the relay).
QString AuthorisationPageAddress(const TAppContext& AContext, const TAuthorisationRequest& ARequest = {});
