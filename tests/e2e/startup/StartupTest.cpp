// The real program, started as a user would start it, driven through its prompt log.
#include "platform/UserName.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

class TProgram
{
public:
    TProgram(const QString& dataHome, const QString& tmp, const QString& log)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("TMPDIR"), tmp);
        env.insert(QStringLiteral("QUILLON_INSTANCE_FOLDER"), tmp);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUILLON_PROMPT_LOG"), log);
        env.insert(QStringLiteral("QUILLON_CONFIG"), TestSandboxConfig());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUILLON_BIN), {});
    }
    ~TProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool finished(int ms = 60000) { return m_process.waitForFinished(ms); }
    int exitCode() const
    {
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    void terminate() { ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM); }

private:
    QProcess m_process;
};

bool WaitFor(const std::function<bool()>& condition, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    TProgram first(data, tmp, m_root + QStringLiteral("/first.jsonl"));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(lock); })) << "the first copy never took the lock";
    EXPECT_EQ(ReadAll(lock), GetWindowsUserName().toUtf8());

    const QString otherData = folder(QStringLiteral("other"));
    TProgram second(otherData, tmp, m_root + QStringLiteral("/second.jsonl"));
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
    QFile file(lock);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("someone.else");
    file.close();

    TProgram program(data, folder(QStringLiteral("tmp")), m_root + QStringLiteral("/log.jsonl"));
    ASSERT_TRUE(program.finished());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(
        ReadAll(m_root + QStringLiteral("/log.jsonl")),
        QByteArray(
            R"({"kind":"lockedData","caption":" Locked Data","text":"The Quillon data is locked and in use by \"someone.else\".","buttons":["Exit","Learn More"]})"
            "\n"));
    EXPECT_EQ(ReadAll(lock), QByteArray("someone.else")) << "the foreign lock is left untouched";
}
