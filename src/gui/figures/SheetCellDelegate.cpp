/*
 * Paints each preview cell itself. It fills the selection first, then draws the cell's display
 * text in one of three ways chosen by CellPlacement. It reads only the painted index's cell from
 * TSheetModel. It draws only the selection fill for any other model and for blank text.
 */
#include "gui/figures/SheetCellDelegate.h"

#include "figures/SheetPreview.h"

#include <QPainter>

void TSheetCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    // The fill comes before the early returns, so a selected empty cell still shows as selected.
    if (option.state.testFlag(QStyle::State_Selected))
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    const auto* sheet = qobject_cast<const TSheetModel*>(index.model());
    if (!sheet)
        return;
    const TCell cell = sheet->Cell(index);
    if (cell.displayText.isEmpty())
        return;
    const TCellPlacement placement = CellPlacement(cell);
    // The text area is the cell less kSideMargin on the left and right; for example, a 64-pixel
    // cell leaves 58 pixels for text.
    const QRect area = option.rect.adjusted(kSideMargin, 0, -kSideMargin, 0);
    const auto horizontal = static_cast<int>(placement.horizontal);

    painter->save();
    // Clipping to the cell cuts long text at its edge instead of letting it spill over the
    // neighbouring cells.
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    // Selection changes the cell's background only, as in the spreadsheet program.
    painter->setPen(option.palette.color(QPalette::Text));
    switch (placement.lines) {
    case TCellLines::Top:
        // Top placement aligns the text to the top, and wraps it only when the cell itself is set
        // to wrap.
        painter->drawText(area, horizontal | Qt::AlignTop | (cell.wrap ? Qt::TextWordWrap : 0),
                          cell.displayText);
        break;
    case TCellLines::Wrapped: {
        const int flags = horizontal | Qt::AlignTop | Qt::TextWordWrap;
        // The wrapped block is measured at the area's width, then WrappedTextTop places a
        // rectangle of that height inside the cell's height.
        const int height = painter->fontMetrics().boundingRect(area, flags, cell.displayText).height();
        const QRect text(area.left(), WrappedTextTop(placement, area.top(), area.height(), height),
                         area.width(), height);
        painter->drawText(text, flags, cell.displayText);
        break;
    }
    case TCellLines::Single:
        // Single-line text uses the vertical alignment that the placement gives.
        painter->drawText(area, horizontal | static_cast<int>(placement.vertical) | Qt::TextSingleLine,
                          cell.displayText);
        break;
    }
    // Restores the clip, font and pen for the next cell the painter draws.
    painter->restore();
}
