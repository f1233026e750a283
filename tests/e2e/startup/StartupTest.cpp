// The real program, started as a user would start it, driven through its prompt log.
#include "platform/UserName.h"
#include "support/Files.h"
#include "support/ProgramRun.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class StartupTest : public ::testing::Test
{
protected:
    QString folder(const QString& name)
    {
        const QString path = m_root + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
    QString m_root = TestRoot() + QStringLiteral("/e2e-") +
                     QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
};

} // namespace

TEST_F(StartupTest, FirstCopyTakesTheLockAndTheSecondOnlySaysSo)
{
    const QString data = folder(QStringLiteral("data"));
    const QString tmp = folder(QStringLiteral("tmp"));
    const QString lock = data + QStringLiteral("/Quillon/Lock.dat");
    TProgramRun first(QStringLiteral(QUILLON_BIN), data, tmp, m_root + QStringLiteral("/first.jsonl"));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(lock); })) << "the first copy never took the lock";
    EXPECT_EQ(ReadAll(lock), GetWindowsUserName().toUtf8());

    const QString otherData = folder(QStringLiteral("other"));
    TProgramRun second(QStringLiteral(QUILLON_BIN), otherData, tmp, m_root + QStringLiteral("/second.jsonl"));
    ASSERT_TRUE(second.finished());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(
        ReadAll(m_root + QStringLiteral("/second.jsonl")),
        QByteArray(
            R"({"kind":"information","caption":"Information","text":"Quillon is already running.","buttons":["OK"]})"
            "\n"));
    EXPECT_TRUE(QDir(otherData).isEmpty()) << "no lock, no settings file, no folder";

    first.terminate();
    ASSERT_TRUE(first.finished());
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(lock)) << "a normal close removes the lock";
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/Quillon")).isDir());
    EXPECT_TRUE(ReadAll(m_root + QStringLiteral("/first.jsonl")).isEmpty()) << "nothing to ask at start-up";
}

TEST_F(StartupTest, DataLockedByAnotherUserEndsTheRun)
{
    const QString data = folder(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/Quillon"));
    const QString lock = data + QStringLiteral("/Quillon/Lock.dat");
    ASSERT_TRUE(WriteAll(lock, "someone.else"));

    TProgramRun program(QStringLiteral(QUILLON_BIN), data, folder(QStringLiteral("tmp")),
                        m_root + QStringLiteral("/log.jsonl"));
    ASSERT_TRUE(program.finished());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(
        ReadAll(m_root + QStringLiteral("/log.jsonl")),
        QByteArray(
            R"({"kind":"lockedData","caption":" Locked Data","text":"The Quillon data is locked and in use by \"someone.else\".","buttons":["Exit","Learn More"]})"
            "\n"));
    EXPECT_EQ(ReadAll(lock), QByteArray("someone.else")) << "the foreign lock is left untouched";
}
