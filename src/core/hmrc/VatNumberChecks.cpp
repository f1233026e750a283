#include "VatNumberChecks.h"

#include "MTDVAT.h"
#include "app/Messages.h"
#include "app/Prompts.h"
#include "records/Session.h"

namespace {

// What became of a lookup.
struct TLookup
{
    bool ok = false;
    int status = 0; // HMRC's; 0 when the relay failed
};

// One lookup: GET the path with the values in it, Accept 2.0, the access token as it is. The
// success is reported to the caller; 404 (and for a verified lookup 403) gives the not-found box
// unless quiet; everything else is reported here.
TLookup Lookup(TMTDVAT& AMTDVAT, const QString& APath, const TURLSegments& ASegments,
               const QString& AAccessToken, bool ANotFoundFor403, bool AQuiet, const QString& AOrigin)
{
    AMTDVAT.RESTRequest.accept = QStringLiteral("application/vnd.hmrc.2.0+json");
    AMTDVAT.SetTarget(TRESTRequestMethod::Get, APath, ASegments);
    AMTDVAT.AddAuthorization(AAccessToken);
    {
        const TBusyCursor busy;
        AMTDVAT.Execute();
    }
    TLookup lookup;
    if (AMTDVAT.RelayFailed()) {
        AMTDVAT.ReportFailure(AOrigin);
        return lookup;
    }
    lookup.status = AMTDVAT.StatusCode();
    const TJsonValue* json = AMTDVAT.ContentJson();
    // An answer that cannot be read would fill the windows with nothing: report it instead.
    if (lookup.status == 200 && json && json->isObject()) {
        lookup.ok = true;
        return lookup;
    }
    if (lookup.status == 404 || (ANotFoundFor403 && lookup.status == 403)) {
        if (!AQuiet)
            ShowVrnNotFound();
        return lookup;
    }
    AMTDVAT.ReportFailure(AOrigin);
    return lookup;
}

QString BodyPath(const TMTDVAT& AMTDVAT, const QString& APath)
{
    return TMTDVAT::GetResponseValue(AMTDVAT.Content(), APath);
}

} // namespace

bool IsValidVrn(const QString& AText, bool AQuiet)
{
    // Digits only: the entry boxes take nothing else, and a stored number with other characters
    // would only reach HMRC to be refused.
    bool valid = AText.size() == 9 || AText.size() == 12;
    for (const QChar c : AText)
        valid = valid && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!valid && !AQuiet)
        ShowMessageBox(QStringLiteral("The VAT registration number is invalid.\rIt must be 9 or 12 digits."),
                       TMsgKind::Information, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow(),
                       QStringLiteral(" Invalid VAT Registration Number"));
    return valid;
}

void ShowVrnNotFound()
{
    ShowMessageBox(
        QStringLiteral("The VAT registration number does not match any UK-VAT registered business."),
        TMsgKind::Information, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow(),
        QStringLiteral(" VAT Registration Number Not Found"));
}

void GetTargetDetails(const TMTDVAT& AMTDVAT, QString& AName, QString& ALine1, QString& ALine2,
                      QString& ALine3, QString& APostcode, QString& ACountryCode)
{
    AName = BodyPath(AMTDVAT, QStringLiteral("target.name"));
    ALine1 = BodyPath(AMTDVAT, QStringLiteral("target.address.line1"));
    ALine2 = BodyPath(AMTDVAT, QStringLiteral("target.address.line2"));
    ALine3 = BodyPath(AMTDVAT, QStringLiteral("target.address.line3"));
    APostcode = BodyPath(AMTDVAT, QStringLiteral("target.address.postcode"));
    ACountryCode = BodyPath(AMTDVAT, QStringLiteral("target.address.countryCode"));
}

bool CheckVrnSimple(TSession& ASession, const QString& ATargetVrn, const QString& AAccessToken,
                    QString& AName, QString& ALine1, QString& ALine2, QString& ALine3, QString& APostcode,
                    QString& ACountryCode, QString& AProcessingDate, bool AQuiet)
{
    for (QString* out : {&AName, &ALine1, &ALine2, &ALine3, &APostcode, &ACountryCode, &AProcessingDate})
        out->clear();
    TMTDVAT mtd(ASession);
    if (!Lookup(mtd, QStringLiteral("/organisations/vat/check-vat-number/lookup/{targetVrn}"),
                {{QStringLiteral("targetVrn"), PercentEncode(ATargetVrn)}}, AAccessToken, false, AQuiet,
                QStringLiteral("Check VRN Simple"))
             .ok)
        return false;
    GetTargetDetails(mtd, AName, ALine1, ALine2, ALine3, APostcode, ACountryCode);
    AProcessingDate = BodyPath(mtd, QStringLiteral("processingDate"));
    return true;
}

bool CheckVrnVerified(TSession& ASession, const QString& ATargetVrn, const QString& ARequesterVrn,
                      const QString& AAccessToken, QString& AName, QString& ALine1, QString& ALine2,
                      QString& ALine3, QString& APostcode, QString& ACountryCode,
                      QString& AConsultationNumber, QString& AProcessingDate, bool& ANotFound, bool AQuiet)
{
    for (QString* out : {&AName, &ALine1, &ALine2, &ALine3, &APostcode, &ACountryCode, &AConsultationNumber,
                         &AProcessingDate})
        out->clear();
    TMTDVAT mtd(ASession);
    const TLookup lookup =
        Lookup(mtd, QStringLiteral("/organisations/vat/check-vat-number/lookup/{targetVrn}/{requesterVrn}"),
               {{QStringLiteral("targetVrn"), PercentEncode(ATargetVrn)},
                {QStringLiteral("requesterVrn"), PercentEncode(ARequesterVrn)}},
               AAccessToken, true, AQuiet, QStringLiteral("Check VRN Verified"));
    ANotFound = lookup.status == 404;
    if (!lookup.ok)
        return false;
    GetTargetDetails(mtd, AName, ALine1, ALine2, ALine3, APostcode, ACountryCode);
    AConsultationNumber = BodyPath(mtd, QStringLiteral("consultationNumber"));
    AProcessingDate = BodyPath(mtd, QStringLiteral("processingDate"));
    return true;
}
