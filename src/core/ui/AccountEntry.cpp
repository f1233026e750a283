#include "AccountEntry.h"

#include "app/Config.h"
#include "app/IniAccess.h"
#include "app/Settings.h"
#include "vendor/WWWQuillon.h"

namespace {

// The service's codes that point at one of the two boxes.
const int kAccountNotFound = -2;
const int kWrongPassword = -3;

} // namespace

TAccountCheck CheckAccountEntry(TSession& ASession, const QString& AEmail, const QString& APassword)
{
    const int code = CheckAccount(ASession, AEmail.trimmed(), Sha256Hex(APassword.trimmed()));
    TAccountCheck check;
    check.accepted = code >= 0;
    if (code == kWrongPassword)
        check.focus = TAccountField::Password;
    else if (code == kAccountNotFound)
        check.focus = TAccountField::Email;
    return check;
}

bool StoreAccount(TSession& ASession, const QString& AEmail, const QString& APassword)
{
    // One failure shown is enough: the second write would fail the same way.
    return ASession.Settings().WriteSetting(TSettingKey::Email, AEmail.trimmed()) &&
           ASession.Settings().WriteSetting(TSettingKey::Password, Sha256Hex(APassword.trimmed()));
}

QString PasswordResetAddress(TSession& ASession)
{
    return ASession.Config().Value(TConfigKey::VendorSiteUrl) + QStringLiteral("/#reset");
}

QString SignUpAddress(TSession& ASession)
{
    return ASession.Config().Value(TConfigKey::VendorSiteUrl) + QStringLiteral("/#login");
}
