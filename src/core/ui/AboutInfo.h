#pragma once

#include "hmrc/FraudPrevention.h"
#include "records/Session.h"

#include <QString>

// What the about window shows besides the version.

// The stored account e-mail, or "Not specified." when there is none.
QString AboutEmailText(TSession& ASession);

// The fraud-prevention headers the program sends, CR LF, and HMRC's verdict on them. False when
// the service cannot be reached or the validation failed (the reason has been shown).
bool FraudHeadersReport(TSession& ASession, QString& AReport, const TFraudPreventionSources& ASources);
