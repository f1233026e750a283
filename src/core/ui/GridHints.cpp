/*
 * Picks an empty grid's message by walking the user's progress: a business exists, one is chosen,
 * it has authority, HMRC has answered; the first step missing decides. CurrentGridSituation
 * gathers those flags for EmptyGridHint.
 */
#include "GridHints.h"

#include "JsonDataSet.h"
#include "records/Session.h"

QString EmptyGridHint(const TGridSituation& ASituation, const QString& ANothingFound)
{
    if (!ASituation.anyBusiness)
        return QStringLiteral("No business yet: press Add to enter the first one.");
    if (!ASituation.businessSelected)
        return QStringLiteral("Choose a business from the list.");
    if (!ASituation.authority)
        return QStringLiteral("Press Authority to let Quillon work with HMRC for this business.");
    if (!ASituation.fetched)
        return QStringLiteral("Press Get to show this business's obligations, payments and liabilities.");
    return ANothingFound;
}

TGridSituation CurrentGridSituation(TSession& ASession, const TJsonDataSet& ADataSet, bool AAnyBusiness)
{
    TGridSituation situation;
    situation.anyBusiness = AAnyBusiness;
    situation.businessSelected = ASession.Store().ClientIndex() >= 0;
    // Without a selection authority is false, and the && skips reading any token.
    situation.authority =
        situation.businessSelected && !ASession.Store().GetToken(TClientIO_Token::ciotAccess).isEmpty();
    situation.fetched = ADataSet.Fetched();
    return situation;
}
