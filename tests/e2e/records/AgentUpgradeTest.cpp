// The real program loading a data folder at start-up, driven through its prompt log.
#include "support/Files.h"
#include "support/ProgramRun.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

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
        TProgramRun program(QStringLiteral(QUILLON_BIN), m_root + QStringLiteral("/data"),
                            m_root + QStringLiteral("/tmp"), log());
        const bool ok = WaitFor(started);
        program.terminate();
        EXPECT_TRUE(program.finished());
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
    ASSERT_TRUE(WriteAll(path("Agents.dat"), "{\"reference\":\"Smith & Co\",\"vrn\":\"123456789\"}\r\n"
                                             "{\"reference\":\"Jones\",\"accessToken\":\"tok\"}\r\n"));
    const QByteArray clients = "{\"searchRef\":\"Acme\",\"agentRef\":\"jones\"}\r\n";
    ASSERT_TRUE(WriteAll(path("Clients.dat"), clients));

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
