/*
 * Walks the store's businesses that are not deleted, refreshing one business per Step and keeping
 * its record keyed by VRN.
 */
#include "OverviewQueue.h"

TOverviewQueue::TOverviewQueue(const TStoreSnapshot& AStore, TOverviewRecords AKept)
    : m_records(std::move(AKept))
{
    for (int i = 0; i < AStore.Clients.size(); ++i) {
        if (std::optional<TOverviewTarget> target = OverviewTargetAt(AStore, i))
            m_targets.append(std::move(*target));
    }
}

bool TOverviewQueue::Step(TSession& ASession, const QDate& AToday, const QDateTime& ANowUtc)
{
    if (Finished())
        return false;
    // m_next moves on before the refresh, so a business whose refresh failed still counts as done.
    // Its record, carrying the error, is kept as well.
    const TOverviewTarget& target = m_targets.at(m_next++);
    const TOverviewRefresh refresh =
        RefreshOverviewBusiness(ASession, target, m_records.value(target.Vrn), AToday, ANowUtc);
    if (!refresh.Succeeded())
        ++m_failed;
    m_records.insert(target.Vrn, refresh.Record);
    return !Finished();
}

QString TOverviewQueue::ProgressText() const
{
    return QStringLiteral("%1 of %2 businesses").arg(Done()).arg(Total());
}
