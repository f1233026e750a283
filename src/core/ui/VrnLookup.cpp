#include "VrnLookup.h"

#include "hmrc/VatNumberChecks.h"
#include "records/Session.h"

bool LookUpVrn(TSession& ASession, const QString& AVrn, TVrnLookup& AResult)
{
    if (!IsValidVrn(AVrn, false))
        return false;
    QString name, line1, line2, line3, postcode, countryCode, processingDate;
    if (!CheckVrnSimple(ASession, AVrn, ASession.Store().GetToken(TClientIO_Token::ciotAccess), name, line1,
                        line2, line3, postcode, countryCode, processingDate, false))
        return false;
    AResult.Name = name;
    AResult.AddressLines = LookupAddressLines(name, line1, line2, line3, postcode, countryCode);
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
