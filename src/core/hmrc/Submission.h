#pragma once

#include "records/Session.h"

#include <QString>
#include <array>

// The write operation of the VAT API: a nine-box return filed with HMRC and its receipt kept.

// The return as one line of JSON: the period key, the nine boxes (box 1 first) and "finalised".
// Each box is sent bare with only its digits, "-" and "." kept ("£1,234.50" becomes 1234.50), so
// a box with none of them makes a body HMRC refuses; the figures frame lets no such box through.
// The period key is escaped as JSON requires (quote, backslash, control characters) and otherwise
// sent as it is ("#001" stays "#001").
QString BuildReturnBody(const QString& APeriodKey, const std::array<QString, 9>& ABoxes);

// Files the return. True for HMRC's 201, with the receipt (correlation id, receipt id and time
// stamp from the headers or the relay's envelope; the rest from the body), which is then stored
// with the selected business. The return is filed once HMRC accepted it: a receipt that cannot be
// stored is told to the user and the result stays true. Otherwise false after the
// service-unavailable box or the error window ("MTD Submit Return"), unless the authority-expired
// window was shown instead; nothing is stored. Transport failures raise EQuillonError.
bool SubmitReturn(TSession& ASession, const QString& AVrn, const QString& APeriodKey,
                  const QString& AAccessToken, const QString& ARefreshToken,
                  const std::array<QString, 9>& ABoxes, QString& ACorrelationId, QString& AReceiptId,
                  QString& AReceiptTimestamp, QString& AProcessingDate, QString& APaymentIndicator,
                  QString& AFormBundleNumber, QString& AChargeRefNumber);
