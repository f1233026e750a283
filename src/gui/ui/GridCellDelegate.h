#pragma once

#include <QStyledItemDelegate>

// The one cell painter of the main window's four grids: dates and amounts in their shown form,
// other values as the grid draws them, a one-pixel gap inside every cell, and the selection shown
// only in the grids that act on their current row (the obligations).
class TGridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TGridCellDelegate(bool showsSelection, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    bool m_showsSelection;
};
