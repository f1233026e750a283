#include "gui/ui/DataGrid.h"

#include <QPainter>

QString TDataGrid::ShownEmptyText() const
{
    if (!EmptyText || (model() && model()->rowCount() > 0))
        return {};
    return EmptyText();
}

void TDataGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const QString text = ShownEmptyText();
    if (text.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, text);
}
