#pragma once

#include "OverviewRefresh.h"

#include <QDate>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

// Refreshes businesses of the overview one after another on a thread of its own, so that every
// window stays usable meanwhile. Each business is read afresh from the store's snapshot when its
// turn comes; its requests go through the program's limiter like any other. Results, progress and
// renewed tokens come back to this object's thread as queued calls, and the tokens are stored there.
class TOverviewRefresher : public QObject
{
    Q_OBJECT

public:
    // ASession is the program's: only its context, limiter and store snapshot are read off its
    // thread, and tokens are stored into its store on its thread.
    explicit TOverviewRefresher(TSession& ASession, QObject* AParent = nullptr);
    // Cancels, and waits for the request in flight (if any) to end.
    ~TOverviewRefresher() override;
    TOverviewRefresher(const TOverviewRefresher&) = delete;
    TOverviewRefresher& operator=(const TOverviewRefresher&) = delete;

    // Refreshes the businesses at these positions of the store, AKept being what is known of them;
    // false (nothing started) while a refresh runs. ADisplay: the monitors and main window the
    // requests describe, taken on the windows' thread.
    bool Start(const QList<int>& AIndexes, const TOverviewRecords& AKept, const QDate& AToday,
               const std::shared_ptr<const TDisplayFacts>& ADisplay);
    // Stops after the request in flight; a business cut short keeps what was known of it.
    void Cancel();

    bool Running() const { return m_thread != nullptr; }
    int Done() const { return m_done; }
    int Total() const { return m_total; }
    int Failed() const { return m_failed; }
    bool Cancelled() const { return m_cancelled; }
    // "23 of 80 businesses".
    QString ProgressText() const;

signals:
    // One business's refresh ended (ASucceeded false: its error is in the record).
    void Refreshed(int AIndex, const TOverviewRecord& ARecord, bool ASucceeded);
    // Another business's turn came, or it was passed over (gone from the store).
    void Progressed();
    void Finished();

private:
    void Run(const TAppContext& AContext, const QList<int>& AIndexes, const TOverviewRecords& AKept,
             const QDate& AToday, const std::shared_ptr<const TDisplayFacts>& ADisplay);
    // Stores the tokens renewed so far; on this object's thread.
    void KeepTokens();
    void Ended();

    TSession& m_session;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    // Tokens renewed on the refresh's thread and not yet stored: kept here rather than only in a
    // queued call, so that tokens renewed just before this object goes are still stored.
    struct TRenewed
    {
        int Index;
        QString Vrn;
        QString AccessToken;
        QString RefreshToken;
    };
    QMutex m_renewedLock;
    QList<TRenewed> m_renewed;
    int m_done = 0;
    int m_total = 0;
    int m_failed = 0;
    bool m_cancelled = false;
};
