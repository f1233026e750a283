#include "app/Global.h"

#include "app/FileVersion.h"
#include "app/FormatSettings.h"
#include "app/IniAccess.h"
#include "app/Settings.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

TEST(Global, PathsUnderTheSharedDataFolder)
{
    const QString folder = FreshDataFolder();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Quillon")));
    EXPECT_EQ(DefaultDataFolder, CommonAppDataFolder + QStringLiteral("/Quillon"));
    EXPECT_EQ(AppIniFile, DefaultDataFolder + QStringLiteral("/App.ini"));
}

TEST(Global, DataFolderFromTheSettings)
{
    FreshDataFolder();
    ResolveDataFolder();
    EXPECT_EQ(DataFolder, DefaultDataFolder) << "no \"Data\" value";

    const QString other = TestRoot() + QStringLiteral("/elsewhere");
    QDir().mkpath(other);
    WriteSetting(TSettingKey::Data, other + QStringLiteral("/"));
    ResolveDataFolder();
    EXPECT_EQ(DataFolder, other) << "trailing delimiter removed";

    const QString missing = TestRoot() + QStringLiteral("/missing/");
    WriteSetting(TSettingKey::Data, missing);
    ResolveDataFolder();
    EXPECT_EQ(DataFolder, DefaultDataFolder);
    EXPECT_EQ(ReadSetting(TSettingKey::Data), missing) << "the stored value is not rewritten";
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(Global, CommandLineSwitches)
{
    const struct
    {
        QStringList arguments;
        bool relay;
        bool sandbox;
    } cases[] = {
        {{}, false, false},
        {{QStringLiteral("-ss")}, true, false},
        {{QStringLiteral("/SS")}, true, false},
        {{QStringLiteral("ss")}, false, false},
        {{QStringLiteral("--ss")}, false, false},
        {{QStringLiteral("-Sandbox")}, false, true},
        {{QStringLiteral("/sandbox"), QStringLiteral("-sS")}, true, true},
        {{QStringLiteral("-sandboxes")}, false, false},
    };
    for (const auto& c : cases) {
        SetCommandLine(c.arguments);
        EXPECT_EQ(RelaySwitch(), c.relay) << qPrintable(c.arguments.join(u' '));
        EXPECT_EQ(SandboxMode(), c.sandbox) << qPrintable(c.arguments.join(u' '));
    }
    SetCommandLine({});
    EXPECT_EQ(SandboxSwitch().size(), 7);
}

TEST(Global, FormatSettingsAreBritishWhateverTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ApplyFormatSettings();
    EXPECT_EQ(FormatShortDate(QDate(2024, 4, 5)), QStringLiteral("05/04/2024"));
    EXPECT_EQ(FormatSettings.currencyString, QStringLiteral("£"));
    EXPECT_EQ(FormatSettings.decimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(FormatSettings.thousandSeparator, QLatin1Char(','));
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1,234.50"));
}

TEST(Global, FileVersion)
{
    // The build's version reaches the program: not the zeros of a version never configured, and
    // written as its four parts.
    const TFileVersion version = GetFileVersion();
    EXPECT_GT(version.major, 0);
    EXPECT_EQ(version.text(), QStringLiteral("%1.%2.%3.%4")
                                  .arg(version.major)
                                  .arg(version.minor)
                                  .arg(version.release)
                                  .arg(version.build));
}
