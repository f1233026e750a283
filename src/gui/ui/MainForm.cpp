/*
 * Builds and drives the application's main window, in which a business is picked from a list and
 * its HMRC VAT obligations, payments and liabilities are shown in four grids bound to the data
 * module's data sets. The constructor builds the controls and menus, wires them, defers the
 * start-up and then runs FormCreate, which leaves the central controls disabled until FormStartup
 * enables them and loads the business list. Picking a business runs ClientComboChange, which sets
 * the store's selected index and clears the data sets. Get fills the data sets, and each model
 * reset reaches DataSetChanged, which makes the first row current, sizes the columns and enables
 * Submit or View. Most actions run inside RunEvent, whose false result stops the follow-up steps,
 * and the event filter keeps the proportional layout, Return handling and label clicks.
 */
#include "gui/ui/MainForm.h"

#include "app/Config.h"
#include "app/ErrorDisplay.h"
#include "app/Global.h"
#include "app/Hints.h"
#include "app/Messages.h"
#include "app/Prompts.h"
#include "app/Settings.h"
#include "app/StartupTrace.h"
#include "gui/app/AccessibleNames.h"
#include "gui/app/DeferredStartup.h"
#include "gui/app/DesktopNotifier.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"
#include "gui/figures/SubmitReturnDialog.h"
#include "gui/figures/ViewReturnDialog.h"
#include "gui/hmrc/OAuthDialog.h"
#include "gui/ui/AboutDialog.h"
#include "gui/ui/AccountDialog.h"
#include "gui/ui/AgentsDialog.h"
#include "gui/ui/BusinessDialog.h"
#include "gui/ui/DataFolderDialog.h"
#include "gui/ui/DataGrid.h"
#include "gui/ui/GridCellDelegate.h"
#include "gui/ui/OverviewDialog.h"
#include "gui/ui/PenaltiesDialog.h"
#include "gui/ui/ProxyDialog.h"
#include "hmrc/FailureReport.h"
#include "hmrc/Tokens.h"
#include "records/Session.h"
#include "ui/BusinessList.h"
#include "ui/GridCells.h"
#include "ui/GridHints.h"
#include "ui/MainDataModule.h"
#include "ui/OverviewReminder.h"
#include "ui/VatDetails.h"
#include "ui/VendorRequests.h"
#include "vendor/UpdateCheck.h"
#include "vendor/WWWQuillon.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every grid is made here as a TDataGrid over a TJsonDataSet, which is what lets SetUpGrid cast
// the grid and its model back to those types.
QTableView* NewGrid(QWidget* parent, const QString& name, TJsonDataSet* model)
{
    auto* grid = new TDataGrid(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    return grid;
}

// Screen pixels per millimetre, as a whole number, of the screen the widget is on.
int PixelsPerMm(const QWidget* widget)
{
    // The division is an integer one: a screen 1920 pixels across and 520 mm wide gives 3. A
    // missing screen, or one that reports no physical width, gives 0 rather than a division by
    // zero.
    const QScreen* screen = widget->screen();
    const int millimetres = screen ? static_cast<int>(screen->physicalSize().width()) : 0;
    return millimetres > 0 ? screen->geometry().width() / millimetres : 0;
}

// The text cut at a word, ending with an ellipsis, when it is wider than `width`.
QString ElideAtWord(const QString& text, const QFontMetrics& metrics, int width)
{
    // Text that already fits is returned unchanged, with no ellipsis.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    QString cut = text;
    // Each pass drops the last word and tries again. For "Standard rate due soon" the tries are
    // "Standard rate due…", then "Standard rate…", then "Standard…". When no space is left past
    // the first character, cut becomes empty and the loop ends.
    while (!cut.isEmpty()) {
        const qsizetype space = cut.lastIndexOf(QLatin1Char(' '));
        cut = space > 0 ? cut.left(space).trimmed() : QString();
        if (metrics.horizontalAdvance(cut + ellipsis) <= width)
            return cut + ellipsis;
    }
    // Reached when even the first word plus the ellipsis is too wide; Qt then cuts inside the
    // word.
    return metrics.elidedText(text, Qt::ElideRight, width);
}

// Return, or Enter with or without the keypad flag: the keys that press a dialog's default button.
bool IsDefaultButtonKey(const QKeyEvent& event)
{
    // Return or Enter with Shift, Ctrl or Alt held is refused; only Enter may carry the keypad
    // flag.
    const bool enter = event.key() == Qt::Key_Enter;
    if (!enter && event.key() != Qt::Key_Return)
        return false;
    return event.modifiers() == Qt::NoModifier || (enter && event.modifiers() == Qt::KeypadModifier);
}

QGroupBox* NewGroup(QWidget* parent, const QString& name, const QString& title)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    return group;
}

// With auto-default off, giving a button focus never makes it take Return; Return within the VAT
// group is sent to Get by eventFilter instead.
QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// A label that reads as a link and opens a window: underlined, in the link colour, with a hand
// cursor and the tooltip told to assistive technology as well.
void StyleAsLink(QLabel* label, const QString& toolTip)
{
    // Plain text format, so an email address or reminder text is shown as typed and never read as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(toolTip);
    QFont linkFont = label->font();
    linkFont.setUnderline(true);
    label->setFont(linkFont);
    label->setForegroundRole(QPalette::Link);
    label->setAccessibleDescription(toolTip);
}

// The cast to QMouseEvent is made only once the type check has shown the event is a mouse release.
bool IsLeftButtonRelease(const QEvent& event)
{
    return event.type() == QEvent::MouseButtonRelease &&
           static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
}

// A row that holds the button at its right end; the window sets the row's right margin.
QHBoxLayout* ButtonRow(QPushButton* button)
{
    auto* row = new QHBoxLayout;
    // FormCreate finds this row by the button's name plus "Row" to set its right margin, so that
    // suffix and the lookup there must stay in step.
    row->setObjectName(button->objectName() + QStringLiteral("Row"));
    row->addStretch();
    row->addWidget(button);
    return row;
}

} // namespace

// The order of steps matters: the controls exist before BuildMenus and ConnectControls refer to
// them, the window is registered as the main window before anything is connected, and FormCreate
// runs last, leaving the central controls disabled until the deferred FormStartup enables them.
TMainForm::TMainForm(TSession& ASession, TMainDataModule* dataModule, QWidget* parent)
    : QMainWindow(parent), m_session(ASession), m_dataModule(dataModule), m_mainSession(ASession)
{
    TraceStartup(QStringLiteral("window creating"));
    setObjectName(QStringLiteral("MainForm"));
    setMinimumSize(1000, 600);
    BuildControls();
    BuildMenus();
    resize(1100, 720);
    SetMainWindow(this);
    ConnectControls();
    // A window shown twice before its start-up ran starts up once.
    new TDeferredStartup(
        this, [this] { FormStartup(); }, [this] { return m_mainSession.ApplicationStartup(); });
    TraceStartup(QStringLiteral("controls built"));
    FormCreate();
    TraceStartup(QStringLiteral("window created"));
}

TMainForm::~TMainForm()
{
    // The global is cleared only while it still points at this window, so a main window registered
    // later is left in place.
    if (MainWindow() == this)
        SetMainWindow(nullptr);
}

void TMainForm::BuildControls()
{
    // Three rows make up the window: the logo beside the business group, the VAT details group
    // taking the spare height, and the account row at the bottom.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("MainPanel"));
    setCentralWidget(central);

    LogoImage = new QLabel(QStringLiteral("Quillon"), central);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    QFont logoFont = LogoImage->font();
    // The logo's text is drawn at 2.2 times the default point size, in bold.
    logoFont.setPointSizeF(logoFont.pointSizeF() * 2.2);
    logoFont.setBold(true);
    LogoImage->setFont(logoFont);
    LogoImage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    ClientGroup = NewGroup(central, QStringLiteral("ClientGroup"), QStringLiteral(" Business "));
    ClientCombo = new QComboBox(ClientGroup);
    ClientCombo->setObjectName(QStringLiteral("ClientCombo"));
    ClientCombo->setEditable(false);
    ClientCombo->setMaxVisibleItems(64);
    // The placeholder shows while the current index is -1, which RefreshBusinessList sets after
    // each rebuild.
    ClientCombo->setPlaceholderText(QStringLiteral(" Please select..."));
    ClientCombo->setMinimumWidth(320);
    ClientCombo->setAccessibleName(QStringLiteral("Business list"));
    ClientAdd = NewButton(ClientGroup, QStringLiteral("ClientAdd"), QStringLiteral("Add"));
    ClientAuthority = NewButton(ClientGroup, QStringLiteral("ClientAuthority"), QStringLiteral("Authority"));
    ClientModify = NewButton(ClientGroup, QStringLiteral("ClientModify"), QStringLiteral("Modify"));
    ClientDelete = NewButton(ClientGroup, QStringLiteral("ClientDelete"), QStringLiteral("Delete"));
    ClientInfo = new QLabel(ClientGroup);
    ClientInfo->setObjectName(QStringLiteral("ClientInfo"));
    ClientInfo->setTextFormat(Qt::PlainText);
    auto* clientRow = new QHBoxLayout;
    // Only the list stretches; the four buttons keep their natural widths.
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
    // The button shows only its icon once the window is made.
    VATYearReset->setAccessibleName(QStringLiteral("Reset year"));
    // The buddy ties the label to the date box for keyboard focus and for assistive technology.
    yearLabel->setBuddy(VATYearTo);
    VATYearGet = NewButton(VATDetailsGroup, QStringLiteral("VATYearGet"), QStringLiteral("Get"));
    // Marking Get as default gives it the default look; Return reaches it through eventFilter on
    // VATDetailsGroup.
    VATYearGet->setDefault(true);
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(yearLabel);
    yearRow->addWidget(VATYearTo);
    yearRow->addWidget(VATYearReset);
    yearRow->addWidget(VATYearGet);
    yearRow->addStretch();

    // TopRowPanel's height is set in eventFilter to 41% of the group's height, and
    // LiabilitiesGroup, with stretch 1, takes what is left.
    TopRowPanel = new QWidget(VATDetailsGroup);
    TopRowPanel->setObjectName(QStringLiteral("TopRowPanel"));
    OpenObligationsGroup =
        NewGroup(TopRowPanel, QStringLiteral("OpenObligationsGroup"), QStringLiteral(" Open Obligations "));
    // The grid shows the data module's open obligations; its current row becomes the data set's
    // current record, which Submit reads.
    VATOpenObligationsGrid = NewGrid(OpenObligationsGroup, QStringLiteral("VATOpenObligationsGrid"),
                                     m_dataModule->OpenObligationsDataSet);
    VATSubmit = NewButton(OpenObligationsGroup, QStringLiteral("VATSubmit"), QStringLiteral("Submit"));
    auto* openLayout = new QVBoxLayout(OpenObligationsGroup);
    openLayout->addWidget(VATOpenObligationsGrid, 1);
    openLayout->addLayout(ButtonRow(VATSubmit));

    FulfilledObligationsGroup = NewGroup(TopRowPanel, QStringLiteral("FulfilledObligationsGroup"),
                                         QStringLiteral(" Fulfilled Obligations "));
    VATFulfilledObligationsGrid =
        NewGrid(FulfilledObligationsGroup, QStringLiteral("VATFulfilledObligationsGrid"),
                m_dataModule->FulfilledObligationsDataSet);
    VATView = NewButton(FulfilledObligationsGroup, QStringLiteral("VATView"), QStringLiteral("View"));
    auto* fulfilledLayout = new QVBoxLayout(FulfilledObligationsGroup);
    fulfilledLayout->addWidget(VATFulfilledObligationsGrid, 1);
    fulfilledLayout->addLayout(ButtonRow(VATView));

    PaymentsGroup = NewGroup(TopRowPanel, QStringLiteral("PaymentsGroup"), QStringLiteral(" Payments "));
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

    // The upper row's widths and height follow the window's size (LayOutTopRow); payments take
    // what the other two leave, and the liabilities the height below.
    auto* topRow = new QHBoxLayout(TopRowPanel);
    // Zero margins and spacing, so the two fixed widths set by LayOutTopRow plus the payments
    // group add up to exactly the panel's width.
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(0);
    topRow->addWidget(OpenObligationsGroup);
    topRow->addWidget(FulfilledObligationsGroup);
    topRow->addWidget(PaymentsGroup, 1);
    // The cast to QGroupBox holds because each grid was created with its group as parent and was
    // added to that same group's layout.
    for (QTableView* grid :
         {VATOpenObligationsGrid, VATFulfilledObligationsGrid, VATPaymentsGrid, VATLiabilitiesGrid})
        NameAfterGroup(grid, static_cast<QGroupBox*>(grid->parentWidget()));
    auto* detailsLayout = new QVBoxLayout(VATDetailsGroup);
    detailsLayout->addLayout(yearRow);
    detailsLayout->addWidget(TopRowPanel);
    detailsLayout->addWidget(LiabilitiesGroup, 1);

    auto* accountCaption = new QLabel(QStringLiteral("Account: "), central);
    accountCaption->setObjectName(QStringLiteral("AccountLabel"));
    AccountEmailLabel = new QLabel(central);
    AccountEmailLabel->setObjectName(QStringLiteral("AccountEmailLabel"));
    StyleAsLink(AccountEmailLabel, QStringLiteral("Opens the Account window."));
    // Key activation is set here; mouse clicks on the label are handled in eventFilter, and only
    // while the label is enabled.
    ActivateOnKeys(AccountEmailLabel, [this] { SettingsAccountClick(); });
    // The reminder's line, at the right end of the account's row so that nothing moves when it
    // shows; hidden until a reminder has no desktop notification to go to.
    OverviewReminderLabel = new QLabel(central);
    OverviewReminderLabel->setObjectName(QStringLiteral("OverviewReminderLabel"));
    StyleAsLink(OverviewReminderLabel, QStringLiteral("Opens the Overview of All Businesses window."));
    OverviewReminderLabel->setAccessibleName(QStringLiteral("Overview reminder"));
    ActivateOnKeys(OverviewReminderLabel, [this] { OverviewReminderClick(); });
    OverviewReminderLabel->hide();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(accountCaption);
    bottom->addWidget(AccountEmailLabel);
    bottom->addStretch();
    bottom->addWidget(OverviewReminderLabel);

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
    // The leading and trailing spaces in the titles are part of the captions as shown.
    SettingsMenu = menuBar()->addMenu(QStringLiteral(" Settings "));
    SettingsMenu->setObjectName(QStringLiteral("SettingsMenu"));
    SettingsManageAgents = SettingsMenu->addAction(QStringLiteral("Manage Agents..."));
    SettingsMenu->addSeparator();
    SettingsAccount = SettingsMenu->addAction(QStringLiteral("Account..."));
    SettingsData = SettingsMenu->addAction(QStringLiteral("Data Folder..."));
    SettingsProxy = SettingsMenu->addAction(QStringLiteral("Proxy..."));

    // Windows of their own on the selected business, beyond the main window's grids.
    ViewMenu = menuBar()->addMenu(QStringLiteral(" View "));
    ViewMenu->setObjectName(QStringLiteral("ViewMenu"));
    ViewPenalties = ViewMenu->addAction(QStringLiteral("Penalties and Interest..."));
    ViewPenalties->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    ViewOverview = ViewMenu->addAction(QStringLiteral("Overview of All Businesses..."));
    ViewOverview->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    // The enabled state is worked out afresh each time the menu opens. The shortcut can fire while
    // the menu is closed, so ViewPenaltiesClick checks for a selected business again.
    connect(ViewMenu, &QMenu::aboutToShow, this,
            [this] { ViewPenalties->setEnabled(m_session.Store().Client() != nullptr); });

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
    // The action is created but kept hidden, and nothing here connects it.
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
        {ViewPenalties, "ViewPenalties"},
        {ViewOverview, "ViewOverview"},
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
    // The object names let the actions be found by name, as the widgets are.
    for (const auto& [action, name] : names)
        action->setObjectName(QString::fromLatin1(name));

    // The menu captions carry no mnemonics; F10 opens the first menu, as on the desktop, and the
    // arrow keys move on from there.
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
            [this] { menuBar()->setActiveAction(SettingsMenu->menuAction()); });

    // Each help page is the configured vendor site address with the path appended, opened through
    // Prompts.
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
    // Each pair maps a control to the key of its hint text; the tooltips only show once
    // SetShowHints turns hints on.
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

void TMainForm::SetUpGrid(QTableView* grid, bool showsSelection)
{
    // The grids are read-only, with whole-row single selection, so one row at a time is the record
    // acted on.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setShowGrid(true);
    grid->setWordWrap(false);
    // Only the two obligation grids pass true, since their selected row is what Submit and View
    // act on.
    grid->setItemDelegate(new TGridCellDelegate(showsSelection, grid));
    // The row indicator: a narrow strip without numbers.
    grid->verticalHeader()->setVisible(true);
    // The header is 11 pixels wide and each row a fixed 22 pixels.
    grid->verticalHeader()->setFixedWidth(11);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setHighlightSections(false);
    // Resize events on the grid reach eventFilter, which recomputes its column widths.
    grid->installEventFilter(this);
    // This cast depends on NewGrid having bound the grid to a TJsonDataSet.
    auto* dataSet = static_cast<TJsonDataSet*>(grid->model());
    // The grid calls this whenever it has no rows to show, so the advice follows the session's
    // current state. A list with no items counts as no business existing, and the data set's own
    // nothing-found text is passed along with that situation.
    static_cast<TDataGrid*>(grid)->EmptyText = [this, dataSet] {
        return EmptyGridHint(CurrentGridSituation(m_session, *dataSet, ClientCombo->count() > 0),
                             dataSet->NothingFoundText());
    };
    // The grid's row is the table's current record, which Submit and View act on.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, dataSet,
            [dataSet](const QModelIndex& current) { dataSet->SetCurrentRecord(current.row()); });
    // Each model reset, that is each fill or clear of the table, passes through DataSetChanged.
    connect(dataSet, &QAbstractItemModel::modelReset, this, [this, dataSet] { DataSetChanged(dataSet); });
    // HMRC's 404 leaves the table empty but changes what its empty grid says.
    connect(dataSet, &TJsonDataSet::FetchedChanged, grid->viewport(), qOverload<>(&QWidget::update));
}

void TMainForm::ConnectControls()
{
    SetUpGrid(VATOpenObligationsGrid, true);
    SetUpGrid(VATFulfilledObligationsGrid, true);
    SetUpGrid(VATPaymentsGrid, false);
    SetUpGrid(VATLiabilitiesGrid, false);
    // These widgets are filtered for resizes, Return and Enter, and left-button releases; see
    // eventFilter.
    VATDetailsGroup->installEventFilter(this);
    TopRowPanel->installEventFilter(this);
    ClientInfo->installEventFilter(this);
    AccountEmailLabel->installEventFilter(this);
    OverviewReminderLabel->installEventFilter(this);

    // activated fires only on a user's choice and never on setCurrentIndex from code, so every
    // place in this class that changes the index in code calls ClientComboChange itself.
    connect(ClientCombo, &QComboBox::activated, this, &TMainForm::ClientComboChange);
    connect(ClientAuthority, &QPushButton::clicked, this, &TMainForm::ClientAuthorityClick);
    connect(ClientDelete, &QPushButton::clicked, this, &TMainForm::ClientDeleteClick);
    connect(VATYearReset, &QToolButton::clicked, this, &TMainForm::VATYearResetClick);
    // The Get button asks for all details (true); after a submission VATYearGetClick is called
    // with false instead.
    connect(VATYearGet, &QPushButton::clicked, this, [this] { VATYearGetClick(true); });
    connect(VATSubmit, &QPushButton::clicked, this, &TMainForm::VATSubmitClick);
    connect(VATView, &QPushButton::clicked, this, &TMainForm::VATViewClick);
    // A double-click goes through the button, so it does nothing while Submit is disabled, for
    // example when the table is empty.
    connect(VATOpenObligationsGrid, &QTableView::doubleClicked, this, [this] {
        if (VATSubmit->isEnabled())
            VATSubmit->click();
    });
    connect(VATFulfilledObligationsGrid, &QTableView::doubleClicked, this, [this] {
        if (VATView->isEnabled())
            VATView->click();
    });
    connect(ClientAdd, &QPushButton::clicked, this, [this] { ClientEditClick(true); });
    connect(ClientModify, &QPushButton::clicked, this, [this] { ClientEditClick(false); });
    connect(SettingsAccount, &QAction::triggered, this, &TMainForm::SettingsAccountClick);
    connect(SettingsData, &QAction::triggered, this, &TMainForm::SettingsDataClick);
    connect(SettingsProxy, &QAction::triggered, this, [this] {
        // The new settings apply to every request started afterwards.
        TProxyDialog dialog(m_session, this);
        dialog.exec();
    });
    // Queued: the window is modal, and a menu item chosen through the accessibility bus must have
    // its answer before the window's own loop runs, or the screen reader waits on it.
    connect(
        ViewPenalties, &QAction::triggered, this, [this] { RunEvent([this] { ViewPenaltiesClick(); }); },
        Qt::QueuedConnection);
    connect(ViewOverview, &QAction::triggered, this, [this] { ViewOverviewClick(); });
    connect(SettingsManageAgents, &QAction::triggered, this, &TMainForm::SettingsManageAgentsClick);
    connect(HelpMTDVATAvailability, &QAction::triggered, this, &TMainForm::HelpMTDVATAvailabilityClick);
    connect(HelpUpdate, &QAction::triggered, this, [this] {
        // outcome stays None unless the check inside RunEvent assigns it, so a check that does not
        // run never ends the application.
        TUpdateOutcome outcome = TUpdateOutcome::None;
        RunEvent([this, &outcome] { outcome = CheckForUpdate(m_session, false); });
        // A critical update has deleted the lock: the run ends at once, without the close.
        if (outcome == TUpdateOutcome::Forced)
            QCoreApplication::exit(0);
    });
    connect(HelpAbout, &QAction::triggered, this, [this] {
        TAboutDialog about(m_session, this);
        about.exec();
    });
}

void TMainForm::FormCreate()
{
    CentreForm(this);
    // In sandbox mode the title carries the session's sandbox switch in brackets.
    setWindowTitle(m_session.SandboxMode() ? QStringLiteral("Quillon (%1)").arg(m_session.SandboxSwitch())
                                           : QStringLiteral("Quillon"));
    AssignHints();
    SetControlsEnabled(centralWidget(), false, false);
    // Only now is the text dropped, leaving the icon; the accessible name set in BuildControls
    // still names the button.
    VATYearReset->setText(QString());
    VATYearReset->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Submit and View end where the data of the grid above them ends, short of its scroll bar.
    const int scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (QPushButton* button : {VATSubmit, VATView})
        button->parentWidget()
            ->findChild<QHBoxLayout*>(button->objectName() + QStringLiteral("Row"))
            ->setContentsMargins(0, 0, scrollBarWidth, 0);
    QDate serverDate;
    // When the session cannot be created, the date, the hints and the data-set state are left
    // unset and the controls stay disabled.
    if (!m_mainSession.Create(serverDate))
        return;
    VATYearTo->setDate(serverDate);
    AccountEmailLabel->clear();
    // Running DataSetChanged for every set puts Submit and View and the column widths in line with
    // whatever the sets hold now.
    for (TJsonDataSet* dataSet : m_dataModule->DataSets())
        DataSetChanged(dataSet);
    const bool showHints = m_mainSession.ShowHints();
    SetShowHints(this, showHints);
    HelpShowHints->setChecked(showHints);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    TraceStartup(QStringLiteral("window shown"));
}

void TMainForm::FormStartup()
{
    // The first callback enables the central controls except those that need a selected business,
    // which SetBusinessControls turns on once a business is chosen.
    const auto result = m_mainSession.Startup(
        [this] {
            SetControlsEnabled(centralWidget(), true, false,
                               {ClientAuthority, ClientModify, ClientDelete, VATYearTo, VATYearReset,
                                VATYearGet, VATOpenObligationsGrid, VATFulfilledObligationsGrid,
                                VATPaymentsGrid, VATLiabilitiesGrid, VATSubmit, VATView});
        },
        // The list is filled before a notice or an update window can sit over the main window.
        [this] { LoadBusinesses(); });
    // Ends the run without the close events, so the lock is left as it is.
    if (result == TMainSession::TStartup::Terminate) {
        QCoreApplication::exit(0);
        return;
    }
    // Any other result ends the start-up here, with no saved selection restored and no overview
    // shown.
    if (result != TMainSession::TStartup::Completed)
        return;
    if (m_mainSession.Connected())
        RefreshAccountLabel();
    // RestoreSelection re-selects the business saved from the last run and fetches its details.
    RestoreSelection();
    TraceStartup(QStringLiteral("start-up finished"));
    // A store without a single record (deleted ones count) starts with adding a business.
    if (m_session.Store().Clients().isEmpty())
        ClientAdd->click();
    // Queued, once every window of the start-up (the add-business one too) is closed.
    QTimer::singleShot(0, this, [this] { RunEvent([this] { OverviewAfterStartup(); }); });
}

void TMainForm::OverviewAfterStartup()
{
    // The decision is either to open the overview at once, to show a reminder text, or neither
    // when the reminder is empty.
    const TStartupOverview startup =
        StartupOverview(m_session, QDate::currentDate(), QDateTime::currentDateTimeUtc());
    if (startup.OpenOverview) {
        ViewOverview->trigger();
        return;
    }
    if (startup.Reminder.isEmpty())
        return;
    // m_notificationBus, when it is set, replaces the session bus. The notifier is a child of this
    // window and lives as long as it does.
    auto* notifier = new TDesktopNotifier(m_notificationBus.value_or(QDBusConnection::sessionBus()), this);
    // Without a notification service the reminder stays in the main window.
    connect(notifier, &TDesktopNotifier::Failed, this,
            [this, text = startup.Reminder] { ShowOverviewReminderLine(text); });
    // Clicking the notification brings the window back from minimised, raises it and opens the
    // overview.
    connect(notifier, &TDesktopNotifier::Activated, this, [this] {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        ViewOverview->trigger();
    });
    notifier->Notify(OverviewReminderTitle, startup.Reminder);
}

void TMainForm::ShowOverviewReminderLine(const QString& AText)
{
    OverviewReminderLabel->setText(AText);
    // A label's own name hides its text from assistive technology: the name carries it.
    OverviewReminderLabel->setAccessibleName(QStringLiteral("Overview reminder: %1").arg(AText));
    OverviewReminderLabel->show();
}

void TMainForm::OverviewReminderClick()
{
    // The line is hidden first, so the reminder does not stay on screen after it has been acted
    // on.
    OverviewReminderLabel->hide();
    ViewOverview->trigger();
}

void TMainForm::LoadBusinesses()
{
    // SetBusinessControls reads the store's selected index rather than the list's, so the controls
    // follow whatever the store already has selected.
    RefreshBusinessList();
    SetBusinessControls();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The session is handed the shown business name and whether one is selected; the close itself
    // is always accepted.
    m_mainSession.Close(ClientCombo->currentText(), ClientCombo->currentIndex() >= 0);
    event->accept();
}

void TMainForm::OpenSitePage(const QString& path)
{
    Prompts().openUrl(m_session.Config().Value(TConfigKey::VendorSiteUrl) + path);
}

void TMainForm::HelpShowHintsClick()
{
    SetShowHints(this, HelpShowHints->isChecked());
    m_mainSession.SetShowHints(HelpShowHints->isChecked());
}

void TMainForm::RefreshBusinessList()
{
    // A new model filled in one insertion: adding 10,000 items one by one costs the list a
    // notification and a layout each. The combo box deletes the model it owned before.
    const QList<TClientListItem> list = SortedClientList(m_session);
    QList<QStandardItem*> items;
    items.reserve(list.size());
    for (const TClientListItem& item : list) {
        auto* row = new QStandardItem(item.SearchRef);
        // The store's index of the business is kept in UserRole, and every lookup from a list row
        // back to the store goes through it.
        row->setData(item.Index, Qt::UserRole);
        items.append(row);
    }
    auto* model = new QStandardItemModel(ClientCombo);
    // An empty list leaves the model without columns, so the combo shows nothing.
    if (!items.isEmpty())
        model->appendColumn(items);
    ClientCombo->setModel(model);
    // Index -1 shows the placeholder and selects nothing; callers that want a selection set it
    // afterwards.
    ClientCombo->setCurrentIndex(-1);
}

void TMainForm::SetBusinessControls()
{
    // The store's selected index, not the list's, decides whether the business-dependent controls
    // are enabled.
    const bool selected = m_session.Store().ClientIndex() >= 0;
    for (QWidget* control :
         {static_cast<QWidget*>(ClientAuthority), static_cast<QWidget*>(ClientModify),
          static_cast<QWidget*>(ClientDelete), static_cast<QWidget*>(VATYearTo),
          static_cast<QWidget*>(VATYearReset), static_cast<QWidget*>(VATYearGet),
          static_cast<QWidget*>(VATOpenObligationsGrid), static_cast<QWidget*>(VATFulfilledObligationsGrid),
          static_cast<QWidget*>(VATPaymentsGrid), static_cast<QWidget*>(VATLiabilitiesGrid)})
        control->setEnabled(selected);
    // The empty grids' advice follows the business and its authority.
    for (QTableView* grid :
         {VATOpenObligationsGrid, VATFulfilledObligationsGrid, VATPaymentsGrid, VATLiabilitiesGrid})
        grid->viewport()->update();
}

void TMainForm::RestoreSelection()
{
    const QString client = m_session.Settings().ReadSetting(TSettingKey::Client);
    int found = -1;
    // The first item whose text matches the saved name, ignoring case, wins; with no match found
    // stays -1.
    for (int i = 0; i < ClientCombo->count() && found < 0; ++i) {
        if (ClientCombo->itemText(i).compare(client, Qt::CaseInsensitive) == 0)
            found = i;
    }
    ClientCombo->setCurrentIndex(found);
    // Called directly because setCurrentIndex does not emit activated. With -1 it clears the
    // store's selection too.
    ClientComboChange();
    // Details are fetched only when a business really got selected, with focus on Get so that
    // Return repeats the fetch.
    if (m_session.Store().ClientIndex() >= 0) {
        VATYearGet->setFocus();
        VATYearGet->click();
    }
}

void TMainForm::ClientComboChange()
{
    const int item = ClientCombo->currentIndex();
    // Row -1 clears the store's selection; any other row is mapped to the store's index through
    // its UserRole data.
    RunEvent([&] { m_session.Store().SetClientIndex(item < 0 ? -1 : ClientCombo->itemData(item).toInt()); });
    ShowClientInfo();
    SetBusinessControls();
    // Clearing every data set keeps the grids from showing the previous business's figures under
    // the new one.
    for (TJsonDataSet* dataSet : m_dataModule->DataSets())
        dataSet->Clear();
}

void TMainForm::ShowClientInfo()
{
    // The full text is kept in m_clientInfo, so a resize can cut it again from the whole text
    // rather than from the cut version.
    m_clientInfo =
        m_session.Store().ClientIndex() >= 0 ? BusinessLineText(m_session, QDate::currentDate()) : QString();
    ClientInfo->setText(ElideAtWord(m_clientInfo, ClientInfo->fontMetrics(), ClientInfo->width()));
}

void TMainForm::ClientAuthorityClick()
{
    QString accessToken;
    QString refreshToken;
    // The callback clicks Authority again, so a retry runs this same method. A grant that fails or
    // leaves either token empty saves nothing.
    if (!GrantAuthority(m_session, accessToken, refreshToken, [this] { ClientAuthority->click(); }) ||
        accessToken.isEmpty() || refreshToken.isEmpty())
        return;
    // The tokens are stored with today's date; if that fails, no message is shown and no details
    // are fetched.
    if (!RunEvent([&] { m_session.Store().UpdateTokens(accessToken, refreshToken, QDate::currentDate()); }))
        return;
    ShowClientInfo();
    ShowMessageBox(QStringLiteral("Authority has been granted for Quillon to\rinteract with HMRC for the %1.")
                       .arg(AuthoritySubject(m_session)),
                   TMsgKind::Information, TMsgButtons::Ok, TModalResult::Ok, this,
                   QStringLiteral(" Authority Granted"));
    // Details are fetched at once under the new authority.
    VATYearGet->click();
}

void TMainForm::ClientDeleteClick()
{
    // No is the default, so pressing Return cancels the delete.
    if (ShowMessageBox(QStringLiteral("Are you sure you want to delete the business ?"),
                       TMsgKind::Confirmation, TMsgButtons::YesNo, TModalResult::No, this,
                       QStringLiteral(" Confirm Delete")) != TModalResult::Yes)
        return;
    // A save that fails leaves the file and the list as they were.
    if (!RunEvent([this] { DeleteCurrentClient(m_session); }))
        return;
    // The list is rebuilt with no selection, and ClientComboChange then clears the store's
    // selection and the grids.
    RefreshBusinessList();
    ClientComboChange();
}

void TMainForm::VATYearResetClick()
{
    // The date becomes the server's date, or today's, and the details are fetched for it; a failed
    // reset fetches nothing.
    if (RunEvent([this] { VATYearTo->setDate(ServerDateOrToday(m_session)); }))
        VATYearGet->click();
}

void TMainForm::VATYearGetClick(bool AAll)
{
    QDate yearTo = VATYearTo->date();
    // Stopped is the starting value, so a fetch that does not finish never leads to the authority
    // prompt.
    TVatDetailsResult result = TVatDetailsResult::Stopped;
    RunEvent([&] {
        // The callback lets the fetch move the date shown in the year box.
        result = GetVatDetails(m_session, *m_dataModule, yearTo, AAll,
                               [this](const QDate& date) { VATYearTo->setDate(date); });
    });
    if (result == TVatDetailsResult::GrantAuthority)
        ClientAuthority->click(); // does nothing while no business is selected
}

void TMainForm::VATSubmitClick()
{
    // A check that does not run ends the method at the return below, so this starting value is
    // never acted on.
    TSubmitCheck check = TSubmitCheck::PeriodNotEnded;
    if (!RunEvent([&] {
            check = CheckSubmitAllowed(
                m_session, m_dataModule->OpenObligationsDataSet->CurrentValue(QStringLiteral("end")));
        }))
        return;
    ShowSubmitRefused(check, this);
    // A missing account opens the Account window instead of the submit window.
    if (check == TSubmitCheck::AccountNotSpecified) {
        SettingsAccountClick();
        return;
    }
    if (check != TSubmitCheck::Allowed)
        return;
    const TJsonDataSet* open = m_dataModule->OpenObligationsDataSet;
    // The dialog gets the period key, start and end of the open obligation that is the data set's
    // current record, the row last made current in its grid.
    TSubmitReturnDialog dialog(m_session, this,
                               {open->CurrentValue(QStringLiteral("periodKey")),
                                open->CurrentValue(QStringLiteral("start")),
                                open->CurrentValue(QStringLiteral("end"))});
    connect(&dialog, &TSubmitReturnDialog::GrantAuthorityAsked, ClientAuthority, &QPushButton::click);
    dialog.exec();
    // After a submission the details are fetched again with AAll false, and the account label is
    // re-read.
    if (dialog.SubmissionCompleted()) {
        VATYearGetClick(false);
        RefreshAccountLabel();
    }
}

void TMainForm::VATViewClick()
{
    const TJsonDataSet* fulfilled = m_dataModule->FulfilledObligationsDataSet;
    // The current fulfilled obligation, the row last made current in its grid, chooses the return
    // shown.
    TViewReturnDialog dialog(m_session, this, fulfilled->CurrentValue(QStringLiteral("periodKey")),
                             fulfilled->CurrentValue(QStringLiteral("start")),
                             fulfilled->CurrentValue(QStringLiteral("end")));
    connect(&dialog, &TViewReturnDialog::GrantAuthorityAsked, ClientAuthority, &QPushButton::click);
    dialog.exec();
}

void TMainForm::ViewPenaltiesClick()
{
    // This guard covers the shortcut firing while no business is selected.
    if (!m_session.Store().Client())
        return;
    TPenaltiesDialog dialog(m_session, this);
    connect(&dialog, &TPenaltiesDialog::GrantAuthorityAsked, ClientAuthority, &QPushButton::click);
    dialog.exec();
}

void TMainForm::ViewOverviewClick()
{
    // The dialog is modeless and deletes itself when closed, so several can exist, each with its
    // own connection.
    auto* dialog = new TOverviewDialog(m_session, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The chosen business is selected as if from the list, and its details fetched.
    connect(dialog, &TOverviewDialog::BusinessChosen, this, [this](int index) {
        // The chosen store index is looked up in UserRole; an index with no list item gives -1,
        // which clears the selection.
        ClientCombo->setCurrentIndex(ClientCombo->findData(index, Qt::UserRole));
        ClientComboChange();
        if (m_session.Store().ClientIndex() >= 0)
            VATYearGet->click();
    });
    dialog->show();
}

void TMainForm::SettingsManageAgentsClick()
{
    // The dialog gets the selected business's agent reference, or an empty one when no business is
    // selected.
    const TJSON_Client* client = m_session.Store().Client();
    TAgentsDialog dialog(m_session, this, client ? client->AgentRef : QString());
    dialog.exec();
    // The agent of the selected business may have been renamed or deleted meanwhile.
    ReselectClient();
}

// Re-applies the list's current business to the store and redraws its info line; unlike
// ClientComboChange it keeps the data sets, and it does nothing while no business is selected.
void TMainForm::ReselectClient()
{
    const int item = ClientCombo->currentIndex();
    if (item < 0)
        return;
    RunEvent([&] { m_session.Store().SetClientIndex(ClientCombo->itemData(item).toInt()); });
    ShowClientInfo();
}

void TMainForm::SettingsAccountClick()
{
    bool applied = false;
    // applied stays false unless the account flow runs and reports that it applied a change.
    RunEvent([&] { applied = RunAccountFlow(m_session, this); });
    if (applied)
        RefreshAccountLabel();
}

void TMainForm::SettingsDataClick()
{
    bool reloaded = false;
    // Only a folder change that reloads the data rebuilds the list and restores the saved
    // selection.
    if (!RunEvent([&] { reloaded = ChangeDataFolder(m_session, this); }) || !reloaded)
        return;
    LoadBusinesses();
    RestoreSelection();
}

void TMainForm::ClientEditClick(bool AAdd)
{
    TBusinessDialog dialog(m_session, this, AAdd);
    if (dialog.exec() != QDialog::Accepted) {
        // The window may have changed the current record or its agent meanwhile.
        ReselectClient();
        return;
    }
    RefreshBusinessList();
    // The saved business is selected by its exact name; if no item matches, findText gives -1 and
    // the selection is cleared.
    ClientCombo->setCurrentIndex(ClientCombo->findText(dialog.BusinessName(), Qt::MatchExactly));
    ClientComboChange();
}

void TMainForm::RefreshAccountLabel()
{
    const QString email = m_session.Settings().ReadSetting(TSettingKey::Email);
    // An empty saved email shows "Not specified".
    AccountEmailLabel->setText(email.isEmpty() ? QStringLiteral("Not specified") : email);
    update();
}

void TMainForm::HelpMTDVATAvailabilityClick()
{
    QString address;
    if (RunEvent([&] {
            const TOutcome<QString> availability = QueryService(m_session, TWWW_QueryField::wqAvailability);
            // A failed query is reported and leaves the address empty, so no page is opened.
            if (!availability)
                ReportFailure(m_session, availability.Failure());
            address = availability.ValueOr(QString());
        }) &&
        !address.isEmpty())
        Prompts().openUrl(address);
}

// A data set is matched to its grid by model pointer; a set without a grid gives nullptr.
QTableView* TMainForm::GridOf(const TJsonDataSet* dataSet) const
{
    for (QTableView* grid :
         {VATOpenObligationsGrid, VATFulfilledObligationsGrid, VATPaymentsGrid, VATLiabilitiesGrid}) {
        if (grid->model() == dataSet)
            return grid;
    }
    return nullptr;
}

void TMainForm::DataSetChanged(TJsonDataSet* dataSet)
{
    QTableView* grid = GridOf(dataSet);
    if (!grid)
        return;
    // Making row 0 current fires currentRowChanged, which makes record 0 the data set's current
    // record.
    if (dataSet->RecordCount() > 0)
        grid->setCurrentIndex(dataSet->index(0, 0));
    ApplyColumnWidths(grid);
    // Submit and View are enabled only while their table has rows.
    if (dataSet == m_dataModule->OpenObligationsDataSet)
        VATSubmit->setEnabled(dataSet->RecordCount() > 0);
    else if (dataSet == m_dataModule->FulfilledObligationsDataSet)
        VATView->setEnabled(dataSet->RecordCount() > 0);
    update();
}

void TMainForm::ApplyColumnWidths(QTableView* grid)
{
    const auto* dataSet = static_cast<const TJsonDataSet*>(grid->model());
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    // The widths come from the grid's width less the scroll bar, the screen's pixels per
    // millimetre and the data set's column shares.
    const QList<int> widths =
        GridColumnWidths(grid->width(), scrollBar, PixelsPerMm(grid), dataSet->ColumnShares());
    // Only as many columns as both lists cover are sized, and a negative width is treated as 0.
    for (int column = 0; column < widths.size() && column < dataSet->columnCount(); ++column)
        grid->horizontalHeader()->resizeSection(column, std::max(0, widths.at(column)));
}

// Fixed widths rather than layout stretch factors: a layout rounds its shares to the nearest pixel,
// while the row's groups take 32% and 42% of its width cut down to whole pixels.
void TMainForm::LayOutTopRow()
{
    // A 1000-pixel panel gives 320 and 420 pixels, which leaves 260 for the payments group.
    const int width = TopRowPanel->width();
    OpenObligationsGroup->setFixedWidth(static_cast<int>(0.32 * width));
    FulfilledObligationsGroup->setFixedWidth(static_cast<int>(0.42 * width));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // A panel 500 pixels high in the VAT group gives a top row of 205 (0.41 × 500, rounded). Any
    // filtered grid that is resized gets its columns recomputed.
    if (event->type() == QEvent::Resize) {
        if (watched == TopRowPanel)
            LayOutTopRow();
        else if (watched == VATDetailsGroup)
            TopRowPanel->setFixedHeight(static_cast<int>(std::lround(0.41 * VATDetailsGroup->height())));
        else if (watched == ClientInfo)
            ClientInfo->setText(ElideAtWord(m_clientInfo, ClientInfo->fontMetrics(), ClientInfo->width()));
        else if (auto* grid = qobject_cast<QTableView*>(watched))
            ApplyColumnWidths(grid);
    } else if (watched == VATDetailsGroup && event->type() == QEvent::KeyPress &&
               IsDefaultButtonKey(*static_cast<QKeyEvent*>(event))) {
        // A main window has no default button of its own: Return or Enter that the focused control
        // of the group left alone (the date box, a grid) reaches the group and runs Get.
        VATYearGet->click();
        // Returning true consumes the key, so no other handler sees it as well.
        return true;
    } else if (watched == AccountEmailLabel && IsLeftButtonRelease(*event) &&
               AccountEmailLabel->isEnabled()) {
        SettingsAccountClick();
        return true;
    } else if (watched == OverviewReminderLabel && IsLeftButtonRelease(*event)) {
        OverviewReminderClick();
        return true;
    }
    // Events not handled above go on to the base class as usual.
    return QMainWindow::eventFilter(watched, event);
}
