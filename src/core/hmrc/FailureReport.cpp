/*
 * Tells the user of a request failure by its kind, after first telling each earlier failure it
 * carries, recursively and in order. When an earlier failure's window chooses to grant authority,
 * the rest are skipped and GrantAuthority returns at once. Only the not-authorised and
 * authority-expired windows can give that answer; every other kind ends as Told.
 */
#include "FailureReport.h"

#include "AuthorityWindows.h"
#include "Tokens.h"
#include "app/Messages.h"
#include "app/Prompts.h"
#include "vendor/UnhandledError.h"

TFailureAnswer ReportFailure(TSession& ASession, const TRequestFailure& AFailure)
{
    for (const TRequestFailure& earlier : AFailure.earlier) {
        if (ReportFailure(ASession, earlier) == TFailureAnswer::GrantAuthority)
            return TFailureAnswer::GrantAuthority;
    }
    switch (AFailure.kind) {
    case TFailureKind::Unhandled:
        ShowUnhandledErrorWindow(ASession, {AFailure.statusCode, AFailure.statusText, AFailure.content,
                                            AFailure.vendorService, AFailure.origin});
        break;
    case TFailureKind::ServiceUnavailable:
        ShowServiceUnavailable();
        break;
    case TFailureKind::NotAuthorised:
        // Only Yes leads to GrantAuthority; closing the window any other way falls through to
        // Told.
        if (ShowClientOrAgentNotAuthorised() == TModalResult::Yes)
            return TFailureAnswer::GrantAuthority;
        break;
    case TFailureKind::AuthorityExpired:
        if (ShowAuthorityExpired(AuthoritySubject(ASession)) == TModalResult::Yes)
            return TFailureAnswer::GrantAuthority;
        break;
    case TFailureKind::VrnNotFound:
        ShowVrnNotFound();
        break;
    // An Untold failure shows nothing but still answers Told, after its earlier failures were
    // shown.
    case TFailureKind::Untold:
        break;
    }
    return TFailureAnswer::Told;
}

void ShowServiceUnavailable()
{
    ShowMessageBox(QStringLiteral("The HMRC MTD VAT service is currently unavailable.\rFor further "
                                  "information use the Help menu and select \"MTD for VAT Service "
                                  "Availability\"."),
                   TMsgKind::Information, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow(),
                   QStringLiteral(" Service Unavailable"));
}

void ShowVrnNotFound()
{
    ShowMessageBox(
        QStringLiteral("The VAT registration number does not match any UK-VAT registered business."),
        TMsgKind::Information, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow(),
        QStringLiteral(" VAT Registration Number Not Found"));
}
