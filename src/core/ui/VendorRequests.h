#pragma once

#include "records/Session.h"

#include <QDate>

// The vendor's service as the windows' actions ask it before they go on: each failure is handed
// to ReportFailure, and the action carries on as the answer allows.

// Today as the vendor's service sees it; the computer's date once a failed answer has been told.
QDate ServerDateOrToday(TSession& ASession);

// Whether the vendor's service can be reached; when it cannot, or it answers with a failure that
// still counts as reached, the user has been told.
bool VendorReachable(TSession& ASession);
