#include "app/DataLock.h"

#include "app/DeviceId.h"
#include "app/Global.h"
#include "app/IniAccess.h"
#include "app/Settings.h"
#include "platform/UserName.h"
#include "support/Files.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "text/AsciiText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class DataLockTest : public ::testing::Test
{
protected:
    void SetUp() override { FreshDataFolder(); }
    TScriptedPrompts prompts;
};

} // namespace

TEST_F(DataLockTest, NoLockThenCreatedWithTheUserNameOnly)
{
    EXPECT_FALSE(DataLockedByOther(TestSession().DataFolder()));
    EXPECT_TRUE(CreateDataLock(TestSession().DataFolder()));
    EXPECT_EQ(ReadAll(DataLockFile(TestSession().DataFolder())), GetWindowsUserName().toUtf8())
        << "no mark, no line break";
    EXPECT_TRUE(prompts.prompts.isEmpty());
    EXPECT_TRUE(DeleteDataLock(TestSession().DataFolder()));
    EXPECT_FALSE(QFileInfo::exists(DataLockFile(TestSession().DataFolder())));
    EXPECT_TRUE(DeleteDataLock(TestSession().DataFolder())) << "nothing to delete is fine";
}

TEST_F(DataLockTest, TheSameUserInOtherLetterCaseIsNotLocked)
{
    const QString user = GetWindowsUserName();
    ASSERT_TRUE(WriteAll(DataLockFile(TestSession().DataFolder()), user.toUpper().toUtf8()));
    EXPECT_FALSE(DataLockedByOther(TestSession().DataFolder()));
    EXPECT_TRUE(CreateDataLock(TestSession().DataFolder()));
    EXPECT_EQ(ReadAll(DataLockFile(TestSession().DataFolder())), user.toUtf8());
    // A byte-order mark decides the encoding of what is read.
    ASSERT_TRUE(WriteAll(DataLockFile(TestSession().DataFolder()), "\xEF\xBB\xBF" + user.toUtf8()));
    EXPECT_FALSE(DataLockedByOther(TestSession().DataFolder()));
    EXPECT_TRUE(prompts.prompts.isEmpty());
}

TEST_F(DataLockTest, OtherLockTextsShowTheLockedDataWindow)
{
    const QString user = GetWindowsUserName();
    const struct
    {
        QByteArray stored;
        QString shown;
    } cases[] = {
        {"someone.else", QStringLiteral("someone.else")},
        {user.toUtf8() + "\r\n", user + QStringLiteral("\r\n")},
        {"", QString()},
        {"Zo\xC3\xAB", QStringLiteral("Zoë")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteAll(DataLockFile(TestSession().DataFolder()), c.stored));
        prompts.prompts.clear();
        EXPECT_TRUE(DataLockedByOther(TestSession().DataFolder())) << c.stored.constData();
        ASSERT_EQ(prompts.prompts.size(), 1);
        const TPromptRequest& shown = prompts.prompts.first();
        EXPECT_EQ(shown.kind, QStringLiteral("lockedData"));
        EXPECT_EQ(shown.caption, QStringLiteral(" Locked Data"));
        EXPECT_EQ(shown.text,
                  QStringLiteral("The Quillon data is locked and in use by \"%1\".").arg(c.shown));
        EXPECT_EQ(shown.data.value(QStringLiteral("user")).toString(), c.shown);
        EXPECT_EQ(ReadAll(DataLockFile(TestSession().DataFolder())), c.stored)
            << "a foreign lock is left untouched";
    }
}

TEST_F(DataLockTest, NamesOutsideAToZCompareExactly)
{
    EXPECT_TRUE(SameText(QStringLiteral("ZOË"), QStringLiteral("zoË")));
    EXPECT_FALSE(SameText(QStringLiteral("ZOË"), QStringLiteral("zoë"))) << "only A to Z fold";
    EXPECT_TRUE(SameText(QStringLiteral("Zoë"), QStringLiteral("Zoë")));
    EXPECT_FALSE(SameText(QStringLiteral("ann"), QStringLiteral("anna")));
}

TEST_F(DataLockTest, FailuresAreReported)
{
    // A lock that cannot be read counts as locked, after saying why.
    QDir().mkpath(DataLockFile(TestSession().DataFolder()) + QStringLiteral("/inside"));
    EXPECT_TRUE(DataLockedByOther(TestSession().DataFolder()));
    ASSERT_EQ(prompts.prompts.size(), 1);
    EXPECT_TRUE(prompts.prompts[0].text.startsWith(QStringLiteral("Unable to read the data lock file.\r")));

    // A folder in the way cannot be deleted as a lock file.
    EXPECT_FALSE(DeleteDataLock(TestSession().DataFolder()));
    ASSERT_EQ(prompts.prompts.size(), 2);
    EXPECT_EQ(prompts.prompts[1].text,
              QStringLiteral("Unable to delete the data lock file.\r%1")
                  .arg(QDir::toNativeSeparators(DataLockFile(TestSession().DataFolder()))));
    EXPECT_EQ(prompts.prompts[1].kind, QStringLiteral("error"));
    EXPECT_EQ(prompts.prompts[1].caption, QStringLiteral("Error"));

    TestSession().SetDataFolder(TestSession().DataFolder() + QStringLiteral("/missing"));
    EXPECT_FALSE(CreateDataLock(TestSession().DataFolder()));
    ASSERT_EQ(prompts.prompts.size(), 3);
    EXPECT_TRUE(prompts.prompts[2].text.startsWith(
        QStringLiteral("Unable to create the data lock file.\r%1\r\r")
            .arg(QDir::toNativeSeparators(DataLockFile(TestSession().DataFolder())))));
    EXPECT_FALSE(prompts.prompts[2].text.endsWith(QStringLiteral("\r\r")));
}

TEST_F(DataLockTest, DeviceIdIsMadeOnceAndKept)
{
    const QString first = GetDeviceId(TestSession().Settings());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(first).hasMatch())
        << qPrintable(first);
    EXPECT_EQ(GetDeviceId(TestSession().Settings()), first);
    EXPECT_EQ(TestSession().Settings().ReadSetting(TSettingKey::DeviceId), first);

    TestSession().Settings().WriteSetting(TSettingKey::DeviceId, QString());
    const QString second = GetDeviceId(TestSession().Settings());
    EXPECT_NE(second, first);
    EXPECT_EQ(second.size(), 32);
}

TEST_F(DataLockTest, DeviceIdWithAnUnwritableSettingsFile)
{
    QDir().mkpath(TestSession().Paths().AppIniFile); // a folder in the way of the settings file
    const QString first = GetDeviceId(TestSession().Settings());
    EXPECT_EQ(first.size(), 32);
    EXPECT_EQ(prompts.prompts.size(), 1) << "the write error is shown";
    EXPECT_NE(GetDeviceId(TestSession().Settings()), first)
        << "nothing was kept, so the next call makes a new one";
}
