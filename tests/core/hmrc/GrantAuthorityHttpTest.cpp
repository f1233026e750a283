// Exchanging an authority code for tokens and trying them, over real HTTPS against the in-process
// sandbox, direct and through the relay.

#include "HmrcSandboxTest.h"
#include "SandboxServer.h"
#include "app/Global.h"
#include "hmrc/AuthorisationPage.h"
#include "hmrc/GrantAuthority.h"
#include "hmrc/Tokens.h"
#include "records/ClientIO.h"
#include "support/SandboxText.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"
#include "vendor/UnhandledError.h"

#include <QDate>
#include <QUrl>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using sandbox::TRecordedRequest;

// Converts to std::string for gtest messages and for comparison with the recorded requests.
std::string S(const QString& text)
{
    return text.toStdString();
}

// The fields of a form body, decoded, in the order sent.
QList<QPair<QString, QString>> FormFields(const std::string& body)
{
    QList<QPair<QString, QString>> fields;
    for (const QString& pair : Q(body).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // '+' is turned into a space before percent-decoding, as form encoding writes spaces as
        // '+'; a literal plus arrives as %2B and survives.
        const auto decode = [](QString text) {
            return QUrl::fromPercentEncoding(text.replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
        };
        // section(..., 1) takes everything after the first '=', so a value containing '=' stays
        // whole, and a pair with no '=' gives an empty value.
        fields.append(
            {decode(pair.section(QLatin1Char('='), 0, 0)), decode(pair.section(QLatin1Char('='), 1))});
    }
    return fields;
}

// Both tokens start as "untouched", so a test can tell whether RequestGrant wrote them at all.
struct TGranted
{
    TGrantResult result = TGrantResult::StayOpen;
    QString accessToken = QStringLiteral("untouched");
    QString refreshToken = QStringLiteral("untouched");
};

// The parameter false sends requests straight to the sandbox; true adds -ss to go through the
// relay.
class GrantAuthority : public ::testing::TestWithParam<bool>
{
protected:
    // Resets the command line once the whole suite ends, since SetUp leaves /SANDBOX set.
    static void TearDownTestSuite() { TestSession().SetCommandLine({}); }

    void SetUp() override
    {
        vrn = NewVrn();
        StartWithOneBusiness(Q(vrn));
        // Sandbox mode: the sandbox's own credentials, for which it issues codes.
        QStringList arguments{QStringLiteral("/SANDBOX")};
        if (GetParam())
            arguments << QStringLiteral("-ss");
        TestSession().SetCommandLine(arguments);
    }

    static sandbox::TSandboxService& Service() { return TestSandboxService(); }
    static std::string NewVrn()
    {
        // A shared counter gives each call a new nine-digit VAT number, starting at 400000001, so
        // no case meets a business or code from an earlier one.
        static std::atomic<int> next{400000000};
        return std::to_string(++next);
    }

    // RequestGrant writes the tokens through the references and returns the outcome; storing them
    // is left to the caller.
    static TGranted Grant(const QString& code)
    {
        TGranted granted;
        granted.result = RequestGrant(TestSession(), code, granted.accessToken, granted.refreshToken);
        return granted;
    }

    std::string vrn;
    TScriptedPrompts prompts;
};

INSTANTIATE_TEST_SUITE_P(Modes, GrantAuthority, ::testing::Values(false, true), RelayModeName);

TEST_P(GrantAuthority, ACodeForTheBusinessGivesTokensProvenOnItsPayments)
{
    // The code is issued for this test's own business, so the trial with the new token is expected
    // to be allowed.
    const QString code = Q(Service().IssueCode({vrn}));
    const TGranted granted = Grant(code);
    EXPECT_EQ(granted.result, TGrantResult::Granted);
    EXPECT_TRUE(prompts.prompts.isEmpty()) << S(prompts.texts().join(QLatin1Char('|')));
    EXPECT_TRUE(prompts.opened.isEmpty());
    EXPECT_FALSE(prompts.busy);
    // busy must have changed at least once during the exchange and be lowered again by the end.
    EXPECT_GT(prompts.busyChanges, 0);

    const std::vector<TRecordedRequest> token = RequestsAtHmrc("/oauth/token");
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(token[0].method, "POST");
    // The form fields must arrive in exactly this order, with the out-of-band redirect address.
    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("client_secret"), GetClientSecret(TestSession())},
        {QStringLiteral("client_id"), GetClientId(TestSession())},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("redirect_uri"), QStringLiteral("urn:ietf:wg:oauth:2.0:oob")},
        {QStringLiteral("code"), code}};
    EXPECT_EQ(FormFields(token[0].body), expected);

    // The trial: one week of payments ending a week ago, with the new access token.
    const QDate today = QDate::currentDate();
    const std::vector<TRecordedRequest> trial = RequestsAtHmrc("/organisations/vat/");
    ASSERT_EQ(trial.size(), 1u);
    // The dates are in ISO form and the VAT number is the one the selected business was set up
    // with.
    EXPECT_EQ(trial[0].target, "/organisations/vat/" + vrn +
                                   "/payments?from=" + S(today.addDays(-14).toString(Qt::ISODate)) +
                                   "&to=" + S(today.addDays(-7).toString(Qt::ISODate)));
    // Passes only if some header is Authorization with exactly "Bearer " followed by the access
    // token just returned.
    bool authorised = false;
    for (const auto& [name, value] : trial[0].headers)
        authorised = authorised || (name == "Authorization" && value == "Bearer " + S(granted.accessToken));
    EXPECT_TRUE(authorised);
    EXPECT_FALSE(granted.refreshToken.isEmpty());
    // The caller stores the tokens, not the exchange.
    EXPECT_TRUE(TestSession().Store().GetToken(TClientIO_Token::ciotAccess).isEmpty());
}

TEST_P(GrantAuthority, TokensThatMayNotActForTheBusinessAskWhetherToTryAgain)
{
    // Each code is for a fresh VAT number, not the selected business, so the trial is refused
    // after the exchange. Answer 0 gives FailedRetry and reopens the authorisation page, 1 gives
    // FailedCancel, and -1 gives StayOpen.
    const struct
    {
        int answer;
        TGrantResult result;
        bool reopened;
    } answers[] = {
        {0, TGrantResult::FailedRetry, true},
        {1, TGrantResult::FailedCancel, false},
        {-1, TGrantResult::StayOpen, false},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        prompts.prompts.clear();
        prompts.opened.clear();
        prompts.answers = {a.answer};
        const TGranted granted = Grant(Q(Service().IssueCode({NewVrn()})));
        EXPECT_EQ(granted.result, a.result);
        // An access token was still obtained; only its trial failed.
        EXPECT_FALSE(granted.accessToken.isEmpty());
        ASSERT_EQ(PromptKinds(prompts), QStringList{QStringLiteral("authorisationFailed")});
        EXPECT_EQ(prompts.opened,
                  a.reopened ? QStringList{AuthorisationPageAddress(TestSession())} : QStringList());
    }
}

TEST_P(GrantAuthority, RefusedCodesAndOtherAnswers)
{
    // The "in capitals" row shows the invalid-code description is recognised whatever its case,
    // while a different 400 description becomes an unhandled error.
    const struct
    {
        const char* name;
        int status; // 0: the sandbox answers as HMRC would
        const char* body;
        TGrantResult result;
        QString kind;
        QString caption;
    } cases[] = {
        {"unknown code", 0, "", TGrantResult::CodeInvalid, QStringLiteral("information"),
         QStringLiteral("Information")},
        {"in capitals", 400, R"({"error":"invalid_request","error_description":"CODE IS INVALID"})",
         TGrantResult::CodeInvalid, QStringLiteral("information"), QStringLiteral("Information")},
        {"other 400", 400, R"({"error":"invalid_request","error_description":"code is required"})",
         TGrantResult::StayOpen, QStringLiteral("unhandledError"), QString()},
        {"unavailable", 503, "{}", TGrantResult::StayOpen, QStringLiteral("information"),
         QStringLiteral(" Service Unavailable")},
        {"server error", 500, "{}", TGrantResult::StayOpen, QStringLiteral("unhandledError"), QString()},
        {"bad client", 401, R"({"error":"invalid_client"})", TGrantResult::StayOpen,
         QStringLiteral("unhandledError"), QString()},
        // Without both tokens: nothing is tried and nothing said.
        {"one token", 200, R"({"access_token":"only-one"})", TGrantResult::StayOpen, QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Overrides and recorded requests are cleared for each case, so one row's answer and
        // traffic cannot reach the next.
        Service().ClearOverrides();
        Service().ClearRequests();
        prompts.prompts.clear();
        if (c.status != 0) {
            sandbox::TSandboxOverride rule;
            rule.pathRegex = "^/oauth/token$";
            rule.status = c.status;
            rule.body = c.body;
            Service().AddOverride(rule);
        }
        // Pasted text is sent as it is, spaces and all.
        const QString code = QStringLiteral(" not-a-code ");
        const TGranted granted = Grant(code);
        EXPECT_EQ(granted.result, c.result);
        const std::vector<TRecordedRequest> token = RequestsAtHmrc("/oauth/token");
        ASSERT_EQ(token.size(), 1u);
        // The code is the last form field and must equal the untrimmed text.
        EXPECT_EQ(FormFields(token[0].body).last().second, code);
        // No trial follows a failed exchange.
        EXPECT_TRUE(RequestsAtHmrc("/organisations/vat/").empty());
        EXPECT_FALSE(prompts.busy);
        // Only the one-token row has no window kind. The token that came back is passed on, and
        // the refresh token is expected to be emptied rather than left "untouched".
        if (c.kind.isEmpty()) {
            EXPECT_TRUE(prompts.prompts.isEmpty());
            EXPECT_EQ(granted.accessToken, QStringLiteral("only-one"));
            EXPECT_TRUE(granted.refreshToken.isEmpty());
            continue;
        }
        ASSERT_EQ(PromptKinds(prompts), QStringList{c.kind});
        const TPromptRequest& shown = prompts.prompts[0];
        // Each window must be shown while busy is still raised.
        EXPECT_TRUE(prompts.busyWhenShown[0]);
        // Unhandled errors carry the override's status and the MTD Authenticate origin;
        // information windows are checked by caption.
        if (c.kind == QLatin1String("unhandledError")) {
            const TUnhandledError error = UnhandledErrorFromRequest(shown);
            EXPECT_EQ(error.statusCode, c.status);
            EXPECT_EQ(error.calledFrom, QStringLiteral("MTD Authenticate"));
        } else {
            EXPECT_EQ(shown.caption, c.caption);
        }
        // A refused code, whether refused by the sandbox's own answer or by the capitalised
        // description, gets a single OK window asking for a valid code.
        if (c.result == TGrantResult::CodeInvalid) {
            EXPECT_EQ(shown.text, QStringLiteral("Please specify a valid authority code."));
            EXPECT_EQ(shown.buttons, QStringList{QStringLiteral("OK")});
        }
    }
}

TEST_P(GrantAuthority, AFailedTrialHasAlreadyBeenReported)
{
    // Only the payments trial fails, so the exchange succeeds, yet the result stays open and the
    // one window shown names the trial's origin, not the token exchange.
    sandbox::TSandboxOverride rule;
    rule.pathRegex = "/payments$";
    rule.status = 500;
    rule.body = R"({"code":"SERVER_ERROR"})";
    Service().AddOverride(rule);
    const TGranted granted = Grant(Q(Service().IssueCode({vrn})));
    EXPECT_EQ(granted.result, TGrantResult::StayOpen);
    ASSERT_EQ(PromptKinds(prompts), QStringList{QStringLiteral("unhandledError")});
    EXPECT_EQ(UnhandledErrorFromRequest(prompts.prompts[0]).calledFrom,
              QStringLiteral("MTD Restricted Retrieve"));
}

} // namespace
