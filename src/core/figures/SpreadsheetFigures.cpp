#include "BoxFigures.h"
#include "FigureFormat.h"
#include "app/Messages.h"
#include "base/Error.h"
#include "spreadsheet/Workbook.h"

#include <exception>
#include <map>
#include <vector>

bool TBoxFigures::ImportSpreadsheetFigures()
{
    ResetBoxes();
    FImportFailure.clear();
    QString failure;
    try {
        // Opened afresh for every import and released at the end, so the user may edit and save
        // the workbook in between.
        const std::unique_ptr<TWorkbook> workbook = OpenWorkbook(FFiguresFile);
        // Only the rows the boxes name are read, so that a large workbook imports at once; a
        // damaged sheet fails the import as a damaged workbook does, rather than leaving its
        // boxes "not found".
        std::map<int, std::vector<int>> rowsOfSheets;
        for (const TBoxSheetCell& setting : FSettings) {
            const int sheet = workbook->sheetIndex(setting.sheetName);
            int row = 0;
            int column = 0;
            if (sheet >= 0 && ParseCellReference(setting.cell, row, column))
                rowsOfSheets[sheet].push_back(row);
        }
        for (const auto& [sheet, rows] : rowsOfSheets)
            workbook->loadRows(sheet, rows);
        for (int i = 0; i < kBoxCount; ++i) {
            const auto box = static_cast<TVatBox>(i);
            ReadSpreadsheetFigure(box, *workbook, FSettings[box].sheetName, FSettings[box].cell);
        }
        ImportTail();
    } catch (const EQuillonError& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    if (!failure.isEmpty()) {
        FImportFailure = failure;
        ShowMessageBox(failure, TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow());
        return false;
    }
    return FBoxErrors.isEmpty();
}

void TBoxFigures::ReadSpreadsheetFigure(TVatBox box, const TWorkbook& workbook, const QString& sheetName,
                                        const QString& cell)
{
    const int n = BoxNumber(box);
    if (TrimFigureText(sheetName + cell).isEmpty()) {
        // A blank setting: boxes 2, 8 and 9 become zero later; boxes 3 and 5 are calculated
        // unless a box they are calculated from has failed.
        switch (box) {
        case bfBox2:
        case bfBox8:
        case bfBox9:
            return;
        case bfBox3:
            if (!FBoxErrors.contains(bfBox1) && !FBoxErrors.contains(bfBox2))
                return;
            break;
        case bfBox5:
            if (!FBoxErrors.contains(bfBox3) && !FBoxErrors.contains(bfBox4))
                return;
            break;
        default:
            break;
        }
    }
    if (TrimFigureText(sheetName).isEmpty()) {
        MarkBox(
            box, QStringLiteral("Missing Sheet Name"), true,
            QStringLiteral("Sheet Name is not selected.\rSelect the Sheet Name where the box %1 figure is "
                           "located in the spreadsheet.")
                .arg(n));
        return;
    }
    const int sheet = workbook.sheetIndex(sheetName);
    if (sheet < 0) {
        MarkBox(
            box, QStringLiteral("Sheet not found"), true,
            QStringLiteral("The \"%1\" Sheet Name cannot be found.\rSelect the Sheet Name where the box %2 "
                           "figure is located in the spreadsheet.")
                .arg(sheetName, QString::number(n)));
        return;
    }
    if (TrimFigureText(cell).isEmpty()) {
        MarkBox(box, QStringLiteral("Missing Cell"), true,
                QStringLiteral(
                    "Cell is not specified.\rSpecify the Cell where the box %1 figure is located in the "
                    "spreadsheet.")
                    .arg(n));
        return;
    }
    bool found = false;
    QString shown;
    try {
        int row = 0;
        int column = 0;
        // A reference beyond the grid of the file's format is outside the sheet.
        if (ParseCellReference(cell, row, column) && workbook.withinSheet(row, column)) {
            shown = workbook.cell(sheet, row, column).displayText;
            found = true;
        }
    } catch (...) {
        found = false; // whatever the reader raised, the box only learns that the cell is not there
    }
    if (!found) {
        MarkBox(
            box, QStringLiteral("Cell not found"), true,
            QStringLiteral("The \"%1\" Cell cannot be found.\rSpecify the Cell where the box %2 figure is "
                           "located in the spreadsheet.")
                .arg(cell, QString::number(n)));
        return;
    }
    FBoxData[box].FIn = TrimFigureText(shown);
}
