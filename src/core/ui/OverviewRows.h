#pragma once

#include "OverviewStore.h"
#include "records/ClientIO.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The overview window's rows: one per business of the store (deleted ones left out) with what the
// kept file says of it, their order by urgency, the filters, the CSV export and the reminder line.

// The authority a business's requests use: its own tokens, or its agent's when it names one.
struct TBusinessAuthority
{
    QString AccessToken;
    QString RefreshToken;
    QDate Granted; // empty when not known
};
TBusinessAuthority AuthorityOf(const TStoreSnapshot& AStore, const TJSON_Client& AClient);

// A decimal text above zero: no minus sign and some digit other than 0.
bool IsPositiveAmount(const QString& AText);

// HMRC's authority lasts 18 months from the grant.
QDate AuthorityLapses(const QDate& AGranted);

struct TOverviewRow
{
    int Index = -1; // the business's position in the store
    QString Name;
    QString Vrn;
    QString Agent;
    QString Authority; // "None", "Granted 2025-06-01", "Lapses 2026-12-01", "Refused at last refresh"
    bool AuthorityNeedsAction = false; // none, refused, or lapsing within 30 days
    QDate PeriodEnd;                   // of the next open obligation
    QDate Due;
    std::optional<int> DaysLeft; // to Due; negative when overdue
    int OverdueCount = 0;        // open obligations past their due date
    QDate LastFiledEnd;
    QDate LastFiledReceived;
    QString Outstanding; // decimal text, empty when not known
    QDate EarliestDue;
    QString Points; // "2 of 4" (the count alone without a threshold), empty when not known
    QDateTime Refreshed;
    QString RefreshedAge; // "Never", "Under a minute ago", "3 hours ago"
    QString Error;        // the last refresh's failure: "CODE: message"

    bool Overdue() const { return OverdueCount > 0; }
    // Something is owed and its earliest due date has passed.
    bool UnpaidPastDue(const QDate& AToday) const;
};

// The row of the business at a position of the store; none when it is not a business or deleted.
std::optional<TOverviewRow> BuildOverviewRow(const TStoreSnapshot& AStore, int AIndex,
                                             const TOverviewRecords& AKept, const QDate& AToday,
                                             const QDateTime& ANow);
// The rows of every business of the store that is not deleted, in store order. AToday gives the
// days left, ANow the age of each refresh.
QList<TOverviewRow> BuildOverviewRows(const TStoreSnapshot& AStore, const TOverviewRecords& AKept,
                                      const QDate& AToday, const QDateTime& ANow);

// Most urgent first: overdue (the longest overdue first), then due soonest, then refreshed without
// an open obligation, then never refreshed; equal ones by name, then number.
void SortByUrgency(QList<TOverviewRow>& ARows);

// Whether a row is due a refresh: never refreshed, or at least AMaxAgeHours ago.
bool OverviewRowStale(const TOverviewRow& ARow, const QDateTime& ANow, int AMaxAgeHours);
// The store positions of the stale rows that have authority, in the rows' order: what opening the
// overview refreshes.
QList<int> StaleOverviewIndexes(const QList<TOverviewRow>& ARows, const QDateTime& ANow, int AMaxAgeHours);
inline constexpr int kDefaultOverviewAgeHours = 12;
inline constexpr int kMostOverviewAgeHours = 24 * 31;
// The age setting's hours; the default when it is empty or not a number from 1 to the most.
int OverviewMaxAgeHours(const QString& ASetting);

// The order of a column the user sorts by: dates, numbers and amounts by value, texts ignoring
// case; rows with nothing in the column last either way, equal ones by name.
bool OverviewRowLess(const TOverviewRow& A, const TOverviewRow& B, int AColumn, bool AAscending);

// What the filter box and the agent filter leave: the text found in the name (ignoring case) or the
// number (ignoring spaces); AAgent none for every agent, empty for businesses without one.
bool RowMatches(const TOverviewRow& ARow, const QString& AText, const std::optional<QString>& AAgent);

// The table's columns, as the window shows them and the export writes them.
QStringList OverviewColumnTitles();
QStringList OverviewRowTexts(const TOverviewRow& ARow);

// The rows as CSV: UTF-8, a heading line, dates ISO, fields quoted when they hold a comma, quote or
// line break (quotes doubled), lines ended by CR LF.
QByteArray OverviewCsv(const QList<TOverviewRow>& ARows);

// The one-line reminder of what needs doing; empty when nothing does.
QString ReminderSummary(const QList<TOverviewRow>& ARows, const QDate& AToday);
