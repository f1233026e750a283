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

// A list HMRC gave: 200 with its body, or 404 (nothing in the window) and what HMRC said.
struct TRetrievedList
{
    int statusCode = 0;
    QString correlationId;
    QString content;
};

// Obligations (open or fulfilled), liabilities or payments of a VAT number from AFrom to ATo. A
// success for 200 with a JSON object and for 404. HMRC's 403 CLIENT_OR_AGENT_NOT_AUTHORISED fails
// as NotAuthorised, anything else as the answer ("MTD Restricted Retrieve"). Transport failures
// raise EQuillonError.
TOutcome<TRetrievedList> RestrictedRetrieve(TSession& ASession, TVATRequestKind AKind, const QString& AVrn,
                                            const QString& AAccessToken, const QDate& AFrom, const QDate& ATo,
                                            const QString& ARefreshToken);

// The nine boxes of a return as HMRC sends them (box 1 first), numbers as written.
using TVatReturnBoxes = std::array<QString, 9>;

// One submitted return as HMRC gave it.
struct TReturnFigures
{
    QString correlationId;
    TVatReturnBoxes boxes;
};

// One submitted return: a success for 200 with a JSON object, otherwise the answer fails ("MTD View
// Return").
TOutcome<TReturnFigures> ViewReturn(TSession& ASession, const QString& AVrn, const QString& APeriodKey,
                                    const QString& AAccessToken, const QString& ARefreshToken);

// The body members of the nine boxes, box 1 first.
extern const std::array<const char*, 9> VatReturnBoxMembers;
