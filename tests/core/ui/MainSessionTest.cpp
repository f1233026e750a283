/*
 * Drives the main window's session without a window. Create fills in the server date, and a
 * deferred start-up takes the data lock, enables the controls and loads the store. Close releases
 * the lock and remembers the selected business. The callbacks passed to Startup count how often
 * the controls were enabled and the store loaded, and record whether the lock existed when the
 * controls were enabled. Each test checks the outcome returned, the prompts raised, the lock file
 * and the business remembered after Close.
 */
#include "ui/MainSession.h"

#include "SandboxServer.h"
#include "app/DataLock.h"
#include "app/Global.h"
#include "app/Settings.h"
#include "platform/SafeFile.h"
#include "support/Files.h"
#include "support/ProgramState.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class MainSession : public ::testing::Test
{
protected:
    // Runs the deferred start-up, noting whether the lock was held when the controls were enabled.
    TMainSession::TStartup Startup()
    {
        // The first callback runs when the controls are enabled, and the lock check made there
        // shows whether the lock was taken before the user could act.
        return session.Startup(
            [this] {
                ++controlsReady;
                lockHeldWhenReady = QFileInfo::exists(DataLockFile(TestSession().DataFolder()));
            },
            [this] { ++storeLoaded; });
    }

    TScriptedPrompts prompts;
    // Made first, so that the main window's session below is this test's.
    QString folder = ResetProgramState();
    TMainSession session{TestSession()};
    int controlsReady = 0;
    int storeLoaded = 0;
    bool lockHeldWhenReady = false;
};

} // namespace

TEST_F(MainSession, StartsTakesTheLockAndReleasesItAtClose)
{
    QDate serverDate;
    ASSERT_TRUE(session.Create(serverDate));
    EXPECT_TRUE(serverDate.isValid());
    // ApplicationStartup is true until the deferred start-up has run and false after it, so the
    // start-up runs once.
    EXPECT_TRUE(session.ApplicationStartup());
    EXPECT_FALSE(QFileInfo::exists(DataLockFile(TestSession().DataFolder())))
        << "no lock before the deferred start-up";

    EXPECT_EQ(Startup(), TMainSession::TStartup::Completed);
    EXPECT_EQ(controlsReady, 1);
    EXPECT_EQ(storeLoaded, 1);
    EXPECT_TRUE(lockHeldWhenReady);
    EXPECT_FALSE(session.ApplicationStartup());
    EXPECT_TRUE(prompts.prompts.isEmpty()) << qPrintable(prompts.texts().join(QLatin1Char('\n')));

    // Closing with a business name and true removes the lock and stores that name as the client
    // setting. The name has a non-ASCII letter and an ampersand, and it must come back from the
    // settings unchanged.
    session.Close(QStringLiteral("Zoë & Co"), true);
    EXPECT_FALSE(QFileInfo::exists(DataLockFile(TestSession().DataFolder())));
    EXPECT_EQ(TestSession().Settings().ReadSetting(TSettingKey::Client), QStringLiteral("Zoë & Co"));
}

TEST_F(MainSession, ForeignLockEndsTheRunAndIsLeftAlone)
{
    QDate serverDate;
    ASSERT_TRUE(session.Create(serverDate));
    // A lock written by another user before the start-up makes the run end. The controls are never
    // enabled, and the file's content stays as it was.
    ASSERT_TRUE(WriteAll(DataLockFile(TestSession().DataFolder()), "someone.else"));
    EXPECT_EQ(Startup(), TMainSession::TStartup::Terminate);
    EXPECT_EQ(controlsReady, 0);
    ASSERT_EQ(prompts.prompts.size(), 1);
    EXPECT_EQ(prompts.prompts[0].kind, QStringLiteral("lockedData"));

    session.Close(QStringLiteral("Acme"), true); // a close after the run ended changes nothing
    EXPECT_EQ(ReadAll(DataLockFile(TestSession().DataFolder())), QByteArray("someone.else"));
    EXPECT_EQ(TestSession().Settings().ReadSetting(TSettingKey::Client), QString());
}

TEST_F(MainSession, AnUnreadableStoreStopsTheStartUpAfterTheLock)
{
    QDate serverDate;
    ASSERT_TRUE(session.Create(serverDate));
    // A directory with the store file's name makes the store unreadable.
    QDir().mkpath(TestSession().DataFolder() +
                  QStringLiteral("/Clients.dat")); // a folder cannot be read as the file
    EXPECT_EQ(Startup(), TMainSession::TStartup::Stopped);
    // The controls are enabled once even though loading then fails, so enabling comes before the
    // load. Unlike after Terminate, Close still acts here.
    EXPECT_EQ(controlsReady, 1);
    ASSERT_EQ(prompts.prompts.size(), 1);
    EXPECT_EQ(prompts.prompts[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(prompts.prompts[0].text.contains(QStringLiteral("Clients.dat")));

    session.Close(QString(), false); // nothing selected: the lock goes, nothing is remembered
    EXPECT_FALSE(QFileInfo::exists(DataLockFile(TestSession().DataFolder())));
    EXPECT_EQ(TestSession().Settings().ReadSetting(TSettingKey::Client), QString());
}

TEST_F(MainSession, WithoutTheVendorsServiceCreationStopsButStartUpGoesOn)
{
    const QString config = TestRoot() + QStringLiteral("/closed.conf");
    // The vendor's site address in this configuration points at a port where nothing listens.
    ASSERT_TRUE(WriteAll(config, "[Vendor]\nSiteUrl=https://127.0.0.1:1\n")); // nothing listens there
    UseConfig(config);
    QDate serverDate;
    // Create reports failure yet leaves the session initialised, with no server date and one error
    // prompt. The Startup that follows still enables the controls and takes the lock.
    EXPECT_FALSE(session.Create(serverDate));
    EXPECT_TRUE(session.Initialised());
    EXPECT_FALSE(serverDate.isValid());
    ASSERT_EQ(prompts.prompts.size(), 1);
    EXPECT_EQ(prompts.prompts[0].kind, QStringLiteral("error"));
    Startup();
    EXPECT_EQ(controlsReady, 1);
    EXPECT_TRUE(QFileInfo::exists(DataLockFile(TestSession().DataFolder())));
}

TEST_F(MainSession, NoticeAndACriticalUpdateAtStartUp)
{
    // The vendor settings get a version with the force flag set and a notification; the unchanged
    // copy is kept for restoring.
    sandbox::TVendorSettings vendor = TestSandboxService().Vendor();
    const sandbox::TVendorSettings saved = vendor;
    vendor.version = "9.0.0.0";
    vendor.force = "1";
    vendor.notification = "Service window tonight";
    TestSandboxService().SetVendor(vendor);
    QDate serverDate;
    ASSERT_TRUE(session.Create(serverDate));
    // The notice, then the critical update: the lock is gone and the run ends without its close.
    EXPECT_EQ(Startup(), TMainSession::TStartup::Terminate);
    // Restored straight after Startup, before the ASSERT below that could return early and leave
    // the altered settings in place for later tests.
    TestSandboxService().SetVendor(saved);
    ASSERT_EQ(prompts.prompts.size(), 2);
    EXPECT_EQ(prompts.prompts[0].text, QStringLiteral("Service window tonight"));
    EXPECT_EQ(prompts.prompts[1].kind, QStringLiteral("criticalUpdateRequired"));
    EXPECT_EQ(controlsReady, 1);
    EXPECT_FALSE(QFileInfo::exists(DataLockFile(TestSession().DataFolder())));
    // After a critical update ends the run, a later Close stores no business.
    session.Close(QStringLiteral("Somebody"), true);
    EXPECT_EQ(TestSession().Settings().ReadSetting(TSettingKey::Client), QString())
        << "no close after a critical update";
}
