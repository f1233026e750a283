#pragma once

#include "records/Session.h"

#include <QString>

class TJsonDataSet;

// What an empty grid of the main window says, so that a new user always sees the next step.

// Where the user stands with the businesses and HMRC, as far as an empty grid cares.
struct TGridSituation
{
    bool anyBusiness = false;      // the store holds a business that is not deleted
    bool businessSelected = false; // one is chosen in the list
    bool authority = false;        // the chosen business (or its agent) has an access token
    bool fetched = false;          // the grid holds HMRC's answer for it
};

// The next step for the situation, or the grid's own "nothing found" text once HMRC has answered.
QString EmptyGridHint(const TGridSituation& ASituation, const QString& ANothingFound);

// The situation now, from the current business and the grid's table; whether the list has any
// business at all is the window's to say (it holds the list).
TGridSituation CurrentGridSituation(TSession& ASession, const TJsonDataSet& ADataSet, bool AAnyBusiness);
