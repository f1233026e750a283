/*
 * Tests the update check against the sandbox vendor service. CompareVersion orders a served
 * version against the running one, and CheckForUpdate chooses between offering an update, forcing
 * one, or doing nothing. Each fixture test first resets the program state. TearDown puts the
 * served version back to the running one, with force off and no notification, so one test's vendor
 * settings do not reach the next. TScriptedPrompts stands in for the windows: it records what was
 * shown and what was opened, and it takes the button answers given to it.
 */
#include "vendor/UpdateCheck.h"

#include "SandboxServer.h"
#include "app/Config.h"
#include "app/DataLock.h"
#include "support/ProgramState.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(CompareVersion, FirstDifferingPartDecides)
{
    // The running program is 3.3.10.0.
    const struct
    {
        const char* version;
        int expected;
    } cases[] = {
        {"", 0},  {"3.3.10.0", 0},   {"3.3.10", 0},     {"3.3.9.9", -1},   {"3.3.11", 1},   {"3.4", 1},
        {"4", 1}, {"3.3.10.0.1", 1}, {"3.3.10.0.0", 0}, {"2.9.99.99", -1}, {"3.3.10.1", 1}, {"3.2.99.99", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersion(QString::fromLatin1(c.version)), c.expected) << c.version;
}

class UpdateCheck : public ::testing::Test
{
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { Vendor("3.3.10.0", "0", "null"); }

    // All three values reach the sandbox as text, so odd force values such as "1 " or "true" are
    // served exactly as written.
    static void Vendor(const char* version, const char* force, const char* notification)
    {
        sandbox::TVendorSettings vendor = TestSandboxService().Vendor();
        vendor.version = version;
        vendor.force = force;
        vendor.notification = notification;
        TestSandboxService().SetVendor(vendor);
    }

    TScriptedPrompts prompts;
};

TEST_F(UpdateCheck, NewerVersionIsOfferedAndUpdateOpensTheDownloadPage)
{
    Vendor("3.3.11", "0", "null");
    // None of these force strings makes the update forced, unlike the plain 1 in the next test. No
    // answer is scripted, and each round still opens the update page.
    for (const char* force : {"0", "1 ", "true", ""}) {
        Vendor("3.3.11", force, "null");
        prompts.prompts.clear();
        prompts.opened.clear();
        EXPECT_EQ(CheckForUpdate(TestSession(), true), TUpdateOutcome::Offered) << '"' << force << '"';
        ASSERT_EQ(prompts.prompts.size(), 1);
        const TPromptRequest& window = prompts.prompts.first();
        EXPECT_EQ(window.caption, QStringLiteral(" Update Available"));
        EXPECT_EQ(window.text, QStringLiteral("Version 3.3.11 is available."));
        EXPECT_EQ(window.buttons, QStringList({"Update", "Release Notes", "Close"}));
        EXPECT_EQ(prompts.opened,
                  QStringList{TestSession().Config().Value(TConfigKey::VendorSiteUrl) + "/update"});
    }
    // Closing the window opens nothing.
    prompts.opened.clear();
    // The answer is the index of the button pressed, so 2 is Close.
    prompts.answers = {2};
    EXPECT_EQ(CheckForUpdate(TestSession(), false), TUpdateOutcome::Offered);
    EXPECT_TRUE(prompts.opened.isEmpty());
    EXPECT_EQ(prompts.prompts.last().data.value("links").toMap().value("ButtonReleaseNotes").toString(),
              TestSession().Config().Value(TConfigKey::VendorSiteUrl) + "/support/release-notes?id=8");
}

TEST_F(UpdateCheck, CriticalUpdateReleasesTheLockWhicheverButtonClosesIt)
{
    Vendor("4.0.0.0", "1", "null");
    // Answer 0 is Update and answer 2 is Exit. Either way, the data lock created just before must
    // be gone once the check returns Forced, and only Update opens a page.
    for (int answer : {0, 2}) {
        ASSERT_TRUE(CreateDataLock(TestSession().DataFolder()));
        prompts.prompts.clear();
        prompts.opened.clear();
        prompts.answers = {answer};
        EXPECT_EQ(CheckForUpdate(TestSession(), true), TUpdateOutcome::Forced);
        ASSERT_EQ(prompts.prompts.size(), 1);
        EXPECT_EQ(prompts.prompts.first().caption, QStringLiteral(" Critical Update Required"));
        EXPECT_EQ(prompts.prompts.first().text,
                  QStringLiteral("To continue using Quillon it must be updated to version 4.0.0.0"));
        EXPECT_EQ(prompts.prompts.first().buttons, QStringList({"Update", "Release Notes", "Exit"}));
        EXPECT_EQ(prompts.opened.size(), answer == 0 ? 1 : 0);
        EXPECT_FALSE(QFileInfo::exists(DataLockFile(TestSession().DataFolder())));
    }
}

TEST_F(UpdateCheck, NothingNewerSaysSoOnlyOnDemand)
{
    // A force of 1 has no effect when the served version is the same as or older than the running
    // one.
    for (const char* version : {"3.3.10.0", "3.3.9.9"}) {
        Vendor(version, "1", "null");
        prompts.prompts.clear();
        EXPECT_EQ(CheckForUpdate(TestSession(), true), TUpdateOutcome::None);
        EXPECT_TRUE(prompts.prompts.isEmpty()) << version;
        // With false as its second argument, the check shows the Update Unavailable window. With
        // true, as above, it stays silent.
        EXPECT_EQ(CheckForUpdate(TestSession(), false), TUpdateOutcome::None);
        ASSERT_EQ(prompts.prompts.size(), 1) << version;
        EXPECT_EQ(prompts.prompts.first().caption, QStringLiteral(" Update Unavailable"));
        EXPECT_EQ(prompts.prompts.first().text, QStringLiteral("An update is unavailable at this time."));
        EXPECT_EQ(prompts.prompts.first().buttons, QStringList{"Ok"});
    }
}

TEST_F(UpdateCheck, NotificationIsShownUnlessEmptyOrNull)
{
    const struct
    {
        const char* notification;
        const char* shown; // nullptr: nothing shown
    } cases[] = {
        {"Offices close on Friday.0x0d0aSecond line", "Offices close on Friday.\r\nSecond line"},
        {"NULL", nullptr},
        {"null", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // The literal text 0x0d0a in a notification is shown as a line break. NULL, null and an
        // empty string all mean there is no notification.
        Vendor("3.3.10.0", "0", c.notification);
        prompts.prompts.clear();
        ShowNotification(TestSession());
        if (!c.shown) {
            EXPECT_TRUE(prompts.prompts.isEmpty()) << c.notification;
            continue;
        }
        ASSERT_EQ(prompts.prompts.size(), 1);
        EXPECT_EQ(prompts.prompts.first().kind, QStringLiteral("information"));
        EXPECT_EQ(prompts.prompts.first().caption, QStringLiteral(" Notification"));
        EXPECT_EQ(prompts.prompts.first().text, QString::fromLatin1(c.shown));
    }
}

} // namespace
