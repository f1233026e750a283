#include "HmrcExamples.h"
#include "SandboxTestSupport.h"
#include "support/TestEnvironment.h"

#include <QDate>

namespace {

class PenaltiesTest : public SandboxTest
{
protected:
    static std::string Path(const std::string& vrn, const std::string& what)
    {
        return "/organisations/vat/" + vrn + "/" + what;
    }
    static THttpResult Control(const std::string& json) { return PostJson("/__control/scenario", json); }
};

TEST_F(PenaltiesTest, PlatformChecksComeFirstOnEachRoute)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    for (const std::string what : {"penalties", "financial-details/XP123456789012", "information"}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Get(Path(vrn, what), {"Authorization: Bearer " + token}).status, 406);
        EXPECT_EQ(VatPost(Path(vrn, what), token, "{}").json().str("code"), "MATCHING_RESOURCE_NOT_FOUND");
        // The number is refused before the token is looked at, without a correlation id.
        for (const std::string& badToken : {std::string("unknown"), token}) {
            const THttpResult bad = VatGet(Path("12345678", what), badToken);
            ExpectExample(bad, 400, "error-VRN_INVALID-400.json");
            EXPECT_FALSE(bad.hasHeader("X-CorrelationId"));
        }
        EXPECT_EQ(Get(Path(vrn, what), {"Accept: application/vnd.hmrc.1.0+json"}).json().str("code"),
                  "MISSING_CREDENTIALS");
        EXPECT_EQ(VatGet(Path(vrn, what), "unknown").json().str("code"), "INVALID_CREDENTIALS");
        EXPECT_EQ(VatGet(Path(vrn, what), Service().IssueTokens({vrn}, "write:vat").accessToken).status, 403);
        const THttpResult notMine = VatGet(Path(NewVrn(), what), token);
        ExpectExample(notMine, 403, "error-CLIENT_OR_AGENT_NOT_AUTHORISED-403.json");
        EXPECT_FALSE(notMine.hasHeader("X-CorrelationId"));

        const THttpResult ok = VatGet(Path(vrn, what), Service().IssueTokens({vrn}, "read:vat").accessToken);
        EXPECT_EQ(ok.status, 200) << ok.body;
        EXPECT_EQ(ok.header("X-CorrelationId").size(), 36u);
        EXPECT_EQ(ok.header("X-Content-Type-Options"), "nosniff");
    }
    EXPECT_EQ(VatGet(Path(vrn, "penalties/more"), token).json().str("code"), "MATCHING_RESOURCE_NOT_FOUND");
    EXPECT_EQ(VatGet(Path(vrn, "financial-details"), token).json().str("code"),
              "MATCHING_RESOURCE_NOT_FOUND");
}

TEST_F(PenaltiesTest, DefaultAndNoPenaltiesAreHmrcsExamples)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    ExpectExample(VatGet(Path(vrn, "penalties"), token), 200, "penalties-200-all-fields.json");
    ExpectExample(VatGet(Path(vrn, "penalties"), token, {"Gov-Test-Scenario: DEFAULT"}), 200,
                  "penalties-200-all-fields.json");
    // Numbers keep their written form.
    EXPECT_NE(VatGet(Path(vrn, "penalties"), token).body.find("\"latePaymentPenaltyEstimateTotal\":30.68"),
              std::string::npos);
    // No penalties is an empty object, never a 404.
    const THttpResult none = VatGet(Path(vrn, "penalties"), token, {"Gov-Test-Scenario: NO_PENALTIES"});
    ExpectExample(none, 200, "penalties-200-no-penalties.json");
    EXPECT_EQ(none.body, "{}");
    // The example's charge references lead to HMRC's example financial details.
    for (const char* reference : {"XS198765432109", "XS212345678901", "XP123456789012", "XP298765432109"})
        ExpectExample(VatGet(Path(vrn, std::string("financial-details/") + reference), token), 200,
                      "financial-details-200.json");
}

// The simulator's own bodies: their shape, and each charge reference leading to its details.
TEST_F(PenaltiesTest, SimulatedScenariosAndTheirCharges)
{
    const struct
    {
        const char* scenario;
        std::size_t lsps, lpps;
        int active, inactive;
        const char* chargeAmount; // of the late-submission summary
        const char* lastCategory;
    } cases[] = {
        {"LATE_SUBMISSION", 1, 0, 1, 0, "0.00", "point"},
        {"LATE_PAYMENT", 0, 1, 0, 0, "", ""},
        {"MULTIPLE_PENALTIES", 1, 1, 1, 0, "0.00", "point"},
        {"MULTIPLE_LATE_PAYMENT_PENALTIES", 0, 3, 0, 0, "", ""},
        {"MULTIPLE_LATE_SUBMISSION_PENALTIES", 3, 0, 3, 0, "0.00", "point"},
        {"MULTIPLE_INACTIVE_LATE_SUBMISSION_PENALTIES", 2, 0, 0, 2, "0.00", "point"},
        {"THRESHOLD_LATE_SUBMISSION_PENALTIES", 4, 0, 4, 0, "200.00", "threshold"},
        {"CHARGE_LATE_SUBMISSION_PENALTIES", 5, 0, 4, 0, "400.00", "charge"},
    };
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    const std::string otherVrn = NewVrn();
    const std::string otherToken = TokensFor(otherVrn).accessToken;
    const std::string today = Service().Today().toString(Qt::ISODate).toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const THttpResult result =
            VatGet(Path(vrn, "penalties"), token, {std::string("Gov-Test-Scenario: ") + c.scenario});
        ASSERT_EQ(result.status, 200) << result.body;
        const sandbox::TJson body = result.json();
        EXPECT_EQ(body.members.front().name, "totalisations");
        EXPECT_EQ(result.body.find("null"), std::string::npos);
        std::vector<std::string> references;

        const sandbox::TJson* lsp = body.find("lateSubmissionPenalty");
        ASSERT_EQ(lsp != nullptr, c.lsps > 0);
        if (lsp) {
            EXPECT_EQ(lsp->str("summary.activePenaltyPoints"), std::to_string(c.active));
            EXPECT_EQ(lsp->str("summary.inactivePenaltyPoints"), std::to_string(c.inactive));
            EXPECT_EQ(lsp->str("summary.regimeThreshold"), "4");
            EXPECT_EQ(lsp->str("summary.penaltyChargeAmount"), c.chargeAmount);
            EXPECT_EQ(body.str("totalisations.lateSubmissionPenaltyTotalValue"), c.chargeAmount);
            const std::string compliance = lsp->str("summary.periodOfComplianceAchievement");
            EXPECT_TRUE(c.active ? compliance > today : compliance == "9999-12-31") << compliance;
            const std::vector<sandbox::TJson>& details = lsp->find("details")->items;
            ASSERT_EQ(details.size(), c.lsps);
            EXPECT_EQ(details.back().str("penaltyCategory"), c.lastCategory);
            for (const sandbox::TJson& detail : details) {
                for (const char* member : {"penaltyNumber", "penaltyOrder", "penaltyCategory",
                                           "penaltyStatus", "penaltyCreationDate", "penaltyExpiryDate"})
                    EXPECT_FALSE(detail.str(member).empty()) << member;
                const bool active = detail.str("penaltyStatus") == "active";
                EXPECT_EQ(active, c.active > 0);
                EXPECT_EQ(detail.str("penaltyOrder") == "NA", !active);
                // Dated from the sandbox's clock: a point still active has not expired.
                if (active) {
                    EXPECT_GT(detail.str("penaltyExpiryDate"), today);
                }
                const sandbox::TJson& late = detail.find("lateSubmissions")->items.at(0);
                EXPECT_LT(late.str("taxPeriodDueDate"), late.str("returnReceiptDate"));
                EXPECT_EQ(detail.find("chargeReference") != nullptr,
                          detail.str("penaltyCategory") != "point");
                if (detail.find("chargeReference")) {
                    EXPECT_EQ(detail.str("chargeAmount"), "200.00");
                    references.push_back(detail.str("chargeReference"));
                }
            }
        }
        const sandbox::TJson* lpp = body.find("latePaymentPenalty");
        ASSERT_EQ(lpp != nullptr, c.lpps > 0);
        if (lpp) {
            ASSERT_EQ(lpp->find("details")->items.size(), c.lpps);
            for (const sandbox::TJson& detail : lpp->find("details")->items) {
                for (const char* member :
                     {"principalChargeReference", "penaltyCategory", "penaltyStatus", "penaltyAmountAccruing",
                      "penaltyAmountPosted", "principalChargeDocNumber", "principalChargeBillingFrom",
                      "principalChargeBillingTo", "principalChargeDueDate"})
                    EXPECT_FALSE(detail.str(member).empty()) << member;
                // An accruing LPP has no charge reference until it is posted.
                const bool posted = detail.str("penaltyStatus") == "posted";
                EXPECT_EQ(detail.find("penaltyChargeReference") != nullptr, posted);
                EXPECT_EQ(detail.str("penaltyCategory"), posted ? "LPP1" : "LPP2");
                if (posted)
                    references.push_back(detail.str("penaltyChargeReference"));
                else
                    EXPECT_EQ(detail.find("latePaymentPenalty2Days")->kind, sandbox::TJson::Kind::String);
            }
        }
        for (const std::string& reference : references) {
            SCOPED_TRACE(reference);
            const THttpResult details = VatGet(Path(vrn, "financial-details/" + reference), token);
            ASSERT_EQ(details.status, 200) << details.body;
            const sandbox::TJson json = details.json();
            EXPECT_FALSE(json.str("totalisations.totalOverdue").empty());
            const sandbox::TJson& document = json.find("documentDetails")->items.at(0);
            const sandbox::TJson& line = document.find("lineItemDetails")->items.at(0);
            EXPECT_EQ(line.str("lineItemInterestDetails.currentInterestRate"), "8.00");
            EXPECT_EQ(document.str("documentInterestTotals.interestAccruingAmount"),
                      line.str("lineItemInterestDetails.interestAccruingAmount"));
            // Another business's references are not this one's.
            ExpectExample(VatGet(Path(otherVrn, "financial-details/" + reference), otherToken), 404,
                          "financial-details-404-MATCHING_RESOURCE_NOT_FOUND.json");
        }
    }
}

TEST_F(PenaltiesTest, ScenarioChosenThroughTheControlApi)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    const THttpResult chosen = Control(
        "{\"vrn\":\"" + vrn + "\",\"penalties\":\"LATE_SUBMISSION\",\"information\":\"NO_FLATRATESCHEME\"}");
    ASSERT_EQ(chosen.status, 200) << chosen.body;
    EXPECT_EQ(chosen.json().str("penalties"), "LATE_SUBMISSION");
    EXPECT_EQ(Get("/__control/scenario?vrn=" + vrn).json().str("information"), "NO_FLATRATESCHEME");

    EXPECT_EQ(
        VatGet(Path(vrn, "penalties"), token).json().str("lateSubmissionPenalty.summary.activePenaltyPoints"),
        "1");
    ExpectExample(VatGet(Path(vrn, "information"), token), 200,
                  "information-200-NO_FLATRATESCHEME-illustrative.json");
    // The header still decides when sent; other businesses keep the default.
    EXPECT_EQ(VatGet(Path(vrn, "penalties"), token, {"Gov-Test-Scenario: NO_PENALTIES"}).body, "{}");
    const std::string other = NewVrn();
    ExpectExample(VatGet(Path(other, "penalties"), TokensFor(other).accessToken), 200,
                  "penalties-200-all-fields.json");
    // The chosen scenario's own charge is found first.
    ASSERT_EQ(Control("{\"vrn\":\"" + vrn + "\",\"penalties\":\"CHARGE_LATE_SUBMISSION_PENALTIES\"}").status,
              200);
    const sandbox::TJson charge = VatGet(Path(vrn, "penalties"), token)
                                      .json()
                                      .find("lateSubmissionPenalty")
                                      ->find("details")
                                      ->items.back();
    EXPECT_EQ(VatGet(Path(vrn, "financial-details/" + charge.str("chargeReference")), token).status, 200);

    // An empty choice clears it.
    ASSERT_EQ(Control("{\"vrn\":\"" + vrn + "\",\"penalties\":\"\",\"information\":\"\"}").status, 200);
    ExpectExample(VatGet(Path(vrn, "penalties"), token), 200, "penalties-200-all-fields.json");
    EXPECT_EQ(Get("/__control/scenario?vrn=" + vrn).body, "{\"vrn\":\"" + vrn + "\"}");

    EXPECT_EQ(Control("{\"vrn\":\"" + vrn + "\",\"returns\":\"X\"}").status, 400);
    EXPECT_EQ(Control("{\"penalties\":\"X\"}").status, 400);
    // An unknown scenario, chosen or sent, is refused after the checks.
    ASSERT_EQ(Control("{\"vrn\":\"" + vrn + "\",\"financialDetails\":\"NO_SUCH\"}").status, 200);
    for (const std::string what : {"penalties", "financial-details/XP123456789012", "information"}) {
        const THttpResult unknown = VatGet(Path(vrn, what), token, {"Gov-Test-Scenario: NO_SUCH"});
        EXPECT_EQ(unknown.status, 400);
        EXPECT_EQ(unknown.json().str("code"), "RULE_INCORRECT_GOV_TEST_SCENARIO");
        EXPECT_TRUE(unknown.hasHeader("X-CorrelationId"));
    }
    EXPECT_EQ(VatGet(Path(vrn, "financial-details/XP123456789012"), token).json().str("code"),
              "RULE_INCORRECT_GOV_TEST_SCENARIO");
    EXPECT_EQ(
        VatGet(Path(vrn, "financial-details/XP123456789012"), token, {"Gov-Test-Scenario: DEFAULT"}).status,
        200);
}

TEST_F(PenaltiesTest, FinancialDetailsChargeReference)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    for (const char* reference : {"XP12345678901", "XP1234567890123", "AP123456789012", "X1123456789012",
                                  "XP12345678901A", "xp123456789012"}) {
        SCOPED_TRACE(reference);
        ExpectExample(VatGet(Path(vrn, std::string("financial-details/") + reference), token), 400,
                      "financial-details-400-CHARGE_REFERENCE_INVALID.json");
    }
    // Authority is checked before the reference's form.
    EXPECT_EQ(VatGet(Path(NewVrn(), "financial-details/bad"), token).json().str("code"),
              "CLIENT_OR_AGENT_NOT_AUTHORISED");
    // A well-formed reference never issued: the service's "no data" answer.
    ExpectExample(VatGet(Path(vrn, "financial-details/XA000000000000"), token), 404,
                  "financial-details-404-MATCHING_RESOURCE_NOT_FOUND.json");
}

TEST_F(PenaltiesTest, InformationScenarios)
{
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    const struct
    {
        const char* scenario; // empty: no header
        long status;
        const char* example;
    } cases[] = {
        {"", 200, "information-200.json"},
        {"DEFAULT", 200, "information-200.json"},
        {"NO_FLATRATESCHEME", 200, "information-200-NO_FLATRATESCHEME-illustrative.json"},
        {"NO_EFFECTREGISTRATIONDATE", 200, "information-200-NO_EFFECTREGISTRATIONDATE-illustrative.json"},
        {"NO_EFFECTREGISTRATIONDATE_NO_FRS", 200,
         "information-200-NO_EFFECTREGISTRATIONDATE_NO_FRS-illustrative.json"},
        {"CUSTOMER_INFO_NOT_FOUND", 404, "information-404-NOT_FOUND.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        std::vector<std::string> headers;
        if (*c.scenario)
            headers.push_back(std::string("Gov-Test-Scenario: ") + c.scenario);
        const THttpResult result = VatGet(Path(vrn, "information"), token, headers);
        ExpectExample(result, c.status, c.example);
        EXPECT_EQ(result.body.find("null"), std::string::npos);
    }
}

// The practice's business shows a filled window: one active point and one LPP with interest.
TEST_F(PenaltiesTest, PracticeBusinessHasAMix)
{
    const std::string vrn = Server().TestUser().vrn;
    const std::string token = TokensFor(vrn).accessToken;
    const sandbox::TJson body = VatGet(Path(vrn, "penalties"), token).json();
    EXPECT_EQ(body.str("lateSubmissionPenalty.summary.activePenaltyPoints"), "1");
    const std::vector<sandbox::TJson>& lpps = body.find("latePaymentPenalty")->find("details")->items;
    ASSERT_EQ(lpps.size(), 1u);
    const THttpResult details =
        VatGet(Path(vrn, "financial-details/" + lpps[0].str("penaltyChargeReference")), token);
    ASSERT_EQ(details.status, 200) << details.body;
    EXPECT_NE(
        details.json().str("totalisations.additionalReceivableTotalisations.totalAccountAccruingInterest"),
        "0.00");
}

// Choices are not kept across a restart with kept state; the practice's are made again at start.
TEST_F(PenaltiesTest, ChoicesAfterARestart)
{
    const std::string folder = TestRoot().toStdString() + "/scenario-restart";
    std::string practiceVrn;
    const std::string other = NewVrn();
    for (int start = 0; start < 2; ++start) {
        sandbox::TSandboxServer server(folder);
        server.KeepState(true);
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        if (start == 0) {
            practiceVrn = server.TestUser().vrn;
            ASSERT_TRUE(server.Service().SetScenario(other, "information", "NO_FLATRATESCHEME"));
            ASSERT_TRUE(server.Service().SetScenario(practiceVrn, "penalties", "NO_PENALTIES"));
            EXPECT_FALSE(server.Service().SetScenario(other, "returns", "X"));
            continue;
        }
        EXPECT_EQ(server.TestUser().vrn, practiceVrn);
        EXPECT_EQ(server.Service().Scenario(practiceVrn, "penalties"), "MULTIPLE_PENALTIES");
        EXPECT_EQ(server.Service().Scenario(practiceVrn, "assist"), "MULTIPLE_FEEDBACK");
        EXPECT_EQ(server.Service().Scenario(other, "information"), "");
    }
}

} // namespace
