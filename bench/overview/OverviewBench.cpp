// The overview of every business, measured as a practice meets it:
//  - Refresh All over N sandbox businesses (default 200) with HMRC's rate limit on at the sandbox:
//    the whole refresh against its floor (requests needed / 3 a second), the first row's wait, the
//    longest time the windows' thread went without handling events, and the requests refused;
//  - opening the window from the kept file with M businesses (default 10,000): the time from
//    asking for the window to the first paint of its table.
// Run on a Release build: bench_overview [--businesses N] [--kept M] [--skip-refresh]

#include "CountingPrompts.h"
#include "SandboxServer.h"
#include "app/Config.h"
#include "app/Prompts.h"
#include "gui/ui/OverviewDialog.h"
#include "records/Session.h"
#include "ui/OverviewRows.h"
#include "ui/OverviewStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

// Notes the first paint of a widget.
class TPaintWatch final : public QObject
{
public:
    // The watch only observes the widget. It does not own it and is not its parent.
    explicit TPaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    // Notes the first Paint event and then passes every event on, so the widget still paints as
    // usual. Once painted is true it stays true.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The longest gap between two turns of the event loop, probed by a timer that asks for every turn.
class TStallProbe
{
public:
    // A timer with a zero interval fires on each turn of the event loop once nothing else is
    // pending, so the time between two firings is how long the loop was busy. A value of zero in
    // m_last means the timer has not fired yet, so the first firing only records its time.
    TStallProbe()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last > 0)
                m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    // Turns nanoseconds into milliseconds: 12,500,000 ns gives 12.5 ms.
    double LongestMs() const { return m_longest / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Returns the number after the named option, never less than 1. The loop stops before the last
// argument, so a name given as the last argument with no value falls back to the default. Both
// "--kept 0" and "--kept abc" give 1, because atoi returns 0 for them.
int Option(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::max(1, std::atoi(argv[i + 1]));
    }
    return fallback;
}

// Matches the name anywhere after the program name, in any position.
bool Flag(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return true;
    }
    return false;
}

void PrepareSession(TSession& ASession, const QString& ARoot)
{
    // The data home is set before the paths are resolved, so each bench passes its own subfolder
    // of the root and gets its own data folder and store.
    qputenv("XDG_DATA_HOME", (ARoot + QStringLiteral("/data")).toUtf8());
    ASession.ResolvePaths();
    QDir().mkpath(ASession.DataFolder());
    ASession.Store().LoadData();
}

int RefreshBench(const QString& ARoot, int ACount)
{
    sandbox::TSandboxServer server((ARoot + QStringLiteral("/sandbox")).toStdString());
    QDir().mkpath(ARoot + QStringLiteral("/sandbox"));
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "sandbox: %s\n", error.c_str());
        return 1;
    }
    // The session reads the sandbox's own config file, so its requests go to the in-process
    // server.
    qputenv("QUILLON_CONFIG", QByteArray::fromStdString(server.ConfigPath()));
    TSession session;
    session.SetCommandLine({QStringLiteral("-sandbox")});
    PrepareSession(session, ARoot + QStringLiteral("/refresh"));
    // Each test organisation gets its own token pair from the sandbox and is stored as a business
    // with those tokens, so every row can be refreshed without being authorised again.
    for (const sandbox::TSandboxService::TBulkUser& made : server.Service().CreateTestOrganisations(ACount)) {
        TJSON_Client business;
        business.SearchRef = QString::fromStdString(made.user.organisationName);
        business.Vrn = QString::fromStdString(made.user.vrn);
        const sandbox::TTokenPair tokens = server.Service().IssueTokens({made.user.vrn});
        business.AccessToken = QString::fromStdString(tokens.accessToken);
        business.RefreshToken = QString::fromStdString(tokens.refreshToken);
        session.Store().AddClient(business);
    }
    // The rate limit is turned on only after the setup calls, and the refusal count is taken at
    // this point. Subtracting it at the end reports only the refusals made during the refresh.
    server.Service().SetRateLimit(sandbox::TRateLimit::kHmrc);
    const int throttledBefore = server.Service().Throttled();

    TOverviewDialog dialog(session, nullptr);
    auto* progress = dialog.findChild<QLabel*>(QStringLiteral("ProgressLabel"));
    auto* table = dialog.findChild<QTableView*>(QStringLiteral("OverviewTable"));
    QElapsedTimer clock;
    qint64 firstRowMs = -1;
    const QString never = QStringLiteral("Never");
    // The last column shows "Never" until its row has been refreshed. On each data change the rows
    // are scanned until one shows something else, and the scan stops for good once the first-row
    // time is set.
    const int refreshedColumn = table->model()->columnCount() - 1;
    QObject::connect(table->model(), &QAbstractItemModel::dataChanged, [&] {
        if (firstRowMs < 0)
            for (int r = 0; r < table->model()->rowCount(); ++r)
                if (table->model()->index(r, refreshedColumn).data().toString() != never) {
                    firstRowMs = clock.elapsed();
                    break;
                }
    });
    dialog.show();
    // Opening starts the refresh of every row older than the age setting: all of them.
    clock.start();
    // The probe starts after the window is shown, so the longest gap covers the refresh and not
    // the building of the window.
    TStallProbe probe;
    // Each wait returns after at most 50 ms, so the label is checked again even when no events
    // arrive. The loop ends on either of the label's final texts.
    while (!progress->text().startsWith(QLatin1String("Refreshed")) &&
           !progress->text().startsWith(QLatin1String("Cancelled")))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double totalSeconds = clock.elapsed() / 1000.0;
    const int requests = static_cast<int>(session.Limiter().Rate().requests);
    // The floor is four requests per business divided by the limiter's rate. For example, 200
    // businesses make 800 requests; at 3 a second the floor is 266.7 s, so a 280 s refresh prints
    // 1.050 x.
    const double floorSeconds = ACount * 4 / static_cast<double>(requests);
    std::printf("refresh of %d businesses (%d requests)\n", ACount, ACount * 4);
    std::printf("  whole refresh        %.1f s (floor %.1f s, %.3f x)\n", totalSeconds, floorSeconds,
                totalSeconds / floorSeconds);
    // Prints -1 if no row ever left "Never".
    std::printf("  first row            %lld ms\n", static_cast<long long>(firstRowMs));
    std::printf("  longest event gap    %.1f ms\n", probe.LongestMs());
    std::printf("  refused for the rate %d\n", server.Service().Throttled() - throttledBefore);
    std::printf("  %s\n", qUtf8Printable(progress->text()));
    return 0;
}

int OpenBench(const QString& ARoot, int ACount)
{
    TSession session;
    PrepareSession(session, ARoot + QStringLiteral("/open"));
    TOverviewRecords kept;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList lines;
    for (int i = 0; i < ACount; ++i) {
        TJSON_Client business;
        // Names are padded to five digits, so their text order is their number order: 42 becomes
        // "Business 00042 Ltd".
        business.SearchRef = QStringLiteral("Business %1 Ltd").arg(i, 5, 10, QLatin1Char('0'));
        business.Vrn = QString::number(100000000 + i);
        business.AccessToken = QStringLiteral("access");
        business.RefreshToken = QStringLiteral("refresh");
        lines << business.ToJsonString();
        TOverviewRecord record;
        record.Vrn = business.Vrn;
        record.Authority = OverviewAuthority::Granted;
        // The due date of the next open period moves back by i % 60 days, so the urgency sort gets
        // 60 different keys. The amount gives, for example, "861.23" for i = 123.
        record.NextOpen = {QStringLiteral("26A%1").arg(i % 4),
                           QDate(2026, 9, 1),
                           QDate(2026, 11, 30),
                           QDate(2027, 1, 7).addDays(-(i % 60)),
                           {}};
        record.LastFiled = {QStringLiteral("26A0"), QDate(2026, 6, 1), QDate(2026, 8, 31), QDate(2026, 10, 7),
                            QDate(2026, 10, 1)};
        record.OverdueCount = QString::number(i % 3 == 0 ? 1 : 0);
        record.Outstanding = QStringLiteral("%1.%2").arg(i * 7 % 5000).arg(i % 100, 2, 10, QLatin1Char('0'));
        record.EarliestDue = QDate(2026, 12, 1).addDays(i % 40);
        record.PointsActive = QString::number(i % 5);
        record.PointsThreshold = QStringLiteral("4");
        record.SetRefreshedAt(now.addSecs(-600)); // younger than the age setting: nothing is sent
        kept.insert(record.Vrn, record);
    }
    QFile file(session.DataFolder() + QStringLiteral("/Clients.dat"));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(file.fileName()));
        return 1;
    }
    // Lines are joined with CRLF and the last line ends with one too. The file is written before
    // LoadData so the store reads every business from it.
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    file.close();
    session.Store().LoadData();
    // The kept file covers every business and is younger than the age setting, so opening the
    // window reads it rather than sending anything.
    if (!WriteOverview(OverviewFilePath(session), kept)) {
        std::fprintf(stderr, "cannot write the kept file\n");
        return 1;
    }

    // Where the time goes: the kept file, the rows, their order.
    QElapsedTimer part;
    part.start();
    const TOverviewRecords read = ReadOverview(OverviewFilePath(session));
    // restart returns the time since the last start and starts again, so each figure covers only
    // its own step.
    const qint64 readMs = part.restart();
    QList<TOverviewRow> rows =
        BuildOverviewRows(*session.Store().Snapshot(), read, QDate::currentDate(), now);
    const qint64 rowsMs = part.restart();
    SortByUrgency(rows);
    const qint64 sortMs = part.elapsed();

    QElapsedTimer clock;
    clock.start();
    TOverviewDialog dialog(session, nullptr);
    // The time taken by the constructor alone, before the window is shown or painted.
    const qint64 built = clock.elapsed();
    auto* table = dialog.findChild<QTableView*>(QStringLiteral("OverviewTable"));
    TPaintWatch watch(table->viewport());
    dialog.show();
    // The 10 s cap keeps a table that never paints from hanging the run; in that case the
    // first-paint figure reads about 10000.
    while (!watch.painted && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const qint64 painted = clock.elapsed();
    std::printf("open from the kept file with %d businesses\n", ACount);
    std::printf("  kept file read       %lld ms\n", static_cast<long long>(readMs));
    std::printf("  rows made            %lld ms\n", static_cast<long long>(rowsMs));
    std::printf("  rows ordered         %lld ms\n", static_cast<long long>(sortMs));
    std::printf("  window made          %lld ms\n", static_cast<long long>(built));
    std::printf("  first paint          %lld ms\n", static_cast<long long>(painted));
    std::printf("  rows                 %d\n", table->model()->rowCount());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", QByteArray(root.path().toUtf8() + "/config"));
    QApplication app(argc, argv);
    TCountingPrompts prompts;
    SetPromptHandler(&prompts);
    // The open bench runs first. The refresh runs only if the open bench succeeded and was not
    // skipped. Both use the same root, with their data in the /open and /refresh subfolders.
    int status = OpenBench(root.path(), Option(argc, argv, "--kept", 10000));
    if (status == 0 && !Flag(argc, argv, "--skip-refresh"))
        status = RefreshBench(root.path(), Option(argc, argv, "--businesses", 200));
    // Any prompt shown makes the run fail, even when both benches succeeded.
    if (prompts.shown > 0) {
        std::fprintf(stderr, "%d prompts were shown\n", prompts.shown);
        return 1;
    }
    return status;
}
