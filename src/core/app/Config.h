#pragma once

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
};

// The value in force: the configuration file's when it names the key, else the built-in one.
QString ConfigValue(TConfigKey key);

// The configuration file in use: $QUILLON_CONFIG, else Quillon.conf beside the program, else
// Quillon/Quillon.conf in the user's configuration folder; empty when there is none.
QString ConfigFilePath();

// Forgets the file read so far (the next value reads it again).
void ReloadConfig();

// Section and key of a value in the configuration file.
QString ConfigSection(TConfigKey key);
QString ConfigName(TConfigKey key);
