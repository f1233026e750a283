/*
 * Shows every business as one row, built from the store's current snapshot and the overview
 * records kept in the session's file (m_kept), through a model seen by a proxy that filters and
 * sorts it. On first show the columns are sized and a background refresh of stale rows starts. The
 * refresher's Refreshed, Progressed and Finished signals drive RowRefreshed, ShowProgress and
 * FinishRefresh. Each refreshed record goes into m_kept, which a single-shot timer writes to the
 * file at most every two seconds and once more when the refresh ends. Choosing a row emits
 * BusinessChosen with the business's position in the store.
 */
#include "gui/ui/OverviewDialog.h"

#include "app/ErrorDisplay.h"
#include "app/Messages.h"
#include "app/Settings.h"
#include "gui/app/FormHelpers.h"
#include "gui/ui/OverviewModel.h"
#include "platform/SafeFile.h"
#include "ui/OverviewRefresher.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Overview of All Businesses");

// The agent filter's first two items: every business, and those without an agent.
constexpr int kAllAgents = 0;
// Any index above kNoAgent is an agent's name, which is why FillAgents and ApplyFilter test for a
// greater index.
constexpr int kNoAgent = 1;

// What a refresh learnt is written at most this often while it runs, and at its end.
constexpr int kSaveDelayMs = 2000;

// The accessible name drops the mnemonic and the ellipsis, so "&Export..." becomes "Export".
// Auto-default is off so that a focused button does not become the dialog's default for Enter;
// keyPressEvent hands Enter on the table to ChooseRow instead.
QPushButton* Button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(QString(caption).remove(u'&').remove(QLatin1String("...")));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The order of steps matters here. The refresher must exist before BuildControls, because
// UpdateButtons asks it whether it runs and the Cancel button is connected to it. m_kept must be
// read before LoadRows, which builds the rows from it.
TOverviewDialog::TOverviewDialog(TSession& ASession, QWidget* owner) : QDialog(owner), m_session(ASession)
{
    setObjectName(QStringLiteral("OverviewDialog"));
    setWindowTitle(QLatin1Char(' ') + kTitle);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_refresher = new TOverviewRefresher(m_session, this);
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, [this] { SaveKept(); });
    // The signal's third argument is not used here.
    connect(m_refresher, &TOverviewRefresher::Refreshed, this,
            [this](int index, const TOverviewRecord& record, bool) { RowRefreshed(index, record); });
    connect(m_refresher, &TOverviewRefresher::Progressed, this, [this] { ShowProgress(); });
    connect(m_refresher, &TOverviewRefresher::Finished, this, [this] { FinishRefresh(); });
    BuildControls();
    // The default asks for a CSV file with "Overview.csv" suggested; an empty result means the
    // user cancelled.
    ChooseExportFile = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export the Overview"),
                                            QStringLiteral("Overview.csv"),
                                            QStringLiteral("CSV files (*.csv);;All files (*)"));
    };
    m_kept = ReadOverview(OverviewFilePath(m_session));
    LoadRows();
    resize(1100, 580);
    CentreForm(this, owner);
}

// The refresher is a child: its destruction cancels and waits for the request in flight.
TOverviewDialog::~TOverviewDialog()
{
    // The refresher is deleted here, before the pending save, rather than by QObject's child
    // cleanup, which would run only after this body. Its request is therefore over before the
    // lambdas that capture this could run against a dialog being torn down.
    delete m_refresher;
    // An inactive timer means everything learnt is already written: FinishRefresh saves and stops
    // it, and RowRefreshed restarts it after each new record.
    if (m_saveTimer->isActive())
        SaveKept();
}

void TOverviewDialog::BuildControls()
{
    auto* filterLabel = new QLabel(QStringLiteral("&Find:"), this);
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setAccessibleName(QStringLiteral("Find a business by name or VAT number"));
    FilterEdit->setPlaceholderText(QStringLiteral("Name or VAT number"));
    FilterEdit->setClearButtonEnabled(true);
    filterLabel->setBuddy(FilterEdit);
    auto* agentLabel = new QLabel(QStringLiteral("&Agent:"), this);
    AgentCombo = new QComboBox(this);
    AgentCombo->setObjectName(QStringLiteral("AgentCombo"));
    AgentCombo->setAccessibleName(QStringLiteral("Show the businesses of an agent"));
    agentLabel->setBuddy(AgentCombo);

    m_model = new TOverviewModel(this);
    m_proxy = new TOverviewProxy(this);
    m_proxy->setSourceModel(m_model);
    OverviewTable = new QTableView(this);
    OverviewTable->setObjectName(QStringLiteral("OverviewTable"));
    OverviewTable->setAccessibleName(QStringLiteral("Businesses"));
    OverviewTable->setModel(m_proxy);
    OverviewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OverviewTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    OverviewTable->setSelectionMode(QAbstractItemView::SingleSelection);
    OverviewTable->verticalHeader()->hide();
    OverviewTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Column widths from the rows on screen alone: thousands of rows would take their time.
    OverviewTable->horizontalHeader()->setResizeContentsPrecision(0);
    OverviewTable->setWordWrap(false);
    OverviewTable->setAlternatingRowColors(true);
    OverviewTable->setTabKeyNavigation(false);
    OverviewTable->horizontalHeader()->setStretchLastSection(true);
    OverviewTable->horizontalHeader()->setSortIndicatorShown(true);
    // Clicking a heading sorts by that column; the urgency order is the rows' own.
    OverviewTable->setSortingEnabled(true);
    // Column -1 removes any column sort, so the proxy shows the model's own order, which LoadRows
    // sets by urgency; ButtonUrgent makes the same call.
    OverviewTable->sortByColumn(-1, Qt::AscendingOrder);

    RefreshProgress = new QProgressBar(this);
    RefreshProgress->setObjectName(QStringLiteral("RefreshProgress"));
    RefreshProgress->setAccessibleName(QStringLiteral("Refresh progress"));
    // %v and %m are the value and the maximum, for example "3 of 120 businesses".
    RefreshProgress->setFormat(QStringLiteral("%v of %m businesses"));
    // The width fits counts of up to four digits, plus 24 pixels of margin.
    RefreshProgress->setMinimumWidth(
        RefreshProgress->fontMetrics().horizontalAdvance(QStringLiteral("0000 of 0000 businesses")) + 24);
    RefreshProgress->hide();
    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setTextFormat(Qt::PlainText);
    ButtonRefreshAll = Button(QStringLiteral("&Refresh All"), QStringLiteral("ButtonRefreshAll"), this);
    ButtonRefreshSelected =
        Button(QStringLiteral("Refresh &Selected"), QStringLiteral("ButtonRefreshSelected"), this);
    ButtonCancel = Button(QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"), this);
    ButtonUrgent = Button(QStringLiteral("&Most Urgent First"), QStringLiteral("ButtonUrgent"), this);
    ButtonExport = Button(QStringLiteral("&Export..."), QStringLiteral("ButtonExport"), this);
    ButtonClose = Button(QStringLiteral("Close"), QStringLiteral("ButtonClose"), this);

    auto* filters = new QHBoxLayout;
    filters->addWidget(filterLabel);
    filters->addWidget(FilterEdit, 1);
    filters->addWidget(agentLabel);
    filters->addWidget(AgentCombo);
    filters->addWidget(ButtonUrgent);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonRefreshAll);
    buttons->addWidget(ButtonRefreshSelected);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(RefreshProgress);
    buttons->addWidget(ProgressLabel, 1);
    buttons->addWidget(ButtonExport);
    buttons->addWidget(ButtonClose);
    auto* settings = new QHBoxLayout;
    BuildSettings(settings);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(OverviewTable, 1);
    layout->addLayout(buttons);
    layout->addLayout(settings);

    connect(FilterEdit, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(AgentCombo, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    // The double-clicked index is in proxy terms; ChooseRow maps it back to the model.
    connect(OverviewTable, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { ChooseRow(index.row()); });
    // This is the selection model that setModel above created; setting another model would replace
    // it and drop this connection.
    connect(OverviewTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateButtons(); });
    // Every model row is refreshed, including the rows the filter currently hides.
    connect(ButtonRefreshAll, &QPushButton::clicked, this, [this] {
        QList<int> indexes;
        for (const TOverviewRow& row : m_model->Rows())
            indexes << row.Index;
        StartRefresh(indexes);
    });
    connect(ButtonRefreshSelected, &QPushButton::clicked, this, [this] {
        // The view's current index belongs to the proxy and must be mapped before reading the
        // model's row.
        const QModelIndex current = m_proxy->mapToSource(OverviewTable->currentIndex());
        if (current.isValid())
            StartRefresh({m_model->RowAt(current.row()).Index});
    });
    connect(ButtonCancel, &QPushButton::clicked, m_refresher, &TOverviewRefresher::Cancel);
    connect(ButtonUrgent, &QPushButton::clicked, this,
            [this] { OverviewTable->sortByColumn(-1, Qt::AscendingOrder); });
    connect(ButtonExport, &QPushButton::clicked, this, [this] { RunEvent([this] { ExportClick(); }); });
    // close() passes through closeEvent, which cancels a running refresh.
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::close);
    // At this point the model is empty and nothing runs, so only Cancel's state and the two
    // refresh buttons' disabled state are set.
    UpdateButtons();
}

// Each control takes its value from the settings and writes it back on every change, with no
// separate apply step. The connections are made after the initial setChecked and setValue calls,
// so reading the settings does not write them back.
void TOverviewDialog::BuildSettings(QHBoxLayout* ALayout)
{
    const TSettings& settings = m_session.Settings();
    OpenAtStartCheck = new QCheckBox(QStringLiteral("&Open this window at start-up"), this);
    OpenAtStartCheck->setObjectName(QStringLiteral("OpenAtStartCheck"));
    OpenAtStartCheck->setAccessibleName(QStringLiteral("Open this window at start-up"));
    OpenAtStartCheck->setChecked(settings.ReadBoolSetting(TSettingKey::OverviewAtStart));
    RemindCheck = new QCheckBox(QStringLiteral("Re&mind me of what is due after start-up"), this);
    RemindCheck->setObjectName(QStringLiteral("RemindCheck"));
    RemindCheck->setAccessibleName(QStringLiteral("Remind me of what is due after start-up"));
    RemindCheck->setChecked(settings.ReadBoolSetting(TSettingKey::OverviewReminders));
    auto* ageLabel = new QLabel(QStringLiteral("Refresh rows older &than"), this);
    MaxAgeSpin = new QSpinBox(this);
    MaxAgeSpin->setObjectName(QStringLiteral("MaxAgeSpin"));
    MaxAgeSpin->setAccessibleName(QStringLiteral("Refresh rows older than this many hours"));
    MaxAgeSpin->setRange(1, kMostOverviewAgeHours);
    MaxAgeSpin->setSuffix(QStringLiteral(" hours"));
    MaxAgeSpin->setValue(OverviewMaxAgeHours(settings.ReadSetting(TSettingKey::OverviewMaxAgeHours)));
    ageLabel->setBuddy(MaxAgeSpin);
    auto* whenOpened = new QLabel(QStringLiteral("when this window opens"), this);
    ALayout->addWidget(OpenAtStartCheck);
    ALayout->addSpacing(12);
    ALayout->addWidget(RemindCheck);
    ALayout->addStretch(1);
    ALayout->addWidget(ageLabel);
    ALayout->addWidget(MaxAgeSpin);
    ALayout->addWidget(whenOpened);

    connect(OpenAtStartCheck, &QCheckBox::toggled, this,
            [this](bool on) { m_session.Settings().WriteBoolSetting(TSettingKey::OverviewAtStart, on); });
    connect(RemindCheck, &QCheckBox::toggled, this,
            [this](bool on) { m_session.Settings().WriteBoolSetting(TSettingKey::OverviewReminders, on); });
    connect(MaxAgeSpin, &QSpinBox::valueChanged, this, [this](int hours) {
        m_session.Settings().WriteSetting(TSettingKey::OverviewMaxAgeHours, QString::number(hours));
    });
}

void TOverviewDialog::LoadRows()
{
    // Rows are built from the store as it is now, the kept records, today's date and the current
    // UTC time, then sorted by urgency before the model is reset.
    QList<TOverviewRow> rows = BuildOverviewRows(*m_session.Store().Snapshot(), m_kept, QDate::currentDate(),
                                                 QDateTime::currentDateTimeUtc());
    SortByUrgency(rows);
    m_model->SetRows(std::move(rows));
    // FillAgents reads the new rows, and ApplyFilter must follow it because the agent list, and so
    // the chosen index, may have changed.
    FillAgents();
    ApplyFilter();
    UpdateButtons();
    // The widths of the rows on screen: a hidden view would measure every row, so the first
    // sizing waits for the window to show.
    if (OverviewTable->isVisible())
        OverviewTable->resizeColumnsToContents();
}

void TOverviewDialog::FillAgents()
{
    // A chosen agent is remembered by its text, because rebuilding the list can move it. "All
    // agents" and "No agent" are remembered by their index.
    const QString chosen = AgentCombo->currentIndex() > kNoAgent ? AgentCombo->currentText() : QString();
    const int chosenIndex = AgentCombo->currentIndex();
    // The blocker stops clear and addItems from running ApplyFilter against a half-built list;
    // LoadRows filters once afterwards.
    const QSignalBlocker blocker(AgentCombo);
    AgentCombo->clear();
    AgentCombo->addItems({QStringLiteral("All agents"), QStringLiteral("No agent")});
    QStringList agents;
    for (const TOverviewRow& row : m_model->Rows()) {
        // Duplicates are compared case-insensitively and the first spelling met is kept. For
        // example, "Agent B", "agent b" and "Agent A" give "Agent A" and "Agent B" after the sort.
        if (!row.Agent.isEmpty() && !agents.contains(row.Agent, Qt::CaseInsensitive))
            agents << row.Agent;
    }
    agents.sort(Qt::CaseInsensitive);
    AgentCombo->addItems(agents);
    // When the combo was empty its index was -1, and this becomes All agents. A chosen agent who
    // is no longer present makes findText return -1, which also falls back to All agents. findText
    // matches case-sensitively.
    const int found = chosen.isEmpty() ? std::max(chosenIndex, kAllAgents) : AgentCombo->findText(chosen);
    AgentCombo->setCurrentIndex(std::max(found, kAllAgents));
}

void TOverviewDialog::ApplyFilter()
{
    // No value means any agent, an empty string means rows without an agent, and otherwise the
    // agent's name is used.
    std::optional<QString> agent;
    if (AgentCombo->currentIndex() == kNoAgent)
        agent = QString();
    else if (AgentCombo->currentIndex() > kNoAgent)
        agent = AgentCombo->currentText();
    m_proxy->SetFilter(FilterEdit->text(), agent);
    ShowCount();
}

void TOverviewDialog::ShowCount()
{
    // While a refresh runs, the label shows its progress, so the count must not overwrite it.
    if (m_refresher->Running())
        return;
    const int shown = m_proxy->rowCount();
    const int all = m_model->rowCount();
    // For example, 3 of 40 rows passing the filter gives "3 of 40 businesses shown."
    ProgressLabel->setText(all == 0     ? QStringLiteral("No businesses yet.")
                           : shown == 0 ? QStringLiteral("No business matches.")
                                        : QStringLiteral("%1 of %2 businesses shown.").arg(shown).arg(all));
}

QList<TOverviewRow> TOverviewDialog::ShownRows() const
{
    QList<TOverviewRow> rows;
    rows.reserve(m_proxy->rowCount());
    // Each proxy row is mapped to its model row, so the list follows the current filter and sort;
    // ExportClick writes this order.
    for (int r = 0; r < m_proxy->rowCount(); ++r)
        rows.append(m_model->RowAt(m_proxy->mapToSource(m_proxy->index(r, 0)).row()));
    return rows;
}

bool TOverviewDialog::Refreshing() const
{
    return m_refresher->Running();
}

void TOverviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows neither resize the columns nor refresh the rows.
    if (!m_shownOnce) {
        m_shownOnce = true;
        OverviewTable->resizeColumnsToContents();
        // After the first paint: the rows come from the kept file at once.
        QTimer::singleShot(0, this, [this] { RefreshStale(); });
    }
}

void TOverviewDialog::RefreshStale()
{
    // The spin box's current value decides which rows are stale, not the value that was saved in
    // the settings.
    const QList<int> indexes =
        StaleOverviewIndexes(m_model->Rows(), QDateTime::currentDateTimeUtc(), MaxAgeSpin->value());
    if (!indexes.isEmpty())
        StartRefresh(indexes);
}

void TOverviewDialog::StartRefresh(const QList<int>& AIndexes)
{
    // The monitors and main window are read here, on the windows' thread, for the requests' headers.
    if (!m_refresher->Start(AIndexes, m_kept, QDate::currentDate(),
                            std::make_shared<TDisplaySnapshot>(DisplayFacts())))
        return;
    // The bar counts from zero to the refresher's total, matching the "%v of %m" format.
    RefreshProgress->setRange(0, m_refresher->Total());
    RefreshProgress->setValue(0);
    RefreshProgress->show();
    ShowProgress();
    UpdateButtons();
}

void TOverviewDialog::RowRefreshed(int AIndex, const TOverviewRecord& ARecord)
{
    // insert replaces any earlier record with the same Vrn.
    m_kept.insert(ARecord.Vrn, ARecord);
    // The row changes where it stands; the order is made again when the refresh ends.
    if (const std::optional<TOverviewRow> row =
            BuildOverviewRow(*m_session.Store().Snapshot(), AIndex, m_kept, QDate::currentDate(),
                             QDateTime::currentDateTimeUtc()))
        m_model->UpdateRow(*row);
    // Kept soon: a refresh cut short still keeps what it learnt.
    if (!m_saveTimer->isActive())
        m_saveTimer->start();
}

void TOverviewDialog::ShowProgress()
{
    RefreshProgress->setValue(m_refresher->Done());
    ProgressLabel->setText(m_refresher->ProgressText());
}

void TOverviewDialog::FinishRefresh()
{
    // Stopping the timer first means the last records are written once, here, with no later timed
    // write.
    m_saveTimer->stop();
    SaveKept();
    // The results are read before LoadRows. LoadRows calls ShowCount, which writes the count into
    // the label now that nothing runs, and the text built below then replaces it.
    const QString progress = m_refresher->ProgressText();
    const int failed = m_refresher->Failed();
    const bool cancelled = m_refresher->Cancelled();
    RefreshProgress->hide();
    LoadRows();
    QString text = cancelled ? QStringLiteral("Cancelled after %1.").arg(progress)
                             : QStringLiteral("Refreshed %1.").arg(progress);
    if (failed > 0)
        text += QStringLiteral(" %1 could not be refreshed: hover over a row for why.").arg(failed);
    ProgressLabel->setText(text);
    UpdateButtons();
}

void TOverviewDialog::SaveKept()
{
    // A file that cannot be written only costs the next start a refresh.
    WriteOverview(OverviewFilePath(m_session), m_kept);
}

void TOverviewDialog::UpdateButtons()
{
    const bool running = m_refresher->Running();
    ButtonRefreshAll->setEnabled(!running && m_model->rowCount() > 0);
    ButtonRefreshSelected->setEnabled(!running && OverviewTable->currentIndex().isValid());
    ButtonCancel->setEnabled(running);
}

void TOverviewDialog::ExportClick()
{
    // Without a chooser the path is empty, which is treated like a cancelled dialog.
    const QString path = ChooseExportFile ? ChooseExportFile() : QString();
    if (path.isEmpty())
        return;
    QString error;
    // Only the rows shown are exported, in their shown order; a failure names the path and the
    // error on separate lines.
    if (!WriteFileAtomically(path, OverviewCsv(ShownRows()), &error))
        ShowMessageBox(QStringLiteral("The overview could not be exported to\r%1\r%2").arg(path, error),
                       TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok, this);
}

void TOverviewDialog::ChooseRow(int ARow)
{
    // With no current row, ARow is -1, both indexes are invalid, and nothing is emitted.
    const QModelIndex source = m_proxy->mapToSource(m_proxy->index(ARow, 0));
    if (source.isValid())
        emit BusinessChosen(m_model->RowAt(source.row()).Index);
}

void TOverviewDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter elsewhere falls through to QDialog's own handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OverviewTable->hasFocus()) {
        ChooseRow(OverviewTable->currentIndex().row());
        return;
    }
    QDialog::keyPressEvent(event);
}

void TOverviewDialog::closeEvent(QCloseEvent* event)
{
    // Records learnt before the cancel are already in m_kept and awaiting the save timer.
    m_refresher->Cancel();
    QDialog::closeEvent(event);
}
