// One business's overview refresh over real HTTPS on 127.0.0.1 against the in-process sandbox:
// what it learns, a failing business among others, and authority refused or missing, with no
// window shown.

#include "SandboxService.h"
#include "core/hmrc/HmrcSandboxTest.h"
#include "records/Session.h"
#include "support/ProgramState.h"
#include "support/QStringPrinting.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"
#include "ui/OverviewQueue.h"
#include "ui/OverviewRefresh.h"

#include <gtest/gtest.h>

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

class OverviewRefreshHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetProgramState();
        UseTestSandbox();
        TestSandboxService().ClearOverrides();
        TestSandboxService().ClearRequests();
    }
    void TearDown() override { TestSandboxService().ClearOverrides(); }

    // Refreshes the business with this VAT number as the store now holds it.
    TOverviewRefresh Refresh(const std::string& vrn, const TOverviewRecord& previous = {})
    {
        const auto store = TestSession().Store().Snapshot();
        for (int i = 0; i < store->Clients.size(); ++i) {
            const std::optional<TOverviewTarget> target = OverviewTargetAt(*store, i);
            if (target && target->Vrn == Q(vrn))
                return RefreshOverviewBusiness(TestSession(), *target, previous, today, now);
        }
        ADD_FAILURE() << "no business " << vrn;
        return {};
    }
    static void Answer(const std::string& pathRegex, int status, sandbox::TSandboxReply::TDrop drop = {})
    {
        sandbox::TSandboxOverride rule;
        rule.pathRegex = pathRegex;
        rule.status = status;
        rule.body = R"({"code":"SERVER_ERROR","message":"Service unavailable"})";
        rule.drop = drop;
        TestSandboxService().AddOverride(rule);
    }
    static size_t RequestsFor(const std::string& vrn)
    {
        return RequestsAtHmrc("/organisations/vat/" + vrn + "/").size();
    }

    TScriptedPrompts prompts;
    QDate today = QDate::currentDate();
    QDateTime now = QDateTime::currentDateTimeUtc();
};

} // namespace

TEST_F(OverviewRefreshHttp, ARefreshedBusinessGetsItsRecord)
{
    const std::string vrn = AddAuthorisedBusiness(QStringLiteral("Acme Ltd"));
    const std::string other = AddAuthorisedBusiness(QStringLiteral("Selected Ltd"));
    const int selected = TestSession().Store().ClientIndex();

    TOverviewRecord previous;
    previous.ErrorMessage = QStringLiteral("an earlier failure");
    const TOverviewRefresh refresh = Refresh(vrn, previous);
    ASSERT_TRUE(refresh.Succeeded()) << qPrintable(refresh.Record.ErrorMessage);
    const TOverviewRecord& record = refresh.Record;
    EXPECT_EQ(record.Vrn, Q(vrn));
    EXPECT_EQ(record.Authority, OverviewAuthority::Granted);
    // The sandbox's quarters from a year back, the first filed.
    EXPECT_FALSE(record.NextOpen.IsEmpty());
    EXPECT_TRUE(record.NextOpen.Due.isValid());
    EXPECT_FALSE(record.OverdueCount.isEmpty());
    EXPECT_TRUE(record.LastFiled.Received.isValid());
    EXPECT_LT(record.LastFiled.End, record.NextOpen.End);
    EXPECT_FALSE(record.Outstanding.isEmpty());
    // HMRC's "All fields example" of the penalties: four points against a threshold of four.
    EXPECT_EQ(record.PointsActive, QStringLiteral("4"));
    EXPECT_EQ(record.PointsThreshold, QStringLiteral("4"));
    EXPECT_EQ(record.RefreshedAt(), now.addMSecs(-now.time().msec()));
    EXPECT_TRUE(record.ErrorMessage.isEmpty());
    EXPECT_EQ(RequestsFor(vrn), 4u) << "open, fulfilled, liabilities, penalties";
    EXPECT_EQ(RequestsFor(other), 0u);
    EXPECT_EQ(TestSession().Store().ClientIndex(), selected) << "the selection is given back";
    EXPECT_TRUE(prompts.prompts.isEmpty()) << qPrintable(prompts.texts().join(u'\n'));
}

TEST_F(OverviewRefreshHttp, OneFailingBusinessLeavesTheOthersRefreshed)
{
    const std::string first = AddAuthorisedBusiness(QStringLiteral("First"));
    const std::string unavailable = AddAuthorisedBusiness(QStringLiteral("Unavailable"));
    const std::string dropped = AddAuthorisedBusiness(QStringLiteral("Dropped"));
    const std::string last = AddAuthorisedBusiness(QStringLiteral("Last"));
    Answer("^/organisations/vat/" + unavailable + "/obligations", 503);
    Answer("^/organisations/vat/" + dropped + "/liabilities", 0, sandbox::TSandboxReply::TDrop::Close);

    TOverviewRecord kept;
    kept.NextOpen.PeriodKey = QStringLiteral("kept");
    kept.SetRefreshedAt(now.addDays(-1));
    const TOverviewRefresh a = Refresh(first);
    const TOverviewRefresh b = Refresh(unavailable, kept);
    const TOverviewRefresh c = Refresh(dropped, kept);
    const TOverviewRefresh d = Refresh(last);

    EXPECT_TRUE(a.Succeeded());
    EXPECT_TRUE(d.Succeeded());
    ASSERT_TRUE(b.Failure);
    EXPECT_EQ(b.Failure->kind, TFailureKind::ServiceUnavailable);
    EXPECT_EQ(b.Record.ErrorCode, QStringLiteral("SERVER_ERROR"));
    EXPECT_EQ(b.Record.ErrorMessage, QStringLiteral("Service unavailable"));
    EXPECT_FALSE(c.TransportError.isEmpty());
    EXPECT_EQ(c.Record.ErrorMessage, c.TransportError);
    for (const TOverviewRefresh* failed : {&b, &c}) {
        // What was learnt before stays, with its age.
        EXPECT_EQ(failed->Record.NextOpen.PeriodKey, QStringLiteral("kept"));
        EXPECT_EQ(failed->Record.RefreshedAt(), kept.RefreshedAt());
        EXPECT_EQ(failed->Record.Authority, QString()) << "a failure says nothing of the authority";
    }
    EXPECT_TRUE(prompts.prompts.isEmpty()) << qPrintable(prompts.texts().join(u'\n'));
}

TEST_F(OverviewRefreshHttp, RefusedAuthorityIsMarkedAndNoAuthoritySendsNothing)
{
    const std::string refused = AddAuthorisedBusiness(QStringLiteral("Refused"));
    TJSON_Client bare;
    bare.SearchRef = QStringLiteral("No Authority");
    bare.Vrn = QStringLiteral("199999999");
    TestSession().Store().AddClient(bare);
    TestSandboxService().ExpireAccessTokens();
    TestSandboxService().ExpireAuthority();

    const TOverviewRefresh r = Refresh(refused);
    ASSERT_TRUE(r.Failure);
    EXPECT_EQ(r.Failure->kind, TFailureKind::AuthorityExpired);
    EXPECT_EQ(r.Record.Authority, OverviewAuthority::Refused);
    EXPECT_FALSE(r.Record.RefreshedAt().isValid());

    const TOverviewRefresh none = Refresh("199999999");
    EXPECT_TRUE(none.Succeeded());
    EXPECT_EQ(none.Record.Authority, OverviewAuthority::None);
    EXPECT_EQ(RequestsFor("199999999"), 0u);
    EXPECT_TRUE(prompts.prompts.isEmpty()) << qPrintable(prompts.texts().join(u'\n'));
}

TEST_F(OverviewRefreshHttp, AnAgentsBusinessUsesAndRenewsTheAgentsTokens)
{
    const std::string vrn = AddAuthorisedBusiness(QStringLiteral("Agent's Client"));
    TClientIO& store = TestSession().Store();
    store.UpdateAgentReference(QString(), QStringLiteral("Smith & Co"), QString(), QString(), QString());
    store.Client()->AgentRef = QStringLiteral("Smith & Co");
    store.WriteBackClient();
    const sandbox::TTokenPair tokens = TestSandboxService().IssueTokens({vrn});
    store.UpdateTokens(Q(tokens.accessToken), Q(tokens.refreshToken)); // the agent's
    store.SetClientIndex(-1);
    TestSandboxService().ExpireAccessTokens(); // the first request refreshes them

    EXPECT_TRUE(Refresh(vrn).Succeeded());
    const std::optional<TJSON_Agent> agent = store.Snapshot()->AgentByReference(QStringLiteral("Smith & Co"));
    ASSERT_TRUE(agent);
    EXPECT_NE(agent->AccessToken, Q(tokens.accessToken)) << "the renewed tokens are the agent's";
    EXPECT_NE(agent->RefreshToken, Q(tokens.refreshToken));
    EXPECT_EQ(store.ClientIndex(), -1);
    EXPECT_TRUE(prompts.prompts.isEmpty()) << qPrintable(prompts.texts().join(u'\n'));
}

TEST_F(OverviewRefreshHttp, RefreshAllGoesThroughEveryBusinessWithItsProgress)
{
    const std::string first = AddAuthorisedBusiness(QStringLiteral("First"));
    const std::string unavailable = AddAuthorisedBusiness(QStringLiteral("Unavailable"));
    TJSON_Client bare;
    bare.SearchRef = QStringLiteral("No Authority");
    bare.Vrn = QStringLiteral("199999998");
    TestSession().Store().AddClient(bare);
    TJSON_Client deleted = bare;
    deleted.Vrn = QStringLiteral("199999997");
    deleted.Deleted = true;
    TestSession().Store().AddClient(deleted);
    Answer("^/organisations/vat/" + unavailable + "/liabilities", 503);

    TOverviewRecords kept;
    TOverviewRecord gone;
    gone.Vrn = QStringLiteral("100000000"); // a business no longer in the store keeps its record
    kept.insert(gone.Vrn, gone);
    TOverviewQueue queue(*TestSession().Store().Snapshot(), kept);
    QStringList progress{queue.ProgressText()};
    while (queue.Step(TestSession(), today, now))
        progress << queue.ProgressText();
    progress << queue.ProgressText();

    EXPECT_EQ(progress, QStringList({"0 of 3 businesses", "1 of 3 businesses", "2 of 3 businesses",
                                     "3 of 3 businesses"}));
    EXPECT_TRUE(queue.Finished());
    EXPECT_FALSE(queue.Cancelled());
    EXPECT_EQ(queue.Failed(), 1);
    const TOverviewRecords& records = queue.Records();
    EXPECT_EQ(records.size(), 4);
    EXPECT_TRUE(records.value(Q(first)).RefreshedAt().isValid());
    EXPECT_EQ(records.value(Q(unavailable)).ErrorCode, QStringLiteral("SERVER_ERROR"));
    EXPECT_EQ(records.value(QStringLiteral("199999998")).Authority, OverviewAuthority::None);
    EXPECT_FALSE(records.contains(QStringLiteral("199999997")));
    EXPECT_TRUE(records.contains(gone.Vrn));
    EXPECT_TRUE(prompts.prompts.isEmpty()) << qPrintable(prompts.texts().join(u'\n'));
}

TEST_F(OverviewRefreshHttp, CancelStopsBeforeTheNextBusiness)
{
    const std::string first = AddAuthorisedBusiness(QStringLiteral("First"));
    const std::string second = AddAuthorisedBusiness(QStringLiteral("Second"));
    TOverviewQueue queue(*TestSession().Store().Snapshot(), {});
    EXPECT_TRUE(queue.Step(TestSession(), today, now));
    queue.Cancel();
    EXPECT_FALSE(queue.Step(TestSession(), today, now));
    EXPECT_TRUE(queue.Finished());
    EXPECT_EQ(queue.ProgressText(), QStringLiteral("1 of 2 businesses"));
    EXPECT_EQ(RequestsFor(first), 4u);
    EXPECT_EQ(RequestsFor(second), 0u);
}
