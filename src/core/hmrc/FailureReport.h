#pragma once

#include "net/RequestResult.h"
#include "records/Session.h"

// The one way a failed request reaches the user.

// What the user chose in the window that told of the failure.
enum class TFailureAnswer {
    Told,           // nothing beyond closing the window
    GrantAuthority, // grant authority now: the caller starts the grant once its action is over
};

// Tells the user of a failure: the failures made on the way first, then by its kind the error
// window, the service-unavailable box, the not-authorised or authority-expired window, or the
// not-found box; an Untold failure shows nothing.
TFailureAnswer ReportFailure(TSession& ASession, const TRequestFailure& AFailure);

// The service-unavailable box.
void ShowServiceUnavailable();
// The box for a number HMRC does not know.
void ShowVrnNotFound();
