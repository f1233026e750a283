// HMRC Assist in the real submit window against the in-process sandbox: one request once the
// figures settle, Submit held while HMRC answers, the messages word for word with their boxes
// marked, one acknowledgement, Welsh, a new request when the figures change, failures that leave
// filing as it was, and no request at all when Assist is off.
#include "PackageBuilder.h"
#include "SandboxService.h"
#include "app/Global.h"
#include "gui/figures/BoxFiguresFrame.h"
#include "gui/figures/SubmitReturnDeclarationDialog.h"
#include "gui/figures/SubmitReturnDialog.h"
#include "hmrc/Retrieval.h"
#include "records/ClientIO.h"
#include "support/Files.h"
#include "support/ModalWindows.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QUrlQuery>

namespace {

// The status line shown while a request is outstanding. The watch timer below compares against it
// word for word, ellipsis character included, so any other wording would leave the waiting samples
// empty.
const QString kWaiting = QStringLiteral("Waiting for HMRC Assist feedback…");

// The requests of one route that reached the sandbox.
std::vector<sandbox::TRecordedRequest> Sent(const std::string& prefix)
{
    // Keeps each request whose target starts with the prefix, in the order the sandbox recorded
    // them. rfind at position 0 is a starts-with test, so a prefix also matches any longer target
    // that begins with it.
    std::vector<sandbox::TRecordedRequest> found;
    for (const sandbox::TRecordedRequest& r : TestSandboxService().Requests()) {
        if (r.target.rfind(prefix, 0) == 0)
            found.push_back(r);
    }
    return found;
}

// A workbook whose sheet "VAT" holds a return in A1:A9, and another box 6 in B6.
QString Workbook()
{
    // Row r holds figures[r - 1] in column A, so A6 is 500 while B6 holds 600. Pointing box 6 at
    // B6 or A6 is what moves the request body between "600" and "500".
    QByteArray rows;
    const char* const figures[] = {"100", "0", "100", "20", "80", "500", "100", "0", "0"};
    for (int r = 1; r <= kBoxCount; ++r) {
        rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%2</v></c>")
                    .arg(r)
                    .arg(QLatin1String(figures[r - 1]))
                    .toUtf8();
        // Only row 6 gets a second cell, placed after its A cell and before the row closes.
        if (r == 6)
            rows += "<c r=\"B6\"><v>600</v></c>";
        rows += "</row>";
    }
    // Each call rewrites the same assist.xlsx under the test root and returns its path.
    return WriteFileIn(TestRoot(), QStringLiteral("assist.xlsx"),
                       XlsxWithSheets({{QStringLiteral("VAT"), rows}}));
}

// The configuration of the test sandbox with [HMRC] Assist set so.
void UseAssistSetting(const char* setting)
{
    QFile file(TestSandboxConfig());
    // A failing QVERIFY here returns from this helper alone, but it still fails the test.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    // Inserts "Assist=<setting>" directly below the [HMRC] header. This works only when that
    // header line ends with a bare "\n"; otherwise replace changes nothing and the configuration
    // keeps its own Assist setting.
    text.replace("[HMRC]\n", QByteArray("[HMRC]\nAssist=") + setting + "\n");
    UseConfig(WriteFileIn(TestRoot(), QStringLiteral("assist.conf"), text));
}

bool Marked(const TBoxFiguresFrame& frame, TVatBox box)
{
    const auto* mark =
        frame.RowPanel(box)->findChild<QFrame*>(QStringLiteral("Box%1AssistMark").arg(box + 1));
    // Both signs of a mark must agree: the row panel's assistMarked property and a visible child
    // frame named with box + 1. A property without a shown frame, or a frame without the property,
    // counts as unmarked.
    return frame.RowPanel(box)->property("assistMarked").toBool() && mark && mark->isVisible();
}

} // namespace

// Drives the real submit dialog against the in-process sandbox. init gives every test a fresh
// business, and cleanup puts back the sandbox's delay, overrides, scenario, the command line and
// the configuration.
class AssistFeedbackDialogTest : public QObject
{
    Q_OBJECT

    std::string vrn;
    // Key of the first open obligation the sandbox lists for this business. StartInSandbox fills
    // it, and it is used both to open the dialog and in the expected request bodies.
    QString periodKey;
    // Refreshed by Open and handed back by the ChooseFiguresFile stub, so FileFind never shows a
    // real picker.
    QString book; // the figures the file picker gives

    // A business of its own in sandbox mode, authorised, reading its boxes from the workbook.
    void StartInSandbox()
    {
        // Program state is reset and /SANDBOX set before the business is added, so the business is
        // created in sandbox mode.
        ResetProgramState();
        TestSession().SetCommandLine({QStringLiteral("/SANDBOX")});
        vrn = AddAuthorisedBusiness(QStringLiteral("Assist Ltd"));
        TJSON_Client& business = *TestSession().Store().Client();
        QString* const settings[] = {&business.Excel1, &business.Excel2, &business.Excel3,
                                     &business.Excel4, &business.Excel5, &business.Excel6,
                                     &business.Excel7, &business.Excel8, &business.Excel9};
        // Points box n at VAT|A n, so column A of the workbook fills boxes 1 to 9; box 6 reads A6
        // until the test retypes its cell.
        for (int box = 1; box <= kBoxCount; ++box)
            *settings[box - 1] = QStringLiteral("VAT|A%1").arg(box);
        // Saved before anything else reads the store, so the dialog later finds these cell
        // settings.
        TestSession().Store().WriteBackClient();
        UseSandboxAccount();
        // Asks for open obligations from a year back plus one day up to today, using the stored
        // access and refresh tokens; the first one's period key is the one filed.
        const TOutcome<TRetrievedList> open = RestrictedRetrieve(
            TestSession(), TVATRequestKind::vrkOpenObligations, QString::fromStdString(vrn),
            TestSession().Store().GetToken(TClientIO_Token::ciotAccess),
            QDate::currentDate().addYears(-1).addDays(1), QDate::currentDate(),
            TestSession().Store().GetToken(TClientIO_Token::ciotRefresh));
        QVERIFY(open);
        periodKey = TMTDVAT::GetResponseValue(open->content, QStringLiteral("obligations.0.periodKey"));
        QVERIFY(!periodKey.isEmpty());
        // Cleared last so the obligations query above is not counted by Sent; from here the log
        // holds only what the dialog sends.
        TestSandboxService().ClearRequests();
    }

    TSubmitReturnDialog* Open(std::unique_ptr<TSubmitReturnDialog>& dialog)
    {
        // The returned pointer stays valid while the caller's unique_ptr owns the dialog, which
        // deletes it when the test ends.
        dialog = std::make_unique<TSubmitReturnDialog>(
            TestSession(), nullptr,
            TObligationToFile{periodKey, QStringLiteral("2026-01-01"), QStringLiteral("2026-03-31")});
        // The workbook is written after the dialog exists, and the stub returns its path whatever
        // path it is offered.
        book = Workbook();
        dialog->ChooseFiguresFile = [this](const QString&) { return book; };
        dialog->show();
        return dialog.get();
    }

    // No trailing slash, so it matches the assist route for this VRN and anything that follows it.
    std::string AssistPrefix() const { return "/misc/transaction-risking/assist/" + vrn; }
    // Ends with a slash after the VRN; the report id and query string follow it.
    std::string AcknowledgePrefix() const { return "/misc/transaction-risking/acknowledge/" + vrn + "/"; }

    // The JSON for these figures, left without its closing brace: the assist request appends "}"
    // and the filed return appends ",\"finalised\": true}". Box 6 goes in verbatim, so
    // AssistBody("600") is the body while box 6 reads B6. Boxes 1 to 5 carry two decimals and
    // boxes 6 to 9 none.
    QString AssistBody(const char* box6) const
    {
        return QStringLiteral(R"({"periodKey": "%1","vatDueSales": 100.00,"vatDueAcquisitions": 0.00,)"
                              R"("totalVatDue": 100.00,"vatReclaimedCurrPeriod": 20.00,"netVatDue": 80.00,)"
                              R"("totalValueSalesExVAT": %2,"totalValuePurchasesExVAT": 100,)"
                              R"("totalValueGoodsSuppliedExVAT": 0,"totalAcquisitionsExVAT": 0)")
            .arg(periodKey, QLatin1String(box6));
    }

private slots:
    // Each test gets its own business and period key, so requests recorded by one test cannot
    // match another's VRN prefixes.
    void init() { StartInSandbox(); }
    void cleanup()
    {
        // A leftover delay or 503 override would slow or break the next test. UseTestSandbox drops
        // any assist.conf that UseAssistSetting switched to.
        TestSandboxService().SetAssistDelay(0);
        TestSandboxService().ClearOverrides();
        TestSandboxService().SetScenario(vrn, "assist", "");
        TestSession().SetCommandLine({});
        UseTestSandbox();
    }

    void feedbackPausesFilingShowsMessagesAndIsAcknowledgedOnce()
    {
        {
            // As designed, with its third column, the window fits a 1366 x 768 screen with room
            // for its frame, title bar and a task bar.
            const TSubmitReturnDialog designed(
                TestSession(), nullptr,
                TObligationToFile{periodKey, QStringLiteral("2026-01-01"), QStringLiteral("2026-03-31")});
            // Built but never shown, and destroyed at the end of the block, so it sends nothing;
            // only its layout is measured.
            QVERIFY(designed.findChild<QGroupBox*>(QStringLiteral("AssistGroupBox")));
            QVERIFY(designed.width() <= 1366 - 20);
            QVERIFY(designed.height() <= 768 - 80);
        }
        TScriptedPrompts prompts;
        // Gives this VRN two feedback messages. The 1500 ms delay holds the reply back long enough
        // for the 20 ms watch below to see the waiting state several times.
        QVERIFY(TestSandboxService().SetScenario(vrn, "assist", "MULTIPLE_FEEDBACK"));
        TestSandboxService().SetAssistDelay(1500);
        std::unique_ptr<TSubmitReturnDialog> owner;
        TSubmitReturnDialog& dialog = *Open(owner);
        const TBoxFiguresFrame& frame = Child<TBoxFiguresFrame>(dialog, "BoxFiguresFrame");
        auto& submit = Child<QPushButton>(dialog, "ButtonSubmit");
        auto& status = Child<QLabel>(dialog, "AssistStatus");

        // The figures, then box 6's cell typed key by key: one request, about the last figures.
        Child<QPushButton>(dialog, "FileFind").click();
        // Loading figures does not ask at once, because the request waits for the figures to
        // settle; so Submit is still enabled right after the click.
        QVERIFY2(submit.isEnabled(), "nothing asked yet, so nothing holds Submit");
        auto& cell6 = Child<QLineEdit>(dialog, "Box6Cell");
        // Typing "B6" changes the cell twice, first to "B" and then to "B6". Because requests wait
        // for the figures to settle, only one should leave, and it should carry 600.
        cell6.selectAll();
        QTest::keyClicks(&cell6, QStringLiteral("B6"));
        QCOMPARE(frame.ValueLabel(bfBox6)->text(), QStringLiteral("600"));

        // While HMRC answers, the pause: Submit disabled, the waiting line shown.
        QList<bool> submitWhileWaiting;
        QDateTime firstWaiting;
        QTimer watch;
        // Only samples taken while the status reads kWaiting count. The first such sample fixes
        // the lower bound later used for presentedDateTime.
        connect(&watch, &QTimer::timeout, &dialog, [&] {
            if (status.text() != kWaiting)
                return;
            if (!firstWaiting.isValid())
                firstWaiting = QDateTime::currentDateTimeUtc();
            submitWhileWaiting << submit.isEnabled();
        });
        watch.start(20);
        // The second message's title appearing marks the end of the wait; 15 s covers the 1.5 s
        // delay plus the settle time.
        QVERIFY(QTest::qWaitFor(
            [&] { return dialog.findChild<QLabel*>(QStringLiteral("AssistTitle2")) != nullptr; }, 15000));
        watch.stop();
        // At least one sample proves the waiting line was seen, and no sample may find Submit
        // enabled during it. Once the messages are shown, Submit is enabled again.
        QVERIFY(!submitWhileWaiting.isEmpty());
        QVERIFY(!submitWhileWaiting.contains(true));
        QVERIFY(submit.isEnabled());

        const std::vector<sandbox::TRecordedRequest> asked = Sent(AssistPrefix());
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(QString::fromStdString(asked[0].body), AssistBody("600") + QLatin1Char('}'));

        // The two messages as HMRC wrote them, in its order, with their boxes marked.
        QCOMPARE(Child<QLabel>(dialog, "AssistTitle1").text(),
                 QStringLiteral("VAT due on sales appears low"));
        QCOMPARE(Child<QLabel>(dialog, "AssistBody1").text(),
                 QStringLiteral(
                     "The VAT due on sales figure appears lower than expected based on your total sales "
                     "value."));
        QCOMPARE(Child<QLabel>(dialog, "AssistAction1").text(),
                 QStringLiteral("Please review box 1 and box 6 of your VAT return."));
        QCOMPARE(Child<QPushButton>(dialog, "AssistLink1_1").text(), QStringLiteral("VAT Notice 700"));
        QCOMPARE(Child<QLabel>(dialog, "AssistTitle2").text(),
                 QStringLiteral("Total value of purchases appears high"));
        QCOMPARE(Child<QLabel>(dialog, "AssistAction2").text(),
                 QStringLiteral("Please review box 7 of your VAT return."));
        // Compared against exactly these two boxes; the loop checks that none of the other seven
        // is marked.
        QVERIFY(Marked(frame, bfBox1));
        QVERIFY(Marked(frame, bfBox2));
        for (const TVatBox box : {bfBox3, bfBox4, bfBox5, bfBox6, bfBox7, bfBox8, bfBox9})
            QVERIFY(!Marked(frame, box));

        // Acknowledged once, for HMRC's report (the sandbox refuses other ids), with the time shown.
        const std::vector<sandbox::TRecordedRequest> acknowledged = Sent(AcknowledgePrefix());
        QCOMPARE(acknowledged.size(), size_t(1));
        // The acknowledgement label stays hidden even though the acknowledgement was sent.
        QVERIFY(!Child<QLabel>(dialog, "AssistAcknowledgement").isVisible());
        const QString target = QString::fromStdString(acknowledged[0].target);
        // Read from the target's query string and fully decoded, so an encoded colon is ":" before
        // the pattern is matched.
        const QString presented =
            QUrlQuery(target.section(QLatin1Char('?'), 1))
                .queryItemValue(QStringLiteral("presentedDateTime"), QUrl::FullyDecoded);
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)"))
                     .match(presented)
                     .hasMatch(),
                 qPrintable(presented));
        // firstWaiting is truncated to whole seconds to match the string's precision. Waiting
        // first seen at 10:15:07.730 gives a bound of 10:15:07.000, so an acknowledgement stamped
        // 10:15:07 still passes.
        QVERIFY(QDateTime::fromString(presented, Qt::ISODate) >=
                firstWaiting.addMSecs(-firstWaiting.time().msec()));

        // A link opens in the browser.
        Child<QPushButton>(dialog, "AssistLink1_1").click();
        // TScriptedPrompts records the opened URL instead of starting a browser.
        QCOMPARE(prompts.opened,
                 QStringList{QStringLiteral("https://www.gov.uk/guidance/vat-notice-700-the-vat-guide")});

        // Cymraeg: the Welsh messages, nothing sent again.
        Child<QCheckBox>(dialog, "AssistWelsh").click();
        QCOMPARE(Child<QLabel>(dialog, "AssistTitle1").text(),
                 QStringLiteral("Mae'r TAW ar werthiannau'n isel"));
        QCOMPARE(Child<QLabel>(dialog, "AssistTitle2").text(),
                 QStringLiteral("Mae cyfanswm pryniannau'n uchel"));
        Child<QCheckBox>(dialog, "AssistWelsh").click();
        QCOMPARE(Sent(AcknowledgePrefix()).size(), size_t(1));

        // Changing a box asks again, and the new report is acknowledged too.
        TestSandboxService().SetAssistDelay(0);
        cell6.selectAll();
        QTest::keyClicks(&cell6, QStringLiteral("A6"));
        // The second acknowledgement proves the new report came back and was acknowledged.
        QVERIFY(QTest::qWaitFor([&] { return Sent(AcknowledgePrefix()).size() == 2; }, 15000));
        QCOMPARE(Sent(AssistPrefix()).size(), size_t(2));
        QCOMPARE(QString::fromStdString(Sent(AssistPrefix())[1].body), AssistBody("500") + QLatin1Char('}'));
        QVERIFY(prompts.prompts.isEmpty());

        // Filed exactly as without HMRC Assist.
        OnModal<TSubmitReturnDeclarationDialog>(this, [](TSubmitReturnDeclarationDialog& declaration) {
            Child<QCheckBox>(declaration, "DeclarationCheckBox").click();
            Child<QPushButton>(declaration, "ButtonSubmit").click();
        });
        submit.click();
        QVERIFY(dialog.SubmissionCompleted());
        // The filed body is the settled figures plus finalised, carrying nothing from Assist.
        QCOMPARE(TestSandboxService().FiledReturnBody(vrn, periodKey.toStdString()),
                 std::optional<std::string>(
                     (AssistBody("500") + QStringLiteral(",\"finalised\": true}")).toStdString()));
        QCOMPARE(Sent(AssistPrefix()).size(), size_t(2)); // filing asks nothing more
    }

    void failuresLeaveFilingAsItWas()
    {
        TScriptedPrompts prompts;
        sandbox::TSandboxOverride rule;
        // Every assist request is answered with 503 and an error body. The status line joins the
        // HTTP status, the code and the message.
        rule.pathRegex = "^/misc/transaction-risking/assist/";
        rule.status = 503;
        rule.body = R"({"code":"SERVER_ERROR","message":"Service unavailable"})";
        TestSandboxService().AddOverride(rule);
        std::unique_ptr<TSubmitReturnDialog> owner;
        TSubmitReturnDialog& dialog = *Open(owner);
        Child<QPushButton>(dialog, "FileFind").click();
        auto& status = Child<QLabel>(dialog, "AssistStatus");
        QVERIFY(QTest::qWaitFor(
            [&] { return status.text().startsWith(QStringLiteral("HMRC Assist could not")); }, 15000));
        QCOMPARE(
            status.text(),
            QStringLiteral("HMRC Assist could not be reached: HTTP 503 SERVER_ERROR: Service unavailable"));
        // The failure leaves Submit usable and raises no error window. With no report, there is
        // nothing to acknowledge.
        QVERIFY(Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
        QVERIFY2(prompts.prompts.isEmpty(), "no error window");
        QVERIFY(Sent(AcknowledgePrefix()).empty());
    }

    void closedWhileSettlingAsksNothing()
    {
        TScriptedPrompts prompts;
        std::unique_ptr<TSubmitReturnDialog> owner;
        TSubmitReturnDialog& dialog = *Open(owner);
        Child<QPushButton>(dialog, "FileFind").click();
        // Closed straight after loading, before kAssistSettleMs has passed. The wait of three
        // settle periods below gives any pending timer time to fire, yet nothing under
        // transaction-risking may arrive.
        Child<QPushButton>(dialog, "ButtonClose").click();
        QVERIFY(!dialog.isVisible());
        QTest::qWait(3 * TSubmitReturnDialog::kAssistSettleMs);
        QVERIFY(Sent("/misc/transaction-risking/").empty());
    }

    void offAsksNothing()
    {
        // Set before Open, so the dialog is built with Assist off. It then has no Assist group,
        // and its width is 884 or its minimum size hint, whichever is larger.
        UseAssistSetting("off");
        TScriptedPrompts prompts;
        std::unique_ptr<TSubmitReturnDialog> owner;
        TSubmitReturnDialog& dialog = *Open(owner);
        QVERIFY(!dialog.findChild<QGroupBox*>(QStringLiteral("AssistGroupBox")));
        QCOMPARE(dialog.width(), std::max(884, dialog.minimumSizeHint().width()));
        Child<QPushButton>(dialog, "FileFind").click();
        QVERIFY(Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
        // The same three-period wait as above; nothing is sent, and Submit is never held.
        QTest::qWait(3 * TSubmitReturnDialog::kAssistSettleMs);
        QVERIFY(Sent("/misc/transaction-risking/").empty());
        QVERIFY(prompts.prompts.isEmpty());
    }
};

QUILLON_QTEST_MAIN(AssistFeedbackDialogTest)
#include "AssistFeedbackDialogTest.moc"
