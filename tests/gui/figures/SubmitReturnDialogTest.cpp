// The submit-return window and its declaration through the real windows, without filing: files
// found, dropped and reloaded, nil returns, the settings kept on closing, and bad input.
#include "gui/figures/SubmitReturnDialog.h"

#include "PackageBuilder.h"
#include "app/Global.h"
#include "app/Settings.h"
#include "gui/figures/BoxFiguresFrame.h"
#include "gui/figures/LegendBox.h"
#include "gui/figures/SubmitReturnDeclarationDialog.h"
#include "platform/SafeFile.h"
#include "records/ClientIO.h"
#include "support/Files.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/WindowChildren.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Fixture workbook used by several tests. It has three sheets, since every sheet list shows three
// entries after Find. Its figures give box 1 as 1,000.00, box 4 as 250.00 and box 6 as 5,000.
const QString kReturnXlsx = QStringLiteral(QUILLON_FIXTURES "/figures/return.xlsx");

// A business of its own, selected, with the settings of a return from two sheets.
void SelectBusiness(const QString& agent = {})
{
    // Runs before the business is added, so the store that the dialog reads is set up only by this
    // function.
    ResetProgramState();
    TJSON_Client business;
    business.SearchRef = QStringLiteral("Figures Ltd");
    business.Vrn = QStringLiteral("123456789");
    business.AgentRef = agent;
    // Quoted, comma-separated address lines. The heading check in headingAndStartingState expects
    // "Figures Ltd, 1 High Street", so the third quoted field is left out of the heading.
    business.Address = QStringLiteral("\"Figures Ltd\",\"1 High Street\",\"UserId: 123\"");
    // Each ExcelN setting is "sheet|cell" for box N. Boxes 2, 3, 5, 8 and 9 are left unset, which
    // matches the start message: zero for 2, 8 and 9, and boxes 3 and 5 calculated. An unset box
    // is saved back as "|", as barNeverTypedAndSettingsKeptOnClosing shows for Excel2.
    business.Excel1 = QStringLiteral("Summary|B1");
    business.Excel4 = QStringLiteral("VAT Return|B5");
    business.Excel6 = QStringLiteral("VAT Return|B7");
    business.Excel7 = QStringLiteral("VAT Return|B8");
    // AddClient returns the new client's index, and selecting it makes this business the one the
    // dialog opens on.
    TestSession().Store().SetClientIndex(TestSession().Store().AddClient(business));
}

// Reporting period for every dialog in this file: period key, then start and end in ISO form. The
// window shows them day first, so 2024-01-01 appears as 01/01/2024.
const TObligationToFile kObligation{QStringLiteral("24A1"), QStringLiteral("2024-01-01"),
                                    QStringLiteral("2024-03-31")};

} // namespace

// A Qt Test object: each private slot is run as a test function, and init runs before each one.
// Every dialog is given a null parent and the shared TestSession.
class SubmitReturnDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts from a freshly selected business with no agent, so no settings saved by an
    // earlier test carry over.
    void init() { SelectBusiness(); }

    void headingAndStartingState()
    {
        // Collects the prompts the dialog raises, so tests can check how many there were and their
        // caption, text and kind. This test expects none.
        TScriptedPrompts prompts;
        TSubmitReturnDialog dialog(TestSession(), nullptr, kObligation);
        QCOMPARE(dialog.windowTitle(), QStringLiteral(" Submit VAT Return"));
        // 884 x 671, wider or taller only where this system's fonts need it to show every row
        // whole, with every control given the room it asks for.
        QVERIFY(dialog.width() >= 884);
        // Whatever the fonts, the window must be at least as wide as its own minimum size hint.
        QVERIFY(dialog.minimumSizeHint().width() <= dialog.width());
        QVERIFY(dialog.height() >= 671);
        // The height is 671 unless the layout needs more at the window's actual width. In that
        // case the height is exactly what heightForWidth reports.
        QCOMPARE(dialog.height(), std::max(671, dialog.heightForWidth(dialog.width())));
        // The address starts with the name: it is the heading, without the sign-in line.
        QCOMPARE(Child<QLabel>(dialog, "ClientLabel").text(), QStringLiteral("Figures Ltd, 1 High Street"));
        QCOMPARE(Child<QLabel>(dialog, "VRN").text(), QStringLiteral("VAT Registration Number: 123456789"));
        QCOMPARE(Child<QLabel>(dialog, "PeriodFrom").text(), QStringLiteral("01/01/2024"));
        QCOMPARE(Child<QLabel>(dialog, "PeriodTo").text(), QStringLiteral("31/03/2024"));
        QCOMPARE(Child<QComboBox>(dialog, "Box1SheetName").currentText(), QStringLiteral("Summary"));
        QCOMPARE(Child<QLineEdit>(dialog, "Box4Cell").text(), QStringLiteral("B5"));
        // Submit and the sheet/cell settings stay disabled until figures are loaded. Finding a
        // workbook enables both in workbookFoundImportsFromItsSettings.
        QVERIFY(!Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
        QVERIFY(!Child<QGroupBox>(dialog, "SettingsGroupBox").isEnabled());
        QVERIFY(Child<QPushButton>(dialog, "FileFind").isDefault());
        // Find is the default button and the first focus.
        dialog.show();
        dialog.activateWindow();
        // Focus only settles once the window is really active, so the test waits before reading
        // focusWidget.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), &Child<QPushButton>(dialog, "FileFind"));
        QCOMPARE(Child<QLabel>(dialog, "UserMessage").text(),
                 QStringLiteral("Leave the Sheet Name and Cell settings blank to apply zero to box 2, 8 and "
                                "9,\nand calculate box 3 and 5."));
        QVERIFY(prompts.prompts.isEmpty());
    }

    void workbookFoundImportsFromItsSettings()
    {
        TScriptedPrompts prompts;
        TSubmitReturnDialog dialog(TestSession(), nullptr, kObligation);
        const TBoxFiguresFrame& frame = Child<TBoxFiguresFrame>(dialog, "BoxFiguresFrame");
        // Replaces the file window: Find receives the fixture path, and the argument is ignored.
        dialog.ChooseFiguresFile = [](const QString&) { return kReturnXlsx; };
        Child<QPushButton>(dialog, "FileFind").click();
        QCOMPARE(Child<QLineEdit>(dialog, "FileName").text(), kReturnXlsx);
        QVERIFY(Child<QGroupBox>(dialog, "SettingsGroupBox").isEnabled());
        // Box 5's list holds the three sheets of the workbook.
        QCOMPARE(Child<QComboBox>(dialog, "Box5SheetName").count(), 3); // the workbook's sheets in every list
        QVERIFY(Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
        // Boxes 1 to 5 show two decimals and boxes 6 to 9 show whole numbers. The values agree
        // with box 3 = 1,000.00 + 0.00 and box 5 = 1,000.00 − 250.00. Boxes 2, 8 and 9 have no
        // cell setting and read 0.
        const QStringList shown = {"1,000.00", "0.00",  "1,000.00", "250.00", "750.00",
                                   "5,000",    "1,250", "0",        "0"};
        for (int n = 1; n <= kBoxCount; ++n)
            QCOMPARE(frame.ValueLabel(BoxOfNumber(n))->text(), shown[n - 1]);
        // Boxes 2, 8, 9 assumed zero and 3, 5 calculated: warnings, in the legend.
        QCOMPARE(Child<TLegendBox>(dialog, "InfoPaintBox").LineTexts(),
                 QStringList({"Orange boxes are warnings.",
                              "Place your mouse cursor over a box figure for an explanation."}));
        // The folder of the found file is remembered, with a trailing slash.
        QCOMPARE(TestSession().Settings().ReadSetting(TSettingKey::ImportDirectory),
                 QFileInfo(kReturnXlsx).absolutePath() + "/");
        QVERIFY(prompts.prompts.isEmpty());

        // The message line follows the box row under the mouse.
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Enter and Leave are sent straight to box 2's value label instead of moving the real
        // mouse.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(frame.ValueLabel(bfBox2), &enter);
        QVERIFY(!frame.Figures().BoxHint(bfBox2).isEmpty());
        // The hint is shown in the message line with each carriage return turned into a line
        // break.
        QCOMPARE(Child<QLabel>(dialog, "UserMessage").text(),
                 QString(frame.Figures().BoxHint(bfBox2)).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(frame.ValueLabel(bfBox2), &leave);
        // After Leave, the line returns to the default message.
        QVERIFY(
            Child<QLabel>(dialog, "UserMessage").text().startsWith(QStringLiteral("Leave the Sheet Name")));

        // Duplicate Sheet Names: a sheet typed for box 4 becomes every box's sheet.
        Child<QCheckBox>(dialog, "DuplicateSheetNames").setChecked(true);
        // setText alone does not emit textEdited in Qt, so the test emits it by hand, as typing
        // would.
        Child<QComboBox>(dialog, "Box4SheetName").lineEdit()->setText(QStringLiteral("VAT Return"));
        emit Child<QComboBox>(dialog, "Box4SheetName").lineEdit()->textEdited(QStringLiteral("VAT Return"));
        for (int n = 1; n <= kBoxCount; ++n)
            QCOMPARE(Child<QComboBox>(dialog, QStringLiteral("Box%1SheetName").arg(n)).currentText(),
                     QStringLiteral("VAT Return"));
        // Every box now reads the "VAT Return" sheet, and its B1 holds a title rather than a
        // number. That text is shown as is and keeps Submit disabled.
        QCOMPARE(frame.ValueLabel(bfBox1)->text(),
                 QStringLiteral("Figure")); // B1's title
        QVERIFY(!Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
    }

    // Each sheet-name list drops down as wide as the longest sheet name of the workbook.
    void sheetNameListsWidenForLongNames()
    {
        TScriptedPrompts prompts;
        const QString longName = QStringLiteral("Quarterly VAT Return Summary 24");
        // One row with A1 = 1, used for both sheets; only the sheet names matter here.
        const QByteArray sheet = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
        const QString book = WriteFileIn(TestRoot(), QStringLiteral("long-names.xlsx"),
                                         XlsxWithSheets({{QStringLiteral("Sum"), sheet}, {longName, sheet}}));
        TSubmitReturnDialog dialog(TestSession(), nullptr, kObligation);
        dialog.ChooseFiguresFile = [&book](const QString&) { return book; };
        // Shown before Find so the combo boxes have laid-out widths to compare.
        dialog.show();
        Child<QPushButton>(dialog, "FileFind").click();
        for (int n = 1; n <= kBoxCount; ++n) {
            auto& combo = Child<QComboBox>(dialog, QStringLiteral("Box%1SheetName").arg(n));
            QCOMPARE(combo.count(), 2);
            // Text width of the long name plus a five-pixel margin.
            const int needed = combo.fontMetrics().horizontalAdvance(longName) + 5;
            // Confirms the combo box itself did not grow, so only the popup is widened.
            QVERIFY2(combo.width() < needed, "the box itself is narrower than the name");
            combo.showPopup();
            QVERIFY2(combo.view()->width() >= needed, qPrintable(combo.objectName()));
            combo.hidePopup();
        }
    }

    void filesOfOtherKindsAndFilesThatGoAway()
    {
        TScriptedPrompts prompts;
        TSubmitReturnDialog dialog(TestSession(), nullptr, kObligation);
        const TBoxFiguresFrame& frame = Child<TBoxFiguresFrame>(dialog, "BoxFiguresFrame");
        // Nine lines, one figure per box in box order. The settings group stays disabled for a
        // csv, which has no sheets or cells.
        const QString csv =
            WriteFileIn(TestRoot(), QStringLiteral("figures.csv"), "100\n0\n100\n20\n80\n500\n100\n0\n0\n");
        const QString docx = WriteFileIn(TestRoot(), QStringLiteral("letter.docx"), "not figures");
        QString chosen = csv;
        dialog.ChooseFiguresFile = [&chosen](const QString&) { return chosen; };
        Child<QPushButton>(dialog, "FileFind").click();
        QVERIFY(Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
        QVERIFY(!Child<QGroupBox>(dialog, "SettingsGroupBox").isEnabled());

        // Another kind of file: the invalid-file window, and the old file stays.
        chosen = docx;
        Child<QPushButton>(dialog, "FileFind").click();
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Invalid File"));
        QCOMPARE(prompts.prompts[0].text,
                 QStringLiteral("Quillon supports files with the xls, xlsm, xlsx and csv extension."));
        QCOMPARE(Child<QLineEdit>(dialog, "FileName").text(), csv);

        // The same file again, changed since: read afresh.
        QVERIFY(
            !WriteFileIn(TestRoot(), QStringLiteral("figures.csv"), "100\n0\n100\n20\n80\n500\nabc\n0\n0\n")
                 .isEmpty());
        // Names the same csv with its file name in upper case and the test root unchanged. The box
        // 7 check below shows that the new contents were read.
        chosen = csv.toUpper().replace(TestRoot().toUpper(), TestRoot());
        Child<QPushButton>(dialog, "FileFind").click();
        // The non-numeric "abc" is shown as typed in the file and disables Submit.
        QCOMPARE(frame.ValueLabel(bfBox7)->text(), QStringLiteral("abc"));
        QVERIFY(!Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());

        // Gone between Find and Reload: its error, empty boxes, no Submit.
        QVERIFY(
            !WriteFileIn(TestRoot(), QStringLiteral("figures.csv"), "100\n0\n100\n20\n80\n500\n100\n0\n0\n")
                 .isEmpty());
        // FileImport reads the named file again. The csv was rewritten with valid figures, so
        // Submit is enabled again.
        Child<QToolButton>(dialog, "FileImport").click();
        QVERIFY(Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
        QFile::remove(csv);
        Child<QToolButton>(dialog, "FileImport").click();
        QVERIFY(!Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
        // After the failed reload the boxes are emptied, not left at the last good figures.
        QCOMPARE(frame.ValueLabel(bfBox1)->text(), QString());

        // A workbook damaged after its sheets were listed: the import's error, Submit disabled.
        const QString book = TestRoot() + QStringLiteral("/damaged.xlsx");
        // Removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(book);
        QVERIFY(QFile::copy(kReturnXlsx, book));
        chosen = book;
        Child<QPushButton>(dialog, "FileFind").click();
        QVERIFY(Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
        // Prompt count before the reload, so that only prompts raised by the damaged import are
        // counted.
        const int before = static_cast<int>(prompts.prompts.size());
        // Overwrites the copied workbook with a short header and text, no longer a readable
        // workbook.
        QVERIFY(!WriteFileIn(TestRoot(), QStringLiteral("damaged.xlsx"), "PK\x03\x04 broken").isEmpty());
        Child<QToolButton>(dialog, "FileImport").click();
        QVERIFY(!Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
        QVERIFY(prompts.prompts.size() > before);
        QCOMPARE(prompts.prompts.last().kind, QStringLiteral("error"));
    }

    // Files let go over the window or over the file box (which takes typed text) go through the
    // window's rule alike, with the types a file manager offers: a list of addresses and plain text.
    void droppedFilesUseOnlyTheFirstAndNeverAFolder_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("taken");
        // An empty target means the drop goes to the window itself. "FileName" sends it to the
        // file line edit.
        for (const QString& target : {QString(), QStringLiteral("FileName")}) {
            const QByteArray on = target.isEmpty() ? QByteArray("window") : target.toLatin1();
            // folder.csv is made as a directory, so the first entry is refused despite its csv
            // extension. The valid drop.csv after it is not taken either.
            QTest::addRow("%s: a folder first", on.constData())
                << target << QStringList{"folder.csv", "drop.csv"} << QString();
            // kReturnXlsx is already absolute and is used as it stands; only the first file is
            // taken.
            QTest::addRow("%s: first of two files", on.constData())
                << target << QStringList{"drop.csv", kReturnXlsx} << QStringLiteral("drop.csv");
            QTest::addRow("%s: another kind", on.constData())
                << target << QStringList{"letter.docx"} << QString();
        }
    }

    void droppedFilesUseOnlyTheFirstAndNeverAFolder()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, files);
        QFETCH(QString, taken);
        TScriptedPrompts prompts;
        TSubmitReturnDialog dialog(TestSession(), nullptr, kObligation);
        dialog.show(); // takes drops once shown
        QVERIFY(
            !WriteFileIn(TestRoot(), QStringLiteral("drop.csv"), "1\n0\n1\n0\n1\n1\n1\n0\n0\n").isEmpty());
        QVERIFY(!WriteFileIn(TestRoot(), QStringLiteral("letter.docx"), "not figures").isEmpty());
        // A directory whose name ends in .csv, used by the "a folder first" rows.
        QDir().mkpath(TestRoot() + QStringLiteral("/folder.csv"));
        QList<QUrl> urls;
        QStringList paths;
        for (const QString& file : files) {
            // Relative names from the data rows are placed under the test root.
            paths << (QFileInfo(file).isAbsolute() ? file : TestRoot() + QLatin1Char('/') + file);
            urls << QUrl::fromLocalFile(paths.last());
        }
        QMimeData data;
        data.setUrls(urls);
        // Carries the same files both as URLs and as newline-joined text.
        data.setText(paths.join(QLatin1Char('\n')));
        QWidget* over = target.isEmpty() ? static_cast<QWidget*>(&dialog) : &Child<QWidget>(dialog, target);
        // As a desktop delivers it: the drag enters, then the files are let go.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(over, &enter);
        // The drag must be accepted on entry, as a desktop only delivers the drop after that.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(over, &drop);

        QCOMPARE(Child<QLineEdit>(dialog, "FileName").text(),
                 taken.isEmpty() ? QString() : TestRoot() + QLatin1Char('/') + taken);
        // A refused drop raises exactly one prompt, the Invalid File window; a taken file raises
        // none.
        QCOMPARE(prompts.prompts.size(), taken.isEmpty() ? 1 : 0);
        if (taken.isEmpty())
            QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Invalid File"));
        // Submit is enabled only when a dropped file was taken and imported.
        QCOMPARE(Child<QPushButton>(dialog, "ButtonSubmit").isEnabled(), !taken.isEmpty());
    }

    void nilReturnDisablesTheFileAndUntickingReimports()
    {
        TScriptedPrompts prompts;
        TSubmitReturnDialog dialog(TestSession(), nullptr, kObligation);
        const TBoxFiguresFrame& frame = Child<TBoxFiguresFrame>(dialog, "BoxFiguresFrame");
        // The file name is set without importing, so no figures exist before the nil tick.
        Child<QLineEdit>(dialog, "FileName").setText(kReturnXlsx);
        Child<QCheckBox>(dialog, "NilVATReturn").click();
        QVERIFY(Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
        // With Nil ticked, the file controls, the settings and drops are all off.
        for (const char* control : {"FileName", "FileFind", "FileImport", "SettingsGroupBox"})
            QVERIFY(!Child<QWidget>(dialog, control).isEnabled());
        QVERIFY(!dialog.acceptDrops());
        // Nil fills every box with zero; box 6 shows 0.
        QCOMPARE(frame.ValueLabel(bfBox6)->text(), QStringLiteral("0"));
        Child<QCheckBox>(dialog, "NilVATReturn").click();
        QVERIFY(Child<QGroupBox>(dialog, "SettingsGroupBox").isEnabled());
        // Unticking imports the named workbook, so box 6 becomes 5,000 from the file.
        QCOMPARE(frame.ValueLabel(bfBox6)->text(), QStringLiteral("5,000"));
    }

    void barNeverTypedAndSettingsKeptOnClosing()
    {
        // Kept for both dialogs so the later error prompt can be checked.
        TScriptedPrompts prompts;
        {
            // Scoped so this dialog is destroyed before the saved settings are read back.
            TSubmitReturnDialog dialog(TestSession(), nullptr, kObligation);
            Child<QLineEdit>(dialog, "FileName").setText(kReturnXlsx);
            dialog.show();
            // The bar is dropped and the letter upper-cased, giving "B9". The bar would otherwise
            // clash with the "sheet|cell" form of the stored setting.
            QTest::keyClicks(&Child<QLineEdit>(dialog, "Box9Cell"), QStringLiteral("b|9"));
            QCOMPARE(Child<QLineEdit>(dialog, "Box9Cell").text(), QStringLiteral("B9"));
            Child<QComboBox>(dialog, "Box9SheetName").setEditText(QStringLiteral("VAT Return"));
            // Closing writes the sheet and cell settings into the business.
            Child<QPushButton>(dialog, "ButtonClose").click();
            QVERIFY(!dialog.isVisible());
        }
        // Selects the current business again before its settings are read back from the store.
        TestSession().Store().SetClientIndex(TestSession().Store().ClientIndex());
        QCOMPARE(TestSession().Store().Client()->Excel9, QStringLiteral("VAT Return|B9"));
        // Box 2 was never set, so it is saved with an empty sheet and cell.
        QCOMPARE(TestSession().Store().Client()->Excel2, QStringLiteral("|"));

        // A business file that cannot be written keeps the window open.
        TSubmitReturnDialog dialog(TestSession(), nullptr, kObligation);
        dialog.show();
        const QString saved = TestSession().DataFolder();
        // Points the data folder at a folder that does not exist, so saving on Close fails with an
        // error prompt.
        TestSession().SetDataFolder(TestSession().DataFolder() + QStringLiteral("/gone"));
        Child<QPushButton>(dialog, "ButtonClose").click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(prompts.prompts.last().kind, QStringLiteral("error"));
        // Restoring the folder lets the next Close save and hide the window.
        TestSession().SetDataFolder(saved);
        Child<QPushButton>(dialog, "ButtonClose").click();
        QVERIFY(!dialog.isVisible());
    }

    void declaration_data()
    {
        QTest::addColumn<bool>("warnings");
        QTest::addColumn<bool>("nil");
        QTest::addColumn<bool>("agent");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("declaration");
        const QString calculated =
            QStringLiteral("You have opted for certain box values to be calculated and/or not "
                           "used (set to zero). Please ensure this decision is correct before "
                           "submitting the VAT return.");
        const QString legal = QStringLiteral("When you submit this VAT information you are making a legal "
                                             "declaration that the information is true and complete. A false "
                                             "declaration can result in prosecution.");
        QTest::newRow("no warnings") << false << false << false << QString() << legal;
        QTest::newRow("warnings") << true << false << false << calculated << legal;
        // A nil return replaces the calculated-boxes warning with the nil one. Acting as an agent
        // replaces the legal declaration with the client-approval text.
        QTest::newRow("nil return, agent")
            << true << true << true
            << QStringLiteral(
                   "All box figures are assumed to be zero because Nil VAT Return is selected (ticked). "
                   "Please ensure this decision is correct before submitting the VAT return.")
            << QStringLiteral(
                   "I confirm that my client has received a copy of the information contained in this "
                   "return and approved the information as being correct and complete to the best of "
                   "their knowledge and belief.");
    }

    void declaration()
    {
        QFETCH(bool, warnings);
        QFETCH(bool, nil);
        QFETCH(bool, agent);
        QFETCH(QString, warning);
        QFETCH(QString, declaration);
        TScriptedPrompts prompts;
        // A dialog with no warning box, used only as the height baseline.
        TSubmitReturnDeclarationDialog without(nullptr, false, false, false);
        TSubmitReturnDeclarationDialog dialog(nullptr, warnings, nil, agent);
        QCOMPARE(dialog.windowTitle(), QStringLiteral(" Submission"));
        // isVisibleTo checks the warning box's own visibility before the dialog is shown.
        QCOMPARE(Child<QGroupBox>(dialog, "WarningGroupBox").isVisibleTo(&dialog), warnings);
        if (warnings) {
            QCOMPARE(Child<QLabel>(dialog, "WarningLabel").text(), warning);
            // The warning box makes the dialog taller than the one without it.
            QVERIFY(dialog.height() > without.height());
        }
        QCOMPARE(Child<QLabel>(dialog, "DeclarationLabel").text(), declaration);
        dialog.show();
        QVERIFY(!Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
        // PaintBox1 carries the hint and sits exactly over the disabled Submit button.
        QCOMPARE(Child<QWidget>(dialog, "PaintBox1").toolTip(),
                 QStringLiteral("Tick the checkbox to enable submission."));
        QCOMPARE(Child<QWidget>(dialog, "PaintBox1").geometry(),
                 Child<QPushButton>(dialog, "ButtonSubmit").geometry());
        // Closing with OK unticked is refused with a word; Cancel always closes.
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Confirm Submission"));
        QCOMPARE(
            prompts.prompts[0].text,
            QStringLiteral("To continue the submission, click the check box to confirm your understanding."));
        // Ticking enables Submit and hides the overlay, so Submit can then be clicked.
        Child<QCheckBox>(dialog, "DeclarationCheckBox").click();
        QVERIFY(Child<QPushButton>(dialog, "ButtonSubmit").isEnabled());
        QVERIFY(!Child<QWidget>(dialog, "PaintBox1").isVisible());
        Child<QPushButton>(dialog, "ButtonSubmit").click();
        // Submit closes the dialog with Accepted.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }
};

// The Q_OBJECT class is declared in this .cpp file, so its moc output is included after the test
// main.
QUILLON_QTEST_MAIN(SubmitReturnDialogTest)
#include "SubmitReturnDialogTest.moc"
