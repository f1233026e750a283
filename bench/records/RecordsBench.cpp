// Times the business store on a large data folder against RapidJSON parsing the same lines.
// Run on a Release build: bench_records [businesses] [agents] [rounds]

#include "app/Global.h"
#include "app/IniAccess.h"
#include "platform/SafeFile.h"
#include "records/Session.h"
#include "text/CommaText.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <vector>

namespace {

// Makes the same hex text for the same seed every time, so runs can be compared. Each turn mixes
// the state and appends its low 32 bits in hex: up to 8 digits, fewer when the leading ones are
// zero. The text is then cut to the length asked for.
QString Hex(quint64 seed, int length)
{
    QString text;
    quint64 x = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    while (text.size() < length) {
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        text.append(QString::number(x & 0xFFFFFFFF, 16));
    }
    return text.left(length);
}

QString AgentName(int i)
{
    // AgentName(7) gives "Agent 007 & Partners". BusinessLine uses this same text as the agent
    // reference, so a business and its agent match.
    return QStringLiteral("Agent %1 & Partners").arg(i, 3, 10, QLatin1Char('0'));
}

QString BusinessLine(int i, int agents)
{
    // The fields vary with the index. Every 7th name gets non-ASCII symbols. Every 3rd business
    // uses agent i % agents instead of its own tokens. Each index with i % 20 == 19 is deleted. A
    // business has i % 9 receipts, from 0 to 8. For i = 21: symbols, agent 21, 3 receipts, not
    // deleted.
    TJSON_Client client;
    client.SearchRef = QStringLiteral("Business %1 Ltd").arg(i, 5, 10, QLatin1Char('0'));
    if (i % 7 == 0)
        client.SearchRef += QStringLiteral(" £/€");
    client.Vrn = QString::number(100000000 + i * 37);
    client.Address = ToCommaText({QStringLiteral("%1 High Street").arg(i % 300 + 1),
                                  QStringLiteral("Anytown"), QStringLiteral("AB%1 2CD").arg(i % 90 + 10)});
    client.AdditionalInfo = ToCommaText({QStringLiteral("Quarterly returns"), QStringLiteral("Contact: Jo")});
    if (i % 3 == 0) {
        client.AgentRef = AgentName(i % agents);
    } else {
        client.AccessToken = Hex(i, 32);
        client.RefreshToken = Hex(i + 7, 32);
    }
    client.Deleted = i % 20 == 19;
    QString* boxes[] = {&client.Excel1, &client.Excel2, &client.Excel3, &client.Excel4, &client.Excel5,
                        &client.Excel6, &client.Excel7, &client.Excel8, &client.Excel9};
    for (int b = 0; b < 9; ++b)
        *boxes[b] = QStringLiteral("VAT Return|C%1").arg(b + 4);
    for (int r = 0; r < i % 9; ++r) {
        // The period key comes from the receipt number: r / 4 moves the year on and r % 4 + 1
        // gives the quarter. For r = 5 this gives "19A2".
        client.AddSubmissionReceipt(Hex(i * 10 + r, 12), Hex(i * 10 + r + 1, 12), QStringLiteral("DD"),
                                    QStringLiteral("%1A%2").arg(18 + r / 4).arg(r % 4 + 1),
                                    QStringLiteral("2024-0%1-07T12:20:27Z").arg(r % 9 + 1),
                                    Hex(i * 10 + r + 2, 36),
                                    QStringLiteral("2024-0%1-07T12:20:27.000Z").arg(r % 9 + 1));
    }
    return client.ToJsonString();
}

QString AgentLine(int i)
{
    TJSON_Agent agent;
    agent.Reference = AgentName(i);
    agent.Vrn = QString::number(900000000 + i);
    agent.Address = ToCommaText({QStringLiteral("%1 Agent Road").arg(i), QStringLiteral("Bigtown")});
    agent.AccessToken = Hex(i + 100000, 32);
    agent.RefreshToken = Hex(i + 200000, 32);
    return agent.ToJsonString();
}

// best is the fastest round and median the middle one, both in milliseconds.
struct Timing
{
    double best = 0;
    double median = 0;
};

Timing Measure(int rounds, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // With the default 7 rounds, the median is the element at index 3 of the sorted times.
    return {times.front(), times[times.size() / 2]};
}

void Report(const char* what, const Timing& timing)
{
    std::printf("  %-46s best %9.3f ms   median %9.3f ms\n", what, timing.best, timing.median);
}

// Counts the events so that the parse cannot be optimised away.
struct CountingHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CountingHandler>
{
    size_t events = 0;
    // BaseReaderHandler sends every parse event to Default, so each event is counted and returning
    // true lets the parse go on.
    bool Default()
    {
        ++events;
        return true;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int businesses = args.size() > 1 ? args.at(1).toInt() : 10000;
    const int agents = args.size() > 2 ? args.at(2).toInt() : 200;
    const int rounds = args.size() > 3 ? args.at(3).toInt() : 7;

    QTemporaryDir root;
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.path()));
    TSession session;
    session.ResolvePaths();
    QDir().mkpath(session.DataFolder());

    QStringList clientLines;
    for (int i = 0; i < businesses; ++i)
        clientLines.append(BusinessLine(i, agents));
    QStringList agentLines;
    for (int i = 0; i < agents; ++i)
        agentLines.append(AgentLine(i));
    // Both files are built in memory and written before the store exists, so its first load reads
    // them from the data folder.
    const QByteArray clientsFile = JoinDataLines(clientLines).toUtf8();
    const QByteArray agentsFile = JoinDataLines(agentLines).toUtf8();
    WriteFileAtomically(session.DataFolder() + QStringLiteral("/Clients.dat"), clientsFile);
    WriteFileAtomically(session.DataFolder() + QStringLiteral("/Agents.dat"), agentsFile);
    std::printf("Data folder: %d businesses (%.2f MB), %d agents (%.1f KB), %d rounds\n", businesses,
                clientsFile.size() / 1048576.0, agents, agentsFile.size() / 1024.0, rounds);

    TClientIO store(session);
    // The one-time agent upgrade, then every later start.
    const Timing upgrade = Measure(1, [&] {
        // The AgentsUpgraded flag is cleared in the ini file before the load, so this single round
        // runs the one-time upgrade path.
        IniWriteBool(session.Paths().AppIniFile, IniSection, QStringLiteral("AgentsUpgraded"), false, false);
        store.LoadData();
    });
    const Timing load = Measure(rounds, [&] { store.LoadData(); });
    size_t listed = 0;
    // The count is kept outside the lambda so the listing's result is used.
    const Timing refresh = Measure(rounds, [&] { listed = static_cast<size_t>(store.ListClients().size()); });
    // For comparison: every line read into a whole business record.
    size_t whole = 0;
    const Timing records = Measure(rounds, [&] {
        whole = 0;
        for (const QString& line : store.Clients()) {
            // Counts the records that parse and are not deleted. With 10,000 businesses, 500 are
            // marked deleted, so 9,500 if every line parses.
            const auto client = TJSON_Client::FromJsonString(line);
            whole += client && !client->Deleted ? 1 : 0;
        }
    });

    // The worst cases: a business near the end whose agent is the last agent line.
    int agented = businesses - 1;
    // Walks back to the last index that is a multiple of 3, which is a business with an agent.
    // With 10,000 businesses this is 9999, whose agent 9999 % 200 = 199 is the last agent line.
    while (agented > 0 && agented % 3 != 0)
        --agented;
    // With the default 10,000 this is 9998. It is not a multiple of 3, so it holds its own tokens.
    const int own = businesses - 2;
    store.SetClientIndex(agented);
    const Timing agentTokens = Measure(rounds, [&] { store.UpdateTokens(Hex(1, 32), Hex(2, 32)); });
    store.SetClientIndex(own);
    const Timing ownTokens = Measure(rounds, [&] { store.UpdateTokens(Hex(3, 32), Hex(4, 32)); });
    // This runs against the business selected last, the one with its own tokens.
    const Timing receipt = Measure(rounds, [&] {
        store.AddSubmissionReceipt(QStringLiteral("XM002610011594"), QStringLiteral("256660290587"),
                                   QStringLiteral("DD"), QStringLiteral("24A1"),
                                   QStringLiteral("2024-07-07T12:20:27Z"), Hex(9, 36),
                                   QStringLiteral("2024-07-07T12:20:27.000Z"));
    });

    // RapidJSON alone on the same lines, already in memory as UTF-8.
    std::vector<QByteArray> utf8Lines;
    // Both files' lines are turned into UTF-8 once, outside the timing, so only the parsing is
    // measured.
    for (const QString& line : store.Clients() + store.Agents())
        utf8Lines.push_back(line.toUtf8());
    size_t events = 0;
    const Timing rawSax = Measure(rounds, [&] {
        for (const QByteArray& line : utf8Lines) {
            CountingHandler handler;
            rapidjson::Reader reader;
            rapidjson::StringStream stream(line.constData());
            // constData of a QByteArray ends in a null, which StringStream needs to find the end
            // of the line. Numbers are kept as strings in both parses.
            reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, handler);
            // The total adds up over every round, so the parse's result is always used.
            events += handler.events;
        }
    });
    size_t members = 0;
    const Timing rawDom = Measure(rounds, [&] {
        for (const QByteArray& line : utf8Lines) {
            rapidjson::Document document;
            document.Parse<rapidjson::kParseNumbersAsStringsFlag>(line.constData(),
                                                                  static_cast<size_t>(line.size()));
            members += document.IsObject() ? document.MemberCount() : 0;
        }
    });

    std::printf("Business store:\n");
    Report("LoadData, first start (agent upgrade)", upgrade);
    Report("LoadData", load);
    Report("list refresh (ListClients, every line)", refresh);
    Report("every business line into a whole record", records);
    Report("UpdateTokens, business of the last agent", agentTokens);
    Report("UpdateTokens, business's own tokens", ownTokens);
    Report("AddSubmissionReceipt with its save", receipt);
    std::printf("RapidJSON alone, every line of both files:\n");
    Report("SAX Reader, counting handler", rawSax);
    Report("Document (DOM) parse", rawDom);
    // For example, 40 ms for load and listing against a 10 ms SAX parse prints 4.00x.
    const double ours = load.median + refresh.median;
    std::printf("LoadData + list refresh = %.3f ms: %.2fx the SAX parse, %.2fx the DOM parse (target 3x)\n",
                ours, ours / rawSax.median, ours / rawDom.median);
    std::printf("(%zu businesses listed, %zu whole records, %zu parse events, %zu members)\n", listed, whole,
                events, members);
    return 0;
}
