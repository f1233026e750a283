#pragma once

#include "MTDVAT.h"
#include "PenaltyRecords.h"
#include "records/Session.h"
#include "records/VatRegistration.h"

#include <QString>

// The VAT API's penalty and registration reads. A success for 200 with a body that reads as the
// record; a body that does not is a failure of its own (the error window shows it, nothing is
// kept). HMRC's 403 CLIENT_OR_AGENT_NOT_AUTHORISED fails as NotAuthorised, anything else as the
// answer. Transport failures raise EQuillonError.

// The penalties of the last 24 months ("MTD Retrieve Penalties"); {} is a success with none.
TOutcome<TPenalties> RetrievePenalties(TSession& ASession, const QString& AVrn, const QString& AAccessToken,
                                       const QString& ARefreshToken);

// The financial details of one penalty charge ("MTD Retrieve Financial Details").
TOutcome<TFinancialDetails> RetrieveFinancialDetails(TSession& ASession, const QString& AVrn,
                                                     const QString& AChargeReference,
                                                     const QString& AAccessToken,
                                                     const QString& ARefreshToken);

// The effective registration date and flat rate scheme ("MTD Retrieve Customer Information").
TOutcome<TVatRegistration> RetrieveVatRegistration(TSession& ASession, const QString& AVrn,
                                                   const QString& AAccessToken, const QString& ARefreshToken);
