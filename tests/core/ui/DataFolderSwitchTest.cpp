/*
 * Checks switching the program's data folder while it runs. The fixture starts with one folder
 * locked, loaded and remembered in the settings, and a sibling folder holding another business.
 * Each switch is judged by four things: where the session points, what the settings remember,
 * which businesses the store lists, and which folder holds a lock naming the current user. A
 * refused switch must leave all of that as it was and raise exactly one prompt. The text checks
 * cover which typed folders are accepted and how a typed text maps to a folder.
 */
#include "ui/DataFolderSwitch.h"

#include "app/DataLock.h"
#include "app/Global.h"
#include "app/Settings.h"
#include "platform/UserName.h"
#include "records/ClientIO.h"
#include "support/Files.h"
#include "support/ProgramState.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Returns the search references of the businesses the session's store lists, in list order, so one
// comparison shows which folder's data is loaded.
QStringList Businesses()
{
    QStringList names;
    for (const TClientListItem& item : TestSession().Store().ListClients())
        names << item.SearchRef;
    return names;
}

QString LockText(const QString& folder)
{
    QString user;
    return ReadDataLock(DataLockFile(folder), user) ? user : QStringLiteral("<none>");
}

// The program as it runs after start-up: the default folder locked and loaded, holding "Alpha"; a
// second folder holding "Beta".
class DataFolderSwitchTest : public ::testing::Test
{
protected:
    // The second folder gets its business first, so the session is left on the first folder with
    // its business loaded. Only then is the lock taken for that folder and the folder written to
    // the settings. Prompts raised while preparing are discarded so each test counts only its own.
    void SetUp() override
    {
        first = ResetProgramState();
        // The second folder sits beside the first, inside the first folder's parent directory.
        second = QFileInfo(first).absolutePath() + QStringLiteral("/Shared");
        ASSERT_TRUE(QDir().mkpath(second));
        AddBusiness(second, QStringLiteral("Beta"));
        AddBusiness(first, QStringLiteral("Alpha"));
        ASSERT_TRUE(CreateDataLock(TestSession().DataFolder()));
        TestSession().Settings().WriteSetting(TSettingKey::Data, first);
        prompts.prompts.clear();
    }

    static void AddBusiness(const QString& folder, const QString& name)
    {
        // Points the session at the folder and loads it before adding, so the business goes into
        // that folder's store; loading again afterwards leaves the store holding that folder's
        // businesses.
        TestSession().SetDataFolder(folder);
        TestSession().Store().LoadData();
        TJSON_Client business;
        business.SearchRef = name;
        business.Vrn = QStringLiteral("123456789");
        TestSession().Store().AddClient(business);
        TestSession().Store().LoadData();
    }

    QString first;
    QString second;
    TScriptedPrompts prompts;
};

TEST_F(DataFolderSwitchTest, TheLockMovesWithTheFolderAndTheStoreIsReloaded)
{
    // Every lock the program takes is expected to hold this name.
    const QString me = GetWindowsUserName();
    // There and back: a trailing delimiter is dropped; an empty text means the default folder.
    const struct
    {
        QString text;
        QString from;
        QString to;
        QString business;
    } steps[] = {{second + QLatin1Char('/'), first, second, QStringLiteral("Beta")},
                 {QString(), second, first, QStringLiteral("Alpha")}};
    // The steps run in order and each starts where the last ended: the first goes to the second
    // folder, the second comes back, so each step's from is the previous step's to.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.to.toStdString());
        ASSERT_EQ(SwitchDataFolder(TestSession(), step.text), TDataFolderSwitch::Switched);
        EXPECT_EQ(TestSession().DataFolder(), step.to);
        EXPECT_EQ(TestSession().Settings().ReadSetting(TSettingKey::Data), step.to);
        EXPECT_EQ(Businesses(), QStringList{step.business});
        // After a switch the old folder has no lock file and the new one holds a lock naming the
        // current user.
        EXPECT_FALSE(QFileInfo::exists(DataLockFile(step.from)));
        EXPECT_EQ(LockText(step.to), me);
    }
    // The folder in use typed again (in another spelling) keeps its lock and reloads.
    TestSession().Store().SetClientIndex(0);
    ASSERT_EQ(SwitchDataFolder(TestSession(), first + QStringLiteral("/./")), TDataFolderSwitch::Switched);
    EXPECT_EQ(TestSession().DataFolder(), first);
    EXPECT_EQ(LockText(first), me);
    EXPECT_EQ(TestSession().Store().ClientIndex(), -1);
    EXPECT_TRUE(prompts.prompts.isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(DataFolderSwitchTest, AFolderThatCannotBeLockedLeavesEverythingAsItWas)
{
    // A folder that does not exist, so no lock can be created in it.
    const QString missing = second + QStringLiteral("/missing");
    const struct
    {
        const char* name;
        QString folder;
        std::function<void()> prepare;
        QString kind;
        QString caption;
        QString textStart;
        QString otherLock; // the second folder's lock afterwards
    } cases[] = {
        {"locked by another user", second,
         [this] { ASSERT_TRUE(WriteAll(DataLockFile(second), "someone-else")); }, QStringLiteral("warning"),
         QStringLiteral(" Locked Data"),
         QStringLiteral("The Quillon data in this folder is locked and in use by \"someone-else\"."),
         QStringLiteral("someone-else")},
        {"lock unreadable", second, [this] { ASSERT_TRUE(QDir().mkpath(DataLockFile(second))); },
         QStringLiteral("error"), QStringLiteral("Error"),
         QStringLiteral("Unable to read the data lock file."), QStringLiteral("<none>")},
        {"lock cannot be written", missing, [] {}, QStringLiteral("error"), QStringLiteral("Error"),
         QStringLiteral("Unable to create the data lock file."), QStringLiteral("<none>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no lock in the second folder, whether the case before left a file
        // or a directory there.
        QFile::remove(DataLockFile(second));
        QDir(DataLockFile(second)).removeRecursively();
        c.prepare();
        prompts.prompts.clear();
        EXPECT_EQ(SwitchDataFolder(TestSession(), c.folder), TDataFolderSwitch::Refused);
        ASSERT_EQ(prompts.prompts.size(), 1);
        EXPECT_EQ(prompts.prompts[0].kind, c.kind);
        EXPECT_EQ(prompts.prompts[0].caption, c.caption);
        EXPECT_TRUE(prompts.prompts[0].text.startsWith(c.textStart)) << prompts.prompts[0].text.toStdString();
        // The old folder stays in use and locked; the other's lock is untouched.
        EXPECT_EQ(TestSession().DataFolder(), first);
        EXPECT_EQ(TestSession().Settings().ReadSetting(TSettingKey::Data), first);
        EXPECT_EQ(LockText(first), GetWindowsUserName());
        EXPECT_EQ(Businesses(), QStringList{QStringLiteral("Alpha")});
        EXPECT_EQ(LockText(second), c.otherLock);
        // Even the refused switch to the missing folder leaves no lock there.
        EXPECT_FALSE(QFileInfo::exists(DataLockFile(missing)));
    }
}

TEST(DataFolderText, EmptyOrAnExistingFolderAsTyped)
{
    const QString folder = ResetProgramState();
    // Empty text is accepted and stands for the default folder, as DataFolderFromText below shows.
    // Text is checked as typed: a trailing space is not trimmed, so that path names no existing
    // folder.
    EXPECT_TRUE(DataFolderTextAcceptable(QString()));
    EXPECT_TRUE(DataFolderTextAcceptable(folder));
    EXPECT_TRUE(DataFolderTextAcceptable(folder + QLatin1Char('/')));
    EXPECT_FALSE(DataFolderTextAcceptable(folder + QStringLiteral("/none")));
    EXPECT_FALSE(DataFolderTextAcceptable(folder + QLatin1Char(' '))) << "not trimmed";
    EXPECT_FALSE(DataFolderTextAcceptable(QStringLiteral(" ")));
    EXPECT_FALSE(DataFolderTextAcceptable(TestSession().Paths().AppIniFile)) << "a file is not a folder";
    // Empty text maps to the default data folder; a trailing delimiter is dropped from a typed
    // folder.
    EXPECT_EQ(DataFolderFromText(TestSession(), QString()), TestSession().Paths().DefaultDataFolder);
    EXPECT_EQ(DataFolderFromText(TestSession(), folder + QLatin1Char('/')), folder);
}

} // namespace
