#pragma once

#include <QString>

// What HMRC holds of a business's VAT registration ("information"), learnt during this run and kept
// in memory only. Dates are HMRC's "yyyy-mm-dd" texts; an empty text is a fact HMRC did not give.
struct TVatRegistration
{
    QString effectiveRegistrationDate;
    bool flatRateScheme = false; // HMRC gave a flat rate scheme part
    QString frsCategory;         // three digits, "001"
    QString frsStartDate;
    bool operator==(const TVatRegistration&) const = default;
};
