/*
 * Builds and shows the window for an error that no caller handled, and sends an error report from
 * it. The error travels as a TUnhandledError: UnhandledErrorRequest packs it and a report flag
 * into a prompt request, and UnhandledErrorFromRequest unpacks it, so the two must use the same
 * keys. UnhandledErrorContent gathers the window's text, the report values and the stored email,
 * and SendErrorReport submits them with the stored password.
 */
#include "UnhandledError.h"

#include "app/FileVersion.h"
#include "app/Messages.h"
#include "app/Settings.h"
#include "base/Error.h"
#include "net/RestResponse.h"
#include "platform/OsInfo.h"

// A report is offered only when the error did not come from the vendor's service and both the
// stored email and the stored password are non-empty.
bool ErrorReportAvailable(const TAppContext& AContext, const TUnhandledError& error)
{
    return !error.isWWWQuillonError && !AContext.Settings().ReadSetting(TSettingKey::Email).isEmpty() &&
           !AContext.Settings().ReadSetting(TSettingKey::Password).isEmpty();
}

QString UnhandledErrorText(const TUnhandledError& error, bool reportAvailable)
{
    // %1 is empty when no report is offered, so the first line ends after its first sentence; each
    // line ends in CR LF.
    return QStringLiteral(
               "\r\nAn unhandled error has occurred. %1\r\n\r\nError Origin: %2\r\n\r\nHTTP Status Code: "
               "%3\r\nHTTP Status Text: %4\r\n\r\nError Content\r\n----------------\r\n%5\r\n")
        .arg(reportAvailable
                 ? QStringLiteral(
                       "If necessary click the Report Tab above to forward this error to Brindle Software.")
                 : QString(),
             error.calledFrom, QString::number(error.statusCode), error.statusText, error.content);
}

TWWW_ErrorReport ErrorReportValues(const TUnhandledError& error)
{
    TWWW_ErrorReport report;
    report.errorOrigin = error.calledFrom;
    report.statusCode = QString::number(error.statusCode);
    report.statusText = error.statusText;
    report.content = error.content;
    report.version = GetFileVersion().text();
    // A system that does not describe itself leaves the two values empty rather than failing the window.
    try {
        const TOSInfo os = ReadOSInfo();
        report.windowsEdition = os.prettyName;
        // The build is the three numbers joined by dots, so 1, 2 and 3 give 1.2.3.
        report.windowsBuild = QStringLiteral("%1.%2.%3").arg(os.major).arg(os.minor).arg(os.build);
    } catch (const EQuillonError&) {
    }
    return report;
}

TUnhandledErrorContent UnhandledErrorContent(const TAppContext& AContext, const TUnhandledError& error)
{
    TUnhandledErrorContent content;
    // The flag is worked out once and passed to the text, so the text's report sentence and the
    // flag always agree.
    content.reportAvailable = ErrorReportAvailable(AContext, error);
    content.errorText = UnhandledErrorText(error, content.reportAvailable);
    content.report = ErrorReportValues(error);
    content.email = AContext.Settings().ReadSetting(TSettingKey::Email);
    return content;
}

bool SendErrorReport(const TAppContext& AContext, const QString& email, const TWWW_ErrorReport& report)
{
    // Only a return of exactly 1 counts as sent; any other value gives false with no message here.
    if (SubmitErrorReport(AContext, email, AContext.Settings().ReadSetting(TSettingKey::Password), report) !=
        1)
        return false;
    ShowMessageBox(
        QStringLiteral("The error report has been successfully sent to Brindle Software.\rAn associated "
                       "support ticket has also been created and will be replied to shortly."),
        TMsgKind::Information, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow(),
        QStringLiteral(" Error Report Sent"));
    return true;
}

TPromptRequest UnhandledErrorRequest(const TAppContext& AContext, const TUnhandledError& error)
{
    const bool report = ErrorReportAvailable(AContext, error);
    TPromptRequest request;
    request.kind = QStringLiteral("unhandledError");
    request.caption = QStringLiteral(" Unhandled Error");
    request.text = UnhandledErrorText(error, report);
    request.buttons = {QStringLiteral("Close")};
    request.owner = MainWindowOrActive();
    // The report flag travels with the error, but UnhandledErrorFromRequest does not read it back.
    request.data = {{QStringLiteral("statusCode"), error.statusCode},
                    {QStringLiteral("statusText"), error.statusText},
                    {QStringLiteral("content"), error.content},
                    {QStringLiteral("isWWWQuillonError"), error.isWWWQuillonError},
                    {QStringLiteral("calledFrom"), error.calledFrom},
                    {QStringLiteral("report"), report}};
    return request;
}

TUnhandledError UnhandledErrorFromRequest(const TPromptRequest& request)
{
    TUnhandledError error;
    // A missing key reads as zero, empty or false.
    error.statusCode = request.data.value(QStringLiteral("statusCode")).toInt();
    error.statusText = request.data.value(QStringLiteral("statusText")).toString();
    error.content = request.data.value(QStringLiteral("content")).toString();
    error.isWWWQuillonError = request.data.value(QStringLiteral("isWWWQuillonError")).toBool();
    error.calledFrom = request.data.value(QStringLiteral("calledFrom")).toString();
    return error;
}

void ShowUnhandledErrorWindow(const TAppContext& AContext, const TUnhandledError& error)
{
    Prompts().prompt(UnhandledErrorRequest(AContext, error));
}

void ShowUnhandledCodeError(const TAppContext& AContext, int code, const QString& content,
                            bool isWWWQuillonError, const QString& calledFrom)
{
    // The fields go in TUnhandledError's order; a bare code comes with a fixed status text of
    // Server.
    ShowUnhandledErrorWindow(AContext,
                             {code, QStringLiteral("Server"), content, isWWWQuillonError, calledFrom});
}

void ShowUnhandledError(const TAppContext& AContext, const TRESTResponse& response, bool isWWWQuillonError,
                        const QString& calledFrom)
{
    // The status, its text and the body are taken from the response as it was received.
    ShowUnhandledErrorWindow(AContext, {response.statusCode(), response.statusText(), response.content(),
                                        isWWWQuillonError, calledFrom});
}
