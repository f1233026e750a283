#pragma once

#include "records/Session.h"

#include <QString>
#include <QStringList>

// What the Lookup buttons of the business and agent windows put into their boxes.
struct TVrnLookup
{
    QString Name;
    // The name, the three address lines, the postcode and the country code, empty ones left out.
    QStringList AddressLines;
};

// A lookup's answer as address lines: name, lines 1 to 3, postcode and country code, empty ones
// left out.
QStringList LookupAddressLines(const QString& AName, const QString& ALine1, const QString& ALine2,
                               const QString& ALine3, const QString& APostcode, const QString& ACountryCode);

// Checks the number's form and looks it up with HMRC using the access token of the business
// selected in the main window, whichever business or agent is being edited. A failure of either
// step is told (invalid number, or ReportFailure) and gives false. Transport failures raise EQuillonError.
bool LookUpVrn(TSession& ASession, const QString& AVrn, TVrnLookup& AResult);
