/*
 * Picks the main window's start-up action: open the overview when that setting is on, otherwise
 * build a reminder line from the kept overview's rows when reminders are on.
 */
#include "OverviewReminder.h"

#include "OverviewRows.h"
#include "app/Settings.h"

TStartupOverview StartupOverview(const TSession& ASession, const QDate& AToday, const QDateTime& ANow)
{
    TStartupOverview result;
    if (ASession.Settings().ReadBoolSetting(TSettingKey::OverviewAtStart)) {
        result.OpenOverview = true;
        return result;
    }
    if (!ASession.Settings().ReadBoolSetting(TSettingKey::OverviewReminders))
        return result;
    // With no kept records there is no reminder at all.
    const TOverviewRecords kept = ReadOverview(OverviewFilePath(ASession));
    if (kept.isEmpty())
        return result;
    result.Reminder =
        ReminderSummary(BuildOverviewRows(*ASession.Store().Snapshot(), kept, AToday, ANow), AToday);
    return result;
}
