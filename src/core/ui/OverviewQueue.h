#pragma once

#include "OverviewRefresh.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

// Refresh all: the businesses of the store refreshed one at a time, each result kept at once, with
// its progress and a stop between two businesses. The caller runs one Step per turn of the event
// loop, so the windows stay usable between businesses.
class TOverviewQueue
{
public:
    // Every business of the store that is not deleted, with the records kept so far.
    TOverviewQueue(const TStoreSnapshot& AStore, TOverviewRecords AKept);

    // Refreshes the next business and keeps its record; false once none is left or after Cancel.
    bool Step(TSession& ASession, const QDate& AToday, const QDateTime& ANowUtc);
    void Cancel() { m_cancelled = true; }

    bool Finished() const { return m_cancelled || m_next >= m_targets.size(); }
    bool Cancelled() const { return m_cancelled; }
    int Done() const { return static_cast<int>(m_next); }
    int Total() const { return static_cast<int>(m_targets.size()); }
    // "23 of 80 businesses".
    QString ProgressText() const;
    // The businesses whose refresh failed, so far.
    int Failed() const { return m_failed; }

    const TOverviewRecords& Records() const { return m_records; }

private:
    QList<TOverviewTarget> m_targets;
    TOverviewRecords m_records;
    qsizetype m_next = 0;
    int m_failed = 0;
    bool m_cancelled = false;
};
