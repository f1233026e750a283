#include "SandboxTestSupport.h"

#include <QDate>
#include <regex>

namespace {

class ReturnsTest : public SandboxTest
{
protected:
    static std::string Window()
    {
        const QDate today = Service().Today();
        return "?from=" + today.addYears(-1).addDays(1).toString(Qt::ISODate).toStdString() +
               "&to=" + today.toString(Qt::ISODate).toStdString();
    }
};

TEST_F(ReturnsTest, AYearIsFiledAndViewed)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    const std::string base = "/organisations/vat/" + vrn;
    const QDate today = Service().Today();

    const THttpResult open = VatGet(base + "/obligations" + Window() + "&status=O", token);
    ASSERT_EQ(open.status, 200) << open.body;
    const std::vector<sandbox::TJson> obligations = open.json().find("obligations")->items;
    ASSERT_GE(obligations.size(), 3u);

    std::vector<std::string> filed;
    int amount = 0;
    for (const sandbox::TJson& obligation : obligations) {
        const std::string key = obligation.str("periodKey");
        ASSERT_TRUE(std::regex_match(key, std::regex("[0-9]{2}A[1-4]"))) << key;
        const QDate end = QDate::fromString(QString::fromStdString(obligation.str("end")), Qt::ISODate);
        ++amount;
        // Box 5 = |box 3 - box 4|, box 3 = box 1 + box 2; trailing zeros must survive.
        const std::string box1 = std::to_string(amount * 100) + ".10";
        const std::string box3 = box1;
        const std::string box5 = std::to_string(amount * 100 - 10) + ".10";
        const THttpResult submitted =
            VatPost(base + "/returns", token, ReturnBody(key, box1, "0", box3, "10.00", box5));
        if (end >= today) {
            EXPECT_EQ(submitted.status, 403) << submitted.body;
            EXPECT_EQ(submitted.json().str("code"), "TAX_PERIOD_NOT_ENDED");
            continue;
        }
        ASSERT_EQ(submitted.status, 201) << submitted.body;
        EXPECT_EQ(submitted.header("X-CorrelationId").size(), 36u);
        EXPECT_EQ(submitted.header("Receipt-ID").size(), 36u);
        EXPECT_TRUE(std::regex_match(submitted.header("Receipt-Timestamp"),
                                     std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
        const sandbox::TJson receipt = submitted.json();
        EXPECT_TRUE(std::regex_match(receipt.str("processingDate"),
                                     std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
        EXPECT_TRUE(std::regex_match(receipt.str("formBundleNumber"), std::regex("[0-9]{12}")));
        EXPECT_EQ(receipt.str("paymentIndicator"), "BANK");
        EXPECT_FALSE(receipt.str("chargeRefNumber").empty()); // VAT to pay
        filed.push_back(key);

        const THttpResult again =
            VatPost(base + "/returns", token, ReturnBody(key, box1, "0", box3, "10.00", box5));
        EXPECT_EQ(again.status, 403);
        EXPECT_EQ(again.body,
                  "{\"code\":\"BUSINESS_ERROR\",\"message\":\"Business validation error\",\"errors\":[{"
                  "\"code\":\"DUPLICATE_SUBMISSION\",\"message\":\"The VAT return was already submitted "
                  "for the given period.\"}]}");
        EXPECT_FALSE(again.header("Receipt-ID").empty());

        EXPECT_EQ(Service().FiledReturnBody(vrn, key), ReturnBody(key, box1, "0", box3, "10.00", box5));
        const THttpResult view = VatGet(base + "/returns/" + key, token);
        ASSERT_EQ(view.status, 200);
        EXPECT_EQ(view.json().str("periodKey"), key);
        EXPECT_EQ(view.json().str("vatDueSales"), box1);
        EXPECT_EQ(view.json().str("vatReclaimedCurrPeriod"), "10.00");
        EXPECT_EQ(view.json().find("finalised"), nullptr);
    }
    ASSERT_FALSE(filed.empty());

    const THttpResult fulfilled = VatGet(base + "/obligations" + Window() + "&status=F", token);
    ASSERT_EQ(fulfilled.status, 200);
    const std::vector<sandbox::TJson> done = fulfilled.json().find("obligations")->items;
    ASSERT_EQ(done.size(), filed.size() + 1); // and the quarter the business had filed before
    for (std::size_t i = 1; i < done.size(); ++i) {
        EXPECT_EQ(done[i].str("periodKey"), filed[i - 1]);
        EXPECT_EQ(done[i].str("received"), today.toString(Qt::ISODate).toStdString());
    }

    // Every filed return left VAT to pay: one charge each, within the year's window.
    const THttpResult liabilities =
        VatGet(base + "/liabilities" + Window(), token, {"Gov-Test-Scenario: MULTIPLE_LIABILITIES"});
    ASSERT_EQ(liabilities.status, 200) << liabilities.body;
    EXPECT_EQ(liabilities.json().find("liabilities")->items.size(), filed.size());
    EXPECT_EQ(liabilities.json().find("liabilities")->items[0].str("type"), "VAT Return Debit Charge");

    // Not filed yet: 404 with no body at all.
    const THttpResult missing = VatGet(base + "/returns/99A9", token);
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.body.empty());
    EXPECT_FALSE(missing.hasHeader("Content-Type"));
}

// As HMRC's sandbox answers without a test scenario: quarterly obligations, one of them fulfilled.
TEST_F(ReturnsTest, ANewBusinessHasItsFirstQuarterFulfilled)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    const std::string base = "/organisations/vat/" + vrn;
    const THttpResult all = VatGet(base + "/obligations" + Window(), token);
    ASSERT_EQ(all.status, 200) << all.body;
    const std::vector<sandbox::TJson> obligations = all.json().find("obligations")->items;
    ASSERT_GE(obligations.size(), 4u);
    const sandbox::TJson& first = obligations.front();
    EXPECT_EQ(first.str("status"), "F");
    EXPECT_GT(first.str("received"), first.str("end"));
    EXPECT_LE(first.str("received"), first.str("due"));
    for (std::size_t i = 1; i < obligations.size(); ++i) {
        EXPECT_EQ(obligations[i].str("status"), "O") << obligations[i].write();
        EXPECT_EQ(obligations[i].find("received"), nullptr);
    }

    // It was a return like any other: it can be viewed, not filed again, and left nothing to pay.
    const std::string key = first.str("periodKey");
    const THttpResult view = VatGet(base + "/returns/" + key, token);
    ASSERT_EQ(view.status, 200) << view.body;
    EXPECT_EQ(view.json().str("periodKey"), key);
    EXPECT_EQ(VatPost(base + "/returns", token, ReturnBody(key)).status, 403);
    EXPECT_EQ(VatGet(base + "/liabilities" + Window(), token).status, 404);

    // Filing the next quarter fulfils it too.
    const std::string next = obligations[1].str("periodKey");
    ASSERT_EQ(VatPost(base + "/returns", token, ReturnBody(next)).status, 201);
    const THttpResult fulfilled = VatGet(base + "/obligations" + Window() + "&status=F", token);
    ASSERT_EQ(fulfilled.status, 200) << fulfilled.body;
    ASSERT_EQ(fulfilled.json().find("obligations")->items.size(), 2u);
    EXPECT_EQ(fulfilled.json().find("obligations")->items[1].str("periodKey"), next);
}

TEST_F(ReturnsTest, ChargesArePaidOnTheirDueDate)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    const std::string base = "/organisations/vat/" + vrn;
    const auto obligations =
        VatGet(base + "/obligations" + Window() + "&status=O", token).json().find("obligations")->items;
    const std::string key = obligations.front().str("periodKey");
    ASSERT_EQ(VatPost(base + "/returns", token, ReturnBody(key, "8.10", "0", "8.10", "0", "8.10")).status,
              201);
    // The first open quarter of the year shown ended over six months ago, so its charge is due and paid.
    const std::string due = obligations.front().str("due");
    const THttpResult payments =
        VatGet(base + "/payments" + Window(), token, {"Gov-Test-Scenario: MULTIPLE_PAYMENTS"});
    ASSERT_EQ(payments.status, 200) << payments.body;
    EXPECT_EQ(payments.json().find("payments")->items[0].write(),
              "{\"amount\":8.10,\"received\":\"" + due + "\"}");
    const THttpResult liabilities = VatGet(base + "/liabilities" + Window(), token);
    ASSERT_EQ(liabilities.status, 200) << liabilities.body;
    EXPECT_EQ(liabilities.json().find("liabilities")->items[0].str("originalAmount"), "8.10");
    EXPECT_EQ(liabilities.json().find("liabilities")->items[0].str("outstandingAmount"), "0");
}

TEST_F(ReturnsTest, FiledBodiesAreKeptAsTheyArrived)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    // Spacing of its own: what is kept is the bytes, not a rewrite of them.
    const std::string body = "{ \"periodKey\":\"#001\" " + ReturnBody("#001").substr(20);
    ASSERT_EQ(VatPost("/organisations/vat/" + vrn + "/returns", token, body).status, 201);
    EXPECT_EQ(Service().FiledReturnBody(vrn, "#001"), body);
    const THttpResult filed = Get("/__control/filed-return?vrn=" + vrn + "&periodKey=%23001");
    ASSERT_EQ(filed.status, 200) << filed.body;
    EXPECT_EQ(filed.json().str("body"), body);
    EXPECT_EQ(Get("/__control/filed-return?vrn=" + vrn + "&periodKey=18A1").status, 404);
    EXPECT_EQ(Service().FiledReturnBody("999999999", "#001"), std::nullopt);
}

TEST_F(ReturnsTest, SubmissionValidationLevels)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    const std::string path = "/organisations/vat/" + vrn + "/returns";
    const std::string mandatory = ReturnBody("18A1");
    const auto without = [&](const std::string& member) {
        std::string body = mandatory;
        const std::size_t at = body.find("\"" + member + "\"");
        const std::size_t end = body.find(',', at);
        body.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
        if (end == std::string::npos)
            body.erase(body.rfind(','), 1), body += "}";
        return body;
    };
    struct TCase
    {
        std::string name, body;
        long status;
        std::string expected; // exact body
    };
    const std::string invalid = "{\"code\":\"INVALID_REQUEST\",\"message\":\"Invalid request\",\"errors\":[";
    const TCase cases[] = {
        {"not JSON", "{periodKey", 400, "{\"code\":\"INVALID_REQUEST\",\"message\":\"Invalid request\"}"},
        {"missing finalised", without("finalised"), 400,
         invalid +
             "{\"code\":\"MANDATORY_FIELD_MISSING\",\"message\":\"a mandatory field is missing\",\"path\":\"/"
             "finalised\"}]}"},
        {"box 1 with three decimals", ReturnBody("18A1", "105.500"), 400,
         invalid +
             "{\"code\":\"INVALID_MONETARY_AMOUNT\",\"message\":\"amount should be a monetary value (to 2 "
             "decimal places), between -9,999,999,999,999.99 and 9,999,999,999,999.99\",\"path\":\"/"
             "vatDueSales\"}]}"},
        {"box as text", ReturnBody("18A1", "\"105.50\""), 400,
         invalid +
             "{\"code\":\"INVALID_NUMERIC_VALUE\",\"message\":\"please provide a numeric field\",\"path\":\"/"
             "vatDueSales\"}]}"},
        {"negative box 5", ReturnBody("18A1", "105.50", "-100.45", "5.05", "105.15", "-100.10"), 400,
         invalid +
             "{\"code\":\"INVALID_MONETARY_AMOUNT\",\"message\":\"amount should be a monetary value (to 2 "
             "decimal places), between 0 and 99,999,999,999.99\",\"path\":\"/netVatDue\"}]}"},
        {"period key", ReturnBody("18a1"), 400,
         invalid +
             "{\"code\":\"PERIOD_KEY_INVALID\",\"message\":\"period key should be a 4 character string\","
             "\"path\":\"/periodKey\"}]}"},
        {"finalised as text", ReturnBody("18A1", "105.50", "-100.45", "5.05", "105.15", "100.10", "\"true\""),
         400,
         invalid + "{\"code\":\"UNMAPPED_PLAY_ERROR\",\"message\":\"error.expected.jsboolean\",\"path\":\"/"
                   "finalised\"}]}"},
        {"total", ReturnBody("18A1", "105.50", "-100.45", "5.06", "105.16", "100.10"), 400,
         invalid + "{\"code\":\"VAT_TOTAL_VALUE\",\"message\":\"totalVatDue should be equal to vatDueSales + "
                   "vatDueAcquisitions\",\"path\":\"/totalVatDue\"}]}"},
        {"net", ReturnBody("18A1", "105.50", "-100.45", "5.05", "105.15", "100.1"), 201, ""},
        {"not finalised", ReturnBody("18A2", "105.50", "-100.45", "5.05", "105.15", "100.10", "false"), 403,
         "{\"code\":\"BUSINESS_ERROR\",\"message\":\"Business validation error\",\"errors\":[{\"code\":\"NOT_"
         "FINALISED\",\"message\":\"The return cannot be accepted without a declaration it is "
         "finalised.\",\"path\":"
         "\"/finalised\"}]}"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const THttpResult result = VatPost(path, token, c.body);
        EXPECT_EQ(result.status, c.status) << result.body;
        if (!c.expected.empty()) {
            EXPECT_EQ(result.body, c.expected);
        }
        EXPECT_FALSE(result.header("Receipt-ID").empty());
        EXPECT_FALSE(result.header("Receipt-Timestamp").empty());
    }

    // Several errors of one level come together, in member order.
    const THttpResult several =
        VatPost(path, token, ReturnBody("18A3", "1.001", "0", "1.00", "0.001", "1.00"));
    EXPECT_EQ(several.status, 400);
    const std::vector<sandbox::TJson> errors = several.json().find("errors")->items;
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].str("path"), "/vatDueSales");
    EXPECT_EQ(errors[1].str("path"), "/vatReclaimedCurrPeriod");

    // Wrong media type.
    THttpRequest text;
    text.method = "POST";
    text.url = Url(path);
    text.headers = {"Accept: application/vnd.hmrc.1.0+json", "Authorization: Bearer " + token,
                    "Content-Type: text/plain"};
    text.body = ReturnBody("18A4");
    const THttpResult wrongType = Send(text);
    EXPECT_EQ(wrongType.status, 415);
    EXPECT_EQ(wrongType.json().str("code"), "INVALID_BODY_TYPE");
}

TEST_F(ReturnsTest, SubmissionAndViewScenarios)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    const std::string path = "/organisations/vat/" + vrn + "/returns";
    const struct
    {
        const char* scenario;
        long status;
        const char* code;
    } cases[] = {
        {"DUPLICATE_SUBMISSION", 403, "BUSINESS_ERROR"},
        {"TAX_PERIOD_NOT_ENDED", 403, "TAX_PERIOD_NOT_ENDED"},
        {"INSOLVENT_TRADER", 403, "RULE_INSOLVENT_TRADER"},
        {"INVALID_VRN", 400, "VRN_INVALID"},
        {"INVALID_PERIODKEY", 400, "PERIOD_KEY_INVALID"},
        {"INVALID_PAYLOAD", 400, "INVALID_REQUEST"},
        {"QUARTERLY_ONE_MET", 400, "RULE_INCORRECT_GOV_TEST_SCENARIO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const THttpResult result =
            VatPost(path, token, ReturnBody("#001"), {std::string("Gov-Test-Scenario: ") + c.scenario});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.json().str("code"), c.code);
    }
    // None of them stored anything; a special period key is filed and read back percent-encoded.
    ASSERT_EQ(VatPost(path, token, ReturnBody("#001")).status, 201);
    EXPECT_EQ(VatGet(path + "/%23001", token).json().str("periodKey"), "#001");
    EXPECT_EQ(VatGet(path + "/%23001", token, {"Gov-Test-Scenario: DATE_RANGE_TOO_LARGE"}).json().str("code"),
              "BUSINESS_ERROR");
    const THttpResult badKey = VatGet(path + "/18a1", token);
    EXPECT_EQ(badKey.status, 400);
    EXPECT_EQ(badKey.body,
              "{\"code\":\"INVALID_REQUEST\",\"message\":\"Invalid request\",\"errors\":[{\"code\":"
              "\"PERIOD_KEY_INVALID\",\"message\":\"Invalid period key\"}]}");
}

} // namespace
