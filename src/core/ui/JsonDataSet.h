#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class TJsonValue;

// One column a grid shows: the field it is bound to, its title and its alignment.
struct TDataColumn
{
    QString field;
    QString title;
    Qt::Alignment alignment;
};

// An in-memory table filled from an HMRC answer: the records are the objects of the array under
// the root element, with nested objects flattened to dotted field names ("taxPeriod.from"). No
// fields are declared beforehand; a field is matched ignoring case. The records are kept in the
// order of the named index (ascending texts, so "yyyy-mm-dd" dates sort by date). The model shows
// the columns a grid declared, each with its field's value as written (the grid formats it).
class TJsonDataSet : public QAbstractTableModel
{
    Q_OBJECT
public:
    TJsonDataSet(const QString& name, const QString& rootElement, const QString& indexName,
                 const QStringList& indexFields, QObject* parent = nullptr);

    const QString& RootElement() const { return m_rootElement; }
    const QString& IndexName() const { return m_indexName; }

    // The grid's columns and the width shares (percent) of all but the last; the values stay as they are.
    void SetColumns(const QList<TDataColumn>& columns, const QList<double>& shares = {});
    const QList<TDataColumn>& Columns() const { return m_columns; }
    const QList<double>& ColumnShares() const { return m_shares; }

    // Fills the table from a parsed answer; none (or an answer without the root array) empties it.
    void Load(const TJsonValue* answer);
    void Clear() { Load(nullptr); }

    // Whether the table holds HMRC's answer (possibly none found) rather than nothing asked for yet:
    // set by a load or by `MarkFetched` (HMRC found nothing), reset by `Clear`.
    bool Fetched() const { return m_fetched; }
    void MarkFetched();
    // What the empty grid tells once HMRC has answered with nothing ("No payments in this period.").
    const QString& NothingFoundText() const { return m_nothingFound; }
    void SetNothingFoundText(const QString& text) { m_nothingFound = text; }

    int RecordCount() const { return static_cast<int>(m_records.size()); }
    // Whether the loaded records have the field (the table's fields are those of its records).
    bool HasField(const QString& field) const;
    // A record's value of a field; empty when the record lacks it.
    QString FieldValue(int record, const QString& field) const;

    // The record the window's actions act on: the first after loading, -1 when empty.
    int CurrentRecord() const { return m_current; }
    void SetCurrentRecord(int record);
    QString CurrentValue(const QString& field) const { return FieldValue(m_current, field); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole: the value; AccessibleTextRole: the value as the grid shows it (GridCell); UserRole:
    // the column's field; TextAlignmentRole: the column's.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void CurrentRecordChanged(int record);
    // `MarkFetched` changed what an empty table means; a load or a clear resets the model instead.
    void FetchedChanged();

private:
    using TRecord = std::vector<std::pair<QString, QString>>; // field, value; in answer order
    static const QString* Find(const TRecord& record, const QString& field);

    QString m_rootElement;
    QString m_indexName;
    QStringList m_indexFields;
    QList<TDataColumn> m_columns;
    QList<double> m_shares;
    std::vector<TRecord> m_records;
    QStringList m_fields; // every field of the records, in first-seen order
    int m_current = -1;
    bool m_fetched = false;
    QString m_nothingFound;
};
