#pragma once

#include <QList>
#include <QString>
#include <Qt>

// What a cell of the main window's grids shows. Dates ("yyyy-mm-dd" from HMRC) show as dd/mm/yyyy,
// centred; amounts with "," thousands and two decimals ("0.00" when empty), right-aligned; every
// other value (and an empty date) as it is, with its column's alignment.
struct TGridCell
{
    QString text;
    Qt::Alignment alignment;
    int rightInset = 0; // pixels kept free at the right edge besides the cell's own margin
};

TGridCell GridCell(const QString& field, const QString& value, Qt::Alignment columnAlignment);

// Column widths of a grid from the shares (percent) of every column but the last, which takes what
// is left of the usable width: grid width - 11 - (columns + 1) - scroll bar - 5 mm of screen.
QList<int> GridColumnWidths(int gridWidth, int scrollBarWidth, int pixelsPerMm, const QList<double>& shares);
