#pragma once

#include <QTableView>
#include <functional>

// A grid of the main window that, while it has no rows, tells the user what to do next in its
// empty area instead of staying blank.
class TDataGrid : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;

    // The text to show while empty; asked at every paint, so it always follows the situation.
    std::function<QString()> EmptyText;

    // The text shown now: empty while the grid has rows.
    QString ShownEmptyText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
