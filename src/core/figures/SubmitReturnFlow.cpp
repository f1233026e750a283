#include "SubmitReturnFlow.h"

#include "app/ErrorDisplay.h"
#include "app/InfoWindow.h"
#include "app/Messages.h"
#include "app/Settings.h"
#include "hmrc/FailureReport.h"
#include "hmrc/Submission.h"
#include "records/Session.h"
#include "vendor/WWWQuillon.h"

#include <QFileInfo>

namespace {

bool HasExtension(const QString& AFileName, std::initializer_list<const char*> AExtensions)
{
    const QFileInfo file(AFileName);
    if (!file.isFile())
        return false;
    const QString suffix = QLatin1Char('.') + file.suffix();
    for (const char* extension : AExtensions) {
        if (suffix.compare(QLatin1String(extension), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

bool IsCsvFile(const QString& AFileName)
{
    return HasExtension(AFileName, {".csv"});
}

bool IsTxtFile(const QString& AFileName)
{
    return HasExtension(AFileName, {".txt"});
}

bool IsSpreadsheetFile(const QString& AFileName)
{
    return HasExtension(AFileName, {".xls", ".xlsm", ".xlsx"});
}

bool IsFiguresFile(const QString& AFileName)
{
    return IsCsvFile(AFileName) || IsTxtFile(AFileName) || IsSpreadsheetFile(AFileName);
}

void ShowInvalidFiguresFile()
{
    Prompts().prompt(InfoWindowRequest(
        QStringLiteral("invalidFiguresFile"), QStringLiteral(" Invalid File"),
        QStringLiteral("Quillon supports files with the xls, xlsm, xlsx and csv extension."),
        {{QStringLiteral("Ok"), QStringLiteral("ButtonOk"), QString()}}, 0, 0, 94));
}

QString SubmitDefaultMessage()
{
    return QStringLiteral("Leave the Sheet Name and Cell settings blank to apply zero to box 2, 8 and "
                          "9,\rand calculate box 3 and 5.");
}

QList<QList<TLegendRun>> LegendLines(const TVatBoxSet& AErrors, const TVatBoxSet& AWarnings)
{
    QList<TLegendRun> first;
    if (!AErrors.isEmpty()) {
        first.append({QStringLiteral("Red"), TLegendColour::Red});
        first.append({QStringLiteral(" boxes are invalid and prevent submission. "), TLegendColour::Black});
    }
    if (!AWarnings.isEmpty()) {
        first.append({QStringLiteral("Orange"), TLegendColour::Orange});
        first.append({QStringLiteral(" boxes are warnings."), TLegendColour::Black});
    }
    if (first.isEmpty())
        return {};
    return {first,
            {{QStringLiteral("Place your mouse cursor over a box figure for an explanation."),
              TLegendColour::Black}}};
}

QString DeclarationWarningText(bool ANilReturn)
{
    return ANilReturn
               ? QStringLiteral("All box figures are assumed to be zero because Nil VAT Return is selected "
                                "(ticked). Please ensure this decision is correct before submitting the VAT "
                                "return.")
               : QStringLiteral("You have opted for certain box values to be calculated and/or not used (set "
                                "to zero). Please ensure this decision is correct before submitting the VAT "
                                "return.");
}

QString DeclarationText(bool AAgent)
{
    return AAgent ? QStringLiteral(
                        "I confirm that my client has received a copy of the information contained in "
                        "this return and approved the information as being correct and complete to the "
                        "best of their knowledge and belief.")
                  : QStringLiteral(
                        "When you submit this VAT information you are making a legal declaration that "
                        "the information is true and complete. A false declaration can result in "
                        "prosecution.");
}

TOutcome<TFiledReturn> FileReturn(TSession& ASession, const TObligationToFile& AObligation,
                                  const std::array<QString, kBoxCount>& ABoxesShown,
                                  const QString& APeriodFromShown, const QString& APeriodToShown)
{
    const TJSON_Client* client = ASession.Store().Client();
    if (!client) {
        TRequestFailure nothing;
        nothing.kind = TFailureKind::Untold;
        return nothing;
    }
    const QString vrn = client->Vrn;
    const QString name = client->SearchRef;
    const QString refreshToken = ASession.Store().GetToken(TClientIO_Token::ciotRefresh);
    const QString accessToken = ASession.Store().GetToken(TClientIO_Token::ciotAccess);
    TOutcome<TFiledReturn> filed =
        SubmitReturn(ASession, vrn, AObligation.periodKey, accessToken, refreshToken, ABoxesShown);
    if (!filed)
        return filed;
    if (!filed->receiptNotSaved.isEmpty())
        ShowReceiptNotSaved(filed.Value());

    // HMRC has the return now: a failure to archive the receipt is told, and the filing stands.
    RunEvent([&] {
        const TRequestResult archived = SubmitSubmissionReceipt(
            ASession, ASession.Settings().ReadSetting(TSettingKey::Email),
            ASession.Settings().ReadSetting(TSettingKey::Password),
            {vrn, AObligation.periodKey, name, APeriodFromShown, APeriodToShown, filed->receipt});
        if (!archived)
            ReportFailure(ASession, archived.Failure());
    });
    return filed;
}

void ShowReturnSubmitted(QObject* ACentreOn)
{
    ShowMessageBox(QStringLiteral("The VAT return was successfully submitted to HMRC."),
                   TMsgKind::Information, TMsgButtons::Ok, TModalResult::Ok, ACentreOn,
                   QStringLiteral(" VAT Return Submitted"));
}
