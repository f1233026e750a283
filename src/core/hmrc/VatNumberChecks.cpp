#include "VatNumberChecks.h"

#include "MTDVAT.h"
#include "app/Messages.h"
#include "app/Prompts.h"
#include "records/Session.h"

namespace {

// One lookup: GET the path with the values in it, Accept 2.0, the access token as it is. Gives
// the looked-up business for a readable 200; 404 (and for a verified lookup 403) fails as
// VrnNotFound.
TOutcome<TVrnDetails> Lookup(TMTDVAT& AMTDVAT, const QString& APath, const TURLSegments& ASegments,
                             const QString& AAccessToken, bool ANotFoundFor403, const QString& AOrigin)
{
    AMTDVAT.RESTRequest.accept = QStringLiteral("application/vnd.hmrc.2.0+json");
    AMTDVAT.SetTarget(TRESTRequestMethod::Get, APath, ASegments);
    AMTDVAT.AddAuthorization(AAccessToken);
    {
        const TBusyCursor busy;
        AMTDVAT.Execute();
    }
    TRequestFailure failure = AMTDVAT.Failure(AOrigin);
    if (AMTDVAT.RelayFailed())
        return failure;
    const int status = AMTDVAT.StatusCode();
    const TJsonValue* json = AMTDVAT.ContentJson();
    // An answer that cannot be read would fill the windows with nothing: report it instead.
    if (status == 200 && json && json->isObject())
        return GetTargetDetails(AMTDVAT);
    if (status == 404 || (ANotFoundFor403 && status == 403))
        failure.kind = TFailureKind::VrnNotFound;
    return failure;
}

QString BodyPath(const TMTDVAT& AMTDVAT, const QString& APath)
{
    return TMTDVAT::GetResponseValue(AMTDVAT.Content(), APath);
}

} // namespace

bool IsValidVrn(const QString& AText)
{
    // Digits only: the entry boxes take nothing else, and a stored number with other characters
    // would only reach HMRC to be refused.
    bool valid = AText.size() == 9 || AText.size() == 12;
    for (const QChar c : AText)
        valid = valid && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return valid;
}

void ShowInvalidVrn()
{
    ShowMessageBox(QStringLiteral("The VAT registration number is invalid.\rIt must be 9 or 12 digits."),
                   TMsgKind::Information, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow(),
                   QStringLiteral(" Invalid VAT Registration Number"));
}

TVrnDetails GetTargetDetails(const TMTDVAT& AMTDVAT)
{
    TVrnDetails details;
    details.name = BodyPath(AMTDVAT, QStringLiteral("target.name"));
    details.line1 = BodyPath(AMTDVAT, QStringLiteral("target.address.line1"));
    details.line2 = BodyPath(AMTDVAT, QStringLiteral("target.address.line2"));
    details.line3 = BodyPath(AMTDVAT, QStringLiteral("target.address.line3"));
    details.postcode = BodyPath(AMTDVAT, QStringLiteral("target.address.postcode"));
    details.countryCode = BodyPath(AMTDVAT, QStringLiteral("target.address.countryCode"));
    details.processingDate = BodyPath(AMTDVAT, QStringLiteral("processingDate"));
    return details;
}

TOutcome<TVrnDetails> CheckVrnSimple(TSession& ASession, const QString& ATargetVrn,
                                     const QString& AAccessToken)
{
    TMTDVAT mtd(ASession);
    return Lookup(mtd, QStringLiteral("/organisations/vat/check-vat-number/lookup/{targetVrn}"),
                  {{QStringLiteral("targetVrn"), PercentEncode(ATargetVrn)}}, AAccessToken, false,
                  QStringLiteral("Check VRN Simple"));
}

TOutcome<TVrnDetails> CheckVrnVerified(TSession& ASession, const QString& ATargetVrn,
                                       const QString& ARequesterVrn, const QString& AAccessToken)
{
    TMTDVAT mtd(ASession);
    TOutcome<TVrnDetails> found =
        Lookup(mtd, QStringLiteral("/organisations/vat/check-vat-number/lookup/{targetVrn}/{requesterVrn}"),
               {{QStringLiteral("targetVrn"), PercentEncode(ATargetVrn)},
                {QStringLiteral("requesterVrn"), PercentEncode(ARequesterVrn)}},
               AAccessToken, true, QStringLiteral("Check VRN Verified"));
    if (found)
        found.Value().consultationNumber = BodyPath(mtd, QStringLiteral("consultationNumber"));
    return found;
}
