/*
 * Exchanges the code from HMRC's authorisation page for an access token and a refresh token, then
 * proves them with one trial retrieval before telling the grant window what to do next.
 * RequestGrant posts the code to the token endpoint through TMTDVAT. On success, TryTokens asks
 * for a week of payments with the new tokens. A failure at either step goes to ReportFailure or to
 * a message window, and each outcome maps to one TGrantResult.
 */
#include "GrantAuthority.h"

#include "AuthorisationPage.h"
#include "AuthorityWindows.h"
#include "FailureReport.h"
#include "MTDVAT.h"
#include "Retrieval.h"
#include "Tokens.h"
#include "app/Messages.h"
#include "app/Prompts.h"
#include "records/Session.h"

#include <QDate>

namespace {

TGrantResult Reported(TSession& ASession, const TRequestFailure& AFailure)
{
    // Only the user's choice to grant authority again gives GrantAsked; every other answer keeps
    // the window open.
    return ReportFailure(ASession, AFailure) == TFailureAnswer::GrantAuthority ? TGrantResult::GrantAsked
                                                                               : TGrantResult::StayOpen;
}

// Payments of the past fortnight's first week: a cheap request that only works with authority.
TGrantResult TryTokens(TSession& ASession, const QString& AAccessToken, const QString& ARefreshToken,
                       const std::function<QString()>& ANextPage)
{
    const TJSON_Client* client = ASession.Store().Client();
    const QDate today = QDate::currentDate();
    // With today as day D, payments from D-14 to D-7 are asked for; a missing client record sends
    // an empty VRN.
    const TOutcome<TRetrievedList> tried =
        RestrictedRetrieve(ASession, TVATRequestKind::vrkPayments, client ? client->Vrn : QString(),
                           AAccessToken, today.addDays(-14), today.addDays(-7), ARefreshToken);
    if (tried)
        return TGrantResult::Granted;
    // Only a NotAuthorised failure means the tokens may not act for this business; any other
    // failure is reported as it stands.
    if (tried.Failure().kind != TFailureKind::NotAuthorised)
        return Reported(ASession, tried.Failure());
    const auto nextPage = [&ASession, &ANextPage] {
        return ANextPage ? ANextPage() : AuthorisationPageAddress(ASession);
    };
    // Yes means the page was reopened for another try and No that the user gave up; any other way
    // of closing leaves the grant window as it is.
    switch (ShowAuthorisationFailed(nextPage)) {
    case TModalResult::Yes:
        return TGrantResult::FailedRetry;
    case TModalResult::No:
        return TGrantResult::FailedCancel;
    default:
        return TGrantResult::StayOpen;
    }
}

} // namespace

TGrantResult RequestGrant(TSession& ASession, const QString& ACode, QString& AAccessToken,
                          QString& ARefreshToken, const TAuthorisationRequest& ARequest,
                          const std::function<QString()>& ANextPage)
{
    const TBusyCursor busy;
    TMTDVAT mtd(ASession);
    mtd.SetTarget(TRESTRequestMethod::Post, QStringLiteral("/oauth/token"));
    mtd.RESTRequest.addParameter(QStringLiteral("client_secret"), GetClientSecret(ASession));
    mtd.RESTRequest.addParameter(QStringLiteral("client_id"), GetClientId(ASession));
    mtd.RESTRequest.addParameter(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    mtd.RESTRequest.addParameter(QStringLiteral("redirect_uri"), ARequest.redirectUri);
    mtd.RESTRequest.addParameter(QStringLiteral("code"), ACode);
    // The PKCE verifier is sent only when the request that produced the code had one.
    if (!ARequest.verifier.isEmpty())
        mtd.RESTRequest.addParameter(QStringLiteral("code_verifier"), ARequest.verifier);
    mtd.Execute();

    if (!mtd.RelayFailed() && mtd.StatusCode() == 200) {
        AAccessToken = mtd.BodyValue(QStringLiteral("access_token"));
        ARefreshToken = mtd.BodyValue(QStringLiteral("refresh_token"));
        // An answer without both tokens is a failure without a message.
        if (AAccessToken.isEmpty() || ARefreshToken.isEmpty())
            return TGrantResult::StayOpen;
        return TryTokens(ASession, AAccessToken, ARefreshToken, ANextPage);
    }
    // A 400 whose error description reads "code is invalid", in any letter case, is shown to the
    // user as a bad code instead of going to ReportFailure.
    if (!mtd.RelayFailed() && mtd.StatusCode() == 400 &&
        mtd.BodyValue(QStringLiteral("error_description"))
                .compare(QLatin1String("code is invalid"), Qt::CaseInsensitive) == 0) {
        ShowMessageBox(QStringLiteral("Please specify a valid authority code."), TMsgKind::Information,
                       TMsgButtons::Ok, TModalResult::Ok, ActiveWindow());
        return TGrantResult::CodeInvalid;
    }
    return Reported(ASession, mtd.Failure(QStringLiteral("Authenticate")));
}
