/*
 * Turns a classified request failure into what the user sees: the unhandled error window, a
 * message box for a code the vendor's service refused with, or a connection-error box.
 * ReportVendorFailure switches on the failure's kind. Code messages come from a fixed table that
 * ShowCodeMessage searches, and every box opens over the active window.
 */
#include "VendorFailureReport.h"

#include "UnhandledError.h"
#include "app/Messages.h"

namespace {

// One row of the code table: the service's refusal code, the box caption and text as UTF-8, and
// the kind of box.
struct TCodeMessage
{
    int code;
    const char* caption;
    const char* text;
    TMsgKind kind;
};

// What the user is told for each code with which the service refuses an account or a request.
constexpr TCodeMessage kCodeMessages[] = {
    {-1, " Invalid Email", "Please specify a valid Brindle Software account email.", TMsgKind::Information},
    {-2, " Account Not Found or Not Activated",
     "Please specify a valid Brindle Software account email or activate your account using the link in "
     "your Welcome email.",
     TMsgKind::Information},
    {-3, " Incorrect Password", "Please specify a valid Brindle Software account password.",
     TMsgKind::Information},
    {-4, " Invalid Password", "Missing password.", TMsgKind::Error},
    {-5, " Invalid GUID", "Missing GUID.", TMsgKind::Error},
    {-6, " Invalid Period Key", "Missing Period Key.", TMsgKind::Error},
    {-9, " Server Error", "General error.", TMsgKind::Error},
};

// Linear search of the table. Only the first matching row is shown, and a code with no row, such
// as 1, shows nothing.
void ShowCodeMessage(int code)
{
    for (const TCodeMessage& message : kCodeMessages) {
        if (message.code == code) {
            ShowMessageBox(QString::fromUtf8(message.text), message.kind, TMsgButtons::Ok, TModalResult::Ok,
                           ActiveWindow(), QString::fromUtf8(message.caption));
            return;
        }
    }
}

void ShowConnectionError()
{
    ShowMessageBox(QStringLiteral("Unable to connect to the Quillon server and/or HMRC server."),
                   TMsgKind::Warning, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow(),
                   QStringLiteral(" Connection Error"));
}

} // namespace

void ReportVendorFailure(const TAppContext& AContext, const TRequestFailure& AFailure)
{
    switch (AFailure.kind) {
    case TFailureKind::Unhandled:
        // Fields map in TUnhandledError's declared order: status code, status text, content, the
        // vendor-service flag, then the origin as calledFrom.
        ShowUnhandledErrorWindow(AContext, {AFailure.statusCode, AFailure.statusText, AFailure.content,
                                            AFailure.vendorService, AFailure.origin});
        break;
    case TFailureKind::VendorRefused:
        ShowCodeMessage(AFailure.vendorCode);
        break;
    case TFailureKind::Unreachable:
        ShowConnectionError();
        break;
    case TFailureKind::ServiceUnavailable:
    case TFailureKind::NotAuthorised:
    case TFailureKind::AuthorityExpired:
    case TFailureKind::VrnNotFound:
    case TFailureKind::Untold:
        break;
    }
}
