#pragma once

#include "Config.h"
#include "Global.h"
#include "Settings.h"

#include <QString>
#include <QStringList>

// What one run of the program knows below its business store: its paths, the data folder in use,
// its settings file, its configuration and its command line. It is a value: the GUI thread owns
// the run's context and changes it; work on another thread takes a copy when it starts.
class TAppContext
{
public:
    TAppContext() = default;

    const TAppPaths& Paths() const { return FPaths; }
    // Takes the paths (and the settings file among them); the data folder becomes the default one.
    void SetPaths(const TAppPaths& APaths);
    // Queries the machine's folders; false (paths empty) when there is no shared data folder.
    bool ResolvePaths();

    // The data folder in use, without a trailing delimiter.
    const QString& DataFolder() const { return FDataFolder; }
    void SetDataFolder(const QString& AFolder) { FDataFolder = AFolder; }
    // Reads "Data" from the settings file: without a trailing delimiter, and the default folder
    // when the stored folder does not exist.
    void ResolveDataFolder();

    const TSettings& Settings() const { return FSettings; }

    const TConfig& Config() const { return FConfig; }
    TConfig& Config() { return FConfig; }

    // The command line the switches are looked up in (without the program name).
    const QStringList& CommandLine() const { return FCommandLine; }
    void SetCommandLine(const QStringList& AArguments) { FCommandLine = AArguments; }
    bool FindCmdLineSwitch(const QString& AName) const;
    bool RelaySwitch() const;      // "ss": HMRC traffic goes through the vendor's relay
    bool SandboxMode() const;      // the sandbox switch: HMRC's sandbox and the test utilities
    QString SandboxSwitch() const; // the switch word itself

private:
    TAppPaths FPaths;
    QString FDataFolder;
    TSettings FSettings;
    TConfig FConfig;
    QStringList FCommandLine;
};
