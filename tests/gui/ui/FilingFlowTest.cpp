// Filing a return as a user does: the main window's Submit, the submit window, the declaration,
// against the in-process sandbox; then what HMRC received, the receipt kept in Clients.dat and
// in the vendor's archive, and the obligation moving from open to fulfilled.
#include "SandboxServer.h"
#include "app/Global.h"
#include "app/Settings.h"
#include "gui/figures/BoxFiguresFrame.h"
#include "gui/figures/SSPreviewDialog.h"
#include "gui/figures/SubmitReturnDeclarationDialog.h"
#include "gui/figures/SubmitReturnDialog.h"
#include "gui/figures/ViewReturnDialog.h"
#include "gui/ui/MainForm.h"
#include "records/ClientIO.h"
#include "support/Files.h"
#include "support/ModalWindows.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/SandboxText.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"
#include "ui/MainDataModule.h"
#include "vendor/WWWQuillon.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <atomic>
#include <functional>

namespace {

// The body of the last return the sandbox received for the business.
QByteArray FiledBody(const std::string& vrn)
{
    // Every recorded request is walked in order and `body` is overwritten on each match, so the
    // last matching POST wins. The target must equal "/organisations/vat/<vrn>/returns" exactly.
    // With no match the result is empty, and the comparisons against the expected JSON then fail.
    QByteArray body;
    for (const sandbox::TRecordedRequest& request : TestSandboxService().Requests()) {
        if (request.method == "POST" && request.target == "/organisations/vat/" + vrn + "/returns")
            body = QByteArray::fromStdString(request.body);
    }
    return body;
}

} // namespace

// Each slot gets a fresh program state from init and a newly added business whose number is kept
// in vrn. Start shows the main window and waits for its open obligations, and File drives the
// submit and declaration windows. Afterwards the test checks what the sandbox recorded, through
// FiledBody, and what the store and data sets hold.
class FilingFlowTest : public QObject
{
    Q_OBJECT

    std::string vrn;

    // Leaves the store at client index -1 with the Client setting naming the new business. Tests
    // that read Client() set index 0 themselves first.
    void SetUpBusiness()
    {
        vrn = AddAuthorisedBusiness(QStringLiteral("Filing Ltd"));
        TestSession().Store().SetClientIndex(-1);
        TestSession().Settings().WriteSetting(TSettingKey::Client, QStringLiteral("Filing Ltd"));
        UseSandboxAccount();
    }

    // Shows the main window, which fetches the business's obligations; gives the first open one's key.
    static QString Start(TMainForm& form, const TMainDataModule& data)
    {
        form.show();
        // Polls until the open obligations data set has at least one row. If the wait times out,
        // an empty key is returned, and the rejected-return test checks for that with isEmpty.
        if (!QTest::qWaitFor([&] { return data.OpenObligationsDataSet->RecordCount() > 0; }))
            return {};
        return data.OpenObligationsDataSet->CurrentValue(QStringLiteral("periodKey"));
    }

    // Opens the submit window from the main window, lets `fill` set it up and submits with the
    // declaration ticked; gives whether the window closed.
    bool File(TMainForm& form, const std::function<void(TSubmitReturnDialog&)>& fill)
    {
        bool closed = false;
        // Both handlers are registered before the click that opens their window. The submit window
        // opens from the VATSubmit click at the end of File, and the declaration window opens from
        // the submit window's ButtonSubmit.
        OnModal<TSubmitReturnDialog>(this, [&](TSubmitReturnDialog& dialog) {
            fill(dialog);
            OnModal<TSubmitReturnDeclarationDialog>(this, [](TSubmitReturnDeclarationDialog& declaration) {
                Child<QCheckBox>(declaration, "DeclarationCheckBox").click();
                Child<QPushButton>(declaration, "ButtonSubmit").click();
            });
            Child<QPushButton>(dialog, "ButtonSubmit").click();
            // A submit window still visible after Submit means the filing did not go through. It
            // is closed with ButtonClose so the modal call returns, and File then reports false.
            closed = !dialog.isVisible();
            if (!closed)
                Child<QPushButton>(dialog, "ButtonClose").click();
        });
        // This click opens the submit window, so the handler above runs while it is open. `closed`
        // is only read after the click returns.
        Child<QPushButton>(form, "VATSubmit").click();
        return closed;
    }

private slots:
    void init()
    {
        ResetProgramState();
        SetUpBusiness();
    }

    void csvReturnIsFiledExactlyAndKept()
    {
        const QString csv = TestRoot() + QStringLiteral("/return.csv");
        // The file has nine lines, one per box, with boxes 3 and 5 left empty. The filed body
        // shows them derived: 1234.50 + -12.00 = 1222.50 for box 3, then 1222.50 - 100 = 1122.50
        // for box 5. Money boxes go out with two decimals (100 becomes 100.00), and value boxes go
        // out whole (5000).
        QVERIFY(WriteAll(csv, "1234.50\n-12.00\n\n100\n\n5000\n1000\n0\n0\n"));

        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        const QString periodKey = Start(form, data);
        // Counted before filing, so the later check proves that exactly one period moved into the
        // fulfilled list.
        const int fulfilledBefore = data.FulfilledObligationsDataSet->RecordCount();

        QVERIFY(File(form, [&](TSubmitReturnDialog& dialog) {
            dialog.ChooseFiguresFile = [&](const QString&) { return csv; };
            Child<QPushButton>(dialog, "FileFind").click();
            QVERIFY(Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
        }));
        // The success notice must be the only prompt; any other prompt during filing would change
        // the count.
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" VAT Return Submitted"));
        QCOMPARE(prompts.prompts[0].text,
                 QStringLiteral("The VAT return was successfully submitted to HMRC."));

        QCOMPARE(
            FiledBody(vrn),
            QByteArray("{\"periodKey\": \"") + periodKey.toUtf8() +
                "\",\"vatDueSales\": 1234.50,\"vatDueAcquisitions\": -12.00,\"totalVatDue\": 1222.50,"
                "\"vatReclaimedCurrPeriod\": 100.00,\"netVatDue\": 1122.50,\"totalValueSalesExVAT\": 5000,"
                "\"totalValuePurchasesExVAT\": 1000,\"totalValueGoodsSuppliedExVAT\": 0,"
                "\"totalAcquisitionsExVAT\": 0,\"finalised\": true}");

        // The receipt with the business, and the same in the vendor's archive.
        TestSession().Store().SetClientIndex(0);
        // Index 0 is set just before this so that Client() reads the one business this test added.
        // Exactly one receipt is kept.
        QCOMPARE(TestSession().Store().Client()->SubmissionReceipts.size(), 1);
        const TJSON_ClientSubmissionReceipt stored =
            TestSession().Store().Client()->SubmissionReceipts.first();
        QCOMPARE(stored.PeriodKey, periodKey);
        QVERIFY(!stored.ReceiptID.isEmpty());
        QVERIFY(!stored.FormBundleNumber.isEmpty());
        // The archive is queried with the email and password held in the settings. Its receipt id
        // and form bundle number must match the ones stored locally.
        const TOutcome<TWWW_Receipt> fetched = QuerySubmissionReceipt(
            TestSession(), TestSession().Settings().ReadSetting(TSettingKey::Email),
            TestSession().Settings().ReadSetting(TSettingKey::Password), Q(vrn), periodKey);
        QVERIFY(fetched);
        const TWWW_Receipt& archived = fetched.Value();
        QCOMPARE(archived.receiptId, stored.ReceiptID);
        QCOMPARE(archived.formBundleNumber, stored.FormBundleNumber);

        // The obligations were fetched again: the period is fulfilled now.
        QCOMPARE(data.FulfilledObligationsDataSet->RecordCount(), fulfilledBefore + 1);
        // The filed period key must be absent from every remaining open obligation row.
        for (int i = 0; i < data.OpenObligationsDataSet->RecordCount(); ++i)
            QVERIFY(data.OpenObligationsDataSet->FieldValue(i, QStringLiteral("periodKey")) != periodKey);

        // View: the filed return as HMRC holds it, with its receipt, from the fulfilled obligations.
        int row = -1;
        // The search keeps the last row that matches. If nothing matches, row stays -1 and the
        // check below fails.
        for (int i = 0; i < data.FulfilledObligationsDataSet->RecordCount(); ++i) {
            if (data.FulfilledObligationsDataSet->FieldValue(i, QStringLiteral("periodKey")) == periodKey)
                row = i;
        }
        QVERIFY(row >= 0);
        // The current record decides which fulfilled obligation the VATView button opens.
        data.FulfilledObligationsDataSet->SetCurrentRecord(row);
        TViewedReturn viewed;
        OnModal<TViewReturnDialog>(this, [&viewed](TViewReturnDialog& dialog) {
            // The returned figures are read only after ButtonCopy becomes enabled; QTRY_VERIFY
            // keeps retrying until then.
            QTRY_VERIFY(Child<QPushButton>(dialog, "ButtonCopy").isEnabled());
            viewed = dialog.Viewed();
            Child<QPushButton>(dialog, "ButtonClose").click();
        });
        Child<QPushButton>(form, "VATView").click();
        // Figures come back formatted with thousands separators: 1234.50 shows as "1,234.50" and
        // 5000 as "5,000". Index 5 holds box 6.
        QCOMPARE(viewed.figures[0], QStringLiteral("1,234.50"));
        QCOMPARE(viewed.figures[1], QStringLiteral("-12.00"));
        QCOMPARE(viewed.figures[5], QStringLiteral("5,000"));
        QCOMPARE(viewed.receipt.receiptId, stored.ReceiptID);
    }

    void workbookWithABoxPickedInThePreview()
    {
        TestSession().Store().SetClientIndex(0);
        // Cell settings take the form "sheet|cell". Box 6 is left without a setting, so after the
        // file is chosen its label reads "Missing Sheet Name" and Submit stays disabled.
        TestSession().Store().Client()->Excel1 = QStringLiteral("Summary|B1");
        TestSession().Store().Client()->Excel4 = QStringLiteral("VAT Return|B5");
        TestSession().Store().Client()->Excel7 = QStringLiteral("VAT Return|B8");
        // The edits are written back, and the index is returned to -1, the state SetUpBusiness
        // left.
        TestSession().Store().WriteBackClient();
        TestSession().Store().SetClientIndex(-1);
        TestSession().Settings().WriteBoolSetting(TSettingKey::NoSSPreviewInfo, true);

        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        const QString periodKey = Start(form, data);
        QVERIFY(File(form, [&](TSubmitReturnDialog& dialog) {
            dialog.ChooseFiguresFile = [](const QString&) {
                return QStringLiteral(QUILLON_FIXTURES "/figures/return.xlsx");
            };
            Child<QPushButton>(dialog, "FileFind").click();
            QCOMPARE(Child<TBoxFiguresFrame>(dialog, "BoxFiguresFrame").ValueLabel(bfBox6)->text(),
                     QStringLiteral("Missing Sheet Name"));
            QVERIFY(!Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
            // Box 6 picked in the preview: right-click on B7 of "VAT Return", then "Box 6".
            OnModal<TSSPreviewDialog>(this, [](TSSPreviewDialog& preview) {
                // Tab 1 and Grid(1) both refer to the second sheet. The model index (6, 1) is
                // zero-based, so it is row 7, column B, which is B7.
                Child<QTabWidget>(preview, "Sheets").setCurrentIndex(1);
                QTableView* grid = preview.Grid(1);
                const QModelIndex b7 = grid->model()->index(6, 1);
                const QPoint centre = grid->visualRect(b7).center();
                // The right press and release go to the centre of B7. A context menu event is then
                // sent at the same point, with its global position taken from mapToGlobal.
                QTest::mousePress(grid->viewport(), Qt::RightButton, {}, centre);
                QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, centre);
                QContextMenuEvent menu(QContextMenuEvent::Mouse, centre,
                                       grid->viewport()->mapToGlobal(centre));
                QCoreApplication::sendEvent(grid->viewport(), &menu);
                // Picking by position depends on the popup's item order, so reordering its actions
                // breaks this pick. Cancel is pressed afterwards and the picked box still reaches
                // the submit window, as the checks after ViewSS show.
                Child<QMenu>(preview, "PopupMenu").actions().at(5)->trigger();
                Child<QMenu>(preview, "PopupMenu").hide();
                Child<QPushButton>(preview, "ButtonCancel").click();
            });
            Child<QPushButton>(dialog, "ViewSS").click();
            // The pick fills box 6's sheet and cell fields, and its value label then reads
            // "5,000", which enables Submit.
            QCOMPARE(Child<QComboBox>(dialog, "Box6SheetName").currentText(), QStringLiteral("VAT Return"));
            QCOMPARE(Child<QLineEdit>(dialog, "Box6Cell").text(), QStringLiteral("B7"));
            QCOMPARE(Child<TBoxFiguresFrame>(dialog, "BoxFiguresFrame").ValueLabel(bfBox6)->text(),
                     QStringLiteral("5,000"));
            QVERIFY(Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
            // A picture of the filled window for a person to look at, when asked for one.
            const QString pictures = qEnvironmentVariable("QUILLON_SCREENSHOT_DIR");
            // A screenshot is saved only when QUILLON_SCREENSHOT_DIR is set, and it fails the test
            // if the save fails.
            if (!pictures.isEmpty())
                QVERIFY(dialog.grab().save(pictures + QStringLiteral("/submit-return.png")));
        }));
        // From the workbook, 1000.00 was due and 250.00 was reclaimed, so net VAT is 1000.00 -
        // 250.00 = 750.00. Purchases are filed whole as 1250.
        QCOMPARE(
            FiledBody(vrn),
            QByteArray("{\"periodKey\": \"") + periodKey.toUtf8() +
                "\",\"vatDueSales\": 1000.00,\"vatDueAcquisitions\": 0.00,\"totalVatDue\": 1000.00,"
                "\"vatReclaimedCurrPeriod\": 250.00,\"netVatDue\": 750.00,\"totalValueSalesExVAT\": 5000,"
                "\"totalValuePurchasesExVAT\": 1250,\"totalValueGoodsSuppliedExVAT\": 0,"
                "\"totalAcquisitionsExVAT\": 0,\"finalised\": true}");
        // The settings, the picked one too, are kept with the business.
        TestSession().Store().SetClientIndex(0);
        // The picked box is stored in the same "sheet|cell" form as the others, and the existing
        // Excel1 setting is left as it was.
        QCOMPARE(TestSession().Store().Client()->Excel6, QStringLiteral("VAT Return|B7"));
        QCOMPARE(TestSession().Store().Client()->Excel1, QStringLiteral("Summary|B1"));
    }

    void nilReturn()
    {
        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        const QString periodKey = Start(form, data);
        // Ticking NilVATReturn is all the filling done, so every box is filed as zero with no
        // figures file.
        QVERIFY(File(form,
                     [](TSubmitReturnDialog& dialog) { Child<QCheckBox>(dialog, "NilVATReturn").click(); }));
        QCOMPARE(FiledBody(vrn),
                 QByteArray("{\"periodKey\": \"") + periodKey.toUtf8() +
                     "\",\"vatDueSales\": 0.00,\"vatDueAcquisitions\": 0.00,\"totalVatDue\": 0.00,"
                     "\"vatReclaimedCurrPeriod\": 0.00,\"netVatDue\": 0.00,\"totalValueSalesExVAT\": 0,"
                     "\"totalValuePurchasesExVAT\": 0,\"totalValueGoodsSuppliedExVAT\": 0,"
                     "\"totalAcquisitionsExVAT\": 0,\"finalised\": true}");
        // Only the last prompt is checked, so any prompts before it do not fail this test.
        QCOMPARE(prompts.prompts.last().caption, QStringLiteral(" VAT Return Submitted"));
    }

    void rejectedReturnKeepsTheWindowAndStoresNothing_data()
    {
        // A 400 or 403 with an error body is expected to raise an "unhandledError" prompt. A 503
        // with an empty body is expected to raise an "information" prompt.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("kind");
        QTest::newRow("invalid") << 400
                                 << QStringLiteral(
                                        R"({"code":"INVALID_REQUEST","message":"Invalid request"})")
                                 << QStringLiteral("unhandledError");
        QTest::newRow("forbidden") << 403
                                   << QStringLiteral(R"({"code":"DUPLICATE_SUBMISSION","message":"Already"})")
                                   << QStringLiteral("unhandledError");
        QTest::newRow("unavailable") << 503 << QString() << QStringLiteral("information");
    }

    void rejectedReturnKeepsTheWindowAndStoresNothing()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, kind);
        // The override makes the sandbox answer any POST whose path ends in "/returns" with this
        // row's status and body.
        sandbox::TSandboxOverride rule;
        rule.method = "POST";
        rule.pathRegex = "/returns$";
        rule.status = status;
        rule.body = body.toStdString();
        TestSandboxService().AddOverride(rule);

        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        // An empty key would mean no open obligation was fetched, so there would be nothing to
        // file.
        QVERIFY(!Start(form, data).isEmpty());
        const int open = data.OpenObligationsDataSet->RecordCount();
        // File returns false here because the submit window was still open after Submit.
        QVERIFY(!File(form,
                      [](TSubmitReturnDialog& dialog) { Child<QCheckBox>(dialog, "NilVATReturn").click(); }));
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].kind, kind);
        if (kind == QLatin1String("unhandledError"))
            QCOMPARE(prompts.prompts[0].data.value(QStringLiteral("calledFrom")).toString(),
                     QStringLiteral("MTD Submit Return"));
        TestSession().Store().SetClientIndex(0);
        // After a rejection no receipt is kept, and the open obligation count is unchanged.
        QVERIFY(TestSession().Store().Client()->SubmissionReceipts.isEmpty());
        QCOMPARE(data.OpenObligationsDataSet->RecordCount(), open);
    }
};

// The Q_OBJECT class is declared in this .cpp, so its moc output is included at the end.
QUILLON_QTEST_MAIN(FilingFlowTest)
#include "FilingFlowTest.moc"
