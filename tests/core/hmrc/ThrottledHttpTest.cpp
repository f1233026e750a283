// The program against the in-process sandbox with HMRC's rate limit on: a call over it is refused
// with 429 and the user sees HMRC's answer in the error window, in direct and in relay mode.

#include "HmrcSandboxTest.h"
#include "SandboxServer.h"
#include "app/Config.h"
#include "app/Global.h"
#include "hmrc/Retrieval.h"
#include "records/ClientIO.h"
#include "support/ProgramState.h"
#include "support/ReportedOutcome.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"
#include "vendor/UnhandledError.h"

#include <gtest/gtest.h>

namespace {

class Throttled : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ResetProgramState();
        TestSession().SetCommandLine(GetParam() ? QStringList{QStringLiteral("-ss")} : QStringList());
        TJSON_Client business;
        business.SearchRef = QStringLiteral("Busy Business");
        business.Vrn = QStringLiteral("400000001");
        TestSession().Store().SetClientIndex(TestSession().Store().AddClient(business));
        const sandbox::TTokenPair tokens = Service().IssueTokens({business.Vrn.toStdString()});
        TestSession().Store().UpdateTokens(QString::fromStdString(tokens.accessToken),
                                           QString::fromStdString(tokens.refreshToken));
        // HMRC's three calls, in a window of an hour so that how fast they go plays no part.
        Service().SetRateLimit({3, 3600 * 1000});
    }
    void TearDown() override
    {
        Service().SetRateLimit({});
        TestSession().SetCommandLine({});
    }

    static sandbox::TSandboxService& Service() { return TestSandboxService(); }
    static QString Access() { return TestSession().Store().GetToken(TClientIO_Token::ciotAccess); }
    static QString Refresh() { return TestSession().Store().GetToken(TClientIO_Token::ciotRefresh); }

    static bool Retrieve(TVATRequestKind kind, int& status)
    {
        const TOutcome<TRetrievedList> retrieved = Reported(RestrictedRetrieve(
            TestSession(), kind, TestSession().Store().Client()->Vrn, Access(),
            QDate::currentDate().addYears(-1).addDays(1), QDate::currentDate(), Refresh()));
        status = retrieved ? retrieved->statusCode : retrieved.Failure().statusCode;
        return static_cast<bool>(retrieved);
    }

    TScriptedPrompts prompts;
};

INSTANTIATE_TEST_SUITE_P(Modes, Throttled, ::testing::Values(false, true), RelayModeName);

TEST_P(Throttled, ACallOverTheLimitShowsHmrcsAnswerInTheErrorWindow)
{
    for (const TVATRequestKind kind :
         {TVATRequestKind::vrkOpenObligations, TVATRequestKind::vrkFulfilledObligations,
          TVATRequestKind::vrkPayments}) {
        int status = 0;
        EXPECT_TRUE(Retrieve(kind, status)) << status; // 200, or 404 for no payments yet
    }
    ASSERT_TRUE(prompts.prompts.isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();

    int status = 0;
    EXPECT_FALSE(Retrieve(TVATRequestKind::vrkLiabilities, status));
    EXPECT_EQ(status, 429);
    EXPECT_FALSE(Reported(ViewReturn(TestSession(), TestSession().Store().Client()->Vrn,
                                     QStringLiteral("18A1"), Access(), Refresh())));

    // One error window each, naming the operation, the status and HMRC's code and reason.
    ASSERT_EQ(prompts.prompts.size(), 2);
    const QString origins[] = {QStringLiteral("MTD Restricted Retrieve"), QStringLiteral("MTD View Return")};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(prompts.prompts[i].kind, QStringLiteral("unhandledError"));
        const TUnhandledError error = UnhandledErrorFromRequest(prompts.prompts[i]);
        EXPECT_EQ(error.statusCode, 429);
        EXPECT_EQ(error.calledFrom, origins[i]);
        EXPECT_EQ(error.statusText,
                  GetParam() ? QStringLiteral("Server") : QStringLiteral("Too Many Requests"));
        const QString& text = prompts.prompts[i].text;
        EXPECT_TRUE(text.contains(QStringLiteral("HTTP Status Code: 429"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("MESSAGE_THROTTLED_OUT"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("exceeded your quota"))) << text.toStdString();
    }
    // A 429 is not an authority problem: no token refresh was tried.
    for (const sandbox::TRecordedRequest& request : Service().Requests())
        EXPECT_EQ(request.target.find("/oauth/token"), std::string::npos) << request.target;
}

} // namespace
