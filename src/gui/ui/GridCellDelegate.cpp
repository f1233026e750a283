#include "gui/ui/GridCellDelegate.h"

#include "ui/GridCells.h"
#include "ui/JsonDataSet.h"

#include <QPainter>

TGridCellDelegate::TGridCellDelegate(bool showsSelection, QObject* parent)
    : QStyledItemDelegate(parent), m_showsSelection(showsSelection)
{}

void TGridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const QRect inner = option.rect.adjusted(1, 1, -1, -1);
    const bool selected = m_showsSelection && option.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    // The whole cell: the view has already shaded selected rows, which only the obligations show.
    painter->fillRect(option.rect,
                      option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));

    const auto* dataSet = qobject_cast<const TJsonDataSet*>(index.model());
    const QString field = index.data(Qt::UserRole).toString();
    if (!dataSet || !dataSet->HasField(field))
        return;
    const auto alignment = Qt::Alignment::fromInt(index.data(Qt::TextAlignmentRole).toInt());
    const TGridCell cell = GridCell(field, index.data(Qt::DisplayRole).toString(), alignment);
    painter->save();
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    QRect textRect = inner.adjusted(2, 0, -2 - cell.rightInset, 0);
    const QString text = option.fontMetrics.elidedText(cell.text, Qt::ElideRight, textRect.width());
    painter->setFont(option.font);
    painter->drawText(textRect, static_cast<int>(cell.alignment) | Qt::TextSingleLine, text);
    painter->restore();
}
