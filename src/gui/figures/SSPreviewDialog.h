#pragma once

#include "records/Session.h"

#include <QDialog>
#include <functional>
#include <memory>

class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class TWorkbook;

// A workbook shown sheet by sheet as a spreadsheet grid, for picking the cell of each box figure:
// a right-click on a cell and "Box 1" ... "Box 9" hand the sheet and cell to the owner at once.
// Sheets are read into their grids when their tab is first shown.
class TSSPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    using TSSSelect = std::function<void(int ABox, const QString& ASheetName, const QString& ACellRef)>;

    TSSPreviewDialog(TSession& ASession, QWidget* owner, TSSSelect ASSSelect);
    ~TSSPreviewDialog() override;

    // Opens the workbook and makes one page per sheet, showing the first; raises EQuillonError
    // when the workbook (or its first sheet) cannot be read. Called before the window is shown.
    void Preview(const QString& AFileName);

    // The grid of a page.
    QTableView* Grid(int page) const;

private:
    TSession& m_session;
    QTableView* NewGrid();
    void SheetsChange(int index);
    void GridContextMenu(QTableView* grid, const QPoint& position);
    void Box1Click(int ABox);
    void FormStartup();

    std::shared_ptr<const TWorkbook> FXls;
    TSSSelect FSSSelect;

    QTabWidget* Sheets = nullptr;
    QMenu* PopupMenu = nullptr;
    QPushButton* ButtonCancel = nullptr;
};
