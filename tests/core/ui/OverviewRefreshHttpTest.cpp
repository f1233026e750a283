// The overview's refresh over real HTTPS on 127.0.0.1 against the in-process sandbox: what one
// business's refresh learns, a failing business among others, authority refused or missing with no
// window shown, and the background refresh: progress, Cancel, HMRC's rate shared with the windows'
// own requests, and a refusal for the rate sent again.

#include "SandboxService.h"
#include "core/hmrc/HmrcSandboxTest.h"
#include "hmrc/Retrieval.h"
#include "records/Session.h"
#include "support/ProgramState.h"
#include "support/QStringPrinting.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"
#include "ui/OverviewRefresh.h"
#include "ui/OverviewRefresher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Converts a standard string, such as the VAT numbers the sandbox helpers return, to a QString.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

class OverviewRefreshHttp : public ::testing::Test
{
protected:
    // Each test starts from fresh program state against the in-process sandbox, with no overrides
    // and an empty request log, so request counts cover only that test.
    void SetUp() override
    {
        ResetProgramState();
        UseTestSandbox();
        TestSandboxService().ClearOverrides();
        TestSandboxService().ClearRequests();
    }
    // Overrides are removed afterwards too, so none outlives its test.
    void TearDown() override { TestSandboxService().ClearOverrides(); }

    // Refreshes the business with this VAT number as the store now holds it; renewed tokens are
    // stored for it, as the background refresh does.
    TOverviewRefresh Refresh(const std::string& vrn, const TOverviewRecord& previous = {})
    {
        // Works on a snapshot of the store. Lines for which OverviewTargetAt gives nothing are
        // skipped, as are lines with another VAT number.
        const auto store = TestSession().Store().Snapshot();
        for (int i = 0; i < store->Clients.size(); ++i) {
            std::optional<TOverviewTarget> target = OverviewTargetAt(*store, i);
            if (!target || target->Vrn != Q(vrn))
                continue;
            // The keeper writes renewed tokens to this line by its index and VAT number. It is
            // cleared after the refresh, since it holds a reference to the loop's local target,
            // which ends when the function returns.
            TestSession().TokenKeeper = [&](const QString& access, const QString& refresh) {
                TestSession().Store().UpdateTokensOf(target->Index, target->Vrn, access, refresh);
            };
            TOverviewRefresh result = RefreshOverviewBusiness(TestSession(), *target, previous, today, now);
            TestSession().TokenKeeper = nullptr;
            return result;
        }
        // No line matched the VAT number, so the test fails and gets a default result.
        ADD_FAILURE() << "no business " << vrn;
        return {};
    }
    // Every position of the store's lines.
    static QList<int> AllIndexes()
    {
        QList<int> indexes;
        for (int i = 0; i < TestSession().Store().Clients().size(); ++i)
            indexes << i;
        return indexes;
    }
    // Runs the event loop until the refresher ends (at most a minute).
    static void WaitForEnd(TOverviewRefresher& refresher)
    {
        QEventLoop loop;
        // The loop quits on Finished or after a minute, whichever comes first. It is entered only
        // while the refresher still runs, because a Finished already emitted would not quit it and
        // the wait would last the full minute.
        QObject::connect(&refresher, &TOverviewRefresher::Finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (refresher.Running())
            loop.exec();
        EXPECT_FALSE(refresher.Running()) << "the refresh did not end";
    }
    static void Answer(const std::string& pathRegex, int status, sandbox::TSandboxReply::TDrop drop = {})
    {
        // Every matching request gets this status and the error body. With status 0 and the Close
        // drop, the failure becomes a transport one, as the dropped case's TransportError shows.
        sandbox::TSandboxOverride rule;
        rule.pathRegex = pathRegex;
        rule.status = status;
        rule.body = R"({"code":"SERVER_ERROR","message":"Service unavailable"})";
        rule.drop = drop;
        TestSandboxService().AddOverride(rule);
    }
    static size_t RequestsFor(const std::string& vrn)
    {
        // Counts the requests the sandbox logged whose path is under this VAT number.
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
    // The store's selection at this point must be unchanged after the refresh.
    const int selected = TestSession().Store().ClientIndex();

    TOverviewRecord previous;
    previous.ErrorMessage = QStringLiteral("an earlier failure");
    // The previous record carries an error message, which a successful refresh clears.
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
    // The last filed quarter ends before the next open one.
    EXPECT_LT(record.LastFiled.End, record.NextOpen.End);
    EXPECT_FALSE(record.Outstanding.isEmpty());
    // HMRC's "All fields example" of the penalties: four points against a threshold of four.
    EXPECT_EQ(record.PointsActive, QStringLiteral("4"));
    EXPECT_EQ(record.PointsThreshold, QStringLiteral("4"));
    // The refresh time is now with its milliseconds cut off, so it is held in whole seconds.
    EXPECT_EQ(record.RefreshedAt(), now.addMSecs(-now.time().msec()));
    EXPECT_TRUE(record.ErrorMessage.isEmpty());
    // There is one request for each kind of answer and none for the other business.
    EXPECT_EQ(RequestsFor(vrn), 4u) << "open, fulfilled, liabilities, penalties";
    EXPECT_EQ(RequestsFor(other), 0u);
    EXPECT_EQ(TestSession().Store().ClientIndex(), selected) << "the selection stays";
    EXPECT_TRUE(prompts.prompts.isEmpty()) << qPrintable(prompts.texts().join(u'\n'));
}

TEST_F(OverviewRefreshHttp, OneFailingBusinessLeavesTheOthersRefreshed)
{
    const std::string first = AddAuthorisedBusiness(QStringLiteral("First"));
    const std::string unavailable = AddAuthorisedBusiness(QStringLiteral("Unavailable"));
    const std::string dropped = AddAuthorisedBusiness(QStringLiteral("Dropped"));
    const std::string last = AddAuthorisedBusiness(QStringLiteral("Last"));
    // One business fails on its obligations with 503, and another has its connection closed on its
    // liabilities; the other two businesses get normal answers.
    Answer("^/organisations/vat/" + unavailable + "/obligations", 503);
    Answer("^/organisations/vat/" + dropped + "/liabilities", 0, sandbox::TSandboxReply::TDrop::Close);

    // The kept record has a period key and a refresh time a day old, and it is passed as the
    // previous record to both failing businesses.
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
    // A 503 is classed as the service being unavailable, and the code and message are taken from
    // the reply body.
    EXPECT_EQ(b.Failure->kind, TFailureKind::ServiceUnavailable);
    EXPECT_EQ(b.Record.ErrorCode, QStringLiteral("SERVER_ERROR"));
    EXPECT_EQ(b.Record.ErrorMessage, QStringLiteral("Service unavailable"));
    EXPECT_FALSE(c.TransportError.isEmpty());
    // For a dropped connection the transport error text becomes the record's error message.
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
    // With access tokens and the authority both expired, the renewal is refused.
    TestSandboxService().ExpireAccessTokens();
    TestSandboxService().ExpireAuthority();

    // The refused business fails as AuthorityExpired and is marked Refused. Its refresh time stays
    // invalid because the default previous record had none and a failure keeps the previous one.
    const TOverviewRefresh r = Refresh(refused);
    ASSERT_TRUE(r.Failure);
    EXPECT_EQ(r.Failure->kind, TFailureKind::AuthorityExpired);
    EXPECT_EQ(r.Record.Authority, OverviewAuthority::Refused);
    EXPECT_FALSE(r.Record.RefreshedAt().isValid());

    // A business with no tokens succeeds, is marked None and sends no request.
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
    // Links the selected business to an agent reference and stores newly issued tokens. The
    // selection is then cleared, so the refresh reaches the agent's tokens without it.
    store.UpdateAgentReference(QString(), QStringLiteral("Smith & Co"), QString(), QString(), QString());
    store.Client()->AgentRef = QStringLiteral("Smith & Co");
    store.WriteBackClient();
    const sandbox::TTokenPair tokens = TestSandboxService().IssueTokens({vrn});
    store.UpdateTokens(Q(tokens.accessToken), Q(tokens.refreshToken)); // the agent's
    store.SetClientIndex(-1);
    TestSandboxService().ExpireAccessTokens(); // the first request refreshes them

    EXPECT_TRUE(Refresh(vrn).Succeeded());
    // After the renewal, the agent found by reference holds tokens that differ from both issued
    // ones, and the selection is still -1.
    const std::optional<TJSON_Agent> agent = store.Snapshot()->AgentByReference(QStringLiteral("Smith & Co"));
    ASSERT_TRUE(agent);
    EXPECT_NE(agent->AccessToken, Q(tokens.accessToken)) << "the renewed tokens are the agent's";
    EXPECT_NE(agent->RefreshToken, Q(tokens.refreshToken));
    EXPECT_EQ(store.ClientIndex(), -1);
    EXPECT_TRUE(prompts.prompts.isEmpty()) << qPrintable(prompts.texts().join(u'\n'));
}

TEST_F(OverviewRefreshHttp, TheBackgroundRefreshGoesThroughEveryBusinessWithItsProgress)
{
    const std::string first = AddAuthorisedBusiness(QStringLiteral("First"));
    const std::string unavailable = AddAuthorisedBusiness(QStringLiteral("Unavailable"));
    TJSON_Client bare;
    bare.SearchRef = QStringLiteral("No Authority");
    bare.Vrn = QStringLiteral("199999998");
    TestSession().Store().AddClient(bare);
    // A copy of the bare business with another VAT number, flagged deleted.
    TJSON_Client deleted = bare;
    deleted.Vrn = QStringLiteral("199999997");
    deleted.Deleted = true;
    TestSession().Store().AddClient(deleted);
    // Only the unavailable business's liabilities fail, so it fails after its other requests are
    // answered.
    Answer("^/organisations/vat/" + unavailable + "/liabilities", 503);
    TestSandboxService().ExpireAccessTokens(); // each business renews its tokens on the way
    // A snapshot taken before, to compare the refresh tokens afterwards.
    const auto before = TestSession().Store().Snapshot();

    TOverviewRefresher refresher(TestSession());
    QStringList progress;
    QHash<QString, TOverviewRecord> records;
    // Progress text is collected at each Progressed signal and records are kept by VAT number. The
    // third connection checks that Refreshed handlers run on this thread.
    QObject::connect(&refresher, &TOverviewRefresher::Progressed,
                     [&] { progress << refresher.ProgressText(); });
    QObject::connect(&refresher, &TOverviewRefresher::Refreshed,
                     [&](int, const TOverviewRecord& record, bool) { records.insert(record.Vrn, record); });
    const QThread* windows = QThread::currentThread();
    QObject::connect(&refresher, &TOverviewRefresher::Refreshed, [&] {
        EXPECT_EQ(QThread::currentThread(), windows) << "results come back to this thread";
    });
    // Start takes every store position, and a second Start is refused while the first refresh
    // runs.
    ASSERT_TRUE(refresher.Start(AllIndexes(), {}, today, nullptr));
    EXPECT_FALSE(refresher.Start(AllIndexes(), {}, today, nullptr)) << "one refresh at a time";
    WaitForEnd(refresher);

    // Progress counts all four lines, the deleted one included, but only three records arrive. The
    // deleted line sends none, while the failing business does and is counted by Failed.
    EXPECT_EQ(progress, QStringList({"1 of 4 businesses", "2 of 4 businesses", "3 of 4 businesses",
                                     "4 of 4 businesses"}));
    EXPECT_FALSE(refresher.Cancelled());
    EXPECT_EQ(refresher.Failed(), 1);
    EXPECT_EQ(records.size(), 3);
    EXPECT_TRUE(records.value(Q(first)).RefreshedAt().isValid());
    EXPECT_EQ(records.value(Q(unavailable)).ErrorCode, QStringLiteral("SERVER_ERROR"));
    EXPECT_EQ(records.value(QStringLiteral("199999998")).Authority, OverviewAuthority::None);
    EXPECT_FALSE(records.contains(QStringLiteral("199999997")));
    // The renewed tokens are in the store, for the windows' next requests.
    const auto after = TestSession().Store().Snapshot();
    // The two authorised lines hold new refresh tokens after the refresh.
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(after->ClientAt(i)->RefreshToken, before->ClientAt(i)->RefreshToken) << i;
    EXPECT_TRUE(prompts.prompts.isEmpty()) << qPrintable(prompts.texts().join(u'\n'));
}

TEST_F(OverviewRefreshHttp, TokensRenewedJustBeforeTheRefreshGoesAreStored)
{
    const std::string vrn = AddAuthorisedBusiness(QStringLiteral("Renewed"));
    // The refresh token stored before the access tokens expire.
    const QString spent = TestSession().Store().GetToken(TClientIO_Token::ciotRefresh);
    TestSandboxService().ExpireAccessTokens();
    {
        // The refresher lives only inside this block, so it is destroyed without this thread's
        // event loop running.
        TOverviewRefresher refresher(TestSession());
        ASSERT_TRUE(refresher.Start(AllIndexes(), {}, today, nullptr));
        // The refused request and its second try after the renewal: the renewed tokens are only
        // queued to this thread, whose events are not handled before the refresher goes.
        QElapsedTimer waited;
        waited.start();
        // Polls the request log for up to ten seconds until the refused request and its retry have
        // both been seen.
        while (RequestsFor(vrn) < 2 && waited.elapsed() < 10000)
            QThread::msleep(5);
        ASSERT_GE(RequestsFor(vrn), 2u);
    }
    // After the refresher is gone, the line holds a new, non-empty refresh token.
    const QString stored = TestSession().Store().Snapshot()->ClientAt(0)->RefreshToken;
    EXPECT_NE(stored, spent) << "the spent refresh token is replaced";
    EXPECT_FALSE(stored.isEmpty());
}

TEST_F(OverviewRefreshHttp, CancelStopsWithinOneRequest)
{
    const std::string first = AddAuthorisedBusiness(QStringLiteral("First"));
    const std::string second = AddAuthorisedBusiness(QStringLiteral("Second"));
    // A slow first answer: Cancel comes while it travels.
    sandbox::TSandboxOverride slow;
    // The first business's obligations are answered once, 600 ms late, with an empty list.
    slow.pathRegex = "^/organisations/vat/" + first + "/obligations";
    slow.delayMs = 600;
    slow.times = 1;
    slow.status = 200;
    slow.body = R"({"obligations":[]})";
    TestSandboxService().AddOverride(slow);

    TOverviewRefresher refresher(TestSession());
    int refreshed = 0;
    QObject::connect(&refresher, &TOverviewRefresher::Refreshed, [&] { ++refreshed; });
    ASSERT_TRUE(refresher.Start(AllIndexes(), {}, today, nullptr));
    QElapsedTimer waited;
    waited.start();
    // Waits until the first request is logged, then cancels while its answer is still delayed.
    while (RequestsAtHmrc("/organisations/vat/").empty() && waited.elapsed() < 5000)
        QThread::msleep(5);
    refresher.Cancel();
    WaitForEnd(refresher);

    EXPECT_TRUE(refresher.Cancelled());
    // Exactly one request went to the first business and none to the second. No Refreshed was
    // emitted, and the progress counts no business as done.
    EXPECT_EQ(RequestsFor(first), 1u) << "the request in flight ends, no other starts";
    EXPECT_EQ(RequestsFor(second), 0u);
    EXPECT_EQ(refreshed, 0) << "a business cut short keeps what was known";
    EXPECT_EQ(refresher.ProgressText(), QStringLiteral("0 of 2 businesses"));
}

TEST_F(OverviewRefreshHttp, TheWindowsRequestsAndTheRefreshShareHmrcsRate)
{
    // Turns on the sandbox's HMRC rate preset. The throttled count is noted so only refusals
    // during this test are compared.
    TestSandboxService().SetRateLimit(sandbox::TRateLimit::kHmrc);
    const int throttledBefore = TestSandboxService().Throttled();
    std::vector<std::string> vrns;
    for (const char* name : {"One", "Two", "Three"})
        vrns.push_back(AddAuthorisedBusiness(QString::fromLatin1(name)));
    // The request log is cleared after the businesses are added, so only the refresh's requests
    // and the window's requests are counted.
    TestSandboxService().ClearRequests();

    TOverviewRefresher refresher(TestSession());
    ASSERT_TRUE(refresher.Start(AllIndexes(), {}, today, nullptr));
    // Meanwhile the main window gets the selected business's obligations, again and again.
    int gets = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    // Sends up to six window requests while the refresher runs, each of which must be answered
    // with 200. processEvents between them lets this thread handle the refresher's queued signals.
    while (refresher.Running() && gets < 6) {
        const TOutcome<TRetrievedList> list = RestrictedRetrieve(
            TestSession(), TVATRequestKind::vrkOpenObligations, Q(vrns.back()),
            TestSession().Store().GetToken(TClientIO_Token::ciotAccess), today.addYears(-1), today,
            TestSession().Store().GetToken(TClientIO_Token::ciotRefresh));
        ASSERT_TRUE(list) << "the window's own request is answered";
        EXPECT_EQ(list->statusCode, 200);
        ++gets;
        QCoreApplication::processEvents();
    }
    WaitForEnd(refresher);
    TestSandboxService().SetRateLimit({});

    EXPECT_EQ(refresher.Failed(), 0);
    EXPECT_EQ(TestSandboxService().Throttled(), throttledBefore) << "no request refused for the rate";
    const size_t sent = RequestsAtHmrc("/organisations/vat/").size();
    // Four requests per business plus the window's gets: with six gets, 3 × 4 + 6 = 18.
    EXPECT_EQ(sent, 3u * 4u + static_cast<size_t>(gets));
    // At 3 a second, the requests after the first three took at least a second for each three.
    EXPECT_GE(elapsed.elapsed(), (static_cast<qint64>(sent) - 3) / 3 * 1000);
}

TEST_F(OverviewRefreshHttp, ARefusalForTheRateIsSentAgainAfterAWait)
{
    const std::string vrn = AddAuthorisedBusiness(QStringLiteral("Throttled"));
    sandbox::TSandboxOverride refused;
    refused.pathRegex = "^/organisations/vat/" + vrn + "/liabilities";
    // The liabilities request is refused once for the rate with 429.
    refused.status = 429;
    refused.body = R"({"code":"MESSAGE_THROTTLED_OUT","message":"The request for the API is throttled"})";
    refused.times = 1;
    TestSandboxService().AddOverride(refused);

    QElapsedTimer elapsed;
    elapsed.start();
    const TOverviewRefresh refresh = Refresh(vrn);
    EXPECT_TRUE(refresh.Succeeded()) << qPrintable(refresh.Record.ErrorMessage);
    EXPECT_FALSE(refresh.Record.Outstanding.isEmpty());
    // Liabilities were asked for twice, the refusal and its retry. The retry waited at least a
    // second, and the refresh still succeeds with amounts outstanding.
    EXPECT_EQ(RequestsAtHmrc("/organisations/vat/" + vrn + "/liabilities").size(), 2u);
    EXPECT_GE(elapsed.elapsed(), 1000) << "the second try waited";
    EXPECT_TRUE(prompts.prompts.isEmpty()) << qPrintable(prompts.texts().join(u'\n'));
}
