/*
 * Shows one array of an HMRC JSON answer as table rows. Load flattens each object under the root
 * element into name/value fields, collects every field name seen, sorts the records by the index
 * fields and resets the model. Columns set by SetColumns pick fields by name, ignoring case. data
 * gives the raw value for display, the formatted text for screen readers, and the field and
 * alignment for other roles. A current record is kept and announced by CurrentRecordChanged;
 * MarkFetched marks the set fetched without reloading it.
 */
#include "JsonDataSet.h"

#include "GridCells.h"

#include "json/JsonValue.h"
#include <algorithm>

namespace {

// Members of an object as fields; nested objects add their members under "parent.".
void Flatten(const TJsonValue& object, const QString& prefix, std::vector<std::pair<QString, QString>>& out)
{
    for (qsizetype i = 0; i < object.size(); ++i) {
        const TJsonValue& value = object.at(i);
        // E.g. {"taxPeriod":{"from":"x"}} gives the field "taxPeriod.from" with value "x".
        const QString name = prefix + object.nameAt(i);
        if (value.isObject())
            Flatten(value, name + QLatin1Char('.'), out);
        else
            out.emplace_back(name, value.toText());
    }
}

} // namespace

TJsonDataSet::TJsonDataSet(const QString& name, const QString& rootElement, const QString& indexName,
                           const QStringList& indexFields, QObject* parent)
    : QAbstractTableModel(parent), m_rootElement(rootElement), m_indexName(indexName),
      m_indexFields(indexFields)
{
    setObjectName(name);
}

void TJsonDataSet::SetColumns(const QList<TDataColumn>& columns, const QList<double>& shares)
{
    // The reset brackets the change so that attached views re-read the columns.
    beginResetModel();
    m_columns = columns;
    m_shares = shares;
    endResetModel();
}

const QString* TJsonDataSet::Find(const TRecord& record, const QString& field)
{
    // The first field matching ignoring case wins. Null means the record lacks the field, which
    // callers read as empty text.
    for (const auto& [name, value] : record) {
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

void TJsonDataSet::Load(const TJsonValue* answer)
{
    beginResetModel();
    // A null answer leaves an empty set that is not fetched. An answer without an array at the
    // root element leaves an empty set that is fetched.
    m_fetched = answer != nullptr;
    m_records.clear();
    m_fields.clear();
    const TJsonValue* root = answer ? answer->member(m_rootElement) : nullptr;
    if (root && root->isArray()) {
        for (qsizetype i = 0; i < root->size(); ++i) {
            // Elements of the array that are not objects give no record.
            if (!root->at(i).isObject())
                continue;
            TRecord record;
            Flatten(root->at(i), QString(), record);
            for (const auto& field : record) {
                // Each field name is kept once, in first-seen order, ignoring case.
                if (!m_fields.contains(field.first, Qt::CaseInsensitive))
                    m_fields.append(field.first);
            }
            m_records.push_back(std::move(record));
        }
    }
    // The index: ascending by its fields in turn, records with equal keys in answer order.
    std::stable_sort(m_records.begin(), m_records.end(), [this](const TRecord& a, const TRecord& b) {
        for (const QString& field : m_indexFields) {
            const QString* x = Find(a, field);
            const QString* y = Find(b, field);
            // A missing field compares as empty text, so records lacking it come first. The
            // comparison heeds case.
            const int order = QString::compare(x ? *x : QString(), y ? *y : QString());
            if (order != 0)
                return order < 0;
        }
        return false;
    });
    // After each load the first record is current, or -1 when there is none. The signal is sent
    // even when the number did not change.
    m_current = m_records.empty() ? -1 : 0;
    endResetModel();
    emit CurrentRecordChanged(m_current);
}

void TJsonDataSet::MarkFetched()
{
    // The signal is sent only on the first change to fetched.
    if (m_fetched)
        return;
    m_fetched = true;
    emit FetchedChanged();
}

bool TJsonDataSet::HasField(const QString& field) const
{
    return m_fields.contains(field, Qt::CaseInsensitive);
}

QString TJsonDataSet::FieldValue(int record, const QString& field) const
{
    // A row out of range reads as empty text.
    if (record < 0 || record >= RecordCount())
        return {};
    const QString* value = Find(m_records[static_cast<std::size_t>(record)], field);
    return value ? *value : QString();
}

void TJsonDataSet::SetCurrentRecord(int record)
{
    // A record out of range, or the current one, changes nothing and sends no signal.
    if (record < 0 || record >= RecordCount() || record == m_current)
        return;
    m_current = record;
    emit CurrentRecordChanged(m_current);
}

int TJsonDataSet::rowCount(const QModelIndex& parent) const
{
    // The table is flat: no index has child rows.
    return parent.isValid() ? 0 : RecordCount();
}

int TJsonDataSet::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

namespace {

// What a column gives besides its displayed text: its field and its alignment.
QVariant ColumnData(const TDataColumn& column, int role)
{
    switch (role) {
    case Qt::UserRole:
        return column.field;
    case Qt::TextAlignmentRole:
        // The column's alignment is always combined with vertical centring.
        return static_cast<int>(column.alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

} // namespace

QVariant TJsonDataSet::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    const TDataColumn& column = m_columns.at(index.column());
    if (role == Qt::AccessibleTextRole) {
        // A screen reader hears the cell as the grid draws it, not the value as HMRC wrote it.
        if (!HasField(column.field))
            return QString();
        return GridCell(column.field, FieldValue(index.row(), column.field), column.alignment).text;
    }
    // The display role gives the value as HMRC wrote it; any other role goes to ColumnData.
    return role == Qt::DisplayRole ? QVariant(FieldValue(index.row(), column.field))
                                   : ColumnData(column, role);
}

QVariant TJsonDataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The row indicator carries no numbers.
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    const TDataColumn& column = m_columns.at(section);
    // Non-display roles of a header use the same field and alignment mapping as its column's
    // cells.
    return role == Qt::DisplayRole ? QVariant(column.title) : ColumnData(column, role);
}
