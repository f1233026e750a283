#pragma once

#include "records/Session.h"

#include <QString>

// What the account window does with the e-mail and password typed, apart from its widgets. The
// password goes no further than its digest: it is never stored, logged or shown.

enum class TAccountField { None, Email, Password };

struct TAccountCheck
{
    bool accepted = false;
    TAccountField focus = TAccountField::None; // where the user should correct a refused account
};

// Asks the vendor's service about the trimmed e-mail and the digest of the trimmed password. A
// refusal has been shown by the service's check; a wrong password sends the user back to the
// password, an unknown or inactive account to the e-mail. An unexpected answer (reported) accepts.
TAccountCheck CheckAccountEntry(TSession& ASession, const QString& AEmail, const QString& APassword);

// Writes "Email" (trimmed) and "Password" (the digest of the trimmed password); false after a
// write failure has been shown.
bool StoreAccount(TSession& ASession, const QString& AEmail, const QString& APassword);

// Pages of the vendor's site the account window opens.
QString PasswordResetAddress(TSession& ASession);
QString SignUpAddress(TSession& ASession);
