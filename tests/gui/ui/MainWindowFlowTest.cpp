// The main window's own flows through the real window against the in-process sandbox: Get with
// its year window, the four grids, authority, delete and the checks before Submit.
#include "MainWindowStart.h"
#include "SandboxServer.h"
#include "app/Global.h"
#include "app/Settings.h"
#include "gui/hmrc/OAuthDialog.h"
#include "gui/ui/AccountDialog.h"
#include "gui/ui/BusinessDialog.h"
#include "gui/ui/DataFolderDialog.h"
#include "gui/ui/DataGrid.h"
#include "gui/ui/MainForm.h"
#include "records/ClientIO.h"
#include "support/Files.h"
#include "support/ModalWindows.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/SandboxSignIn.h"
#include "support/SandboxText.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"
#include "ui/GridCells.h"
#include "ui/MainDataModule.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <atomic>
#include <memory>

namespace {

// Collects one field from every record of the data set, in record order, so a test can check the
// order a grid was filled in. An empty data set gives an empty list.
QStringList Column(const TJsonDataSet* dataSet, const QString& field)
{
    QStringList values;
    for (int i = 0; i < dataSet->RecordCount(); ++i)
        values << dataSet->FieldValue(i, field);
    return values;
}

// The query texts of the recorded requests to a VAT resource ("obligations", "payments"…).
QStringList Queries(const std::string& resource)
{
    QStringList queries;
    for (const sandbox::TRecordedRequest& request : TestSandboxService().Requests()) {
        const QString target = Q(request.target);
        // Only targets with "/<resource>?" count, so a request to that path without a query string
        // is skipped. For ".../obligations?from=2023-04-01&to=2024-03-31&status=O" the query kept
        // is everything after the first '?'.
        if (target.contains(Q("/" + resource + "?")))
            queries << target.mid(target.indexOf(QLatin1Char('?')) + 1);
    }
    return queries;
}

// What a grid's empty area showed the last time it was painted.
class TEmptyTextPainted : public QObject
{
public:
    // Filters the viewport rather than the table itself, because a scroll area paints its contents
    // on its viewport. The grid is held by reference, so each test declares this object after the
    // window that owns the grid; it is then destroyed first.
    explicit TEmptyTextPainted(TDataGrid& grid) : m_grid(grid) { grid.viewport()->installEventFilter(this); }
    // Stays empty until the first paint of the viewport is seen.
    QString last;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Reads the empty text at paint time, so a test can wait for a repaint that shows a
        // changed text, not just for the text to change.
        if (event->type() == QEvent::Paint)
            last = m_grid.ShownEmptyText();
        // Returns false so the paint still reaches the grid; the filter only watches.
        return false;
    }

private:
    TDataGrid& m_grid;
};

} // namespace

// Each test builds its own data module and main window against the in-process sandbox. The window
// receives input through named child controls, and prompts are answered by TScriptedPrompts.
// Results are read back from the data sets, the grids, the store and the requests the sandbox
// recorded.
class MainWindowFlowTest : public QObject
{
    Q_OBJECT

    // A business of its own for each test, selected at the next start.
    static QString AddBusiness(const QString& name, const std::string& vrn, const QString& agent = {})
    {
        // The name doubles as the return value, so a caller can write it straight into the
        // chosen-client setting in one expression.
        TJSON_Client business;
        business.SearchRef = name;
        business.Vrn = Q(vrn);
        business.AgentRef = agent;
        // Reloads the store from its file before adding, so the new business is added to what is
        // already saved.
        TestSession().Store().LoadData();
        TestSession().Store().AddClient(business);
        return name;
    }

    // Finds the business by VRN by selecting each client in turn, and gives every match a fresh
    // sandbox token pair. If no client has that VRN, nothing is stored.
    static void GiveTokens(const std::string& vrn)
    {
        TestSession().Store().LoadData();
        for (const TClientListItem& item : TestSession().Store().ListClients()) {
            TestSession().Store().SetClientIndex(item.Index);
            if (TestSession().Store().Client()->Vrn == Q(vrn)) {
                const sandbox::TTokenPair tokens = TestSandboxService().IssueTokens({vrn});
                TestSession().Store().UpdateTokens(Q(tokens.accessToken), Q(tokens.refreshToken));
            }
        }
        // Leaves no client selected afterwards, so the window's start-up does its own selection.
        TestSession().Store().SetClientIndex(-1);
    }

    // A business with an authority of its own, chosen at the next start (which then runs Get).
    static void AddChosenBusiness(const QString& name)
    {
        // The setting is written and the business saved before GiveTokens runs, because GiveTokens
        // looks the business up in the saved store.
        const std::string vrn = NewVrn();
        TestSession().Settings().WriteSetting(TSettingKey::Client, AddBusiness(name, vrn));
        GiveTokens(vrn);
    }

    // Shows the window and lets the posted start-up message run; gives the add-business windows
    // that start-up opened (and that were closed).
    static int Start(TMainForm& form) { return StartMainWindow(form); }

    // The cast assumes every VAT grid in the window is a TDataGrid.
    static QString EmptyText(QTableView* grid) { return static_cast<TDataGrid*>(grid)->ShownEmptyText(); }

    static void SetServerDate(const std::string& date)
    {
        // Reads the current vendor settings and writes them back with only the server date
        // changed, so the other vendor values are kept.
        sandbox::TVendorSettings vendor = TestSandboxService().Vendor();
        vendor.serverDate = date;
        TestSandboxService().SetVendor(vendor);
    }

private slots:
    void init()
    {
        // Runs before every test, together with the server date reset, so no test depends on the
        // order the tests run in.
        ResetProgramState();
        SetServerDate({});
    }

    void getFillsTheGridsInTheirOrdersAndLeavesNotFoundEmpty()
    {
        // The sandbox flag gives HMRC's scenario data, which the 2017 checks below rely on.
        TestSession().SetCommandLine({QStringLiteral("-sandbox")});
        const std::string vrn = NewVrn();
        TestSession().Settings().WriteSetting(TSettingKey::Client,
                                              AddBusiness(QStringLiteral("Grids Ltd"), vrn));
        GiveTokens(vrn);
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Start(form); // restores the business and runs Get by itself

        QCOMPARE(Child<QComboBox>(form, "ClientCombo").currentText(), QStringLiteral("Grids Ltd"));
        QCOMPARE(Child<QLabel>(form, "ClientInfo").text(),
                 QStringLiteral("VAT Registration Number: %1").arg(Q(vrn)));
        QVERIFY(data.OpenObligationsDataSet->RecordCount() > 1);
        // The starts are ISO yyyy-MM-dd strings, so string order is date order. Comparing the
        // column with a sorted copy proves the open obligations are listed by start date, oldest
        // first.
        QStringList starts = Column(data.OpenObligationsDataSet, QStringLiteral("start"));
        QStringList sorted = starts;
        sorted.sort();
        QCOMPARE(starts, sorted);
        QCOMPARE(data.FulfilledObligationsDataSet->RecordCount(), 1);
        QVERIFY(Child<QPushButton>(form, "VATSubmit").isEnabled());
        QVERIFY(Child<QPushButton>(form, "VATView").isEnabled());
        // A new business has neither payments nor charges of its own in the last year: 404.
        QCOMPARE(data.PaymentsDataSet->RecordCount(), 0);
        QCOMPARE(data.LiabilitiesDataSet->RecordCount(), 0);
        QCOMPARE(EmptyText(&Child<QTableView>(form, "VATPaymentsGrid")),
                 QStringLiteral("No payments in this period."));
        QCOMPARE(EmptyText(&Child<QTableView>(form, "VATLiabilitiesGrid")),
                 QStringLiteral("No liabilities in this period."));
        // The open grid has records, so it shows no empty text at all.
        QCOMPARE(EmptyText(&Child<QTableView>(form, "VATOpenObligationsGrid")), QString());
        // One start-up Get makes exactly two obligation requests: open ones first, then fulfilled
        // ones.
        QCOMPARE(Queries("obligations").size(), 2);
        QVERIFY(Queries("obligations")[0].endsWith(QStringLiteral("status=O")));
        QVERIFY(Queries("obligations")[1].endsWith(QStringLiteral("status=F")));
        QVERIFY(prompts.prompts.isEmpty());

        // The year of HMRC's scenario data: no obligations (404), their payments and charges.
        Child<QDateEdit>(form, "VATYearTo").setDate(QDate(2017, 12, 31));
        // Clicking Get with a year ending 31/12/2017 asks for 2017-01-01 to 2017-12-31, as the
        // payments query below confirms.
        Child<QPushButton>(form, "VATYearGet").click();
        QCOMPARE(data.OpenObligationsDataSet->RecordCount(), 0);
        QCOMPARE(data.FulfilledObligationsDataSet->RecordCount(), 0);
        QVERIFY(!Child<QPushButton>(form, "VATSubmit").isEnabled());
        QVERIFY(!Child<QPushButton>(form, "VATView").isEnabled());
        QCOMPARE(EmptyText(&Child<QTableView>(form, "VATOpenObligationsGrid")),
                 QStringLiteral("No open obligations in this period."));
        // Payments are ordered by received date. The 1000 payment has no received date, so its
        // empty value sorts ahead of "2017-05-11" and "2017-06-11".
        QCOMPARE(Column(data.PaymentsDataSet, QStringLiteral("amount")), QStringList({"1000", "5", "50"}));
        QCOMPARE(Column(data.PaymentsDataSet, QStringLiteral("received")),
                 QStringList({"", "2017-05-11", "2017-06-11"}));
        // HMRC's third charge has no tax period: its record gives it empty dates, which sort first.
        QCOMPARE(Column(data.LiabilitiesDataSet, QStringLiteral("taxPeriod.from")),
                 QStringList({"", "2017-04-01", "2017-07-01"}));
        // The values follow the same order as the tax periods above; the charge without a period
        // has an empty outstanding amount.
        QCOMPARE(Column(data.LiabilitiesDataSet, QStringLiteral("outstandingAmount")),
                 QStringList({"", "463872", "0"}));
        // The grid's cell text for originalamount of row 1 adds thousands separators and two
        // decimals: 463872 becomes "463,872.00".
        QCOMPARE(GridCell(QStringLiteral("originalamount"),
                          data.LiabilitiesDataSet->FieldValue(1, QStringLiteral("originalamount")),
                          Qt::AlignRight)
                     .text,
                 QStringLiteral("463,872.00"));
        // A year ending 2017-12-31 starts on 2017-01-01: one year back, plus one day.
        QCOMPARE(Queries("payments").last(), QStringLiteral("from=2017-01-01&to=2017-12-31"));
        QVERIFY(prompts.prompts.isEmpty());

        // A double-click on the empty open obligations does nothing.
        emit Child<QTableView>(form, "VATOpenObligationsGrid").doubleClicked(QModelIndex());
        // A double-click on an empty grid opens no prompt.
        QVERIFY(prompts.prompts.isEmpty());

        // The refresh after a submission fetches the obligations only; the rest stays as shown.
        TestSandboxService().ClearRequests();
        Child<QDateEdit>(form, "VATYearTo").setDate(TestSandboxService().Today());
        // The false argument gives the refresh this test checks: obligations are fetched again for
        // the current year, while payments and liabilities keep the three 2017 records each and
        // make no new request.
        form.VATYearGetClick(false);
        QVERIFY(data.OpenObligationsDataSet->RecordCount() > 1);
        QCOMPARE(data.FulfilledObligationsDataSet->RecordCount(), 1);
        QCOMPARE(data.PaymentsDataSet->RecordCount(), 3);
        QCOMPARE(data.LiabilitiesDataSet->RecordCount(), 3);
        QVERIFY(Queries("payments").isEmpty());
        QVERIFY(prompts.prompts.isEmpty());
        // A picture of the filled window for a person to look at, when asked for one.
        const QString pictures = qEnvironmentVariable("QUILLON_SCREENSHOT_DIR");
        if (!pictures.isEmpty()) {
            // A fixed size makes every picture comparable.
            form.resize(1200, 720);
            QCoreApplication::processEvents();
            // Saving fails the test only when a picture folder was asked for and the file could
            // not be written.
            QVERIFY(form.grab().save(pictures + QStringLiteral("/main-window.png")));
        }
        // Clears the flag, so later tests run without HMRC's scenario data.
        TestSession().SetCommandLine({});
    }

    void yearWindow_data()
    {
        // yearTo is typed into the date box. serverDate is the sandbox's date as dd-MM-yyyy. shown
        // is what the box holds after Get. query is the period of the first obligations request.
        QTest::addColumn<QDate>("yearTo");
        QTest::addColumn<QString>("serverDate");
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QString>("query");
        // An ordinary year end: 2024-03-31 goes back a year to 2023-03-31, plus a day, giving
        // 2023-04-01.
        QTest::newRow("end of March") << QDate(2024, 3, 31) << QString() << QDate(2024, 3, 31)
                                      << QStringLiteral("from=2023-04-01&to=2024-03-31");
        // From the leap day, one year back lands on 2023-02-28, so the period starts on
        // 2023-03-01.
        QTest::newRow("leap day") << QDate(2024, 2, 29) << QString() << QDate(2024, 2, 29)
                                  << QStringLiteral("from=2023-03-01&to=2024-02-29");
        // A date past the server's today is pulled back to it. 2030-01-01 becomes 2027-04-05, and
        // the period then starts on 2026-04-06.
        QTest::newRow("beyond the server date")
            << QDate(2030, 1, 1) << QStringLiteral("05-04-2027") << QDate(2027, 4, 5)
            << QStringLiteral("from=2026-04-06&to=2027-04-05");
    }

    void yearWindow()
    {
        QFETCH(QDate, yearTo);
        QFETCH(QString, serverDate);
        QFETCH(QDate, shown);
        QFETCH(QString, query);
        const std::string vrn = NewVrn();
        TestSession().Settings().WriteSetting(TSettingKey::Client,
                                              AddBusiness(QStringLiteral("Window Ltd"), vrn));
        GiveTokens(vrn);
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Start(form);
        // The server date is set after Start, so the start-up's own Get uses the default date.
        // Only the Get clicked here meets the limit.
        SetServerDate(serverDate.toStdString());
        // Clears the log so that first() below is the Get clicked here, not the start-up's.
        TestSandboxService().ClearRequests();
        Child<QDateEdit>(form, "VATYearTo").setDate(yearTo);
        Child<QPushButton>(form, "VATYearGet").click();
        QCOMPARE(Child<QDateEdit>(form, "VATYearTo").date(), shown);
        QVERIFY(!Queries("obligations").isEmpty());
        // The open-obligations request comes first and carries the period with "&status=O" after
        // it.
        QCOMPARE(Queries("obligations").first(), query + QStringLiteral("&status=O"));
    }

    // Get is the VAT details' default button: Return or Enter that the focused control there
    // leaves alone runs it, with a date just typed into the box; elsewhere it does not.
    void enterRunsGetInTheVatDetails_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("gets");
        // The gets column counts payments requests: 1 where the key ran Get, 0 where it did not.
        QTest::newRow("date box, Return") << QStringLiteral("VATYearTo") << int(Qt::Key_Return) << 1;
        QTest::newRow("date box, Enter") << QStringLiteral("VATYearTo") << int(Qt::Key_Enter) << 1;
        QTest::newRow("open obligations")
            << QStringLiteral("VATOpenObligationsGrid") << int(Qt::Key_Return) << 1;
        QTest::newRow("fulfilled obligations")
            << QStringLiteral("VATFulfilledObligationsGrid") << int(Qt::Key_Enter) << 1;
        QTest::newRow("payments") << QStringLiteral("VATPaymentsGrid") << int(Qt::Key_Return) << 1;
        QTest::newRow("liabilities") << QStringLiteral("VATLiabilitiesGrid") << int(Qt::Key_Return) << 1;
        // In the business list, Return does not run Get.
        QTest::newRow("business list") << QStringLiteral("ClientCombo") << int(Qt::Key_Return) << 0;
    }

    void enterRunsGetInTheVatDetails()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, gets);
        AddChosenBusiness(QStringLiteral("Keys Ltd"));
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Start(form);
        // The start-up Get has already run; clearing the log means only a Get started by the key
        // is counted.
        TestSandboxService().ClearRequests();
        QWidget& focused = Child<QWidget>(form, control);
        focused.setFocus();
        // Types a new year into the year section without leaving the box. The check below then
        // shows Get used the typed year, not the value the box had before.
        if (control == QStringLiteral("VATYearTo")) {
            auto& date = static_cast<QDateEdit&>(focused);
            date.setSelectedSection(QDateTimeEdit::YearSection);
            QTest::keyClicks(&date, QStringLiteral("2024"));
        }
        // Qt reports Enter as the keypad key, so it is sent with the keypad modifier; Return is
        // sent without one.
        QTest::keyClick(&focused, static_cast<Qt::Key>(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // Each Get makes one payments request, so this count is the number of Gets the key caused.
        QCOMPARE(Queries("payments").size(), gets);
        if (control == QStringLiteral("VATYearTo"))
            QVERIFY2(Queries("payments").first().contains(QStringLiteral("to=2024-")),
                     qPrintable(Queries("payments").first()));
        QVERIFY(prompts.prompts.isEmpty());
    }

    // Get without a usable authority shows one window (required, or expired after HMRC refused the
    // refresh) and nothing else; its Yes starts the grant once the main window's queue gets to it.
    // An empty grid repaints its advice as soon as it changes: after HMRC's 404 it says at once that
    // nothing was found, not the "Press Get" it showed while the answer was awaited.
    void emptyGridsShowWhatHmrcFoundAtOnce_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QDate>("yearTo"); // none: the start-up's own Get
        QTest::addColumn<QString>("shown");
        // Payments and liabilities are empty right after start-up, since a new sandbox business
        // has none in the last year. The obligation grids are only empty for the 2017 scenario
        // year.
        QTest::newRow("payments") << QStringLiteral("VATPaymentsGrid") << QDate()
                                  << QStringLiteral("No payments in this period.");
        QTest::newRow("liabilities") << QStringLiteral("VATLiabilitiesGrid") << QDate()
                                     << QStringLiteral("No liabilities in this period.");
        QTest::newRow("open obligations") << QStringLiteral("VATOpenObligationsGrid") << QDate(2017, 12, 31)
                                          << QStringLiteral("No open obligations in this period.");
        QTest::newRow("fulfilled obligations")
            << QStringLiteral("VATFulfilledObligationsGrid") << QDate(2017, 12, 31)
            << QStringLiteral("No fulfilled obligations in this period.");
    }

    void emptyGridsShowWhatHmrcFoundAtOnce()
    {
        QFETCH(QString, grid);
        QFETCH(QDate, yearTo);
        QFETCH(QString, shown);
        TestSession().SetCommandLine({QStringLiteral("-sandbox")}); // HMRC's scenario data for 2017
        AddChosenBusiness(QStringLiteral("Empty Ltd"));
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        // The grid is found before Start, so the paint watcher sees the paints made during
        // start-up and the first Get.
        auto& shownGrid = static_cast<TDataGrid&>(Child<QTableView>(form, grid));
        // Declared after the window, so it is destroyed first and never reads a grid that has
        // gone.
        TEmptyTextPainted painted(shownGrid);
        Start(form);
        if (yearTo.isValid()) {
            Child<QDateEdit>(form, "VATYearTo").setDate(yearTo);
            Child<QPushButton>(form, "VATYearGet").click();
        }
        // The grid already holds the new advice. The next check waits until a paint has actually
        // shown it, which proves the repaint was not left for later.
        QCOMPARE(shownGrid.ShownEmptyText(), shown);
        QTRY_COMPARE(painted.last, shown);
        QVERIFY(prompts.prompts.isEmpty());
        TestSession().SetCommandLine({});
    }

    // A screen reader hears a cell as the grid shows it: dates as dd/mm/yyyy, amounts formatted.
    void cellsReadAsTheyAreShown()
    {
        TestSession().SetCommandLine({QStringLiteral("-sandbox")}); // HMRC's scenario data for 2017
        AddChosenBusiness(QStringLiteral("Reader Ltd"));
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Start(form);
        Child<QDateEdit>(form, "VATYearTo").setDate(QDate(2017, 12, 31));
        Child<QPushButton>(form, "VATYearGet").click();
        QVERIFY(prompts.prompts.isEmpty());
        // Rows and columns are the grid's own. The expected texts use the 2017 data checked in the
        // first test, such as 463,872.00 for the charge of 01/04/2017 to 30/06/2017.
        const struct
        {
            const char* grid;
            int row;
            int column;
            QString read;
        } cells[] = {
            {"VATPaymentsGrid", 0, 0, QStringLiteral("1,000.00")},
            {"VATPaymentsGrid", 0, 1, QString()},
            {"VATPaymentsGrid", 1, 0, QStringLiteral("5.00")},
            {"VATPaymentsGrid", 1, 1, QStringLiteral("11/05/2017")},
            {"VATLiabilitiesGrid", 1, 0, QStringLiteral("01/04/2017")},
            {"VATLiabilitiesGrid", 1, 1, QStringLiteral("30/06/2017")},
            {"VATLiabilitiesGrid", 1, 3, QStringLiteral("463,872.00")},
            {"VATLiabilitiesGrid", 0, 4, QStringLiteral("0.00")},
        };
        for (const auto& cell : cells) {
            // Asks the accessibility layer for the grid, as a screen reader would, then for one
            // cell's name.
            QAccessibleInterface* grid =
                QAccessible::queryAccessibleInterface(&Child<QTableView>(form, cell.grid));
            QVERIFY(grid && grid->tableInterface());
            QAccessibleInterface* shown = grid->tableInterface()->cellAt(cell.row, cell.column);
            QVERIFY(shown);
            const QString read = shown->text(QAccessible::Name);
            // On a mismatch the message names the grid, row, column and the text actually read.
            QVERIFY2(read == cell.read, qPrintable(QStringLiteral("%1 (%2, %3): \"%4\"")
                                                       .arg(QLatin1String(cell.grid))
                                                       .arg(cell.row)
                                                       .arg(cell.column)
                                                       .arg(read)));
        }
        TestSession().SetCommandLine({});
    }

    void authorityWindowLeadsToTheGrant_data()
    {
        QTest::addColumn<bool>("withTokens");
        QTest::addColumn<QString>("caption");
        // Without any tokens the window asks for authority. With tokens whose refresh is refused,
        // it reports expired authority. Both captions begin with a space.
        QTest::newRow("no access token") << false << QStringLiteral(" Authority Required");
        QTest::newRow("refresh refused") << true << QStringLiteral(" Authority Expired");
    }

    void authorityWindowLeadsToTheGrant()
    {
        QFETCH(bool, withTokens);
        QFETCH(QString, caption);
        const std::string vrn = NewVrn();
        TestSession().Settings().WriteSetting(TSettingKey::Client,
                                              AddBusiness(QStringLiteral("Authority Ltd"), vrn));
        if (withTokens) {
            GiveTokens(vrn);
            // Expiring the access token forces a refresh. Expiring the authority makes that
            // refresh fail, as the following comment says.
            TestSandboxService().ExpireAccessTokens();
            TestSandboxService().ExpireAuthority(); // the refresh gets "invalid_grant"
        }
        TScriptedPrompts prompts;
        // The single scripted answer picks the first button. A second prompt would have no answer
        // left.
        prompts.answers = {0}; // Yes: grant authority now
        // The grant window is closed as soon as it opens.
        const TOnModal<TMTDVAT_OAuthDialog> closer([](TMTDVAT_OAuthDialog& window) { window.reject(); });
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Start(form);
        // Start-up's Get shows exactly one prompt and loads no obligations.
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, caption);
        QCOMPARE(data.OpenObligationsDataSet->RecordCount(), 0);
        // The grant window opens later, from the window's own queue, so this waits for it rather
        // than checking at once.
        QTRY_COMPARE(closer.seen(), 1);
        // Rejecting the grant window opens no further prompt.
        QCOMPARE(prompts.prompts.size(), 1);
    }

    // The agent signs in once for both of its businesses; the tokens are the agent's.
    void agentsGrantServesAllItsBusinesses()
    {
        TestSession().SetCommandLine(
            {QStringLiteral("-sandbox")}); // the sandbox's sign-in page knows its own credentials
        const std::string first = NewVrn();
        const std::string second = NewVrn();
        TestSession().Store().LoadData();
        // Creates the agent the two businesses name as their agent reference.
        TestSession().Store().UpdateAgentReference(QString(), QStringLiteral("Agent One"),
                                                   QStringLiteral("999999973"), QString(), QString());
        AddBusiness(QStringLiteral("First Client"), first, QStringLiteral("Agent One"));
        AddBusiness(QStringLiteral("Second Client"), second, QStringLiteral("Agent One"));
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Start(form);
        // setCurrentIndex alone does not emit activated, which is only sent for a user's choice;
        // emitting it makes the window load the business as if it had been picked.
        Child<QComboBox>(form, "ClientCombo").setCurrentIndex(0);
        emit Child<QComboBox>(form, "ClientCombo").activated(0);
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").currentText(), QStringLiteral("First Client"));

        bool granted = false;
        // Runs when the grant window opens. It signs in on the sandbox page that was last opened,
        // for both VRNs at once, and pastes the returned code through the clipboard. The grant
        // counts as given only if the window then closed by itself. Otherwise the handler rejects
        // the window so the test does not hang.
        OnModal<TMTDVAT_OAuthDialog>(this, [&](TMTDVAT_OAuthDialog& window) {
            const auto& user = TestSandbox().TestUser();
            const QString code = SandboxSignIn(prompts.opened.last(), Q(user.userId), Q(user.password),
                                               Q(first + "," + second));
            QGuiApplication::clipboard()->setText(code);
            Child<QPushButton>(window, "CodePaste").click();
            Child<QPushButton>(window, "ButtonGrantAuthority").click();
            granted = !window.isVisible();
            if (!granted)
                window.reject();
        });
        Child<QPushButton>(form, "ClientAuthority").click();
        QVERIFY(granted);
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Authority Granted"));
        QCOMPARE(prompts.prompts[0].text,
                 QStringLiteral("Authority has been granted for Quillon to\rinteract with HMRC "
                                "for the agent \"Agent One\"."));
        QVERIFY(data.OpenObligationsDataSet->RecordCount() > 0); // Get ran after the grant
        // The agent's record now holds an access token that is not empty.
        QVERIFY(!TestSession().Store().Agents().first().contains(QStringLiteral("\"accessToken\":\"\"")));
        // The grant's date goes with the agent's tokens.
        QCOMPARE(TJSON_Agent::FromJsonString(TestSession().Store().Agents().first())->AuthorityGranted,
                 QDate::currentDate());
        // Every business line still has an empty access token, so the grant's tokens were stored
        // with the agent only.
        for (const QString& line : TestSession().Store().Clients())
            QVERIFY(line.contains(QStringLiteral("\"accessToken\":\"\"")));

        Child<QComboBox>(form, "ClientCombo").setCurrentIndex(1);
        emit Child<QComboBox>(form, "ClientCombo").activated(1);
        Child<QPushButton>(form, "VATYearGet").click();
        // Get for the second business uses the agent's tokens: no new prompt appears and
        // obligations load.
        QCOMPARE(prompts.prompts.size(), 1);
        QVERIFY(data.OpenObligationsDataSet->RecordCount() > 0);
        TestSession().SetCommandLine({});
    }

    // Add: a sandbox test organisation made with "Create", saved, and selected in the list.
    void addABusinessWithCreate()
    {
        TestSession().SetCommandLine({QStringLiteral("-sandbox")});
        AddBusiness(QStringLiteral("Existing Ltd"), NewVrn());
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        // An existing business means start-up opens no add-business window, so Start reports 0.
        QCOMPARE(Start(form), 0);
        QString created;
        // Create fills in a sandbox test organisation. Its name is read before Save, so it can be
        // matched in the list afterwards.
        OnModal<TBusinessDialog>(this, [&created](TBusinessDialog& dialog) {
            Child<QPushButton>(dialog, "ButtonCreate").click();
            created = Child<QLineEdit>(dialog, "NameEdit").text();
            Child<QPushButton>(dialog, "ButtonSave").click();
        });
        Child<QPushButton>(form, "ClientAdd").click();
        QVERIFY(!created.isEmpty());
        // The list now holds the existing business and the created one, and the created one is
        // selected and saved as the current client.
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").count(), 2);
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").currentText(), created);
        QCOMPARE(TestSession().Store().Client()->SearchRef, created);
        QVERIFY(
            Child<QLabel>(form, "ClientInfo").text().startsWith(QStringLiteral("VAT Registration Number: ")));
        QVERIFY(Child<QPushButton>(form, "VATYearGet").isEnabled());
        QVERIFY(prompts.prompts.isEmpty());
        TestSession().SetCommandLine({});
    }

    // Settings, Data Folder: another folder's businesses, the lock moved with them.
    void switchingTheDataFolder()
    {
        AddBusiness(QStringLiteral("Here Ltd"), NewVrn());
        const QString here = TestSession().DataFolder();
        const QString there = TestRoot() + QStringLiteral("/there");
        // Removes anything left in that folder by an earlier run, so the folder holds only the
        // business added here.
        QDir(there).removeRecursively();
        QVERIFY(QDir().mkpath(there));
        // Switches to the other folder just long enough to save a business there, then back, so
        // the window starts in the first folder.
        TestSession().SetDataFolder(there);
        AddBusiness(QStringLiteral("There Ltd"), NewVrn());
        TestSession().SetDataFolder(here);
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Start(form);
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").itemText(0), QStringLiteral("Here Ltd"));
        OnModal<TDataFolderDialog>(this, [&there](TDataFolderDialog& dialog) {
            Child<QLineEdit>(dialog, "FolderEdit").setText(there);
            Child<QPushButton>(dialog, "ButtonOk").click();
        });
        // The Data Folder action opens the folder dialog that the handler above fills in and
        // confirms.
        Child<QAction>(form, "SettingsData").trigger();
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").count(), 1);
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").itemText(0), QStringLiteral("There Ltd"));
        // The lock file now sits in the new folder and no longer in the old one.
        QVERIFY(QFileInfo::exists(there + QStringLiteral("/Lock.dat")));
        QVERIFY(!QFileInfo::exists(here + QStringLiteral("/Lock.dat")));
        QVERIFY(form.close());
        // Closing the window removes the lock.
        QVERIFY(!QFileInfo::exists(there + QStringLiteral("/Lock.dat")));
    }

    void deleteAsksFirstAndKeepsTheLineMarked()
    {
        // In the file "beta" comes before "Alpha"; the list shows them the other way round.
        AddBusiness(QStringLiteral("beta"), NewVrn());
        // Alpha is saved second and carries an agent name, which shows in the business line below.
        AddBusiness(QStringLiteral("Alpha"), NewVrn(), QStringLiteral("Smith & Co"));
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Start(form);
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").count(), 2);
        // The list is ordered by name, not by file order, and nothing is selected because no
        // chosen business was saved in the settings.
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").itemText(0), QStringLiteral("Alpha"));
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").currentIndex(), -1);
        QVERIFY(!Child<QPushButton>(form, "ClientDelete").isEnabled());
        Child<QComboBox>(form, "ClientCombo").setCurrentIndex(0);
        emit Child<QComboBox>(form, "ClientCombo").activated(0);
        // List position 0 is Alpha, which is record 1 in the file, so the store's index follows
        // the file, not the list.
        QCOMPARE(TestSession().Store().ClientIndex(), 1);
        QCOMPARE(Child<QLabel>(form, "ClientInfo").text(),
                 QStringLiteral("VAT Registration Number: %1 | Agent Name: Smith & Co")
                     .arg(TestSession().Store().Client()->Vrn));
        QVERIFY(Child<QPushButton>(form, "ClientDelete").isEnabled());

        // One answer per Delete click: the first click is answered No, the second Yes.
        prompts.answers = {1, 0}; // No, then Yes
        Child<QPushButton>(form, "ClientDelete").click();
        QCOMPARE(prompts.prompts.last().caption, QStringLiteral(" Confirm Delete"));
        QCOMPARE(prompts.prompts.last().text,
                 QStringLiteral("Are you sure you want to delete the business ?"));
        // The question's default button is 1, which is No, so the default choice keeps the
        // business.
        QCOMPARE(prompts.prompts.last().defaultButton, 1);
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").count(), 2);
        // After No, the list and the selection are unchanged.
        QCOMPARE(TestSession().Store().ClientIndex(), 1);

        Child<QPushButton>(form, "ClientDelete").click();
        // After Yes, only beta remains listed. The window then has no business selected, so its
        // details line is blank and the controls below are disabled.
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").count(), 1);
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").itemText(0), QStringLiteral("beta"));
        QCOMPARE(Child<QComboBox>(form, "ClientCombo").currentIndex(), -1);
        QCOMPARE(TestSession().Store().ClientIndex(), -1);
        QCOMPARE(Child<QLabel>(form, "ClientInfo").text(), QString());
        for (QWidget* control : {static_cast<QWidget*>(&Child<QPushButton>(form, "ClientAuthority")),
                                 static_cast<QWidget*>(&Child<QPushButton>(form, "VATYearGet")),
                                 static_cast<QWidget*>(&Child<QDateEdit>(form, "VATYearTo")),
                                 static_cast<QWidget*>(&Child<QTableView>(form, "VATPaymentsGrid"))})
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        // The file keeps both records. Deleting only marks Alpha's line, the second one, as
        // deleted; beta's line stays false.
        const QByteArray file =
            ReadAll(TestSession().DataFolder() + QStringLiteral("/Clients.dat"), "<unreadable>");
        const QList<QByteArray> lines = file.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1].contains("\"deleted\":true"));
        QVERIFY(lines[0].contains("\"deleted\":false"));
    }

    void submitChecksThePeriodAndTheAccount()
    {
        const std::string vrn = NewVrn();
        TestSession().Settings().WriteSetting(TSettingKey::Client,
                                              AddBusiness(QStringLiteral("Submit Ltd"), vrn));
        GiveTokens(vrn);
        // An empty email setting means no account is known, which the second Submit below runs
        // into.
        TestSession().Settings().WriteSetting(TSettingKey::Email, QString());
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Start(form);
        QVERIFY(Child<QPushButton>(form, "VATSubmit").isEnabled());
        // The date at which the current open obligation's period ends.
        const QDate end = QDate::fromString(data.OpenObligationsDataSet->CurrentValue(QStringLiteral("end")),
                                            QStringLiteral("yyyy-MM-dd"));
        QVERIFY(end.isValid());
        // A server date equal to the period's end counts as not yet ended, so Submit stops with
        // one prompt.
        SetServerDate(end.toString(QStringLiteral("dd-MM-yyyy")).toStdString());
        Child<QPushButton>(form, "VATSubmit").click();
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Period Not Ended"));
        // One day later the period has ended, so Submit moves on to the account check.
        SetServerDate(end.addDays(1).toString(QStringLiteral("dd-MM-yyyy")).toStdString());
        // Without an account the account window opens after the message.
        bool accountWindow = false;
        OnModal<TAccountDialog>(this, [&accountWindow](TAccountDialog& dialog) {
            accountWindow = true;
            dialog.reject();
        });
        Child<QPushButton>(form, "VATSubmit").click();
        QVERIFY(accountWindow);
        // The account message comes before the account window, and it is the only new prompt.
        QCOMPARE(prompts.prompts.size(), 2);
        QCOMPARE(prompts.prompts[1].caption, QStringLiteral(" Account Not Specified"));
        QCOMPARE(prompts.prompts[1].text,
                 QStringLiteral("A Brindle Software account has not been specified."));
    }

    void columnWidthsFollowTheSharesAtEveryWidth_data()
    {
        QTest::addColumn<int>("width");
        // These widths are the window's minimum and two wider sizes.
        QTest::newRow("minimum") << 1000;
        QTest::newRow("wider") << 1280;
        QTest::newRow("wide") << 1700;
    }

    void columnWidthsFollowTheSharesAtEveryWidth()
    {
        QFETCH(int, width);
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        Start(form);
        form.resize(width, 700);
        QCoreApplication::processEvents();
        const QScreen* screen = form.screen();
        // Whole pixels per millimetre, found by integer division of the screen's width in pixels
        // by its physical width in millimetres.
        const int pixelsPerMm = screen->geometry().width() / static_cast<int>(screen->physicalSize().width());
        const int scrollBar = form.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const std::pair<QTableView*, TGridLayout> grids[] = {
            {&Child<QTableView>(form, "VATOpenObligationsGrid"), OpenObligationsGridLayout()},
            {&Child<QTableView>(form, "VATFulfilledObligationsGrid"), FulfilledObligationsGridLayout()},
            {&Child<QTableView>(form, "VATPaymentsGrid"), PaymentsGridLayout()},
            {&Child<QTableView>(form, "VATLiabilitiesGrid"), LiabilitiesGridLayout()},
        };
        int previousUsable = 0;
        for (const auto& [grid, layout] : grids) {
            const int columns = static_cast<int>(layout.columns.size());
            // The width shared out among the columns: the grid's width less 11, one pixel per
            // column border plus one, the scroll bar and 5 mm. For example, a 400-pixel grid with
            // 4 columns, a 16-pixel scroll bar and 4 pixels per mm leaves 400 - 11 - 5 - 16 - 20 =
            // 348.
            const int usable = grid->width() - 11 - (columns + 1) - scrollBar - 5 * pixelsPerMm;
            int given = 0;
            for (int i = 0; i < columns - 1; ++i) {
                // Every column but the last gets its percentage share of that width, rounded. In
                // the example, a 30% share gets qRound(104.4) = 104.
                const int expected = qRound(layout.shares[i] / 100.0 * usable);
                QCOMPARE(grid->horizontalHeader()->sectionSize(i), expected);
                given += expected;
            }
            // The last column takes whatever is left, so the columns always add up to the usable
            // width exactly, whatever the rounding did.
            QCOMPARE(grid->horizontalHeader()->sectionSize(columns - 1), usable - given);
            previousUsable = usable;
        }
        // Only the last grid's usable width is kept, so this checks that it was positive at this
        // window width.
        QVERIFY(previousUsable > 0);
        // The upper row: 32% and 42% of its width, 41% of the details' height.
        QCOMPARE(Child<QGroupBox>(form, "OpenObligationsGroup").width(),
                 static_cast<int>(0.32 * Child<QWidget>(form, "TopRowPanel").width()));
        QCOMPARE(Child<QGroupBox>(form, "FulfilledObligationsGroup").width(),
                 static_cast<int>(0.42 * Child<QWidget>(form, "TopRowPanel").width()));
        QCOMPARE(Child<QWidget>(form, "TopRowPanel").height(),
                 qRound(0.41 * Child<QGroupBox>(form, "VATDetailsGroup").height()));
    }
};

// The moc include is needed because the test class with Q_OBJECT is declared in this source file.
QUILLON_QTEST_MAIN(MainWindowFlowTest)
#include "MainWindowFlowTest.moc"
