// HMRC Assist over real HTTPS against the in-process sandbox, direct and through the relay: the
// draft as sent, every scenario's feedback or reason, the acknowledgement, and failures that leave
// filing as it was without any window.

#include "HmrcSandboxTest.h"
#include "SandboxServer.h"
#include "app/Config.h"
#include "hmrc/Assist.h"
#include "hmrc/Retrieval.h"
#include "hmrc/Submission.h"
#include "records/ClientIO.h"
#include "support/Files.h"
#include "support/ScriptedPrompts.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using TBoxes = std::array<QString, 9>;

// The nine boxes as typed, with pound signs and thousands separators. Box 5 is box 3 minus box 4
// (1,234.50 − 34.50 = 1,200.00), so the sandbox accepts the draft.
const TBoxes kDraft = {QStringLiteral("£1,234.50"), QStringLiteral("£0.00"),     QStringLiteral("£1,234.50"),
                       QStringLiteral("£34.50"),    QStringLiteral("£1,200.00"), QStringLiteral("£12,345"),
                       QStringLiteral("£0"),        QStringLiteral("£0"),        QStringLiteral("£0")};

// Converts a QString so gtest traces and failure messages can print it.
std::string S(const QString& text)
{
    return text.toStdString();
}

// Runs each test with its own VRN and sandbox tokens issued for that VRN, stored in the session
// before any request.
class Assist : public THmrcModesTest
{
protected:
    void SetUp() override
    {
        // A counter shared by every test instance in both modes, so each gets a distinct
        // nine-digit VRN and its scenarios and recorded requests never match another test's paths.
        static std::atomic<int> next{510000000};
        vrn = std::to_string(++next);
        StartWithOneBusiness(QString::fromStdString(vrn));
        SetModes(true);
        // The stored pair is what Access() and Refresh() read back for every request below.
        const sandbox::TTokenPair tokens = TestSandboxService().IssueTokens({vrn});
        TestSession().Store().UpdateTokens(QString::fromStdString(tokens.accessToken),
                                           QString::fromStdString(tokens.refreshToken));
    }
    void TearDown() override
    {
        // Overrides match the Assist path of any VRN, so they are cleared here as well as in the
        // tests; this also covers a test that stopped early on a failed ASSERT.
        TestSandboxService().ClearOverrides();
        TestSandboxService().SetScenario(vrn, "assist", "");
        TestSandboxService().SetScenario(vrn, "acknowledge", "");
        THmrcModesTest::TearDown();
    }

    // Read from the store on each call, so tokens replaced by a refresh are seen at once.
    static QString Access() { return TestSession().Store().GetToken(TClientIO_Token::ciotAccess); }
    static QString Refresh() { return TestSession().Store().GetToken(TClientIO_Token::ciotRefresh); }

    // Asks for Assist feedback on the draft for period "18A1"; the failure cases pass a shorter
    // time-out.
    TAssistAnswer Ask(const TBoxes& boxes = kDraft, int timeoutMs = kAssistTimeoutMs) const
    {
        return RequestAssist(TestSession(), QString::fromStdString(vrn), QStringLiteral("18A1"), Access(),
                             Refresh(), boxes, timeoutMs);
    }
    // Gives an empty string on success, otherwise the reason for the refusal.
    QString Acknowledge(const TAssistReport& report, const QDateTime& presented) const
    {
        return AcknowledgeAssist(TestSession(), QString::fromStdString(vrn), report, presented, Access(),
                                 Refresh());
    }

    // Requests the sandbox recorded at this VRN's Assist path, whether they came direct or through
    // the relay.
    std::vector<sandbox::TRecordedRequest> AssistRequests() const
    {
        return RequestsAtHmrc("/misc/transaction-risking/assist/" + vrn);
    }

    std::string vrn;
    TScriptedPrompts prompts;
};

// Each test runs twice: false sends direct, true through the relay, and RelayModeName names the
// instances.
INSTANTIATE_TEST_SUITE_P(Modes, Assist, ::testing::Values(false, true), RelayModeName);

TEST_P(Assist, DraftIsSentAsTheReturnWritesItWithoutFinalised)
{
    const struct
    {
        TBoxes boxes;
        const char* sent;
    } cases[] = {
        {kDraft,
         R"({"periodKey": "18A1","vatDueSales": 1234.50,"vatDueAcquisitions": 0.00,"totalVatDue": 1234.50,)"
         R"("vatReclaimedCurrPeriod": 34.50,"netVatDue": 1200.00,"totalValueSalesExVAT": 12345,)"
         R"("totalValuePurchasesExVAT": 0,"totalValueGoodsSuppliedExVAT": 0,"totalAcquisitionsExVAT": 0})"},
        // Negative boxes and a repayment: signs kept, pence as written.
        {{QStringLiteral("-£10.05"), QStringLiteral("-£2.00"), QStringLiteral("-£12.05"),
          QStringLiteral("£7.95"), QStringLiteral("£20.00"), QStringLiteral("-£50"), QStringLiteral("£40"),
          QStringLiteral("-£3"), QStringLiteral("£0")},
         R"({"periodKey": "18A1","vatDueSales": -10.05,"vatDueAcquisitions": -2.00,"totalVatDue": -12.05,)"
         R"("vatReclaimedCurrPeriod": 7.95,"netVatDue": 20.00,"totalValueSalesExVAT": -50,)"
         R"("totalValuePurchasesExVAT": 40,"totalValueGoodsSuppliedExVAT": -3,"totalAcquisitionsExVAT": 0})"},
        // Large whole pounds with separators.
        {{QStringLiteral("£999,999.99"), QStringLiteral("£0.01"), QStringLiteral("£1,000,000.00"),
          QStringLiteral("£0.00"), QStringLiteral("£1,000,000.00"), QStringLiteral("£5,000,000"),
          QStringLiteral("£1,234,567"), QStringLiteral("£98,765"), QStringLiteral("£4,321")},
         R"({"periodKey": "18A1","vatDueSales": 999999.99,"vatDueAcquisitions": 0.01,"totalVatDue": 1000000.00,)"
         R"("vatReclaimedCurrPeriod": 0.00,"netVatDue": 1000000.00,"totalValueSalesExVAT": 5000000,)"
         R"("totalValuePurchasesExVAT": 1234567,"totalValueGoodsSuppliedExVAT": 98765,)"
         R"("totalAcquisitionsExVAT": 4321})"},
    };
    // Each case checks the built body, then that the same text reached the sandbox.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        // Leaves only this case's request recorded, so exactly one is expected below.
        TestSandboxService().ClearRequests();
        // The body drops "£" and separators but keeps the digits as typed: "£0.00" is sent as 0.00
        // and "£12,345" as 12345.
        EXPECT_EQ(BuildAssistBody(QStringLiteral("18A1"), c.boxes), QString::fromUtf8(c.sent));
        // The same text as the return up to its last box.
        EXPECT_EQ(BuildReturnBody(QStringLiteral("18A1"), c.boxes),
                  QString::fromUtf8(c.sent).chopped(1) + QStringLiteral(",\"finalised\": true}"));
        const TAssistAnswer answer = Ask(c.boxes);
        EXPECT_TRUE(answer.reached) << S(answer.reason);
        const std::vector<sandbox::TRecordedRequest> sent = AssistRequests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "POST");
        // The relayed flag shows the request took the path this instance's mode chose.
        EXPECT_EQ(sent[0].relayed, GetParam());
        EXPECT_EQ(sent[0].body, c.sent);
    }
    // No window was raised for any case.
    EXPECT_TRUE(prompts.prompts.isEmpty());
}

TEST_P(Assist, EveryScenarioIsParsedOrReported)
{
    const struct
    {
        const char* scenario;
        int messages; // -1: no report
        // Expected prefix of the reason; the sandbox's text may run on past it.
        const char* reasonHolds;
    } cases[] = {
        {"", 1, ""},
        {"DEFAULT", 1, ""},
        {"-", 1, ""},
        {"MULTIPLE_FEEDBACK", 2, ""},
        {"NO_FEEDBACK", 1, ""},
        {"INVALID_VRN", -1, "HTTP 400 VRN_INVALID: The provided VRN is invalid"},
        {"INVALID_PERIODKEY", -1, "HTTP 400 INVALID_REQUEST: Invalid request"},
        {"INVALID_REQUEST", -1, "HTTP 400 INVALID_REQUEST: Invalid request"},
        {"TAX_PERIOD_NOT_ENDED", -1,
         "HTTP 403 TAX_PERIOD_NOT_ENDED: The remote endpoint has indicated that the submission is for a tax "
         "period that has not ended"},
        {"INSOLVENT_TRADER", -1,
         "HTTP 403 RULE_INSOLVENT_TRADER: The remote endpoint has indicated that the Trader is insolvent"},
        {"NO_SUCH_SCENARIO", -1,
         "HTTP 400 TEST_ONLY_UNMATCHED_STUB_ERROR: No stub data matched Gov-Test-Scenario: "
         "NO_SUCH_SCENARIO."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        // The sandbox must accept the name, even an unknown one; "", "-" and "DEFAULT" all give
        // one message.
        ASSERT_TRUE(TestSandboxService().SetScenario(vrn, "assist", c.scenario));
        const TAssistAnswer answer = Ask();
        // A report is expected exactly when messages is 0 or more; a negative count means only a
        // reason.
        EXPECT_EQ(answer.reached, c.messages >= 0);
        if (c.messages < 0) {
            EXPECT_TRUE(answer.reason.startsWith(QString::fromUtf8(c.reasonHolds))) << S(answer.reason);
            continue;
        }
        const TAssistReport& report = answer.report;
        // The report id has the 8-4-4-4-12 hex form of a UUID.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-fA-F]{8}(-[0-9a-fA-F]{4}){3}-[0-9a-fA-F]{12}$"))
                        .match(report.reportId)
                        .hasMatch())
            << S(report.reportId);
        EXPECT_EQ(report.correlationId.size(), 64);
        // English and Welsh carry one message each per item, in the same count.
        ASSERT_EQ(report.english.size(), c.messages);
        ASSERT_EQ(report.welsh.size(), c.messages);
    }

    // Two messages, as HMRC wrote them, in HMRC's order.
    ASSERT_TRUE(TestSandboxService().SetScenario(vrn, "assist", "MULTIPLE_FEEDBACK"));
    const TAssistAnswer two = Ask();
    ASSERT_TRUE(two.reached);
    const TAssistMessage& first = two.report.english[0];
    EXPECT_EQ(first.itemNumber, QStringLiteral("1"));
    EXPECT_EQ(first.title, QStringLiteral("VAT due on sales appears low"));
    EXPECT_EQ(first.body, QStringLiteral("The VAT due on sales figure appears lower than expected based on "
                                         "your total sales value."));
    EXPECT_EQ(first.action, QStringLiteral("Please review box 1 and box 6 of your VAT return."));
    ASSERT_EQ(first.links.size(), 1);
    EXPECT_EQ(first.links[0].title, QStringLiteral("VAT Notice 700"));
    EXPECT_EQ(first.links[0].url, QStringLiteral("https://www.gov.uk/guidance/vat-notice-700-the-vat-guide"));
    // The path is passed through as sent, not checked against the box the title names.
    EXPECT_EQ(first.path, QStringLiteral("vatDueAcquisitions"));
    EXPECT_EQ(two.report.english[1].title, QStringLiteral("Total value of purchases appears high"));
    EXPECT_EQ(two.report.english[1].path, QStringLiteral("vatDueSales"));
    EXPECT_EQ(two.report.welsh[1].title, QStringLiteral("Mae cyfanswm pryniannau'n uchel"));

    // A draft HMRC refuses is reported the same way.
    TBoxes unbalanced = kDraft;
    // Box 5 no longer equals box 3 minus box 4 (1,234.50 − 34.50 ≠ 1.00), so the sandbox refuses
    // the draft and the answer is a reason, not a report.
    unbalanced[4] = QStringLiteral("£1.00");
    const TAssistAnswer refused = Ask(unbalanced);
    EXPECT_FALSE(refused.reached);
    EXPECT_TRUE(refused.reason.startsWith(QStringLiteral("HTTP 400 VAT_NET_VALUE: "))) << S(refused.reason);
    EXPECT_TRUE(prompts.prompts.isEmpty());
}

TEST_P(Assist, AcknowledgementCarriesTheReportAndTheTimeShown)
{
    const TAssistAnswer answer = Ask();
    ASSERT_TRUE(answer.reached) << S(answer.reason);
    const QDateTime shown = QDateTime::currentDateTimeUtc();
    // Drops the milliseconds, since the time is sent to the second; this is the earliest value
    // allowed below.
    const QDateTime shownToTheSecond = shown.addMSecs(-shown.time().msec());
    EXPECT_EQ(Acknowledge(answer.report, shown), QString());

    // The trailing slash keeps the prefix to acknowledgements for this VRN, whatever report and
    // correlation ids follow.
    const std::vector<sandbox::TRecordedRequest> sent =
        RequestsAtHmrc("/misc/transaction-risking/acknowledge/" + vrn + "/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, "");
    const QString target = QString::fromStdString(sent[0].target);
    // The part before "?" carries the VRN, report id and correlation id as path segments.
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    EXPECT_EQ(path,
              QStringLiteral("/misc/transaction-risking/acknowledge/%1/%2/%3")
                  .arg(QString::fromStdString(vrn), answer.report.reportId, answer.report.correlationId));
    const QString presented = QUrlQuery(target.section(QLatin1Char('?'), 1))
                                  .queryItemValue(QStringLiteral("presentedDateTime"), QUrl::FullyDecoded);
    // UTC with a "Z" suffix and no fractional seconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)"))
                    .match(presented)
                    .hasMatch())
        << S(presented);
    const QDateTime presentedTime = QDateTime::fromString(presented, Qt::ISODate);
    ASSERT_TRUE(presentedTime.isValid());
    EXPECT_GE(presentedTime, shownToTheSecond);
    EXPECT_LE(presentedTime, QDateTime::currentDateTimeUtc());

    // The sandbox's refusals come back as reasons: a report it never issued, a wrong correlation
    // id, and each acknowledgement scenario.
    TAssistReport unknown = answer.report;
    unknown.reportId = QStringLiteral("00000000-0000-4000-8000-000000000000");
    EXPECT_TRUE(
        Acknowledge(unknown, shown).startsWith(QStringLiteral("HTTP 404 MATCHING_RESOURCE_NOT_FOUND")));
    TAssistReport wrong = answer.report;
    // Same length as a real correlation id; only its value differs.
    wrong.correlationId = QString(64, QLatin1Char('A'));
    EXPECT_TRUE(Acknowledge(wrong, shown).startsWith(QStringLiteral("HTTP 403 CORRELATION_ID")));
    const struct
    {
        const char* scenario;
        const char* reason;
    } scenarios[] = {
        {"INVALID_VRN", "HTTP 400 FORMAT_VRN"},
        {"INVALID_REPORTID", "HTTP 400 FORMAT_REPORT_ID"},
        {"INVALID_DATETIME", "HTTP 400 FORMAT_DATETIME"},
        {"INVALID_CREDENTIALS", "HTTP 401 INVALID_CREDENTIALS"},
        {"NOT_AUTHORISED", "HTTP 403 CLIENT_OR_AGENT_NOT_AUTHORISED"},
        {"CORRELATION_ID", "HTTP 403 CORRELATION_ID"},
        {"NOT_FOUND", "HTTP 404 MATCHING_RESOURCE_NOT_FOUND"},
        {"SOMETHING_ELSE", "HTTP 400 TEST_ONLY_UNMATCHED_STUB_ERROR"},
    };
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.scenario);
        // The scenario stays set for the later acknowledgements until the next one replaces it or
        // TearDown clears it.
        ASSERT_TRUE(TestSandboxService().SetScenario(vrn, "acknowledge", s.scenario));
        const QString reason = Acknowledge(answer.report, shown);
        EXPECT_TRUE(reason.startsWith(QString::fromUtf8(s.reason))) << S(reason);
    }
    EXPECT_TRUE(prompts.prompts.isEmpty());
}

TEST_P(Assist, AnExpiredTokenIsRefreshedOnce)
{
    // Every access token the sandbox issued is now refused, including the one this test stored.
    TestSandboxService().ExpireAccessTokens();
    const QString before = Access();
    const TAssistAnswer answer = Ask();
    EXPECT_TRUE(answer.reached) << S(answer.reason);
    EXPECT_NE(Access(), before) << "the new tokens are stored";
    EXPECT_EQ(RequestsAtHmrc("/oauth/token").size(), 1u);
    // Two Assist requests: the one refused with the expired token and the retry with the new one.
    EXPECT_EQ(AssistRequests().size(), 2u);
    EXPECT_TRUE(prompts.prompts.isEmpty());
}

// The Assist route answers so, late by delayMs, or drops the connection.
void AssistAnswers(int status, std::string body, int delayMs = 0,
                   sandbox::TSandboxReply::TDrop drop = sandbox::TSandboxReply::TDrop::None)
{
    // The rule matches any VRN's Assist path, which is why each case clears the previous rule
    // first.
    sandbox::TSandboxOverride rule;
    rule.pathRegex = "^/misc/transaction-risking/assist/";
    rule.status = status;
    rule.body = std::move(body);
    // The answer is held back by this many milliseconds before it is sent.
    rule.delayMs = delayMs;
    rule.drop = drop;
    TestSandboxService().AddOverride(rule);
}

TEST_P(Assist, FailuresGiveAReasonNoWindowAndFilingGoesOn)
{
    const struct
    {
        const char* name;
        // Installs the override for the case before the request is made.
        std::function<void()> before;
        int timeoutMs;
        const char* reasonHolds;
    } cases[] = {
        {"not available (404)",
         [] {
             // A JSON error body gives "HTTP status CODE: message".
             AssistAnswers(404,
                           R"({"code":"MATCHING_RESOURCE_NOT_FOUND","message":"A resource with the name in )"
                           R"(the request can not be found in the API"})");
         },
         kAssistTimeoutMs, "HTTP 404 MATCHING_RESOURCE_NOT_FOUND: A resource with the name"},
        {"service unavailable (503)",
         [] { AssistAnswers(503, R"({"code":"SERVER_ERROR","message":"Service unavailable"})"); },
         kAssistTimeoutMs, "HTTP 503 SERVER_ERROR: Service unavailable"},
        {"server error, its message over two lines",
         [] {
             // The line break inside the message is given back as a space, so the reason stays on
             // one line.
             AssistAnswers(500,
                           R"({"code":"INTERNAL_SERVER_ERROR","message":"An unexpected\nerror occurred."})");
         },
         kAssistTimeoutMs, "HTTP 500 INTERNAL_SERVER_ERROR: An unexpected error occurred."},
        {"an answer that is not JSON", [] { AssistAnswers(502, "<html>Bad gateway</html>"); },
         kAssistTimeoutMs, "HTTP 502"},
        {"dropped connection",
         [] { AssistAnswers(200, std::string(4096, 'y'), 0, sandbox::TSandboxReply::TDrop::Close); },
         kAssistTimeoutMs, ""},
        // The route answers as usual, but long after the request's time-out.
        {"time-out", [] { AssistAnswers(0, {}, 9000); }, 1000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only this case's rule applies.
        TestSandboxService().ClearOverrides();
        c.before();
        // The time-out case waits 1000 ms against a reply held back 9000 ms.
        const TAssistAnswer answer = Ask(kDraft, c.timeoutMs);
        EXPECT_FALSE(answer.reached);
        EXPECT_FALSE(answer.reason.isEmpty());
        EXPECT_FALSE(answer.reason.contains(QLatin1Char('\n')));
        EXPECT_TRUE(answer.reason.startsWith(QString::fromUtf8(c.reasonHolds))) << S(answer.reason);
        // No failure raises a window, and no busy state is left set after it.
        EXPECT_TRUE(prompts.prompts.isEmpty()) << "no error window";
        EXPECT_FALSE(prompts.busy);
    }
    // Back to the sandbox's normal routes for the filing.
    TestSandboxService().ClearOverrides();

    // The return is then filed as ever.
    const TOutcome<TRetrievedList> open = RestrictedRetrieve(
        TestSession(), TVATRequestKind::vrkOpenObligations, QString::fromStdString(vrn), Access(),
        QDate::currentDate().addYears(-1).addDays(1), QDate::currentDate(), Refresh());
    ASSERT_TRUE(open);
    const QString periodKey =
        TMTDVAT::GetResponseValue(open->content, QStringLiteral("obligations.0.periodKey"));
    ASSERT_FALSE(periodKey.isEmpty()) << S(open->content);
    const TOutcome<TFiledReturn> filed =
        SubmitReturn(TestSession(), QString::fromStdString(vrn), periodKey, Access(), Refresh(), kDraft);
    EXPECT_TRUE(filed);
    // The filed body matches the return built from the same draft, so the failed Assist requests
    // left nothing behind in filing.
    EXPECT_EQ(TestSandboxService().FiledReturnBody(vrn, S(periodKey)), S(BuildReturnBody(periodKey, kDraft)));
}

TEST(AssistSwitch, ConfigurationModeAndDate)
{
    const QDate before(2027, 3, 31);
    const QDate opening(2027, 4, 1);
    const struct
    {
        const char* setting; // nullptr: not in the file
        bool sandbox;
        QDate today;
        bool enabled;
    } cases[] = {
        {nullptr, true, before, true},      {nullptr, false, before, false}, {nullptr, false, opening, true},
        {"", false, opening, true},         {"off", true, before, false},    {"Off", false, opening, false},
        {"no", false, opening, false},      {"0", true, opening, false},     {"on", false, before, true},
        {" ON ", false, before, true},      {"yes", false, before, true},    {"whatever", true, before, true},
        {"whatever", false, before, false},
    };
    // Starts from the test sandbox configuration, which must hold an "[HMRC]" section to put the
    // Assist line under.
    QFile sandboxConfig(TestSandboxConfig());
    ASSERT_TRUE(sandboxConfig.open(QIODevice::ReadOnly));
    const QByteArray base = sandboxConfig.readAll();
    ASSERT_TRUE(base.contains("[HMRC]\n"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "(none)") +
                     (c.sandbox ? " sandbox " : " production ") + S(c.today.toString(Qt::ISODate)));
        QByteArray text = base;
        if (c.setting)
            text.replace("[HMRC]\n", QByteArray("[HMRC]\nAssist=") + c.setting + "\n");
        UseConfig(WriteFileIn(TestRoot(), QStringLiteral("assist.conf"), text));
        // /SANDBOX selects sandbox mode; an empty command line means production.
        TestSession().SetCommandLine(c.sandbox ? QStringList{QStringLiteral("/SANDBOX")} : QStringList{});
        EXPECT_EQ(AssistEnabled(TestSession(), c.today), c.enabled);
    }
    // Restores production mode and the sandbox configuration for the tests that follow.
    TestSession().SetCommandLine({});
    UseTestSandbox();
}

} // namespace
