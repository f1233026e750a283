#include "AboutInfo.h"

#include "app/Settings.h"
#include "hmrc/FailureReport.h"
#include "hmrc/SandboxUtilities.h"
#include "vendor/WWWQuillon.h"

QString AboutEmailText(TSession& ASession)
{
    const QString email = ASession.Settings().ReadSetting(TSettingKey::Email);
    return email.isEmpty() ? QStringLiteral("Not specified.") : email;
}

bool FraudHeadersReport(TSession& ASession, QString& AReport, const TFraudPreventionSources& ASources)
{
    if (!CheckConnection(ASession))
        return false;
    const TOutcome<TFraudHeadersVerdict> verdict = ValidateFraudHeaders(ASession, ASources);
    if (!verdict) {
        ReportFailure(ASession, verdict.Failure());
        return false;
    }
    AReport = verdict->headers + QStringLiteral("\r\n") + verdict->response;
    return true;
}
