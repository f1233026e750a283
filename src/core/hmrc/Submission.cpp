/*
 * Builds the nine-box return as JSON and files it with HMRC, then stores the receipt. The body is
 * made in two steps: ReturnBoxesText writes the period key and boxes unclosed, and BuildReturnBody
 * adds "finalised" and closes it. SubmitReturn sends that body, accepts only 201, reads the
 * receipt from headers and body, and stores it through the session. If storing fails the filing
 * still counts, and the reason goes to ShowReceiptNotSaved.
 */
#include "Submission.h"

#include "MTDVAT.h"
#include "Retrieval.h"
#include "app/Messages.h"
#include "base/Error.h"
#include "records/Session.h"

#include "json/JsonValue.h"

namespace {

// Only what makes a number: currency signs, thousands separators and blanks never reach HMRC.
QString BareNumber(const QString& AText)
{
    // Characters are kept in their order and nothing else is checked, so " -7.5 " gives "-7.5" and
    // a text with none of these characters gives empty text.
    QString bare;
    for (const QChar c : AText) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
            c == QLatin1Char('.'))
            bare += c;
    }
    return bare;
}

} // namespace

QString ReturnBoxesText(const QString& APeriodKey, const std::array<QString, 9>& ABoxes)
{
    // The object is left open on purpose, so that callers can add more members after the boxes.
    QString body = QStringLiteral("{\"periodKey\": ");
    AppendJsonString(body, APeriodKey, TJsonEscaping::Minimal);
    for (size_t i = 0; i < ABoxes.size(); ++i) {
        // Box names come from VatReturnBoxMembers, which keeps the body in the same order
        // ViewReturn reads.
        body += QStringLiteral(",\"%1\": ").arg(QLatin1StringView(VatReturnBoxMembers[i]));
        // Written without quotes, so each box goes as a JSON number.
        body += BareNumber(ABoxes[i]);
    }
    return body;
}

QString BuildReturnBody(const QString& APeriodKey, const std::array<QString, 9>& ABoxes)
{
    return ReturnBoxesText(APeriodKey, ABoxes) + QStringLiteral(",\"finalised\": true}");
}

TOutcome<TFiledReturn> SubmitReturn(TSession& ASession, const QString& AVrn, const QString& APeriodKey,
                                    const QString& AAccessToken, const QString& ARefreshToken,
                                    const std::array<QString, 9>& ABoxes)
{
    TMTDVAT mtd(ASession);
    mtd.ExecuteVATRequest(TVATRequestKind::vrkSubmitReturn, AVrn, BuildReturnBody(APeriodKey, ABoxes),
                          QString(), QString(), AAccessToken, ARefreshToken, true);
    // Any other status, including other 2xx codes, fails, and then nothing is stored.
    if (mtd.RelayFailed() || mtd.StatusCode() != 201)
        return mtd.Failure(QStringLiteral("Submit Return"));
    // 201 means filed, whatever the body holds: values it lacks stay empty.
    TFiledReturn filed;
    filed.correlationId = mtd.HmrcHeader(QStringLiteral("X-Correlationid"));
    TWWW_Receipt& receipt = filed.receipt;
    receipt.receiptId = mtd.HmrcHeader(QStringLiteral("Receipt-ID"));
    receipt.receiptTimestamp = mtd.HmrcHeader(QStringLiteral("Receipt-Timestamp"));
    receipt.processingDate = mtd.BodyValue(QStringLiteral("processingDate"));
    receipt.paymentIndicator = mtd.BodyValue(QStringLiteral("paymentIndicator"));
    receipt.formBundleNumber = mtd.BodyValue(QStringLiteral("formBundleNumber"));
    receipt.chargeReferenceNumber = mtd.BodyValue(QStringLiteral("chargeRefNumber"));
    // HMRC has the return by now, so a receipt that cannot be kept must not look like a failed filing.
    try {
        // Only EQuillonError is caught; any other exception from the store still leaves this
        // function.
        ASession.Store().AddSubmissionReceipt(receipt.chargeReferenceNumber, receipt.formBundleNumber,
                                              receipt.paymentIndicator, APeriodKey, receipt.processingDate,
                                              receipt.receiptId, receipt.receiptTimestamp);
    } catch (const EQuillonError& error) {
        // The message is kept so the caller can pass the result to ShowReceiptNotSaved.
        filed.receiptNotSaved = error.message();
    }
    return filed;
}

void ShowReceiptNotSaved(const TFiledReturn& AFiled)
{
    // "\r" breaks the message into lines, and the receipt ID and form bundle number are shown so
    // the user can note them down.
    ShowMessageBox(
        QStringLiteral("The VAT return was submitted to HMRC, but its receipt could not be "
                       "saved with the business:\r%1\rPlease note the receipt ID %2 and the "
                       "form bundle number %3.")
            .arg(AFiled.receiptNotSaved, AFiled.receipt.receiptId, AFiled.receipt.formBundleNumber),
        TMsgKind::Warning, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow(),
        QStringLiteral(" Receipt Not Saved"));
}
