#pragma once

#include "app/WindowMessages.h"
#include "ui/MainSession.h"

#include <QMainWindow>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QToolButton;
class TMainDataModule;

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(TMainDataModule* dataModule, QWidget* parent = nullptr);
    ~TMainForm() override;

    bool applicationStartup() const { return m_session.ApplicationStartup(); }
    bool initialised() const { return m_session.Initialised(); }

    // Controls, named as the rest of the program refers to them.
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

    QMenu* SettingsMenu = nullptr;
    QAction* SettingsManageAgents = nullptr;
    QAction* SettingsAccount = nullptr;
    QAction* SettingsData = nullptr;
    QAction* SettingsProxy = nullptr;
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

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormStartup();
    void BuildControls();
    void BuildMenus();
    void AssignHints();
    void CreateGridColumns();
    void OpenSitePage(const QString& path);
    void HelpShowHintsClick();

    TMainDataModule* m_dataModule;
    TMainSession m_session;
};
