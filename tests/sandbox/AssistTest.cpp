/*
 * Drives the sandbox's transaction-risking assist and acknowledge endpoints over HTTP and compares
 * the answers with HMRC example bodies. Ask posts a VAT return draft for a VRN. Acknowledge posts
 * a report id, a correlation id and a presented time. DraftWith makes drafts that differ from
 * kDraft in one member. Each test first takes a fresh VRN and its tokens, then chooses behaviour
 * either with a Gov-Test-Scenario header or through the control API. The control API also sets an
 * answer delay, which the tests set back to zero before they finish.
 */
#include "HmrcExamples.h"
#include "SandboxTestSupport.h"

namespace {

// kDraft is consistent: 105.50 + 0.00 = 105.50 total, and 105.50 - 52.75 = 52.75 net. The box
// checks therefore pass, and only a scenario or a changed member alters the answer.
const char* const kDraft = R"({"periodKey": "18AD", "vatDueSales": 105.50, "vatDueAcquisitions": 0.00,
  "totalVatDue": 105.50, "vatReclaimedCurrPeriod": 52.75, "netVatDue": 52.75, "totalValueSalesExVAT": 500,
  "totalValuePurchasesExVAT": 250, "totalValueGoodsSuppliedExVAT": 0, "totalAcquisitionsExVAT": 0})";

class AssistTest : public SandboxTest
{
protected:
    // extra carries added request headers, such as a Gov-Test-Scenario line.
    static THttpResult Ask(const std::string& vrn, const std::string& token, const std::string& body = kDraft,
                           std::vector<std::string> extra = {})
    {
        return VatPost("/misc/transaction-risking/assist/" + vrn, token, body, std::move(extra));
    }
    static THttpResult Acknowledge(const std::string& vrn, const std::string& token,
                                   const std::string& reportId, const std::string& correlationId,
                                   const std::string& query = "?presentedDateTime=2026-06-09T10:30:00Z",
                                   std::vector<std::string> extra = {})
    {
        // The request is built by hand so the query can vary. Headers passed by the caller come
        // first, then Accept and Authorization. hasBody is set with no body text, so it goes out
        // as a POST with an empty body.
        THttpRequest request;
        request.method = "POST";
        request.url = Url("/misc/transaction-risking/acknowledge/" + vrn + "/" + reportId + "/" +
                          correlationId + query);
        request.headers = std::move(extra);
        request.headers.push_back("Accept: application/vnd.hmrc.1.0+json");
        request.headers.push_back("Authorization: Bearer " + token);
        request.hasBody = true;
        return Send(request);
    }
    // A draft with one member replaced by a written value.
    static std::string DraftWith(const std::string& member, const std::string& value)
    {
        sandbox::TJson draft;
        sandbox::ParseJson(kDraft, draft);
        // An empty value removes the member instead of replacing it. The other members are copied
        // in order into a new object, which is how the missing-field case is made.
        if (value.empty()) {
            sandbox::TJson without = sandbox::TJson::Object();
            for (const auto& m : draft.members)
                if (m.name != member)
                    without.set(m.name, m.value);
            return without.write();
        }
        // value is JSON text, so a quoted string such as "105.50" gives a string member. A value
        // that does not parse fails the test.
        sandbox::TJson parsed;
        EXPECT_TRUE(sandbox::ParseJson(value, parsed)) << value;
        draft.set(member, parsed);
        return draft.write();
    }
};

TEST_F(AssistTest, FeedbackScenarios)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    // Rows with freshIds get new ids in every answer. Those ids are checked by form, then
    // overwritten so the rest of the body can be compared with the template. Other rows are
    // compared whole.
    const struct
    {
        const char* scenario; // nullptr: no header
        long status;
        const char* example;
        bool freshIds; // the sandbox's templates get new ids for each answer
    } cases[] = {
        {nullptr, 200, "assist-200-DEFAULT-sandbox-template.json", true},
        {"DEFAULT", 200, "assist-200-DEFAULT-sandbox-template.json", true},
        {"-", 200, "assist-200-DEFAULT-sandbox-template.json", true},
        {"MULTIPLE_FEEDBACK", 200, "assist-200-MULTIPLE_FEEDBACK-sandbox-template.json", true},
        {"NO_FEEDBACK", 200, "assist-200-NO_FEEDBACK-sandbox.json", false},
        {"INVALID_VRN", 400, "assist-400-VRN_INVALID.json", false},
        {"INVALID_PERIODKEY", 400, "assist-400-PERIOD_KEY_INVALID-sandbox.json", false},
        {"INVALID_REQUEST", 400, "assist-400-INVALID_REQUEST.json", false},
        {"TAX_PERIOD_NOT_ENDED", 403, "assist-403-TAX_PERIOD_NOT_ENDED.json", false},
        {"INSOLVENT_TRADER", 403, "assist-403-RULE_INSOLVENT_TRADER.json", false},
        {"NO_SUCH_SCENARIO", 400, "assist-400-TEST_ONLY_UNMATCHED_STUB_ERROR-sandbox-illustrative.json",
         false},
    };
    std::string lastReport;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario ? c.scenario : "(none)");
        std::vector<std::string> headers;
        if (c.scenario)
            headers.push_back(std::string("Gov-Test-Scenario: ") + c.scenario);
        const THttpResult result = Ask(vrn, token, kDraft, headers);
        // Every answer, errors included, has a 36-character X-CorrelationId header, the length of
        // a hyphenated UUID.
        EXPECT_EQ(result.header("X-CorrelationId").size(), 36u);
        if (!c.freshIds) {
            ExpectExample(result, c.status, c.example);
            continue;
        }
        ASSERT_EQ(result.status, 200) << result.body;
        sandbox::TJson body = result.json();
        // reportId must be a lower-case hyphenated UUID and correlationId 64 upper-case hex
        // characters. Each reportId must also differ from the previous fresh answer's.
        EXPECT_TRUE(sandbox::Matches(body.str("reportId"),
                                     "^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
            << body.str("reportId");
        EXPECT_TRUE(sandbox::Matches(body.str("correlationId"), "^[0-9A-F]{64}$"))
            << body.str("correlationId");
        EXPECT_NE(body.str("reportId"), lastReport);
        lastReport = body.str("reportId");
        // The ids are overwritten with fixed strings, so only the rest of the body must equal the
        // template example.
        body.set("reportId", sandbox::TJson::String("ReportId"));
        body.set("correlationId", sandbox::TJson::String("CorrelationId"));
        ExpectSameJson(body, HmrcExample(c.example));
    }
    // An empty header is a scenario of its own that matches nothing.
    EXPECT_EQ(Ask(vrn, token, kDraft, {"Gov-Test-Scenario;"}).json().str("reason"),
              "No stub data matched Gov-Test-Scenario: . This is a test error only.");
}

TEST_F(AssistTest, BoxesAreCheckedBeforeTheScenario)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    // Every row also sends INSOLVENT_TRADER, which alone gives 403. Getting a 400 box error
    // instead shows that the draft is checked before the scenario. For example, vatDueAcquisitions
    // 0.01 makes 105.50 + 0.01 differ from totalVatDue 105.50, and netVatDue 52.74 differs from
    // 105.50 - 52.75.
    const struct
    {
        std::string body;
        const char* example;
    } cases[] = {
        {DraftWith("vatDueAcquisitions", "0.01"), "assist-400-VAT_TOTAL_VALUE-as-documented.json"},
        {DraftWith("netVatDue", "52.74"), "assist-400-VAT_NET_VALUE-as-documented.json"},
        {DraftWith("vatDueSales", "\"105.50\""), "assist-400-INVALID_NUMERIC_VALUE-as-documented.json"},
        {DraftWith("netVatDue", "-52.75"), "assist-400-INVALID_MONETARY_AMOUNT-as-documented.json"},
        {DraftWith("periodKey", "\"18ad\""), "assist-400-PERIOD_KEY_INVALID-as-documented.json"},
        {"not json", "assist-400-INVALID_REQUEST.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ExpectExample(Ask(vrn, token, c.body, {"Gov-Test-Scenario: INSOLVENT_TRADER"}), 400, c.example);
    }
    // Several errors come in the INVALID_REQUEST wrapper, each with its path.
    const THttpResult missing = Ask(vrn, token, DraftWith("totalAcquisitionsExVAT", ""));
    // A missing member gives a bare MANDATORY_FIELD_MISSING body, not the INVALID_REQUEST wrapper.
    EXPECT_EQ(missing.body, R"({"code":"MANDATORY_FIELD_MISSING","message":"a mandatory field is missing"})");
    sandbox::TJson both;
    // This draft has two errors. totalVatDue 105.51 no longer equals 105.50 + 0.00, and netVatDue
    // 1 is not the difference of the boxes. The net error is listed first, then the total.
    sandbox::ParseJson(DraftWith("totalVatDue", "105.51"), both);
    both.set("netVatDue", sandbox::TJson::Number(std::string("1")));
    const THttpResult wrapped = Ask(vrn, token, both.write());
    EXPECT_EQ(wrapped.status, 400);
    EXPECT_EQ(wrapped.json().str("code"), "INVALID_REQUEST");
    const sandbox::TJson wrappedBody = wrapped.json();
    const sandbox::TJson* errors = wrappedBody.find("errors");
    ASSERT_NE(errors, nullptr) << wrapped.body;
    ASSERT_EQ(errors->items.size(), 2u);
    EXPECT_EQ(errors->items[0].str("code"), "VAT_NET_VALUE");
    EXPECT_EQ(errors->items[0].str("path"), "/netVatDue");
    EXPECT_EQ(errors->items[1].str("code"), "VAT_TOTAL_VALUE");

    // Negative boxes, pence and whole pounds as a return may hold them are accepted.
    const std::string negative = R"({"periodKey": "#001", "vatDueSales": -105.5, "vatDueAcquisitions": 5,
      "totalVatDue": -100.50, "vatReclaimedCurrPeriod": 0.01, "netVatDue": 100.51, "totalValueSalesExVAT": -500,
      "totalValuePurchasesExVAT": 0, "totalValueGoodsSuppliedExVAT": 9999999999999, "totalAcquisitionsExVAT": 0})";
    // The totals hold: -105.5 + 5 = -100.50, and -100.50 - 0.01 = -100.51, given as net 100.51. A
    // thirteen-digit whole-pound value and the period key #001 are also accepted.
    EXPECT_EQ(Ask(vrn, token, negative).status, 200);
}

TEST_F(AssistTest, PlatformChecks)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    // Platform checks come before the draft is read. An eight-digit VRN gives VRN_INVALID, an
    // unknown token INVALID_CREDENTIALS, a read-only token INVALID_SCOPE, and a VRN the token was
    // not issued for 403.
    ExpectExample(Ask("12345678", token), 400, "assist-400-VRN_INVALID.json");
    EXPECT_EQ(Ask(vrn, "unknown").json().str("code"), "INVALID_CREDENTIALS");
    EXPECT_EQ(Ask(vrn, Service().IssueTokens({vrn}, "read:vat").accessToken).json().str("code"),
              "INVALID_SCOPE");
    ExpectExample(Ask(NewVrn(), token), 403, "penalties-403-CLIENT_OR_AGENT_NOT_AUTHORISED-downstream.json");
    // A plain JSON post that gives only the Authorization header gets 406, and a GET on the assist
    // path finds no resource.
    EXPECT_EQ(PostJson("/misc/transaction-risking/assist/" + vrn, kDraft, {"Authorization: Bearer " + token})
                  .status,
              406);
    EXPECT_EQ(VatGet("/misc/transaction-risking/assist/" + vrn, token).json().str("code"),
              "MATCHING_RESOURCE_NOT_FOUND");
    // Acknowledge checks the VRN's form and the client's authority before the ids. The malformed
    // correlation id X still yields FORMAT_VRN, or 403 for another business's VRN.
    ExpectExample(Acknowledge("12345678", token, "f2fb30e5-4ab6-4a29-b3c1-c7264259ff1c", "X"), 400,
                  "assist-acknowledge-400-FORMAT_VRN-as-documented.json");
    EXPECT_EQ(Acknowledge(NewVrn(), token, "f2fb30e5-4ab6-4a29-b3c1-c7264259ff1c", "X").status, 403);
}

TEST_F(AssistTest, AcknowledgementOfRememberedReports)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    // The sandbox remembers each report it issues along with its VRN, so these ids can be
    // acknowledged later. Another VRN cannot acknowledge them.
    const sandbox::TJson report = Ask(vrn, token).json();
    const std::string reportId = report.str("reportId"), correlationId = report.str("correlationId");

    const THttpResult done = Acknowledge(vrn, token, reportId, correlationId);
    EXPECT_EQ(done.status, 204);
    EXPECT_TRUE(done.body.empty());
    EXPECT_EQ(done.header("X-CorrelationId").size(), 36u);
    EXPECT_EQ(Acknowledge(vrn, token, reportId, correlationId).status, 204); // may be sent again

    // A report never issued, or issued to another business; a correlation id not the report's.
    const std::string unknown = "00000000-0000-4000-8000-000000000000";
    const std::string notFound =
        R"({"code":"MATCHING_RESOURCE_NOT_FOUND",)"
        R"("message":"A resource with the name in the request can not be found in the API."})";
    EXPECT_EQ(Acknowledge(vrn, token, unknown, correlationId).body, notFound);
    const std::string other = NewVrn();
    EXPECT_EQ(Acknowledge(other, TokensFor(other).accessToken, reportId, correlationId).body, notFound);
    // Sixty-four A's are a well-formed correlation id. Since the form passes, the mismatch with
    // the report gives 403 rather than a format error.
    const THttpResult wrong = Acknowledge(vrn, token, reportId, std::string(64, 'A'));
    EXPECT_EQ(wrong.status, 403);
    EXPECT_EQ(
        wrong.body,
        R"({"code":"CORRELATION_ID","message":"The Correlation ID is not the expected value for this report."})");

    // The fixed report of NO_FEEDBACK is remembered too.
    const sandbox::TJson fixed = Ask(vrn, token, kDraft, {"Gov-Test-Scenario: NO_FEEDBACK"}).json();
    EXPECT_EQ(Acknowledge(vrn, token, fixed.str("reportId"), fixed.str("correlationId")).status, 204);

    // The ids' and the time's forms are checked first.
    const std::string badId = R"({"code":"FORMAT_REPORT_ID","message":"The provided Report ID is invalid."})";
    // A truncated UUID fails the report id format.
    EXPECT_EQ(Acknowledge(vrn, token, "f2fb30e5-4ab6-4a29-b3c1", correlationId).body, badId);
    // Each query fails as FORMAT_DATETIME. The cases are: no parameter, an empty value, no zone,
    // fractional seconds, a plus (a space once decoded) instead of T, a day the month lacks, hour
    // 24, and a wrongly named parameter.
    for (const char* query :
         {"", "?presentedDateTime=", "?presentedDateTime=2026-06-09T10:30:00",
          "?presentedDateTime=2026-06-09T10:30:00.000Z", "?presentedDateTime=2026-06-09+10:30:00Z",
          "?presentedDateTime=2026-02-30T10:30:00Z", "?presentedDateTime=2026-06-09T24:30:00Z",
          "?presented=2026-06-09T10:30:00Z"}) {
        SCOPED_TRACE(query);
        const THttpResult bad = Acknowledge(vrn, token, reportId, correlationId, query);
        EXPECT_EQ(bad.status, 400);
        EXPECT_EQ(bad.body,
                  R"({"code":"FORMAT_DATETIME","message":"The provided Presented Date Time is invalid."})");
    }
}

TEST_F(AssistTest, AcknowledgementScenarios)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    // The scenarios are tried against a report that really exists, so each status comes from the
    // scenario and not from a failed lookup.
    const sandbox::TJson report = Ask(vrn, token).json();
    const struct
    {
        const char* scenario;
        long status;
        const char* example; // nullptr: no body
    } cases[] = {
        {"DEFAULT", 204, nullptr},
        {"-", 204, nullptr},
        {"INVALID_VRN", 400, "assist-acknowledge-400-FORMAT_VRN-as-documented.json"},
        {"INVALID_REPORTID", 400, "assist-acknowledge-400-FORMAT_REPORT_ID-sandbox.json"},
        {"INVALID_DATETIME", 400, "assist-acknowledge-400-FORMAT_DATETIME-sandbox.json"},
        {"INVALID_CREDENTIALS", 401, "assist-acknowledge-401-INVALID_CREDENTIALS-sandbox.json"},
        {"NOT_AUTHORISED", 403, "assist-acknowledge-403-CLIENT_OR_AGENT_NOT_AUTHORISED-sandbox.json"},
        {"CORRELATION_ID", 403, "assist-acknowledge-403-CORRELATION_ID-sandbox.json"},
        {"NOT_FOUND", 404, "assist-acknowledge-404-MATCHING_RESOURCE_NOT_FOUND-sandbox.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const THttpResult result = Acknowledge(
            vrn, token, report.str("reportId"), report.str("correlationId"),
            "?presentedDateTime=2026-06-09T10:30:00Z", {std::string("Gov-Test-Scenario: ") + c.scenario});
        if (c.example) {
            ExpectExample(result, c.status, c.example);
        } else {
            EXPECT_EQ(result.status, c.status);
            EXPECT_TRUE(result.body.empty());
        }
    }
    // An unknown scenario name gives the test-only unmatched error, as it does for assist.
    const THttpResult unmatched =
        Acknowledge(vrn, token, report.str("reportId"), report.str("correlationId"),
                    "?presentedDateTime=2026-06-09T10:30:00Z", {"Gov-Test-Scenario: NO_SUCH"});
    EXPECT_EQ(unmatched.status, 400);
    EXPECT_EQ(unmatched.json().str("code"), "TEST_ONLY_UNMATCHED_STUB_ERROR");
}

TEST_F(AssistTest, ChosenThroughTheControlApiWithADelay)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    // The control API sets both scenarios for this VRN with no header. A header on a single
    // request still wins, as shown by DEFAULT giving one feedback message below.
    ASSERT_EQ(
        PostJson("/__control/scenario",
                 "{\"vrn\":\"" + vrn + "\",\"assist\":\"MULTIPLE_FEEDBACK\",\"acknowledge\":\"NOT_FOUND\"}")
            .status,
        200);
    const sandbox::TJson report = Ask(vrn, token).json();
    // MULTIPLE_FEEDBACK gives two feedback messages, and the NOT_FOUND acknowledge scenario gives
    // 404 for a report that exists.
    EXPECT_EQ(report.find("englishFeedback")->items.size(), 2u);
    EXPECT_EQ(Acknowledge(vrn, token, report.str("reportId"), report.str("correlationId")).status, 404);
    EXPECT_EQ(
        Ask(vrn, token, kDraft, {"Gov-Test-Scenario: DEFAULT"}).json().find("englishFeedback")->items.size(),
        1u);

    // The delay holds back every feedback answer, refusals included, until it is switched off.
    const THttpResult set = PostJson("/__control/assist-delay", "{\"delayMs\":700}");
    EXPECT_EQ(set.body, "{\"delayMs\":700}");
    EXPECT_EQ(Get("/__control/assist-delay").body, "{\"delayMs\":700}");
    // seconds times the whole request, so both a valid draft and unparseable text must take at
    // least 0.7 s with a 700 ms delay.
    EXPECT_GE(Ask(vrn, token).seconds, 0.7);
    EXPECT_GE(Ask(vrn, token, "not json").seconds, 0.7);
    ASSERT_EQ(PostJson("/__control/assist-delay", "{\"delayMs\":0}").status, 200);
    // A body without delayMs is refused with 400, and the delay stays at zero.
    EXPECT_EQ(PostJson("/__control/assist-delay", "{}").status, 400);
    EXPECT_EQ(Service().AssistDelay(), 0);
}

// In relay mode the feedback, its wait and the acknowledgement travel in the envelope.
TEST_F(AssistTest, ThroughTheRelay)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    // The relay takes the real target URL, form-encoded, in its url parameter. It answers with an
    // envelope whose code and response are strings.
    const std::string relay = Service().Endpoints().relayPath + "?url=";
    ASSERT_EQ(PostJson("/__control/assist-delay", "{\"delayMs\":500}").status, 200);
    const THttpResult asked =
        VatPost(relay + sandbox::FormEncode(Url("/misc/transaction-risking/assist/" + vrn)), token, kDraft);
    // The delay is reset before any assertion can end the test early, so a failure does not slow
    // later tests.
    ASSERT_EQ(PostJson("/__control/assist-delay", "{\"delayMs\":0}").status, 200);
    EXPECT_GE(asked.seconds, 0.5);
    const sandbox::TJson envelope = asked.json();
    EXPECT_EQ(envelope.str("code"), "200");
    sandbox::TJson report;
    ASSERT_TRUE(sandbox::ParseJson(envelope.str("response"), report)) << asked.body;

    const std::string target =
        Url("/misc/transaction-risking/acknowledge/" + vrn + "/" + report.str("reportId") + "/" +
            report.str("correlationId") + "?presentedDateTime=2026-06-09T10:30:00Z");
    // The acknowledgement goes through the relay with an empty body. Its 204 and empty body come
    // back as the envelope's text fields.
    const sandbox::TJson acknowledged = VatPost(relay + sandbox::FormEncode(target), token, "").json();
    EXPECT_EQ(acknowledged.str("code"), "204");
    EXPECT_EQ(acknowledged.str("response"), "");
}

TEST_F(AssistTest, PracticeBusinessGetsTwoMessages)
{
    // The server's own test user gets two English and two Welsh feedback messages with no scenario
    // chosen.
    const std::string vrn = Server().TestUser().vrn;
    const sandbox::TJson report = Ask(vrn, TokensFor(vrn).accessToken).json();
    EXPECT_EQ(report.find("englishFeedback")->items.size(), 2u);
    EXPECT_EQ(report.find("welshFeedback")->items.size(), 2u);
}

} // namespace
