#include "SandboxUtilities.h"

#include "MTDVAT.h"
#include "app/Config.h"
#include "app/Prompts.h"
#include "records/Session.h"

namespace {

QString KindText(TRESTParameterKind AKind)
{
    switch (AKind) {
    case TRESTParameterKind::GetOrPost:
        return QStringLiteral("GET/POST");
    case TRESTParameterKind::UrlSegment:
        return QStringLiteral("URLSEGMENT");
    case TRESTParameterKind::HttpHeader:
        return QStringLiteral("HEADER");
    case TRESTParameterKind::RequestBody:
        return QStringLiteral("BODY");
    }
    return QString();
}

// Sends the prepared request with the sandbox application token; true when HMRC answered
// `success` with a readable body, otherwise the failure is reported.
bool ExecuteSandboxRequest(TMTDVAT& AMTDVAT, int ASuccess, const QString& AOrigin)
{
    AMTDVAT.AddAuthorization(AMTDVAT.Session().Config().Value(TConfigKey::SandboxApplicationToken));
    {
        const TBusyCursor busy;
        AMTDVAT.Execute();
    }
    const TJsonValue* json = AMTDVAT.ContentJson();
    if (!AMTDVAT.RelayFailed() && AMTDVAT.StatusCode() == ASuccess && json && json->isObject())
        return true;
    AMTDVAT.ReportFailure(AOrigin);
    return false;
}

} // namespace

QString RequestParameterText(const TRESTRequestParameter& AParameter)
{
    return QStringLiteral("[%1%2] %3=%4")
        .arg(KindText(AParameter.kind), AParameter.doNotEncode ? QString() : QStringLiteral(" / E"),
             AParameter.name, AParameter.value);
}

bool CreateTestUser(TSession& ASession, QString& AVrn, QString& AName, QString& ALine1, QString& ALine2,
                    QString& ALine3, QString& APostcode, QString& AUserId, QString& APassword)
{
    for (QString* out : {&AVrn, &AName, &ALine1, &ALine2, &ALine3, &APostcode, &AUserId, &APassword})
        out->clear();
    TMTDVAT mtd(ASession);
    mtd.SetTarget(TRESTRequestMethod::Post, QStringLiteral("/create-test-user/organisations"));
    mtd.RESTRequest.addBody(QStringLiteral(R"({"serviceNames":["mtd-vat"]})"),
                            QStringLiteral("application/json"));
    if (!ExecuteSandboxRequest(mtd, 201, QStringLiteral("Create Test User")))
        return false;
    const auto value = [&mtd](const char* path) {
        return TMTDVAT::GetResponseValue(mtd.Content(), QString::fromLatin1(path));
    };
    AVrn = value("vrn");
    AName = value("organisationDetails.name");
    ALine1 = value("organisationDetails.address.line1");
    ALine2 = value("organisationDetails.address.line2");
    ALine3 = value("organisationDetails.address.line3");
    APostcode = value("organisationDetails.address.postcode");
    AUserId = value("userId");
    APassword = value("password");
    return true;
}

bool ValidateFraudHeaders(TSession& ASession, QString& AHeaders, QString& AResponse,
                          const TFraudPreventionSources& ASources)
{
    AHeaders.clear();
    AResponse.clear();
    TMTDVAT mtd(ASession, ASources);
    mtd.SetTarget(TRESTRequestMethod::Get, QStringLiteral("/test/fraud-prevention-headers/validate"));
    if (!ExecuteSandboxRequest(mtd, 200, QStringLiteral("Validate Fraud Headers")))
        return false;
    for (const TRESTRequestParameter& parameter : mtd.RESTRequest.params()) {
        const QString text = RequestParameterText(parameter);
        if (text.contains(QLatin1String("Gov-Client")))
            AHeaders += text + QStringLiteral("\r\n");
    }
    AResponse = mtd.Content();
    return true;
}
