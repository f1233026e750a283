#pragma once

#include "app/Messages.h"
#include "app/Prompts.h"

#include <functional>

// The windows that tell the user about authority. Their requests carry caption, text and buttons;
// what a button does beyond closing (reopening the authorisation page) happens here, after the
// window has closed, so it is the same whoever answers the window. A window whose button grants
// authority gives Yes for it: the caller starts the grant once its own action is over.

TPromptRequest AuthorityRequiredRequest(const QString& subject);
TPromptRequest AuthorityExpiredRequest(const QString& subject);
TPromptRequest AuthorisationFailedRequest();
TPromptRequest ClientOrAgentNotAuthorisedRequest();

// Yes (grant authority now) or Cancel.
TModalResult ShowAuthorityRequired(const QString& subject);
TModalResult ShowAuthorityExpired(const QString& subject);
// Yes reopens `authorisationPage` in the browser and gives Yes; No, Esc and the close box give No
// (No is its cancel button); a prompt left without any answer gives Cancel.
TModalResult ShowAuthorisationFailed(const QString& authorisationPage);
// The same with the page's address made only when it is reopened (a new request for authority).
TModalResult ShowAuthorisationFailed(const std::function<QString()>& authorisationPage);
// Yes for Authority (grant authority now), otherwise Cancel.
TModalResult ShowClientOrAgentNotAuthorised();
