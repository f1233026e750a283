/*
 * Checks how ReportFailure turns a request failure into windows for the user and into an answer.
 * Each failure kind is expected to give a captioned window, an unhandled-error window carrying the
 * request's details, or no window at all. Only the authority windows can turn a scripted button
 * answer into a grant request. Failures attached as earlier ones are expected to be shown before
 * the request's own failure, in the order they were attached.
 */
#include "hmrc/FailureReport.h"

#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "vendor/UnhandledError.h"

#include <gtest/gtest.h>

namespace {

// Builds a failure whose text fields are fixed, so the unhandled-error case can compare status
// text, content and origin against these exact values.
TRequestFailure Failure(TFailureKind kind, int status, const QString& origin)
{
    TRequestFailure failure;
    failure.kind = kind;
    failure.statusCode = status;
    failure.statusText = QStringLiteral("Status");
    failure.content = QStringLiteral("{\"code\":\"X\"}");
    failure.origin = origin;
    return failure;
}

// Each kind reaches the user in its own window, and only the authority windows can ask for a grant.
TEST(FailureReport, EachKindItsWindowAndOnlyAuthorityWindowsAskForAGrant)
{
    // Each row pairs a kind and its scripted button answers with the expected caption and result.
    // Answer 0 is the first button, so only the not-authorised and expired rows given 0 expect
    // GrantAuthority; answer 1, or no answer, leaves Told.
    const struct
    {
        const char* name;
        TFailureKind kind;
        QList<int> answers;
        QString caption; // empty: no window
        TFailureAnswer answer;
    } cases[] = {
        {"unhandled", TFailureKind::Unhandled, {}, QString(), TFailureAnswer::Told},
        {"service unavailable",
         TFailureKind::ServiceUnavailable,
         {},
         QStringLiteral(" Service Unavailable"),
         TFailureAnswer::Told},
        {"not found",
         TFailureKind::VrnNotFound,
         {},
         QStringLiteral(" VAT Registration Number Not Found"),
         TFailureAnswer::Told},
        {"not authorised, Close",
         TFailureKind::NotAuthorised,
         {},
         QStringLiteral(" Business and/or Agent Not Authorised"),
         TFailureAnswer::Told},
        {"not authorised, Authority",
         TFailureKind::NotAuthorised,
         {0},
         QStringLiteral(" Business and/or Agent Not Authorised"),
         TFailureAnswer::GrantAuthority},
        {"expired, No",
         TFailureKind::AuthorityExpired,
         {1},
         QStringLiteral(" Authority Expired"),
         TFailureAnswer::Told},
        {"expired, Yes",
         TFailureKind::AuthorityExpired,
         {0},
         QStringLiteral(" Authority Expired"),
         TFailureAnswer::GrantAuthority},
        {"untold", TFailureKind::Untold, {}, QString(), TFailureAnswer::Told},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created per case so the recorded windows and the queued answers start from this row
        // alone.
        TScriptedPrompts prompts;
        prompts.answers = c.answers;
        EXPECT_EQ(ReportFailure(TestSession(), Failure(c.kind, 401, QStringLiteral("MTD View Return"))),
                  c.answer);
        // An untold failure still yields Told, but without any window.
        if (c.kind == TFailureKind::Untold) {
            EXPECT_TRUE(prompts.prompts.isEmpty());
            continue;
        }
        ASSERT_EQ(prompts.prompts.size(), 1);
        // Captioned kinds are checked by caption only; the unhandled kind falls through so its
        // window can be decoded back into the error details.
        if (c.kind != TFailureKind::Unhandled) {
            EXPECT_EQ(prompts.prompts[0].caption, c.caption);
            continue;
        }
        const TUnhandledError shown = UnhandledErrorFromRequest(prompts.prompts[0]);
        EXPECT_EQ(shown.statusCode, 401);
        EXPECT_EQ(shown.statusText, QStringLiteral("Status"));
        EXPECT_EQ(shown.content, QStringLiteral("{\"code\":\"X\"}"));
        EXPECT_EQ(shown.calledFrom, QStringLiteral("MTD View Return"));
        EXPECT_FALSE(shown.isWWWQuillonError);
    }
}

// A failed token refresh is told before the request that needed it.
TEST(FailureReport, FailuresOnTheWayAreToldFirst)
{
    // The request's own failure carries two earlier ones from the token refresh. The expected
    // windows are earlier[0], earlier[1], then the request itself, so windows 1 and 2 are told
    // apart by calledFrom.
    TRequestFailure failure = Failure(TFailureKind::Unhandled, 401, QStringLiteral("MTD Submit Return"));
    failure.earlier.push_back(
        Failure(TFailureKind::ServiceUnavailable, 503, QStringLiteral("MTD Refresh Tokens")));
    failure.earlier.push_back(Failure(TFailureKind::Unhandled, 500, QStringLiteral("MTD Refresh Tokens")));
    TScriptedPrompts prompts;
    EXPECT_EQ(ReportFailure(TestSession(), failure), TFailureAnswer::Told);
    ASSERT_EQ(prompts.prompts.size(), 3);
    EXPECT_EQ(prompts.prompts[0].caption, QStringLiteral(" Service Unavailable"));
    EXPECT_EQ(UnhandledErrorFromRequest(prompts.prompts[1]).calledFrom, QStringLiteral("MTD Refresh Tokens"));
    EXPECT_EQ(UnhandledErrorFromRequest(prompts.prompts[2]).calledFrom, QStringLiteral("MTD Submit Return"));
}

} // namespace
