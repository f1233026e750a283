#pragma once

#include "hmrc/FailureReport.h"
#include "support/TestEnvironment.h"

// A request's outcome with its failure told as the program's windows tell it, for tests that
// watch what the user is shown.
template <typename T> TOutcome<T> Reported(TOutcome<T> AOutcome)
{
    if (!AOutcome)
        ReportFailure(TestSession(), AOutcome.Failure());
    return AOutcome;
}
