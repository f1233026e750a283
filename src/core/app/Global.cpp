#include "Global.h"

#include "Config.h"
#include "IniAccess.h"
#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString CommonAppDataFolder;
QString DefaultDataFolder;
QString AppIniFile;
QString DataFolder;

namespace {
QStringList g_arguments;
}

bool ResolvePaths()
{
    CommonAppDataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (CommonAppDataFolder.isEmpty()) {
        DefaultDataFolder.clear();
        AppIniFile.clear();
        return false;
    }
    DefaultDataFolder = ExcludeTrailingPathDelimiter(CommonAppDataFolder) + QStringLiteral("/Quillon");
    AppIniFile = DefaultDataFolder + QStringLiteral("/App.ini");
    return true;
}

void ResolveDataFolder()
{
    DataFolder = ExcludeTrailingPathDelimiter(ReadSetting(TSettingKey::Data));
    if (DataFolder.isEmpty() || !QFileInfo(DataFolder).isDir())
        DataFolder = DefaultDataFolder;
}

QString ExcludeTrailingPathDelimiter(const QString& path)
{
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        return path.chopped(1);
    return path;
}

void SetCommandLine(const QStringList& arguments)
{
    g_arguments = arguments;
}

bool FindCmdLineSwitch(const QString& name)
{
    for (const QString& argument : g_arguments) {
        if ((argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1Char('/'))) &&
            argument.mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool RelaySwitch()
{
    return FindCmdLineSwitch(QStringLiteral("ss"));
}

QString SandboxSwitch()
{
    return ConfigValue(TConfigKey::SandboxSwitch);
}

bool SandboxMode()
{
    return FindCmdLineSwitch(SandboxSwitch());
}
