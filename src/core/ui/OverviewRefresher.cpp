/*
 * Runs a refresh of the chosen businesses on a worker thread, each through RefreshOverviewBusiness
 * with a session of the thread's own. Results, progress and the end of the run are posted back as
 * functor calls on this object's thread, where the counters change and the signals are emitted.
 * Renewed tokens pass through a mutex-guarded list, and KeepTokens writes them into the store on
 * this object's thread. Ended joins and deletes the thread, after which Start may run again.
 */
#include "OverviewRefresher.h"

#include "app/ErrorDisplay.h"

#include <QHash>
#include <QThread>

TOverviewRefresher::TOverviewRefresher(TSession& ASession, QObject* AParent)
    : QObject(AParent), m_session(ASession)
{}

TOverviewRefresher::~TOverviewRefresher()
{
    // Destruction stops the run and waits for it, then stores any renewed tokens whose queued
    // KeepTokens never ran.
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
    KeepTokens();
}

bool TOverviewRefresher::Start(const QList<int>& AIndexes, const TOverviewRecords& AKept, const QDate& AToday,
                               const std::shared_ptr<const TDisplayFacts>& ADisplay)
{
    // Only one run may be active at a time: a second Start while the thread exists is refused.
    if (m_thread)
        return false;
    m_cancel = false;
    m_cancelled = false;
    m_done = 0;
    m_failed = 0;
    m_total = static_cast<int>(AIndexes.size());
    // Copied here, on the session's thread: the settings may change while the refresh runs.
    const TAppContext context = m_session;
    m_thread = QThread::create([this, context, AIndexes, AKept, AToday, ADisplay] {
        Run(context, AIndexes, AKept, AToday, ADisplay);
    });
    m_thread->start();
    return true;
}

void TOverviewRefresher::Cancel()
{
    if (m_thread) {
        m_cancel = true;
        // m_cancel is the flag that the worker's session reads, so requests already under way can
        // stop as well.
        m_cancelled = true;
    }
}

QString TOverviewRefresher::ProgressText() const
{
    return QStringLiteral("%1 of %2 businesses").arg(m_done).arg(m_total);
}

// On the refresh's own thread: nothing here touches the session but its store's snapshot.
void TOverviewRefresher::Run(const TAppContext& AContext, const QList<int>& AIndexes,
                             const TOverviewRecords& AKept, const QDate& AToday,
                             const std::shared_ptr<const TDisplayFacts>& ADisplay)
{
    TSession session(AContext, m_session.SharedLimiter());
    session.SetDisplay(ADisplay);
    session.SetCancelFlag(&m_cancel);
    // Tokens renewed during this run, by whose they are: the store may not have them yet.
    QHash<QString, TBusinessAuthority> renewed;
    for (const int index : AIndexes) {
        if (m_cancel)
            break;
        // Each business is read from the store's current snapshot when its turn comes, so a
        // business deleted in the meantime is only counted as done.
        std::optional<TOverviewTarget> target = OverviewTargetAt(*m_session.Store().Snapshot(), index);
        if (!target) {
            QMetaObject::invokeMethod(this, [this] {
                ++m_done;
                emit Progressed();
            });
            continue;
        }
        const QString owner = target->AuthorityOwner();
        // A business that shares its owner's tokens with one refreshed earlier in this run takes
        // the renewed pair, because the store's copy may still hold the spent refresh token.
        if (const auto found = renewed.constFind(owner); found != renewed.constEnd()) {
            target->Authority.AccessToken = found->AccessToken;
            target->Authority.RefreshToken = found->RefreshToken;
        }
        const QString vrn = target->Vrn;
        session.TokenKeeper = [&, index, vrn](const QString& access, const QString& refresh) {
            renewed[owner] = {access, refresh, {}};
            {
                const QMutexLocker lock(&m_renewedLock);
                m_renewed.append({index, vrn, access, refresh});
            }
            QMetaObject::invokeMethod(this, [this] { KeepTokens(); });
        };
        const TOverviewRefresh result = RefreshOverviewBusiness(session, *target, AKept.value(vrn), AToday,
                                                                QDateTime::currentDateTimeUtc());
        // Cut short by Cancel: what was known of it stays.
        if (m_cancel && !result.Succeeded())
            break;
        // The result is copied into the posted call, and the counters change only on this object's
        // thread.
        QMetaObject::invokeMethod(this, [this, index, result] {
            ++m_done;
            if (!result.Succeeded())
                ++m_failed;
            emit Refreshed(index, result.Record, result.Succeeded());
            emit Progressed();
        });
    }
    QMetaObject::invokeMethod(this, [this] { Ended(); });
}

void TOverviewRefresher::KeepTokens()
{
    QList<TRenewed> renewed;
    {
        const QMutexLocker lock(&m_renewedLock);
        renewed.swap(m_renewed);
    }
    // Renewed tokens replace the old ones at once: the old refresh token is spent.
    for (const TRenewed& tokens : std::as_const(renewed)) {
        RunEvent([&] {
            m_session.Store().UpdateTokensOf(tokens.Index, tokens.Vrn, tokens.AccessToken,
                                             tokens.RefreshToken);
        });
    }
}

void TOverviewRefresher::Ended()
{
    // Ended is posted as the worker's last act, so wait returns promptly and the thread can then
    // be deleted.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    emit Finished();
}
