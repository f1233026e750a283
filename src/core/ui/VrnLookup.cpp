#include "VrnLookup.h"

#include "hmrc/VatNumberChecks.h"
#include "records/ClientIO.h"

bool LookUpVrn(const QString& AVrn, TVrnLookup& AResult)
{
    if (!IsValidVrn(AVrn, false))
        return false;
    QString name, line1, line2, line3, postcode, countryCode, processingDate;
    if (!CheckVrnSimple(AVrn, ClientIO.GetToken(TClientIO_Token::ciotAccess), name, line1, line2, line3,
                        postcode, countryCode, processingDate, false))
        return false;
    AResult.Name = name;
    AResult.AddressLines.clear();
    for (const QString& part : {name, line1, line2, line3, postcode, countryCode}) {
        if (!part.isEmpty())
            AResult.AddressLines << part;
    }
    return true;
}
