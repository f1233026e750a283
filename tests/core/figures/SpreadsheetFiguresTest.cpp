/*
 * Checks how TBoxFigures imports the nine VAT box figures from a workbook, driven by per-box
 * sheet-and-cell settings. The parameterised fixture runs each case on both the .xlsx and .xls
 * fixture workbooks. Each case sets the settings, imports, and then compares the shown figures,
 * marks, hints and errors. Separate cases write their own files to show three things: a workbook
 * that cannot be opened gives one error prompt and no box errors; a damaged sheet matters only
 * when a setting names it; and, through a workbook whose every cell read throws, how unreadable or
 * out-of-grid cells are reported.
 */
#include "FiguresText.h"
#include "PackageBuilder.h"
#include "figures/BoxFigures.h"
#include "spreadsheet/Workbook.h"
#include "support/Files.h"
#include "support/QStringPrinting.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Sheet name given to the first sheet of the workbook built in the damaged-sheet case.
const QString kSheet = QStringLiteral("VAT Return");

// Joins the name onto the fixture folder the build defines as QUILLON_FIGURES_FIXTURES, with a
// slash between.
QString Fixture(const char* name)
{
    return QStringLiteral(QUILLON_FIGURES_FIXTURES "/") + QLatin1String(name);
}

// Settings "sheet|cell" per box, "" for a blank setting.
TSpreadsheetSettings Settings(const QStringList& places)
{
    TSpreadsheetSettings settings;
    // Entries past kBoxCount are ignored, and a shorter list leaves the later boxes at their
    // default setting.
    for (qsizetype i = 0; i < places.size() && i < kBoxCount; ++i) {
        const qsizetype bar = places[i].indexOf(QLatin1Char('|'));
        // indexOf gives -1 without a bar, so an entry such as "" leaves its box default; otherwise
        // it splits at the first bar, "VAT Return|B2" giving sheet "VAT Return" and cell "B2", and
        // " |B5" keeping the sheet " " as it is.
        if (bar >= 0)
            settings[static_cast<std::size_t>(i)] =
                TBoxSheetCell{places[i].left(bar), places[i].mid(bar + 1)};
    }
    return settings;
}

// Both workbook formats hold the same figures.
class SpreadsheetFigures : public ::testing::TestWithParam<const char*>
{
protected:
    // The settings must be in place before the import reads the workbook named by the test
    // parameter; the result is false in the cases below where any box ends in an error.
    bool Import(const QStringList& places)
    {
        figures.SetSpreadsheetSettings(Settings(places));
        return figures.ImportedFigures(Fixture(GetParam()), true);
    }

    // The cases read the prompts it records to check that a good import shows none.
    TScriptedPrompts prompts;
    TBoxFigures figures;
};

} // namespace

TEST_P(SpreadsheetFigures, BlankSettingsGiveZerosAndCalculatedBoxes)
{
    // Boxes 2, 3, 5, 8 and 9 are blank: 2, 8 and 9 become zero, 3 is box 1 plus box 2 (1,000.00 +
    // 0.00 = 1,000.00) and 5 is box 3 minus box 4 (1,000.00 - 250.00 = 750.00).
    EXPECT_TRUE(
        Import({"VAT Return|B2", "", "", "VAT Return|B5", "", "VAT Return|B7", "VAT Return|B8", "", ""}));
    // Boxes 1 to 5 show pence and boxes 6 to 9 whole pounds, all with thousands separators.
    EXPECT_EQ(Outs(figures),
              QStringList({"1,000.00", "0.00", "1,000.00", "250.00", "750.00", "5,000", "1,250", "0", "0"}));
    // One character per box in box order; the blank boxes 2, 3, 5, 8 and 9 are all marked W.
    EXPECT_EQ(Marks(figures), QStringLiteral("-WW-W-WWW"));
    // An assumed zero and a calculated box get different hints.
    EXPECT_EQ(figures.BoxHint(bfBox8),
              QStringLiteral(
                  "The box 8 figure is assumed to be zero because Sheet Name and Cell are missing.\rSelect "
                  "a Sheet Name and specify a Cell if this is not applicable."));
    EXPECT_EQ(figures.BoxHint(bfBox5),
              QStringLiteral(
                  "The box 5 figure has been calculated because Sheet Name and Cell are missing.\rSelect a "
                  "Sheet Name and specify a Cell if this is not applicable."));
    EXPECT_EQ(figures.BoxData(bfBox4).FIn, QStringLiteral("\u00A3250.00")); // the text as the sheet shows it
    // Box 5 is positive (750.00), so the label reads Pay; the trailing spaces are part of the
    // expected text.
    EXPECT_EQ(figures.PayReclaimText(), QStringLiteral("Pay      "));
    EXPECT_TRUE(prompts.prompts.isEmpty());
}

TEST_P(SpreadsheetFigures, EveryBoxReadFromItsCell)
{
    // Formula results, currency, brackets (read as positive) and a sheet name in another case.
    EXPECT_TRUE(Import({"VAT Return|B2", "VAT Return|B9", "vat return|$B$4", "VAT Return|B5", "VAT Return|B6",
                        "VAT Return|B7", "Summary|B1", "VAT Return|B9", "VAT Return|B10"}));
    // Box 3's $B$4 is an absolute reference read like B4; box 7 now reads Summary's B1 and shows
    // 1,000, box 9 reads B10 as 300, and B9, used by boxes 2 and 8, shows 0.00 and 0 by each box's
    // format.
    EXPECT_EQ(Outs(figures), QStringList({"1,000.00", "0.00", "1,000.00", "250.00", "750.00", "5,000",
                                          "1,000", "0", "300"}));
    // With every setting filled in nothing is assumed or calculated, so no box warns.
    EXPECT_TRUE(figures.BoxWarnings().isEmpty());
}

TEST_P(SpreadsheetFigures, SheetAndCellProblemsFailOnlyTheirBox)
{
    // Every setting is faulty, except box 2's, which is blank, so the import returns false while
    // each box reports its own problem.
    EXPECT_FALSE(Import({"VAT Retrun|B2", "", "", " |B5", "", "VAT Return|A0", "VAT Return|ZZZZZZ",
                         "VAT Return| ", "VAT Return|B3"}));
    // A misspelt sheet gives Sheet not found and a sheet of only a space gives Missing Sheet Name;
    // boxes 3 and 5 are blank yet show Missing Sheet Name instead of a sum, while boxes 1 and 4
    // they are worked from have failed; A0 and ZZZZZZ are not cells, and a space as cell is
    // Missing Cell.
    EXPECT_EQ(Outs(figures), QStringList({"Sheet not found", "0.00", "Missing Sheet Name",
                                          "Missing Sheet Name", "Missing Sheet Name", "Cell not found",
                                          "Cell not found", "Missing Cell", "Blank value"}));
    // Box 2, the only blank setting, keeps the blank mark; every other box is an error.
    EXPECT_EQ(Marks(figures), QStringLiteral("EWEEEEEEE"));
    // The hint quotes the sheet name exactly as it was set.
    EXPECT_EQ(figures.BoxHint(bfBox1),
              QStringLiteral("The \"VAT Retrun\" Sheet Name cannot be found.\rSelect the "
                             "Sheet Name where the box 1 figure is located in the "
                             "spreadsheet."));
    EXPECT_EQ(figures.BoxHint(bfBox3),
              QStringLiteral("Sheet Name is not selected.\rSelect the Sheet Name where the box "
                             "3 figure is located in the spreadsheet."));
    EXPECT_EQ(figures.BoxHint(bfBox6),
              QStringLiteral("The \"A0\" Cell cannot be found.\rSpecify the Cell where the box "
                             "6 figure is located in the spreadsheet."));
    EXPECT_EQ(figures.BoxHint(bfBox8),
              QStringLiteral("Cell is not specified.\rSpecify the Cell where the box 8 figure "
                             "is located in the spreadsheet."));
    // An empty cell behind a filled-in setting is a blank figure, not an assumed zero.
    EXPECT_EQ(figures.BoxHint(bfBox9),
              QStringLiteral("The box 9 figure is not a monetary value.\rCorrect the "
                             "spreadsheet so it contains a monetary value for box 9."));
}

TEST_P(SpreadsheetFigures, DisplayedRoundingIsWhatIsRead)
{
    // As the case name says, box 1's FIn is the cell's text as displayed; box 6 is blank and
    // cannot be assumed, so the import fails.
    EXPECT_FALSE(Import({"VAT Return|B12", "", "", "VAT Return|B11", "", "", "", "", ""}));
    EXPECT_EQ(figures.BoxData(bfBox1).FIn, QStringLiteral("1.01"));
    EXPECT_EQ(figures.BoxData(bfBox4).FOut, QStringLiteral("n/a"));
    EXPECT_TRUE(figures.BoxErrors().contains(bfBox6)); // boxes 1, 4, 6, 7 are never assumed
    EXPECT_EQ(figures.BoxData(bfBox6).FOut, QStringLiteral("Missing Sheet Name"));
}

// Each TEST_P above runs once per workbook format, with the file name as GetParam().
INSTANTIATE_TEST_SUITE_P(Formats, SpreadsheetFigures, ::testing::Values("return.xlsx", "return.xls"));

TEST(SpreadsheetFiguresFailure, AWorkbookThatCannotBeOpenedShowsOneMessage)
{
    TScriptedPrompts prompts;
    // Plain text under an .xlsx name, so the file exists but is no workbook; the second path is
    // never created.
    const QString notAWorkbook = QDir(TestRoot()).filePath(QStringLiteral("figures.xlsx"));
    ASSERT_TRUE(WriteAll(notAWorkbook, "100\n0\n100\n"));
    for (const QString& path : {notAWorkbook, QDir(TestRoot()).filePath(QStringLiteral("absent.xls"))}) {
        // Cleared for each path so the count checks that one failure gives exactly one prompt.
        prompts.prompts.clear();
        TBoxFigures figures;
        figures.SetSpreadsheetSettings(Settings({"Sheet1|A1"}));
        EXPECT_FALSE(figures.ImportedFigures(path, true));
        ASSERT_EQ(prompts.prompts.size(), 1);
        EXPECT_EQ(prompts.prompts[0].kind, QStringLiteral("error"));
        EXPECT_EQ(prompts.prompts[0].caption, QStringLiteral("Error"));
        EXPECT_FALSE(prompts.prompts[0].text.isEmpty());
        // The failure text is kept on the figures as well as shown.
        EXPECT_EQ(figures.ImportFailure(), prompts.prompts[0].text);
        // When the whole workbook fails, no box is filled in and none is marked as an error.
        EXPECT_EQ(Outs(figures), QStringList(kBoxCount, QString()));
        EXPECT_TRUE(figures.BoxErrors().isEmpty());
    }
}

TEST(SpreadsheetFiguresFailure, ADamagedSheetFailsTheImportOnlyWhenABoxNamesIt)
{
    TScriptedPrompts prompts;
    const QString path = QDir(TestRoot()).filePath(QStringLiteral("two sheets.xlsx"));
    // VAT Return holds 100 in A1 and 20 in B1; Notes holds a number cell whose value 12abc is not
    // a number.
    ASSERT_TRUE(WriteAll(
        path,
        XlsxWithSheets({{kSheet, "<row r=\"1\"><c r=\"A1\"><v>100</v></c><c r=\"B1\"><v>20</v></c></row>"},
                        {QStringLiteral("Notes"), "<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>"}})));
    TBoxFigures figures;
    figures.SetSpreadsheetSettings(
        Settings({"VAT Return|A1", "", "", "VAT Return|B1", "", "VAT Return|A1", "VAT Return|B1"}));
    // No setting names Notes, so its bad cell is not read and the import succeeds with no prompt.
    EXPECT_TRUE(figures.ImportedFigures(path, true));
    EXPECT_TRUE(prompts.prompts.isEmpty());
    EXPECT_EQ(figures.BoxData(bfBox1).FOut, QStringLiteral("100.00"));

    // Naming Notes|A1 reaches the bad cell; the first import left no prompt, so a size of one
    // counts only this import.
    figures.SetSpreadsheetSettings(Settings({"VAT Return|A1", "", "", "Notes|A1"}));
    EXPECT_FALSE(figures.ImportedFigures(path, true));
    ASSERT_EQ(prompts.prompts.size(), 1);
    // The message names the workbook file, then the part inside it and the value that failed.
    EXPECT_EQ(prompts.prompts[0].text,
              QStringLiteral("The workbook \"two sheets.xlsx\" is damaged and cannot be read "
                             "(xl/worksheets/sheet2.xml: a number cell holds \"12abc\")."));
    EXPECT_EQ(figures.ImportFailure(), prompts.prompts[0].text);
}

namespace {

// A workbook whose cells cannot be read at all.
class TFailingWorkbook final : public TWorkbook
{
public:
    // One sheet named Sheet1 whose every cell lookup throws, so any read goes down the
    // cell-failure path.
    int sheetCount() const override { return 1; }
    QString sheetName(int) const override { return QStringLiteral("Sheet1"); }
    void loadSheet(int) const override {}
    TCell cell(int, int, int) const override { throw std::runtime_error("unreadable"); }
    int lastRow(int) const override { return 0; }
    int lastColumn(int) const override { return 0; }
    void forEachCell(int, const std::function<void(int, int, const TCell&)>&) const override {}
    bool date1904() const override { return false; }
    // Grid limits of 65536 rows and 256 columns, those of .xls, against which cell addresses are
    // checked.
    int maxRows() const override { return 65536; }
    int maxColumns() const override { return 256; }
};

} // namespace

TEST(SpreadsheetFiguresFailure, ACellTheReaderCannotGiveIsNotFound)
{
    TBoxFigures figures;
    // The sheet is set in lower case and still matches Sheet1; the thrown cell read becomes Cell
    // not found and an error on box 4.
    figures.ReadSpreadsheetFigure(bfBox4, TFailingWorkbook(), QStringLiteral("sheet1"), QStringLiteral("C3"));
    EXPECT_EQ(figures.BoxData(bfBox4).FOut, QStringLiteral("Cell not found"));
    EXPECT_TRUE(figures.BoxErrors().contains(bfBox4));
    // Texts from the settings are never taken for placeholders of the message.
    figures.ReadSpreadsheetFigure(bfBox2, TFailingWorkbook(), QStringLiteral("%1 %2"), QStringLiteral("C3"));
    // "%1 %2" differs from Sheet1, so the sheet is not found and its name appears verbatim in the
    // hint.
    EXPECT_EQ(figures.BoxHint(bfBox2),
              QStringLiteral("The \"%1 %2\" Sheet Name cannot be found.\rSelect the Sheet "
                             "Name where the box 2 figure is located in the spreadsheet."));
    // Beyond the grid of the file's format (here that of .xls).
    figures.ReadSpreadsheetFigure(bfBox6, TFailingWorkbook(), QStringLiteral("Sheet1"),
                                  QStringLiteral("A65537"));
    // A65537 is one row past maxRows(), so the cell is not found.
    EXPECT_EQ(figures.BoxHint(bfBox6),
              QStringLiteral("The \"A65537\" Cell cannot be found.\rSpecify the Cell where "
                             "the box 6 figure is located in the spreadsheet."));
}
