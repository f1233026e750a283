#pragma once

#include "records/Session.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// What the main window does about the overview once its start-up is over: it opens the overview
// window when the setting OverviewAtStart asks for it, and otherwise reminds once of what is due,
// late or unpaid (OverviewReminders, on by default), from what the kept file says.

// The desktop notification's title; its body is the reminder line.
inline const QString OverviewReminderTitle = QStringLiteral("Quillon: VAT returns need attention");

struct TStartupOverview
{
    bool OpenOverview = false;
    QString Reminder; // the one-line reminder; empty when there is none

    bool operator==(const TStartupOverview&) const = default;
};

// For the session's settings, store and kept overview file, on this day. An overview window that
// opens says everything a reminder would, so there is never both.
TStartupOverview StartupOverview(const TSession& ASession, const QDate& AToday, const QDateTime& ANow);
