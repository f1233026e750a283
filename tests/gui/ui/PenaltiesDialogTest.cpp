// The "Penalties and Interest" window against the in-process sandbox: points and charges, late
// payments and their interest, the empty state, Copy and Print, and the way in from the main window.
#include "gui/ui/PenaltiesDialog.h"

#include "MainWindowStart.h"
#include "SandboxService.h"
#include "app/Settings.h"
#include "gui/ui/MainForm.h"
#include "gui/ui/PenaltyPointMarks.h"
#include "support/Files.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"
#include "ui/MainDataModule.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

namespace {

// Shows the window and waits until HMRC's answer is in.
bool ShownAndFetched(TPenaltiesDialog& dialog)
{
    dialog.show();
    // The Copy button stands for the fetch being done: it is polled while events run, and a false
    // return after QTest::qWaitFor's default timeout lets each caller fail through QVERIFY.
    return QTest::qWaitFor([&] { return Child<QPushButton>(dialog, "ButtonCopy").isEnabled(); });
}

// Finds the label by its object name through Child and gives its text, so a test can compare the
// sentence the dialog wrote.
QString Text(const TPenaltiesDialog& dialog, const char* name)
{
    return Child<QLabel>(dialog, name).text();
}

// Reads one column's text down every row; for the four-row points table, column 5 gives four
// strings, one per point.
QStringList Column(const QTableWidget& table, int column)
{
    QStringList cells;
    for (int r = 0; r < table.rowCount(); ++r)
        cells << table.item(r, column)->text();
    return cells;
}

// Turns the printed PDF back into text with pdftotext, writing to standard output through "-"; if
// the tool cannot run, the output is empty, which the print test reports as nothing printed.
QString PdfText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Each test sets a sandbox penalties scenario for the business that init adds, then opens the
// window and checks what it shows.
class PenaltiesDialogTest : public QObject
{
    Q_OBJECT

    std::string vrn;

    // The scenario is keyed by the current business's VAT number, so it must be called after init
    // has set vrn.
    void Choose(const char* scenario)
    {
        QVERIFY(TestSandboxService().SetScenario(vrn, "penalties", scenario));
    }

private slots:
    // QtTest runs this before every test slot, so each one starts from a fresh program state with
    // a single authorised business and a new vrn.
    void init()
    {
        ResetProgramState();
        vrn = AddAuthorisedBusiness(QStringLiteral("Points & Co"));
    }

    void thresholdShowsThePointsReachedAndTheCharge()
    {
        Choose("THRESHOLD_LATE_SUBMISSION_PENALTIES");
        TScriptedPrompts prompts;
        // No parent is given, so the dialog stands alone, yet it still names the business init
        // added.
        TPenaltiesDialog dialog(TestSession(), nullptr);
        QVERIFY(ShownAndFetched(dialog));
        // Fetching must complete without any message box or question.
        QVERIFY(prompts.prompts.isEmpty());
        QCOMPARE(
            Text(dialog, "BusinessLabel"),
            QStringLiteral("Points & Co - VAT Registration Number: %1").arg(QString::fromStdString(vrn)));
        const auto& marks = Child<TPenaltyPointMarks>(dialog, "PointMarks");
        // In this scenario the active points equal the threshold: 4 of 4.
        QCOMPARE(marks.Active(), 4);
        QCOMPARE(marks.Threshold(), 4);
        QCOMPARE(marks.accessibleName(), QStringLiteral("4 of 4 points"));
        QCOMPARE(Text(dialog, "PointsLabel"), QStringLiteral("4 of 4 points"));
        const QString lines = Text(dialog, "SubmissionLines");
        QVERIFY2(lines.contains(QStringLiteral("The threshold is reached")), qPrintable(lines));
        // The charge reference in this scenario is XS followed by the business's own VAT number.
        QVERIFY2(lines.contains(QStringLiteral("Charge XS%1").arg(QString::fromStdString(vrn))),
                 qPrintable(lines));
        QVERIFY2(lines.contains(QStringLiteral(": £200.00")), qPrintable(lines));
        QVERIFY(lines.contains(QStringLiteral("the points will be removed on ")));
        const auto& points = Child<QTableWidget>(dialog, "PointsTable");
        QCOMPARE(points.rowCount(), 4);
        QCOMPARE(Column(points, 1).last(), QStringLiteral("Point, threshold reached"));
        // The expected list is four copies of "Active", one for each point row.
        QCOMPARE(Column(points, 5), QStringList(4, QStringLiteral("Active")));
        // With no late payments, a sentence stands in for the payments table, and the table is
        // hidden.
        QCOMPARE(Text(dialog, "PaymentLines"),
                 QStringLiteral("No late payment penalties in the last 24 months."));
        QVERIFY(!Child<QTableWidget>(dialog, "PaymentsTable").isVisible());
    }

    void latePaymentsListEachPenaltyAndOpenItsInterest()
    {
        Choose("MULTIPLE_LATE_PAYMENT_PENALTIES");
        TScriptedPrompts prompts;
        TPenaltiesDialog dialog(TestSession(), nullptr);
        QVERIFY(ShownAndFetched(dialog));
        auto& payments = Child<QTableWidget>(dialog, "PaymentsTable");
        QCOMPARE(payments.rowCount(), 3);
        // Two first-stage penalties and one second-stage penalty come back, in that order.
        QCOMPARE(Column(payments, 0), QStringList({"LPP1", "LPP1", "LPP2"}));
        QCOMPARE(Column(payments, 4).first(), QStringLiteral("2% + 2%"));
        QVERIFY(Column(payments, 8).contains(QStringLiteral("Accruing")));
        QVERIFY(Text(dialog, "SubmissionLines").contains(QStringLiteral("No late submission penalties")));

        // The accruing LPP2 has no charge yet, so no interest to open.
        auto& interest = Child<QPushButton>(dialog, "ButtonInterest");
        // The third row is the accruing LPP2: with no charge reference yet, Interest stays
        // disabled and the interest line says why.
        payments.selectRow(2);
        QVERIFY(!interest.isEnabled());
        QVERIFY(Text(dialog, "InterestLines").contains(QStringLiteral("once it is charged")));

        payments.selectRow(1);
        QVERIFY(interest.isEnabled());
        interest.click();
        // Column 11 is the Reference column, matching the copied header, where Penalty is column
        // 0.
        const QString reference = payments.item(1, 11)->text();
        QVERIFY(reference.startsWith(QStringLiteral("XP")));
        const QString lines = Text(dialog, "InterestLines");
        QVERIFY2(lines.startsWith(QStringLiteral("Financial details of ") + reference), qPrintable(lines));
        QVERIFY2(lines.contains(QStringLiteral("Interest accruing: £")), qPrintable(lines));
        const auto& details = Child<QTableWidget>(dialog, "InterestTable");
        QVERIFY(details.isVisible());
        QVERIFY(details.rowCount() >= 1);
        // The first interest row's sixth column holds the rate, shown with two decimals.
        QCOMPARE(details.item(0, 5)->text(), QStringLiteral("8.00%"));
        QVERIFY(prompts.prompts.isEmpty());
        // What Copy gives holds the interest too.
        QVERIFY(dialog.ShownText().contains(QStringLiteral("Financial details of ") + reference));
    }

    void noPenaltiesIsSaidInWords()
    {
        Choose("NO_PENALTIES");
        TPenaltiesDialog dialog(TestSession(), nullptr);
        QVERIFY(ShownAndFetched(dialog));
        // When there are no penalties at all, one sentence covers the submission section, and the
        // marks and the points table are hidden.
        QCOMPARE(Text(dialog, "SubmissionLines"), QStringLiteral("No penalties in the last 24 months."));
        QVERIFY(!Child<TPenaltyPointMarks>(dialog, "PointMarks").isVisible());
        QVERIFY(!Child<QTableWidget>(dialog, "PointsTable").isVisible());
    }

    // HMRC's published example: the copied text in full, and every figure of it on the printed pages.
    void copyAndPrintGiveWhatIsShown()
    {
        Choose("DEFAULT");
        TPenaltiesDialog dialog(TestSession(), nullptr);
        const QString pdf = TestSession().DataFolder() + QStringLiteral("/penalties.pdf");
        // The printer choice is replaced so that no print dialog opens: the printer writes a PDF
        // to the data folder, and returning true lets printing go ahead.
        dialog.ChoosePrinter = [pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        QVERIFY(ShownAndFetched(dialog));
        // Copy puts the shown text on the clipboard, with CRLF between lines and tabs between
        // table cells.
        Child<QPushButton>(dialog, "ButtonCopy").click();
        const QString copied = QGuiApplication::clipboard()->text();
        const QString expected =
            QStringLiteral(
                "Penalties and Interest\r\n"
                "Points & Co - VAT Registration Number: %1\r\n"
                "\r\n"
                "Late submission\r\n"
                "Penalty points: 4 of 4 points\r\n"
                "Expired points: 1\r\n"
                "The threshold is reached: each further late return brings a charge.\r\n"
                "If every return is filed on time, the points will be removed on 31/05/2025.\r\n"
                "Late submission charges: £400.00\r\n"
                "Late submission charges unpaid: £400.00\r\n"
                "Charge XS198765432109: £200.00, £200.00 outstanding, due 28/02/2024\r\n"
                "Charge XS212345678901: £200.00, £200.00 outstanding, due 28/02/2024\r\n"
                "Point\tKind\tPeriod\tDue\tReceived\tStatus\tExpires\tAppeal\r\n"
                "4\tPoint\t01/07/2023 to 30/09/2023\t07/11/2023\t13/11/2023\tExpired (appeal)\t01/12/2025\t"
                "Appeal upheld (Statutory review)\r\n"
                "5\tPoint, threshold reached\t01/10/2023 to "
                "31/12/2023\t07/02/2024\t15/02/2024\tActive\t01/03/2026\t\r\n"
                "6\tPoint with charge\t01/01/2024 to "
                "31/03/2024\t07/05/2024\t12/11/2024\tActive\t01/06/2026\t\r\n"
                "\r\n"
                "Late payment\r\n"
                "VAT paid late: £10,000.00\r\n"
                "Late payment penalties posted: £425.21\r\n"
                "Late payment penalties estimated, not yet charged: £30.68\r\n"
                "Penalty\tPeriod\tVAT due\tDays\tRate\tAccruing\tPosted\tOutstanding\tStatus\tAppeal\tTime "
                "to pay\t"
                "Reference\r\n"
                "LPP1\t01/01/2024 to 31/03/2024\t07/05/2024\t85\t2% + 2%\t£0.00\t£400.00\t£400.00\tPosted\t"
                "Appeal rejected (Statutory review)\t06/07/2024 to 11/07/2024\tXP123456789012\r\n"
                "LPP2\t01/01/2024 to 31/03/2024\t07/05/2024\t23\t4%\t£30.68\t£25.21\t£25.21\tAccruing\t\t\t"
                "XP298765432109\r\n")
                .arg(QString::fromStdString(vrn));
        // Line by line first, so a difference names its line.
        QCOMPARE(copied.split(QStringLiteral("\r\n")), expected.split(QStringLiteral("\r\n")));
        QCOMPARE(copied, expected);

        Child<QPushButton>(dialog, "ButtonPrint").click();
        // Compatibility normalisation and whitespace simplification collapse the layout's padding
        // and line breaks into single spaces, so printed text can be searched for the copied
        // words.
        const QString printed = PdfText(pdf).normalized(QString::NormalizationForm_KC).simplified();
        QVERIFY2(!printed.isEmpty(), "nothing printed");
        // Every figure, date and reference shown is on the pages (a cell's words may wrap).
        for (const QString& line : copied.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            for (const QString& word :
                 line.split(QRegularExpression(QStringLiteral("[\\t ]")), Qt::SkipEmptyParts))
                QVERIFY2(printed.contains(word), qPrintable(word));
        }
        // These phrases must also appear whole; "4 of 4 points" passes only if the line does not
        // wrap inside it.
        for (const char* figure :
             {"£10,000.00", "£425.21", "£30.68", "XP298765432109", "31/05/2025", "4 of 4 points"})
            QVERIFY2(printed.contains(QString::fromUtf8(figure)), figure);
    }

    // The way a user comes to it: the main window's View menu, for the business selected there.
    void opensFromTheMainWindowsMenu()
    {
        Choose("MULTIPLE_PENALTIES");
        // The saved client setting makes the main window select Points & Co as it starts, and the
        // menu action uses that business.
        TestSession().Settings().WriteSetting(TSettingKey::Client, QStringLiteral("Points & Co"));
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        StartMainWindow(form);
        auto* action = form.findChild<QAction*>(QStringLiteral("ViewPenalties"));
        QVERIFY(action);
        // These start at -1 so the comparisons below fail if the modal handler never ran.
        int points = -1;
        int payments = -1;
        // The handler runs when the penalties window opens modally: it waits for the fetch,
        // reports any prompts if the wait fails, records the counts and closes the window with
        // reject.
        OnModal<TPenaltiesDialog>(this, [&](TPenaltiesDialog& dialog) {
            QVERIFY2(QTest::qWaitFor([&] { return Child<QPushButton>(dialog, "ButtonCopy").isEnabled(); }),
                     qPrintable(prompts.texts().join(QLatin1Char('|'))));
            points = Child<TPenaltyPointMarks>(dialog, "PointMarks").Active();
            payments = Child<QTableWidget>(dialog, "PaymentsTable").rowCount();
            dialog.reject();
        });
        action->trigger();
        // The comparison polls, so it also passes if the window opens after the trigger returns;
        // once points is set, payments was set in the same handler call.
        QTRY_COMPARE(points, 1);
        QCOMPARE(payments, 1);
    }
};

QUILLON_QTEST_MAIN(PenaltiesDialogTest)
#include "PenaltiesDialogTest.moc"
