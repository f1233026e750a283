#include "VatDetails.h"

#include "MainDataModule.h"
#include "hmrc/AuthorityWindows.h"
#include "hmrc/Retrieval.h"
#include "hmrc/Tokens.h"
#include "records/JsonLiabilities.h"
#include "records/Session.h"
#include "vendor/WWWQuillon.h"

#include "json/JsonValue.h"

namespace {

// One retrieval into one table: false when it failed (and was reported). 404 leaves the table empty.
bool Retrieve(TSession& ASession, TVATRequestKind AKind, const QDate& AFrom, const QDate& ATo,
              TJsonDataSet* ADataSet)
{
    const TJSON_Client* client = ASession.Store().Client();
    const QString vrn = client ? client->Vrn : QString();
    QString correlationId;
    QString content;
    int status = 0;
    bool notAuthorised = false;
    if (!RestrictedRetrieve(ASession, AKind, vrn, ASession.Store().GetToken(TClientIO_Token::ciotAccess),
                            AFrom, ATo, ASession.Store().GetToken(TClientIO_Token::ciotRefresh),
                            correlationId, content, status, false, notAuthorised))
        return false;
    if (status == 404) {
        ADataSet->MarkFetched(); // HMRC found nothing
        return true;
    }
    if (AKind == TVATRequestKind::vrkLiabilities) {
        // Liabilities are given their fixed shape first.
        const auto liabilities = TJSON_Liabilities::FromJsonString(content);
        content = liabilities ? liabilities->ToJsonString() : QString();
    }
    TJsonValue answer;
    if (ParseJson(content, answer))
        ADataSet->Load(&answer);
    else
        ADataSet->Clear();
    ADataSet->MarkFetched();
    return true;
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
        ShowAuthorityRequired(AuthoritySubject(ASession));
        return TVatDetailsResult::NoAuthority;
    }
    const QDate serverDate = GetServerDate(ASession);
    if (AYearTo > serverDate) {
        AYearTo = serverDate;
        if (AYearToChanged)
            AYearToChanged(AYearTo);
    }
    const QDate to = AYearTo;
    const QDate from = VatYearFrom(to);

    AData.OpenObligationsDataSet->Clear();
    AData.FulfilledObligationsDataSet->Clear();
    if (AAll) {
        AData.PaymentsDataSet->Clear();
        AData.LiabilitiesDataSet->Clear();
    }
    if (!CheckConnection(ASession))
        return TVatDetailsResult::NoConnection;

    if (!Retrieve(ASession, TVATRequestKind::vrkOpenObligations, from, to, AData.OpenObligationsDataSet) ||
        !Retrieve(ASession, TVATRequestKind::vrkFulfilledObligations, from, to,
                  AData.FulfilledObligationsDataSet))
        return TVatDetailsResult::Stopped;
    if (!AAll)
        return TVatDetailsResult::Completed;
    if (!Retrieve(ASession, TVATRequestKind::vrkPayments, from, to, AData.PaymentsDataSet) ||
        !Retrieve(ASession, TVATRequestKind::vrkLiabilities, from, to, AData.LiabilitiesDataSet))
        return TVatDetailsResult::Stopped;
    return TVatDetailsResult::Completed;
}
