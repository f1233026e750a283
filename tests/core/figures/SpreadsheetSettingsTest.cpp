/*
 * Tests the per-box sheet-and-cell settings kept on a client record. Loading splits each stored
 * Excel1 to Excel9 text, and saving writes them back through TClientIO so they survive a reload.
 * It also lists a workbook's sheet names and gives every box one sheet name. Load and save keep
 * spaces as they are stored.
 */
#include "figures/SpreadsheetSettings.h"

#include "app/Global.h"
#include "app/IniAccess.h"
#include "app/Settings.h"
#include "base/Error.h"
#include "records/ClientIO.h"
#include "records/JsonClient.h"
#include "support/QStringPrinting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST(SpreadsheetSettings, LoadSplitsEachStoredSetting)
{
    TJSON_Client client;
    client.Excel1 = QStringLiteral("VAT Return|B2");
    // A lone bar splits into an empty sheet and an empty cell.
    client.Excel2 = QStringLiteral("|");
    client.Excel3 = QString();
    client.Excel4 = QStringLiteral("Odd|Name|C4"); // a sheet name holding "|" splits at the first
    // No bar: the whole text is the sheet name and the cell stays empty.
    client.Excel5 = QStringLiteral("Hand edited");
    // Spaces are kept, not trimmed, on both sides of the bar.
    client.Excel9 = QStringLiteral(" Summary | b9 ");
    client.ExcelDuplicateNames = true;
    const TFiguresSheetSettings settings = LoadSpreadsheetSettings(client);
    EXPECT_EQ(settings.boxes[0].sheetName, QStringLiteral("VAT Return"));
    EXPECT_EQ(settings.boxes[0].cell, QStringLiteral("B2"));
    EXPECT_EQ(settings.boxes[1].sheetName, QString());
    EXPECT_EQ(settings.boxes[1].cell, QString());
    EXPECT_EQ(settings.boxes[2].sheetName, QString());
    EXPECT_EQ(settings.boxes[3].sheetName, QStringLiteral("Odd"));
    // Text after a second bar, C4 here, is dropped.
    EXPECT_EQ(settings.boxes[3].cell, QStringLiteral("Name"));
    EXPECT_EQ(settings.boxes[4].sheetName, QStringLiteral("Hand edited"));
    EXPECT_EQ(settings.boxes[4].cell, QString());
    EXPECT_EQ(settings.boxes[8].sheetName, QStringLiteral(" Summary "));
    EXPECT_EQ(settings.boxes[8].cell, QStringLiteral(" b9 "));
    EXPECT_TRUE(settings.duplicateNames);
}

TEST(SpreadsheetSettings, SavedIntoTheBusinessFile)
{
    FreshDataFolder();
    // Set in the session's settings before the store is loaded.
    TestSession().Settings().WriteBoolSetting(TSettingKey::AgentsUpgraded, true);
    TClientIO store(TestSession());
    store.LoadData();
    TJSON_Client client;
    client.SearchRef = QStringLiteral("Acme Ltd");
    client.Excel8NotUsed = true;
    // The added client becomes the selected one that the save writes to.
    store.SetClientIndex(store.AddClient(client));

    TFiguresSheetSettings settings;
    settings.boxes[0] = TBoxSheetCell{QStringLiteral("VAT Return"), QStringLiteral("B2")};
    settings.boxes[5] = TBoxSheetCell{QStringLiteral(" Summary "), QStringLiteral("b12")};
    settings.duplicateNames = true;
    // Boxes left at their default are written too, each as a lone bar.
    SaveSpreadsheetSettings(store, settings);

    // A second store reads the file again, so the checks see what was saved rather than what is in
    // memory.
    TClientIO reloaded(TestSession());
    reloaded.LoadData();
    reloaded.SetClientIndex(0);
    ASSERT_TRUE(reloaded.Client());
    const TJSON_Client& saved = *reloaded.Client();
    EXPECT_EQ(saved.Excel1, QStringLiteral("VAT Return|B2"));
    EXPECT_EQ(saved.Excel2, QStringLiteral("|")); // a blank setting is stored too
    // Both spaces and the lower-case cell are stored as given.
    EXPECT_EQ(saved.Excel6, QStringLiteral(" Summary |b12"));
    EXPECT_TRUE(saved.ExcelDuplicateNames);
    EXPECT_TRUE(saved.Excel8NotUsed); // the flags the import does not use are left alone
    const TFiguresSheetSettings loaded = LoadSpreadsheetSettings(saved);
    EXPECT_EQ(loaded.boxes[5].sheetName, settings.boxes[5].sheetName);
    EXPECT_EQ(loaded.boxes[5].cell, settings.boxes[5].cell);

    TClientIO none(TestSession());
    // A store with no client selected cannot be saved to and throws EQuillonError.
    EXPECT_THROW(SaveSpreadsheetSettings(none, settings), EQuillonError);
}

TEST(SpreadsheetSettings, SheetNamesOfAWorkbook)
{
    for (const char* name : {"return.xlsx", "return.xls"}) {
        // Both formats list the sheets in the same order: Summary, VAT Return, Notes.
        EXPECT_EQ(SpreadsheetSheetNames(QStringLiteral(QUILLON_FIGURES_FIXTURES "/") + QLatin1String(name)),
                  QStringList({"Summary", "VAT Return", "Notes"}));
    }
    // A file that is not a workbook throws rather than giving an empty list.
    EXPECT_THROW(SpreadsheetSheetNames(QStringLiteral(QUILLON_FIGURES_FIXTURES "/make_figures_workbooks.py")),
                 EQuillonError);

    TSpreadsheetSettings boxes;
    boxes[3].cell = QStringLiteral("B5");
    // Sets the sheet name of every box, whether or not it had one, and leaves each cell as it was.
    DuplicateSheetName(boxes, QStringLiteral("Summary"));
    for (const TBoxSheetCell& box : boxes)
        EXPECT_EQ(box.sheetName, QStringLiteral("Summary"));
    EXPECT_EQ(boxes[3].cell, QStringLiteral("B5"));
}
