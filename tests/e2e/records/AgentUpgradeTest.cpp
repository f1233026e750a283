// The real program loading a data folder at start-up, driven through its prompt log.
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

bool WaitFor(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

class AgentUpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = TestRoot() + QStringLiteral("/e2e-") +
                 QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_data = m_root + QStringLiteral("/data/Quillon");
        QDir().mkpath(m_data);
        QDir().mkpath(m_root + QStringLiteral("/tmp"));
    }

    // Runs the program until its start-up has loaded the data (shown by the settings file or a
    // prompt), then closes it as the desktop would.
    void RunOnce(const std::function<bool()>& started)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_root + QStringLiteral("/data"));
        env.insert(QStringLiteral("TMPDIR"), m_root + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("QUILLON_INSTANCE_FOLDER"), m_root + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUILLON_PROMPT_LOG"), log());
        env.insert(QStringLiteral("QUILLON_CONFIG"), TestSandboxConfig());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(QUILLON_BIN), {});
        const bool ok = WaitFor(started);
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        EXPECT_TRUE(process.waitForFinished(60000));
        ASSERT_TRUE(ok) << "start-up never loaded the data";
    }

    QString path(const char* name) const { return m_data + QLatin1Char('/') + QLatin1String(name); }
    QString log() const { return m_root + QStringLiteral("/prompts.jsonl"); }
    bool upgraded() const { return ReadAll(path("App.ini")).contains("AgentsUpgraded=1"); }

    QString m_root;
    QString m_data;
};

} // namespace

TEST_F(AgentUpgradeTest, OldAgentsAreRewrittenOnceWithAGuid)
{
    WriteAll(path("Agents.dat"), "{\"reference\":\"Smith & Co\",\"vrn\":\"123456789\"}\r\n"
                                 "{\"reference\":\"Jones\",\"accessToken\":\"tok\"}\r\n");
    const QByteArray clients = "{\"searchRef\":\"Acme\",\"agentRef\":\"jones\"}\r\n";
    WriteAll(path("Clients.dat"), clients);

    RunOnce([&] { return upgraded(); });
    const QByteArray first = ReadAll(path("Agents.dat"));
    const QRegularExpression line(QStringLiteral(
        R"re(\{"accessToken":"(tok)?","additionalInfo":"","address":"","gUID":"\{[0-9A-F]{8}-[0-9A-F]{4}-)re"
        R"re([0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}","reference":"(Smith & Co|Jones)","refreshToken":"",)re"
        R"re("vrn":"(123456789)?"\}\r\n)re"));
    const QString text = QString::fromLatin1(first);
    auto matches = line.globalMatch(text);
    int count = 0;
    qsizetype covered = 0;
    while (matches.hasNext()) {
        covered += matches.next().capturedLength();
        ++count;
    }
    EXPECT_EQ(count, 2) << first.toStdString();
    EXPECT_EQ(covered, text.size()) << first.toStdString();
    EXPECT_EQ(ReadAll(path("Clients.dat")), clients);
    EXPECT_TRUE(ReadAll(log()).isEmpty());

    // The second start finds the upgrade done and changes nothing. The lock is taken in the same
    // start-up step that loads the data, and the close request waits for that step to end.
    RunOnce([&] { return QFileInfo::exists(path("Lock.dat")); });
    EXPECT_EQ(ReadAll(path("Agents.dat")), first);
    EXPECT_EQ(ReadAll(path("Clients.dat")), clients);
}

TEST_F(AgentUpgradeTest, AnUnreadableDataFileIsReported)
{
    QDir().mkpath(path("Clients.dat")); // a folder cannot be read as the file
    RunOnce([&] { return ReadAll(log()).contains("Clients.dat"); });
    const QByteArray prompts = ReadAll(log());
    EXPECT_TRUE(prompts.startsWith("{\"kind\":\"error\",\"caption\":\"Error\",\"text\":\"Cannot open file"))
        << prompts.toStdString();
    EXPECT_TRUE(QFileInfo(path("Clients.dat")).isDir());
}
