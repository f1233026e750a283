// The HMRC Assist feedback area's state without its widgets: when it asks, the pause, the messages
// and boxes shown, the acknowledgement once per report, and its lines.
#include "figures/AssistFeedback.h"

#include <gtest/gtest.h>

namespace {

using TBoxes = std::array<QString, kBoxCount>;
using TStage = TAssistFeedback::TStage;

// Nine values in box order, one for each of the kBoxCount entries. Drafts are compared whole, so
// changing any one entry gives other figures.
const TBoxes kDraft = {QStringLiteral("100.00"), QStringLiteral("0.00"),  QStringLiteral("100.00"),
                       QStringLiteral("20.00"),  QStringLiteral("80.00"), QStringLiteral("500"),
                       QStringLiteral("100"),    QStringLiteral("0"),     QStringLiteral("0")};

TAssistMessage Message(const QString& title, const QString& path)
{
    // The third field is "Body of " plus the title, and the last is the path that names the
    // message's boxes.
    return {QStringLiteral("001"), title, QStringLiteral("Body of ") + title, QString(), {}, path};
}

TAssistAnswer Report(QList<TAssistMessage> english, QList<TAssistMessage> welsh)
{
    // reached is set so that Answered takes this as a report rather than a failure. The ids are
    // fixed and play no part in the checks.
    TAssistAnswer answer;
    answer.reached = true;
    answer.report.reportId = QStringLiteral("f2fb30e5-4ab6-4a29-b3c1-c7264259ff1c");
    answer.report.correlationId = QString(64, QLatin1Char('E'));
    answer.report.english = std::move(english);
    answer.report.welsh = std::move(welsh);
    return answer;
}

std::vector<TVatBox> Boxes(const TVatBoxSet& set)
{
    std::vector<TVatBox> boxes;
    // Probes every index in order, so the result is in box order whatever order the set holds.
    for (int i = 0; i < kBoxCount; ++i) {
        if (set.contains(static_cast<TVatBox>(i)))
            boxes.push_back(static_cast<TVatBox>(i));
    }
    return boxes;
}

TEST(AssistFeedback, OffAsksNothingAndShowsNothing)
{
    // Turned off, the feedback never asks: FiguresChanged returns false and Settled never fires.
    TAssistFeedback feedback(false);
    EXPECT_FALSE(feedback.Enabled());
    EXPECT_FALSE(feedback.FiguresChanged(true, kDraft));
    EXPECT_FALSE(feedback.Settled());
    EXPECT_FALSE(feedback.HoldsSubmit());
    EXPECT_EQ(feedback.StatusLine(), QString());
}

TEST(AssistFeedback, AsksOnceTheFiguresSettleAndAgainWhenTheyChange)
{
    TAssistFeedback feedback(true);
    EXPECT_EQ(feedback.Stage(), TStage::Idle);
    // Boxes that do not validate: nothing to ask about.
    EXPECT_FALSE(feedback.FiguresChanged(false, kDraft));
    EXPECT_FALSE(feedback.Settled());

    // Several changes in a row restart one delay; one request follows, about the last figures.
    TBoxes typed = kDraft;
    typed[5] = QStringLiteral("5");
    // Each valid change returns true and restarts the delay. Settled() stands for the delay
    // running out, and only then does the stage become Waiting with the last draft.
    EXPECT_TRUE(feedback.FiguresChanged(true, typed));
    EXPECT_TRUE(feedback.FiguresChanged(true, kDraft));
    EXPECT_FALSE(feedback.HoldsSubmit()) << "nothing asked yet";
    EXPECT_TRUE(feedback.Settled());
    EXPECT_EQ(feedback.Draft(), kDraft);
    EXPECT_EQ(feedback.Stage(), TStage::Waiting);
    EXPECT_TRUE(feedback.HoldsSubmit());
    EXPECT_EQ(feedback.StatusLine(), QStringLiteral("Waiting for HMRC Assist feedback…"));
    EXPECT_FALSE(feedback.Settled()) << "one request per settling";
    EXPECT_FALSE(feedback.FiguresChanged(true, typed)) << "no change is taken while waiting";

    // The report holds both languages, and the English list is shown by default. The answer moves
    // the stage to Shown and stops holding submit.
    feedback.Answered(Report({Message(QStringLiteral("One"), QStringLiteral("vatDueSales"))},
                             {Message(QStringLiteral("Un"), QStringLiteral("totalValueSalesExVAT"))}));
    EXPECT_EQ(feedback.Stage(), TStage::Shown);
    EXPECT_FALSE(feedback.HoldsSubmit());

    // The same figures again keep the report; other figures ask again.
    EXPECT_FALSE(feedback.FiguresChanged(true, kDraft));
    EXPECT_EQ(feedback.Stage(), TStage::Shown);
    // typed differs from the draft shown, so a new request starts and the old report's messages
    // are hidden at once.
    EXPECT_TRUE(feedback.FiguresChanged(true, typed));
    EXPECT_TRUE(feedback.Messages().isEmpty()) << "feedback on other figures is not shown";
    EXPECT_TRUE(feedback.Settled());
    EXPECT_EQ(feedback.Draft(), typed);

    // Figures that no longer validate drop the feedback; valid ones afterwards ask again.
    feedback.Answered(Report({}, {}));
    // Invalid figures return false but still reset the stage to Idle, so the same valid figures
    // afterwards count as a change.
    EXPECT_FALSE(feedback.FiguresChanged(false, typed));
    EXPECT_EQ(feedback.Stage(), TStage::Idle);
    EXPECT_TRUE(feedback.FiguresChanged(true, typed));
}

TEST(AssistFeedback, MessagesInHmrcsOrderEitherLanguageWithTheirBoxes)
{
    TAssistFeedback feedback(true);
    feedback.FiguresChanged(true, kDraft);
    feedback.Settled();
    // Messages keep the report's order, not box order. vatDueAcquisitions marks box 2 and
    // vatDueSales marks box 1, giving marked boxes 1 and 2.
    feedback.Answered(Report({Message(QStringLiteral("Second box"), QStringLiteral("vatDueAcquisitions")),
                              Message(QStringLiteral("First box"), QStringLiteral("vatDueSales"))},
                             {Message(QStringLiteral("Ail"), QStringLiteral("totalVatDue")),
                              Message(QStringLiteral("Cyntaf"), QStringLiteral("netVatDue"))}));
    ASSERT_EQ(feedback.Messages().size(), 2);
    EXPECT_EQ(feedback.Messages()[0].title, QStringLiteral("Second box"));
    EXPECT_EQ(feedback.Messages()[1].title, QStringLiteral("First box"));
    EXPECT_EQ(Boxes(feedback.MarkedBoxes()), (std::vector<TVatBox>{bfBox1, bfBox2}));
    EXPECT_EQ(feedback.StatusLine(),
              QStringLiteral("HMRC Assist feedback (advice only: the return can be submitted as it is):"));
    // Switching language swaps both the messages and the marked boxes to the Welsh list:
    // totalVatDue marks box 3 and netVatDue box 5.
    feedback.SetWelsh(true);
    EXPECT_EQ(feedback.Messages()[0].title, QStringLiteral("Ail"));
    EXPECT_EQ(Boxes(feedback.MarkedBoxes()), (std::vector<TVatBox>{bfBox3, bfBox5}));
}

TEST(AssistFeedback, EachReportIsAcknowledgedOnceWithTheTimeFirstShown)
{
    TAssistFeedback feedback(true);
    const QDateTime first = QDateTime::fromString(QStringLiteral("2026-12-14T10:30:00Z"), Qt::ISODate);
    EXPECT_FALSE(feedback.Presented(first)) << "nothing shown yet";
    feedback.FiguresChanged(true, kDraft);
    feedback.Settled();
    EXPECT_FALSE(feedback.Presented(first)) << "still waiting";
    feedback.Answered(Report({Message(QStringLiteral("One"), QStringLiteral("vatDueSales"))}, {}));
    // Presented returns true only for a report's first display and records that time. Later calls
    // return false, even after a language switch.
    EXPECT_TRUE(feedback.Presented(first));
    EXPECT_FALSE(feedback.Presented(first.addSecs(5)));
    feedback.SetWelsh(true);
    EXPECT_FALSE(feedback.Presented(first.addSecs(9))) << "the language switch sends nothing again";
    EXPECT_EQ(feedback.PresentedAt(), first);
    EXPECT_EQ(feedback.AcknowledgementLine(), QString());
    // A failed acknowledgement is kept as a line with the reason appended.
    feedback.Acknowledged(QStringLiteral("HTTP 404 MATCHING_RESOURCE_NOT_FOUND"));
    EXPECT_EQ(feedback.AcknowledgementLine(),
              QStringLiteral("HMRC could not be told that this feedback was shown: HTTP 404 "
                             "MATCHING_RESOURCE_NOT_FOUND"));

    // A new report is acknowledged afresh.
    TBoxes other = kDraft;
    other[0] = QStringLiteral("101.00");
    feedback.FiguresChanged(true, other);
    feedback.Settled();
    // A new report clears the previous acknowledgement line and records its own first-shown time.
    feedback.Answered(Report({}, {}));
    EXPECT_EQ(feedback.AcknowledgementLine(), QString());
    EXPECT_TRUE(feedback.Presented(first.addSecs(60)));
    EXPECT_EQ(feedback.PresentedAt(), first.addSecs(60));
}

TEST(AssistFeedback, EmptyAnswersAndFailuresAreSaidInOneLine)
{
    TAssistFeedback feedback(true);
    feedback.FiguresChanged(true, kDraft);
    feedback.Settled();
    // An empty report still counts as shown, with one caution line and no marked boxes.
    feedback.Answered(Report({}, {}));
    EXPECT_EQ(feedback.StatusLine(), QStringLiteral("HMRC Assist has no feedback on this return. No feedback "
                                                    "does not mean that the return is correct: you remain "
                                                    "responsible for it."));
    EXPECT_TRUE(feedback.MarkedBoxes().isEmpty());

    TBoxes other = kDraft;
    other[0] = QStringLiteral("101.00");
    feedback.FiguresChanged(true, other);
    feedback.Settled();
    // reached is left false, which marks a failure: the stage becomes Failed, submit is not held,
    // and the reason is appended to the status line.
    TAssistAnswer failed;
    failed.reason = QStringLiteral("HTTP 503 SERVER_ERROR: Service unavailable");
    feedback.Answered(failed);
    EXPECT_EQ(feedback.Stage(), TStage::Failed);
    EXPECT_FALSE(feedback.HoldsSubmit());
    EXPECT_EQ(feedback.StatusLine(),
              QStringLiteral("HMRC Assist could not be reached: HTTP 503 SERVER_ERROR: Service unavailable"));
    EXPECT_FALSE(feedback.Presented(QDateTime::currentDateTimeUtc()));
    // The same figures do not ask again after a failure; changed ones do.
    EXPECT_FALSE(feedback.FiguresChanged(true, other));
    EXPECT_TRUE(feedback.FiguresChanged(true, kDraft));
}

TEST(AssistFeedback, PathsNameBoxesByWholeMembers)
{
    // A path names a box only through a whole member name, separated by '/', ", " or a leading
    // '/'. A longer name such as "vatDueSalesX", or an empty path, names no box. Mappings shown:
    // vatDueSales box 1, totalVatDue box 3, vatReclaimedCurrPeriod box 4, netVatDue box 5,
    // totalValueSalesExVAT box 6, totalAcquisitionsExVAT box 9.
    const struct
    {
        const char* path;
        std::vector<TVatBox> boxes;
    } cases[] = {
        {"vatDueSales", {bfBox1}},
        {"/totalValueSalesExVAT", {bfBox6}},
        {"vatDueSales, totalValueSalesExVAT", {bfBox1, bfBox6}},
        {"totalVatDue", {bfBox3}},
        {"vatReclaimedCurrPeriod/netVatDue", {bfBox4, bfBox5}},
        {"totalAcquisitionsExVAT", {bfBox9}},
        {"vatDueSalesX", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // Labels any failure with the path being checked.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Boxes(BoxesOfPath(QString::fromUtf8(c.path))), c.boxes);
    }
}

} // namespace
