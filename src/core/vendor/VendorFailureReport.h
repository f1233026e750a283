#pragma once

#include "app/AppContext.h"
#include "net/RequestResult.h"

// How a failure of the vendor's service, or an answer no caller handles, reaches the user.
// ReportFailure (hmrc/FailureReport.h) hands these kinds here; the vendor layer's own flows (the
// update check, the error report), which sit below it, call this directly.

// By its kind: the unhandled error window, the message of the vendor's code, or the
// connection-error box. An Untold failure, and the kinds only HMRC gives, show nothing here.
void ReportVendorFailure(const TAppContext& AContext, const TRequestFailure& AFailure);
