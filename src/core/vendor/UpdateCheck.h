#pragma once

#include "app/AppContext.h"
#include "app/Prompts.h"

#include <QString>

// The vendor's notice for every user and its newer versions, one of which may be a critical
// update that the program must not run without.

// 1 when the dotted version text is newer than the running program, -1 when older, 0 when equal
// or empty. The first differing part decides; parts the text lacks are not compared, and parts
// beyond the program's four compare with 0.
int CompareVersion(const QString& AVersion);

// Shows the vendor's notice, when it has one, in an information box over the main window.
void ShowNotification(const TAppContext& AContext);

enum class TUpdateOutcome {
    None,    // nothing newer (or the service could not be asked)
    Offered, // a newer version was offered; the program carries on
    Forced,  // a critical update: the data lock has been released and the program must end now
};

// Asks the service for a newer version. At start-up an up-to-date program shows nothing; on
// demand it says that no update is available.
TUpdateOutcome CheckForUpdate(const TAppContext& AContext, bool AStartup);

// The three update windows as prompts. Update and Release Notes open the vendor's pages;
// Release Notes leaves its window open.
TPromptRequest UpdateRequest(const TAppContext& AContext, const QString& AVersion);
TPromptRequest UpdateForceRequest(const TAppContext& AContext, const QString& AVersion);
TPromptRequest UpdateNoneRequest();

// The vendor's pages the update windows lead to.
QString UpdatePageAddress(const TAppContext& AContext);
QString ReleaseNotesAddress(const TAppContext& AContext);
