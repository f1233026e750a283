/*
 * Each authority window is an info window built from the request that the matching function makes
 * for it, with the subject passed through where the window names one. The classes add no behaviour
 * of their own.
 */
#include "gui/hmrc/AuthorityDialogs.h"

#include "hmrc/AuthorityWindows.h"

TAuthorityRequiredDialog::TAuthorityRequiredDialog(QWidget* owner, const QString& subject)
    : TInfoDialog(owner, AuthorityRequiredRequest(subject))
{}

TAuthorityExpiredDialog::TAuthorityExpiredDialog(QWidget* owner, const QString& subject)
    : TInfoDialog(owner, AuthorityExpiredRequest(subject))
{}

TAuthorisationFailedDialog::TAuthorisationFailedDialog(QWidget* owner)
    : TInfoDialog(owner, AuthorisationFailedRequest())
{}

TClientOrAgentNotAuthorisedDialog::TClientOrAgentNotAuthorisedDialog(QWidget* owner)
    : TInfoDialog(owner, ClientOrAgentNotAuthorisedRequest())
{}
