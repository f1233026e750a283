/*
 * Builds the prompt requests for the authority windows and shows them through Prompts(), mapping
 * the index of the pressed button to a TModalResult. The Request functions only describe the
 * window: caption, text, buttons, default and cancel indices, and a help article. The Show
 * functions prompt and translate the answer, so whoever answers a request gets the same window.
 * Only ShowAuthorisationFailed acts after the window closes: it opens the authorisation page in
 * the browser when the first button is chosen.
 */
#include "AuthorityWindows.h"

#include "app/InfoWindow.h"

namespace {

// The shared article number is passed to the two yes/no windows and to the not-authorised window.
const int kGrantingAuthorityArticle = 78;

// Yes is button 0 and the default, and No is button 1 and the cancel button. keySuffix keeps each
// window's keys apart: for example, "AuthorityRequired" gives "YesButtonAuthorityRequired".
TPromptRequest YesNoRequest(const QString& kind, const QString& caption, const QString& text,
                            const QString& keySuffix)
{
    return InfoWindowRequest(
        kind, caption, text,
        {{QStringLiteral("Yes"), QStringLiteral("ButtonYes"), QStringLiteral("YesButton") + keySuffix},
         {QStringLiteral("No"), QStringLiteral("ButtonNo"), QStringLiteral("NoButton") + keySuffix}},
        0, 1, kGrantingAuthorityArticle, QStringLiteral("LearnMoreButton") + keySuffix);
}

// The first button grants authority.
TModalResult GrantOnFirst(const TPromptRequest& request)
{
    // Every answer other than the first button becomes Cancel (No, Esc or no answer at all), so
    // callers only test for Yes.
    return Prompts().prompt(request) == 0 ? TModalResult::Yes : TModalResult::Cancel;
}

} // namespace

TPromptRequest AuthorityRequiredRequest(const QString& subject)
{
    // The text uses "\r" for its line breaks, and the subject is placed after "for the", as in
    // "for the selected business.".
    return YesNoRequest(
        QStringLiteral("authorityRequired"), QStringLiteral(" Authority Required"),
        QStringLiteral("Authority needs to be granted for Quillon to\rinteract with HMRC for the "
                       "%1.\r\rDo you want to grant authority now?")
            .arg(subject),
        QStringLiteral("AuthorityRequired"));
}

TPromptRequest AuthorityExpiredRequest(const QString& subject)
{
    return YesNoRequest(
        QStringLiteral("authorityExpired"), QStringLiteral(" Authority Expired"),
        QStringLiteral("Authority for Quillon to interact with HMRC\rfor the %1 has expired.\r\rDo "
                       "you want to grant authority now?")
            .arg(subject),
        QStringLiteral("AuthorityExpired"));
}

TPromptRequest AuthorisationFailedRequest()
{
    // Unlike YesNoRequest, these buttons carry no keys and there is no Learn More key. The default
    // is still Yes and the cancel button is still No.
    return InfoWindowRequest(
        QStringLiteral("authorisationFailed"), QStringLiteral(" Authorisation Failed"),
        QStringLiteral(
            "Granting authority for Quillon to interact with HMRC for the selected business was "
            "unsuccessful. The reason for this is likely due to the wrong Government Gateway account "
            "credentials being specified, the wrong VAT registration number being used, or the selected "
            "business not being signed up to Making Tax Digital for VAT.\r\n\r\nDo you want to try to "
            "grant authority again?"),
        {{QStringLiteral("Yes"), QStringLiteral("ButtonYes"), QString()},
         {QStringLiteral("No"), QStringLiteral("ButtonNo"), QString()}},
        0, 1, 102);
}

TPromptRequest ClientOrAgentNotAuthorisedRequest()
{
    // Close is the default: granting authority opens the browser, which needs a deliberate click.
    return InfoWindowRequest(
        QStringLiteral("clientOrAgentNotAuthorised"), QStringLiteral(" Business and/or Agent Not Authorised"),
        QStringLiteral(
            "Authority for Quillon to interact with HMRC must be granted. \r\n\r\nThe reason for this is "
            "likely due to the wrong Government Gateway account credentials being specified, the wrong "
            "VAT registration number being used, or the selected business not being signed up to Making "
            "Tax Digital for VAT."),
        {{QStringLiteral("Authority"), QStringLiteral("ButtonAuthority"), QString()},
         {QStringLiteral("Close"), QStringLiteral("ButtonClose"), QString()}},
        1, 1, kGrantingAuthorityArticle);
}

TModalResult ShowAuthorityRequired(const QString& subject)
{
    return GrantOnFirst(AuthorityRequiredRequest(subject));
}

TModalResult ShowAuthorityExpired(const QString& subject)
{
    return GrantOnFirst(AuthorityExpiredRequest(subject));
}

TModalResult ShowAuthorisationFailed(const QString& authorisationPage)
{
    // The fixed address is wrapped in a lambda so that both overloads share one path. The
    // reference it captures is only used during this call.
    return ShowAuthorisationFailed([&authorisationPage] { return authorisationPage; });
}

TModalResult ShowAuthorisationFailed(const std::function<QString()>& authorisationPage)
{
    // The page is made and opened only after the prompt returns with button 0. Any index other
    // than 0 or 1, such as a prompt left unanswered, gives Cancel.
    switch (Prompts().prompt(AuthorisationFailedRequest())) {
    case 0:
        Prompts().openUrl(authorisationPage());
        return TModalResult::Yes;
    case 1:
        return TModalResult::No;
    default:
        return TModalResult::Cancel;
    }
}

TModalResult ShowClientOrAgentNotAuthorised()
{
    return GrantOnFirst(ClientOrAgentNotAuthorisedRequest());
}
