#pragma once

#include "records/Session.h"
#include "ui/OverviewRows.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TOverviewQueue;

// "Overview of All Businesses": one row per business with what the kept file says of it, most
// urgent first, a filter by name or number and by agent, Refresh All with its progress and Cancel,
// and the export of the rows shown as CSV. Choosing a row (double-click or Enter) asks the main
// window to select that business and get its details.
class TOverviewDialog : public QDialog
{
    Q_OBJECT

public:
    TOverviewDialog(TSession& ASession, QWidget* owner);
    ~TOverviewDialog() override;

    // The rows shown now, in their order.
    const QList<TOverviewRow>& ShownRows() const { return m_shown; }

    // Asks where the export goes; empty when cancelled. Tests replace it.
    std::function<QString()> ChooseExportFile;

signals:
    // The business at this position of the store was chosen.
    void BusinessChosen(int AIndex);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void LoadRows();
    void ShowRows();
    void FillAgents();
    void RefreshAllClick();
    void RefreshNext();
    void FinishRefresh();
    void ExportClick();
    void ChooseRow(int ARow);

    TSession& m_session;
    TOverviewRecords m_kept;
    QList<TOverviewRow> m_rows;
    QList<TOverviewRow> m_shown;
    std::unique_ptr<TOverviewQueue> m_queue;
    int m_loopLevel = 0; // the event loops running when Refresh All started

    QLineEdit* FilterEdit = nullptr;
    QComboBox* AgentCombo = nullptr;
    QTableWidget* OverviewTable = nullptr;
    QLabel* ProgressLabel = nullptr;
    QPushButton* ButtonRefreshAll = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonExport = nullptr;
    QPushButton* ButtonClose = nullptr;
};
