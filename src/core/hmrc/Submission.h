#pragma once

#include "net/RequestResult.h"
#include "records/Session.h"
#include "vendor/WWWQuillon.h"

#include <QString>
#include <array>

// The write operation of the VAT API: a nine-box return filed with HMRC and its receipt kept.

// The return as one line of JSON: the period key, the nine boxes (box 1 first) and "finalised".
// Each box is sent bare with only its digits, "-" and "." kept ("£1,234.50" becomes 1234.50), so
// a box with none of them makes a body HMRC refuses; the figures frame lets no such box through.
// The period key is escaped as JSON requires (quote, backslash, control characters) and otherwise
// sent as it is ("#001" stays "#001").
QString BuildReturnBody(const QString& APeriodKey, const std::array<QString, 9>& ABoxes);
// The same body up to the last box, unclosed: what the return and the HMRC Assist draft share.
QString ReturnBoxesText(const QString& APeriodKey, const std::array<QString, 9>& ABoxes);

// A return HMRC accepted: its correlation id and receipt, and why the receipt could not be stored
// with the business (empty when it was).
struct TFiledReturn
{
    QString correlationId;
    TWWW_Receipt receipt;
    QString receiptNotSaved;
};

// Files the return. A success for HMRC's 201, with the receipt (correlation id, receipt id and time
// stamp from the headers or the relay's envelope; the rest from the body), which is then stored
// with the selected business. The return is filed once HMRC accepted it: a receipt that cannot be
// stored stays a success, with the reason for ShowReceiptNotSaved. Otherwise the answer fails
// ("MTD Submit Return") and nothing is stored. Transport failures raise EQuillonError.
TOutcome<TFiledReturn> SubmitReturn(TSession& ASession, const QString& AVrn, const QString& APeriodKey,
                                    const QString& AAccessToken, const QString& ARefreshToken,
                                    const std::array<QString, 9>& ABoxes);

// Tells the user that HMRC has the return but its receipt was not stored, with what to note down.
void ShowReceiptNotSaved(const TFiledReturn& AFiled);
