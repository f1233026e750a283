#pragma once

#include "records/Session.h"
#include "ui/OverviewRows.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;
class TOverviewModel;
class TOverviewProxy;
class TOverviewRefresher;

// "Overview of All Businesses": one row per business with what the kept file says of it, most
// urgent first or by any column, a filter by name or number and by agent, and the export of the
// rows shown as CSV. Rows older than the age setting are refreshed in the background when the
// window opens; Refresh All and Refresh Selected ask for more. Choosing a row (double-click or
// Enter) asks the main window to select that business and get its details.
class TOverviewDialog : public QDialog
{
    Q_OBJECT

public:
    TOverviewDialog(TSession& ASession, QWidget* owner);
    ~TOverviewDialog() override;

    // The rows shown now, in their order.
    QList<TOverviewRow> ShownRows() const;
    // Whether a refresh runs.
    bool Refreshing() const;

    // Asks where the export goes; empty when cancelled. Tests replace it.
    std::function<QString()> ChooseExportFile;

signals:
    // The business at this position of the store was chosen.
    void BusinessChosen(int AIndex);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void BuildSettings(QHBoxLayout* ALayout);
    void LoadRows();
    void FillAgents();
    void ApplyFilter();
    void ShowCount();
    void StartRefresh(const QList<int>& AIndexes);
    void RefreshStale();
    void RowRefreshed(int AIndex, const TOverviewRecord& ARecord);
    void ShowProgress();
    void FinishRefresh();
    void SaveKept();
    void ExportClick();
    void ChooseRow(int ARow);
    void UpdateButtons();

    TSession& m_session;
    TOverviewRecords m_kept;
    TOverviewModel* m_model = nullptr;
    TOverviewProxy* m_proxy = nullptr;
    TOverviewRefresher* m_refresher = nullptr;
    QTimer* m_saveTimer = nullptr;
    bool m_shownOnce = false;

    QLineEdit* FilterEdit = nullptr;
    QComboBox* AgentCombo = nullptr;
    QTableView* OverviewTable = nullptr;
    QProgressBar* RefreshProgress = nullptr;
    QLabel* ProgressLabel = nullptr;
    QPushButton* ButtonRefreshAll = nullptr;
    QPushButton* ButtonRefreshSelected = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonUrgent = nullptr;
    QPushButton* ButtonExport = nullptr;
    QPushButton* ButtonClose = nullptr;
    QCheckBox* OpenAtStartCheck = nullptr;
    QCheckBox* RemindCheck = nullptr;
    QSpinBox* MaxAgeSpin = nullptr;
};
