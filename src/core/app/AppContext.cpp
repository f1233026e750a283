#include "AppContext.h"

#include <QFileInfo>

void TAppContext::SetPaths(const TAppPaths& APaths)
{
    FPaths = APaths;
    FSettings = TSettings(APaths.AppIniFile, APaths.DefaultDataFolder);
    FDataFolder = APaths.DefaultDataFolder;
}

bool TAppContext::ResolvePaths()
{
    SetPaths(::ResolvePaths());
    return !FPaths.CommonAppDataFolder.isEmpty();
}

void TAppContext::ResolveDataFolder()
{
    FDataFolder = ExcludeTrailingPathDelimiter(FSettings.ReadSetting(TSettingKey::Data));
    if (FDataFolder.isEmpty() || !QFileInfo(FDataFolder).isDir())
        FDataFolder = FPaths.DefaultDataFolder;
}

bool TAppContext::FindCmdLineSwitch(const QString& AName) const
{
    return ::FindCmdLineSwitch(FCommandLine, AName);
}

bool TAppContext::RelaySwitch() const
{
    return FindCmdLineSwitch(QStringLiteral("ss"));
}

QString TAppContext::SandboxSwitch() const
{
    return FConfig.Value(TConfigKey::SandboxSwitch);
}

bool TAppContext::SandboxMode() const
{
    return FindCmdLineSwitch(SandboxSwitch());
}
