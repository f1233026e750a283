#pragma once

#include "records/VatRegistration.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The registration facts as the business and submit windows show them.

// HMRC's name of a flat rate scheme category ("001" -> "Accountancy or book-keeping"); the code
// itself when it is not one of HMRC's.
QString FlatRateCategoryName(const QString& ACode);

// "Registered for VAT from 01/01/2001" and, in the scheme, "Flat Rate Scheme: 001 Accountancy or
// book-keeping, from 01/01/2001"; nothing HMRC did not give.
QStringList VatRegistrationLines(const TVatRegistration& ARegistration);

// The last day of the first year of registration, when a flat rate business's first-year discount
// ends inside the period AFrom to ATo; none otherwise.
std::optional<QDate> FlatRateDiscountEndWithin(const TVatRegistration& ARegistration, const QDate& AFrom,
                                               const QDate& ATo);

// The submit window's line for that day.
QString FlatRateDiscountMessage(const QDate& AEnd);
