#pragma once

#include "net/RequestResult.h"
#include "records/Session.h"

#include <QString>

class TMTDVAT;

// The VAT registration number checks: the local form check and HMRC's two lookups (Accept 2.0).
// The lookups never refresh tokens and never retry: a 401 fails as the answer.

// True for 9 or 12 digits.
bool IsValidVrn(const QString& AText);

// The box for a number that is not 9 or 12 digits.
void ShowInvalidVrn();

// The business a lookup found: "target.name" and the "target.address.…" values, and what HMRC
// added to the answer (the consultation number only for a verified lookup).
struct TVrnDetails
{
    QString name;
    QString line1;
    QString line2;
    QString line3;
    QString postcode;
    QString countryCode;
    QString consultationNumber;
    QString processingDate;
};

// The looked-up business of a lookup's answer: its name, address and HMRC's processing date.
TVrnDetails GetTargetDetails(const TMTDVAT& AMTDVAT);

// The business registered under ATargetVrn: a success for 200 with its details and HMRC's
// processing date. 404 fails as VrnNotFound, anything else as the answer ("MTD Check VRN Simple").
// Transport failures raise EQuillonError.
TOutcome<TVrnDetails> CheckVrnSimple(TSession& ASession, const QString& ATargetVrn,
                                     const QString& AAccessToken);

// The same asked by the business ARequesterVrn, which also gives a consultation number: the proof
// that the check was made. 403 (the requester is not known) and 404 (the target is not) both fail
// as VrnNotFound, with their status. Other failures as above, origin "MTD Check VRN Verified".
TOutcome<TVrnDetails> CheckVrnVerified(TSession& ASession, const QString& ATargetVrn,
                                       const QString& ARequesterVrn, const QString& AAccessToken);
