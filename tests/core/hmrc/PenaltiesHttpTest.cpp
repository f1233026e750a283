// The penalty, financial-details and registration reads over real HTTPS on 127.0.0.1 against the
// in-process sandbox, direct and through the relay.

#include "HmrcSandboxTest.h"
#include "base/Error.h"
#include "hmrc/MTDVAT.h"
#include "hmrc/Penalties.h"
#include "hmrc/PenaltyParsing.h"
#include "records/ClientIO.h"
#include "support/ReportedOutcome.h"

#include <atomic>
#include <functional>

namespace {

using sandbox::TSandboxOverride;
using sandbox::TSandboxReply;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string NewVrn()
{
    // Static counter shared by every test in this file: pre-increment makes the first call return
    // "610000001", the next "610000002". Each fixture therefore gets a VRN no earlier test used,
    // so sandbox scenarios, tokens and recorded requests keyed by VRN do not carry over between
    // tests.
    static std::atomic<int> next{610000000};
    return std::to_string(++next);
}

class Penalties : public THmrcModesTest
{
protected:
    // Order matters. The VRN exists before the business is started and tokens are issued for it.
    // The tokens are stored so Access() and Refresh() find them. Overrides and recorded requests
    // are cleared last, so request counts cover only this test's reads.
    void SetUp() override
    {
        vrn = NewVrn();
        StartWithOneBusiness(Q(vrn));
        SetModes(false);
        const sandbox::TTokenPair tokens = TestSandboxService().IssueTokens({vrn});
        TestSession().Store().UpdateTokens(Q(tokens.accessToken), Q(tokens.refreshToken));
        TestSandboxService().ClearOverrides();
        TestSandboxService().ClearRequests();
    }
    void TearDown() override
    {
        // Overrides are dropped before the base teardown, so a rule a test installed cannot answer
        // a later test's requests.
        TestSandboxService().ClearOverrides();
        THmrcModesTest::TearDown();
    }

public:
    // Both tokens are read from the store on each call rather than cached. A refresh made during
    // one read is therefore what the next read sends, which AnExpiredAccessTokenIsRefreshedOnce
    // checks.
    static QString Access() { return TestSession().Store().GetToken(TClientIO_Token::ciotAccess); }
    static QString Refresh() { return TestSession().Store().GetToken(TClientIO_Token::ciotRefresh); }
    // An empty number falls back to the fixture's VRN; FailuresAreToldAsTheOtherReads passes a
    // malformed one instead.
    TOutcome<TPenalties> Penalties_(const QString& number = {})
    {
        return RetrievePenalties(TestSession(), number.isEmpty() ? Q(vrn) : number, Access(), Refresh());
    }
    TOutcome<TFinancialDetails> Details(const QString& reference)
    {
        return RetrieveFinancialDetails(TestSession(), Q(vrn), reference, Access(), Refresh());
    }
    TOutcome<TVatRegistration> Registration()
    {
        return RetrieveVatRegistration(TestSession(), Q(vrn), Access(), Refresh());
    }
    void Choose(const std::string& endpoint, const std::string& scenario)
    {
        // An ASSERT inside a void helper only returns from this helper, so a refused scenario
        // still lets the calling test carry on and fail at its next check.
        ASSERT_TRUE(TestSandboxService().SetScenario(vrn, endpoint, scenario));
    }
    // HMRC's body of the business's penalties as sent, read by the JSON reader alone.
    TJsonValue RawPenalties()
    {
        // Sends the same penalties request through TMTDVAT directly, bypassing the typed parser.
        // This adds one more request at HMRC per call, and yields an empty TJsonValue when the
        // reply has no JSON content.
        TMTDVAT mtd(TestSession());
        mtd.ExecuteVATRequest(TVATRequestKind::vrkPenalties, Q(vrn), {}, {}, {}, Access(), Refresh(), false);
        EXPECT_EQ(mtd.StatusCode(), 200);
        return mtd.ContentJson() ? *mtd.ContentJson() : TJsonValue();
    }

    std::string vrn;
    // Collects whatever the reads would have shown the user. Tests expect it to stay empty on
    // success and inspect its kinds and error windows on failure.
    TScriptedPrompts prompts;
};

// Each test runs twice; ADroppedConnectionRaises branches on GetParam(), treating false as the
// direct path and true as the relay.
INSTANTIATE_TEST_SUITE_P(Modes, Penalties, ::testing::Values(false, true), RelayModeName);

TAppealInformation Appeal(const char* status)
{
    // Every appeal in the expected data shares the "statutory-review" level; only the status
    // varies.
    return {Q(status), QStringLiteral("statutory-review")};
}

TLateSubmission Late(const char* id, const char* start, const char* end, const char* due,
                     const char* received)
{
    // Every late submission in the expected data has status "Fulfilled"; the id and the four dates
    // vary.
    return {Q(id), QStringLiteral("Fulfilled"), Q(start), Q(end), Q(due), Q(received)};
}

// HMRC's "All fields example", member by member.
TPenalties AllFieldsExample()
{
    TPenalties p;
    // The third total, "425.21", equals l1's posted 400 plus l2's posted 25.21, and "30.68" is
    // l2's accruing amount, so the example is internally consistent.
    p.totalisations = TPenaltyTotalisations{"400", "10000", "425.21", "30.68"};
    TLateSubmissionPenalty lsp;
    lsp.summary = {4, 1, QStringLiteral("2025-05-31"), 4, QStringLiteral("400")};
    TLateSubmissionPenaltyDetail d1;
    d1.penaltyNumber = "00004";
    d1.penaltyOrder = "4";
    d1.penaltyCategory = "point";
    d1.penaltyStatus = "inactive";
    d1.frequencyAdjustmentPointIndicator = "X";
    d1.penaltyCreationDate = "2023-11-08";
    d1.penaltyExpiryDate = "2025-12-01";
    d1.expiryReason = "appeal";
    d1.communicationsDate = "2023-11-11";
    d1.lateSubmissions = {Late("1054600", "2023-07-01", "2023-09-30", "2023-11-07", "2023-11-13")};
    d1.appealInformation = {Appeal("appeal-upheld")};
    TLateSubmissionPenaltyDetail d2;
    d2.penaltyNumber = "00005";
    d2.penaltyOrder = "5";
    d2.penaltyCategory = "threshold";
    d2.penaltyStatus = "active";
    d2.penaltyCreationDate = "2024-02-08";
    d2.penaltyExpiryDate = "2026-03-01";
    d2.communicationsDate = "2024-02-11";
    d2.lateSubmissions = {Late("1054700", "2023-10-01", "2023-12-31", "2024-02-07", "2024-02-15")};
    d2.chargeReference = "XS198765432109";
    d2.chargeAmount = "200";
    d2.chargeOutstandingAmount = "200";
    d2.chargeDueDate = "2024-02-28";
    // d3 starts as a copy of d2 and keeps its status "active", charge amount "200", outstanding
    // "200" and due date "2024-02-28". Only the fields reassigned below differ.
    TLateSubmissionPenaltyDetail d3 = d2;
    d3.penaltyNumber = "00006";
    d3.penaltyOrder = "6";
    d3.penaltyCategory = "charge";
    d3.penaltyCreationDate = "2024-05-08";
    d3.penaltyExpiryDate = "2026-06-01";
    d3.communicationsDate = "2024-05-11";
    d3.lateSubmissions = {Late("1054800", "2024-01-01", "2024-03-31", "2024-05-07", "2024-11-12")};
    d3.chargeReference = "XS212345678901";
    lsp.details = {d1, d2, d3};
    p.lateSubmissionPenalty = lsp;

    TLatePaymentPenaltyDetail l1;
    l1.principalChargeReference = "XV123451234512";
    l1.penaltyCategory = "LPP1";
    l1.penaltyStatus = "posted";
    l1.penaltyAmountAccruing = "0";
    l1.penaltyAmountPosted = "400";
    l1.penaltyAmountPaid = "0";
    l1.penaltyAmountOutstanding = "400";
    l1.latePaymentPenalty1LowerRateCalculationAmount = "10000";
    l1.latePaymentPenalty1LowerRatePercentage = "2";
    l1.latePaymentPenalty1HigherRateCalculationAmount = "10000";
    l1.latePaymentPenalty1HigherRatePercentage = "2";
    l1.penaltyChargeCreationDate = "2024-06-06";
    l1.communicationsDate = "2024-06-09";
    l1.penaltyChargeReference = "XP123456789012";
    l1.penaltyChargeDueDate = "2024-07-06";
    l1.principalChargeDocNumber = "10023852";
    l1.principalChargeBillingFrom = "2024-01-01";
    l1.principalChargeBillingTo = "2024-03-31";
    l1.principalChargeDueDate = "2024-05-07";
    l1.principalChargeLatestClearing = "2024-07-31";
    l1.timeToPay = {{QStringLiteral("2024-07-06"), QStringLiteral("2024-07-11")}};
    l1.appealInformation = {Appeal("appeal-rejected")};
    TLatePaymentPenaltyDetail l2;
    l2.principalChargeReference = "XV123451234512";
    l2.penaltyCategory = "LPP2";
    l2.penaltyStatus = "accruing";
    l2.penaltyAmountAccruing = "30.68";
    l2.penaltyAmountPosted = "25.21";
    l2.penaltyAmountPaid = "0";
    l2.penaltyAmountOutstanding = "25.21";
    l2.latePaymentPenalty2Days = "23";
    l2.latePaymentPenalty2Percentage = "4";
    l2.penaltyChargeCreationDate = "2024-07-01";
    l2.communicationsDate = "2024-07-04";
    l2.penaltyChargeReference = "XP298765432109";
    l2.penaltyChargeDueDate = "2024-08-07";
    l2.principalChargeDocNumber = "10023852";
    l2.principalChargeBillingFrom = "2024-01-01";
    l2.principalChargeBillingTo = "2024-03-31";
    l2.principalChargeDueDate = "2024-05-07";
    l2.principalChargeLatestClearing = "2024-07-31";
    // Both late-payment details point at the same principal charge XV123451234512; l1 is the
    // posted LPP1, l2 the accruing LPP2.
    p.latePaymentPenalty = TLatePaymentPenalty{{l1, l2}};
    return p;
}

TFinancialDetails FinancialExample()
{
    // The sandbox returns this one document for every charge reference the first test asks about,
    // so a single expected value serves all four.
    TFinancialDetails f;
    f.totalisations = TFinancialTotalisations{"123.45", "12.34", "109.99", "13.46", "12.35", "13.12", "12.1"};
    TDocumentDetail doc;
    doc.postingDate = "2024-05-07";
    doc.issueDate = "2024-05-07";
    doc.documentTotalAmount = "123.45";
    doc.documentClearedAmount = "111.11";
    doc.documentOutstandingAmount = "12.34";
    doc.documentInterestTotals = TDocumentInterestTotals{"13.12", "12.1"};
    TLineItem item{"VAT Return", "2024-01-01", "2024-03-31",
                   "2024-05-07", "123.45",     TLineItemInterest{"2", "13.12", "12.1", "2024-05-08"}};
    doc.lineItemDetails = {item};
    f.documentDetails = {doc};
    return f;
}

TEST_P(Penalties, HmrcsExamplesReadMemberByMember)
{
    const TOutcome<TPenalties> penalties = Reported(Penalties_());
    ASSERT_TRUE(penalties);
    // Comparison is with the type's operator==, so any member parsed wrongly or left unset fails
    // the whole check.
    EXPECT_TRUE(penalties.Value() == AllFieldsExample());
    // Each charge reference leads to its financial details.
    for (const char* reference : {"XS198765432109", "XS212345678901", "XP123456789012", "XP298765432109"}) {
        SCOPED_TRACE(reference);
        const TOutcome<TFinancialDetails> details = Reported(Details(Q(reference)));
        ASSERT_TRUE(details);
        EXPECT_TRUE(details.Value() == FinancialExample());
    }
    const TOutcome<TVatRegistration> registration = Reported(Registration());
    ASSERT_TRUE(registration);
    EXPECT_TRUE(registration.Value() == (TVatRegistration{"2001-01-01", true, "001", "2001-01-01"}));
    // On failure the prompt texts are joined with '|' so every unexpected message shows on one
    // line.
    EXPECT_TRUE(prompts.prompts.isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();

    // The requests: read scope paths, HMRC's version, the fraud-prevention headers.
    const auto sent = RequestsAtHmrc("/organisations/vat/" + vrn);
    // One penalties read, four financial-details reads and one information read make six. So index
    // 1 is the first financial-details request and index 5 the registration read.
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[1].target, "/organisations/vat/" + vrn + "/financial-details/XS198765432109");
    EXPECT_EQ(sent[5].target, "/organisations/vat/" + vrn + "/information");
    for (const auto& request : sent) {
        bool accept = false, fraud = false;
        for (const auto& [name, value] : request.headers) {
            // Each request must carry both HMRC's versioned Accept value and at least the
            // connection-method fraud-prevention header; the loop ORs across all headers so their
            // order does not matter.
            accept = accept || (name == "Accept" && value == "application/vnd.hmrc.1.0+json");
            fraud = fraud || name == "Gov-Client-Connection-Method";
        }
        EXPECT_TRUE(accept && fraud) << request.target;
    }
}

// The simulator's scenario bodies: each read whole, its lists as long as HMRC's and their members
// as written.
TEST_P(Penalties, EveryScenarioReads)
{
    struct TCase
    {
        const char* scenario;
        // An activePoints of -1 means the scenario has no late-submission block at all; threshold
        // is then unused. lsps and lpps are the expected list lengths.
        int activePoints, threshold, lsps, lpps;
    };
    const TCase cases[] = {
        {"NO_PENALTIES", -1, -1, 0, 0},
        {"LATE_SUBMISSION", 1, 4, 1, 0},
        {"LATE_PAYMENT", -1, -1, 0, 1},
        {"MULTIPLE_PENALTIES", 1, 4, 1, 1},
        {"MULTIPLE_LATE_PAYMENT_PENALTIES", -1, -1, 0, 3},
        {"MULTIPLE_LATE_SUBMISSION_PENALTIES", 3, 4, 3, 0},
        {"MULTIPLE_INACTIVE_LATE_SUBMISSION_PENALTIES", 0, 4, 2, 0},
        {"THRESHOLD_LATE_SUBMISSION_PENALTIES", 4, 4, 4, 0},
        {"CHARGE_LATE_SUBMISSION_PENALTIES", 4, 4, 5, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.scenario);
        // Scenarios are switched on the same VRN within one test, so each Choose must replace the
        // previous scenario for the penalties endpoint.
        Choose("penalties", c.scenario);
        const TOutcome<TPenalties> read = Reported(Penalties_());
        ASSERT_TRUE(read);
        // Fetched separately so each parsed member can be compared with the field HMRC actually
        // sent, addressed by dotted paths with list indices such as
        // "lateSubmissionPenalty.details.0.penaltyNumber".
        const TJsonValue raw = RawPenalties();
        const TPenalties& p = read.Value();
        EXPECT_EQ(p.lateSubmissionPenalty.has_value(), c.activePoints >= 0);
        if (p.lateSubmissionPenalty) {
            EXPECT_EQ(p.lateSubmissionPenalty->summary.activePenaltyPoints, c.activePoints);
            EXPECT_EQ(p.lateSubmissionPenalty->summary.regimeThreshold, c.threshold);
            ASSERT_EQ(p.lateSubmissionPenalty->details.size(), static_cast<size_t>(c.lsps));
            for (int i = 0; i < c.lsps; ++i) {
                const TLateSubmissionPenaltyDetail& d =
                    p.lateSubmissionPenalty->details[static_cast<size_t>(i)];
                const QString at = QStringLiteral("lateSubmissionPenalty.details.%1.").arg(i);
                EXPECT_EQ(d.penaltyNumber, raw.pathText(at + "penaltyNumber"));
                EXPECT_EQ(d.penaltyStatus, raw.pathText(at + "penaltyStatus"));
                EXPECT_EQ(d.penaltyExpiryDate, raw.pathText(at + "penaltyExpiryDate"));
                EXPECT_EQ(d.chargeReference, raw.pathText(at + "chargeReference"));
                EXPECT_EQ(d.chargeAmount, raw.pathText(at + "chargeAmount"));
                // Every late-submission penalty in these scenarios is expected to cover exactly
                // one late return.
                ASSERT_EQ(d.lateSubmissions.size(), 1u);
                EXPECT_EQ(d.lateSubmissions[0].returnReceiptDate,
                          raw.pathText(at + "lateSubmissions.0.returnReceiptDate"));
            }
        }
        // A missing late-payment block counts as zero penalties, so scenarios like LATE_SUBMISSION
        // pass without one.
        const size_t lpps = p.latePaymentPenalty ? p.latePaymentPenalty->details.size() : 0;
        ASSERT_EQ(lpps, static_cast<size_t>(c.lpps));
        for (int i = 0; i < c.lpps; ++i) {
            const TLatePaymentPenaltyDetail& d = p.latePaymentPenalty->details[static_cast<size_t>(i)];
            const QString at = QStringLiteral("latePaymentPenalty.details.%1.").arg(i);
            EXPECT_EQ(d.penaltyCategory, raw.pathText(at + "penaltyCategory"));
            EXPECT_EQ(d.penaltyAmountAccruing, raw.pathText(at + "penaltyAmountAccruing"));
            EXPECT_EQ(d.penaltyAmountOutstanding, raw.pathText(at + "penaltyAmountOutstanding"));
            EXPECT_EQ(d.penaltyChargeReference, raw.pathText(at + "penaltyChargeReference"));
            EXPECT_EQ(d.latePaymentPenalty2Percentage, raw.pathText(at + "latePaymentPenalty2Percentage"));
            // A posted penalty's own reference leads to its interest.
            if (!d.penaltyChargeReference.isEmpty()) {
                const TOutcome<TFinancialDetails> details = Reported(Details(d.penaltyChargeReference));
                ASSERT_TRUE(details);
                // The reference must resolve to at least one document, not merely succeed with an
                // empty list.
                ASSERT_FALSE(details->documentDetails.empty());
            }
        }
        if (QLatin1String(c.scenario) == QLatin1String("NO_PENALTIES")) {
            // NO_PENALTIES must leave the whole result at its default, including totalisations,
            // not just the two penalty blocks.
            EXPECT_TRUE(p == TPenalties{});
        }
    }
    EXPECT_TRUE(prompts.prompts.isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
}

TEST_P(Penalties, RegistrationScenarios)
{
    // Each scenario strips part of the registration reply; the last expects a default-constructed
    // value, with both dates and the scheme fields empty.
    const std::pair<const char*, TVatRegistration> cases[] = {
        {"NO_FLATRATESCHEME", {"2001-01-01", false, "", ""}},
        {"NO_EFFECTREGISTRATIONDATE", {"", true, "001", "2001-01-01"}},
        {"NO_EFFECTREGISTRATIONDATE_NO_FRS", {}},
    };
    for (const auto& [scenario, expected] : cases) {
        SCOPED_TRACE(scenario);
        Choose("information", scenario);
        const TOutcome<TVatRegistration> read = Reported(Registration());
        ASSERT_TRUE(read);
        EXPECT_TRUE(read.Value() == expected);
    }
    Choose("information", "CUSTOMER_INFO_NOT_FOUND");
    // A 404 for customer information is a failed read shown as one error window. The window
    // carries HMRC's status, the read's caller name and HMRC's NOT_FOUND code in the content.
    EXPECT_FALSE(Reported(Registration()));
    const QList<TUnhandledError> windows = ErrorWindowsShown(prompts);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].statusCode, 404);
    EXPECT_EQ(windows[0].calledFrom, QStringLiteral("MTD Retrieve Customer Information"));
    EXPECT_TRUE(windows[0].content.contains(QLatin1String("NOT_FOUND")));
}

// Failures end as the older reads' do: HMRC's answer in the error window, the service-unavailable
// box for 503, the not-authorised window for 403, and nothing kept.
TEST_P(Penalties, FailuresAreToldAsTheOtherReads)
{
    struct TCase
    {
        const char* name;
        // before installs any sandbox override; read reports success as bool. kinds is the exact
        // prompt-kind list expected. A status of 0 skips the error-window checks, since those
        // cases show a different prompt. bodyHolds may match either the window content or its
        // status text.
        std::function<void()> before;
        std::function<bool(Penalties&)> read;
        QStringList kinds;
        int status;
        const char* bodyHolds;
        const char* origin;
    };
    // Shared reads for cases that only differ by the override installed: penalties for the fixture
    // VRN, and financial details for a reference that otherwise exists.
    const auto penalties = [](Penalties& t) { return bool(Reported(t.Penalties_())); };
    const auto details = [](Penalties& t) {
        return bool(Reported(t.Details(QStringLiteral("XP123456789012"))));
    };
    const QString unhandled = QStringLiteral("unhandledError");
    const TCase cases[] = {
        {"VRN_INVALID",
         [] {},
         [](Penalties& t) { return bool(Reported(t.Penalties_(QStringLiteral("12345678")))); },
         {unhandled},
         400,
         "VRN_INVALID",
         "MTD Retrieve Penalties"},
        {"reference invalid",
         [] {},
         [](Penalties& t) { return bool(Reported(t.Details(QStringLiteral("XP12")))); },
         {unhandled},
         400,
         "CHARGE_REFERENCE_INVALID",
         "MTD Retrieve Financial Details"},
        {"reference unknown",
         [] {},
         [](Penalties& t) { return bool(Reported(t.Details(QStringLiteral("XP000000000001")))); },
         {unhandled},
         404,
         "MATCHING_RESOURCE_NOT_FOUND",
         "MTD Retrieve Financial Details"},
        {"403 downstream",
         [] {
             AnswerAtHmrc(
                 "/penalties$", 403,
                 R"({"code":"CLIENT_OR_AGENT_NOT_AUTHORISED","message":"The client and/or agent is not authorised"})");
         },
         penalties,
         {QStringLiteral("clientOrAgentNotAuthorised")},
         0,
         "",
         ""},
        {"500 INVALID_JSON",
         [] {
             AnswerAtHmrc("/financial-details/", 500,
                          R"({"code":"INVALID_JSON","message":"Invalid JSON received"})");
         },
         details,
         {unhandled},
         500,
         "INVALID_JSON",
         "MTD Retrieve Financial Details"},
        {"503",
         [] {
             AnswerAtHmrc("/penalties$", 503,
                          R"({"code":"SERVICE_UNAVAILABLE","message":"Internal server error"})");
         },
         penalties,
         {QStringLiteral("information")},
         0,
         "",
         ""},
        {"200 unreadable",
         [] {
             AnswerAtHmrc("/penalties$", 200,
                          R"({"lateSubmissionPenalty":{"summary":{"activePenaltyPoints":"2"}}})");
         },
         penalties,
         {unhandled},
         200,
         "activePenaltyPoints",
         "MTD Retrieve Penalties"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no overrides and no prompts, so one case's rule or messages cannot
        // satisfy or spoil the next.
        TestSandboxService().ClearOverrides();
        prompts.prompts.clear();
        c.before();
        // Every case in the table must end as a failed read.
        EXPECT_FALSE(c.read(*this));
        QStringList kinds = PromptKinds(prompts);
        EXPECT_EQ(kinds, c.kinds);
        const QList<TUnhandledError> windows = ErrorWindowsShown(prompts);
        if (c.status != 0) {
            ASSERT_EQ(windows.size(), 1);
            EXPECT_EQ(windows[0].statusCode, c.status);
            EXPECT_EQ(windows[0].calledFrom, Q(c.origin));
            EXPECT_TRUE(windows[0].content.contains(QLatin1String(c.bodyHolds)) ||
                        windows[0].statusText.contains(QLatin1String(c.bodyHolds)))
                << windows[0].content.toStdString() << " / " << windows[0].statusText.toStdString();
        }
    }
}

TEST_P(Penalties, TheAuthStageRefusalIsNotAuthorised)
{
    // Valid tokens, but issued for a different VRN, so the sandbox refuses at its authorisation
    // stage. That refusal must surface as the same not-authorised prompt as a 403 from HMRC.
    const sandbox::TTokenPair other = TestSandboxService().IssueTokens({NewVrn()});
    TestSession().Store().UpdateTokens(Q(other.accessToken), Q(other.refreshToken));
    EXPECT_FALSE(Reported(Penalties_()));
    EXPECT_EQ(PromptKinds(prompts), QStringList{QStringLiteral("clientOrAgentNotAuthorised")});
}

TEST_P(Penalties, ADroppedConnectionRaises)
{
    TSandboxOverride rule;
    rule.pathRegex = "/penalties$";
    rule.status = 200;
    // A 200 status with 4096 bytes of body, after which the connection is closed, so the client
    // sees a broken reply rather than an HTTP error.
    rule.body = std::string(4096, 'y');
    rule.drop = TSandboxReply::TDrop::Close;
    TestSandboxService().AddOverride(rule);
    if (!GetParam()) {
        // Directly, the transport failure escapes as an exception instead of a failed outcome.
        EXPECT_THROW((void)Penalties_(), EQuillonError);
        return;
    }
    // The relay answers for HMRC: its failure is told, nothing is kept.
    const TOutcome<TPenalties> read = Reported(Penalties_());
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.Failure().relayFailed);
    EXPECT_EQ(PromptKinds(prompts), QStringList{QStringLiteral("unhandledError")});
}

TEST_P(Penalties, AnExpiredAccessTokenIsRefreshedOnce)
{
    const QString oldAccess = Access();
    // All tokens issued so far stop working. The read must still succeed by refreshing and
    // retrying: exactly two penalties requests, the refused one and the retry, a new access token
    // in the store, and no prompt.
    TestSandboxService().ExpireAccessTokens();
    ASSERT_TRUE(Reported(Penalties_()));
    EXPECT_NE(Access(), oldAccess);
    EXPECT_EQ(RequestsAtHmrc("/organisations/vat/" + vrn + "/penalties").size(), 2u);
    EXPECT_TRUE(prompts.prompts.isEmpty());
}

} // namespace
