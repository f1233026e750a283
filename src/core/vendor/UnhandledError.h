#pragma once

#include "WWWQuillon.h"
#include "app/Prompts.h"

class TRESTResponse;

#include <QString>

// An answer the calling code does not handle: where it happened, its status and its body.
struct TUnhandledError
{
    int statusCode = 0;
    QString statusText;
    QString content;
    bool isWWWQuillonError = false; // the vendor's service failed: it cannot take a report of itself
    QString calledFrom;             // "MTD <operation>" or "www <request>"
};

// A report can be sent for HMRC failures, and only with a vendor account in the settings.
bool ErrorReportAvailable(const TAppContext& AContext, const TUnhandledError& error);

// The text of the Error tab.
QString UnhandledErrorText(const TUnhandledError& error, bool reportAvailable);

// What the Report tab shows and a report sends, the user's own note aside: the origin, status and
// content of the error, the program version and the operating system's name and version.
TWWW_ErrorReport ErrorReportValues(const TUnhandledError& error);

// What the window shows for an error: whether the Report tab is offered, the Error tab's text, the
// Report tab's values and the account e-mail it starts with.
struct TUnhandledErrorContent
{
    bool reportAvailable = false;
    QString errorText;
    TWWW_ErrorReport report;
    QString email;
};
TUnhandledErrorContent UnhandledErrorContent(const TAppContext& AContext, const TUnhandledError& error);

// Sends a report as the Report tab holds it, with the stored account password; tells the user and
// gives true when the vendor's service took it (its failures have been shown).
bool SendErrorReport(const TAppContext& AContext, const QString& email, const TWWW_ErrorReport& report);

// The window's request: the Error tab's text and one "Close" button; `data` carries the error.
TPromptRequest UnhandledErrorRequest(const TAppContext& AContext, const TUnhandledError& error);
TUnhandledError UnhandledErrorFromRequest(const TPromptRequest& request);

// Shows the unhandled error window for an answer, or for a relay's own code (status text "Server").
void ShowUnhandledErrorWindow(const TAppContext& AContext, const TUnhandledError& error);
void ShowUnhandledCodeError(const TAppContext& AContext, int code, const QString& content,
                            bool isWWWQuillonError, const QString& calledFrom);
// Shows the unhandled error window for a response: its status code, status text and content.
void ShowUnhandledError(const TAppContext& AContext, const TRESTResponse& response, bool isWWWQuillonError,
                        const QString& calledFrom);
