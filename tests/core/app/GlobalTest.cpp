/*
 * Checks the session's path layout, how the data folder is chosen from the stored settings, how
 * command-line switches are recognised, the fixed British date and number formats, and the build's
 * version. Every test works through the shared TestSession(). FreshDataFolder() starts a test with
 * a fresh data folder so values stored by earlier tests do not carry over. The switch test clears
 * the command line again when it ends.
 */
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
    // DefaultDataFolder is CommonAppDataFolder plus the program's fixed subfolder name, and
    // App.ini sits directly inside that folder.
    const QString folder = FreshDataFolder();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Quillon")));
    EXPECT_EQ(TestSession().Paths().DefaultDataFolder,
              TestSession().Paths().CommonAppDataFolder + QStringLiteral("/Quillon"));
    EXPECT_EQ(TestSession().Paths().AppIniFile,
              TestSession().Paths().DefaultDataFolder + QStringLiteral("/App.ini"));
}

TEST(Global, DataFolderFromTheSettings)
{
    FreshDataFolder();
    // With nothing stored under the Data key, resolution falls back to the default folder.
    TestSession().ResolveDataFolder();
    EXPECT_EQ(TestSession().DataFolder(), TestSession().Paths().DefaultDataFolder) << "no \"Data\" value";

    const QString other = TestRoot() + QStringLiteral("/elsewhere");
    QDir().mkpath(other);
    // The value is stored with a trailing slash: resolution strips it, so an existing folder
    // written as "other/" resolves to "other".
    TestSession().Settings().WriteSetting(TSettingKey::Data, other + QStringLiteral("/"));
    TestSession().ResolveDataFolder();
    EXPECT_EQ(TestSession().DataFolder(), other) << "trailing delimiter removed";

    // A stored folder that does not exist falls back to the default. The stored value is left as
    // written, and the folder is not created.
    const QString missing = TestRoot() + QStringLiteral("/missing/");
    TestSession().Settings().WriteSetting(TSettingKey::Data, missing);
    TestSession().ResolveDataFolder();
    EXPECT_EQ(TestSession().DataFolder(), TestSession().Paths().DefaultDataFolder);
    EXPECT_EQ(TestSession().Settings().ReadSetting(TSettingKey::Data), missing)
        << "the stored value is not rewritten";
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(Global, CommandLineSwitches)
{
    // Switch rules shown by the cases: one '-' or '/' prefix, any letter case, and the whole word
    // must match. A bare word, a "--" prefix or a longer word such as "sandboxes" is no switch.
    // Several switches can be given together.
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
        TestSession().SetCommandLine(c.arguments);
        EXPECT_EQ(TestSession().RelaySwitch(), c.relay) << qPrintable(c.arguments.join(u' '));
        EXPECT_EQ(TestSession().SandboxMode(), c.sandbox) << qPrintable(c.arguments.join(u' '));
    }
    TestSession().SetCommandLine({});
    // The switch text without its prefix is pinned at seven characters, the length of the word the
    // cases use.
    EXPECT_EQ(TestSession().SandboxSwitch().size(), 7);
}

TEST(Global, FormatSettingsAreBritishWhateverTheLocale)
{
    // A German default locale would put a comma before the decimals. ApplyFormatSettings must
    // override it and also reset QLocale's default, because the last check formats through a fresh
    // QLocale().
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
