// The HMRC request frame over real HTTPS on 127.0.0.1 against the in-process sandbox, each case in
// direct and in relay mode.

#include "HmrcSandboxTest.h"
#include "SandboxServer.h"
#include "app/Config.h"
#include "app/Global.h"
#include "base/Error.h"
#include "hmrc/MTDVAT.h"
#include "hmrc/Retrieval.h"
#include "hmrc/Tokens.h"
#include "records/ClientIO.h"
#include "support/LocalPort.h"
#include "support/ProgramState.h"
#include "support/ReportedOutcome.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"
#include "vendor/UnhandledError.h"

#include <QDir>
#include <QUrl>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

using sandbox::TRecordedRequest;
using sandbox::TSandboxOverride;
using sandbox::TSandboxReply;

// Converts std::string to QString, reading it as UTF-8.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string S(const QString& text)
{
    return text.toStdString();
}

// Each call returns the next value of a shared atomic counter, the first being 300000001. No two
// tests in the process share a business, even though they share one sandbox service.
std::string NewVrn()
{
    static std::atomic<int> next{300000000};
    return std::to_string(++next);
}

// Header names match regardless of case, and the first match wins. "<absent>" is the value tests
// compare against when a header must not be sent.
std::string HeaderOf(const TRecordedRequest& request, const std::string& name)
{
    for (const auto& [n, value] : request.headers) {
        if (QString::fromStdString(n).compare(Q(name), Qt::CaseInsensitive) == 0)
            return value;
    }
    return "<absent>";
}

// What one RestrictedRetrieve gave.
struct TRetrieved
{
    // status stays -1 only if nothing set it. The success branch fills correlationId and content,
    // the failure branch code and notAuthorised.
    bool ok = false;
    int status = -1;
    QString correlationId;
    QString content;
    QString code; // HMRC's code of a failure
    bool notAuthorised = false;
};

// The parameter is true for relay mode. SetMode turns it into the "-ss" argument.
class MtdFrame : public ::testing::TestWithParam<bool>
{
protected:
    // The command line is part of the shared session, so it is cleared after the suite, and also
    // after each test, so that no later test inherits "-ss" or "/SANDBOX".
    static void TearDownTestSuite() { TestSession().SetCommandLine({}); }

    // Order matters here. The business must exist before tokens are stored for it, and
    // SetMode(false) still adds "-ss" in relay mode.
    void SetUp() override
    {
        vrn = NewVrn();
        StartWithOneBusiness(Q(vrn));
        SetMode(false);
        const sandbox::TTokenPair tokens = Service().IssueTokens({vrn});
        TestSession().Store().UpdateTokens(Q(tokens.accessToken), Q(tokens.refreshToken));
    }
    void TearDown() override { TestSession().SetCommandLine({}); }

    static sandbox::TSandboxService& Service() { return TestSandboxService(); }
    static bool Relay() { return GetParam(); }
    static void SetMode(bool sandboxMode)
    {
        QStringList arguments;
        if (Relay())
            arguments << QStringLiteral("-ss");
        if (sandboxMode)
            arguments << QStringLiteral("/SANDBOX");
        TestSession().SetCommandLine(arguments);
    }

    // Makes requests whose path matches answer as given (inside the relay too).
    static void Answer(const std::string& pathRegex, int status, std::string body,
                       std::string contentType = "application/json", int times = -1)
    {
        TSandboxOverride rule;
        rule.pathRegex = pathRegex;
        rule.status = status;
        rule.body = std::move(body);
        rule.contentType = std::move(contentType);
        rule.times = times;
        Service().AddOverride(rule);
    }
    // The 4096-byte body gives a Close or Truncate something to cut off. method is given only by
    // the refresh case, which limits the drop to the POST.
    static void Drop(const std::string& pathRegex, TSandboxReply::TDrop drop, std::string method = {})
    {
        TSandboxOverride rule;
        rule.method = std::move(method);
        rule.pathRegex = pathRegex;
        rule.status = 200;
        rule.body = std::string(4096, 'y');
        rule.drop = drop;
        Service().AddOverride(rule);
    }

    // The requests that reached HMRC's side (inside the relay in relay mode) whose target starts so.
    static std::vector<TRecordedRequest> AtHmrc(const std::string& prefix) { return RequestsAtHmrc(prefix); }
    // Counts refresh requests as seen by HMRC's side. In relay mode these are the inner requests
    // the relay made.
    static int TokenRequests() { return static_cast<int>(AtHmrc("/oauth/token").size()); }

    // The business acts through an agent, who holds new tokens; its own are gone.
    sandbox::TTokenPair UseAgent()
    {
        TestSession().Store().UpdateAgentReference(QString(), QStringLiteral("Smith & Co"), QString(),
                                                   QString(), QString());
        TestSession().Store().Client()->AccessToken.clear();
        TestSession().Store().Client()->RefreshToken.clear();
        TestSession().Store().Client()->AgentRef = QStringLiteral("Smith & Co");
        TestSession().Store().WriteBackClient();
        const sandbox::TTokenPair tokens = Service().IssueTokens({vrn});
        TestSession().Store().UpdateTokens(Q(tokens.accessToken), Q(tokens.refreshToken));
        return tokens;
    }

    // Both are read through the store, not from the client record, so they follow the agent once
    // one is set.
    static QString Access() { return TestSession().Store().GetToken(TClientIO_Token::ciotAccess); }
    static QString Refresh() { return TestSession().Store().GetToken(TClientIO_Token::ciotRefresh); }

    // By default the range runs from a year ago plus one day to today. The access token default is
    // read at each call, so it picks up a token that an earlier refresh stored.
    static TRetrieved Retrieve(TVATRequestKind kind, bool quiet = false,
                               QDate from = QDate::currentDate().addYears(-1).addDays(1),
                               QDate to = QDate::currentDate(), QString accessToken = Access())
    {
        TRetrieved r;
        const TOutcome<TRetrievedList> got = RestrictedRetrieve(
            TestSession(), kind, TestSession().Store().Client()->Vrn, accessToken, from, to, Refresh());
        r.ok = static_cast<bool>(got);
        if (got) {
            r.status = got->statusCode;
            r.correlationId = got->correlationId;
            r.content = got->content;
            return r;
        }
        r.status = got.Failure().statusCode;
        r.code = got.Failure().code;
        r.notAuthorised = got.Failure().kind == TFailureKind::NotAuthorised;
        // A quiet caller tells the not-authorised failure its own way.
        if (!quiet || !r.notAuthorised)
            ReportFailure(TestSession(), got.Failure());
        return r;
    }

    // The error windows shown, in order.
    QList<TUnhandledError> ErrorWindows() const
    {
        QList<TUnhandledError> windows;
        for (const TPromptRequest& p : prompts.prompts) {
            if (p.kind == QLatin1String("unhandledError"))
                windows.append(UnhandledErrorFromRequest(p));
        }
        return windows;
    }
    QStringList Kinds() const { return PromptKinds(prompts); }

    std::string vrn;
    TScriptedPrompts prompts;
};

// Every TEST_P runs twice, once direct and once through the relay.
INSTANTIATE_TEST_SUITE_P(Modes, MtdFrame, ::testing::Values(false, true), RelayModeName);

TEST_P(MtdFrame, RetrievalsSucceedWith200And404)
{
    // status is a query suffix that only the two obligations kinds carry. The check of the exact
    // target below shows where it goes.
    const struct
    {
        TVATRequestKind kind;
        const char* path;
        const char* status;
    } kinds[] = {
        {TVATRequestKind::vrkOpenObligations, "obligations", "&status=O"},
        {TVATRequestKind::vrkFulfilledObligations, "obligations", "&status=F"},
        {TVATRequestKind::vrkLiabilities, "liabilities", ""},
        {TVATRequestKind::vrkPayments, "payments", ""},
    };
    const std::string prefix = "/organisations/vat/" + vrn + "/";
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.path);
        // Open obligations exist for the last year; nothing is known before the business began.
        Service().ClearRequests();
        // The range lies before the sandbox business began. HMRC's 404 there is a success with
        // status 404, not a failure.
        const TRetrieved early = Retrieve(k.kind, false, QDate(2017, 4, 1), QDate(2018, 3, 31));
        EXPECT_TRUE(early.ok);
        EXPECT_EQ(early.status, 404);
        const std::vector<TRecordedRequest> sent = AtHmrc(prefix);
        ASSERT_EQ(sent.size(), 1u);
        // The whole target is compared, so the order of from, to and status in the query is fixed.
        EXPECT_EQ(sent[0].target, prefix + k.path + "?from=2017-04-01&to=2018-03-31" + k.status);
        EXPECT_EQ(sent[0].method, "GET");
        // relayed is true only for requests the relay made on the client's behalf.
        EXPECT_EQ(sent[0].relayed, Relay());
        EXPECT_EQ(HeaderOf(sent[0], "Authorization"), "Bearer " + S(Access()));
        EXPECT_EQ(HeaderOf(sent[0], "Accept"), "application/vnd.hmrc.1.0+json");
        // The connection method header is the same in both modes.
        EXPECT_EQ(HeaderOf(sent[0], "Gov-Client-Connection-Method"), "DESKTOP_APP_DIRECT");
        EXPECT_EQ(HeaderOf(sent[0], "Gov-Test-Scenario"), "<absent>");
        // Exactly one outer request went to the relay's path with a url parameter, and it was not
        // itself relayed.
        if (Relay()) {
            const std::vector<TRecordedRequest> outer =
                AtHmrc(S(TestSession().Config().Value(TConfigKey::RelayPath)) + "?url=");
            ASSERT_EQ(outer.size(), 1u);
            EXPECT_FALSE(outer[0].relayed);
        }
    }
    const TRetrieved open = Retrieve(TVATRequestKind::vrkOpenObligations);
    EXPECT_TRUE(open.ok);
    EXPECT_EQ(open.status, 200);
    EXPECT_EQ(open.correlationId.size(), 36);
    EXPECT_TRUE(open.content.contains(QStringLiteral("\"obligations\""))) << S(open.content);
    // A success shows nothing. The busy cursor changed at least once and ended restored.
    EXPECT_TRUE(prompts.prompts.isEmpty()) << S(prompts.texts().join(QLatin1Char('|')));
    EXPECT_FALSE(prompts.busy);
    EXPECT_GT(prompts.busyChanges, 0);
}

TEST_P(MtdFrame, HmrcsValidatorAcceptsTheDeviceId)
{
    ASSERT_TRUE(Retrieve(TVATRequestKind::vrkOpenObligations).ok);
    const sandbox::TJson answer = Service().ValidateLastRequest("/obligations$");
    // Without "code" in the validator's answer, the request never reached the validator. This
    // check stops a silent pass over an empty list.
    ASSERT_NE(answer.find("code"), nullptr) << "the request reached HMRC's side";
    // Each finding in either list must not name the device id header, as the first header it
    // reports.
    for (const char* list : {"errors", "warnings"}) {
        if (const sandbox::TJson* findings = answer.find(list)) {
            for (const sandbox::TJson& finding : findings->items)
                EXPECT_NE(finding.find("headers")->items.at(0).text, "gov-client-device-id")
                    << answer.write();
        }
    }
}

TEST_P(MtdFrame, TestScenarioOnlyInSandboxModeForLiabilitiesAndPayments)
{
    // With "/SANDBOX" only liabilities and payments carry Gov-Test-Scenario, each with its own
    // value. The obligations requests carry none.
    SetMode(true);
    const struct
    {
        TVATRequestKind kind;
        const char* path;
        const char* scenario;
    } kinds[] = {
        {TVATRequestKind::vrkOpenObligations, "obligations", "<absent>"},
        {TVATRequestKind::vrkFulfilledObligations, "obligations", "<absent>"},
        {TVATRequestKind::vrkLiabilities, "liabilities", "MULTIPLE_LIABILITIES"},
        {TVATRequestKind::vrkPayments, "payments", "MULTIPLE_PAYMENTS"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.path);
        Service().ClearRequests();
        const TRetrieved r = Retrieve(k.kind);
        EXPECT_TRUE(r.ok);
        const std::vector<TRecordedRequest> sent = AtHmrc("/organisations/vat/" + vrn + "/" + k.path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(HeaderOf(sent[0], "Gov-Test-Scenario"), k.scenario);
    }
    EXPECT_TRUE(prompts.prompts.isEmpty()) << S(prompts.texts().join(QLatin1Char('|')));
}

TEST_P(MtdFrame, ExpiredAccessTokenIsRefreshedOnceStoredAndRetried)
{
    const QString oldAccess = Access();
    const QString oldRefresh = Refresh();
    // The service rejects the current access token, so the first VAT request fails and forces one
    // refresh.
    Service().ExpireAccessTokens();
    const TRetrieved r = Retrieve(TVATRequestKind::vrkOpenObligations);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(prompts.prompts.isEmpty()) << S(prompts.texts().join(QLatin1Char('|')));

    // Both tokens were replaced and stored, and the retry used the new access token.
    EXPECT_NE(Access(), oldAccess);
    EXPECT_NE(Refresh(), oldRefresh);
    EXPECT_FALSE(Access().isEmpty());
    const std::vector<TRecordedRequest> vat = AtHmrc("/organisations/vat/");
    // Exactly two VAT requests went out, the refused one and one retry.
    ASSERT_EQ(vat.size(), 2u);
    EXPECT_EQ(HeaderOf(vat[0], "Authorization"), "Bearer " + S(oldAccess));
    EXPECT_EQ(HeaderOf(vat[1], "Authorization"), "Bearer " + S(Access()));
    // The retry carries the fraud-prevention headers once, as the first request did.
    int connectionMethods = 0;
    // The match is exact-case and counts duplicates. A retry that appended its headers to the
    // first request's would count 2.
    for (const auto& [name, value] : vat[1].headers)
        connectionMethods += name == "Gov-Client-Connection-Method" ? 1 : 0;
    EXPECT_EQ(connectionMethods, 1);

    // The refresh: a form POST with its fields in order, sent with the fraud-prevention headers.
    ASSERT_EQ(TokenRequests(), 1);
    const TRecordedRequest token = AtHmrc("/oauth/token")[0];
    EXPECT_EQ(token.method, "POST");
    EXPECT_EQ(HeaderOf(token, "Accept"), "application/vnd.hmrc.1.0+json");
    EXPECT_EQ(HeaderOf(token, "Gov-Client-Connection-Method"), "DESKTOP_APP_DIRECT");
    QStringList names;
    // Only requests not made by the relay are read. In direct mode that is the token POST itself,
    // and in relay mode it is the POST to the relay, whose form has url before the same fields.
    for (const TRecordedRequest& r2 : Service().Requests()) {
        if (r2.method == "POST" && !r2.relayed) {
            for (const QString& pair : Q(r2.body).split(QLatin1Char('&')))
                names << pair.section(QLatin1Char('='), 0, 0);
        }
    }
    QStringList expected = {QStringLiteral("client_id"), QStringLiteral("client_secret"),
                            QStringLiteral("grant_type"), QStringLiteral("refresh_token"),
                            QStringLiteral("scope")};
    if (Relay())
        expected.prepend(QStringLiteral("url"));
    EXPECT_EQ(names, expected);
    // The refresh sent the refresh token stored before the test, not an empty or new one.
    EXPECT_TRUE(token.body.find("refresh_token=" + S(oldRefresh)) != std::string::npos);
    EXPECT_FALSE(prompts.busy);
}

TEST_P(MtdFrame, AgentTokensAreRefreshedWithTheAgent)
{
    const sandbox::TTokenPair tokens = UseAgent();
    Service().ExpireAccessTokens();
    EXPECT_TRUE(Retrieve(TVATRequestKind::vrkPayments).ok);
    // The store is reloaded from what was written, so the checks see persisted data, not memory.
    TestSession().Store().LoadData();
    TestSession().Store().SetClientIndex(0);
    // Index 0 is selected again, and the access token now differs from the issued one, so the
    // refreshed pair was stored.
    EXPECT_NE(Access(), Q(tokens.accessToken));
    EXPECT_TRUE(TestSession().Store().Client()->AccessToken.isEmpty())
        << "kept with the agent, not the business";
    EXPECT_TRUE(prompts.prompts.isEmpty());
}

TEST_P(MtdFrame, ASecondUnauthorisedAnswerIsNotRefreshedAgain)
{
    // Every obligations request gets this 401, the retry after the refresh included.
    Answer("/obligations$", 401,
           R"({"code":"INVALID_CREDENTIALS","message":"Invalid Authentication information provided"})");
    const TRetrieved r = Retrieve(TVATRequestKind::vrkOpenObligations);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 401);
    // One refresh and two VAT requests: a second 401 after a refresh does not start another.
    EXPECT_EQ(TokenRequests(), 1);
    EXPECT_EQ(AtHmrc("/organisations/vat/").size(), 2u);
    const QList<TUnhandledError> windows = ErrorWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(prompts.prompts.size(), 1);
    EXPECT_EQ(windows[0].statusCode, 401);
    EXPECT_EQ(windows[0].calledFrom, QStringLiteral("MTD Restricted Retrieve"));
    EXPECT_TRUE(windows[0].content.contains(QStringLiteral("INVALID_CREDENTIALS")));
    // In relay mode the text comes from the relay's envelope, otherwise from HTTP's reason phrase.
    EXPECT_EQ(windows[0].statusText, Relay() ? QStringLiteral("Server") : QStringLiteral("Unauthorized"));
}

TEST_P(MtdFrame, UnauthorisedWithAnotherCodeIsNotRefreshed)
{
    // Only INVALID_CREDENTIALS starts a refresh. Another code, a body that is not JSON and an
    // empty body must each end in the error window with no token request.
    for (const char* body : {R"({"code":"MISSING_CREDENTIALS"})", "not json", ""}) {
        SCOPED_TRACE(body);
        Service().ClearOverrides();
        Service().ClearRequests();
        prompts.prompts.clear();
        Answer("/payments$", 401, body);
        const TRetrieved r = Retrieve(TVATRequestKind::vrkPayments);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, 401);
        EXPECT_EQ(TokenRequests(), 0);
        ASSERT_EQ(ErrorWindows().size(), 1);
        EXPECT_EQ(ErrorWindows()[0].statusCode, 401);
    }
}

TEST_P(MtdFrame, InvalidGrantShowsOnlyTheExpiredWindow)
{
    const sandbox::TTokenPair tokens = UseAgent();
    Service().ExpireAccessTokens();
    // The refresh is now refused as well, which leads to the expired-authority prompt instead of
    // an error window.
    Service().ExpireAuthority();

    const TRetrieved r = Retrieve(TVATRequestKind::vrkOpenObligations);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 401);
    ASSERT_EQ(Kinds(), QStringList{QStringLiteral("authorityExpired")});
    EXPECT_TRUE(prompts.prompts[0].text.contains(QStringLiteral("for the agent \"Smith & Co\" has expired")));
    // The stored tokens stay until a new grant replaces them.
    EXPECT_EQ(Access(), Q(tokens.accessToken));
    EXPECT_EQ(Refresh(), Q(tokens.refreshToken));
    // No retry followed the refused refresh.
    EXPECT_EQ(AtHmrc("/organisations/vat/").size(), 1u);

    // The same for a return, with the business's own subject.
    prompts.prompts.clear();
    // With AgentRef cleared, the prompt names the business instead. The tokens passed are "stale",
    // so the view also has to refresh.
    TestSession().Store().Client()->AgentRef.clear();
    EXPECT_FALSE(Reported(ViewReturn(TestSession(), Q(vrn), QStringLiteral("18A1"), QStringLiteral("stale"),
                                     QStringLiteral("stale"))));
    ASSERT_EQ(Kinds(), QStringList{QStringLiteral("authorityExpired")});
    EXPECT_TRUE(prompts.prompts[0].text.contains(QStringLiteral("for the selected business has expired")));
}

TEST_P(MtdFrame, RefreshFailuresOtherThanInvalidGrant)
{
    const struct
    {
        int status;
        const char* body;
        QStringList kinds;
    } cases[] = {
        // The refresh's own error window, then the retrieval's.
        {400,
         R"({"error":"invalid_request"})",
         {QStringLiteral("unhandledError"), QStringLiteral("unhandledError")}},
        {500, "{}", {QStringLiteral("unhandledError"), QStringLiteral("unhandledError")}},
        {503, "{}", {QStringLiteral("information"), QStringLiteral("unhandledError")}},
        // A 200 without both tokens fails silently.
        {200, R"({"access_token":"only-one"})", {QStringLiteral("unhandledError")}},
        {200, "not json", {QStringLiteral("unhandledError")}},
    };
    // The stored tokens may change from case to case, so each case reads its own starting access
    // token and expires it again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.body);
        Service().ClearOverrides();
        prompts.prompts.clear();
        const QString access = Access();
        Service().ExpireAccessTokens();
        Answer("^/oauth/token$", c.status, c.body);
        const TRetrieved r = Retrieve(TVATRequestKind::vrkOpenObligations);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, 401);
        // The 503 refresh shows an information box, not an error window, ahead of the retrieval's
        // window. A 200 lacking a token shows nothing of its own.
        EXPECT_EQ(Kinds(), c.kinds);
        const QList<TUnhandledError> windows = ErrorWindows();
        ASSERT_FALSE(windows.isEmpty());
        if (windows.size() == 2) {
            EXPECT_EQ(windows[0].calledFrom, QStringLiteral("MTD Refresh Tokens"));
        }
        EXPECT_EQ(windows.last().calledFrom, QStringLiteral("MTD Restricted Retrieve"));
        // No failed refresh overwrote the stored access token.
        EXPECT_EQ(Access(), access);
    }
}

TEST_P(MtdFrame, NotAuthorisedQuietAndNot)
{
    // Tokens granted for another business.
    const sandbox::TTokenPair other = Service().IssueTokens({NewVrn()});
    TestSession().Store().UpdateTokens(Q(other.accessToken), Q(other.refreshToken));
    // Tokens granted for another VRN get 403 CLIENT_OR_AGENT_NOT_AUTHORISED either way. The quiet
    // caller then reports nothing, as Retrieve's quiet branch arranges.
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet);
        prompts.prompts.clear();
        const TRetrieved r = Retrieve(TVATRequestKind::vrkPayments, quiet);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, 403);
        EXPECT_TRUE(r.notAuthorised);
        EXPECT_EQ(r.code, QStringLiteral("CLIENT_OR_AGENT_NOT_AUTHORISED"));
        EXPECT_EQ(Kinds(), quiet ? QStringList() : QStringList{QStringLiteral("clientOrAgentNotAuthorised")});
    }

    // Any other 403 is unexpected.
    prompts.prompts.clear();
    Answer("/payments$", 403, R"({"code":"FORBIDDEN","message":"Access denied"})");
    // Even a quiet caller gets the error window here, since this 403 is not marked not-authorised.
    const TRetrieved r = Retrieve(TVATRequestKind::vrkPayments, true);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.notAuthorised);
    EXPECT_EQ(r.code, QStringLiteral("FORBIDDEN"));
    ASSERT_EQ(ErrorWindows().size(), 1);
    EXPECT_EQ(ErrorWindows()[0].statusCode, 403);
}

TEST_P(MtdFrame, ServiceUnavailableAndOtherStatuses)
{
    Answer("/liabilities$", 503, R"({"code":"SERVER_ERROR"})");
    TRetrieved r = Retrieve(TVATRequestKind::vrkLiabilities);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 503);
    ASSERT_EQ(prompts.prompts.size(), 1);
    const TPromptRequest& box = prompts.prompts[0];
    EXPECT_EQ(box.kind, QStringLiteral("information"));
    // The caption starts with a space, and the text uses a bare '\r' between its sentences.
    EXPECT_EQ(box.caption, QStringLiteral(" Service Unavailable"));
    EXPECT_EQ(box.text,
              QStringLiteral("The HMRC MTD VAT service is currently unavailable.\rFor further information "
                             "use the Help menu and select \"MTD for VAT Service Availability\"."));
    EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});

    const struct
    {
        int status;
        const char* text;
    } others[] = {{400, "Bad Request"},
                  {406, "Not Acceptable"},
                  {429, "Too Many Requests"},
                  {500, "Internal Server Error"},
                  {201, "Created"}};
    // Each status, 201 included, is a failure for a retrieval. The body's code is built from the
    // status so each case is told apart.
    for (const auto& o : others) {
        SCOPED_TRACE(o.status);
        Service().ClearOverrides();
        prompts.prompts.clear();
        const std::string body = R"({"code":"C)" + std::to_string(o.status) + R"("})";
        Answer("/obligations$", o.status, body);
        r = Retrieve(TVATRequestKind::vrkFulfilledObligations);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, o.status);
        ASSERT_EQ(prompts.prompts.size(), 1);
        const TUnhandledError error = UnhandledErrorFromRequest(prompts.prompts[0]);
        EXPECT_EQ(error.statusCode, o.status);
        EXPECT_EQ(error.calledFrom, QStringLiteral("MTD Restricted Retrieve"));
        EXPECT_FALSE(error.isWWWQuillonError);
        if (Relay()) {
            // From the envelope: its code, "Server" and the relay's whole answer.
            EXPECT_EQ(error.statusText, QStringLiteral("Server"));
            EXPECT_TRUE(error.content.startsWith(QLatin1Char('{')));
            // The envelope's "response" field holds HMRC's body unchanged.
            EXPECT_EQ(TMTDVAT::GetResponseValue(error.content, QStringLiteral("response")), Q(body));
        } else {
            EXPECT_EQ(error.statusText, QString::fromLatin1(o.text));
            EXPECT_EQ(error.content, Q(body));
        }
    }
}

TEST_P(MtdFrame, AnEmptyAccessTokenSendsNothing)
{
    // An empty access token is passed explicitly, overriding Access().
    const TRetrieved r = Retrieve(TVATRequestKind::vrkOpenObligations, false,
                                  QDate::currentDate().addYears(-1), QDate::currentDate(), QString());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    // No request reached the service, and the window reports status 0.
    EXPECT_TRUE(Service().Requests().empty());
    ASSERT_EQ(ErrorWindows().size(), 1);
    EXPECT_EQ(ErrorWindows()[0].statusCode, 0);
    EXPECT_EQ(ErrorWindows()[0].calledFrom, QStringLiteral("MTD Restricted Retrieve"));

    prompts.prompts.clear();
    // ViewReturn behaves the same with an empty access token, but its window names itself.
    EXPECT_FALSE(Reported(ViewReturn(TestSession(), Q(vrn), QStringLiteral("18A1"), QString(), Refresh())));
    ASSERT_EQ(ErrorWindows().size(), 1);
    EXPECT_EQ(ErrorWindows()[0].statusCode, 0);
    EXPECT_EQ(ErrorWindows()[0].calledFrom, QStringLiteral("MTD View Return"));
    EXPECT_TRUE(Service().Requests().empty());
}

TEST_P(MtdFrame, AnswersThatCannotBeReadEndInTheErrorWindow)
{
    // A 10 MiB body of 'z'. With a JSON content type, size alone does not make it readable.
    const std::string big(10 * 1024 * 1024, 'z');
    const struct
    {
        const char* name;
        std::string body;
        const char* contentType;
    } cases[] = {
        {"not JSON", "<html><body>Gateway</body></html>", "text/html"},
        {"empty", "", "application/json"},
        {"10 MB", big, "application/json"},
        {"JSON array", "[1,2]", "application/json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Service().ClearOverrides();
        prompts.prompts.clear();
        Answer("/obligations$", 200, c.body, c.contentType);
        const TRetrieved r = Retrieve(TVATRequestKind::vrkOpenObligations);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, 200);
        ASSERT_EQ(ErrorWindows().size(), 1);
        EXPECT_EQ(ErrorWindows()[0].calledFrom, QStringLiteral("MTD Restricted Retrieve"));
        EXPECT_EQ(ErrorWindows()[0].statusCode, 200);
    }
    // A large answer that is JSON is taken.
    Service().ClearOverrides();
    prompts.prompts.clear();
    // The body is ASCII, so its byte count equals the QString size compared below.
    const std::string largeJson = R"({"obligations":[],"pad":")" + std::string(10 * 1024 * 1024, 'p') + "\"}";
    Answer("/obligations$", 200, largeJson);
    const TRetrieved r = Retrieve(TVATRequestKind::vrkOpenObligations);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.content.size(), static_cast<qsizetype>(largeJson.size()));
    EXPECT_TRUE(prompts.prompts.isEmpty());
}

TEST_P(MtdFrame, TransportFailuresReachTheCaller)
{
    // In direct mode the VAT request's own reply breaks. Either way the retrieval and the view
    // raise, showing nothing and restoring the busy cursor.
    for (const TSandboxReply::TDrop drop : {TSandboxReply::TDrop::Close, TSandboxReply::TDrop::Truncate}) {
        SCOPED_TRACE(static_cast<int>(drop));
        Service().ClearOverrides();
        prompts.prompts.clear();
        // In relay mode the relay's own answer is broken: HMRC's would come back as envelope code 0.
        Drop(Relay() ? "^" + S(TestSession().Config().Value(TConfigKey::RelayPath)) + "$"
                     : "^/organisations/vat/",
             drop);
        EXPECT_THROW(Retrieve(TVATRequestKind::vrkOpenObligations), EQuillonError);
        EXPECT_THROW(Reported(ViewReturn(TestSession(), Q(vrn), QStringLiteral("18A1"), Access(), Refresh())),
                     EQuillonError);
        EXPECT_TRUE(prompts.prompts.isEmpty());
        EXPECT_FALSE(prompts.busy) << "the busy cursor is restored";
    }

    // A refresh whose connection breaks raises too.
    Service().ClearOverrides();
    // Only the first obligations request gets a 401. The refresh it triggers then meets the
    // dropped POST.
    Answer("/obligations$", 401, R"({"code":"INVALID_CREDENTIALS"})", "application/json", 1);
    Drop("^" +
             S(Relay() ? TestSession().Config().Value(TConfigKey::RelayPath)
                       : QStringLiteral("/oauth/token")) +
             "$",
         TSandboxReply::TDrop::Close, "POST");
    EXPECT_THROW(Retrieve(TVATRequestKind::vrkOpenObligations), EQuillonError);
    if (Relay()) {
        EXPECT_EQ(TokenRequests(), 0); // the relay's own answer broke first
    } else {
        // libcurl sends a request once more on a fresh connection when a reused one dies before any answer.
        EXPECT_GE(TokenRequests(), 1);
        EXPECT_LE(TokenRequests(), 2);
    }
    EXPECT_TRUE(prompts.prompts.isEmpty());
    EXPECT_FALSE(prompts.busy);
}

TEST_P(MtdFrame, ServersThatNeverAnswerOrAreNotThere)
{
    TSandboxOverride slow;
    slow.pathRegex = "/obligations$";
    // The reply waits 2500 ms, longer than the 1000 ms read timeout set below, so the request must
    // end with the timeout's message.
    slow.delayMs = 2500;
    Service().AddOverride(slow);
    TMTDVAT mtd(TestSession());
    mtd.RESTClient.readTimeoutMs = 1000;
    try {
        mtd.ExecuteVATRequest(TVATRequestKind::vrkOpenObligations, Q(vrn), QStringLiteral("2024-01-01"),
                              QStringLiteral("2024-03-31"), QStringLiteral("O"), Access(), Refresh(), true);
        ADD_FAILURE() << "no time-out";
    } catch (const EQuillonError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("did not answer in time"))) << S(error.message());
    }
    EXPECT_FALSE(prompts.busy);

    int closedPort = 0;
    {
        const TLocalPort unused(false);
        closedPort = unused.port;
    }
    TMTDVAT nowhere(TestSession());
    nowhere.RESTClient.baseUrl = QStringLiteral("https://127.0.0.1:%1").arg(closedPort);
    EXPECT_THROW(nowhere.ExecuteVATRequest(TVATRequestKind::vrkPayments, Q(vrn), QStringLiteral("2024-01-01"),
                                           QStringLiteral("2024-03-31"), QString(), Access(), Refresh(),
                                           true),
                 EQuillonError);
    EXPECT_TRUE(prompts.prompts.isEmpty());
}

TEST_P(MtdFrame, SubmissionAndViewOfAReturn)
{
    // An ended period of the business.
    const TRetrieved open = Retrieve(TVATRequestKind::vrkOpenObligations);
    ASSERT_TRUE(open.ok);
    TJsonValue obligations;
    ASSERT_TRUE(ParseJson(QStringView(open.content), obligations));
    QString periodKey;
    const TJsonValue* list = obligations.find(u"obligations");
    ASSERT_TRUE(list);
    // The loop stops at the first obligation whose end date is before today.
    for (qsizetype i = 0; i < list->size() && periodKey.isEmpty(); ++i) {
        if (ApiDateToDate(list->at(i).pathText(u"end")) < QDate::currentDate())
            periodKey = list->at(i).pathText(u"periodKey");
    }
    ASSERT_FALSE(periodKey.isEmpty());

    const QString body =
        QStringLiteral(
            R"({"periodKey":"%1","vatDueSales":100.10,"vatDueAcquisitions":0,"totalVatDue":100.10,)"
            R"("vatReclaimedCurrPeriod":0.00,"netVatDue":100.10,"totalValueSalesExVAT":500,)"
            R"("totalValuePurchasesExVAT":0,"totalValueGoodsSuppliedExVAT":0,)"
            R"("totalAcquisitionsExVAT":0,"finalised":true})")
            .arg(periodKey);
    {
        TMTDVAT mtd(TestSession());
        // For a submission, the second argument is the JSON body, and the date and status
        // arguments are empty.
        mtd.ExecuteVATRequest(TVATRequestKind::vrkSubmitReturn, Q(vrn), body, QString(), QString(), Access(),
                              Refresh(), true);
        EXPECT_EQ(mtd.StatusCode(), 201) << S(mtd.Content());
        EXPECT_FALSE(mtd.RelayFailed());
        // Receipt-ID and X-Correlationid are both expected to be 36 characters long.
        EXPECT_EQ(mtd.HmrcHeader(QStringLiteral("Receipt-ID")).size(), 36);
        EXPECT_FALSE(mtd.HmrcHeader(QStringLiteral("Receipt-Timestamp")).isEmpty());
        EXPECT_EQ(mtd.HmrcHeader(QStringLiteral("X-Correlationid")).size(), 36);
        EXPECT_FALSE(mtd.BodyValue(QStringLiteral("formBundleNumber")).isEmpty());
        const std::vector<TRecordedRequest> sent = AtHmrc("/organisations/vat/" + vrn + "/returns");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_EQ(HeaderOf(sent[0], "Content-Type").rfind("application/json", 0), 0u);
        // The body reached HMRC's side character for character.
        EXPECT_EQ(Q(sent[0].body), body);
    }

    // The return as filed, numbers as sent; the period key travels percent-encoded.
    Service().ExpireAccessTokens(); // and the view refreshes on its way
    const TOutcome<TReturnFigures> viewed =
        Reported(ViewReturn(TestSession(), Q(vrn), periodKey, Access(), Refresh()));
    ASSERT_TRUE(viewed);
    EXPECT_EQ(viewed->correlationId.size(), 36);
    // The figures come back as the text that was sent, so "100.10" and "0.00" keep their digits.
    const TVatReturnBoxes expected = {
        QStringLiteral("100.10"), QStringLiteral("0"),      QStringLiteral("100.10"),
        QStringLiteral("0.00"),   QStringLiteral("100.10"), QStringLiteral("500"),
        QStringLiteral("0"),      QStringLiteral("0"),      QStringLiteral("0")};
    EXPECT_EQ(viewed->boxes, expected);
    const std::vector<TRecordedRequest> views = AtHmrc("/organisations/vat/" + vrn + "/returns/");
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views.back().target, "/organisations/vat/" + vrn + "/returns/" + S(PercentEncode(periodKey)));
    // One refresh for the whole test, the one the view made.
    EXPECT_EQ(TokenRequests(), 1);
    EXPECT_TRUE(prompts.prompts.isEmpty()) << S(prompts.texts().join(QLatin1Char('|')));
}

TEST_P(MtdFrame, ViewReturnFailures)
{
    // Not filed: HMRC's 404 is an error here.
    EXPECT_FALSE(Reported(ViewReturn(TestSession(), Q(vrn), QStringLiteral("#001"), Access(), Refresh())));
    ASSERT_EQ(ErrorWindows().size(), 1);
    EXPECT_EQ(ErrorWindows()[0].statusCode, 404);
    EXPECT_EQ(ErrorWindows()[0].calledFrom, QStringLiteral("MTD View Return"));
    EXPECT_EQ(AtHmrc("/organisations/vat/").back().target, "/organisations/vat/" + vrn + "/returns/%23001");

    prompts.prompts.clear();
    // A 503 for the view shows the information box, as it does for retrievals.
    Answer("/returns/", 503, "{}");
    EXPECT_FALSE(Reported(ViewReturn(TestSession(), Q(vrn), QStringLiteral("18A1"), Access(), Refresh())));
    EXPECT_EQ(Kinds(), QStringList{QStringLiteral("information")});

    prompts.prompts.clear();
    Service().ClearOverrides();
    Answer("/returns/", 200, "Service Temporarily Unavailable", "text/plain");
    EXPECT_FALSE(Reported(ViewReturn(TestSession(), Q(vrn), QStringLiteral("18A1"), Access(), Refresh())));
    ASSERT_EQ(ErrorWindows().size(), 1);
    EXPECT_EQ(ErrorWindows()[0].calledFrom, QStringLiteral("MTD View Return"));
}

TEST_P(MtdFrame, EarlyCasesOfTheRelay)
{
    if (!Relay())
        GTEST_SKIP() << "relay mode only";
    const std::string relay = "^" + S(TestSession().Config().Value(TConfigKey::RelayPath)) + "$";

    // The relay's own failure: the error window from its response.
    Answer(relay, 502, "Bad Gateway", "text/plain");
    TRetrieved r = Retrieve(TVATRequestKind::vrkOpenObligations);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(ErrorWindows().size(), 1);
    EXPECT_EQ(ErrorWindows()[0].statusCode, 502);
    EXPECT_EQ(ErrorWindows()[0].statusText, QStringLiteral("Bad Gateway"));
    EXPECT_EQ(ErrorWindows()[0].content, QStringLiteral("Bad Gateway"));
    EXPECT_EQ(TokenRequests(), 0);

    // An envelope code of 0 or less: the error window with that code and "Server".
    for (const char* envelope :
         {R"({"code":0,"response":"Unable to reach HMRC"})", R"({"code":"-1","response":""})"}) {
        SCOPED_TRACE(envelope);
        Service().ClearOverrides();
        prompts.prompts.clear();
        Answer(relay, 200, envelope);
        r = Retrieve(TVATRequestKind::vrkPayments);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(ErrorWindows().size(), 1);
        // The window's status is the envelope's code read as a number, whether it was written as 0
        // or as the string "-1".
        EXPECT_EQ(ErrorWindows()[0].statusCode,
                  TMTDVAT::GetResponseValue(Q(envelope), QStringLiteral("code")).toInt());
        EXPECT_EQ(ErrorWindows()[0].statusText, QStringLiteral("Server"));
        EXPECT_EQ(ErrorWindows()[0].content, Q(envelope));
        EXPECT_EQ(ErrorWindows()[0].calledFrom, QStringLiteral("MTD Restricted Retrieve"));
    }

    // HMRC that cannot be reached from the relay (the inner connection dropped) is code 0 too.
    Service().ClearOverrides();
    prompts.prompts.clear();
    // The relay's request to HMRC breaks, so the relay answers with code 0 and the caller sees
    // status 0.
    Drop("/obligations$", TSandboxReply::TDrop::Close);
    r = Retrieve(TVATRequestKind::vrkOpenObligations);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(ErrorWindows().size(), 1);
    EXPECT_EQ(ErrorWindows()[0].statusCode, 0);

    // An envelope without a whole-number code raises.
    for (const char* envelope : {R"({"code":"abc"})", "not json", ""}) {
        SCOPED_TRACE(envelope);
        Service().ClearOverrides();
        prompts.prompts.clear();
        Answer(relay, 200, envelope);
        EXPECT_THROW(Retrieve(TVATRequestKind::vrkOpenObligations), EQuillonError);
        EXPECT_TRUE(prompts.prompts.isEmpty());
        EXPECT_FALSE(prompts.busy);
    }
}

TEST_P(MtdFrame, BaseUrlsAndRelayChoice)
{
    const QString hmrc = TestSession().Config().Value(TConfigKey::HmrcProductionUrl);
    EXPECT_EQ(UseRelay(TestSession()), Relay());
    // Passing true always gives HMRC's production URL. Passing false gives the relay's URL in
    // relay mode.
    EXPECT_EQ(GetBaseURL(TestSession(), true), hmrc);
    EXPECT_EQ(GetBaseURL(TestSession(), false),
              Relay() ? TestSession().Config().Value(TConfigKey::RelayUrl) : hmrc);
    TMTDVAT mtd(TestSession());
    EXPECT_EQ(mtd.RESTClient.baseUrl, GetBaseURL(TestSession(), false));
    EXPECT_EQ(mtd.RESTClient.accept, QStringLiteral("application/vnd.hmrc.1.0+json"));
    EXPECT_NE(mtd.RESTRequest.parameterByName(QStringLiteral("Gov-Client-Connection-Method")), nullptr);

    // "%23001" is given already encoded. The expected URL shows it is inserted as it stands and
    // not encoded again.
    mtd.SetTarget(TRESTRequestMethod::Get, QStringLiteral("/organisations/vat/{vrn}/returns/{periodKey}"),
                  {{QStringLiteral("vrn"), QStringLiteral("123456789")},
                   {QStringLiteral("periodKey"), QStringLiteral("%23001")}});
    const QString target = hmrc + QStringLiteral("/organisations/vat/123456789/returns/%23001");
    if (Relay()) {
        // In relay mode the whole HMRC target is percent-encoded into the relay's url parameter.
        EXPECT_EQ(mtd.RESTRequest.fullUrl(), TestSession().Config().Value(TConfigKey::RelayUrl) +
                                                 TestSession().Config().Value(TConfigKey::RelayPath) +
                                                 QStringLiteral("?url=") +
                                                 QString::fromLatin1(QUrl::toPercentEncoding(target)));
    } else {
        EXPECT_EQ(mtd.RESTRequest.fullUrl(), target);
    }

    // An empty token still adds the header, as "Bearer " with nothing after it, and marked not to
    // be encoded.
    mtd.AddAuthorization(QString());
    const TRESTRequestParameter* authorization =
        mtd.RESTRequest.parameterByName(QStringLiteral("Authorization"));
    ASSERT_NE(authorization, nullptr);
    EXPECT_EQ(authorization->value, QStringLiteral("Bearer "));
    EXPECT_TRUE(authorization->doNotEncode);
}

// ---------------------------------------------------------------------------------------------
// Without a server.

TEST(MtdFrameLocal, RelaySwitchInEitherCaseAndPrefix)
{
    // The switch is matched case-insensitively after a single '-' or '/'. A bare "ss", a longer
    // word and a double dash do not select the relay.
    for (const char* argument : {"-ss", "/SS", "-Ss"}) {
        TestSession().SetCommandLine({QString::fromLatin1(argument)});
        EXPECT_TRUE(UseRelay(TestSession())) << argument;
    }
    for (const char* argument : {"ss", "-ssx", "--ss"}) {
        TestSession().SetCommandLine({QString::fromLatin1(argument)});
        EXPECT_FALSE(UseRelay(TestSession())) << argument;
    }
    TestSession().SetCommandLine({});
}

TEST(MtdFrameLocal, GetResponseValueByDottedPath)
{
    // Numbers keep their written form, so 8.10 is returned as "8.10". A null, a missing key, a
    // root that is not an object, text that is not JSON and an empty string all give an empty
    // QString.
    const QString json = QStringLiteral(
        R"({"target":{"name":"Acme","address":{"line1":"1 High St"}},"amount":8.10,"list":[1,2],"n":null})");
    EXPECT_EQ(TMTDVAT::GetResponseValue(json, QStringLiteral("target.address.line1")),
              QStringLiteral("1 High St"));
    EXPECT_EQ(TMTDVAT::GetResponseValue(json, QStringLiteral("amount")), QStringLiteral("8.10"));
    EXPECT_EQ(TMTDVAT::GetResponseValue(json, QStringLiteral("target.missing")), QString());
    EXPECT_EQ(TMTDVAT::GetResponseValue(json, QStringLiteral("n")), QString());
    EXPECT_EQ(TMTDVAT::GetResponseValue(QStringLiteral("not json"), QStringLiteral("a")), QString());
    EXPECT_EQ(TMTDVAT::GetResponseValue(QStringLiteral("[1]"), QStringLiteral("0")), QString());
    EXPECT_EQ(TMTDVAT::GetResponseValue(QString(), QStringLiteral("a")), QString());
}

TEST(MtdFrameLocal, ApiDates)
{
    EXPECT_EQ(FormatApiDate(QDate(2024, 3, 31)), QStringLiteral("2024-03-31"));
    EXPECT_EQ(FormatApiDate(QDate(2023, 4, 1)), QStringLiteral("2023-04-01"));
    EXPECT_EQ(FormatApiDate(QDate(2024, 2, 29)), QStringLiteral("2024-02-29"));
    // Years below 1000 are zero-padded to four digits, and an invalid QDate formats as empty.
    EXPECT_EQ(FormatApiDate(QDate(999, 1, 2)), QStringLiteral("0999-01-02"));
    EXPECT_EQ(FormatApiDate(QDate()), QString());

    EXPECT_EQ(ApiDateToDate(QStringLiteral("2024-03-05")), QDate(2024, 3, 5));
    EXPECT_EQ(ApiDateToDate(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    // A time part after the date is ignored.
    EXPECT_EQ(ApiDateToDate(QStringLiteral("2024-12-31T00:00:00Z")), QDate(2024, 12, 31));
    // The user's locale plays no part.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ApiDateToDate(QStringLiteral("2024-03-05")), QDate(2024, 3, 5));
    QLocale::setDefault(saved);
    // Wrong lengths, impossible days such as 29 February 2023, out-of-range months, spaces and a
    // sign in the year all raise.
    for (const char* bad : {"", "2024-03", "2023-02-29", "2024-13-01", "2024-00-10", "24-03-05", "2024-03- 5",
                            "abcd-ef-gh", "2024-03-32", "+024-03-05"}) {
        EXPECT_THROW(ApiDateToDate(QString::fromLatin1(bad)), EQuillonError) << bad;
    }
    try {
        ApiDateToDate(QStringLiteral("2024-13-01"));
    } catch (const EQuillonError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("'2024-13-01' is not a valid date"));
    }
    // Round trip over a leap year.
    for (QDate d(2023, 12, 25); d <= QDate(2025, 1, 5); d = d.addDays(1))
        ASSERT_EQ(ApiDateToDate(FormatApiDate(d)), d);
}

TEST(MtdFrameLocal, AuthoritySubjectFollowsTheAgent)
{
    // With no client selected, the subject is the business.
    ResetProgramState();
    EXPECT_EQ(AuthoritySubject(TestSession()), QStringLiteral("selected business"));
    TJSON_Client business;
    business.Vrn = QStringLiteral("123456789");
    TestSession().Store().SetClientIndex(TestSession().Store().AddClient(business));
    EXPECT_EQ(AuthoritySubject(TestSession()), QStringLiteral("selected business"));
    TestSession().Store().Client()->AgentRef = QStringLiteral("Jones");
    EXPECT_EQ(AuthoritySubject(TestSession()), QStringLiteral("agent \"Jones\""));
}

} // namespace
