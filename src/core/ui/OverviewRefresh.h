#pragma once

#include "OverviewRows.h"
#include "net/RequestResult.h"
#include "records/Session.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// One business's refresh for the overview: its open obligations, its last filed one, its
// liabilities and its penalty points, through the request frame. It shows no window: what went
// wrong is kept in the business's record and given back.

// What the refresh of one business is about, copied from the store when its turn comes.
struct TOverviewTarget
{
    int Index = -1; // the business's position in the store
    QString Vrn;
    QString AgentRef;             // the agent whose tokens it uses; empty for its own
    TBusinessAuthority Authority; // its own tokens, or its agent's
    // Whose tokens these are: businesses of one agent share them.
    QString AuthorityOwner() const;
};
// The business at a position of the store's lines; none when there is no record or it is deleted.
std::optional<TOverviewTarget> OverviewTargetAt(const TStoreSnapshot& AStore, int AIndex);

// What one refresh gave: the business's record as it now stands (learnt afresh, or as before with
// the error of this try) and the failure, if one stopped it.
struct TOverviewRefresh
{
    TOverviewRecord Record;
    std::optional<TRequestFailure> Failure;
    QString TransportError; // a request that could not be sent or answered at all
    bool Succeeded() const { return !Failure && TransportError.isEmpty(); }
};

// Refreshes one business through ASession, on any thread: its requests use ATarget's tokens, and a
// token refresh puts the new ones into ATarget and hands them to the session's TokenKeeper, which
// is to keep them. A business without tokens is marked without authority and nothing is sent; a
// refused authority is marked refused. APrevious is what was kept of it before.
TOverviewRefresh RefreshOverviewBusiness(TSession& ASession, TOverviewTarget& ATarget,
                                         const TOverviewRecord& APrevious, const QDate& AToday,
                                         const QDateTime& ANowUtc);

// What the answers say, each into the record (exposed for tests). A 404 body (empty) means none.
// Open obligations: the one due first, and how many are past their due date on AToday.
void ReadOpenObligations(const QString& AContent, const QDate& AToday, TOverviewRecord& ARecord);
// Fulfilled obligations: the one that ended last.
void ReadLastFiled(const QString& AContent, TOverviewRecord& ARecord);
// Liabilities: the outstanding amounts summed exactly, and the earliest due date among those with
// something outstanding. An amount that is not a plain decimal makes the total unknown (empty).
void ReadLiabilities(const QString& AContent, TOverviewRecord& ARecord);

// The exact sum of plain decimal texts ("12", "-3.5", "0.07"), written with at least two decimals;
// none when one of them is not such a text. Empty texts count as zero.
std::optional<QString> SumDecimals(const QStringList& AAmounts);
