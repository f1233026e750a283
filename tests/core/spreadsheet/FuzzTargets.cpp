#include "FuzzTargets.h"

#include "base/Error.h"
#include "spreadsheet/XlsReader.h"
#include "spreadsheet/XlsxReader.h"

#include <QByteArray>

namespace {

// Small limits keep each run short; the readers apply the same checks at any size.
TWorkbookLimits FuzzLimits()
{
    TWorkbookLimits limits;
    limits.maxPartBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    limits.maxCells = 200000;
    limits.maxStrings = 200000;
    return limits;
}

// Touches everything a caller may ask for.
void Exercise(const TWorkbook& book)
{
    for (int sheet = 0; sheet < book.sheetCount(); ++sheet) {
        (void)book.sheetName(sheet);
        (void)book.sheetIndex(book.sheetName(sheet));
        // As the import reads: a few rows first, then the whole sheet.
        book.loadRows(sheet, {2, 0, 7});
        (void)book.cell(sheet, 2, 1).displayText.size();
        book.forEachCell(sheet, [](int, int, const TCell& cell) { (void)cell.displayText.size(); });
        (void)book.cell(sheet, book.lastRow(sheet), book.lastColumn(sheet));
    }
}

template <typename TRead> int Fuzz(const uint8_t* data, size_t size, TRead read)
{
    try {
        const auto book = read(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)),
                               QStringLiteral("fuzz"), FuzzLimits());
        Exercise(*book);
    } catch (const EQuillonError&) {
    }
    return 0;
}

} // namespace

int FuzzXlsxReader(const uint8_t* data, size_t size)
{
    return Fuzz(data, size, ReadXlsxWorkbook);
}

int FuzzXlsReader(const uint8_t* data, size_t size)
{
    return Fuzz(data, size, ReadOleWorkbook);
}
