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

TAccountCheck CheckAccountEntry(const QString& AEmail, const QString& APassword)
{
    const int code = CheckAccount(AEmail.trimmed(), Sha256Hex(APassword.trimmed()));
    TAccountCheck check;
    check.accepted = code >= 0;
    if (code == kWrongPassword)
        check.focus = TAccountField::Password;
    else if (code == kAccountNotFound)
        check.focus = TAccountField::Email;
    return check;
}

bool StoreAccount(const QString& AEmail, const QString& APassword)
{
    WriteSetting(TSettingKey::Email, AEmail.trimmed());
    // One failure shown is enough: the second write would fail the same way.
    if (IniAccessFailed)
        return false;
    WriteSetting(TSettingKey::Password, Sha256Hex(APassword.trimmed()));
    return !IniAccessFailed;
}

QString PasswordResetAddress()
{
    return ConfigValue(TConfigKey::VendorSiteUrl) + QStringLiteral("/#reset");
}

QString SignUpAddress()
{
    return ConfigValue(TConfigKey::VendorSiteUrl) + QStringLiteral("/#login");
}
