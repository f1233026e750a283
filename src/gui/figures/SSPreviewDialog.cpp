/*
 * Shows a workbook as a tab of read-only grids per sheet, and sends the chosen box number, sheet
 * name and cell reference to the owner's callback through a right-click menu. Preview must run
 * before the window is shown. It opens the workbook into FXls and builds one empty grid per sheet
 * while the tab signals are blocked. It then loads the first sheet directly, so a read failure
 * reaches the caller. Later sheets get their TSheetModel, which reads the shared FXls, only when
 * their tab first becomes current. The instructions window opens through a deferred startup unless
 * the NoSSPreviewInfo setting is true.
 */
#include "gui/figures/SSPreviewDialog.h"

#include "app/ErrorDisplay.h"
#include "app/Settings.h"
#include "figures/SheetPreview.h"
#include "gui/app/DeferredStartup.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"
#include "gui/figures/SSPreviewInfoDialog.h"
#include "gui/figures/SheetCellDelegate.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

namespace {

// Highlight colour for the selected cell; the cell delegate fills a selected cell's background
// with the grid palette's Highlight brush, so this is the colour it uses.
const QColor kSelectionColour(107, 189, 185);
const QColor kHeaderColour(0xD6, 0xD6, 0xD6);
constexpr int kColumnWidth = 64; // a spreadsheet's default column, in pixels

} // namespace

// Tab changes are wrapped in RunEvent, so a sheet that fails to load when its tab is first picked
// is handled there instead of escaping the signal.
TSSPreviewDialog::TSSPreviewDialog(TSession& ASession, QWidget* owner, TSSSelect ASSSelect)
    : QDialog(owner), m_session(ASession), FSSSelect(std::move(ASSSelect))
{
    setObjectName(QStringLiteral("SSPreviewDialog"));
    setWindowTitle(QStringLiteral(" Preview"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    Sheets = new QTabWidget(this);
    Sheets->setObjectName(QStringLiteral("Sheets"));
    Sheets->setTabPosition(QTabWidget::South);
    connect(Sheets, &QTabWidget::currentChanged, this,
            [this](int index) { RunEvent([this, index] { SheetsChange(index); }); });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // Menu items are Box 1 to Box 9. Each one is bound to its own number, so picking "Box 4" calls
    // Box1Click(4).
    for (int box = 1; box <= 9; ++box) {
        QAction* item = PopupMenu->addAction(QStringLiteral("Box %1").arg(box));
        item->setObjectName(QStringLiteral("Box%1").arg(box));
        item->setData(box);
        connect(item, &QAction::triggered, this, [this, box] { Box1Click(box); });
    }

    ButtonCancel = new QPushButton(QStringLiteral("Close"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setDefault(true);
    ButtonCancel->setToolTip(QStringLiteral("Closes the window."));
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Sheets, 1);
    layout->addLayout(buttons);

    FollowMainWindowHints(this);
    resize(564, 441);
    CentreForm(this, owner ? owner->window() : nullptr);
    // FormStartup is handed to TDeferredStartup instead of being called here, so the instructions
    // check does not run while the window is still being built.
    new TDeferredStartup(this, [this] { FormStartup(); });
}

// The grids go before the workbook their models read.
TSSPreviewDialog::~TSSPreviewDialog()
{
    delete Sheets;
}

// If OpenWorkbook throws, the exception leaves the dialog with no tabs. The caller runs this
// inside RunEvent and opens the window only on success.
void TSSPreviewDialog::Preview(const QString& AFileName)
{
    FXls = OpenWorkbook(AFileName);
    {
        // The first page is loaded below, where a failure reaches the caller.
        const QSignalBlocker quiet(Sheets);
        for (int sheet = 0; sheet < FXls->sheetCount(); ++sheet) {
            QTableView* grid = NewGrid();
            grid->setAccessibleName(FXls->sheetName(sheet));
            // The tab caption pads the sheet name with a space on either side; the grid's
            // accessible name is the bare name.
            Sheets->addTab(grid, QLatin1Char(' ') + FXls->sheetName(sheet) + QLatin1Char(' '));
        }
    }
    setWindowTitle(QStringLiteral("  ") + AFileName);
    // Signals were blocked while tabs were added, so the first tab's currentChanged never reached
    // SheetsChange; this call loads that page directly. With no sheets, currentIndex is -1, Grid
    // returns null and nothing loads.
    SheetsChange(Sheets->currentIndex());
}

// Returns null for a page index out of range.
QTableView* TSSPreviewDialog::Grid(int page) const
{
    return qobject_cast<QTableView*>(Sheets->widget(page));
}

QTableView* TSSPreviewDialog::NewGrid()
{
    auto* grid = new QTableView;
    grid->setFrameShape(QFrame::NoFrame);
    grid->setItemDelegate(new TSheetCellDelegate(grid));
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setCornerButtonEnabled(false);
    grid->setWordWrap(false);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Highlight, kSelectionColour);
    grid->setPalette(palette);

    // Sizes are fixed rather than measured, so a sheet of a million cells opens as fast as a small one.
    const int rowHeight = grid->fontMetrics().height() + 6;
    for (QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()}) {
        QPalette grey = header->palette();
        grey.setColor(QPalette::Button, kHeaderColour);
        grey.setColor(QPalette::Window, kHeaderColour);
        header->setPalette(grey);
        QFont plain = header->font();
        plain.setBold(false);
        header->setFont(plain);
        header->setHighlightSections(false);
        header->setDefaultAlignment(Qt::AlignCenter);
        // A minimum section size of 4 pixels lets a column be dragged almost closed.
        header->setMinimumSectionSize(4);
    }
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row gets rowHeight, and users cannot resize rows. For example, a 16-pixel font gives
    // 22-pixel rows.
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);

    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid is captured so that the menu handler knows which page was right-clicked.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& position) { GridContextMenu(grid, position); });
    return grid;
}

void TSSPreviewDialog::SheetsChange(int index)
{
    QTableView* grid = Grid(index);
    // A page whose grid has its sheet was loaded before: each sheet is read once per window.
    if (!grid || grid->model())
        return;
    // The model is parented to the grid, so it goes when the grid goes; it reads sheet number
    // index from the shared FXls.
    auto* sheet = new TSheetModel(FXls, index, grid);
    grid->setModel(sheet);
    // The first cell starts as current, so a box can be picked without clicking a cell first.
    grid->setCurrentIndex(sheet->index(0, 0));
}

void TSSPreviewDialog::GridContextMenu(QTableView* grid, const QPoint& position)
{
    const QModelIndex cell = grid->indexAt(position);
    // A right-click on a cell makes that cell current, so the menu acts on it; a right-click on
    // empty space keeps the previous current cell.
    if (cell.isValid())
        grid->setCurrentIndex(cell);
    PopupMenu->popup(grid->viewport()->mapToGlobal(position));
}

void TSSPreviewDialog::Box1Click(int ABox)
{
    // A page whose sheet has not been loaded has no TSheetModel, and the pick is ignored.
    QTableView* grid = Grid(Sheets->currentIndex());
    const auto* sheet = grid ? qobject_cast<const TSheetModel*>(grid->model()) : nullptr;
    if (!sheet)
        return;
    const QModelIndex cell = grid->currentIndex();
    // With no current cell, the reference falls back to row 0, column 0, the sheet's first cell.
    const QString reference =
        CellReference(cell.isValid() ? cell.row() : 0, cell.isValid() ? cell.column() : 0);
    // The owner's update runs inside RunEvent, so a failure while applying the pick is handled
    // here.
    RunEvent([&] { FSSSelect(ABox, sheet->SheetName(), reference); });
}

void TSSPreviewDialog::FormStartup()
{
    // Once Do Not Show Again has been ticked, the stored setting is true and the instructions
    // window is skipped.
    if (m_session.Settings().ReadBoolSetting(TSettingKey::NoSSPreviewInfo))
        return;
    TSSPreviewInfoDialog info(m_session, this);
    info.exec();
}
