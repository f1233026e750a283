#include "figures/SheetPreview.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A format without an alignment of its own places the text by what the cell holds.
Qt::Alignment GeneralAlignment(TCellType type)
{
    switch (type) {
    case TCellType::Text:
        return Qt::AlignLeft;
    case TCellType::Boolean:
    case TCellType::Error:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignRight;
    }
}

} // namespace

TCellPlacement CellPlacement(const TCell& cell)
{
    TCellPlacement placement;
    switch (cell.halign) {
    case THorizontalAlign::Left:
        placement.horizontal = Qt::AlignLeft;
        break;
    case THorizontalAlign::Centre:
        placement.horizontal = Qt::AlignHCenter;
        break;
    case THorizontalAlign::Right:
        placement.horizontal = Qt::AlignRight;
        break;
    default:
        placement.horizontal =
            GeneralAlignment(cell.type == TCellType::Formula ? cell.resultType : cell.type);
        break;
    }
    const bool top = cell.valign == TVerticalAlign::Top;
    const bool centre = cell.valign == TVerticalAlign::Centre;
    placement.lines = top ? TCellLines::Top : cell.wrap ? TCellLines::Wrapped : TCellLines::Single;
    placement.vertical = top ? Qt::AlignTop : centre ? Qt::AlignVCenter : Qt::AlignBottom;
    placement.spareShare = top ? 0 : centre ? 0.5 : 1;
    return placement;
}

int WrappedTextTop(const TCellPlacement& placement, int cellTop, int cellHeight, int textHeight)
{
    return cellTop + int(std::floor(double(cellHeight - textHeight) * placement.spareShare));
}

TSheetModel::TSheetModel(std::shared_ptr<const TWorkbook> book, int sheet, QObject* parent)
    : QAbstractTableModel(parent), m_book(std::move(book)), m_sheet(sheet)
{
    m_book->loadSheet(m_sheet);
    m_rows = std::min(m_book->maxRows(), std::max(m_book->lastRow(m_sheet) + 1, kMinRows));
    m_columns = std::min(m_book->maxColumns(), std::max(m_book->lastColumn(m_sheet) + 1, kMinColumns));
}

QString TSheetModel::SheetName() const
{
    return m_book->sheetName(m_sheet);
}

TCell TSheetModel::Cell(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return TCell();
    return m_book->cell(m_sheet, index.row(), index.column());
}

int TSheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TSheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TSheetModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole)
        return Cell(index).displayText;
    if (role == Qt::TextAlignmentRole) {
        const TCellPlacement placement = CellPlacement(Cell(index));
        return int(placement.horizontal | placement.vertical);
    }
    return QVariant();
}

QVariant TSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole)
        return orientation == Qt::Horizontal ? ColumnName(section) : QString::number(section + 1);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags TSheetModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
