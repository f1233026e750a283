#pragma once

#include "spreadsheet/Workbook.h"

#include <QAbstractTableModel>
#include <memory>

// Where a cell's text goes in its rectangle, as the spreadsheet program would place it.
enum class TCellLines {
    Top,     // from the top, line breaks kept (word-wrapped too when the cell wraps)
    Wrapped, // word-wrapped, moved down by a share of the spare height
    Single,  // one line
};

struct TCellPlacement
{
    Qt::Alignment horizontal = Qt::AlignRight; // AlignLeft, AlignHCenter or AlignRight
    TCellLines lines = TCellLines::Single;
    Qt::Alignment vertical = Qt::AlignBottom; // of a single line: AlignVCenter or AlignBottom
    double spareShare = 1;                    // of wrapped text: 0.5 for centre, 1 otherwise

    bool operator==(const TCellPlacement&) const = default;
};

// The placement of a cell's text from its format and value type; a formula goes by its result.
TCellPlacement CellPlacement(const TCell& cell);
// The top of word-wrapped text of `textHeight` in a cell of `cellHeight` starting at `cellTop`;
// above the cell when the text is taller, so the text's end stays in sight as in the spreadsheet.
int WrappedTextTop(const TCellPlacement& placement, int cellTop, int cellHeight, int textHeight);

// One sheet of an open workbook as a table: the cells' shown texts, rendered only when asked
// for, with column letters and row numbers as headers. Never smaller than a screenful of grid.
class TSheetModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kMinRows = 100;
    static constexpr int kMinColumns = 26;

    // Reads the sheet now: raises EQuillonError when its part of the file is damaged.
    TSheetModel(std::shared_ptr<const TWorkbook> book, int sheet, QObject* parent = nullptr);

    int Sheet() const { return m_sheet; }
    QString SheetName() const;
    // The sheet's cell at the index (an empty cell outside the used range).
    TCell Cell(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::shared_ptr<const TWorkbook> m_book;
    int m_sheet;
    int m_rows;
    int m_columns;
};
