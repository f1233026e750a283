#include "figures/SheetPreview.h"

#include "PackageBuilder.h"
#include "support/QStringPrinting.h"

#include <gtest/gtest.h>

namespace {

TCell Cell(TCellType type, THorizontalAlign halign = THorizontalAlign::General,
           TVerticalAlign valign = TVerticalAlign::Bottom, bool wrap = false,
           TCellType resultType = TCellType::Empty)
{
    TCell cell;
    cell.type = type;
    cell.resultType = resultType;
    cell.halign = halign;
    cell.valign = valign;
    cell.wrap = wrap;
    return cell;
}

struct TPlacementCase
{
    const char* name;
    TCell cell;
    Qt::Alignment horizontal;
    TCellLines lines;
    Qt::Alignment vertical;
    double spareShare;
};

} // namespace

TEST(CellPlacement, FollowsTheFormatElseWhatTheCellHolds)
{
    using H = THorizontalAlign;
    using V = TVerticalAlign;
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment centre = Qt::AlignHCenter;
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment bottom = Qt::AlignBottom;
    const Qt::Alignment middle = Qt::AlignVCenter;
    const Qt::Alignment top = Qt::AlignTop;
    const TPlacementCase cases[] = {
        {"text", Cell(TCellType::Text), left, TCellLines::Single, bottom, 1},
        {"number", Cell(TCellType::Number), right, TCellLines::Single, bottom, 1},
        {"date", Cell(TCellType::Date), right, TCellLines::Single, bottom, 1},
        {"empty", Cell(TCellType::Empty), right, TCellLines::Single, bottom, 1},
        {"TRUE", Cell(TCellType::Boolean), centre, TCellLines::Single, bottom, 1},
        {"error", Cell(TCellType::Error), centre, TCellLines::Single, bottom, 1},
        {"formula giving text", Cell(TCellType::Formula, H::General, V::Bottom, false, TCellType::Text), left,
         TCellLines::Single, bottom, 1},
        {"formula giving a number", Cell(TCellType::Formula, H::General, V::Bottom, false, TCellType::Number),
         right, TCellLines::Single, bottom, 1},
        {"formula giving FALSE", Cell(TCellType::Formula, H::General, V::Bottom, false, TCellType::Boolean),
         centre, TCellLines::Single, bottom, 1},
        {"number formatted left", Cell(TCellType::Number, H::Left), left, TCellLines::Single, bottom, 1},
        {"text formatted centre", Cell(TCellType::Text, H::Centre), centre, TCellLines::Single, bottom, 1},
        {"TRUE formatted right", Cell(TCellType::Boolean, H::Right), right, TCellLines::Single, bottom, 1},
        {"text filled", Cell(TCellType::Text, H::Fill), left, TCellLines::Single, bottom, 1},
        {"centred vertically", Cell(TCellType::Text, H::General, V::Centre), left, TCellLines::Single, middle,
         0.5},
        {"justified vertically", Cell(TCellType::Number, H::General, V::Justify), right, TCellLines::Single,
         bottom, 1},
        {"top", Cell(TCellType::Text, H::General, V::Top), left, TCellLines::Top, top, 0},
        {"top and wrapped", Cell(TCellType::Text, H::Centre, V::Top, true), centre, TCellLines::Top, top, 0},
        {"wrapped at the bottom", Cell(TCellType::Text, H::General, V::Bottom, true), left,
         TCellLines::Wrapped, bottom, 1},
        {"wrapped in the middle", Cell(TCellType::Text, H::Right, V::Centre, true), right,
         TCellLines::Wrapped, middle, 0.5},
        {"wrapped and distributed", Cell(TCellType::Text, H::General, V::Distributed, true), left,
         TCellLines::Wrapped, bottom, 1},
    };
    for (const TPlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TCellPlacement placement = CellPlacement(c.cell);
        EXPECT_EQ(placement.horizontal, c.horizontal);
        EXPECT_EQ(placement.lines, c.lines);
        EXPECT_EQ(placement.vertical, c.vertical);
        EXPECT_EQ(placement.spareShare, c.spareShare);
    }
}

TEST(CellPlacement, WrappedTextMovesDownByItsShareOfTheSpareHeight)
{
    const TCellPlacement middle =
        CellPlacement(Cell(TCellType::Text, THorizontalAlign::General, TVerticalAlign::Centre, true));
    const TCellPlacement bottom =
        CellPlacement(Cell(TCellType::Text, THorizontalAlign::General, TVerticalAlign::Bottom, true));
    EXPECT_EQ(WrappedTextTop(middle, 100, 60, 20), 120);
    EXPECT_EQ(WrappedTextTop(bottom, 100, 60, 20), 140);
    // Taller than the cell: its end stays at the cell's foot.
    EXPECT_EQ(WrappedTextTop(bottom, 100, 20, 50), 70);
}

namespace {

QString Fixture(const char* name)
{
    return QStringLiteral(QUILLON_SPREADSHEET_FIXTURES "/") + QLatin1String(name);
}

QString Text(const TSheetModel& model, const char* reference)
{
    int row = 0;
    int column = 0;
    if (!ParseCellReference(QLatin1String(reference), row, column))
        return QStringLiteral("(bad reference)");
    return model.data(model.index(row, column)).toString();
}

Qt::Alignment Alignment(const TSheetModel& model, const char* reference)
{
    int row = 0;
    int column = 0;
    ParseCellReference(QLatin1String(reference), row, column);
    return Qt::Alignment::fromInt(model.data(model.index(row, column), Qt::TextAlignmentRole).toInt());
}

// A sheet of a million cells that counts the cells asked for.
class TCountingWorkbook final : public TWorkbook
{
public:
    int sheetCount() const override { return 1; }
    QString sheetName(int) const override { return QStringLiteral("Ledger"); }
    void loadSheet(int) const override {}
    TCell cell(int, int row, int column) const override
    {
        ++asked;
        TCell result;
        result.type = TCellType::Number;
        result.displayText = CellReference(row, column);
        return result;
    }
    int lastRow(int) const override { return 99999; }
    int lastColumn(int) const override { return 9; }
    void forEachCell(int, const std::function<void(int, int, const TCell&)>&) const override { ++asked; }
    bool date1904() const override { return false; }
    int maxRows() const override { return 1048576; }
    int maxColumns() const override { return 16384; }

    mutable int asked = 0;
};

} // namespace

TEST(SheetModel, ShowsTheSheetsTextsWithLettersAndNumbersAsHeaders)
{
    const auto book = std::shared_ptr<const TWorkbook>(OpenWorkbook(Fixture("figures.xlsx")));
    const TSheetModel summary(book, 0);
    EXPECT_EQ(summary.SheetName(), QStringLiteral("Summary"));
    EXPECT_EQ(Text(summary, "A1"), QStringLiteral("Box"));
    EXPECT_EQ(Text(summary, "A2"), QStringLiteral("Sales"));
    EXPECT_EQ(Text(summary, "B2"), QStringLiteral("1,234.50"));
    EXPECT_EQ(Text(summary, "B11"), QStringLiteral("TRUE"));
    EXPECT_EQ(Text(summary, "B12"), QStringLiteral("#DIV/0!"));
    EXPECT_EQ(Text(summary, "B13"), QStringLiteral("abc"));
    EXPECT_EQ(Text(summary, "Z100"), QString());
    EXPECT_EQ(Alignment(summary, "A1"), Qt::AlignLeft | Qt::AlignBottom);
    EXPECT_EQ(Alignment(summary, "B2"), Qt::AlignRight | Qt::AlignBottom);
    EXPECT_EQ(Alignment(summary, "B11"), Qt::AlignHCenter | Qt::AlignBottom);
    EXPECT_EQ(Alignment(summary, "B13"), Qt::AlignLeft | Qt::AlignBottom);
    EXPECT_EQ(Alignment(summary, "B14"), Qt::AlignHCenter | Qt::AlignBottom);
    EXPECT_EQ(Alignment(summary, "C2"), Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_EQ(Alignment(summary, "C3"), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(Alignment(summary, "B20"), Qt::AlignLeft | Qt::AlignBottom);
    // A small sheet still fills a screen like a spreadsheet's grid.
    EXPECT_EQ(summary.rowCount(), TSheetModel::kMinRows);
    EXPECT_EQ(summary.columnCount(), TSheetModel::kMinColumns);
    EXPECT_EQ(summary.headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
    EXPECT_EQ(summary.headerData(27, Qt::Horizontal).toString(), QStringLiteral("AB"));
    EXPECT_EQ(summary.headerData(11, Qt::Vertical).toString(), QStringLiteral("12"));

    const TSheetModel empty(book, 2);
    EXPECT_EQ(empty.SheetName(), QStringLiteral("Empty"));
    EXPECT_EQ(Text(empty, "A1"), QString());
}

TEST(SheetModel, ReachesTheLastUsedCell)
{
    const auto book = std::shared_ptr<const TWorkbook>(ReadBook(
        QStringLiteral("wide.xlsx"),
        XlsxWithSheets({{QStringLiteral("Wide"), "<row r=\"150\"><c r=\"AD150\"><v>7</v></c></row>"}})));
    const TSheetModel model(book, 0);
    EXPECT_EQ(model.rowCount(), 150);
    EXPECT_EQ(model.columnCount(), 30);
    EXPECT_EQ(Text(model, "AD150"), QStringLiteral("7"));
}

TEST(SheetModel, RendersOnlyTheCellsAskedFor)
{
    const auto book = std::make_shared<TCountingWorkbook>();
    const TSheetModel model(book, 0);
    EXPECT_EQ(model.rowCount(), 100000);
    EXPECT_EQ(model.columnCount(), TSheetModel::kMinColumns);
    EXPECT_EQ(book->asked, 0);
    EXPECT_EQ(Text(model, "J50000"), QStringLiteral("J50000"));
    EXPECT_EQ(book->asked, 1);
}
