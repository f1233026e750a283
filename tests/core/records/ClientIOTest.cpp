#include "records/ClientIO.h"

#include "app/Global.h"
#include "app/IniAccess.h"
#include "app/Settings.h"
#include "base/Error.h"
#include "platform/TextEncoding.h"
#include "support/Files.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(WriteAll(path, bytes));
}

QByteArray ReadBytes(const QString& path)
{
    return ReadAll(path, "<absent>");
}

QString ClientLine(const QString& name, const QString& agent = QString(), bool deleted = false,
                   const QString& token = QString())
{
    TJSON_Client client;
    client.SearchRef = name;
    client.AgentRef = agent;
    client.Deleted = deleted;
    client.AccessToken = token;
    client.RefreshToken = token.isEmpty() ? QString() : token + QStringLiteral("-refresh");
    return client.ToJsonString();
}

QString AgentLine(const QString& reference, const QString& token = QString())
{
    TJSON_Agent agent;
    agent.Reference = reference;
    agent.AccessToken = token;
    agent.RefreshToken = token.isEmpty() ? QString() : token + QStringLiteral("-refresh");
    return agent.ToJsonString();
}

QByteArray Lines(const QStringList& lines)
{
    return JoinDataLines(lines).toUtf8();
}

// Each test gets an empty data folder and settings file; the agent upgrade counts as done unless
// the test is about it.
class ClientIOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clientsPath = folder + QStringLiteral("/Clients.dat");
        agentsPath = folder + QStringLiteral("/Agents.dat");
        TestSession().Settings().WriteBoolSetting(TSettingKey::AgentsUpgraded, true);
    }

    void Load(const QStringList& clients, const QStringList& agents)
    {
        WriteBytes(clientsPath, Lines(clients));
        WriteBytes(agentsPath, Lines(agents));
        store.LoadData();
    }

    QString ClientAt(int index) const
    {
        const auto client = TJSON_Client::FromJsonString(store.Clients().at(index));
        return client ? client->AgentRef : QStringLiteral("<none>");
    }

    // Made first, so that the store below belongs to this test's session.
    QString folder = FreshDataFolder();
    QString clientsPath;
    QString agentsPath;
    TClientIO store{TestSession()};
};

} // namespace

TEST(ClientIOLines, SplitsOnEveryKindOfLineEnd)
{
    EXPECT_EQ(SplitDataLines(QString()), QStringList());
    EXPECT_EQ(
        SplitDataLines(QStringLiteral("a\r\nb\nc\rd")),
        QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(SplitDataLines(QStringLiteral("a\r\n\r\n")), QStringList({QStringLiteral("a"), QString()}));
    EXPECT_EQ(SplitDataLines(QStringLiteral("a\n\rb")),
              QStringList({QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_EQ(JoinDataLines({QStringLiteral("a"), QString()}), QStringLiteral("a\r\n\r\n"));
}

TEST_F(ClientIOTest, NoFilesGiveEmptyListsAndMarkTheUpgradeDone)
{
    QFile::remove(TestSession().Paths().AppIniFile);
    store.LoadData();
    EXPECT_TRUE(store.Clients().isEmpty());
    EXPECT_TRUE(store.Agents().isEmpty());
    EXPECT_EQ(store.ClientIndex(), -1);
    EXPECT_EQ(store.GetToken(TClientIO_Token::ciotAccess), QString());
    EXPECT_EQ(store.GetAgentReferences(), QString());
    EXPECT_TRUE(TestSession().Settings().ReadBoolSetting(TSettingKey::AgentsUpgraded));
    EXPECT_FALSE(QFileInfo::exists(agentsPath));
    EXPECT_FALSE(QFileInfo::exists(clientsPath));
}

TEST_F(ClientIOTest, OldAgentsGetAGuidOnce)
{
    QFile::remove(TestSession().Paths().AppIniFile);
    const QString kept = QStringLiteral("{0F0F0F0F-1111-2222-3333-444444444444}");
    const QByteArray before = QByteArray("{\"reference\":\"Smith\",\"vrn\":\"1\",\"accessToken\":\"a\"}\r\n"
                                         "\r\n"
                                         "not json\r\n"
                                         "{\"REFERENCE\":\"Jones\",\"GUID\":\"") +
                              kept.toLatin1() + "\"}\r\n";
    WriteBytes(agentsPath, before);
    WriteBytes(clientsPath, Lines({ClientLine(QStringLiteral("A"))}));
    const QByteArray clientsBefore = ReadBytes(clientsPath);
    store.LoadData();

    const QList<QByteArray> lines = ReadBytes(agentsPath).split('\n');
    ASSERT_EQ(lines.size(), 5);
    const QRegularExpression smith(QStringLiteral(
        R"re(^\{"accessToken":"a","additionalInfo":"","address":"","gUID":"(\{[0-9A-F]{8}-[0-9A-F]{4}-)re"
        R"re([0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})","reference":"Smith","refreshToken":"","vrn":"1"\}\r$)re"));
    const auto match = smith.match(QString::fromLatin1(lines.at(0)));
    ASSERT_TRUE(match.hasMatch()) << lines.at(0).toStdString();
    EXPECT_EQ(match.captured(1).size(), 38);
    EXPECT_EQ(lines.at(1), QByteArray("\r"));
    EXPECT_EQ(lines.at(2), QByteArray("not json\r"));
    EXPECT_EQ(lines.at(3),
              QByteArray("{\"accessToken\":\"\",\"additionalInfo\":\"\",\"address\":\"\",\"gUID\":\"") +
                  kept.toLatin1() + "\",\"reference\":\"Jones\",\"refreshToken\":\"\",\"vrn\":\"\"}\r");
    EXPECT_EQ(lines.at(4), QByteArray());
    EXPECT_TRUE(QFile(TestSession().Paths().AppIniFile).open(QIODevice::ReadOnly));
    EXPECT_TRUE(ReadBytes(TestSession().Paths().AppIniFile).contains("AgentsUpgraded=1"));
    EXPECT_EQ(ReadBytes(clientsPath), clientsBefore);

    // A second start changes nothing, and the GUID stays.
    const QByteArray upgraded = ReadBytes(agentsPath);
    TClientIO second(TestSession());
    second.LoadData();
    EXPECT_EQ(ReadBytes(agentsPath), upgraded);
    QString reference, vrn, address, info, guid;
    ASSERT_TRUE(second.GetAgentDetails(QStringLiteral("SMITH"), reference, vrn, address, info, guid));
    EXPECT_EQ(guid, match.captured(1));
}

TEST_F(ClientIOTest, MarkedFilesRoundTripByteForByte)
{
    const QStringList clients = {ClientLine(QStringLiteral("A")), ClientLine(QStringLiteral("B"))};
    const QStringList agents = {AgentLine(QStringLiteral("Smith"))};
    for (const TextEncoding encoding :
         {TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        QFile::remove(TestSession().Paths().AppIniFile); // the upgrade rewrites Agents.dat too
        const QByteArray clientBytes = EncodeText(JoinDataLines(clients), encoding);
        const QByteArray agentBytes = EncodeText(JoinDataLines(agents), encoding);
        WriteBytes(clientsPath, clientBytes);
        WriteBytes(agentsPath, agentBytes);
        TClientIO io(TestSession());
        io.LoadData();
        EXPECT_EQ(io.Clients(), clients);
        EXPECT_EQ(ReadBytes(agentsPath), agentBytes) << int(encoding);
        io.SaveClients();
        EXPECT_EQ(ReadBytes(clientsPath), clientBytes) << int(encoding);

        // A change is written in the encoding the file came in, with its mark.
        io.SetClientIndex(1);
        io.UpdateTokens(QStringLiteral("t£"), QStringLiteral("r"));
        const DecodedText decoded = DecodeText(ReadBytes(clientsPath));
        EXPECT_EQ(decoded.encoding, encoding);
        EXPECT_TRUE(decoded.text.contains(QStringLiteral("\"accessToken\":\"t\\u00A3\",")));
        EXPECT_TRUE(decoded.text.endsWith(QStringLiteral("}\r\n")));
    }
}

TEST_F(ClientIOTest, UnmarkedFilesKeepTheirEncodingAndLines)
{
    const QByteArray record = ClientLine(QStringLiteral("A")).toLatin1();
    // UTF-8 without a mark, and an older file in the Windows code page (0xA3 is the pound sign).
    const QByteArray files[] = {record + "\r\n\xEF\xBB\xBFnote: caf\xC3\xA9\r\n" + record + "\r\n",
                                record +
                                    "\r\nnote: \xA3"
                                    "5\r\n" +
                                    record + "\r\n"};
    const TextEncoding encodings[] = {TextEncoding::Utf8, TextEncoding::Ansi};
    for (int i = 0; i < 2; ++i) {
        WriteBytes(clientsPath, files[i]);
        TClientIO io(TestSession());
        io.LoadData();
        ASSERT_EQ(io.Clients().size(), 3);
        EXPECT_EQ(io.Clients().at(1),
                  i == 0 ? QStringLiteral("\uFEFFnote: café") : QStringLiteral("note: £5"));
        io.SaveClients();
        EXPECT_EQ(ReadBytes(clientsPath), files[i]) << i;
        io.SetClientIndex(2);
        io.UpdateTokens(QStringLiteral("a"), QStringLiteral("r"));
        const QByteArray saved = ReadBytes(clientsPath);
        EXPECT_EQ(DecodeText(saved).encoding, encodings[i]) << i;
        EXPECT_TRUE(saved.startsWith(record + "\r\n" + files[i].split('\n').at(1) + "\n")) << i;
    }
    // Lone carriage returns and line feeds end lines too; written back, every line ends with both.
    WriteBytes(clientsPath, record + "\n" + record + "\r" + record);
    TClientIO io(TestSession());
    io.LoadData();
    EXPECT_EQ(io.Clients().size(), 3);
    io.SaveClients();
    EXPECT_EQ(ReadBytes(clientsPath), record + "\r\n" + record + "\r\n" + record + "\r\n");
}

TEST_F(ClientIOTest, LinesWithoutARecordStayAndAreNeverWorkedOn)
{
    const QStringList clients = {QString(),
                                 QStringLiteral("[1,2]"),
                                 ClientLine(QStringLiteral("A")),
                                 QStringLiteral("null"),
                                 ClientLine(QStringLiteral("Gone"), {}, true),
                                 QStringLiteral("{broken")};
    const QStringList agents = {QStringLiteral("   "), QStringLiteral("garbage"), AgentLine(QString(), "x")};
    Load(clients, agents);
    const QByteArray clientBytes = ReadBytes(clientsPath);

    const QList<TClientListItem> listed = store.ListClients();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.at(0).Index, 2);
    EXPECT_EQ(listed.at(0).SearchRef, QStringLiteral("A"));

    // Only the agent line with an empty reference matches an empty search.
    EXPECT_EQ(store.GetAgentIndex(QString()), 2);
    EXPECT_EQ(store.GetAgentReferences(), QStringLiteral("\"\""));

    store.SetClientIndex(1);
    EXPECT_EQ(store.Client(), nullptr);
    EXPECT_EQ(store.GetToken(TClientIO_Token::ciotAccess), QString());
    EXPECT_THROW(store.UpdateTokens(QStringLiteral("a"), QStringLiteral("r")), EQuillonError);
    EXPECT_THROW(store.AddSubmissionReceipt({}, {}, {}, {}, {}, {}, {}), EQuillonError);
    EXPECT_THROW(store.SetClientIndex(6), EQuillonError);
    EXPECT_EQ(store.ClientIndex(), -1);

    store.SetClientIndex(2);
    ASSERT_NE(store.Client(), nullptr);
    store.UpdateTokens(QStringLiteral("a"), QStringLiteral("r"));
    QStringList expected = clients;
    expected[2] = ClientLine(QStringLiteral("A"), {}, false, QStringLiteral("a")).replace("a-refresh", "r");
    EXPECT_EQ(store.Clients(), expected);
    EXPECT_EQ(ReadBytes(clientsPath), Lines(expected));
    EXPECT_NE(ReadBytes(clientsPath), clientBytes);
}

TEST_F(ClientIOTest, TokensComeFromTheBusinessOrItsAgent)
{
    Load({ClientLine(QStringLiteral("Own"), {}, false, QStringLiteral("own")),
          ClientLine(QStringLiteral("Agented"), QStringLiteral("SMITH"), false, QStringLiteral("ignored")),
          ClientLine(QStringLiteral("Orphan"), QStringLiteral("Gone"))},
         {AgentLine(QStringLiteral("Jones"), QStringLiteral("jones")),
          AgentLine(QStringLiteral("smith"), QStringLiteral("smith"))});
    store.SetClientIndex(0);
    EXPECT_EQ(store.GetToken(TClientIO_Token::ciotAccess), QStringLiteral("own"));
    EXPECT_EQ(store.GetToken(TClientIO_Token::ciotRefresh), QStringLiteral("own-refresh"));
    store.SetClientIndex(1);
    EXPECT_EQ(store.GetToken(TClientIO_Token::ciotAccess), QStringLiteral("smith"));
    EXPECT_EQ(store.GetToken(TClientIO_Token::ciotRefresh), QStringLiteral("smith-refresh"));

    // New tokens of an agent's business go to the agent only.
    const QByteArray clientsBefore = ReadBytes(clientsPath);
    store.UpdateTokens(QStringLiteral("new"), QStringLiteral("new-r"));
    EXPECT_EQ(ReadBytes(clientsPath), clientsBefore);
    EXPECT_EQ(store.Agents().at(1),
              QStringLiteral(R"({"accessToken":"new","additionalInfo":"","address":"","gUID":")") +
                  TJSON_Agent::FromJsonString(store.Agents().at(1))->GUID +
                  QStringLiteral(R"(","reference":"smith","refreshToken":"new-r","vrn":""})"));
    EXPECT_EQ(ReadBytes(agentsPath), Lines(store.Agents()));
    EXPECT_EQ(store.Client()->AccessToken, QStringLiteral("ignored"));

    // A business whose agent was deleted elsewhere has no tokens and stores none.
    store.SetClientIndex(2);
    const QByteArray agentsBefore = ReadBytes(agentsPath);
    EXPECT_EQ(store.GetToken(TClientIO_Token::ciotAccess), QString());
    store.UpdateTokens(QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(ReadBytes(agentsPath), agentsBefore);
    EXPECT_EQ(ReadBytes(clientsPath), clientsBefore);
}

TEST_F(ClientIOTest, AGrantKeepsItsDateWithTheTokensThatARefreshLeaves)
{
    Load({ClientLine(QStringLiteral("Own"), {}, false, QStringLiteral("own")),
          ClientLine(QStringLiteral("Agented"), QStringLiteral("smith"))},
         {AgentLine(QStringLiteral("smith"), QStringLiteral("smith"))});
    const QDate granted(2026, 12, 14);
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        store.SetClientIndex(index);
        EXPECT_FALSE(store.AuthorityGranted().isValid());
        store.UpdateTokens(QStringLiteral("a"), QStringLiteral("r"), granted);
        EXPECT_EQ(store.AuthorityGranted(), granted);
        store.UpdateTokens(QStringLiteral("a2"), QStringLiteral("r2")); // a refresh
        EXPECT_EQ(store.AuthorityGranted(), granted);
        store.LoadData();
        store.SetClientIndex(index);
        EXPECT_EQ(store.AuthorityGranted(), granted);
    }
    // The agent's business holds no date of its own: the agent's grant serves it.
    EXPECT_FALSE(store.Client()->AuthorityGranted.isValid());
    EXPECT_EQ(TJSON_Agent::FromJsonString(store.Agents().at(0))->AuthorityGranted, granted);
}

TEST_F(ClientIOTest, ReceiptsAreKeptAndTheOldestFound)
{
    Load({ClientLine(QStringLiteral("A")), ClientLine(QStringLiteral("B"))}, {});
    store.SetClientIndex(1);
    EXPECT_FALSE(store.GetLocalReceipt(QStringLiteral("18A1")));

    store.AddSubmissionReceipt(QStringLiteral("C1"), QStringLiteral("F1"), QStringLiteral("DD"),
                               QStringLiteral("18a1"), QStringLiteral("P1"), QStringLiteral("R1"),
                               QStringLiteral("T1"));
    store.AddSubmissionReceipt(QStringLiteral("C2"), QStringLiteral("F2"), QStringLiteral("BANK"),
                               QStringLiteral("18A1"), QStringLiteral("P2"), QStringLiteral("R2"),
                               QStringLiteral("T2"));
    const auto found = store.GetLocalReceipt(QStringLiteral("18A1"));
    ASSERT_TRUE(found);
    EXPECT_EQ(QStringList({found->ChargeRefNumber, found->FormBundleNumber, found->PaymentIndicator,
                           found->ProcessingDate, found->ReceiptID, found->ReceiptTimeStamp}),
              QStringList({QStringLiteral("C1"), QStringLiteral("F1"), QStringLiteral("DD"),
                           QStringLiteral("P1"), QStringLiteral("R1"), QStringLiteral("T1")}));

    // Both receipts are on disk, in the business's own line.
    TClientIO reloaded(TestSession());
    reloaded.LoadData();
    reloaded.SetClientIndex(1);
    ASSERT_NE(reloaded.Client(), nullptr);
    EXPECT_EQ(reloaded.Client()->SubmissionReceipts.size(), 2);
    EXPECT_EQ(reloaded.Clients().at(0), ClientLine(QStringLiteral("A")));
}

TEST_F(ClientIOTest, RenamingAnAgentMovesItsLiveBusinesses)
{
    Load({ClientLine(QStringLiteral("A"), QStringLiteral("smith")),
          ClientLine(QStringLiteral("B"), QStringLiteral("SMITH")),
          ClientLine(QStringLiteral("C"), QStringLiteral("smith"), true),
          ClientLine(QStringLiteral("D"), QStringLiteral("Other")), ClientLine(QStringLiteral("E"))},
         {AgentLine(QStringLiteral("Smith"), QStringLiteral("tok")), AgentLine(QStringLiteral("Other"))});
    const QString guid = TJSON_Agent::FromJsonString(store.Agents().at(0))->GUID;
    store.SetClientIndex(1);
    store.UpdateAgentReference(QStringLiteral("SMITH"), QStringLiteral("Jones"), QStringLiteral("999"),
                               QStringLiteral("\"1 Street\",Town"), QStringLiteral("note"));
    EXPECT_EQ(ClientAt(0), QStringLiteral("Jones"));
    EXPECT_EQ(ClientAt(1), QStringLiteral("Jones"));
    EXPECT_EQ(ClientAt(2), QStringLiteral("smith"));
    EXPECT_EQ(ClientAt(3), QStringLiteral("Other"));
    EXPECT_EQ(ClientAt(4), QString());
    EXPECT_EQ(store.Client()->AgentRef, QStringLiteral("Jones")); // re-read
    QString reference, vrn, address, info, agentGuid;
    ASSERT_TRUE(store.GetAgentDetails(QStringLiteral("jones"), reference, vrn, address, info, agentGuid));
    EXPECT_EQ(QStringList({reference, vrn, address, info, agentGuid}),
              QStringList({QStringLiteral("Jones"), QStringLiteral("999"),
                           QStringLiteral("\"1 Street\",Town"), QStringLiteral("note"), guid}));
    EXPECT_EQ(store.GetToken(TClientIO_Token::ciotAccess), QStringLiteral("tok"));
    EXPECT_EQ(store.GetAgentIndex(QStringLiteral("Smith")), -1);
    EXPECT_EQ(ReadBytes(clientsPath), Lines(store.Clients()));
    EXPECT_EQ(ReadBytes(agentsPath), Lines(store.Agents()));
}

TEST_F(ClientIOTest, AddingAgents)
{
    Load({ClientLine(QStringLiteral("A"))}, {AgentLine(QStringLiteral("Smith & Co"))});
    QFile::remove(agentsPath);
    QFile::remove(clientsPath);
    store.UpdateAgentReference(QString(), QStringLiteral(" \t "), QStringLiteral("1"), {}, {});
    EXPECT_FALSE(QFileInfo::exists(agentsPath)); // nothing saved
    EXPECT_EQ(store.Agents().size(), 1);

    store.UpdateAgentReference(QString(), QStringLiteral("Jones"), QStringLiteral("2"), {}, {});
    EXPECT_EQ(store.Agents().size(), 2);
    EXPECT_EQ(store.GetAgentReferences(), QStringLiteral("\"Smith & Co\",Jones"));
    EXPECT_EQ(ReadBytes(agentsPath), Lines(store.Agents()));
    EXPECT_FALSE(QFileInfo::exists(clientsPath)); // a new agent touches no business
    const auto added = TJSON_Agent::FromJsonString(store.Agents().at(1));
    EXPECT_EQ(added->GUID.size(), 38);
    EXPECT_EQ(added->AccessToken, QString());
}

TEST_F(ClientIOTest, AnAgentWithAnEmptyReferenceNeverCollectsAgentlessBusinesses)
{
    Load({ClientLine(QStringLiteral("A")), ClientLine(QStringLiteral("B"), QStringLiteral("Smith"))},
         {AgentLine(QString()), AgentLine(QStringLiteral("Smith"))});
    store.UpdateAgentReference(QString(), QStringLiteral("Named"), {}, {}, {});
    EXPECT_EQ(ClientAt(0), QString());
    EXPECT_EQ(ClientAt(1), QStringLiteral("Smith"));
    EXPECT_EQ(store.GetAgentReferences(), QStringLiteral("Named,Smith"));
}

TEST_F(ClientIOTest, DeletingAnAgentDetachesItsLiveBusinesses)
{
    Load({ClientLine(QStringLiteral("A"), QStringLiteral("smith"), false, QStringLiteral("own")),
          ClientLine(QStringLiteral("B"), QStringLiteral("Smith"), true),
          ClientLine(QStringLiteral("C"), QStringLiteral("Jones"))},
         {AgentLine(QStringLiteral("Smith"), QStringLiteral("tok")), AgentLine(QStringLiteral("Jones"))});
    store.SetClientIndex(0);
    EXPECT_EQ(store.GetToken(TClientIO_Token::ciotAccess), QStringLiteral("tok"));
    store.DeleteAgent(QStringLiteral("SMITH"));
    EXPECT_EQ(store.Agents().size(), 1);
    EXPECT_EQ(store.GetAgentReferences(), QStringLiteral("Jones"));
    EXPECT_EQ(ClientAt(0), QString());
    EXPECT_EQ(ClientAt(1), QStringLiteral("Smith"));
    EXPECT_EQ(ClientAt(2), QStringLiteral("Jones"));
    EXPECT_EQ(store.GetToken(TClientIO_Token::ciotAccess), QStringLiteral("own")); // its own tokens again
    EXPECT_EQ(ReadBytes(clientsPath), Lines(store.Clients()));
    EXPECT_EQ(ReadBytes(agentsPath), Lines(store.Agents()));

    const QByteArray before = ReadBytes(agentsPath);
    store.DeleteAgent(QStringLiteral("Nobody"));
    EXPECT_EQ(ReadBytes(agentsPath), before);
}

TEST_F(ClientIOTest, LoadingAnotherFolderDropsTheCurrentBusiness)
{
    Load({ClientLine(QStringLiteral("A")), ClientLine(QStringLiteral("B"))}, {});
    store.SetClientIndex(1);
    const QString another = folder + QStringLiteral("/another");
    QDir().mkpath(another);
    TestSession().SetDataFolder(another);
    store.LoadData();
    EXPECT_EQ(store.ClientIndex(), -1);
    EXPECT_EQ(store.Client(), nullptr);
    EXPECT_TRUE(store.Clients().isEmpty());
}

TEST_F(ClientIOTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    WriteBytes(agentsPath, Lines({AgentLine(QStringLiteral("Smith"))}));
    ASSERT_TRUE(QDir().mkpath(clientsPath)); // a folder where the file should be cannot be read
    EXPECT_THROW(store.LoadData(), EQuillonError);
    EXPECT_TRUE(store.Clients().isEmpty());
    try {
        store.AddClient(TJSON_Client());
        ADD_FAILURE() << "saved over an unreadable file";
    } catch (const EQuillonError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Clients.dat"))) << error.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo(clientsPath).isDir());
}

TEST_F(ClientIOTest, AFailedSaveRaisesAndLeavesTheFileWhole)
{
    Load({ClientLine(QStringLiteral("A"))}, {});
    const QByteArray before = ReadBytes(clientsPath);
    TestSession().SetDataFolder(folder + QStringLiteral("/missing/sub"));
    EXPECT_THROW(store.AddClient(TJSON_Client()), EQuillonError);
    TestSession().SetDataFolder(QString());
    EXPECT_THROW(store.SaveClients(), EQuillonError);
    TestSession().SetDataFolder(folder);
    EXPECT_EQ(ReadBytes(clientsPath), before);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("Clients")),
              QStringList({QStringLiteral("Clients.dat")}));
}

// The GUI thread owns the store; a worker (the background refresh) reads the snapshots the owner
// publishes. Every snapshot a worker sees is one the owner saved: whole lines, never fewer than
// before.
TEST_F(ClientIOTest, AWorkerReadsSnapshotsWhileTheOwnerSaves)
{
    Load({ClientLine(QStringLiteral("A"))}, {});
    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    std::atomic<bool> consistent{true};
    std::thread worker([&] {
        qsizetype last = 0;
        while (!done) {
            const std::shared_ptr<const TStoreSnapshot> snapshot = store.Snapshot();
            const qsizetype count = snapshot->Clients.size();
            if (count < last || !snapshot->ClientAt(static_cast<int>(count - 1)))
                consistent = false;
            last = count;
            ++seen;
        }
    });
    for (int i = 0; i < 50; ++i) {
        TJSON_Client business;
        business.SearchRef = QStringLiteral("Business %1").arg(i);
        store.AddClient(business);
    }
    done = true;
    worker.join();
    EXPECT_TRUE(consistent);
    EXPECT_GT(seen.load(), 0);
    EXPECT_EQ(store.Snapshot()->Clients.size(), 51);
    EXPECT_EQ(store.Snapshot()->ClientAt(50)->SearchRef, QStringLiteral("Business 49"));
}

TEST_F(ClientIOTest, OnlyTheOwningThreadChangesTheStore)
{
    Load({ClientLine(QStringLiteral("A"))}, {});
    bool refused = false;
    std::thread worker([&] {
        try {
            store.SaveClients();
        } catch (const EQuillonError&) {
            refused = true;
        }
    });
    worker.join();
    EXPECT_TRUE(refused);
    EXPECT_NO_THROW(store.SaveClients());
}
