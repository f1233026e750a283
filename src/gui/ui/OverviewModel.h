#pragma once

#include "ui/OverviewRows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSortFilterProxyModel>
#include <optional>

// The overview's rows as a table: texts from the rows unit, overdue dates in red, a row's error as
// its tooltip. Rows are kept in urgency order; one row can be replaced as its refresh comes in.
class TOverviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(QList<TOverviewRow> ARows);
    // Replaces the row of that business in place (its place in the order stays until SetRows).
    void UpdateRow(const TOverviewRow& ARow);
    const QList<TOverviewRow>& Rows() const { return m_rows; }
    const TOverviewRow& RowAt(int ARow) const { return m_rows.at(ARow); }

    int rowCount(const QModelIndex& AParent = {}) const override;
    int columnCount(const QModelIndex& AParent = {}) const override;
    QVariant data(const QModelIndex& AIndex, int ARole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;

private:
    QList<TOverviewRow> m_rows;
    mutable QList<QStringList> m_texts; // each row's texts, made when first asked for
    QHash<int, int> m_rowOfIndex;       // store position -> row
    QStringList m_titles = OverviewColumnTitles();
};

// The rows the filters leave, in urgency order or by the column the user chose.
class TOverviewProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetFilter(const QString& AText, const std::optional<QString>& AAgent);

protected:
    bool filterAcceptsRow(int ASourceRow, const QModelIndex& AParent) const override;
    bool lessThan(const QModelIndex& ALeft, const QModelIndex& ARight) const override;

private:
    const TOverviewModel& Source() const;

    QString m_text;
    std::optional<QString> m_agent;
};
