/*
 * Runs three VAT API reads through one helper, which turns a 200 body into a record with the
 * matching reader and anything else into a failure of the named operation. For each call the
 * helper builds its own TMTDVAT, lets it refresh a refused token and send again once, and builds
 * the failure before looking at the answer. It then returns either the record or that failure,
 * with its kind or status text adjusted.
 */
#include "Penalties.h"

#include "PenaltyParsing.h"

namespace {

// One read of the VAT API whose 200 body a reader turns into T.
template <typename T>
TOutcome<T> ReadRequest(TSession& ASession, TVATRequestKind AKind, const QString& AVrn, const QString& AText,
                        const QString& AAccessToken, const QString& ARefreshToken, const QString& AOrigin,
                        std::optional<T> (*ARead)(const TJsonValue&, QString&))
{
    TMTDVAT mtd(ASession);
    // The true allows one retry after a refreshed token. An empty access token sends nothing, so
    // the status stays 0 and the call ends as the failure below.
    mtd.ExecuteVATRequest(AKind, AVrn, AText, QString(), QString(), AAccessToken, ARefreshToken, true);
    // Built first so that a failed token refresh or a relay failure is already in it. Every branch
    // below only adjusts or returns this one value.
    TRequestFailure failure = mtd.Failure(AOrigin);
    // The status and content then describe the relay, not HMRC, so there is no body to read.
    if (mtd.RelayFailed())
        return failure;
    if (mtd.StatusCode() == 200) {
        // Kept only when the body does not parse as JSON. Otherwise the reader replaces it with
        // its first fault, for example "summary.regimeThreshold is missing", giving "OK, but
        // summary.regimeThreshold is missing".
        QString error = QStringLiteral("the answer is not JSON");
        if (const TJsonValue* body = mtd.ContentJson()) {
            if (std::optional<T> read = ARead(*body, error))
                return std::move(*read);
        }
        // Shown with the body, so the fault can be reported as it came.
        failure.statusText = QStringLiteral("OK, but %1").arg(error);
        return failure;
    }
    // The failure's code is compared case-insensitively. Any other 403, or any other code, stays
    // an ordinary failure.
    if (mtd.StatusCode() == 403 &&
        failure.code.compare(QLatin1String("CLIENT_OR_AGENT_NOT_AUTHORISED"), Qt::CaseInsensitive) == 0)
        failure.kind = TFailureKind::NotAuthorised;
    return failure;
}

} // namespace

TOutcome<TPenalties> RetrievePenalties(TSession& ASession, const QString& AVrn, const QString& AAccessToken,
                                       const QString& ARefreshToken)
{
    return ReadRequest<TPenalties>(ASession, TVATRequestKind::vrkPenalties, AVrn, QString(), AAccessToken,
                                   ARefreshToken, QStringLiteral("Retrieve Penalties"), ReadPenalties);
}

// The charge reference goes as the request's first text, which the financial-details kind takes as
// the penalty's charge reference.
TOutcome<TFinancialDetails> RetrieveFinancialDetails(TSession& ASession, const QString& AVrn,
                                                     const QString& AChargeReference,
                                                     const QString& AAccessToken,
                                                     const QString& ARefreshToken)
{
    return ReadRequest<TFinancialDetails>(ASession, TVATRequestKind::vrkFinancialDetails, AVrn,
                                          AChargeReference, AAccessToken, ARefreshToken,
                                          QStringLiteral("Retrieve Financial Details"), ReadFinancialDetails);
}

TOutcome<TVatRegistration> RetrieveVatRegistration(TSession& ASession, const QString& AVrn,
                                                   const QString& AAccessToken, const QString& ARefreshToken)
{
    return ReadRequest<TVatRegistration>(
        ASession, TVATRequestKind::vrkInformation, AVrn, QString(), AAccessToken, ARefreshToken,
        QStringLiteral("Retrieve Customer Information"), ReadVatRegistration);
}
