#include "ViewReturnText.h"

#include "FigureFormat.h"
#include "app/FormatSettings.h"
#include "app/InfoWindow.h"
#include "app/Settings.h"
#include "base/Error.h"
#include "hmrc/FailureReport.h"
#include "hmrc/Retrieval.h"
#include "records/Session.h"

#include <QUrl>
#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The template of the copied text; the 17 values go in order.
const char* const kReturnTemplate =
    "VAT Return Submission\r\n\r\nBusiness: %1\r\n%2\r\n\r\nVAT Return\r\n----------------\r\n"
    "Box 1: %3\r\nVAT due in this period on sales and other outputs.\r\n\r\n"
    "Box 2: %4\r\nVAT due in this period on acquisitions of goods made in Northern\r\n"
    "Ireland from EU Member States.\r\n\r\n"
    "Box 3: %5\r\nTotal VAT due (the sum of boxes 1 and 2).\r\n\r\n"
    "Box 4: %6\r\nVAT reclaimed in this period on purchases and other inputs\r\n"
    "(including acquisitions from the EU).\r\n\r\n"
    "Box 5: %7 %8\r\nNet VAT to pay to HMRC or reclaim\r\n(the difference between boxes 3 and 4).\r\n\r\n"
    "Box 6: %9\r\nTotal value of sales and all other outputs excluding any VAT.\r\n"
    "Include your box 8 figure.\r\n\r\n"
    "Box 7: %10\r\nTotal value of purchases and all other inputs excluding any VAT.\r\n"
    "Include your box 9 figure.\r\n\r\n"
    "Box 8: %11\r\nTotal value of all supplies of goods and related costs, excluding\r\n"
    "any VAT, from Northern Ireland to EU Member States made from\r\n1st January 2021.\r\n\r\n"
    "Box 9: %12\r\nTotal value of all acquisitions of goods and related costs,\r\n"
    "excluding any VAT, from EU Member States to Northern Ireland\r\nmade from 1st January 2021.\r\n\r\n"
    "Submission Receipt\r\n--------------------------\r\nReceipt-ID: %13\r\nReceipt-Timestamp: %14\r\n"
    "Processing Date: %15\r\nPayment Indicator: %16\r\nForm Bundle Number: %17\r\n"
    "Charge Reference Number: %18\r\n\r\n";

} // namespace

QString ShownPeriodDate(const QString& AApiDate)
{
    try {
        return FormatShortDate(ApiDateToDate(AApiDate));
    } catch (const EQuillonError&) {
        return AApiDate;
    }
}

QString BuildPeriodLine(const TViewedReturn& AReturn, const QString& ASeparator)
{
    return AReturn.vrnLine + ASeparator +
           QStringLiteral("Period: %1 to %2").arg(AReturn.periodFrom, AReturn.periodTo);
}

QString ReturnTitle(const TViewedReturn& AReturn)
{
    return QStringLiteral("VAT Return Submission. %1").arg(BuildPeriodLine(AReturn, QStringLiteral(". ")));
}

QString BuildReturnText(const TViewedReturn& AReturn)
{
    const QString word = AReturn.payReclaim.trimmed();
    const QString pay = word.isEmpty() ? QString() : QStringLiteral("(%1)").arg(word);
    const auto& f = AReturn.figures;
    const auto& r = AReturn.receipt;
    // One pass over all values, so a "%1" inside a name or figure is never taken for a marker.
    return QString::fromLatin1(kReturnTemplate)
        .arg(AReturn.clientLabel, BuildPeriodLine(AReturn, kCrLf), f[bfBox1], f[bfBox2], f[bfBox3], f[bfBox4],
             f[bfBox5], pay, f[bfBox6], f[bfBox7], f[bfBox8], f[bfBox9], r.receiptId, r.receiptTimestamp,
             r.processingDate, r.paymentIndicator, r.formBundleNumber, r.chargeReferenceNumber);
}

QString BuildReturnMailAddress(const TViewedReturn& AReturn)
{
    return QStringLiteral("mailto:?subject=%1&body=%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(ReturnTitle(AReturn))),
             QString::fromLatin1(QUrl::toPercentEncoding(BuildReturnText(AReturn))));
}

QString ShownReturnFigure(TVatBox ABox, const QString& AHmrcText)
{
    bool ok = false;
    const double value = AHmrcText.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw EQuillonError(QStringLiteral("'%1' is not a valid floating point value").arg(AHmrcText));
    return FormatFigure(::ParseFigure(AHmrcText.trimmed()), ABox <= bfBox5 ? 2 : 0);
}

std::optional<TWWW_Receipt> KeptReceipt(const TSession& ASession, const QString& APeriodKey)
{
    const auto stored = ASession.Store().GetLocalReceipt(APeriodKey);
    if (!stored)
        return std::nullopt;
    return TWWW_Receipt{stored->ChargeRefNumber, stored->FormBundleNumber, stored->PaymentIndicator,
                        stored->ProcessingDate,  stored->ReceiptID,        stored->ReceiptTimeStamp};
}

bool LookUpReceipt(TSession& ASession, const QString& AVrn, const QString& APeriodKey, TWWW_Receipt& AReceipt)
{
    AReceipt = {};
    if (const auto kept = KeptReceipt(ASession, APeriodKey)) {
        AReceipt = *kept;
        return true;
    }
    const TOutcome<TWWW_Receipt> archived =
        QuerySubmissionReceipt(ASession, ASession.Settings().ReadSetting(TSettingKey::Email),
                               ASession.Settings().ReadSetting(TSettingKey::Password), AVrn, APeriodKey);
    if (archived) {
        AReceipt = archived.Value();
        return true;
    }
    ReportFailure(ASession, archived.Failure());
    ShowNoReceiptWindow();
    return false;
}

void ShowNoReceiptWindow()
{
    Prompts().prompt(
        InfoWindowRequest(QStringLiteral("noReceipt"), QStringLiteral(" Submission Receipt Not Found"),
                          QStringLiteral("The submission receipt could not be found."),
                          {{QStringLiteral("Ok"), QStringLiteral("ButtonOk"), QString()}}, 0, 0, 91));
}
