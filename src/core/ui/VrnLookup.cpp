/*
 * Looks up a VAT number with HMRC for the Lookup buttons: LookUpVrn checks the number's form, asks
 * HMRC, and on success fills in the name and the address lines that LookupAddressLines builds.
 */
#include "VrnLookup.h"

#include "hmrc/FailureReport.h"
#include "hmrc/VatNumberChecks.h"
#include "records/Session.h"

bool LookUpVrn(TSession& ASession, const QString& AVrn, TVrnLookup& AResult)
{
    if (!IsValidVrn(AVrn)) {
        ShowInvalidVrn();
        return false;
    }
    const TOutcome<TVrnDetails> found =
        CheckVrnSimple(ASession, AVrn, ASession.Store().GetToken(TClientIO_Token::ciotAccess));
    if (!found) {
        // A lookup asks for no grant: nothing follows the report.
        ReportFailure(ASession, found.Failure());
        return false;
    }
    AResult.Name = found->name;
    AResult.AddressLines = LookupAddressLines(found->name, found->line1, found->line2, found->line3,
                                              found->postcode, found->countryCode);
    return true;
}

QStringList LookupAddressLines(const QString& AName, const QString& ALine1, const QString& ALine2,
                               const QString& ALine3, const QString& APostcode, const QString& ACountryCode)
{
    QStringList lines;
    for (const QString* part : {&AName, &ALine1, &ALine2, &ALine3, &APostcode, &ACountryCode}) {
        if (!part->isEmpty())
            lines << *part;
    }
    return lines;
}
