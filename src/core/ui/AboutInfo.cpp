#include "AboutInfo.h"

#include "app/Settings.h"
#include "hmrc/SandboxUtilities.h"
#include "vendor/WWWQuillon.h"

QString AboutEmailText()
{
    const QString email = ReadSetting(TSettingKey::Email);
    return email.isEmpty() ? QStringLiteral("Not specified.") : email;
}

bool FraudHeadersReport(QString& AReport, const TFraudPreventionSources& ASources)
{
    QString headers;
    QString response;
    if (!CheckConnection() || !ValidateFraudHeaders(headers, response, ASources))
        return false;
    AReport = headers + QStringLiteral("\r\n") + response;
    return true;
}
