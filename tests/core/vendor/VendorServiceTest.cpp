/*
 * Tests the requests to the vendor's web service against the sandbox server: service queries,
 * account checks, submission receipts, error reports, the server date and the connection check.
 * Answers must read the same whether the sandbox gives them as json, text or html. Answer
 * overrides a path with a fixed status and body to reach the failing cases. Reported passes each
 * outcome through the program's telling of failures, so the recorded prompts are what a user would
 * see. Code and LastFields then read back the answered code and the form fields that were sent.
 */
#include "SandboxServer.h"
#include "app/Config.h"
#include "app/Global.h"
#include "app/IniAccess.h"
#include "app/Settings.h"
#include "base/Error.h"
#include "support/Files.h"
#include "support/ProgramState.h"
#include "support/ReportedOutcome.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"
#include "ui/VendorRequests.h"
#include "vendor/UnhandledError.h"
#include "vendor/WWWQuillon.h"

#include <QDir>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <type_traits>
#include <unistd.h>

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A request's value as its callers use it: its failure told, and an empty value in its place.
template <typename T> T Told(TOutcome<T> outcome)
{
    // Reported runs first, so the window for any failure is shown. The result is then the value,
    // or a default-made T, so a failed QueryService reads as an empty string.
    return Reported(std::move(outcome)).ValueOr(T{});
}

// The code the service answered, as the request's outcome carries it: 1 for a request done, the
// value of the account check, the failure's code otherwise (0 when the service itself failed).
template <typename T> int Code(const TOutcome<T>& outcome)
{
    // A failed outcome gives its vendorCode. Both the account codes such as -3 and the 0 of a
    // failing HTTP status come out this way.
    if (!outcome)
        return outcome.Failure().vendorCode;
    // Only an int outcome, as from CheckAccount, carries a code of its own. Any other successful
    // value just means the request was done, which gives 1.
    if constexpr (std::is_same_v<T, int>)
        return outcome.Value();
    else
        return 1;
}

class VendorService : public ::testing::Test
{
protected:
    // The account is made once for the whole suite, so every test can sign in with this address
    // and the digest of secret.
    static void SetUpTestSuite() { TestSandboxService().AddVendorAccount("ann@example.com", "secret"); }

    void SetUp() override
    {
        ResetProgramState();
        // Every test starts from the json form. Tests that walk through kForms change it
        // themselves.
        SetForm("json");
    }
    // UseTestSandbox puts back the sandbox configuration, which CheckConnection replaces with one
    // pointing at a refused port.
    void TearDown() override { UseTestSandbox(); }

    static sandbox::TSandboxService& Service() { return TestSandboxService(); }

    static void SetForm(const char* form)
    {
        sandbox::TVendorSettings vendor = Service().Vendor();
        vendor.answerForm = form;
        Service().SetVendor(vendor);
    }

    // Every request to the path answers as given.
    static void Answer(const std::string& path, int status, std::string body,
                       std::string contentType = "application/json")
    {
        sandbox::TSandboxOverride rule;
        // The pattern is anchored at both ends, so the rule matches only this path and not a
        // longer one that begins with it.
        rule.pathRegex = "^" + path + "$";
        rule.status = status;
        rule.body = std::move(body);
        rule.contentType = std::move(contentType);
        Service().AddOverride(rule);
    }

    // The form fields of the last request to the sandbox, in order.
    static QList<QPair<QString, QString>> LastFields()
    {
        const auto requests = Service().Requests();
        if (requests.empty())
            return {};
        // The body of the last request is read as a URL-encoded form and fully decoded, so values
        // compare as plain text. With no requests the list is empty.
        return QUrlQuery(Q(requests.back().body)).queryItems(QUrl::FullyDecoded);
    }

    static QStringList Names(const QList<QPair<QString, QString>>& fields)
    {
        QStringList names;
        for (const auto& field : fields)
            names << field.first;
        return names;
    }

    static const QString kDigest;
};

// The hex SHA-256 of the sandbox account's password, which every request here sends in place of
// the password.
const QString VendorService::kDigest = Sha256Hex(QStringLiteral("secret"));

// The forms in which the service may answer; all must read the same.
const char* const kForms[] = {"json", "text", "html"};

TEST_F(VendorService, QueryServiceReadsEveryMemberInEachForm)
{
    sandbox::TVendorSettings vendor = Service().Vendor();
    vendor.version = "3.4.0.1";
    vendor.force = "1";
    vendor.availability = "https://127.0.0.1/service-availability";
    // The marker appears once in lower case and once in upper case, and both must become line
    // breaks.
    vendor.notification = "Planned outage.0x0d0aBack at noon.0X0D0AThanks";
    Service().SetVendor(vendor);
    // Each member must read the same from json, text and html answers. The busy state must change
    // during each request and be off again afterwards.
    for (const char* form : kForms) {
        SCOPED_TRACE(form);
        SetForm(form);
        TScriptedPrompts prompts;
        EXPECT_EQ(Told(QueryService(TestSession(), TWWW_QueryField::wqVersion)), QStringLiteral("3.4.0.1"));
        EXPECT_EQ(Told(QueryService(TestSession(), TWWW_QueryField::wqForce)), QStringLiteral("1"));
        EXPECT_EQ(Told(QueryService(TestSession(), TWWW_QueryField::wqAvailability)),
                  QStringLiteral("https://127.0.0.1/service-availability"));
        const QString notification = Told(QueryService(TestSession(), TWWW_QueryField::wqNotification));
        EXPECT_EQ(notification, QStringLiteral("Planned outage.\r\nBack at noon.\r\nThanks"));
        EXPECT_TRUE(HasNotification(notification));
        EXPECT_TRUE(prompts.prompts.isEmpty());
        EXPECT_GT(prompts.busyChanges, 0) << "the busy cursor shows during the request";
        EXPECT_FALSE(prompts.busy);
    }
    // Only the last request is checked, which comes from the html round; it must be a POST to the
    // query endpoint.
    const auto request = Service().Requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, Service().Endpoints().vendorQueryService);

    // A form the reader does not know gives a successful outcome holding an empty string, not a
    // failure.
    SetForm("other");
    const TOutcome<QString> unknown = QueryService(TestSession(), TWWW_QueryField::wqVersion);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown.Value(), QString()) << "an unknown content type reads as empty";

    // The local copy still holds the settings from the top of the test, so each round changes only
    // the notification and sets the json form again. Any case of null, and empty text, count as no
    // notification.
    for (const char* none : {"null", "NULL", "Null", ""}) {
        vendor.notification = none;
        Service().SetVendor(vendor);
        SetForm("json");
        EXPECT_FALSE(HasNotification(Told(QueryService(TestSession(), TWWW_QueryField::wqNotification))))
            << none;
    }
}

// Each account code from -1 to -4 must come back as the outcome's code, marked VendorRefused, with
// one window that has only an OK button. Only -4 is shown as an error; the rest are information.
TEST_F(VendorService, AccountCodesShowTheirMessages)
{
    const struct
    {
        QString email;
        QString digest;
        int code;
        const char* caption;
        const char* text;
        const char* kind;
    } cases[] = {
        {QStringLiteral("not-an-address"), kDigest, -1, " Invalid Email",
         "Please specify a valid Brindle Software account email.", "information"},
        {QStringLiteral("bob@example.com"), kDigest, -2, " Account Not Found or Not Activated",
         "Please specify a valid Brindle Software account email or activate your account using the link in "
         "your "
         "Welcome email.",
         "information"},
        {QStringLiteral("ann@example.com"), Sha256Hex(QStringLiteral("wrong")), -3, " Incorrect Password",
         "Please specify a valid Brindle Software account password.", "information"},
        {QStringLiteral("ann@example.com"), QString(), -4, " Invalid Password", "Missing password.", "error"},
    };
    for (const char* form : kForms) {
        SetForm(form);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form) + " " + c.caption);
            TScriptedPrompts prompts;
            const TOutcome<int> checked = Reported(CheckAccount(TestSession(), c.email, c.digest));
            EXPECT_EQ(Code(checked), c.code);
            EXPECT_EQ(checked.Failure().kind, TFailureKind::VendorRefused);
            ASSERT_EQ(prompts.prompts.size(), 1);
            EXPECT_EQ(prompts.prompts[0].caption, QString::fromUtf8(c.caption));
            EXPECT_EQ(prompts.prompts[0].text, QString::fromUtf8(c.text));
            EXPECT_EQ(prompts.prompts[0].kind, QString::fromUtf8(c.kind));
            EXPECT_EQ(prompts.prompts[0].buttons, QStringList{QStringLiteral("OK")});
            // busyWhenShown holds the busy state at the moment each prompt appeared, so the busy
            // cursor must be off before the message shows.
            EXPECT_FALSE(prompts.busyWhenShown[0]) << "the message comes with the normal cursor";
        }
        TScriptedPrompts prompts;
        // A mixed-case address still matches the sandbox account because it is sent in lower case.
        // The check answers 1 and shows nothing.
        EXPECT_EQ(Code(Reported(CheckAccount(TestSession(), QStringLiteral("Ann@Example.COM"), kDigest))), 1);
        EXPECT_TRUE(prompts.prompts.isEmpty());
        EXPECT_EQ(LastFields(),
                  (QList<QPair<QString, QString>>{{QStringLiteral("e"), QStringLiteral("ann@example.com")},
                                                  {QStringLiteral("p"), kDigest}}))
            << "the address is sent in lower case";
    }
}

// Codes -5 and -6 have messages only for the receipt query. The account check returns the same
// code, but marked Untold, so no second window appears.
TEST_F(VendorService, CodesOfSingleRequestsShowOnlyThere)
{
    const struct
    {
        int code;
        const char* caption;
        const char* text;
    } cases[] = {{-5, " Invalid GUID", "Missing GUID."}, {-6, " Invalid Period Key", "Missing Period Key."}};
    for (const auto& c : cases) {
        Service().ClearOverrides();
        // Both endpoints are overridden with the same code, so the two requests differ only in
        // whether they have a message for it.
        Answer(Service().Endpoints().vendorQueryReceipt, 200, "{\"code\":" + std::to_string(c.code) + "}");
        Answer(Service().Endpoints().vendorAccount, 200, "{\"code\":" + std::to_string(c.code) + "}");
        TScriptedPrompts prompts;
        EXPECT_EQ(
            Code(Reported(QuerySubmissionReceipt(TestSession(), QStringLiteral("ann@example.com"), kDigest,
                                                 QStringLiteral("123456789"), QStringLiteral("18A1")))),
            c.code);
        ASSERT_EQ(prompts.prompts.size(), 1);
        EXPECT_EQ(prompts.prompts[0].caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(prompts.prompts[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(prompts.prompts[0].kind, QStringLiteral("error"));
        const TOutcome<int> checked =
            Reported(CheckAccount(TestSession(), QStringLiteral("ann@example.com"), kDigest));
        EXPECT_EQ(Code(checked), c.code);
        EXPECT_EQ(checked.Failure().kind, TFailureKind::Untold);
        EXPECT_EQ(prompts.prompts.size(), 1) << "the account check has no message for " << c.code;
    }

    // An error report without an origin is refused with -9.
    TScriptedPrompts prompts;
    // A default TWWW_ErrorReport has every field empty. Its -9 is shown as an error-kind window
    // with a general message.
    EXPECT_EQ(Code(Reported(SubmitErrorReport(TestSession(), QStringLiteral("ann@example.com"), kDigest,
                                              TWWW_ErrorReport{}))),
              -9);
    ASSERT_EQ(prompts.prompts.size(), 1);
    EXPECT_EQ(prompts.prompts[0].caption, QStringLiteral(" Server Error"));
    EXPECT_EQ(prompts.prompts[0].text, QStringLiteral("General error."));
    EXPECT_EQ(prompts.prompts[0].kind, QStringLiteral("error"));
}

TEST_F(VendorService, ReceiptIsArchivedAndFetchedBack)
{
    for (const char* form : kForms) {
        SCOPED_TRACE(form);
        SetForm(form);
        TScriptedPrompts prompts;
        const QString periodKey = QStringLiteral("24A1");
        TWWW_Submission submission{QStringLiteral("123456789"),
                                   periodKey,
                                   QStringLiteral("Acme Trading"),
                                   QStringLiteral("01/01/2024"),
                                   QStringLiteral("31/03/2024"),
                                   {QStringLiteral("XM002610011594"), QStringLiteral("123456789012"),
                                    QStringLiteral("DD"), QStringLiteral("2024-04-07T12:00:00.000Z"),
                                    QStringLiteral("rid-1"), QStringLiteral("2024-04-07T12:00:01Z")}};
        // The upper-case address is again sent in lower case. The receipt's fields follow the
        // business and period details in the order checked next.
        EXPECT_EQ(Code(Reported(SubmitSubmissionReceipt(TestSession(), QStringLiteral("ANN@example.com"),
                                                        kDigest, submission))),
                  1);
        const auto sent = LastFields();
        EXPECT_EQ(Names(sent), QStringList({"e", "p", "guid", "v", "vrn", "pk", "pf", "pt", "rid", "rt", "pd",
                                            "pi", "fbn", "crn", "ver"}));
        EXPECT_EQ(sent[0].second, QStringLiteral("ann@example.com"));
        // The VRN is not sent as it is: the guid field carries its SHA-256 in hex, which is 64
        // characters long.
        EXPECT_EQ(sent[2].second, Sha256Hex(QStringLiteral("123456789")));
        EXPECT_EQ(sent[2].second.size(), 64);

        // The fetch sends only e, p, guid and pk, so those four fields are all it gives to find
        // the receipt. Each receipt field must come back unchanged.
        const TOutcome<TWWW_Receipt> fetched =
            Reported(QuerySubmissionReceipt(TestSession(), QStringLiteral("ann@example.com"), kDigest,
                                            QStringLiteral("123456789"), periodKey));
        EXPECT_EQ(Code(fetched), 1);
        const TWWW_Receipt receipt = fetched.ValueOr({});
        EXPECT_EQ(Names(LastFields()), QStringList({"e", "p", "guid", "pk"}));
        EXPECT_EQ(receipt.chargeReferenceNumber, submission.receipt.chargeReferenceNumber);
        EXPECT_EQ(receipt.formBundleNumber, submission.receipt.formBundleNumber);
        EXPECT_EQ(receipt.paymentIndicator, submission.receipt.paymentIndicator);
        EXPECT_EQ(receipt.processingDate, submission.receipt.processingDate);
        EXPECT_EQ(receipt.receiptId, submission.receipt.receiptId);
        EXPECT_EQ(receipt.receiptTimestamp, submission.receipt.receiptTimestamp);
        EXPECT_TRUE(prompts.prompts.isEmpty());
    }

    // Without an account nothing is sent.
    Service().ClearRequests();
    TScriptedPrompts prompts;
    // An empty address or an empty digest gives code 0, and no request reaches the sandbox, as the
    // empty request list below confirms.
    EXPECT_EQ(Code(Reported(QuerySubmissionReceipt(TestSession(), QString(), kDigest,
                                                   QStringLiteral("123456789"), QStringLiteral("18A1")))),
              0);
    EXPECT_EQ(
        Code(Reported(QuerySubmissionReceipt(TestSession(), QStringLiteral("ann@example.com"), QString(),
                                             QStringLiteral("123456789"), QStringLiteral("18A1")))),
        0);
    EXPECT_TRUE(Service().Requests().empty());
    EXPECT_TRUE(prompts.prompts.isEmpty()) << "a missing account is not told here";
}

TEST_F(VendorService, ErrorReportCarriesItsFieldsInOrder)
{
    TScriptedPrompts prompts;
    // The last field is 250 characters long, which shows that it is cut to 200 when sent.
    const TWWW_ErrorReport report{QStringLiteral("MTD Restricted Retrieve"),
                                  QStringLiteral("400"),
                                  QStringLiteral("Bad Request"),
                                  QStringLiteral("{\"code\":\"X\"}"),
                                  QStringLiteral("1.2.3.4"),
                                  QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
                                  QStringLiteral("6.1.0"),
                                  QString(250, QLatin1Char('x'))};
    EXPECT_EQ(
        Code(Reported(SubmitErrorReport(TestSession(), QStringLiteral("Ann@Example.com"), kDigest, report))),
        1);
    EXPECT_TRUE(prompts.prompts.isEmpty()) << "the caller shows the success message";
    const auto sent = LastFields();
    // The sent fields must keep this order. Field 5 carries the content unchanged, with its braces
    // and quotes intact once the form is decoded.
    EXPECT_EQ(Names(sent), QStringList({"e", "p", "eo", "hsc", "hsm", "ecm", "ev", "we", "wb", "ai"}));
    EXPECT_EQ(sent[0].second, QStringLiteral("ann@example.com"));
    EXPECT_EQ(sent[5].second, QStringLiteral("{\"code\":\"X\"}"));
    EXPECT_EQ(sent[9].second, QString(200, QLatin1Char('x'))) << "additional information is cut to 200";
    ASSERT_EQ(Service().ErrorReports().size(), 1u);

    // With a wrong digest the report is refused with -3, and the same Incorrect Password window as
    // for the account check appears.
    EXPECT_EQ(Code(Reported(SubmitErrorReport(TestSession(), QStringLiteral("ann@example.com"),
                                              Sha256Hex(QStringLiteral("no")), report))),
              -3);
    ASSERT_EQ(prompts.prompts.size(), 1);
    EXPECT_EQ(prompts.prompts[0].caption, QStringLiteral(" Incorrect Password"));
}

TEST_F(VendorService, FailingStatusOpensTheErrorWindowWithoutReport)
{
    // Even with an account, a failure of the vendor's own service offers no report.
    TestSession().Settings().WriteSetting(TSettingKey::Email, QStringLiteral("ann@example.com"));
    TestSession().Settings().WriteSetting(TSettingKey::Password, kDigest);
    // Each request names its own origin in the error window, so a 502 on any endpoint must show
    // which request failed.
    const auto& paths = Service().Endpoints();
    const struct
    {
        std::string path;
        const char* origin;
        std::function<int()> call;
    } cases[] = {
        {paths.vendorQueryService, "www Query",
         [] { return Code(Reported(QueryService(TestSession(), TWWW_QueryField::wqVersion))); }},
        {paths.vendorQueryReceipt, "www Query Submission Receipt",
         [] {
             return Code(Reported(QuerySubmissionReceipt(TestSession(), QStringLiteral("ann@example.com"),
                                                         kDigest, QStringLiteral("1"), QStringLiteral("A"))));
         }},
        {paths.vendorErrorReport, "www Submit Error Report",
         [] {
             TWWW_ErrorReport report;
             report.errorOrigin = QStringLiteral("x");
             return Code(Reported(
                 SubmitErrorReport(TestSession(), QStringLiteral("ann@example.com"), kDigest, report)));
         }},
        {paths.vendorSubmitReceipt, "www Submit Submission Receipt",
         [] {
             return Code(Reported(
                 SubmitSubmissionReceipt(TestSession(), QStringLiteral("ann@example.com"), kDigest, {})));
         }},
        {paths.vendorAccount, "www Check Account",
         [] {
             return Code(Reported(CheckAccount(TestSession(), QStringLiteral("ann@example.com"), kDigest)));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        Service().ClearOverrides();
        // A 502 with a plain text body. The window must carry that status and body, marked as the
        // vendor's own failure, and the call must return code 0.
        Answer(c.path, 502, "gateway down", "text/plain");
        TScriptedPrompts prompts;
        EXPECT_EQ(c.call(), 0);
        ASSERT_EQ(prompts.prompts.size(), 1);
        EXPECT_EQ(prompts.prompts[0].kind, QStringLiteral("unhandledError"));
        const TUnhandledError shown = UnhandledErrorFromRequest(prompts.prompts[0]);
        EXPECT_EQ(shown.calledFrom, QString::fromUtf8(c.origin));
        EXPECT_TRUE(shown.isWWWQuillonError);
        EXPECT_EQ(shown.statusCode, 502);
        EXPECT_EQ(shown.content, QStringLiteral("gateway down"));
        EXPECT_FALSE(prompts.prompts[0].data.value(QStringLiteral("report")).toBool());
        EXPECT_FALSE(prompts.busyWhenShown[0]) << "the error window comes with the normal cursor";
        EXPECT_FALSE(prompts.busy);
    }
}

TEST_F(VendorService, AnswerWithoutCodeRaises)
{
    // An empty json object has no code member. The answer is raised as EQuillonError instead of
    // being shown in a window, and the busy cursor must still be turned off.
    Answer(Service().Endpoints().vendorAccount, 200, "{}");
    TScriptedPrompts prompts;
    EXPECT_THROW((void)CheckAccount(TestSession(), QStringLiteral("ann@example.com"), kDigest),
                 EQuillonError);
    EXPECT_FALSE(prompts.busy) << "the busy cursor is restored on the way out";
}

TEST_F(VendorService, ServerDate)
{
    for (const char* form : kForms) {
        SCOPED_TRACE(form);
        SetForm(form);
        sandbox::TVendorSettings vendor = Service().Vendor();
        // The sandbox serves the date as day-month-year, and each form must read it as 5 April
        // 2027.
        vendor.serverDate = "05-04-2027";
        Service().SetVendor(vendor);
        EXPECT_EQ(Told(GetServerDate(TestSession())), QDate(2027, 4, 5));
    }
    sandbox::TVendorSettings vendor = Service().Vendor();
    vendor.serverDate.clear();
    Service().SetVendor(vendor);

    TScriptedPrompts prompts;
    // A successful answer without a serverDate member falls back to the computer's date and shows
    // no window.
    Answer(Service().Endpoints().vendorServerDate, 200, "{\"other\":1}");
    EXPECT_EQ(Told(GetServerDate(TestSession())), QDate::currentDate())
        << "no serverDate: the computer's date";
    EXPECT_TRUE(prompts.prompts.isEmpty());

    Service().ClearOverrides();
    // With a failing status, the failure is shown in the error window with the standard reason
    // text for 500, and ServerDateOrToday still returns today.
    Answer(Service().Endpoints().vendorServerDate, 500, "{\"error\":\"down\"}");
    EXPECT_EQ(ServerDateOrToday(TestSession()), QDate::currentDate()) << "the caller carries on with today";
    ASSERT_EQ(prompts.prompts.size(), 1);
    const TUnhandledError shown = UnhandledErrorFromRequest(prompts.prompts[0]);
    EXPECT_EQ(shown.calledFrom, QStringLiteral("www Server Date"));
    EXPECT_TRUE(shown.isWWWQuillonError);
    EXPECT_EQ(shown.statusCode, 500);
    EXPECT_EQ(shown.statusText, QStringLiteral("Internal Server Error"));

    Service().ClearOverrides();
    // An ISO date is not in the expected form, so reading it raises an error instead of falling
    // back to today.
    Answer(Service().Endpoints().vendorServerDate, 200, "{\"serverDate\":\"2027-04-05\"}");
    EXPECT_THROW((void)GetServerDate(TestSession()), EQuillonError)
        << "a date in another form cannot be read";
}

TEST_F(VendorService, CheckConnection)
{
    TScriptedPrompts prompts;
    // Against the working sandbox the check succeeds and shows nothing.
    EXPECT_TRUE(Reported(CheckConnection(TestSession())));
    EXPECT_TRUE(VendorReachable(TestSession()));
    EXPECT_TRUE(prompts.prompts.isEmpty());

    // A 500 on the query endpoint still counts as reachable, but the failure is shown as an
    // unhandled error from the query.
    Answer(Service().Endpoints().vendorQueryService, 500, "boom", "text/html");
    EXPECT_TRUE(VendorReachable(TestSession())) << "an answer of any status means the service is reachable";
    ASSERT_EQ(prompts.prompts.size(), 1);
    EXPECT_EQ(prompts.prompts[0].kind, QStringLiteral("unhandledError"));
    EXPECT_EQ(UnhandledErrorFromRequest(prompts.prompts[0]).calledFrom, QStringLiteral("www Query"));

    // No server at all: a port on 127.0.0.1 that refuses connections.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 lets the system pick a free loopback port. The socket never listens, so
    // connections to it are refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    // A configuration whose vendor site points at that port replaces the sandbox one until
    // TearDown.
    const QString config = TestRoot() + QStringLiteral("/NoServer.conf");
    ASSERT_TRUE(WriteAll(
        config,
        QStringLiteral("[Vendor]\nSiteUrl=https://127.0.0.1:%1\n").arg(ntohs(address.sin_port)).toUtf8()));
    UseConfig(config);
    prompts.prompts.clear();
    // The socket stays bound until after the check, so no other process can take the port in the
    // meantime.
    EXPECT_FALSE(VendorReachable(TestSession()));
    ::close(socket);
    // An unreachable service is shown as a connection warning, not as an unhandled error.
    ASSERT_EQ(prompts.prompts.size(), 1);
    EXPECT_EQ(prompts.prompts[0].caption, QStringLiteral(" Connection Error"));
    EXPECT_EQ(prompts.prompts[0].text,
              QStringLiteral("Unable to connect to the Quillon server and/or HMRC server."));
    EXPECT_EQ(prompts.prompts[0].kind, QStringLiteral("warning"));
    EXPECT_FALSE(prompts.busy);
    // GetServerDate does not turn the refused connection into a warning; it raises EQuillonError
    // instead.
    EXPECT_THROW((void)GetServerDate(TestSession()), EQuillonError)
        << "elsewhere the failure reaches the caller";
}

} // namespace
