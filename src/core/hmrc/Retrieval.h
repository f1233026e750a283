#pragma once

#include "MTDVAT.h"
#include "records/Session.h"

#include <QDate>
#include <QString>
#include <array>

// The read operations of the VAT API and the dates they exchange.

// "yyyy-mm-dd": 2024-03-31. An invalid date gives an empty text.
QString FormatApiDate(const QDate& ADate);
// The date of an HMRC "yyyy-mm-dd" text, whatever the user's regional settings; a text that is not
// such a date raises EQuillonError.
QDate ApiDateToDate(const QString& AText);

// Obligations (open or fulfilled), liabilities or payments of a VAT number from AFrom to ATo.
// True for 200 and 404 (nothing in the window), with HMRC's correlation id and body. Otherwise
// false after telling the user: the not-authorised window (unless AQuiet, ANotAuthorised set either
// way), the service-unavailable box, or the error window. Transport failures raise EQuillonError.
bool RestrictedRetrieve(TSession& ASession, TVATRequestKind AKind, const QString& AVrn,
                        const QString& AAccessToken, const QDate& AFrom, const QDate& ATo,
                        const QString& ARefreshToken, QString& ACorrelationId, QString& AContent,
                        int& AStatusCode, bool AQuiet, bool& ANotAuthorised);

// The nine boxes of a return as HMRC sends them (box 1 first), numbers as written.
using TVatReturnBoxes = std::array<QString, 9>;

// One submitted return. True for 200 with its correlation id and boxes; otherwise false after the
// service-unavailable box or the error window.
bool ViewReturn(TSession& ASession, const QString& AVrn, const QString& APeriodKey,
                const QString& AAccessToken, const QString& ARefreshToken, QString& ACorrelationId,
                TVatReturnBoxes& ABoxes);

// The body members of the nine boxes, box 1 first.
extern const std::array<const char*, 9> VatReturnBoxMembers;
