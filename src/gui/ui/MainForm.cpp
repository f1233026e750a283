#include "MainForm.h"

#include "MainDataModule.h"
#include "app/Config.h"
#include "app/ErrorDisplay.h"
#include "app/FormHelpers.h"
#include "app/Global.h"
#include "app/HintDisplay.h"
#include "app/Hints.h"
#include "app/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct TGridColumn
{
    const char* field;
    const char* title;
    Qt::Alignment alignment;
};

QTableView* NewGrid(QWidget* parent, const QString& name, QStandardItemModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setShowGrid(true);
    grid->verticalHeader()->setVisible(true);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void SetColumns(QStandardItemModel* model, std::initializer_list<TGridColumn> columns)
{
    model->setColumnCount(static_cast<int>(columns.size()));
    int i = 0;
    for (const TGridColumn& column : columns) {
        model->setHeaderData(i, Qt::Horizontal, QString::fromLatin1(column.title));
        model->setHeaderData(i, Qt::Horizontal, QString::fromLatin1(column.field), Qt::UserRole);
        model->setHeaderData(i, Qt::Horizontal, QVariant::fromValue(column.alignment | Qt::AlignVCenter),
                             Qt::TextAlignmentRole);
        ++i;
    }
}

QGroupBox* NewGroup(QWidget* parent, const QString& name, const QString& title)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    return group;
}

QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// A row that holds the button at its right end; the window sets the row's right margin.
QHBoxLayout* ButtonRow(QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->setObjectName(button->objectName() + QStringLiteral("Row"));
    row->addStretch();
    row->addWidget(button);
    return row;
}

} // namespace

TMainForm::TMainForm(TMainDataModule* dataModule, QWidget* parent)
    : QMainWindow(parent), m_dataModule(dataModule)
{
    setObjectName(QStringLiteral("MainForm"));
    setMinimumSize(1000, 600);
    BuildControls();
    BuildMenus();
    resize(1100, 720);
    SetMainWindow(this);
    FormCreate();
}

TMainForm::~TMainForm()
{
    if (MainWindow() == this)
        SetMainWindow(nullptr);
}

void TMainForm::BuildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("MainPanel"));
    setCentralWidget(central);

    LogoImage = new QLabel(QStringLiteral("Quillon"), central);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    QFont logoFont = LogoImage->font();
    logoFont.setPointSizeF(logoFont.pointSizeF() * 2.2);
    logoFont.setBold(true);
    LogoImage->setFont(logoFont);
    LogoImage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    ClientGroup = NewGroup(central, QStringLiteral("ClientGroup"), QStringLiteral(" Business "));
    ClientCombo = new QComboBox(ClientGroup);
    ClientCombo->setObjectName(QStringLiteral("ClientCombo"));
    ClientCombo->setEditable(false);
    ClientCombo->setMaxVisibleItems(64);
    ClientCombo->setPlaceholderText(QStringLiteral(" Please select..."));
    ClientCombo->setMinimumWidth(320);
    ClientAdd = NewButton(ClientGroup, QStringLiteral("ClientAdd"), QStringLiteral("Add"));
    ClientAuthority = NewButton(ClientGroup, QStringLiteral("ClientAuthority"), QStringLiteral("Authority"));
    ClientModify = NewButton(ClientGroup, QStringLiteral("ClientModify"), QStringLiteral("Modify"));
    ClientDelete = NewButton(ClientGroup, QStringLiteral("ClientDelete"), QStringLiteral("Delete"));
    ClientInfo = new QLabel(ClientGroup);
    ClientInfo->setObjectName(QStringLiteral("ClientInfo"));
    ClientInfo->setTextFormat(Qt::PlainText);
    auto* clientRow = new QHBoxLayout;
    clientRow->addWidget(ClientCombo, 1);
    clientRow->addWidget(ClientAdd);
    clientRow->addWidget(ClientAuthority);
    clientRow->addWidget(ClientModify);
    clientRow->addWidget(ClientDelete);
    auto* clientLayout = new QVBoxLayout(ClientGroup);
    clientLayout->addLayout(clientRow);
    clientLayout->addWidget(ClientInfo);

    VATDetailsGroup = NewGroup(central, QStringLiteral("VATDetailsGroup"), QStringLiteral(" VAT Details "));
    auto* yearLabel = new QLabel(QStringLiteral("Show HMRC VAT details for the year to: "), VATDetailsGroup);
    yearLabel->setObjectName(QStringLiteral("VATYearLabel"));
    VATYearTo = new QDateEdit(VATDetailsGroup);
    VATYearTo->setObjectName(QStringLiteral("VATYearTo"));
    VATYearTo->setDisplayFormat(QStringLiteral(" dd/MM/yyyy"));
    VATYearTo->setCalendarPopup(true);
    VATYearReset = new QToolButton(VATDetailsGroup);
    VATYearReset->setObjectName(QStringLiteral("VATYearReset"));
    VATYearReset->setText(QStringLiteral("Reset"));
    VATYearReset->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    VATYearGet = NewButton(VATDetailsGroup, QStringLiteral("VATYearGet"), QStringLiteral("Get"));
    VATYearGet->setDefault(true);
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(yearLabel);
    yearRow->addWidget(VATYearTo);
    yearRow->addWidget(VATYearReset);
    yearRow->addWidget(VATYearGet);
    yearRow->addStretch();

    OpenObligationsGroup = NewGroup(VATDetailsGroup, QStringLiteral("OpenObligationsGroup"),
                                    QStringLiteral(" Open Obligations "));
    VATOpenObligationsGrid = NewGrid(OpenObligationsGroup, QStringLiteral("VATOpenObligationsGrid"),
                                     m_dataModule->OpenObligationsDataSet);
    VATSubmit = NewButton(OpenObligationsGroup, QStringLiteral("VATSubmit"), QStringLiteral("Submit"));
    auto* openLayout = new QVBoxLayout(OpenObligationsGroup);
    openLayout->addWidget(VATOpenObligationsGrid, 1);
    openLayout->addLayout(ButtonRow(VATSubmit));

    FulfilledObligationsGroup = NewGroup(VATDetailsGroup, QStringLiteral("FulfilledObligationsGroup"),
                                         QStringLiteral(" Fulfilled Obligations "));
    VATFulfilledObligationsGrid =
        NewGrid(FulfilledObligationsGroup, QStringLiteral("VATFulfilledObligationsGrid"),
                m_dataModule->FulfilledObligationsDataSet);
    VATView = NewButton(FulfilledObligationsGroup, QStringLiteral("VATView"), QStringLiteral("View"));
    auto* fulfilledLayout = new QVBoxLayout(FulfilledObligationsGroup);
    fulfilledLayout->addWidget(VATFulfilledObligationsGrid, 1);
    fulfilledLayout->addLayout(ButtonRow(VATView));

    PaymentsGroup = NewGroup(VATDetailsGroup, QStringLiteral("PaymentsGroup"), QStringLiteral(" Payments "));
    VATPaymentsGrid =
        NewGrid(PaymentsGroup, QStringLiteral("VATPaymentsGrid"), m_dataModule->PaymentsDataSet);
    auto* paymentsLayout = new QVBoxLayout(PaymentsGroup);
    paymentsLayout->addWidget(VATPaymentsGrid);

    LiabilitiesGroup =
        NewGroup(VATDetailsGroup, QStringLiteral("LiabilitiesGroup"), QStringLiteral(" Liabilities "));
    VATLiabilitiesGrid =
        NewGrid(LiabilitiesGroup, QStringLiteral("VATLiabilitiesGrid"), m_dataModule->LiabilitiesDataSet);
    auto* liabilitiesLayout = new QVBoxLayout(LiabilitiesGroup);
    liabilitiesLayout->addWidget(VATLiabilitiesGrid);

    // The three upper groups share the width 32 : 42 : 26; the upper row takes 41% of the height.
    auto* topRow = new QHBoxLayout;
    topRow->addWidget(OpenObligationsGroup, 32);
    topRow->addWidget(FulfilledObligationsGroup, 42);
    topRow->addWidget(PaymentsGroup, 26);
    auto* detailsLayout = new QVBoxLayout(VATDetailsGroup);
    detailsLayout->addLayout(yearRow);
    detailsLayout->addLayout(topRow, 41);
    detailsLayout->addWidget(LiabilitiesGroup, 59);

    auto* accountCaption = new QLabel(QStringLiteral("Account: "), central);
    accountCaption->setObjectName(QStringLiteral("AccountLabel"));
    AccountEmailLabel = new QLabel(central);
    AccountEmailLabel->setObjectName(QStringLiteral("AccountEmailLabel"));
    AccountEmailLabel->setTextFormat(Qt::PlainText);
    AccountEmailLabel->setCursor(Qt::PointingHandCursor);
    AccountEmailLabel->setToolTip(QStringLiteral("Opens the Account window."));
    QFont linkFont = AccountEmailLabel->font();
    linkFont.setUnderline(true);
    AccountEmailLabel->setFont(linkFont);
    AccountEmailLabel->setForegroundRole(QPalette::Link);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(accountCaption);
    bottom->addWidget(AccountEmailLabel);
    bottom->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(LogoImage);
    top->addWidget(ClientGroup, 1);
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addWidget(VATDetailsGroup, 1);
    layout->addLayout(bottom);
}

void TMainForm::BuildMenus()
{
    SettingsMenu = menuBar()->addMenu(QStringLiteral(" Settings "));
    SettingsMenu->setObjectName(QStringLiteral("SettingsMenu"));
    SettingsManageAgents = SettingsMenu->addAction(QStringLiteral("Manage Agents..."));
    SettingsMenu->addSeparator();
    SettingsAccount = SettingsMenu->addAction(QStringLiteral("Account..."));
    SettingsData = SettingsMenu->addAction(QStringLiteral("Data Folder..."));
    SettingsProxy = SettingsMenu->addAction(QStringLiteral("Proxy..."));

    HelpMenu = menuBar()->addMenu(QStringLiteral(" Help "));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    HelpTopics = HelpMenu->addAction(QStringLiteral("Help Topics"));
    HelpTopics->setShortcut(QKeySequence(Qt::Key_F1));
    HelpStepByStepGuide = HelpMenu->addAction(QStringLiteral("Step-By-Step Guide"));
    HelpKnowledgeBase = HelpMenu->addAction(QStringLiteral("Knowledge Base"));
    HelpShowHints = HelpMenu->addAction(QStringLiteral("Show Hints"));
    HelpShowHints->setCheckable(true);
    HelpMenu->addSeparator();
    HelpSignUpMTDVAT = HelpMenu->addAction(QStringLiteral("Sign Up for MTD for VAT"));
    HelpSignUpMTDVAT->setVisible(false);
    HelpMTDVATAvailability = HelpMenu->addAction(QStringLiteral("MTD for VAT Service Availability"));
    HelpMenu->addSeparator();
    HelpSignUpBrindleAccount = HelpMenu->addAction(QStringLiteral("Sign Up for a Brindle Software Account"));
    HelpUpdate = HelpMenu->addAction(QStringLiteral("Update"));
    HelpMenu->addSeparator();
    HelpAbout = HelpMenu->addAction(QStringLiteral("About..."));

    const std::pair<QAction*, const char*> names[] = {
        {SettingsManageAgents, "SettingsManageAgents"},
        {SettingsAccount, "SettingsAccount"},
        {SettingsData, "SettingsData"},
        {SettingsProxy, "SettingsProxy"},
        {HelpTopics, "HelpTopics"},
        {HelpStepByStepGuide, "HelpStepByStepGuide"},
        {HelpKnowledgeBase, "HelpKnowledgeBase"},
        {HelpShowHints, "HelpShowHints"},
        {HelpSignUpMTDVAT, "HelpSignUpMTDVAT"},
        {HelpMTDVATAvailability, "HelpMTDVATAvailability"},
        {HelpSignUpBrindleAccount, "HelpSignUpBrindleAccount"},
        {HelpUpdate, "HelpUpdate"},
        {HelpAbout, "HelpAbout"},
    };
    for (const auto& [action, name] : names)
        action->setObjectName(QString::fromLatin1(name));

    connect(HelpTopics, &QAction::triggered, this, [this] { OpenSitePage(QStringLiteral("/help/index3")); });
    connect(HelpStepByStepGuide, &QAction::triggered, this,
            [this] { OpenSitePage(QStringLiteral("/support/step-by-step-guide")); });
    connect(HelpKnowledgeBase, &QAction::triggered, this,
            [this] { OpenSitePage(QStringLiteral("/support/knowledgebase")); });
    connect(HelpSignUpBrindleAccount, &QAction::triggered, this,
            [this] { OpenSitePage(QStringLiteral("/#login")); });
    connect(HelpShowHints, &QAction::triggered, this, &TMainForm::HelpShowHintsClick);
}

void TMainForm::AssignHints()
{
    const std::pair<QWidget*, const char*> hints[] = {
        {ClientAdd, "AddButtonMain"},
        {ClientAuthority, "AuthoriseButtonMain"},
        {ClientCombo, "BusinessListBox"},
        {ClientDelete, "DeleteButtonMain"},
        {FulfilledObligationsGroup, "FulfilledObligationsPanel"},
        {VATYearGet, "GetButton"},
        {LiabilitiesGroup, "LiabilitiesPanel"},
        {ClientModify, "ModifyButtonMain"},
        {OpenObligationsGroup, "OpenObligationsPanel"},
        {PaymentsGroup, "PaymentsPanel"},
        {VATYearReset, "ResetButtonMain"},
        {VATView, "ViewButtonMain"},
        {VATYearTo, "YearTo"},
    };
    for (const auto& [control, key] : hints)
        control->setToolTip(GetHint(QString::fromLatin1(key)));
}

void TMainForm::CreateGridColumns()
{
    SetColumns(m_dataModule->OpenObligationsDataSet, {{"start", "Start Date", Qt::AlignHCenter},
                                                      {"end", "End Date", Qt::AlignHCenter},
                                                      {"due", "Due Date", Qt::AlignHCenter}});
    SetColumns(m_dataModule->FulfilledObligationsDataSet, {{"start", "Start Date", Qt::AlignHCenter},
                                                           {"end", "End Date", Qt::AlignHCenter},
                                                           {"due", "Due Date", Qt::AlignHCenter},
                                                           {"Received", "Received", Qt::AlignHCenter}});
    SetColumns(m_dataModule->PaymentsDataSet,
               {{"Amount", "Amount", Qt::AlignRight}, {"Received", "Received", Qt::AlignHCenter}});
    SetColumns(m_dataModule->LiabilitiesDataSet, {{"taxperiod.from", "From Date", Qt::AlignHCenter},
                                                  {"taxperiod.to", "To Date", Qt::AlignHCenter},
                                                  {"type", "Charge Type", Qt::AlignLeft},
                                                  {"originalamount", "Original Amount", Qt::AlignRight},
                                                  {"outstandingamount", "Outstanding", Qt::AlignRight},
                                                  {"due", "Due Date", Qt::AlignHCenter}});
}

void TMainForm::FormCreate()
{
    CentreForm(this);
    setWindowTitle(SandboxMode() ? QStringLiteral("Quillon (%1)").arg(SandboxSwitch())
                                 : QStringLiteral("Quillon"));
    AssignHints();
    SetControlsEnabled(centralWidget(), false, false);
    VATYearReset->setText(QString());
    VATYearReset->setToolButtonStyle(Qt::ToolButtonIconOnly);
    CreateGridColumns();
    // Submit and View end where the data of the grid above them ends, short of its scroll bar.
    const int scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (QPushButton* button : {VATSubmit, VATView})
        button->parentWidget()
            ->findChild<QHBoxLayout*>(button->objectName() + QStringLiteral("Row"))
            ->setContentsMargins(0, 0, scrollBarWidth, 0);
    QDate serverDate;
    if (!m_session.Create(serverDate))
        return;
    VATYearTo->setDate(serverDate);
    AccountEmailLabel->clear();
    const bool showHints = TMainSession::ShowHints();
    SetShowHints(this, showHints);
    HelpShowHints->setChecked(showHints);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_session.ApplicationStartup())
        QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(WM_FORM_STARTUP)));
}

bool TMainForm::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(WM_FORM_STARTUP)) {
        // A window shown twice before the message arrives posts it twice; it runs once.
        if (m_session.ApplicationStartup())
            FormStartup();
        return true;
    }
    if (event->type() == static_cast<QEvent::Type>(WM_GRANT_AUTHORITY)) {
        ClientAuthority->click(); // does nothing while no business is selected
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::FormStartup()
{
    const auto result = m_session.Startup([this] {
        SetControlsEnabled(centralWidget(), true, false,
                           {ClientAuthority, ClientModify, ClientDelete, VATYearGet, VATOpenObligationsGrid,
                            VATFulfilledObligationsGrid, VATPaymentsGrid, VATLiabilitiesGrid, VATSubmit,
                            VATView});
    });
    // Ends the run without the close events, so the lock is left as it is.
    if (result == TMainSession::TStartup::Terminate)
        QCoreApplication::exit(0);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    m_session.Close(ClientCombo->currentText(), ClientCombo->currentIndex() >= 0);
    event->accept();
}

void TMainForm::OpenSitePage(const QString& path)
{
    Prompts().openUrl(ConfigValue(TConfigKey::VendorSiteUrl) + path);
}

void TMainForm::HelpShowHintsClick()
{
    SetShowHints(this, HelpShowHints->isChecked());
    TMainSession::SetShowHints(HelpShowHints->isChecked());
}
