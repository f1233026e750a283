#pragma once

#include "app/AppContext.h"

#include <QString>

// HMRC's "Authority to interact with HMRC on your behalf" page for this application, asking for the
// out-of-band code. The program never requests it itself: it hands it to the browser.

// The page's full address with the client id, scope and redirect. Its base is the configured
// AuthorisationPageUrl when that is https, or http on the loopback host (the offline sandbox's
// sign-in page); otherwise HMRC's own of the mode in use (never the relay).
QString AuthorisationPageAddress(const TAppContext& AContext);
