// What the main window does about the overview after start-up, from the session's settings, store
// and kept file: open the overview window, remind once of what needs doing, or nothing.

#include "ui/OverviewReminder.h"

#include "app/Settings.h"
#include "support/QStringPrinting.h"
#include "support/TestEnvironment.h"
#include "ui/OverviewStore.h"

#include <gtest/gtest.h>

namespace {

// A fixed day and a noon UTC time keep the day counts and the refresh ages the same on every run.
const QDate kToday(2026, 12, 14);
const QDateTime kNow(kToday, QTime(12, 0), Qt::UTC);
const QString kVrn = QStringLiteral("100000001");

// What the kept file says of the one business.
struct TKept
{
    // Counted in days from kToday. The default of 20 lies outside the seven-day window, so a
    // default TKept reminds of nothing.
    int dueInDays = 20; // of the next open obligation
    int overdue = 0;
    const char* outstanding = "";
    // Counted in days from kToday to the earliest unpaid due date. It is used only when
    // outstanding is non-empty.
    int earliestDueInDays = 0;
    const char* vrn = "100000001";
};

// Writes one granted record, refreshed an hour before kNow, into the session's overview file keyed
// by its VRN. The ASSERT inside returns only from this helper, not from the calling test.
void WriteKept(const TKept& k)
{
    TOverviewRecord r;
    r.Vrn = QString::fromUtf8(k.vrn);
    r.Authority = OverviewAuthority::Granted;
    r.NextOpen = {
        QStringLiteral("26A3"), kToday.addMonths(-3), kToday.addMonths(-1), kToday.addDays(k.dueInDays), {}};
    r.OverdueCount = QString::number(k.overdue);
    r.Outstanding = QString::fromUtf8(k.outstanding);
    if (!r.Outstanding.isEmpty())
        r.EarliestDue = kToday.addDays(k.earliestDueInDays);
    r.SetRefreshedAt(kNow.addSecs(-3600));
    ASSERT_TRUE(WriteOverview(OverviewFilePath(TestSession()), {{r.Vrn, r}}));
}

} // namespace

TEST(OverviewReminder, OpensTheOverviewOrRemindsOnceOfWhatNeedsDoing)
{
    struct TCase
    {
        const char* name;
        std::optional<TKept> kept; // none: no kept file
        std::optional<bool> openAtStart;
        std::optional<bool> reminders; // none: the setting's default (on)
        TStartupOverview expected;
    };
    // TKept{7} shows that exactly 7 days still counts. A business in the kept file but not in the
    // store gives no reminder. Opening the overview at start replaces the reminder even when
    // returns are overdue, and it happens even with no kept file.
    const TCase cases[] = {
        {"never refreshed", {}, {}, {}, {}},
        {"nothing due within 7 days", TKept{}, {}, {}, {}},
        {"due within 7 days", TKept{7}, {}, {}, {false, QStringLiteral("1 return due within 7 days.")}},
        {"overdue", TKept{-5, 2}, {}, {}, {false, QStringLiteral("2 returns overdue.")}},
        {"unpaid past its due date",
         TKept{30, 0, "50.00", -1},
         {},
         {},
         {false, QStringLiteral("1 business with VAT unpaid past its due date.")}},
        {"nothing owed past its due date", TKept{30, 0, "0.00", -1}, {}, {}, {}},
        {"reminders off", TKept{-5, 1}, {}, false, {}},
        {"reminders on", TKept{-5, 1}, false, true, {false, QStringLiteral("1 return overdue.")}},
        {"a business no longer in the store", TKept{-5, 1, "", 0, "100000002"}, {}, {}, {}},
        {"the overview opens instead", TKept{-5, 1}, true, {}, {true, {}}},
        {"the overview opens with reminders off", {}, true, false, {true, {}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case calls FreshDataFolder and then adds the same single client, so only the kept
        // file and the two settings differ from case to case.
        FreshDataFolder();
        TJSON_Client client;
        client.SearchRef = QStringLiteral("Acme Ltd");
        client.Vrn = kVrn;
        TestSession().Store().AddClient(client);
        if (c.kept)
            WriteKept(*c.kept);
        const TSettings& settings = TestSession().Settings();
        // The || writes a setting only when the case gives one, and fails the case if that write
        // fails; otherwise the setting's default is what StartupOverview reads.
        ASSERT_TRUE(!c.openAtStart ||
                    settings.WriteBoolSetting(TSettingKey::OverviewAtStart, *c.openAtStart));
        ASSERT_TRUE(!c.reminders || settings.WriteBoolSetting(TSettingKey::OverviewReminders, *c.reminders));
        const TStartupOverview got = StartupOverview(TestSession(), kToday, kNow);
        EXPECT_EQ(got.OpenOverview, c.expected.OpenOverview);
        EXPECT_EQ(got.Reminder, c.expected.Reminder);
    }
}
