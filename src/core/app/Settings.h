#pragma once

#include <QString>

// The program's settings in App.ini, all in the section IniSection. Every read and write of a
// setting goes through these functions, so a key's name, kind, default and error display are
// written once, in the table behind them.
enum class TSettingKey {
    Data,                // the data folder, without a trailing delimiter
    Client,              // the business selected when the program closed, as the business list shows it
    ShowHints,           // hints shown
    Email,               // the vendor account's e-mail
    Password,            // SHA-256 digest (hex) of the vendor account's password
    DeviceId,            // 32 hexadecimal digits made once per machine
    Proxy,               // proxy user, password, server and port, scrambled and hex-encoded
    ImportDirectory,     // folder of the figures file last chosen, with a trailing delimiter
    NoSSPreviewInfo,     // the spreadsheet preview notice is not shown again
    AgentsUpgraded,      // the one-time upgrade of the agents file was done
    OverviewAtStart,     // the overview of every business opens at start-up
    OverviewReminders,   // one reminder of what is due, late or unpaid after start-up
    OverviewMaxAgeHours, // opening the overview refreshes rows older than this many hours (empty: 12)
};
inline constexpr int SettingKeyCount = static_cast<int>(TSettingKey::OverviewMaxAgeHours) + 1;

enum class TSettingKind { String, Bool };

// The key's name as written in App.ini.
QString SettingName(TSettingKey key);
TSettingKind SettingKind(TSettingKey key);

// The settings file of one run: App.ini, and the default data folder that "Data" falls back to.
// Every access opens and closes the file, so a copy may be read from any thread.
class TSettings
{
public:
    TSettings() = default;
    TSettings(QString AIniFile, QString ADefaultDataFolder);

    const QString& IniFile() const { return FIniFile; }
    const QString& DefaultDataFolder() const { return FDefaultDataFolder; }

    // Reads give the key's default when it is absent or the file cannot be read; writes show a
    // failure and give false.
    QString ReadSetting(TSettingKey key) const;
    bool ReadBoolSetting(TSettingKey key) const;
    bool WriteSetting(TSettingKey key, const QString& value) const;
    bool WriteBoolSetting(TSettingKey key, bool value) const;

private:
    QString FIniFile;
    QString FDefaultDataFolder;
};
