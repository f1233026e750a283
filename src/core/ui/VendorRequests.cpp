/*
 * Two guards that window actions call first; each passes a failed answer to ReportFailure, ignores
 * its choice and returns a value to go on with.
 */
#include "VendorRequests.h"

#include "hmrc/FailureReport.h"
#include "vendor/WWWQuillon.h"

QDate ServerDateOrToday(TSession& ASession)
{
    const TOutcome<QDate> serverDate = GetServerDate(ASession);
    if (!serverDate)
        ReportFailure(ASession, serverDate.Failure());
    return serverDate.ValueOr(QDate::currentDate());
}

bool VendorReachable(TSession& ASession)
{
    const TRequestResult connection = CheckConnection(ASession);
    if (!connection)
        ReportFailure(ASession, connection.Failure());
    return ServiceReached(connection);
}
