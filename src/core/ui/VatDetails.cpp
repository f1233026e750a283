/*
 * Fills the main data module's tables with a business's VAT details from HMRC for one twelve-month
 * span. GetVatDetails checks the access token, clamps the year end to the vendor's server date,
 * empties the tables it will refill, confirms the vendor can be reached, then runs Retrieve for
 * each table in a fixed order and stops at the first that does not complete. Retrieve reports
 * failures through ReportFailure and turns its answer into the result. After a full Get,
 * LearnRegistration adds the business to the session's per-VRN registration cache.
 */
#include "VatDetails.h"

#include "MainDataModule.h"
#include "VendorRequests.h"
#include "base/Error.h"
#include "hmrc/AuthorityWindows.h"
#include "hmrc/FailureReport.h"
#include "hmrc/Penalties.h"
#include "hmrc/Retrieval.h"
#include "hmrc/Tokens.h"
#include "records/JsonLiabilities.h"
#include "records/Session.h"

#include "json/JsonValue.h"

namespace {

// One retrieval into one table: Completed, or how it stopped once the failure was reported. 404
// leaves the table empty.
TVatDetailsResult Retrieve(TSession& ASession, TVATRequestKind AKind, const QDate& AFrom, const QDate& ATo,
                           TJsonDataSet* ADataSet)
{
    const TJSON_Client* client = ASession.Store().Client();
    const QString vrn = client ? client->Vrn : QString();
    const TOutcome<TRetrievedList> retrieved =
        RestrictedRetrieve(ASession, AKind, vrn, ASession.Store().GetToken(TClientIO_Token::ciotAccess),
                           AFrom, ATo, ASession.Store().GetToken(TClientIO_Token::ciotRefresh));
    // The report's answer decides the result: only a choice to grant authority gives
    // GrantAuthority, and any other answer gives Stopped; the table is neither loaded nor marked
    // fetched.
    if (!retrieved)
        return ReportFailure(ASession, retrieved.Failure()) == TFailureAnswer::GrantAuthority
                   ? TVatDetailsResult::GrantAuthority
                   : TVatDetailsResult::Stopped;
    QString content = retrieved->content;
    if (retrieved->statusCode == 404) {
        ADataSet->MarkFetched(); // HMRC found nothing
        return TVatDetailsResult::Completed;
    }
    // When the reshaping fails, the content is emptied, so an unshaped liabilities answer is never
    // loaded.
    if (AKind == TVATRequestKind::vrkLiabilities) {
        // Liabilities are given their fixed shape first.
        const auto liabilities = TJSON_Liabilities::FromJsonString(content);
        content = liabilities ? liabilities->ToJsonString() : QString();
    }
    TJsonValue answer;
    // Content that does not parse empties the table rather than keeping older rows; either way the
    // table is marked fetched below.
    if (ParseJson(content, answer))
        ADataSet->Load(&answer);
    else
        ADataSet->Clear();
    ADataSet->MarkFetched();
    return TVatDetailsResult::Completed;
}

// The business's registration facts, once a run. They only add to what the windows show, so a
// failure to learn them is not told: the windows show them when they are known.
void LearnRegistration(TSession& ASession)
{
    const TJSON_Client* client = ASession.Store().Client();
    // The cache is keyed by VRN, so a business is asked for once a run; a failed outcome adds
    // nothing and the next Get asks again.
    if (!client || ASession.Registrations().contains(client->Vrn))
        return;
    const QString vrn = client->Vrn;
    try {
        const TOutcome<TVatRegistration> registration =
            RetrieveVatRegistration(ASession, vrn, ASession.Store().GetToken(TClientIO_Token::ciotAccess),
                                    ASession.Store().GetToken(TClientIO_Token::ciotRefresh));
        if (registration)
            ASession.Registrations().insert(vrn, registration.Value());
    } catch (const EQuillonError&) {
        // Not reached: told nowhere, asked again at the next Get.
    }
}

} // namespace

QDate VatYearFrom(const QDate& ATo)
{
    return ATo.addMonths(-12).addDays(1);
}

TVatDetailsResult GetVatDetails(TSession& ASession, TMainDataModule& AData, QDate& AYearTo, bool AAll,
                                const std::function<void(const QDate&)>& AYearToChanged)
{
    if (ASession.Store().GetToken(TClientIO_Token::ciotAccess).isEmpty()) {
        return ShowAuthorityRequired(AuthoritySubject(ASession)) == TModalResult::Yes
                   ? TVatDetailsResult::GrantAuthority
                   : TVatDetailsResult::NoAuthority;
    }
    const QDate serverDate = ServerDateOrToday(ASession);
    // A year end after the server date becomes that date, and the callback is told when it is set;
    // an earlier year end is kept.
    if (AYearTo > serverDate) {
        AYearTo = serverDate;
        if (AYearToChanged)
            AYearToChanged(AYearTo);
    }
    const QDate to = AYearTo;
    const QDate from = VatYearFrom(to);

    // Tables are emptied before the connection check, so a failed check leaves them empty; without
    // AAll the payments and liabilities from the last full Get stay.
    AData.OpenObligationsDataSet->Clear();
    AData.FulfilledObligationsDataSet->Clear();
    if (AAll) {
        AData.PaymentsDataSet->Clear();
        AData.LiabilitiesDataSet->Clear();
    }
    if (!VendorReachable(ASession))
        return TVatDetailsResult::NoConnection;

    const std::pair<TVATRequestKind, TJsonDataSet*> tables[] = {
        {TVATRequestKind::vrkOpenObligations, AData.OpenObligationsDataSet},
        {TVATRequestKind::vrkFulfilledObligations, AData.FulfilledObligationsDataSet},
        {TVATRequestKind::vrkPayments, AData.PaymentsDataSet},
        {TVATRequestKind::vrkLiabilities, AData.LiabilitiesDataSet},
    };
    // The break relies on payments and liabilities coming after both obligations; a retrieval that
    // does not complete returns at once and leaves the tables after it empty.
    for (const auto& [kind, dataSet] : tables) {
        if (!AAll && kind == TVATRequestKind::vrkPayments)
            break;
        if (const TVatDetailsResult result = Retrieve(ASession, kind, from, to, dataSet);
            result != TVatDetailsResult::Completed)
            return result;
    }
    if (AAll)
        LearnRegistration(ASession);
    return TVatDetailsResult::Completed;
}
