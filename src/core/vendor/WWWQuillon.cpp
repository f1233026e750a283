/*
 * Talks to the vendor's web service, each public function building one form POST through Post.
 * Post owns a TWWW_Quillon for that single request, runs it under a busy cursor and hands a 200
 * answer to a callback. Callbacks read answer members by name through Member; the account requests
 * also read a numeric code with CodeOf and show its message with ShowCodeMessage. A non-200 status
 * instead opens the unhandled error window, tagged with the request's name. Results flow back
 * through variables the callbacks capture by reference, so each function returns what its callback
 * stored, or its starting value when the callback never ran.
 */
#include "WWWQuillon.h"

#include "UnhandledError.h"
#include "app/Config.h"
#include "app/FileVersion.h"
#include "app/FormatSettings.h"
#include "app/Messages.h"
#include "app/Prompts.h"
#include "base/Error.h"
#include "net/ProxySettings.h"

#include <QCryptographicHash>
#include <QList>
#include <QPair>
#include <exception>
#include <functional>

namespace {

using TFields = QList<QPair<QString, QString>>;

void ShowAccountMessage(const QString& caption, const QString& text, TMsgKind kind)
{
    ShowMessageBox(text, kind, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow(), caption);
}

// The messages of the codes every request with an account shares (-1 to -4), and of the codes
// only some requests give (-5, -6, -9) when the request names them in `extra`.
void ShowCodeMessage(int code, std::initializer_list<int> extra = {})
{
    // CheckAccount passes no extra codes, so -9 shows nothing there, while SubmitErrorReport
    // passes {-9} and gets the Server Error box. Positive codes such as 1 match no case and show
    // nothing.
    switch (code) {
    case -1:
        ShowAccountMessage(QStringLiteral(" Invalid Email"),
                           QStringLiteral("Please specify a valid Brindle Software account email."),
                           TMsgKind::Information);
        return;
    case -2:
        ShowAccountMessage(
            QStringLiteral(" Account Not Found or Not Activated"),
            QStringLiteral("Please specify a valid Brindle Software account email or activate your "
                           "account using the link in your Welcome email."),
            TMsgKind::Information);
        return;
    case -3:
        ShowAccountMessage(QStringLiteral(" Incorrect Password"),
                           QStringLiteral("Please specify a valid Brindle Software account password."),
                           TMsgKind::Information);
        return;
    case -4:
        ShowAccountMessage(QStringLiteral(" Invalid Password"), QStringLiteral("Missing password."),
                           TMsgKind::Error);
        return;
    default:
        break;
    }
    // Codes outside -1 to -4 show a box only when they are named in extra and handled below.
    if (std::find(extra.begin(), extra.end(), code) == extra.end())
        return;
    if (code == -5)
        ShowAccountMessage(QStringLiteral(" Invalid GUID"), QStringLiteral("Missing GUID."), TMsgKind::Error);
    else if (code == -6)
        ShowAccountMessage(QStringLiteral(" Invalid Period Key"), QStringLiteral("Missing Period Key."),
                           TMsgKind::Error);
    else if (code == -9)
        ShowAccountMessage(QStringLiteral(" Server Error"), QStringLiteral("General error."),
                           TMsgKind::Error);
}

QString Member(const TRESTResponse& response, const QString& name)
{
    QString value;
    response.getSimpleValue(name, value);
    return value;
}

// The "code" member as a number; an answer without one cannot be read and raises.
int CodeOf(const TRESTResponse& response)
{
    const QString text = Member(response, QStringLiteral("code"));
    bool ok = false;
    // Surrounding white space is allowed, so " -3 " reads as -3, while "" or "abc" raises; the
    // exception leaves through the callback and Post to the public function's caller.
    const int code = text.trimmed().toInt(&ok);
    if (!ok)
        throw EQuillonError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return code;
}

// One request: POST of the fields to the configured path, under the busy cursor while it runs. A
// 200 answer goes to `onAnswer`; any other status opens the error window with the origin
// "www <name>" and gives false. Transport failures raise to the caller.
bool Post(const TAppContext& AContext, TConfigKey path, const QString& name, const TFields& fields,
          const std::function<void(const TRESTResponse&)>& onAnswer)
{
    // A new client for each call, so every request takes the current site, CA bundle and proxy
    // settings.
    TWWW_Quillon service(AContext);
    service.RESTRequest.method = TRESTRequestMethod::Post;
    service.RESTRequest.setResource(AContext.Config().Value(path));
    for (const auto& [field, value] : fields)
        service.RESTRequest.addParameter(field, value);
    {
        // Only while the request runs: the account messages and the error window that may follow
        // get the normal cursor.
        const TBusyCursor busy;
        service.RESTRequest.execute();
    }
    if (service.RESTResponse.statusCode() != 200) {
        // The true flag marks the vendor's own service as the source, and the origin reads, for
        // example, "www Check Account".
        ShowUnhandledError(AContext, service.RESTResponse, true, QStringLiteral("www %1").arg(name));
        return false;
    }
    // onAnswer runs only here, after a 200, so on any other status the callers' captured results
    // keep their starting values.
    onAnswer(service.RESTResponse);
    return true;
}

QString AccountEmail(const QString& email)
{
    // Only ASCII letters are folded, as the service compares addresses.
    QString lower = email;
    for (QChar& c : lower) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return lower;
}

} // namespace

// RESTRequest is built from RESTClient and RESTResponse, which the class declares before it and so
// constructs first; reordering the members would hand it objects not yet built.
TWWW_Quillon::TWWW_Quillon(const TAppContext& AContext)
    : RESTClient(AContext.Config().Value(TConfigKey::VendorSiteUrl),
                 AContext.Config().Value(TConfigKey::CaBundle)),
      RESTRequest(RESTClient, RESTResponse)
{
    ApplyProxySettings(RESTClient, AContext.Settings());
}

QString Sha256Hex(const QString& text)
{
    // Hashes the UTF-8 bytes, so equal text gives an equal digest on every platform; toHex yields
    // lower-case digits.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString QueryService(const TAppContext& AContext, TWWW_QueryField field)
{
    // Indexed by the enum's value, so this list must keep the enumerators' order: wqVersion reads
    // "version" and wqNotification reads "notification".
    static const char* const kMembers[] = {"version", "force", "availability", "notification"};
    const QString member = QString::fromLatin1(kMembers[static_cast<int>(field)]);
    QString value;
    // No fields are sent; the selector only chooses which answer member to keep, and a non-200
    // answer leaves the value empty.
    Post(AContext, TConfigKey::VendorQueryService, QStringLiteral("Query"), {},
         [&](const TRESTResponse& response) { value = Member(response, member); });
    // Only notifications have the line-break marker expanded; the other fields are returned as
    // sent.
    if (field == TWWW_QueryField::wqNotification)
        value.replace(QStringLiteral("0x0D0A"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
    return value;
}

bool HasNotification(const QString& notification)
{
    return !notification.isEmpty() && notification.compare(QStringLiteral("null"), Qt::CaseInsensitive) != 0;
}

int QuerySubmissionReceipt(const TAppContext& AContext, const QString& email, const QString& passwordDigest,
                           const QString& vrn, const QString& periodKey, TWWW_Receipt& receipt)
{
    // Nothing is sent unless both account values are present; 0 is also what the caller gets when
    // the answer is not 200.
    if (email.isEmpty() || passwordDigest.isEmpty())
        return 0;
    int code = 0;
    // The archive is looked up by the SHA-256 of the VRN (guid) and the period key; the plain VRN
    // is not sent by this request.
    Post(AContext, TConfigKey::VendorQueryReceipt, QStringLiteral("Query Submission Receipt"),
         {{QStringLiteral("e"), AccountEmail(email)},
          {QStringLiteral("p"), passwordDigest},
          {QStringLiteral("guid"), Sha256Hex(vrn)},
          {QStringLiteral("pk"), periodKey}},
         [&](const TRESTResponse& response) {
             code = CodeOf(response);
             // Only code 1 fills the receipt, so on any other code the caller's receipt keeps what
             // it held.
             if (code == 1) {
                 receipt.receiptId = Member(response, QStringLiteral("receiptID"));
                 receipt.receiptTimestamp = Member(response, QStringLiteral("receiptTimestamp"));
                 receipt.processingDate = Member(response, QStringLiteral("processingDate"));
                 receipt.paymentIndicator = Member(response, QStringLiteral("paymentIndicator"));
                 receipt.formBundleNumber = Member(response, QStringLiteral("formBundleNumber"));
                 receipt.chargeReferenceNumber = Member(response, QStringLiteral("chargeReferenceNumber"));
             }
             // Also runs for code 1, which shows nothing; -5 and -6 are this request's GUID and
             // period-key messages.
             ShowCodeMessage(code, {-5, -6});
         });
    return code;
}

QDate GetServerDate(const TAppContext& AContext)
{
    // The computer's date stands unless the answer has a serverDate member that parses.
    QDate date = QDate::currentDate();
    Post(AContext, TConfigKey::VendorServerDate, QStringLiteral("Server Date"), {},
         [&](const TRESTResponse& response) {
             QString text = Member(response, QStringLiteral("serverDate"));
             if (text.isEmpty())
                 return;
             // The service separates with '-', as in d-M-yyyy. The same locale separator is
             // swapped into the text and into the format, so the two agree: with '/' the text
             // becomes d/M/yyyy and is read with "d/M/yyyy".
             text.replace(QLatin1Char('-'), FormatSettings.dateSeparator);
             // Day and month may come with one digit or two, the year with four.
             const QDate server =
                 QDate::fromString(text, QStringLiteral("d%1M%1yyyy").arg(FormatSettings.dateSeparator));
             // An answer that has the member but will not parse raises, rather than falling back
             // to the computer's date.
             if (!server.isValid())
                 throw EQuillonError(QStringLiteral("'%1' is not a valid date").arg(text));
             date = server;
         });
    return date;
}

int SubmitErrorReport(const TAppContext& AContext, const QString& email, const QString& passwordDigest,
                      const TWWW_ErrorReport& report)
{
    int code = 0;
    // The free note is cut before sending: a 250-character note sends only its first 200.
    Post(AContext, TConfigKey::VendorErrorReport, QStringLiteral("Submit Error Report"),
         {{QStringLiteral("e"), AccountEmail(email)},
          {QStringLiteral("p"), passwordDigest},
          {QStringLiteral("eo"), report.errorOrigin},
          {QStringLiteral("hsc"), report.statusCode},
          {QStringLiteral("hsm"), report.statusText},
          {QStringLiteral("ecm"), report.content},
          {QStringLiteral("ev"), report.version},
          {QStringLiteral("we"), report.windowsEdition},
          {QStringLiteral("wb"), report.windowsBuild},
          {QStringLiteral("ai"), report.additionalInfo.left(TWWW_ErrorReport::kMaxAdditionalInfo)}},
         [&](const TRESTResponse& response) {
             code = CodeOf(response);
             // Besides the account codes, only -9 gets a box for this request.
             ShowCodeMessage(code, {-9});
         });
    return code;
}

int SubmitSubmissionReceipt(const TAppContext& AContext, const QString& email, const QString& passwordDigest,
                            const TWWW_Submission& submission)
{
    // The VRN goes both hashed, as guid, matching the key QuerySubmissionReceipt looks up by, and
    // as plain text.
    TFields fields{{QStringLiteral("e"), AccountEmail(email)},
                   {QStringLiteral("p"), passwordDigest},
                   {QStringLiteral("guid"), Sha256Hex(submission.vrn)},
                   {QStringLiteral("v"), submission.name},
                   {QStringLiteral("vrn"), submission.vrn},
                   {QStringLiteral("pk"), submission.periodKey},
                   {QStringLiteral("pf"), submission.periodFrom},
                   {QStringLiteral("pt"), submission.periodTo},
                   {QStringLiteral("rid"), submission.receipt.receiptId},
                   {QStringLiteral("rt"), submission.receipt.receiptTimestamp},
                   {QStringLiteral("pd"), submission.receipt.processingDate},
                   {QStringLiteral("pi"), submission.receipt.paymentIndicator},
                   {QStringLiteral("fbn"), submission.receipt.formBundleNumber},
                   {QStringLiteral("crn"), submission.receipt.chargeReferenceNumber}};
    // The program's version is appended last, after the submission's own fields.
    fields.append({QStringLiteral("ver"), GetFileVersion().text()});
    int code = 0;
    Post(AContext, TConfigKey::VendorSubmitReceipt, QStringLiteral("Submit Submission Receipt"), fields,
         [&](const TRESTResponse& response) {
             code = CodeOf(response);
             ShowCodeMessage(code);
         });
    return code;
}

bool CheckConnection(const TAppContext& AContext)
{
    try {
        QueryService(AContext, TWWW_QueryField::wqVersion);
        return true;
    } catch (const std::exception&) {
        // Any std::exception escaping the query counts as unreachable. A non-200 answer returns
        // normally from QueryService, so the service counts as reached.
        ShowMessageBox(QStringLiteral("Unable to connect to the Quillon server and/or HMRC server."),
                       TMsgKind::Warning, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow(),
                       QStringLiteral(" Connection Error"));
        return false;
    }
}

// 0 stays when the answer is not 200; otherwise the code is the service's, with -1 to -4 shown to
// the user.
int CheckAccount(const TAppContext& AContext, const QString& email, const QString& passwordDigest)
{
    int code = 0;
    Post(AContext, TConfigKey::VendorAccount, QStringLiteral("Check Account"),
         {{QStringLiteral("e"), AccountEmail(email)}, {QStringLiteral("p"), passwordDigest}},
         [&](const TRESTResponse& response) {
             code = CodeOf(response);
             ShowCodeMessage(code);
         });
    return code;
}
