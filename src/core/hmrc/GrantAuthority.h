#pragma once

#include "AuthorisationPage.h"
#include "records/Session.h"

#include <QString>
#include <functional>

// Exchanging the code from HMRC's authorisation page for tokens, proven by one trial retrieval
// before the grant window accepts them.

// What the grant window does next.
enum class TGrantResult {
    Granted,      // tokens work for the selected business: close with OK
    StayOpen,     // nothing more to do; any message has been shown
    CodeInvalid,  // HMRC refused the code (the user has been told): empty and focus the code box
    FailedRetry,  // the tokens may not act for the business; the page is open again: empty the box
    FailedCancel, // as above, but the user chose not to try again: close with Cancel
    GrantAsked,   // a failure was reported and the user chose to grant authority anew: stay open and
                  // start that grant
};

// Exchanges ACode (as pasted, untrimmed) for tokens under the busy cursor, with the redirect and
// PKCE verifier of the request the code answers. A 200 answer's tokens are given whatever follows;
// with both present they are tried on the selected business's payments. Failures are reported
// here, as the grant window's next step depends on the answers (information box,
// authorisation-failed window, or ReportFailure with origin "MTD Authenticate"); transport
// failures raise. When the user asks to try again after the trial failed, ANextPage gives the
// address of the page to reopen (by default the out-of-band one).
TGrantResult RequestGrant(TSession& ASession, const QString& ACode, QString& AAccessToken,
                          QString& ARefreshToken, const TAuthorisationRequest& ARequest = {},
                          const std::function<QString()>& ANextPage = {});
