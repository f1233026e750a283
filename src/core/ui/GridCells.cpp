/*
 * Formats each cell of the main window's grids by its field name and shares a grid's width among
 * its columns. Field names match ignoring case, so a field named "DUE" counts as a date.
 */
#include "GridCells.h"

#include "app/FormatSettings.h"
#include "base/Error.h"
#include "figures/FigureFormat.h"
#include "hmrc/Retrieval.h"

#include <QStringList>
#include <cmath>

namespace {

bool IsOneOf(const QString& field, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

TGridCell GridCell(const QString& field, const QString& value, Qt::Alignment columnAlignment)
{
    if (IsOneOf(field, {"due", "end", "Received", "start", "taxperiod.from", "taxperiod.to"}) &&
        !value.isEmpty()) {
        try {
            return {FormatShortDate(ApiDateToDate(value)), Qt::AlignCenter, 0};
        } catch (const EQuillonError&) {
            // Not an HMRC date: shown as sent.
            return {value, columnAlignment | Qt::AlignVCenter, 0};
        }
    }
    if (IsOneOf(field, {"Amount", "originalamount", "outstandingamount"})) {
        QString text = QStringLiteral("0.00");
        if (!value.isEmpty()) {
            const long double amount = ParseFigure(value);
            // ParseFigure gives NaN for text that is not a number, which then shows unchanged. The
            // right inset of 2 applies either way.
            text = std::isnan(amount) ? value : FormatFigure(amount, 2);
        }
        return {text, Qt::AlignRight | Qt::AlignVCenter, 2};
    }
    return {value, columnAlignment | Qt::AlignVCenter, 0};
}

QList<int> GridColumnWidths(int gridWidth, int scrollBarWidth, int pixelsPerMm, const QList<double>& shares)
{
    const int columns = static_cast<int>(shares.size()) + 1;
    // E.g. a grid 800 wide with three shares (four columns), a scroll bar of 17 and 4 pixels per
    // mm: 800 - 11 - 5 - 17 - 20 = 747 usable.
    const int usable = gridWidth - 11 - (columns + 1) - scrollBarWidth - 5 * pixelsPerMm;
    QList<int> widths;
    int given = 0;
    for (const double share : shares) {
        // Each share is rounded on its own, and the last column takes the remainder, so the widths
        // always add up to the usable width. E.g. shares 33.3 and 33.3 of 747 each round 248.75 to
        // 249, leaving 249.
        const int width = static_cast<int>(std::lround(share / 100.0 * usable));
        widths.append(width);
        given += width;
    }
    widths.append(usable - given);
    return widths;
}
