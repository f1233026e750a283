#include "AboutInfo.h"

#include "app/Settings.h"
#include "hmrc/SandboxUtilities.h"
#include "vendor/WWWQuillon.h"

QString AboutEmailText(TSession& ASession)
{
    const QString email = ASession.Settings().ReadSetting(TSettingKey::Email);
    return email.isEmpty() ? QStringLiteral("Not specified.") : email;
}

bool FraudHeadersReport(TSession& ASession, QString& AReport, const TFraudPreventionSources& ASources)
{
    QString headers;
    QString response;
    if (!CheckConnection(ASession) || !ValidateFraudHeaders(ASession, headers, response, ASources))
        return false;
    AReport = headers + QStringLiteral("\r\n") + response;
    return true;
}
