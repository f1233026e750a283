/*
 * Runs the two sandbox-only calls. Each builds a TMTDVAT request, sends it through
 * ExecuteSandboxRequest with the sandbox application token in place of a user's access token, and
 * treats only the expected status with a JSON object body as success. CreateTestUser then reads
 * the new organisation from the body by dotted paths. ValidateFraudHeaders lists the Gov-Client
 * parameters it sent next to HMRC's answer.
 */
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
    // Reached only for a kind value outside the four named cases, which gives an empty kind text.
    return QString();
}

// Sends the prepared request with the sandbox application token; a success when HMRC answered
// `success` with a readable body.
TRequestResult ExecuteSandboxRequest(TMTDVAT& AMTDVAT, int ASuccess, const QString& AOrigin)
{
    AMTDVAT.AddAuthorization(AMTDVAT.Session().Config().Value(TConfigKey::SandboxApplicationToken));
    {
        // The busy cursor lasts only while Execute runs and is restored before the answer is
        // examined.
        const TBusyCursor busy;
        AMTDVAT.Execute();
    }
    const TJsonValue* json = AMTDVAT.ContentJson();
    // ASuccess is 201 for creating a user and 200 for validating headers; a body that is not a
    // JSON object fails even with the right status.
    if (!AMTDVAT.RelayFailed() && AMTDVAT.StatusCode() == ASuccess && json && json->isObject())
        return {};
    return AMTDVAT.Failure(AOrigin);
}

} // namespace

QString RequestParameterText(const TRESTRequestParameter& AParameter)
{
    // For example, a HEADER parameter named Gov-Client-A with value 1 and doNotEncode false gives
    // "[HEADER / E] Gov-Client-A=1".
    return QStringLiteral("[%1%2] %3=%4")
        .arg(KindText(AParameter.kind), AParameter.doNotEncode ? QString() : QStringLiteral(" / E"),
             AParameter.name, AParameter.value);
}

TOutcome<TTestOrganisation> CreateTestUser(TSession& ASession)
{
    TMTDVAT mtd(ASession);
    mtd.SetTarget(TRESTRequestMethod::Post, QStringLiteral("/create-test-user/organisations"));
    mtd.RESTRequest.addBody(QStringLiteral(R"({"serviceNames":["mtd-vat"]})"),
                            QStringLiteral("application/json"));
    if (const TRequestResult sent = ExecuteSandboxRequest(mtd, 201, QStringLiteral("Create Test User"));
        !sent)
        return sent.Failure();
    const auto value = [&mtd](const char* path) {
        return TMTDVAT::GetResponseValue(mtd.Content(), QString::fromLatin1(path));
    };
    // The values are placed by position, so this order must follow TTestOrganisation's members:
    // vrn, name, the three address lines, postcode, userId, password.
    return TTestOrganisation{value("vrn"),
                             value("organisationDetails.name"),
                             value("organisationDetails.address.line1"),
                             value("organisationDetails.address.line2"),
                             value("organisationDetails.address.line3"),
                             value("organisationDetails.address.postcode"),
                             value("userId"),
                             value("password")};
}

TOutcome<TFraudHeadersVerdict> ValidateFraudHeaders(TSession& ASession,
                                                    const TFraudPreventionSources& ASources)
{
    TMTDVAT mtd(ASession, ASources);
    mtd.SetTarget(TRESTRequestMethod::Get, QStringLiteral("/test/fraud-prevention-headers/validate"));
    if (const TRequestResult sent = ExecuteSandboxRequest(mtd, 200, QStringLiteral("Validate Fraud Headers"));
        !sent)
        return sent.Failure();
    TFraudHeadersVerdict verdict;
    // The parameters are read after the request was sent, so the list shows what went out.
    for (const TRESTRequestParameter& parameter : mtd.RESTRequest.params()) {
        const QString text = RequestParameterText(parameter);
        // The match is case-sensitive and looks at the whole line, so "Gov-Client" in a value
        // selects the parameter as well.
        if (text.contains(QLatin1String("Gov-Client")))
            verdict.headers += text + QStringLiteral("\r\n");
    }
    verdict.response = mtd.Content();
    return verdict;
}
