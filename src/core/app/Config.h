#pragma once

#include "IniFile.h"

#include <QString>

// Configuration of the build: endpoints, service paths, HMRC application credentials and the
// sandbox switch word. Built-in values are stored scrambled and unscrambled at the moment of use;
// the configuration file Quillon.conf (INI) may override any of them. Secrets are never built in.
enum class TConfigKey {
    HmrcProductionUrl,
    HmrcSandboxUrl,
    HmrcClientId,
    HmrcClientSecret,
    SandboxClientId,
    SandboxClientSecret,
    SandboxApplicationToken,
    RelayUrl,
    RelayPath,
    VendorSiteUrl,
    VendorQueryService,
    VendorQueryReceipt,
    VendorServerDate,
    VendorErrorReport,
    VendorSubmitReceipt,
    VendorAccount,
    SandboxSwitch,
    CaBundle,             // a file of trusted certificates besides the system's
    AuthorisationPageUrl, // where the browser signs in to grant authority; empty: HMRC's own address
    LoopbackRedirectUri,  // http://localhost:<port>/ registered for the application; empty: out-of-band
    HmrcAssist,           // "on" or "off": HMRC Assist feedback before filing; empty: by mode and date
};

// The configuration file in use: $QUILLON_CONFIG, else Quillon.conf beside the program, else
// Quillon/Quillon.conf in the user's configuration folder; empty when there is none.
QString ConfigFilePath();

// The configuration of one run, read once from its file. Nothing changes it afterwards but
// Reload(), so any thread may read values while no one reloads.
class TConfig
{
public:
    // Reads the file at APath; an empty path or a missing file leaves the built-in values.
    explicit TConfig(const QString& APath = ConfigFilePath());

    // The value in force: the configuration file's when it names the key, else the built-in one.
    QString Value(TConfigKey key) const;
    const QString& FilePath() const { return FPath; }
    // Reads the file in use again (the configuration file changed while running).
    void Reload(const QString& APath = ConfigFilePath());

private:
    QString FPath;
    TIniFile FFile;
};

// Section and key of a value in the configuration file.
QString ConfigSection(TConfigKey key);
QString ConfigName(TConfigKey key);
