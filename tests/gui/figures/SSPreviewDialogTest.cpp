/*
 * Tests the spreadsheet preview window. Preview reads a workbook into one tab per sheet, and each
 * grid gets its model only when its tab is first shown. A right-click menu of nine box entries
 * hands the box, sheet name and cell reference to the callback given at construction. Painting,
 * header style and selection are checked by grabbing pixels. Whether an instructions window opens
 * at startup follows the NoSSPreviewInfo setting, which init turns on so other tests never see
 * that window. An unreadable workbook or first sheet throws from Preview, while a damaged later
 * sheet raises an error prompt when its tab is chosen.
 */
#include "gui/figures/SSPreviewDialog.h"

#include "PackageBuilder.h"
#include "app/Settings.h"
#include "app/WindowMessages.h"
#include "base/Error.h"
#include "figures/SheetPreview.h"
#include "gui/figures/SSPreviewInfoDialog.h"
#include "gui/figures/SheetCellDelegate.h"
#include "support/Files.h"
#include "support/ModalWindows.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/WindowChildren.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// The shared workbook; the tests expect it to have the sheets Summary, VAT Return and Empty.
const QString kWorkbook = QStringLiteral(QUILLON_SPREADSHEET_FIXTURES "/figures.xlsx");

// One call of the owner's callback, as recorded by the right-click test.
struct TPick
{
    int box = 0;
    QString sheet;
    QString cell;
};

QModelIndex At(QTableView* grid, const QString& reference)
{
    // The first test expects header 1 to read "B" and row header 11 to read "12", so "B12" must
    // land at row 11, column 1.
    int row = 0;
    int column = 0;
    ParseCellReference(reference, row, column);
    return grid->model()->index(row, column);
}

// The horizontal extent of the text drawn in a cell: first and last column with dark pixels.
std::pair<int, int> Ink(QTableView* grid, const QModelIndex& cell)
{
    // Grabs only the cell's rectangle from the viewport and scans it column by column, stopping
    // each column at its first pixel darker than grey 100.
    const QImage image = grid->viewport()->grab(grid->visualRect(cell)).toImage();
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 100) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    // Returns the blank width on each side: a 100 px cell inked from x 4 to x 60 gives {4, 39}. A
    // cell with no dark pixel gives {-1, 100}.
    return {first, image.width() - 1 - last};
}

} // namespace

class SSPreviewDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FreshDataFolder();
        // Instructions off by default, so only the tests that turn them on see that window.
        TestSession().Settings().WriteBoolSetting(TSettingKey::NoSSPreviewInfo, true);
    }

    void pagesLoadTheirSheetWhenFirstShown()
    {
        TSSPreviewDialog dialog(TestSession(), nullptr, [](int, const QString&, const QString&) {});
        // Before Preview the title is a placeholder, and Close is the default button.
        QCOMPARE(dialog.windowTitle(), QStringLiteral(" Preview"));
        QCOMPARE(dialog.size(), QSize(564, 441));
        QCOMPARE(Child<QPushButton>(dialog, "ButtonCancel").text(), QStringLiteral("Close"));
        QVERIFY(Child<QPushButton>(dialog, "ButtonCancel").isDefault());
        QCOMPARE(Child<QPushButton>(dialog, "ButtonCancel").toolTip(), QStringLiteral("Closes the window."));

        dialog.Preview(kWorkbook);
        // The title is two spaces and then the path; each tab name is padded with one space on
        // each side.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("  ") + kWorkbook);
        QCOMPARE(Child<QTabWidget>(dialog, "Sheets").tabPosition(), QTabWidget::South);
        QCOMPARE(Child<QTabWidget>(dialog, "Sheets").count(), 3);
        QCOMPARE(Child<QTabWidget>(dialog, "Sheets").tabText(0), QStringLiteral(" Summary "));
        QCOMPARE(Child<QTabWidget>(dialog, "Sheets").tabText(1), QStringLiteral(" VAT Return "));
        QCOMPARE(Child<QTabWidget>(dialog, "Sheets").tabText(2), QStringLiteral(" Empty "));
        // Only the first page loads its sheet during Preview; the others stay without a model
        // until chosen.
        QVERIFY(dialog.Grid(0)->model());
        QVERIFY(!dialog.Grid(1)->model());
        QVERIFY(!dialog.Grid(2)->model());
        QCOMPARE(dialog.Grid(0)->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("B"));
        QCOMPARE(dialog.Grid(0)->model()->headerData(11, Qt::Vertical).toString(), QStringLiteral("12"));

        // Choosing page 2 loads that page only; page 1 still has no model.
        Child<QTabWidget>(dialog, "Sheets").setCurrentIndex(2);
        QAbstractItemModel* empty = dialog.Grid(2)->model();
        QVERIFY(empty);
        QCOMPARE(qobject_cast<TSheetModel*>(empty)->SheetName(), QStringLiteral("Empty"));
        QVERIFY(!dialog.Grid(1)->model());
        // Leaving and coming back keeps the same model pointer, so a page is loaded at most once.
        Child<QTabWidget>(dialog, "Sheets").setCurrentIndex(0);
        Child<QTabWidget>(dialog, "Sheets").setCurrentIndex(2);
        QCOMPARE(dialog.Grid(2)->model(), empty);
    }

    void rightClickAndABoxHandTheCellToTheOwner_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("Summary B12, box 6") << 0 << "B12" << 6 << "Summary";
        QTest::newRow("VAT Return A2, box 1") << 1 << "A2" << 1 << "VAT Return";
        QTest::newRow("Summary Z90, box 9") << 0 << "Z90" << 9 << "Summary";
    }

    void rightClickAndABoxHandTheCellToTheOwner()
    {
        QFETCH(int, page);
        QFETCH(QString, cell);
        QFETCH(int, box);
        QFETCH(QString, sheet);
        QList<TPick> picks;
        TSSPreviewDialog dialog(TestSession(), nullptr,
                                [&picks](int ABox, const QString& ASheetName, const QString& ACellRef) {
                                    picks.append({ABox, ASheetName, ACellRef});
                                });
        dialog.Preview(kWorkbook);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Child<QTabWidget>(dialog, "Sheets").setCurrentIndex(page);
        QTableView* grid = dialog.Grid(page);
        const QModelIndex target = At(grid, cell);
        // Scrolled first so the cell's centre lies inside the viewport, as the next check demands;
        // Z90 tests a cell far from the top left.
        grid->scrollTo(target);
        const QPoint centre = grid->visualRect(target).center();
        QVERIFY(grid->viewport()->rect().contains(centre));

        // The press and release select the cell; the menu itself is opened by sending the context
        // menu event directly.
        QTest::mousePress(grid->viewport(), Qt::RightButton, {}, centre);
        QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, centre);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, centre, grid->viewport()->mapToGlobal(centre));
        QCoreApplication::sendEvent(grid->viewport(), &menuEvent);
        QCOMPARE(grid->currentIndex(), target);
        QCOMPARE(grid->selectionModel()->selectedIndexes(), QModelIndexList{target});
        QVERIFY(Child<QMenu>(dialog, "PopupMenu").isVisible());
        QCOMPARE(Child<QMenu>(dialog, "PopupMenu").actions().size(), 9);
        // The nine entries run Box 1 to Box 9 in order, so entry box - 1 belongs to that box.
        QAction* item = Child<QMenu>(dialog, "PopupMenu").actions().at(box - 1);
        QCOMPARE(item->text(), QStringLiteral("Box %1").arg(box));
        item->trigger();
        Child<QMenu>(dialog, "PopupMenu").hide();

        // Exactly one pick, with the sheet name without its tab padding and the reference as
        // typed.
        QCOMPARE(picks.size(), 1);
        QCOMPARE(picks[0].box, box);
        QCOMPARE(picks[0].sheet, sheet);
        QCOMPARE(picks[0].cell, cell);
    }

    void cellsArePlacedAsTheSpreadsheetPlacesThem()
    {
        TSSPreviewDialog dialog(TestSession(), nullptr, [](int, const QString&, const QString&) {});
        dialog.Preview(kWorkbook);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTableView* grid = dialog.Grid(0);
        const int margin = TSheetCellDelegate::kSideMargin;

        // "Sales" starts within two pixels of the side margin, so text is left-aligned.
        const auto [textLeft, textRight] = Ink(grid, At(grid, QStringLiteral("A2"))); // "Sales"
        QVERIFY2(textLeft >= margin && textLeft <= margin + 2, qPrintable(QString::number(textLeft)));
        QVERIFY(textRight > textLeft);
        // The number's right gap is within three pixels of the margin and its left gap is wider,
        // so numbers are right-aligned.
        const auto [numberLeft, numberRight] = Ink(grid, At(grid, QStringLiteral("B8"))); // 1234.5
        QVERIFY2(numberRight >= margin && numberRight <= margin + 3,
                 qPrintable(QString::number(numberRight)));
        QVERIFY(numberLeft > numberRight);
        // Both gaps of TRUE are within 2 px of each other, so it is centred.
        const auto [trueLeft, trueRight] = Ink(grid, At(grid, QStringLiteral("B11"))); // TRUE
        QVERIFY2(qAbs(trueLeft - trueRight) <= 2,
                 qPrintable(QStringLiteral("%1 %2").arg(trueLeft).arg(trueRight)));

        // The current cell (A1 at first) in the selection colour.
        const QImage selected =
            grid->viewport()->grab(grid->visualRect(At(grid, QStringLiteral("A1")))).toImage();
        // Sampled near the top right corner of A1, which is current when the grid opens.
        QCOMPARE(QColor(selected.pixel(selected.width() - 2, 1)), QColor(107, 189, 185));
        // Headers in the program's grey, in a plain font; columns can be widened.
        QCOMPARE(grid->horizontalHeader()->palette().color(QPalette::Button), QColor(0xD6, 0xD6, 0xD6));
        QVERIFY(!grid->horizontalHeader()->font().bold());
        QCOMPARE(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(grid->selectionMode(), QAbstractItemView::SingleSelection);
    }

    void instructionsShownUntilSwitchedOff()
    {
        // Instructions on for this test only; init turns them off again for the next one.
        TestSession().Settings().WriteBoolSetting(TSettingKey::NoSSPreviewInfo, false);
        QStringList seen;
        QList<bool> written;
        // Runs when the info window opens modally. Each click on the checkbox writes the setting
        // at once, so three clicks record true, false, true.
        const TOnModal<TSSPreviewInfoDialog> watch([&seen, &written](TSSPreviewInfoDialog& info) {
            seen << info.windowTitle() << Child<QGroupBox>(info, "InstructionsGroup").title()
                 << Child<QCheckBox>(info, "DoNotShowAgain").text();
            QVERIFY(Child<QLabel>(info, "Instructions")
                        .text()
                        .startsWith(QStringLiteral("Right-click a VAT figure")));
            QVERIFY(Child<QPushButton>(info, "ButtonOk").isDefault());
            for (int click = 0; click < 3; ++click) {
                QTest::mouseClick(&Child<QCheckBox>(info, "DoNotShowAgain"), Qt::LeftButton);
                written << TestSession().Settings().ReadBoolSetting(TSettingKey::NoSSPreviewInfo);
            }
            QTest::mouseClick(&Child<QPushButton>(info, "ButtonOk"), Qt::LeftButton);
        });

        {
            TSSPreviewDialog dialog(TestSession(), nullptr, [](int, const QString&, const QString&) {});
            dialog.Preview(kWorkbook);
            dialog.show();
            // Delivers the posted startup message now, which is what opens the instructions. The
            // preview is destroyed at the end of the block, before the results are checked.
            QCoreApplication::sendPostedEvents(&dialog, WM_FORM_STARTUP);
        }
        QCOMPARE(seen, QStringList({" View", " Instructions ", " Do Not Show Again "}));
        QCOMPARE(written, QList<bool>({true, false, true}));
        // The last click left the setting on, so later previews open without instructions.
        QVERIFY(TestSession().Settings().ReadBoolSetting(TSettingKey::NoSSPreviewInfo));
    }

    // Switched off: the preview opens alone.
    void noInstructionsWhenSwitchedOff()
    {
        TestSession().Settings().WriteBoolSetting(TSettingKey::NoSSPreviewInfo, true);
        QStringList seen;
        const TOnModal<TSSPreviewInfoDialog> watch([&seen](TSSPreviewInfoDialog& info) {
            seen << info.windowTitle();
            // Closes the window if it ever opens, so the test cannot hang; seen must stay empty.
            info.close();
        });
        TSSPreviewDialog dialog(TestSession(), nullptr, [](int, const QString&, const QString&) {});
        dialog.Preview(kWorkbook);
        dialog.show();
        QCoreApplication::sendPostedEvents(&dialog, WM_FORM_STARTUP);
        QVERIFY(seen.isEmpty());
    }

    void anUnreadableWorkbookIsRaisedToTheCaller_data()
    {
        // An empty content column means the row writes no file.
        QTest::addColumn<QByteArray>("content"); // none: no file
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a workbook") << QByteArray("PK\x03\x04 this is not a zip package");
        // The first sheet's only cell holds a value that is not a number.
        QTest::newRow("first sheet damaged")
            << XlsxWithSheets({{QStringLiteral("Ledger"), "<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>"},
                               {QStringLiteral("Notes"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}});
    }

    void anUnreadableWorkbookIsRaisedToTheCaller()
    {
        QFETCH(QByteArray, content);
        TScriptedPrompts prompts;
        const QString path = QDir(TestRoot()).filePath(QStringLiteral("unreadable.xlsx"));
        // All rows share this path, so it is removed first; otherwise the "missing" row could find
        // a file left by another row.
        QFile::remove(path);
        if (!content.isEmpty())
            QVERIFY(WriteAll(path, content));
        TSSPreviewDialog dialog(TestSession(), nullptr, [](int, const QString&, const QString&) {});
        // Preview throws before anything is shown, and the error reaches the caller rather than a
        // prompt.
        QVERIFY_THROWS_EXCEPTION(EQuillonError, dialog.Preview(path));
        QVERIFY(!dialog.isVisible());
        QVERIFY(prompts.prompts.isEmpty());
    }

    void aDamagedSheetIsReportedWhenItsPageIsChosen()
    {
        TScriptedPrompts prompts;
        const QString path = QDir(TestRoot()).filePath(QStringLiteral("later sheet damaged.xlsx"));
        QVERIFY(WriteAll(
            path,
            XlsxWithSheets({{QStringLiteral("Ledger"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                            {QStringLiteral("Notes"), "<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>"}})));
        TSSPreviewDialog dialog(TestSession(), nullptr, [](int, const QString&, const QString&) {});
        // Preview reads only the first sheet, which is sound, so no prompt appears yet.
        dialog.Preview(path);
        QVERIFY(prompts.prompts.isEmpty());
        Child<QTabWidget>(dialog, "Sheets").setCurrentIndex(1);
        // Choosing the page raises one error prompt naming the bad value, and page 1 is left with
        // no model.
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].kind, QStringLiteral("error"));
        QVERIFY(prompts.prompts[0].text.contains(QStringLiteral("12abc")));
        QVERIFY(!dialog.Grid(1)->model());
    }
};

QUILLON_QTEST_MAIN(SSPreviewDialogTest)
#include "SSPreviewDialogTest.moc"
