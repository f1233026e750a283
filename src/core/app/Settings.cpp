#include "Settings.h"

#include "IniAccess.h"
#include "base/Error.h"

#include <array>
#include <utility>

namespace {

struct TSettingInfo
{
    TSettingKey key;
    const char* name;
    TSettingKind kind;
    bool defaultBool;
    // Reads stay quiet (the default stands in), except where the user is waiting on the value.
    bool readShowsErrors;
};

constexpr std::array<TSettingInfo, SettingKeyCount> kSettings{{
    {TSettingKey::Data, "Data", TSettingKind::String, false, false},
    {TSettingKey::Client, "Client", TSettingKind::String, false, false},
    {TSettingKey::ShowHints, "ShowHints", TSettingKind::Bool, true, false},
    {TSettingKey::Email, "Email", TSettingKind::String, false, false},
    {TSettingKey::Password, "Password", TSettingKind::String, false, false},
    {TSettingKey::DeviceId, "DeviceId", TSettingKind::String, false, false},
    {TSettingKey::Proxy, "Proxy", TSettingKind::String, false, false},
    {TSettingKey::ImportDirectory, "ImportDirectory", TSettingKind::String, false, true},
    {TSettingKey::NoSSPreviewInfo, "NoSSPreviewInfo", TSettingKind::Bool, false, false},
    {TSettingKey::AgentsUpgraded, "AgentsUpgraded", TSettingKind::Bool, false, false},
    {TSettingKey::OverviewAtStart, "OverviewAtStart", TSettingKind::Bool, false, false},
    {TSettingKey::OverviewReminders, "OverviewReminders", TSettingKind::Bool, true, false},
    {TSettingKey::OverviewMaxAgeHours, "OverviewMaxAgeHours", TSettingKind::String, false, false},
}};

const TSettingInfo& Info(TSettingKey key)
{
    const auto index = static_cast<size_t>(key);
    if (index >= kSettings.size() || kSettings[index].key != key)
        throw EQuillonError(QStringLiteral("Unknown setting %1.").arg(index));
    return kSettings[index];
}

// Mixing up a key's kind would write "1" into a path or read a path as false: a programming error.
const TSettingInfo& Info(TSettingKey key, TSettingKind kind)
{
    const TSettingInfo& info = Info(key);
    if (info.kind != kind)
        throw EQuillonError(
            QStringLiteral("The setting \"%1\" is not of that kind.").arg(QLatin1String(info.name)));
    return info;
}

} // namespace

QString SettingName(TSettingKey key)
{
    return QLatin1String(Info(key).name);
}

TSettingKind SettingKind(TSettingKey key)
{
    return Info(key).kind;
}

TSettings::TSettings(QString AIniFile, QString ADefaultDataFolder)
    : FIniFile(std::move(AIniFile)), FDefaultDataFolder(std::move(ADefaultDataFolder))
{}

QString TSettings::ReadSetting(TSettingKey key) const
{
    const TSettingInfo& info = Info(key, TSettingKind::String);
    // The data folder defaults to the folder App.ini itself is in.
    const QString fallback = key == TSettingKey::Data ? FDefaultDataFolder : QString();
    QString value;
    IniReadString(FIniFile, IniSection, SettingName(key), fallback, info.readShowsErrors, value);
    return value;
}

bool TSettings::ReadBoolSetting(TSettingKey key) const
{
    const TSettingInfo& info = Info(key, TSettingKind::Bool);
    return IniReadBool(FIniFile, IniSection, SettingName(key), info.defaultBool, info.readShowsErrors);
}

bool TSettings::WriteSetting(TSettingKey key, const QString& value) const
{
    Info(key, TSettingKind::String);
    return IniWriteString(FIniFile, IniSection, SettingName(key), value, true);
}

bool TSettings::WriteBoolSetting(TSettingKey key, bool value) const
{
    Info(key, TSettingKind::Bool);
    return IniWriteBool(FIniFile, IniSection, SettingName(key), value, true);
}
