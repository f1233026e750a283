/*
 * Checks the sandbox's VAT API over HTTPS in the order it answers: platform checks first (route,
 * Accept, credentials, number, authority, scope), then query validation for obligations,
 * liabilities and payments, then Gov-Test-Scenario data. Each test takes a fresh number from
 * NewVrn with tokens from TokensFor, so no test sees another's data. ExpectError checks the
 * platform's JSON form (status, code, message). ExpectStatusCodeError compares the whole body of
 * the service's own form, so key order and spacing count too.
 */
#include "SandboxTestSupport.h"

#include <QDate>

namespace {

class VatApiTest : public SandboxTest
{
protected:
    static void ExpectError(const THttpResult& result, long status, const std::string& code,
                            const std::string& message)
    {
        // The body follows each failed check, so a mismatch shows the whole answer.
        EXPECT_EQ(result.status, status) << result.body;
        EXPECT_EQ(result.json().str("code"), code) << result.body;
        EXPECT_EQ(result.json().str("message"), message) << result.body;
    }
    // The service's own form of a query-validation error.
    static void ExpectStatusCodeError(const THttpResult& result, const std::string& code)
    {
        EXPECT_EQ(result.status, 400) << result.body;
        EXPECT_EQ(result.body, "{\"statusCode\":400,\"message\":\"" + code + "\"}");
    }
};

TEST_F(VatApiTest, PlatformChecksComeBeforeTheService)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    // A request that passes every check; each line below breaks exactly one part of it.
    const std::string path = "/organisations/vat/" + vrn + "/obligations?status=O";

    // An unknown route gives 404 even with a valid Accept and token.
    ExpectError(VatGet("/organisations/vat/" + vrn + "/nothing", token), 404, "MATCHING_RESOURCE_NOT_FOUND",
                "Matching resource not found");
    // No Accept gives 406 although the token is valid, so Accept is checked before credentials.
    ExpectError(Get(path, {"Authorization: Bearer " + token}), 406, "ACCEPT_HEADER_INVALID",
                "The accept header is missing or invalid");
    ExpectError(Get(path, {"Accept: application/json", "Authorization: Bearer " + token}), 406,
                "ACCEPT_HEADER_INVALID", "The accept header is missing or invalid");
    // A well-formed Accept for an unsupported version gives 404, not 406.
    ExpectError(Get(path, {"Accept: application/vnd.hmrc.2.0+json", "Authorization: Bearer " + token}), 404,
                "NOT_FOUND", "The requested resource could not be found");
    // A valid Accept without any Authorization header is a missing-credentials 401.
    ExpectError(Get(path, {"Accept: application/vnd.hmrc.1.0+json"}), 401, "MISSING_CREDENTIALS",
                "Authentication information is not provided");
    ExpectError(VatGet(path, "unknown"), 401, "INVALID_CREDENTIALS",
                "Invalid Authentication information provided");
    // "Bearer " with nothing after it is an invalid token, not a missing one.
    ExpectError(Get(path, {"Accept: application/vnd.hmrc.1.0+json", "Authorization: Bearer "}), 401,
                "INVALID_CREDENTIALS", "Invalid Authentication information provided");

    // The number is checked before the token and before authority, and neither early answer carries
    // a correlation id; only Accept comes before it.
    const std::string badVrn = "/organisations/vat/12345678/obligations?status=O";
    // No token, an unknown token and a valid token must all give the same VRN_INVALID answer.
    const std::vector<std::string> tokens = {"", "Authorization: Bearer unknown",
                                             "Authorization: Bearer " + token};
    for (const std::string& authorization : tokens) {
        SCOPED_TRACE(authorization);
        std::vector<std::string> headers = {"Accept: application/vnd.hmrc.1.0+json"};
        // The empty entry stands for sending no Authorization header at all.
        if (!authorization.empty())
            headers.push_back(authorization);
        const THttpResult answer = Get(badVrn, headers);
        ExpectError(answer, 400, "VRN_INVALID", "The provided VRN is invalid");
        EXPECT_FALSE(answer.hasHeader("X-CorrelationId"));
        EXPECT_FALSE(answer.hasHeader("WWW-Authenticate"));
    }
    // Without Accept the same bad number gives 406, since Accept alone is checked before the
    // number.
    EXPECT_EQ(Get(badVrn).status, 406);
    // A ten-digit number is invalid too, and on a POST with an empty token the number check still
    // wins.
    EXPECT_EQ(VatPost("/organisations/vat/1234567890/returns", "", ReturnBody("18A1")).json().str("code"),
              "VRN_INVALID");
    // A valid number that this token may not act for gives 403 before the invalid status=X is
    // looked at.
    const THttpResult notMine = VatGet("/organisations/vat/" + NewVrn() + "/obligations?status=X", token);
    ExpectError(notMine, 403, "CLIENT_OR_AGENT_NOT_AUTHORISED", "The client and/or agent is not authorised.");
    EXPECT_FALSE(notMine.hasHeader("X-CorrelationId"));

    const THttpResult ok = VatGet(path, token);
    EXPECT_EQ(ok.status, 200);
    // Only the length is checked: 36 characters.
    EXPECT_EQ(ok.header("X-CorrelationId").size(), 36u);
    EXPECT_EQ(ok.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(ok.contentType, "application/json");

    // A token without write scope may read but not file.
    const std::string readOnly = Service().IssueTokens({vrn}, "read:vat").accessToken;
    EXPECT_EQ(VatGet(path, readOnly).status, 200);
    EXPECT_EQ(
        VatPost("/organisations/vat/" + vrn + "/returns", readOnly, ReturnBody("18A1")).json().str("code"),
        "INVALID_SCOPE");
}

TEST_F(VatApiTest, ObligationQueryValidationFollowsTheServiceOrder)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    const std::string base = "/organisations/vat/" + vrn + "/obligations";
    // Each case pairs a query with the code it must give; the order shows which check wins when
    // several fail.
    const struct
    {
        const char* query;
        const char* code; // empty: accepted
    } cases[] = {
        {"", "INVALID_DATE_FROM"},
        {"?status=F", "MISSING_DATE_RANGE"},
        {"?status=X", "INVALID_STATUS"},
        {"?status=O", ""},
        {"?from=2017-01-01", "INVALID_DATE_TO"},
        {"?to=2017-01-01", "INVALID_DATE_FROM"},
        {"?from=2017-02-30&to=2017-13-01", "INVALID_DATE_FROM"},
        {"?from=2017-01-01&to=2017-13-01&status=X", "INVALID_DATE_TO"},
        {"?from=2017-01-01&to=2017-12-31&status=", "INVALID_STATUS"},
        {"?from=2017-01-01&to=2017-12-31&status=o", "INVALID_STATUS"},
        {"?from=2017-01-01&to=2017-01-01", "INVALID_DATE_RANGE"},
        {"?from=2017-01-02&to=2017-01-01", "INVALID_DATE_RANGE"},
        {"?from=2017-01-01&to=2018-01-02", "INVALID_DATE_RANGE"},
    };
    // Traced from the table: status=O alone is accepted but status=F alone needs dates; a bad from
    // and a bad to together report the from; a valid from, bad to and bad status report the to;
    // status is case-sensitive ("o" fails) and must not be empty; equal or reversed dates fail,
    // and 2017-01-01 to 2018-01-02 is one day too long.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const THttpResult result = VatGet(base + c.query, token);
        if (*c.code)
            ExpectStatusCodeError(result, c.code);
        else
            EXPECT_EQ(result.status, 200);
        // Every answer here, accepted or refused, carries a correlation id, unlike the platform
        // refusals above.
        EXPECT_TRUE(result.hasHeader("X-CorrelationId"));
    }
    // A whole year is accepted; nothing was due in 2017 for this business.
    ExpectError(VatGet(base + "?from=2017-01-01&to=2018-01-01", token), 404, "NOT_FOUND",
                "The remote endpoint has indicated that no data can be found");
}

TEST_F(VatApiTest, FinancialQueryValidation)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    // Tomorrow by the service's own date, not the machine's, so the future-date case holds
    // whatever date the service uses.
    const std::string tomorrow = Service().Today().addDays(1).toString(Qt::ISODate).toStdString();
    // Liabilities and payments share one set of rules; their codes read DATE_FROM_INVALID where
    // obligations use INVALID_DATE_FROM.
    for (const char* what : {"liabilities", "payments"}) {
        const std::string base = "/organisations/vat/" + vrn + "/" + what;
        // From missing or as early as 2016-04-05, to missing or in the future, a range over a
        // year, and equal dates are each refused.
        const struct
        {
            std::string query;
            const char* code;
        } cases[] = {
            {"?to=2017-01-01", "DATE_FROM_INVALID"},
            {"?from=2016-04-05&to=2017-01-01", "DATE_FROM_INVALID"},
            {"?from=2017-01-01", "DATE_TO_INVALID"},
            {"?from=2017-01-01&to=" + tomorrow, "DATE_TO_INVALID"},
            {"?from=2017-01-01&to=2018-01-01", "DATE_RANGE_INVALID"},
            {"?from=2017-01-01&to=2017-01-01", "DATE_RANGE_INVALID"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(what) + c.query);
            ExpectStatusCodeError(VatGet(base + c.query, token), c.code);
        }
        // Valid window without data: 404; an unknown scenario is refused after validation.
        ExpectError(VatGet(base + "?from=2017-01-01&to=2017-12-31", token), 404, "NOT_FOUND",
                    "The remote endpoint has indicated that no data can be found");
        ExpectError(VatGet(base + "?from=2017-01-01&to=2017-12-31", token, {"Gov-Test-Scenario: NO_SUCH"}),
                    400, "RULE_INCORRECT_GOV_TEST_SCENARIO", "The Gov-Test-Scenario was not found");
        // A known scenario can still refuse the request: INSOLVENT_TRADER gives 403.
        ExpectError(
            VatGet(base + "?from=2017-01-01&to=2017-12-31", token, {"Gov-Test-Scenario: INSOLVENT_TRADER"}),
            403, "RULE_INSOLVENT_TRADER", "The remote endpoint has indicated that the Trader is insolvent");
    }
}

TEST_F(VatApiTest, ScenarioDataForMultipleLiabilitiesAndPayments)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    const std::string window = "?from=2017-04-05&to=2017-12-21";
    const THttpResult liabilities = VatGet("/organisations/vat/" + vrn + "/liabilities" + window, token,
                                           {"Gov-Test-Scenario: MULTIPLE_LIABILITIES"});
    ASSERT_EQ(liabilities.status, 200) << liabilities.body;
    // json() returns a temporary, so the list is copied out; a pointer into it would dangle after
    // this line.
    const sandbox::TJson list = *liabilities.json().find("liabilities"); // a copy
    ASSERT_EQ(list.items.size(), 3u);
    // write() gives compact JSON in member order, with amounts as bare integers.
    EXPECT_EQ(list.items[0].write(),
              "{\"taxPeriod\":{\"from\":\"2017-04-01\",\"to\":\"2017-06-30\"},\"type\":\"VAT "
              "Return Debit Charge\",\"originalAmount\":463872,\"outstandingAmount\":463872,"
              "\"due\":\"2017-08-07\"}");
    // The third liability has no tax period.
    EXPECT_EQ(list.items[2].find("taxPeriod"), nullptr);

    const THttpResult payments = VatGet("/organisations/vat/" + vrn + "/payments" + window, token,
                                        {"Gov-Test-Scenario: MULTIPLE_PAYMENTS"});
    ASSERT_EQ(payments.status, 200) << payments.body;
    // Here the pointer is used within the same full expression, while the temporary still lives.
    EXPECT_EQ(payments.json().find("payments")->items.size(), 3u);

    // Outside its window the scenario finds nothing.
    EXPECT_EQ(VatGet("/organisations/vat/" + vrn + "/payments?from=2019-01-01&to=2019-12-31", token,
                     {"Gov-Test-Scenario: MULTIPLE_PAYMENTS"})
                  .status,
              404);
}

TEST_F(VatApiTest, ObligationScenarios)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    const std::string path = "/organisations/vat/" + vrn + "/obligations?from=2018-01-01&to=2018-12-31";
    // Over 2018 this scenario gives four quarters: the first is 18A1, the second is fulfilled with
    // a received date, the third is open without one, and the fourth is due 2019-02-07.
    const THttpResult two = VatGet(path, token, {"Gov-Test-Scenario: QUARTERLY_TWO_MET"});
    ASSERT_EQ(two.status, 200);
    const std::vector<sandbox::TJson> items = two.json().find("obligations")->items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].str("periodKey"), "18A1");
    EXPECT_EQ(items[1].str("status"), "F");
    EXPECT_FALSE(items[1].str("received").empty());
    EXPECT_EQ(items[2].str("status"), "O");
    EXPECT_EQ(items[2].find("received"), nullptr);
    EXPECT_EQ(items[3].str("due"), "2019-02-07");

    // With status=O and a monthly scenario, only one open obligation is left, starting 2018-05-01.
    const THttpResult open = VatGet(path + "&status=O", token, {"Gov-Test-Scenario: MONTHLY_OBS_05_OPEN"});
    ASSERT_EQ(open.status, 200);
    ASSERT_EQ(open.json().find("obligations")->items.size(), 1u);
    EXPECT_EQ(open.json().find("obligations")->items[0].str("start"), "2018-05-01");

    EXPECT_EQ(VatGet(path, token, {"Gov-Test-Scenario: NOT_FOUND"}).status, 404);
    // A scenario name this endpoint does not know is refused rather than ignored.
    EXPECT_EQ(VatGet(path, token, {"Gov-Test-Scenario: MONTHLY_OBS_13_OPEN"}).json().str("code"),
              "RULE_INCORRECT_GOV_TEST_SCENARIO");
}

} // namespace
