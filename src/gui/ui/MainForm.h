#pragma once

#include "app/WindowMessages.h"
#include "records/Session.h"
#include "ui/MainSession.h"

#include <QDBusConnection>
#include <QMainWindow>
#include <optional>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;
class TJsonDataSet;
class TMainDataModule;

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(TSession& ASession, TMainDataModule* dataModule, QWidget* parent = nullptr);
    ~TMainForm() override;

    bool applicationStartup() const { return m_mainSession.ApplicationStartup(); }
    bool initialised() const { return m_mainSession.Initialised(); }

    // What the rest of the program asks of the main window.
    void RefreshBusinessList();
    void SetBusinessControls();
    void RefreshAccountLabel();
    // "Get": everything when AAll (the button), the obligations only after a submission.
    void VATYearGetClick(bool AAll);
    // The bus whose notification service shows the overview's reminder (default: the session bus).
    void SetNotificationBus(const QDBusConnection& ABus) { m_notificationBus = ABus; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TSession& m_session;
    void FormCreate();
    void FormStartup();
    void BuildControls();
    void BuildMenus();
    void AssignHints();
    void ConnectControls();
    void SetUpGrid(QTableView* grid, bool showsSelection);
    void OpenSitePage(const QString& path);

    void LoadBusinesses();
    void RestoreSelection();
    void ClientComboChange();
    void ShowClientInfo();
    void ClientAuthorityClick();
    void ClientDeleteClick();
    void VATYearResetClick();
    void VATSubmitClick();
    void VATViewClick();
    void ViewPenaltiesClick();
    void ViewOverviewClick();
    // After start-up: the overview window, or one reminder of what needs doing.
    void OverviewAfterStartup();
    void ShowOverviewReminderLine(const QString& AText);
    void OverviewReminderClick();
    void HelpShowHintsClick();
    void HelpMTDVATAvailabilityClick();
    void SettingsAccountClick();
    void SettingsManageAgentsClick();
    void SettingsDataClick();
    void ClientEditClick(bool AAdd);
    // Reads the selected business afresh from the store and rebuilds the business line.
    void ReselectClient();

    // After a table was loaded or emptied: its grid's widths, the action under it, a repaint.
    void DataSetChanged(TJsonDataSet* dataSet);
    void ApplyColumnWidths(QTableView* grid);
    void LayOutTopRow();
    QTableView* GridOf(const TJsonDataSet* dataSet) const;

    QString m_clientInfo; // the business line before it is cut to the window's width
    std::optional<QDBusConnection> m_notificationBus;

    TMainDataModule* m_dataModule;
    TMainSession m_mainSession;

    // Controls; tests reach them by their object names, which are these.
    QLabel* LogoImage = nullptr;
    QGroupBox* ClientGroup = nullptr;
    QComboBox* ClientCombo = nullptr;
    QPushButton* ClientAdd = nullptr;
    QPushButton* ClientAuthority = nullptr;
    QPushButton* ClientModify = nullptr;
    QPushButton* ClientDelete = nullptr;
    QLabel* ClientInfo = nullptr;
    QGroupBox* VATDetailsGroup = nullptr;
    QDateEdit* VATYearTo = nullptr;
    QToolButton* VATYearReset = nullptr;
    QPushButton* VATYearGet = nullptr;
    QGroupBox* OpenObligationsGroup = nullptr;
    QGroupBox* FulfilledObligationsGroup = nullptr;
    QGroupBox* PaymentsGroup = nullptr;
    QGroupBox* LiabilitiesGroup = nullptr;
    QTableView* VATOpenObligationsGrid = nullptr;
    QTableView* VATFulfilledObligationsGrid = nullptr;
    QTableView* VATPaymentsGrid = nullptr;
    QTableView* VATLiabilitiesGrid = nullptr;
    QPushButton* VATSubmit = nullptr;
    QPushButton* VATView = nullptr;
    QLabel* AccountEmailLabel = nullptr;
    QLabel* OverviewReminderLabel = nullptr; // the reminder when no desktop notification could show it

    QMenu* SettingsMenu = nullptr;
    QAction* SettingsManageAgents = nullptr;
    QAction* SettingsAccount = nullptr;
    QAction* SettingsData = nullptr;
    QAction* SettingsProxy = nullptr;
    QMenu* ViewMenu = nullptr;
    QAction* ViewPenalties = nullptr;
    QAction* ViewOverview = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* HelpTopics = nullptr;
    QAction* HelpStepByStepGuide = nullptr;
    QAction* HelpKnowledgeBase = nullptr;
    QAction* HelpShowHints = nullptr;
    QAction* HelpSignUpMTDVAT = nullptr;
    QAction* HelpMTDVATAvailability = nullptr;
    QAction* HelpSignUpBrindleAccount = nullptr;
    QAction* HelpUpdate = nullptr;
    QAction* HelpAbout = nullptr;

    QWidget* TopRowPanel = nullptr; // the three upper groups
};
