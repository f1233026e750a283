#include "Global.h"

#include <QStandardPaths>

TAppPaths ResolvePaths()
{
    TAppPaths paths;
    paths.CommonAppDataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (paths.CommonAppDataFolder.isEmpty())
        return paths;
    paths.DefaultDataFolder =
        ExcludeTrailingPathDelimiter(paths.CommonAppDataFolder) + QStringLiteral("/Quillon");
    paths.AppIniFile = paths.DefaultDataFolder + QStringLiteral("/App.ini");
    return paths;
}

QString ExcludeTrailingPathDelimiter(const QString& path)
{
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        return path.chopped(1);
    return path;
}

bool FindCmdLineSwitch(const QStringList& arguments, const QString& name)
{
    for (const QString& argument : arguments) {
        if ((argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1Char('/'))) &&
            argument.mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
