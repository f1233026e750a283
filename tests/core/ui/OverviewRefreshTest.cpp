// What the overview reads from HMRC's answers: the next and overdue open obligations, the last
// filed one, and the liabilities' exact total and earliest due date.

#include "ui/OverviewRefresh.h"

#include "support/QStringPrinting.h"

#include <gtest/gtest.h>

// Each case expects the total as text with as many decimals as the most precise input, and never
// fewer than two. So 0.005 + 0.005 gives "0.010" while 0.1 + 0.2 gives "0.30". An empty amount
// adds nothing, and an exponent, a comma, no digits or seven decimals make the whole total
// nullopt.
TEST(OverviewRefresh, SumDecimalsIsExact)
{
    struct TCase
    {
        QStringList amounts;
        std::optional<QString> total;
    };
    const TCase cases[] = {
        {{}, QString("0.00")},
        {{"0.1", "0.2"}, QString("0.30")}, // not 0.30000000000000004
        {{"463872", "15.5", ""}, QString("463887.50")},
        {{"-20.00", "5"}, QString("-15.00")},
        {{"0.005", "0.005"}, QString("0.010")},
        {{"99999999999.99", "0.01"}, QString("100000000000.00")},
        {{".5", "1."}, QString("1.50")},
        {{"1e3"}, std::nullopt},
        {{"12,00"}, std::nullopt},
        {{"-"}, std::nullopt},
        {{"0.0000001"}, std::nullopt}, // more decimals than an amount has
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SumDecimals(c.amounts), c.total) << qPrintable(c.amounts.join(u' '));
}

TEST(OverviewRefresh, OpenObligationsGiveTheNextAndTheOverdueCount)
{
    const QDate today(2026, 12, 14);
    // With today 2026-12-14, 26A3 and 26A2 are overdue (due 11-07 and 08-07), but 26A5, due today,
    // is not, so the count is 2. The next open one is 26A2, the earliest due, though it is listed
    // third, so the choice goes by due date and not by position.
    const QString answer = QStringLiteral(R"({"obligations":[
        {"periodKey":"26A3","start":"2026-07-01","end":"2026-09-30","due":"2026-11-07","status":"O"},
        {"periodKey":"26A4","start":"2026-10-01","end":"2026-12-31","due":"2027-02-07","status":"O"},
        {"periodKey":"26A2","start":"2026-04-01","end":"2026-06-30","due":"2026-08-07","status":"O"},
        {"periodKey":"26A5","start":"2026-10-01","end":"2026-10-31","due":"2026-12-14","status":"O"}]})");
    struct TCase
    {
        QString content;
        TOverviewObligation next;
        const char* overdue;
    };
    const TCase cases[] = {
        {answer, {"26A2", QDate(2026, 4, 1), QDate(2026, 6, 30), QDate(2026, 8, 7), {}}, "2"},
        {QString(), {}, "0"}, // 404: none open
        {QStringLiteral("{\"obligations\":[]}"), {}, "0"},
        {QStringLiteral("not json"), {}, "0"},
    };
    for (const TCase& c : cases) {
        TOverviewRecord record;
        // The stale key shows that every answer, even an empty or unreadable one, overwrites
        // NextOpen instead of leaving the old value in place.
        record.NextOpen.PeriodKey = QStringLiteral("stale");
        ReadOpenObligations(c.content, today, record);
        EXPECT_EQ(record.NextOpen, c.next) << qPrintable(c.content);
        EXPECT_EQ(record.OverdueCount, QString::fromUtf8(c.overdue));
    }
}

TEST(OverviewRefresh, FulfilledObligationsGiveTheOneThatEndedLast)
{
    TOverviewRecord record;
    ReadLastFiled(QStringLiteral(R"({"obligations":[
        {"periodKey":"#001","start":"2026-01-01","end":"2026-03-31","due":"2026-05-07","status":"F","received":"2026-05-01"},
        {"periodKey":"#002","start":"2026-04-01","end":"2026-06-30","due":"2026-08-07","status":"F","received":"2026-08-09"}]})"),
                  record);
    // #002 is chosen because it ended 2026-06-30, after #001's 2026-03-31; its received date comes
    // through as the fifth field.
    EXPECT_EQ(record.LastFiled,
              TOverviewObligation({QStringLiteral("#002"), QDate(2026, 4, 1), QDate(2026, 6, 30),
                                   QDate(2026, 8, 7), QDate(2026, 8, 9)}));
    // An empty answer clears the last filed obligation that the call above set.
    ReadLastFiled(QString(), record);
    EXPECT_TRUE(record.LastFiled.IsEmpty());
}

TEST(OverviewRefresh, LiabilitiesGiveTheTotalAndTheEarliestDueOfWhatIsOwed)
{
    struct TCase
    {
        QString content;
        const char* outstanding;
        QDate earliestDue;
    };
    // Worked: 463872.10 + 0 + 8.2 = 463880.30, and the entry without outstandingAmount adds
    // nothing. Only entries with something outstanding give an earliest due, so 2026-02-07
    // (nothing outstanding) and 2026-01-07 (no amount) are skipped, and 2026-04-07 beats
    // 2026-05-07.
    const TCase cases[] = {
        {QStringLiteral(R"({"liabilities":[
            {"taxPeriod":{"from":"2026-01-01","to":"2026-03-31"},"type":"VAT Return Debit Charge","originalAmount":463872,"outstandingAmount":463872.10,"due":"2026-05-07"},
            {"type":"VAT Return Debit Charge","originalAmount":100,"outstandingAmount":0,"due":"2026-02-07"},
            {"type":"VAT OA Debit Charge","originalAmount":8.2,"outstandingAmount":8.2,"due":"2026-04-07"},
            {"type":"VAT Return Debit Charge","originalAmount":15,"due":"2026-01-07"}]})"),
         "463880.30", QDate(2026, 4, 7)},
        {QString(), "0.00", {}}, // 404: nothing owed
        {QStringLiteral(R"({"liabilities":[{"outstandingAmount":"ten","due":"2026-04-07"}]})"), "", {}},
    };
    // An unreadable outstandingAmount leaves the total empty and no earliest due, unlike an empty
    // answer, which gives "0.00".
    for (const TCase& c : cases) {
        TOverviewRecord record;
        ReadLiabilities(c.content, record);
        EXPECT_EQ(record.Outstanding, QString::fromUtf8(c.outstanding)) << qPrintable(c.content);
        EXPECT_EQ(record.EarliestDue, c.earliestDue);
    }
}
