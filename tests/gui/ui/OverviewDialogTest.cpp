// The "Overview of All Businesses" window through the main window against the in-process sandbox:
// its rows from the kept file, urgency order, filters, export, Refresh All, and a double-click that
// selects the business in the main window and gets its details.
#include "gui/ui/OverviewDialog.h"

#include "MainWindowStart.h"
#include "SandboxService.h"
#include "app/Settings.h"
#include "gui/ui/MainForm.h"
#include "support/Files.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"
#include "ui/MainDataModule.h"
#include "ui/OverviewStore.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

namespace {

QStringList FirstColumn(const QTableWidget& table)
{
    QStringList cells;
    for (int r = 0; r < table.rowCount(); ++r)
        cells << table.item(r, 0)->text();
    return cells;
}

} // namespace

class OverviewDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void overviewThroughTheMainWindow()
    {
        ResetProgramState();
        const std::string overdue = AddAuthorisedBusiness(QStringLiteral("Overdue Bakers"));
        const std::string acme = AddAuthorisedBusiness(QStringLiteral("Acme Ltd"));
        TJSON_Client bare;
        bare.SearchRef = QStringLiteral("Zeta Traders");
        bare.Vrn = QStringLiteral("199999996");
        TestSession().Store().AddClient(bare);
        TestSession().Settings().WriteSetting(TSettingKey::Client, QStringLiteral("Acme Ltd"));
        // What an earlier run learnt: an obligation ten days overdue.
        TOverviewRecord kept;
        kept.Vrn = QString::fromStdString(overdue);
        kept.Authority = OverviewAuthority::Granted;
        kept.NextOpen.End = QDate::currentDate().addMonths(-2);
        kept.NextOpen.Due = QDate::currentDate().addDays(-10);
        kept.OverdueCount = QStringLiteral("1");
        kept.SetRefreshedAt(QDateTime::currentDateTimeUtc().addDays(-1));
        QVERIFY(WriteOverview(OverviewFilePath(TestSession()), {{kept.Vrn, kept}}));

        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        StartMainWindow(form);
        auto* action = form.findChild<QAction*>(QStringLiteral("ViewOverview"));
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
        action->trigger();
        auto* dialog = form.findChild<TOverviewDialog*>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        // Most urgent first; never refreshed last.
        auto& table = Child<QTableWidget>(*dialog, "OverviewTable");
        QCOMPARE(FirstColumn(table), QStringList({"Overdue Bakers", "Acme Ltd", "Zeta Traders"}));
        QCOMPARE(table.item(0, 6)->text(), QStringLiteral("-10"));
        QCOMPARE(table.item(0, 6)->foreground().color(), QColor(Qt::red));
        QCOMPARE(table.item(2, 3)->text(), QStringLiteral("None"));

        auto& filter = Child<QLineEdit>(*dialog, "FilterEdit");
        QTest::keyClicks(&filter, QStringLiteral("acme"));
        QCOMPARE(FirstColumn(table), QStringList({"Acme Ltd"}));
        filter.clear();
        Child<QComboBox>(*dialog, "AgentCombo").setCurrentIndex(1); // no agent: all three
        QCOMPARE(table.rowCount(), 3);

        // The export is the rows shown, as CSV.
        QString exported = TestRoot() + QStringLiteral("/overview-export.csv");
        dialog->ChooseExportFile = [&] { return exported; };
        Child<QPushButton>(*dialog, "ButtonExport").click();
        QCOMPARE(ReadAll(exported), OverviewCsv(dialog->ShownRows()));
        QVERIFY(ReadAll(exported).startsWith("Name,VAT number,Agent,Authority,"));

        // Refresh All goes through every business, shows no window and keeps what it learnt.
        Child<QPushButton>(*dialog, "ButtonRefreshAll").click();
        auto& progress = Child<QLabel>(*dialog, "ProgressLabel");
        QVERIFY2(QTest::qWaitFor([&] { return progress.text().startsWith(QLatin1String("Refreshed")); }),
                 qPrintable(progress.text()));
        QCOMPARE(progress.text(), QStringLiteral("Refreshed 3 of 3 businesses."));
        QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.texts().join(u'|')));
        const TOverviewRecords records = ReadOverview(OverviewFilePath(TestSession()));
        QCOMPARE(records.size(), 3);
        QVERIFY(records.value(QString::fromStdString(acme)).RefreshedAt().isValid());
        QCOMPARE(records.value(QStringLiteral("199999996")).Authority, OverviewAuthority::None);

        // A double-click selects the business in the main window and gets its details.
        const QList<TOverviewRow>& shown = dialog->ShownRows();
        const auto chosen = std::find_if(shown.begin(), shown.end(),
                                         [](const TOverviewRow& r) { return r.Name == "Overdue Bakers"; });
        QVERIFY(chosen != shown.end());
        const int row = static_cast<int>(chosen - shown.begin());
        TestSandboxService().ClearRequests();
        const QRect cell = table.visualItemRect(table.item(row, 0));
        // As a person does it: the row is clicked, then double-clicked.
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(table.currentRow(), row);
        QSignalSpy chosenSpy(dialog, &TOverviewDialog::BusinessChosen);
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(chosenSpy.count(), 1);
        QCOMPARE(TestSession().Store().ClientIndex(), chosen->Index);
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").currentText(), QStringLiteral("Overdue Bakers"));
        const std::vector<sandbox::TRecordedRequest> sent = TestSandboxService().Requests();
        QVERIFY(std::any_of(sent.begin(), sent.end(), [&](const sandbox::TRecordedRequest& r) {
            return r.target.find("/" + overdue + "/obligations") != std::string::npos;
        }));
        QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.texts().join(u'|')));

        // Enter on a row chooses it too.
        const int acmeRow =
            static_cast<int>(std::find_if(shown.begin(), shown.end(),
                                          [](const TOverviewRow& r) { return r.Name == "Acme Ltd"; }) -
                             shown.begin());
        table.setFocus();
        table.setCurrentCell(acmeRow, 0);
        QTest::keyClick(&table, Qt::Key_Return);
        QCOMPARE(chosenSpy.count(), 2);
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").currentText(), QStringLiteral("Acme Ltd"));
        dialog->close();
    }
};

QUILLON_QTEST_MAIN(OverviewDialogTest)
#include "OverviewDialogTest.moc"
