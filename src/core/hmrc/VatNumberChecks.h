#pragma once

#include "records/Session.h"

#include <QString>

class TMTDVAT;

// The VAT registration number checks: the local form check and HMRC's two lookups (Accept 2.0).
// The lookups never refresh tokens and never retry: a 401 ends in the error window.

// True for 9 or 12 digits. Otherwise false, with the invalid-number box unless AQuiet.
bool IsValidVrn(const QString& AText, bool AQuiet);

// The box for a number HMRC does not know.
void ShowVrnNotFound();

// The looked-up business of a lookup's answer: "target.name" and the "target.address.…" values.
void GetTargetDetails(const TMTDVAT& AMTDVAT, QString& AName, QString& ALine1, QString& ALine2,
                      QString& ALine3, QString& APostcode, QString& ACountryCode);

// The business registered under ATargetVrn. True for 200 with its details and HMRC's processing
// date. False for 404 (the not-found box unless AQuiet), otherwise after the service-unavailable
// box or the error window ("MTD Check VRN Simple"). Transport failures raise EQuillonError.
bool CheckVrnSimple(TSession& ASession, const QString& ATargetVrn, const QString& AAccessToken,
                    QString& AName, QString& ALine1, QString& ALine2, QString& ALine3, QString& APostcode,
                    QString& ACountryCode, QString& AProcessingDate, bool AQuiet);

// The same asked by the business ARequesterVrn, which also gives a consultation number: the proof
// that the check was made. 403 (the requester is not known) and 404 (the target is not) both give
// the not-found box unless AQuiet; ANotFound tells which (true for 404). Other failures as above,
// origin "MTD Check VRN Verified".
bool CheckVrnVerified(TSession& ASession, const QString& ATargetVrn, const QString& ARequesterVrn,
                      const QString& AAccessToken, QString& AName, QString& ALine1, QString& ALine2,
                      QString& ALine3, QString& APostcode, QString& ACountryCode,
                      QString& AConsultationNumber, QString& AProcessingDate, bool& ANotFound, bool AQuiet);
