// The overview's rows from the store and the kept file: their texts, urgency order, filters, CSV
// export and the reminder line, with today and the time given.

#include "ui/OverviewRows.h"

#include "support/QStringPrinting.h"

#include <gtest/gtest.h>

namespace {

// A fixed day and a noon UTC time make the days left, ages and CSV timestamps below exact.
const QDate kToday(2026, 12, 14);
const QDateTime kNow(kToday, QTime(12, 0), Qt::UTC);

// When tokens is false, or agent is non-empty, the client gets no tokens of its own. A deleted
// business still goes into the store.
struct TBusiness
{
    const char* name;
    const char* vrn;
    const char* agent = "";
    bool tokens = true;
    QDate granted = {};
    bool deleted = false;
};

// Adds the clients in the given order as JSON, giving own tokens and a grant date only to those
// with tokens and no agent. It always adds one agent, "Smith & Co", with tokens, so a client
// naming any other agent has no matching agent entry.
TStoreSnapshot Store(std::initializer_list<TBusiness> businesses)
{
    TStoreSnapshot store;
    for (const TBusiness& b : businesses) {
        TJSON_Client client;
        client.SearchRef = QString::fromUtf8(b.name);
        client.Vrn = QString::fromUtf8(b.vrn);
        client.AgentRef = QString::fromUtf8(b.agent);
        client.Deleted = b.deleted;
        if (b.tokens && client.AgentRef.isEmpty()) {
            client.AccessToken = QStringLiteral("access");
            client.RefreshToken = QStringLiteral("refresh");
            client.AuthorityGranted = b.granted;
        }
        store.Clients << client.ToJsonString();
    }
    TJSON_Agent agent;
    agent.Reference = QStringLiteral("Smith & Co");
    agent.AccessToken = QStringLiteral("agent-access");
    agent.RefreshToken = QStringLiteral("agent-refresh");
    // The expected texts show authority lasting 18 months from the grant date, so this agent's
    // lapses 18 days after kToday.
    agent.AuthorityGranted = QDate(2025, 7, 1); // lapses 2027-01-01, within 30 days
    store.Agents << agent.ToJsonString();
    return store;
}

// Sets only the VRN, granted authority and refresh time, leaving every other column empty.
TOverviewRecord Kept(const char* vrn, const QDateTime& refreshed)
{
    TOverviewRecord r;
    r.Vrn = QString::fromUtf8(vrn);
    r.Authority = OverviewAuthority::Granted;
    r.SetRefreshedAt(refreshed);
    return r;
}

// Five businesses in every state the columns tell apart, and a deleted one.
TStoreSnapshot MixedStore()
{
    return Store({
        {"Alpha Ltd", "100000001", "", true, QDate(2026, 1, 10)},
        {"Bravo, \"the\" Bakers", "100000002", "Smith & Co"},
        {"Charlie Zoë", "100000003", "", false},
        {"Delta", "100000004", "", true, {}, true},
        {"Echo", "100000005"},
        {"Foxtrot", "100000006", "Gone Agent"},
    });
}

TOverviewRecords MixedKept()
{
    TOverviewRecords kept;
    // Refreshed 90 seconds before noon, so the age reads "1 minute ago" and the CSV time reads
    // 11:58:30Z. A due date of 2026-12-20 is 6 days after kToday.
    TOverviewRecord alpha = Kept("100000001", kNow.addSecs(-90));
    alpha.NextOpen = {
        QStringLiteral("26A3"), QDate(2026, 8, 1), QDate(2026, 10, 31), QDate(2026, 12, 20), {}};
    alpha.LastFiled = {QStringLiteral("26A2"), QDate(2026, 5, 1), QDate(2026, 7, 31), QDate(2026, 9, 7),
                       QDate(2026, 9, 1)};
    alpha.Outstanding = QStringLiteral("100.00");
    alpha.EarliestDue = QDate(2026, 12, 1);
    alpha.PointsActive = QStringLiteral("2");
    alpha.PointsThreshold = QStringLiteral("4");
    kept.insert(alpha.Vrn, alpha);

    TOverviewRecord bravo = Kept("100000002", kNow.addSecs(-2 * 86400));
    // Due 2026-12-07, which is 7 days before kToday, so Days left is -7. The earliest due is
    // shown, but with "0.00" outstanding nothing counts as unpaid.
    bravo.NextOpen = {QStringLiteral("26A1"), QDate(2026, 8, 1), QDate(2026, 10, 31), QDate(2026, 12, 7), {}};
    bravo.OverdueCount = QStringLiteral("2");
    bravo.Outstanding = QStringLiteral("0.00");
    bravo.EarliestDue = QDate(2026, 1, 1);
    kept.insert(bravo.Vrn, bravo);

    // Refreshed 3 hours and 5 seconds ago, so the age reads "3 hours ago". The kept refusal
    // outweighs the tokens Echo holds in the store.
    TOverviewRecord echo = Kept("100000005", kNow.addSecs(-3 * 3600 - 5));
    echo.Authority = OverviewAuthority::Refused;
    echo.ErrorCode = QStringLiteral("INVALID_CREDENTIALS");
    echo.ErrorMessage = QStringLiteral("Invalid Authentication information provided");
    kept.insert(echo.Vrn, echo);

    // The deleted business's record is kept but shows no row.
    kept.insert(QStringLiteral("100000004"), Kept("100000004", kNow));
    return kept;
}

QStringList Names(const QList<TOverviewRow>& rows)
{
    QStringList names;
    for (const TOverviewRow& row : rows)
        names << row.Name;
    return names;
}

} // namespace

TEST(OverviewRows, EachBusinessShowsWhatWasLearnt)
{
    // Rows follow store order and skip deleted Delta, even though Delta has a kept record.
    const QList<TOverviewRow> rows = BuildOverviewRows(MixedStore(), MixedKept(), kToday, kNow);
    // Charlie (no tokens) and Foxtrot (agent not in the store) have no kept record, so they read
    // "None" and "Never". Period end and Last filed are the obligations' end dates, and Points
    // reads as active of threshold.
    const QList<QStringList> expected = {
        {"Alpha Ltd", "100000001", "", "Granted 2026-01-10", "2026-10-31", "2026-12-20", "6", "",
         "2026-07-31", "2026-09-01", "100.00", "2026-12-01", "2 of 4", "1 minute ago"},
        {"Bravo, \"the\" Bakers", "100000002", "Smith & Co", "Lapses 2027-01-01", "2026-10-31", "2026-12-07",
         "-7", "2", "", "", "0.00", "2026-01-01", "", "2 days ago"},
        {"Charlie Zoë", "100000003", "", "None", "", "", "", "", "", "", "", "", "", "Never"},
        {"Echo", "100000005", "", "Refused at last refresh", "", "", "", "", "", "", "", "", "",
         "3 hours ago"},
        {"Foxtrot", "100000006", "Gone Agent", "None", "", "", "", "", "", "", "", "", "", "Never"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(OverviewRowTexts(rows[i]), expected[i]) << i;
        EXPECT_EQ(OverviewRowTexts(rows[i]).size(), OverviewColumnTitles().size());
    }
    // Delta sits at store position 3, so the index counts deleted businesses too.
    EXPECT_EQ(rows[3].Index, 4) << "the position in the store, past the deleted business";
    EXPECT_EQ(rows[3].Error,
              QStringLiteral("INVALID_CREDENTIALS: Invalid Authentication information provided"));
    // Only Alpha, granted with no lapse near, needs no action. Bravo's agent lapses within 30
    // days, Charlie and Foxtrot have no authority, and Echo was refused.
    const bool needsAction[] = {false, true, true, true, true};
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].AuthorityNeedsAction, needsAction[i]) << i;
    // Alpha owes 100.00 with an earliest due of 2026-12-01, before kToday.
    EXPECT_TRUE(rows[0].UnpaidPastDue(kToday));
    EXPECT_FALSE(rows[1].UnpaidPastDue(kToday)) << "nothing outstanding";
}

TEST(OverviewRows, AuthorityText)
{
    struct TCase
    {
        QDate granted;
        QString keptAuthority;
        QDateTime refreshed;
        const char* text;
    };
    // Worked: 2025-07-13 plus 18 months is 2027-01-13, exactly 30 days after kToday, and counts as
    // lapsing. A day later falls outside, and 2026-12-01 has already passed. In the last case, a
    // grant dated after the refused refresh replaces the refusal.
    const TCase cases[] = {
        {QDate(2026, 1, 10), OverviewAuthority::Granted, kNow, "Granted 2026-01-10"},
        {QDate(2025, 7, 13), {}, {}, "Lapses 2027-01-13"},  // in exactly 30 days
        {QDate(2025, 7, 14), {}, {}, "Granted 2025-07-14"}, // in 31 days
        {QDate(2025, 6, 1), {}, {}, "Lapsed 2026-12-01"},   // already gone
        {{}, {}, {}, "Granted"},                            // older record without the date
        {QDate(2026, 1, 10), OverviewAuthority::Refused, kNow, "Refused at last refresh"},
        // Granted again after the refused refresh.
        {QDate(2026, 12, 14), OverviewAuthority::Refused, kNow.addDays(-1), "Granted 2026-12-14"},
    };
    for (const TCase& c : cases) {
        TOverviewRecords kept;
        // Cases without a kept authority get no kept record at all, so the text comes from the
        // store's grant date alone.
        if (!c.keptAuthority.isEmpty()) {
            TOverviewRecord r = Kept("100000009", c.refreshed);
            r.Authority = c.keptAuthority;
            kept.insert(r.Vrn, r);
        }
        const QList<TOverviewRow> rows =
            BuildOverviewRows(Store({{"Golf", "100000009", "", true, c.granted}}), kept, kToday, kNow);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].Authority, QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(OverviewRows, UrgencyOrderPutsOverdueThenDueSoonestThenNeverRefreshed)
{
    QList<TOverviewRow> rows = BuildOverviewRows(MixedStore(), MixedKept(), kToday, kNow);
    // A second overdue business, overdue for longer, and one due later than Alpha.
    TOverviewRow older = rows[1];
    older.Name = QStringLiteral("Zulu");
    older.Due = QDate(2026, 11, 7);
    TOverviewRow later = rows[0];
    later.Name = QStringLiteral("Aardvark");
    later.Due = QDate(2027, 1, 7);
    rows << later << older;
    SortByUrgency(rows);
    // Overdue rows come first, earliest due first (Zulu 2026-11-07 before Bravo 2026-12-07).
    // Upcoming rows follow by due date (Alpha, then Aardvark). Then comes Echo, refreshed but with
    // no due date, and last the rows that were never refreshed.
    EXPECT_EQ(Names(rows), QStringList({"Zulu", "Bravo, \"the\" Bakers", "Alpha Ltd", "Aardvark", "Echo",
                                        "Charlie Zoë", "Foxtrot"}));
}

TEST(OverviewRows, AnyColumnSortsByValueWithEmptyCellsLast)
{
    QList<TOverviewRow> rows = BuildOverviewRows(MixedStore(), MixedKept(), kToday, kNow);
    // Amounts by value, not as text: 9.50 before 100.00 before 1000.
    rows[2].Outstanding = QStringLiteral("1000");
    rows[4].Outstanding = QStringLiteral("9.5");
    const auto sorted = [&](int column, bool ascending) {
        QList<TOverviewRow> copy = rows;
        // stable_sort keeps rows that compare equal, such as the three with no due date, in their
        // built order, and the expected lists rely on that.
        std::stable_sort(copy.begin(), copy.end(), [&](const TOverviewRow& a, const TOverviewRow& b) {
            return OverviewRowLess(a, b, column, ascending);
        });
        return Names(copy);
    };
    const QStringList titles = OverviewColumnTitles();
    struct TCase
    {
        const char* column;
        bool ascending;
        QStringList names;
    };
    // Empty cells go last in both directions: Echo ends both Outstanding lists. For Refreshed
    // descending, the newest come first (Alpha 90 s, Echo 3 h, Bravo 2 days) and the
    // never-refreshed rows come last.
    const TCase cases[] = {
        {"Name", true, {"Alpha Ltd", "Bravo, \"the\" Bakers", "Charlie Zoë", "Echo", "Foxtrot"}},
        {"Due", true, {"Bravo, \"the\" Bakers", "Alpha Ltd", "Charlie Zoë", "Echo", "Foxtrot"}},
        {"Due", false, {"Alpha Ltd", "Bravo, \"the\" Bakers", "Charlie Zoë", "Echo", "Foxtrot"}},
        {"Outstanding", true, {"Bravo, \"the\" Bakers", "Foxtrot", "Alpha Ltd", "Charlie Zoë", "Echo"}},
        {"Outstanding", false, {"Charlie Zoë", "Alpha Ltd", "Foxtrot", "Bravo, \"the\" Bakers", "Echo"}},
        {"Days left", true, {"Bravo, \"the\" Bakers", "Alpha Ltd", "Charlie Zoë", "Echo", "Foxtrot"}},
        {"Refreshed", false, {"Alpha Ltd", "Echo", "Bravo, \"the\" Bakers", "Charlie Zoë", "Foxtrot"}},
    };
    for (const TCase& c : cases) {
        // Each column is found by its title, so the cases do not depend on column positions.
        const int column = static_cast<int>(titles.indexOf(QString::fromUtf8(c.column)));
        EXPECT_EQ(sorted(column, c.ascending), c.names) << c.column << (c.ascending ? " up" : " down");
    }
}

TEST(OverviewRows, StaleRowsAndTheAgeSetting)
{
    TOverviewRow row;
    // A default row has no refresh time, and that counts as stale under any limit.
    EXPECT_TRUE(OverviewRowStale(row, kNow, 12)) << "never refreshed";
    row.Refreshed = kNow.addSecs(-11 * 3600);
    // An age of 11 hours is fresh under a 12-hour limit but stale under an 11-hour one, so an age
    // equal to the limit counts as stale.
    EXPECT_FALSE(OverviewRowStale(row, kNow, 12));
    EXPECT_TRUE(OverviewRowStale(row, kNow, 11));
    // Opening refreshes the stale rows with authority only.
    const QList<TOverviewRow> rows = BuildOverviewRows(MixedStore(), {}, kToday, kNow);
    QList<int> withAuthority;
    for (const TOverviewRow& each : rows) {
        if (each.Authority != QLatin1String("None"))
            withAuthority << each.Index;
    }
    // These two checks make sure the store mixes rows with and without authority, so the authority
    // filter really has something to drop.
    ASSERT_FALSE(withAuthority.isEmpty());
    ASSERT_LT(withAuthority.size(), rows.size());
    EXPECT_EQ(StaleOverviewIndexes(rows, kNow, 12), withAuthority);
    // The setting is trimmed, so " 48 " reads as 48. Empty, zero, negative, non-numeric and 100000
    // all give 12 hours.
    for (const auto& [setting, hours] :
         {std::pair{"", 12}, {"3", 3}, {" 48 ", 48}, {"0", 12}, {"-2", 12}, {"x", 12}, {"100000", 12}})
        EXPECT_EQ(OverviewMaxAgeHours(QString::fromLatin1(setting)), hours) << setting;
}

TEST(OverviewRows, FilterByTextAndAgent)
{
    const QList<TOverviewRow> rows = BuildOverviewRows(MixedStore(), MixedKept(), kToday, kNow);
    struct TCase
    {
        QString text;
        std::optional<QString> agent;
        QStringList names;
    };
    // The text is trimmed and matched without case, ë included. "1000 00005" finds only Echo's
    // 100000005, and "00000" is in every VRN. The agent filter ignores case, an empty agent keeps
    // only businesses without one, nullopt keeps all, and a row must match both text and agent.
    const TCase cases[] = {
        {"", std::nullopt, {"Alpha Ltd", "Bravo, \"the\" Bakers", "Charlie Zoë", "Echo", "Foxtrot"}},
        {"zoë", std::nullopt, {"Charlie Zoë"}},
        {"  ALPHA ", std::nullopt, {"Alpha Ltd"}},
        {"1000 00005", std::nullopt, {"Echo"}},
        {"00000", std::nullopt, {"Alpha Ltd", "Bravo, \"the\" Bakers", "Charlie Zoë", "Echo", "Foxtrot"}},
        {"", QString("smith & co"), {"Bravo, \"the\" Bakers"}},
        {"", QString(""), {"Alpha Ltd", "Charlie Zoë", "Echo"}},
        {"echo", QString("Smith & Co"), {}},
        {"nothing like it", std::nullopt, {}},
    };
    for (const TCase& c : cases) {
        QList<TOverviewRow> left;
        for (const TOverviewRow& row : rows) {
            if (RowMatches(row, c.text, c.agent))
                left << row;
        }
        EXPECT_EQ(Names(left), c.names)
            << qPrintable(c.text) << " / " << qPrintable(c.agent.value_or(QStringLiteral("(all)")));
    }
}

TEST(OverviewRows, CsvExportByteForByte)
{
    QList<TOverviewRow> rows = BuildOverviewRows(MixedStore(), MixedKept(), kToday, kNow);
    // The newline forces this name into quotes in the CSV.
    rows[2].Name = QStringLiteral("Charlie Zoë\nsecond line");
    // Each line ends in CRLF. Fields holding a comma, quote or newline are quoted, with inner
    // quotes doubled, and text is UTF-8. Refreshed is written as a UTC timestamp, not an age, and
    // is left empty when never refreshed.
    const QByteArray expected =
        "Name,VAT number,Agent,Authority,Period end,Due,Days left,Overdue,Last filed,Received,Outstanding,"
        "Earliest due,Points,Refreshed\r\n"
        "Alpha Ltd,100000001,,Granted 2026-01-10,2026-10-31,2026-12-20,6,,2026-07-31,2026-09-01,100.00,"
        "2026-12-01,2 of 4,2026-12-14T11:58:30Z\r\n"
        "\"Bravo, \"\"the\"\" Bakers\",100000002,Smith & Co,Lapses 2027-01-01,2026-10-31,2026-12-07,-7,2,,,"
        "0.00,2026-01-01,,2026-12-12T12:00:00Z\r\n"
        "\"Charlie Zo\xc3\xab\nsecond line\",100000003,,None,,,,,,,,,,\r\n"
        "Echo,100000005,,Refused at last refresh,,,,,,,,,,2026-12-14T08:59:55Z\r\n"
        "Foxtrot,100000006,Gone Agent,None,,,,,,,,,,\r\n";
    EXPECT_EQ(OverviewCsv(rows), expected);
    // With no rows, the CSV is the heading line and its CRLF alone.
    EXPECT_EQ(OverviewCsv({}), expected.left(expected.indexOf("\r\n") + 2)) << "the heading alone";
}

TEST(OverviewRows, ReminderSummary)
{
    // Builds a row holding only the four fields the summary reads.
    const auto row = [](std::optional<int> daysLeft, int overdue, const char* outstanding,
                        QDate earliestDue) {
        TOverviewRow r;
        r.DaysLeft = daysLeft;
        r.OverdueCount = overdue;
        r.Outstanding = QString::fromUtf8(outstanding);
        r.EarliestDue = earliestDue;
        return r;
    };
    const QDate past = kToday.addDays(-1);
    struct TCase
    {
        QList<TOverviewRow> rows;
        const char* text;
    };
    // Days left from 0 to 7 count as due within 7 days, but 8 does not. A negative value adds only
    // its overdue count (1 + 3 gives 4). Unpaid needs an amount above zero and an earliest due
    // before today, so due today, "0.00" and "-20.00" do not count. Parts are joined by ", " and
    // end in a full stop, and no rows give an empty text.
    const TCase cases[] = {
        {{}, ""},
        {{row(8, 0, "", {}), row({}, 0, "5.00", kToday)}, ""}, // due in 8 days; unpaid but due today
        {{row(0, 0, "", {}), row(7, 0, "", {})}, "2 returns due within 7 days."},
        {{row(-3, 2, "", {})}, "2 returns overdue."},
        {{row(3, 0, "0.00", past), row({}, 0, "-20.00", past), row({}, 0, "0.01", past)},
         "1 return due within 7 days, 1 business with VAT unpaid past its due date."},
        {{row(1, 0, "", {}), row(-1, 1, "12.00", past), row(-9, 3, "1.00", past)},
         "1 return due within 7 days, 4 returns overdue, 2 businesses with VAT unpaid past its due date."},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ReminderSummary(c.rows, kToday), QString::fromUtf8(c.text)) << c.text;
}

TEST(OverviewRows, RefreshedAge)
{
    // Ages round down to whole units: 59 s is under a minute, 3599 s is 59 minutes and 86399 s is
    // 23 hours. A refresh 30 s in the future also reads as under a minute.
    const std::pair<qint64, const char*> cases[] = {
        {0, "Under a minute ago"}, {59, "Under a minute ago"},  {60, "1 minute ago"},
        {3599, "59 minutes ago"},  {3600, "1 hour ago"},        {86399, "23 hours ago"},
        {86400, "1 day ago"},      {10 * 86400, "10 days ago"}, {-30, "Under a minute ago"},
    };
    for (const auto& [seconds, text] : cases) {
        TOverviewRecords kept;
        kept.insert(QStringLiteral("100000009"), Kept("100000009", kNow.addSecs(-seconds)));
        const QList<TOverviewRow> rows =
            BuildOverviewRows(Store({{"Golf", "100000009"}}), kept, kToday, kNow);
        EXPECT_EQ(rows[0].RefreshedAge, QString::fromUtf8(text)) << seconds;
    }
}
