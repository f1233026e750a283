#pragma once

#include "app/Messages.h"
#include "app/Prompts.h"

// The windows that tell the user about authority. Their requests carry caption, text and buttons;
// what a button does beyond closing (posting WM_GRANT_AUTHORITY, reopening the authorisation page)
// happens here, after the window has closed, so it is the same whoever answers the window.

TPromptRequest AuthorityRequiredRequest(const QString& subject);
TPromptRequest AuthorityExpiredRequest(const QString& subject);
TPromptRequest AuthorisationFailedRequest();
TPromptRequest ClientOrAgentNotAuthorisedRequest();

// Yes starts the grant (through the main window's message queue); the result is No or Cancel.
TModalResult ShowAuthorityRequired(const QString& subject);
TModalResult ShowAuthorityExpired(const QString& subject);
// Yes reopens `authorisationPage` in the browser and gives Yes; No, Esc and the close box give No
// (No is its cancel button); a prompt left without any answer gives Cancel.
TModalResult ShowAuthorisationFailed(const QString& authorisationPage);
// Authority starts the grant; the result is Close (after Authority) or Cancel.
TModalResult ShowClientOrAgentNotAuthorised();
