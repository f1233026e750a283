#include "WWWQuillon.h"

#include "app/Config.h"
#include "app/FileVersion.h"
#include "app/FormatSettings.h"
#include "app/Prompts.h"
#include "base/Error.h"
#include "net/ProxySettings.h"

#include <QCryptographicHash>
#include <QList>
#include <QPair>
#include <algorithm>
#include <exception>
#include <iterator>

namespace {

using TFields = QList<QPair<QString, QString>>;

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
    const int code = text.trimmed().toInt(&ok);
    if (!ok)
        throw EQuillonError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return code;
}

// Where a request's failure happened, as the error window names it.
QString Origin(const QString& name)
{
    return QStringLiteral("www %1").arg(name);
}

// One request: POST of the fields to the configured path, under the busy cursor while it runs. A
// 200 answer is the value; any other status is a failure of the vendor's own service with the
// origin "www <name>". Transport failures raise to the caller.
TOutcome<TRESTResponse> Post(const TAppContext& AContext, TConfigKey path, const QString& name,
                             const TFields& fields)
{
    TWWW_Quillon service(AContext);
    service.RESTRequest.method = TRESTRequestMethod::Post;
    service.RESTRequest.setResource(AContext.Config().Value(path));
    for (const auto& [field, value] : fields)
        service.RESTRequest.addParameter(field, value);
    {
        // Only while the request runs: whatever the caller then tells gets the normal cursor.
        const TBusyCursor busy;
        service.RESTRequest.execute();
    }
    if (service.RESTResponse.statusCode() != 200)
        return UnhandledAnswer(service.RESTResponse, Origin(name), true);
    return service.RESTResponse;
}

// The codes every request with an account may be refused with, each told by its message: a bad
// address, an account not found or not activated, a wrong password, a missing one.
constexpr int kAccountRefusals[] = {-1, -2, -3, -4};

// A code that stops the request: a refusal told by its message when it is one every request with an
// account shares or one of the request's own (`told`); nothing to tell otherwise.
TRequestFailure CodeFailure(int code, const QString& name, std::initializer_list<int> told)
{
    const auto toldHere = [code](const auto& codes) {
        return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
    };
    TRequestFailure failure;
    failure.kind =
        toldHere(kAccountRefusals) || toldHere(told) ? TFailureKind::VendorRefused : TFailureKind::Untold;
    failure.origin = Origin(name);
    failure.vendorService = true;
    failure.vendorCode = code;
    return failure;
}

// A request with an account whose code 1 says it was done: its answer then, its failure otherwise.
TOutcome<TRESTResponse> PostDone(const TAppContext& AContext, TConfigKey path, const QString& name,
                                 const TFields& fields, std::initializer_list<int> told = {})
{
    TOutcome<TRESTResponse> answer = Post(AContext, path, name, fields);
    if (!answer)
        return answer;
    const int code = CodeOf(answer.Value());
    if (code != 1)
        return CodeFailure(code, name, told);
    return answer;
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

TWWW_Quillon::TWWW_Quillon(const TAppContext& AContext)
    : RESTClient(AContext.Config().Value(TConfigKey::VendorSiteUrl),
                 AContext.Config().Value(TConfigKey::CaBundle)),
      RESTRequest(RESTClient, RESTResponse)
{
    ApplyProxySettings(RESTClient, AContext.Settings());
}

QString Sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

TOutcome<QString> QueryService(const TAppContext& AContext, TWWW_QueryField field)
{
    static const char* const kMembers[] = {"version", "force", "availability", "notification"};
    const TOutcome<TRESTResponse> answer =
        Post(AContext, TConfigKey::VendorQueryService, QStringLiteral("Query"), {});
    if (!answer)
        return answer.Failure();
    QString value = Member(answer.Value(), QString::fromLatin1(kMembers[static_cast<int>(field)]));
    if (field == TWWW_QueryField::wqNotification)
        value.replace(QStringLiteral("0x0D0A"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
    return value;
}

bool HasNotification(const QString& notification)
{
    return !notification.isEmpty() && notification.compare(QStringLiteral("null"), Qt::CaseInsensitive) != 0;
}

TOutcome<TWWW_Receipt> QuerySubmissionReceipt(const TAppContext& AContext, const QString& email,
                                              const QString& passwordDigest, const QString& vrn,
                                              const QString& periodKey)
{
    const QString name = QStringLiteral("Query Submission Receipt");
    if (email.isEmpty() || passwordDigest.isEmpty())
        return CodeFailure(0, name, {});
    const TOutcome<TRESTResponse> answer = PostDone(AContext, TConfigKey::VendorQueryReceipt, name,
                                                    {{QStringLiteral("e"), AccountEmail(email)},
                                                     {QStringLiteral("p"), passwordDigest},
                                                     {QStringLiteral("guid"), Sha256Hex(vrn)},
                                                     {QStringLiteral("pk"), periodKey}},
                                                    {-5, -6});
    if (!answer)
        return answer.Failure();
    const TRESTResponse& response = answer.Value();
    TWWW_Receipt receipt;
    receipt.receiptId = Member(response, QStringLiteral("receiptID"));
    receipt.receiptTimestamp = Member(response, QStringLiteral("receiptTimestamp"));
    receipt.processingDate = Member(response, QStringLiteral("processingDate"));
    receipt.paymentIndicator = Member(response, QStringLiteral("paymentIndicator"));
    receipt.formBundleNumber = Member(response, QStringLiteral("formBundleNumber"));
    receipt.chargeReferenceNumber = Member(response, QStringLiteral("chargeReferenceNumber"));
    return receipt;
}

TOutcome<QDate> GetServerDate(const TAppContext& AContext)
{
    const TOutcome<TRESTResponse> answer =
        Post(AContext, TConfigKey::VendorServerDate, QStringLiteral("Server Date"), {});
    if (!answer)
        return answer.Failure();
    QString text = Member(answer.Value(), QStringLiteral("serverDate"));
    if (text.isEmpty())
        return QDate::currentDate();
    text.replace(QLatin1Char('-'), FormatSettings.dateSeparator);
    // Day and month may come with one digit or two, the year with four.
    const QDate server =
        QDate::fromString(text, QStringLiteral("d%1M%1yyyy").arg(FormatSettings.dateSeparator));
    if (!server.isValid())
        throw EQuillonError(QStringLiteral("'%1' is not a valid date").arg(text));
    return server;
}

TRequestResult SubmitErrorReport(const TAppContext& AContext, const QString& email,
                                 const QString& passwordDigest, const TWWW_ErrorReport& report)
{
    const TOutcome<TRESTResponse> answer =
        PostDone(AContext, TConfigKey::VendorErrorReport, QStringLiteral("Submit Error Report"),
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
                 {-9});
    if (!answer)
        return answer.Failure();
    return TRequestResult();
}

TRequestResult SubmitSubmissionReceipt(const TAppContext& AContext, const QString& email,
                                       const QString& passwordDigest, const TWWW_Submission& submission)
{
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
    fields.append({QStringLiteral("ver"), GetFileVersion().text()});
    const TOutcome<TRESTResponse> answer = PostDone(AContext, TConfigKey::VendorSubmitReceipt,
                                                    QStringLiteral("Submit Submission Receipt"), fields);
    if (!answer)
        return answer.Failure();
    return TRequestResult();
}

TRequestResult CheckConnection(const TAppContext& AContext)
{
    try {
        const TOutcome<QString> version = QueryService(AContext, TWWW_QueryField::wqVersion);
        if (!version)
            return version.Failure();
        return TRequestResult();
    } catch (const std::exception&) {
        TRequestFailure unreachable;
        unreachable.kind = TFailureKind::Unreachable;
        unreachable.origin = Origin(QStringLiteral("Query"));
        unreachable.vendorService = true;
        return unreachable;
    }
}

bool ServiceReached(const TRequestResult& AConnection)
{
    return AConnection || AConnection.Failure().kind != TFailureKind::Unreachable;
}

TOutcome<int> CheckAccount(const TAppContext& AContext, const QString& email, const QString& passwordDigest)
{
    const QString name = QStringLiteral("Check Account");
    const TOutcome<TRESTResponse> answer =
        Post(AContext, TConfigKey::VendorAccount, name,
             {{QStringLiteral("e"), AccountEmail(email)}, {QStringLiteral("p"), passwordDigest}});
    if (!answer)
        return answer.Failure();
    const int code = CodeOf(answer.Value());
    if (code < 0)
        return CodeFailure(code, name, {});
    return code;
}
