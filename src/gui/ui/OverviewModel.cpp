/*
 * Holds the overview rows for a table view, building each row's display texts only when first
 * drawn. It keeps a map from a row's store index to its position, so a single refreshed row can be
 * replaced in place. The proxy filters rows with RowMatches against a text and an optional agent,
 * and it sorts them with OverviewRowLess.
 */
#include "gui/ui/OverviewModel.h"

#include <QBrush>

namespace {

// The columns whose dates turn red when the row is overdue.
bool IsDueColumn(int AColumn)
{
    // The titles are fetched once and compared by text, so renaming a title changes which columns
    // turn red; AColumn must be within the titles.
    static const QStringList titles = OverviewColumnTitles();
    const QString& title = titles.at(AColumn);
    return title == QLatin1String("Due") || title == QLatin1String("Days left") ||
           title == QLatin1String("Overdue");
}

} // namespace

void TOverviewModel::SetRows(QList<TOverviewRow> ARows)
{
    beginResetModel();
    m_rows = std::move(ARows);
    // All cached texts are dropped and rebuilt lazily for the new rows.
    m_texts.clear();
    m_texts.resize(m_rows.size());
    m_rowOfIndex.clear();
    m_rowOfIndex.reserve(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r)
        m_rowOfIndex.insert(m_rows.at(r).Index, r);
    endResetModel();
}

void TOverviewModel::UpdateRow(const TOverviewRow& ARow)
{
    const auto found = m_rowOfIndex.constFind(ARow.Index);
    // A row whose store index is not in the model is ignored.
    if (found == m_rowOfIndex.constEnd())
        return;
    const int r = *found;
    m_rows[r] = ARow;
    // Clearing the cache makes the next draw rebuild this row's texts.
    m_texts[r].clear();
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

int TOverviewModel::rowCount(const QModelIndex& AParent) const
{
    // The model is a flat table: only the invisible root has rows.
    return AParent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TOverviewModel::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : static_cast<int>(m_titles.size());
}

QVariant TOverviewModel::data(const QModelIndex& AIndex, int ARole) const
{
    if (!AIndex.isValid() || AIndex.row() >= m_rows.size())
        return {};
    const TOverviewRow& row = m_rows.at(AIndex.row());
    switch (ARole) {
    case Qt::DisplayRole: {
        // Made when first drawn: of thousands of rows only a screenful is.
        QStringList& texts = m_texts[AIndex.row()];
        if (texts.isEmpty())
            texts = OverviewRowTexts(row);
        // This assumes OverviewRowTexts gives one text per column.
        return texts.at(AIndex.column());
    }
    case Qt::ToolTipRole:
        return row.Error.isEmpty() ? QVariant() : QVariant(row.Error);
    case Qt::ForegroundRole:
        if (row.Overdue() && IsDueColumn(AIndex.column()))
            return QBrush(Qt::red);
        return {};
    default:
        return {};
    }
}

QVariant TOverviewModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    // Sections beyond the titles, and every other role, fall back to the base class.
    if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole && ASection < m_titles.size())
        return m_titles.at(ASection);
    return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
}

void TOverviewProxy::SetFilter(const QString& AText, const std::optional<QString>& AAgent)
{
    m_text = AText;
    m_agent = AAgent;
    invalidateFilter();
}

const TOverviewModel& TOverviewProxy::Source() const
{
    return static_cast<const TOverviewModel&>(*sourceModel());
}

bool TOverviewProxy::filterAcceptsRow(int ASourceRow, const QModelIndex&) const
{
    return RowMatches(Source().RowAt(ASourceRow), m_text, m_agent);
}

bool TOverviewProxy::lessThan(const QModelIndex& ALeft, const QModelIndex& ARight) const
{
    // Descending, the proxy puts a row first when it is asked whether the other is less: the
    // question is turned round so that rows with nothing in the column stay last either way.
    const TOverviewRow& left = Source().RowAt(ALeft.row());
    const TOverviewRow& right = Source().RowAt(ARight.row());
    // For example, sorting descending by "Due", a row with no date stays below dated rows, because
    // the arguments are swapped and the final flag is false.
    if (sortOrder() == Qt::DescendingOrder)
        return OverviewRowLess(right, left, ALeft.column(), false);
    return OverviewRowLess(left, right, ALeft.column(), true);
}
