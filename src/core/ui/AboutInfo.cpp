#include "AboutInfo.h"

#include "app/Settings.h"
#include "hmrc/FailureReport.h"
#include "hmrc/SandboxUtilities.h"
#include "vendor/WWWQuillon.h"

QString AboutEmailText()
{
    const QString email = ReadSetting(TSettingKey::Email);
    return email.isEmpty() ? QStringLiteral("Not specified.") : email;
}

bool FraudHeadersReport(QString& AReport, const TFraudPreventionSources& ASources)
{
    if (!CheckConnection())
        return false;
    const TOutcome<TFraudHeadersVerdict> verdict = ValidateFraudHeaders(ASources);
    if (!verdict) {
        ReportFailure(verdict.Failure());
        return false;
    }
    AReport = verdict->headers + QStringLiteral("\r\n") + verdict->response;
    return true;
}
