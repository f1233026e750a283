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
    QString bare;
    for (const QChar c : AText) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
            c == QLatin1Char('.'))
            bare += c;
    }
    return bare;
}

// HMRC has the return by now, so a receipt that cannot be kept must not look like a failed filing:
// the user is told, with what to note down, and the filing stays a success.
void StoreReceipt(TSession& ASession, const QString& APeriodKey, const QString& AReceiptId,
                  const QString& AReceiptTimestamp, const QString& AProcessingDate,
                  const QString& APaymentIndicator, const QString& AFormBundleNumber,
                  const QString& AChargeRefNumber)
{
    try {
        ASession.Store().AddSubmissionReceipt(AChargeRefNumber, AFormBundleNumber, APaymentIndicator,
                                              APeriodKey, AProcessingDate, AReceiptId, AReceiptTimestamp);
    } catch (const EQuillonError& error) {
        ShowMessageBox(QStringLiteral("The VAT return was submitted to HMRC, but its receipt could not be "
                                      "saved with the business:\r%1\rPlease note the receipt ID %2 and the "
                                      "form bundle number %3.")
                           .arg(error.message(), AReceiptId, AFormBundleNumber),
                       TMsgKind::Warning, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow(),
                       QStringLiteral(" Receipt Not Saved"));
    }
}

} // namespace

QString BuildReturnBody(const QString& APeriodKey, const std::array<QString, 9>& ABoxes)
{
    QString body = QStringLiteral("{\"periodKey\": ");
    AppendJsonString(body, APeriodKey, TJsonEscaping::Minimal);
    for (size_t i = 0; i < ABoxes.size(); ++i) {
        body += QStringLiteral(",\"%1\": ").arg(QLatin1StringView(VatReturnBoxMembers[i]));
        body += BareNumber(ABoxes[i]);
    }
    body += QStringLiteral(",\"finalised\": true}");
    return body;
}

bool SubmitReturn(TSession& ASession, const QString& AVrn, const QString& APeriodKey,
                  const QString& AAccessToken, const QString& ARefreshToken,
                  const std::array<QString, 9>& ABoxes, QString& ACorrelationId, QString& AReceiptId,
                  QString& AReceiptTimestamp, QString& AProcessingDate, QString& APaymentIndicator,
                  QString& AFormBundleNumber, QString& AChargeRefNumber)
{
    for (QString* out : {&ACorrelationId, &AReceiptId, &AReceiptTimestamp, &AProcessingDate,
                         &APaymentIndicator, &AFormBundleNumber, &AChargeRefNumber})
        out->clear();

    const QString origin = QStringLiteral("Submit Return");
    TMTDVAT mtd(ASession);
    bool expiredShown = false;
    mtd.ExecuteVATRequest(TVATRequestKind::vrkSubmitReturn, AVrn, BuildReturnBody(APeriodKey, ABoxes),
                          QString(), QString(), AAccessToken, ARefreshToken, expiredShown, true);
    if (mtd.RelayFailed() || mtd.StatusCode() != 201) {
        mtd.ReportFailure(origin, expiredShown);
        return false;
    }
    // 201 means filed, whatever the body holds: values it lacks stay empty.
    ACorrelationId = mtd.HmrcHeader(QStringLiteral("X-Correlationid"));
    AReceiptId = mtd.HmrcHeader(QStringLiteral("Receipt-ID"));
    AReceiptTimestamp = mtd.HmrcHeader(QStringLiteral("Receipt-Timestamp"));
    AProcessingDate = mtd.BodyValue(QStringLiteral("processingDate"));
    APaymentIndicator = mtd.BodyValue(QStringLiteral("paymentIndicator"));
    AFormBundleNumber = mtd.BodyValue(QStringLiteral("formBundleNumber"));
    AChargeRefNumber = mtd.BodyValue(QStringLiteral("chargeRefNumber"));
    StoreReceipt(ASession, APeriodKey, AReceiptId, AReceiptTimestamp, AProcessingDate, APaymentIndicator,
                 AFormBundleNumber, AChargeRefNumber);
    return true;
}
