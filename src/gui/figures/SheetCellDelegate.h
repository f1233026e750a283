#pragma once

#include <QStyledItemDelegate>

// Paints a cell of the spreadsheet preview as the spreadsheet program places its text (the rules
// of CellPlacement), inside the cell less a small margin on either side. It asks the sheet for
// that one cell only, so painting a screen costs the same whatever the sheet's size.
class TSheetCellDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kSideMargin = 3;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
