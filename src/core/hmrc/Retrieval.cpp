/*
 * Converts dates between QDate and HMRC's "yyyy-mm-dd" text and runs the two VAT read calls.
 * RestrictedRetrieve turns the request kind into a status filter, runs one TMTDVAT request and
 * sorts the answer into a success, a NotAuthorised failure or the plain failure. ViewReturn runs
 * the view request and reads the nine boxes in the order of VatReturnBoxMembers, the same order
 * the submission body uses.
 */
#include "Retrieval.h"

#include "app/FormatSettings.h"
#include "base/Error.h"
#include "records/Session.h"

// Index i here is box i+1 both in TVatReturnBoxes and in the submitted JSON, so reordering these
// names moves figures between boxes.
const std::array<const char*, 9> VatReturnBoxMembers = {"vatDueSales",
                                                        "vatDueAcquisitions",
                                                        "totalVatDue",
                                                        "vatReclaimedCurrPeriod",
                                                        "netVatDue",
                                                        "totalValueSalesExVAT",
                                                        "totalValuePurchasesExVAT",
                                                        "totalValueGoodsSuppliedExVAT",
                                                        "totalAcquisitionsExVAT"};

namespace {

const QString kCorrelationId = QStringLiteral("X-Correlationid");

bool IsJsonObject(const TJsonValue* json)
{
    return json && json->isObject();
}

} // namespace

QString FormatApiDate(const QDate& ADate)
{
    return ADate.isValid() ? ADate.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDate ApiDateToDate(const QString& AText)
{
    // The separator and short date format are read right after this call, so both are current
    // before the text is rebuilt.
    ApplyFormatSettings();
    // Day, month and year from their places, written in the short date format and read back.
    const QString rebuilt = AText.mid(8, 2) + FormatSettings.dateSeparator + AText.mid(5, 2) +
                            FormatSettings.dateSeparator + AText.left(4);
    // The rebuilt text must be exactly 10 characters of digits and separators. For example,
    // "2024-3-31" rebuilds as "1" + sep + "3-" + sep + "2024" (9 characters, and it contains "-"),
    // so it is rejected before parsing.
    bool digits = rebuilt.size() == 10;
    for (const QChar c : rebuilt)
        digits =
            digits && (c == FormatSettings.dateSeparator || (c >= QLatin1Char('0') && c <= QLatin1Char('9')));
    const QDate date = digits ? QDate::fromString(rebuilt, FormatSettings.shortDateFormat) : QDate();
    if (!date.isValid())
        throw EQuillonError(QStringLiteral("'%1' is not a valid date").arg(AText.left(40)));
    return date;
}

TOutcome<TRetrievedList> RestrictedRetrieve(TSession& ASession, TVATRequestKind AKind, const QString& AVrn,
                                            const QString& AAccessToken, const QDate& AFrom, const QDate& ATo,
                                            const QString& ARefreshToken)
{
    // Liabilities and payments leave the status empty; only obligations are filtered, O for open
    // and F for fulfilled.
    QString status;
    switch (AKind) {
    case TVATRequestKind::vrkOpenObligations:
        status = QStringLiteral("O");
        break;
    case TVATRequestKind::vrkFulfilledObligations:
        status = QStringLiteral("F");
        break;
    case TVATRequestKind::vrkLiabilities:
    case TVATRequestKind::vrkPayments:
        break;
    case TVATRequestKind::vrkSubmitReturn:
    case TVATRequestKind::vrkViewReturn:
    case TVATRequestKind::vrkPenalties:
    case TVATRequestKind::vrkFinancialDetails:
    case TVATRequestKind::vrkInformation:
        // Kinds that do not give a list throw here before any request is built or sent.
        throw EQuillonError(QStringLiteral("A return cannot be retrieved as a list."));
    case TVATRequestKind::vrkAssist:
    case TVATRequestKind::vrkAcknowledgeAssist:
        throw EQuillonError(QStringLiteral("HMRC Assist feedback cannot be retrieved as a list."));
    }

    TMTDVAT mtd(ASession);
    mtd.ExecuteVATRequest(AKind, AVrn, FormatApiDate(AFrom), FormatApiDate(ATo), status, AAccessToken,
                          ARefreshToken, true);
    // The failure is built before the status is examined, so every failing path below returns it
    // with HMRC's answer and this origin.
    TRequestFailure failure = mtd.Failure(QStringLiteral("Restricted Retrieve"));
    if (!mtd.RelayFailed()) {
        const int statusCode = mtd.StatusCode();
        // A list that cannot be read is not a success: the caller would load nothing from it.
        if (statusCode == 404 || (statusCode == 200 && IsJsonObject(mtd.ContentJson())))
            return TRetrievedList{statusCode, mtd.HmrcHeader(kCorrelationId), mtd.Content()};
        // Only a 403 whose code is CLIENT_OR_AGENT_NOT_AUTHORISED, in any letter case, becomes
        // NotAuthorised; other 403s keep their own kind.
        if (statusCode == 403 &&
            failure.code.compare(QLatin1String("CLIENT_OR_AGENT_NOT_AUTHORISED"), Qt::CaseInsensitive) == 0)
            failure.kind = TFailureKind::NotAuthorised;
    }
    // Reached for a relay failure, for statuses other than 200 and 404, and for a 200 whose body
    // is not a JSON object.
    return failure;
}

TOutcome<TReturnFigures> ViewReturn(TSession& ASession, const QString& AVrn, const QString& APeriodKey,
                                    const QString& AAccessToken, const QString& ARefreshToken)
{
    TMTDVAT mtd(ASession);
    mtd.ExecuteVATRequest(TVATRequestKind::vrkViewReturn, AVrn, APeriodKey, QString(), QString(),
                          AAccessToken, ARefreshToken, true);
    // A return that cannot be read would show as empty boxes: report it instead.
    if (mtd.RelayFailed() || mtd.StatusCode() != 200 || !IsJsonObject(mtd.ContentJson()))
        return mtd.Failure(QStringLiteral("View Return"));
    TReturnFigures figures;
    figures.correlationId = mtd.HmrcHeader(kCorrelationId);
    // Each box is read by its member name from the body, so a member HMRC left out gives that box
    // whatever BodyValue returns for it.
    for (size_t i = 0; i < figures.boxes.size(); ++i)
        figures.boxes[i] = mtd.BodyValue(QString::fromLatin1(VatReturnBoxMembers[i]));
    return figures;
}
