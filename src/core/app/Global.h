#pragma once

#include <QString>
#include <QStringList>

// Where a run of the program keeps its files.
struct TAppPaths
{
    QString CommonAppDataFolder; // the machine's shared data folder; empty when not found
    QString DefaultDataFolder;   // CommonAppDataFolder + "/Quillon"
    QString AppIniFile;          // DefaultDataFolder + "/App.ini"
};

// Queries the shared data folder and derives the default folder and the settings file; all empty
// when there is no such folder.
TAppPaths ResolvePaths();

// Removes one trailing path delimiter; a bare root stays as it is.
QString ExcludeTrailingPathDelimiter(const QString& path);

// A switch is an argument that begins with "-" or "/" followed by the name, ignoring case.
bool FindCmdLineSwitch(const QStringList& arguments, const QString& name);

// The instance-guard name, shared by every logon of the machine.
inline const QString InstanceGuardName = QStringLiteral("6E433BA1F85646C897E86BBF5DCB16AE");
