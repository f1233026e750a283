// The "Overview of All Businesses" window through the main window against the in-process sandbox:
// its rows from the kept file, urgency order, sorting by a column, filters, export, Refresh All and
// Refresh Selected in the background, its settings, and a double-click that selects the business in
// the main window and gets its details.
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
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>

namespace {

QStringList FirstColumn(const QTableView& table)
{
    QStringList cells;
    for (int r = 0; r < table.model()->rowCount(); ++r)
        cells << table.model()->index(r, 0).data().toString();
    return cells;
}

// The requests the sandbox took whose address starts with this.
size_t RequestsTo(const std::string& prefix)
{
    const std::vector<sandbox::TRecordedRequest> sent = TestSandboxService().Requests();
    return static_cast<size_t>(
        std::count_if(sent.begin(), sent.end(),
                      [&](const sandbox::TRecordedRequest& r) { return r.target.rfind(prefix, 0) == 0; }));
}

QVariant Cell(const QTableView& table, int row, int column, int role = Qt::DisplayRole)
{
    return table.model()->index(row, column).data(role);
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
        kept.SetRefreshedAt(QDateTime::currentDateTimeUtc().addSecs(-3600));
        // and nothing open for Acme an hour ago.
        TOverviewRecord acmeKept;
        acmeKept.Vrn = QString::fromStdString(acme);
        acmeKept.Authority = OverviewAuthority::Granted;
        acmeKept.SetRefreshedAt(QDateTime::currentDateTimeUtc().addSecs(-3600));
        QVERIFY(WriteOverview(OverviewFilePath(TestSession()), {{kept.Vrn, kept}, {acmeKept.Vrn, acmeKept}}));

        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        StartMainWindow(form);
        TestSandboxService().ClearRequests(); // the main window's own start
        auto* action = form.findChild<QAction*>(QStringLiteral("ViewOverview"));
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
        action->trigger();
        auto* dialog = form.findChild<TOverviewDialog*>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        // Most urgent first; never refreshed last. Every row is younger than the age setting or
        // without authority, so opening sent nothing.
        auto& table = Child<QTableView>(*dialog, "OverviewTable");
        QCOMPARE(FirstColumn(table), QStringList({"Overdue Bakers", "Acme Ltd", "Zeta Traders"}));
        QCOMPARE(Cell(table, 0, 6).toString(), QStringLiteral("-10"));
        QCOMPARE(Cell(table, 0, 6, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        QCOMPARE(Cell(table, 2, 3).toString(), QStringLiteral("None"));
        QVERIFY(!dialog->Refreshing());
        QCOMPARE(RequestsTo("/organisations/"), size_t(0));

        // A heading sorts by its column, empty cells last either way; the urgency order comes back.
        table.horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
        QCOMPARE(FirstColumn(table), QStringList({"Zeta Traders", "Overdue Bakers", "Acme Ltd"}));
        table.sortByColumn(5, Qt::DescendingOrder); // due: only Overdue Bakers has one
        QCOMPARE(FirstColumn(table).first(), QStringLiteral("Overdue Bakers"));
        Child<QPushButton>(*dialog, "ButtonUrgent").click();
        QCOMPARE(FirstColumn(table), QStringList({"Overdue Bakers", "Acme Ltd", "Zeta Traders"}));

        auto& filter = Child<QLineEdit>(*dialog, "FilterEdit");
        QTest::keyClicks(&filter, QStringLiteral("acme"));
        QCOMPARE(FirstColumn(table), QStringList({"Acme Ltd"}));
        filter.clear();
        Child<QComboBox>(*dialog, "AgentCombo").setCurrentIndex(1); // no agent: all three
        QCOMPARE(table.model()->rowCount(), 3);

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

        // Refresh Selected refreshes the current row alone.
        TestSandboxService().ClearRequests();
        table.setCurrentIndex(table.model()->index(FirstColumn(table).indexOf("Acme Ltd"), 0));
        Child<QPushButton>(*dialog, "ButtonRefreshSelected").click();
        QVERIFY(QTest::qWaitFor([&] { return !dialog->Refreshing(); }));
        QCOMPARE(progress.text(), QStringLiteral("Refreshed 1 of 1 businesses."));
        QCOMPARE(RequestsTo("/organisations/vat/" + acme + "/"), 4u);
        QCOMPARE(RequestsTo("/organisations/vat/"), 4u);

        // The window's settings are the program's.
        Child<QCheckBox>(*dialog, "OpenAtStartCheck").click();
        QVERIFY(TestSession().Settings().ReadBoolSetting(TSettingKey::OverviewAtStart));
        QVERIFY(Child<QCheckBox>(*dialog, "RemindCheck").isChecked());
        Child<QSpinBox>(*dialog, "MaxAgeSpin").setValue(3);
        QCOMPARE(TestSession().Settings().ReadSetting(TSettingKey::OverviewMaxAgeHours), QStringLiteral("3"));

        // A double-click selects the business in the main window and gets its details.
        const QList<TOverviewRow> shown = dialog->ShownRows();
        const auto chosen = std::find_if(shown.begin(), shown.end(),
                                         [](const TOverviewRow& r) { return r.Name == "Overdue Bakers"; });
        QVERIFY(chosen != shown.end());
        const int row = static_cast<int>(chosen - shown.begin());
        TestSandboxService().ClearRequests();
        const QRect cell = table.visualRect(table.model()->index(row, 0));
        // As a person does it: the row is clicked, then double-clicked.
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(table.currentIndex().row(), row);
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
        table.setCurrentIndex(table.model()->index(acmeRow, 0));
        QTest::keyClick(&table, Qt::Key_Return);
        QCOMPARE(chosenSpy.count(), 2);
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").currentText(), QStringLiteral("Acme Ltd"));
        dialog->close();
    }
};

QUILLON_QTEST_MAIN(OverviewDialogTest)
#include "OverviewDialogTest.moc"
