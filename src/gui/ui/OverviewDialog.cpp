#include "gui/ui/OverviewDialog.h"

#include "app/ErrorDisplay.h"
#include "app/Messages.h"
#include "gui/app/FormHelpers.h"
#include "platform/SafeFile.h"
#include "ui/OverviewQueue.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Overview of All Businesses");

// How long a refresh step waits for another window's request to be answered before it looks again.
constexpr int kBusyRetryMs = 100;

// The agent filter's first two items: every business, and those without an agent.
constexpr int kAllAgents = 0;
constexpr int kNoAgent = 1;

QPushButton* Button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(QString(caption).remove(u'&').remove(QLatin1String("...")));
    button->setAutoDefault(false);
    return button;
}

} // namespace

TOverviewDialog::TOverviewDialog(TSession& ASession, QWidget* owner) : QDialog(owner), m_session(ASession)
{
    setObjectName(QStringLiteral("OverviewDialog"));
    setWindowTitle(QLatin1Char(' ') + kTitle);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    BuildControls();
    ChooseExportFile = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export the Overview"),
                                            QStringLiteral("Overview.csv"),
                                            QStringLiteral("CSV files (*.csv);;All files (*)"));
    };
    LoadRows();
    resize(1000, 560);
    CentreForm(this, owner);
}

TOverviewDialog::~TOverviewDialog() = default;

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

    OverviewTable = new QTableWidget(this);
    OverviewTable->setObjectName(QStringLiteral("OverviewTable"));
    OverviewTable->setAccessibleName(QStringLiteral("Businesses"));
    OverviewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OverviewTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    OverviewTable->setSelectionMode(QAbstractItemView::SingleSelection);
    OverviewTable->verticalHeader()->hide();
    OverviewTable->setWordWrap(false);
    OverviewTable->setAlternatingRowColors(true);
    OverviewTable->setTabKeyNavigation(false);
    OverviewTable->setColumnCount(static_cast<int>(OverviewColumnTitles().size()));
    OverviewTable->setHorizontalHeaderLabels(OverviewColumnTitles());
    OverviewTable->horizontalHeader()->setStretchLastSection(true);

    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setTextFormat(Qt::PlainText);
    ButtonRefreshAll = Button(QStringLiteral("&Refresh All"), QStringLiteral("ButtonRefreshAll"), this);
    ButtonCancel = Button(QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"), this);
    ButtonCancel->setEnabled(false);
    ButtonExport = Button(QStringLiteral("&Export..."), QStringLiteral("ButtonExport"), this);
    ButtonClose = Button(QStringLiteral("Close"), QStringLiteral("ButtonClose"), this);

    auto* filters = new QHBoxLayout;
    filters->addWidget(filterLabel);
    filters->addWidget(FilterEdit, 1);
    filters->addWidget(agentLabel);
    filters->addWidget(AgentCombo);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonRefreshAll);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ProgressLabel, 1);
    buttons->addWidget(ButtonExport);
    buttons->addWidget(ButtonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(OverviewTable, 1);
    layout->addLayout(buttons);

    connect(FilterEdit, &QLineEdit::textChanged, this, [this] { ShowRows(); });
    connect(AgentCombo, &QComboBox::currentIndexChanged, this, [this] { ShowRows(); });
    connect(OverviewTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ChooseRow(row); });
    connect(ButtonRefreshAll, &QPushButton::clicked, this, [this] { RefreshAllClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] {
        if (m_queue)
            m_queue->Cancel();
    });
    connect(ButtonExport, &QPushButton::clicked, this, [this] { RunEvent([this] { ExportClick(); }); });
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::close);
}

void TOverviewDialog::LoadRows()
{
    if (m_kept.isEmpty())
        m_kept = ReadOverview(OverviewFilePath(m_session));
    m_rows = BuildOverviewRows(*m_session.Store().Snapshot(), m_kept, QDate::currentDate(),
                               QDateTime::currentDateTimeUtc());
    SortByUrgency(m_rows);
    FillAgents();
    ShowRows();
}

void TOverviewDialog::FillAgents()
{
    const QString chosen = AgentCombo->currentIndex() > kNoAgent ? AgentCombo->currentText() : QString();
    const int chosenIndex = AgentCombo->currentIndex();
    const QSignalBlocker blocker(AgentCombo);
    AgentCombo->clear();
    AgentCombo->addItems({QStringLiteral("All agents"), QStringLiteral("No agent")});
    QStringList agents;
    for (const TOverviewRow& row : std::as_const(m_rows)) {
        if (!row.Agent.isEmpty() && !agents.contains(row.Agent, Qt::CaseInsensitive))
            agents << row.Agent;
    }
    agents.sort(Qt::CaseInsensitive);
    AgentCombo->addItems(agents);
    const int found = chosen.isEmpty() ? std::max(chosenIndex, kAllAgents) : AgentCombo->findText(chosen);
    AgentCombo->setCurrentIndex(std::max(found, kAllAgents));
}

void TOverviewDialog::ShowRows()
{
    std::optional<QString> agent;
    if (AgentCombo->currentIndex() == kNoAgent)
        agent = QString();
    else if (AgentCombo->currentIndex() > kNoAgent)
        agent = AgentCombo->currentText();
    m_shown.clear();
    for (const TOverviewRow& row : std::as_const(m_rows)) {
        if (RowMatches(row, FilterEdit->text(), agent))
            m_shown.append(row);
    }

    const QStringList titles = OverviewColumnTitles();
    const int dueColumns[] = {static_cast<int>(titles.indexOf(QStringLiteral("Due"))),
                              static_cast<int>(titles.indexOf(QStringLiteral("Days left"))),
                              static_cast<int>(titles.indexOf(QStringLiteral("Overdue")))};
    OverviewTable->setRowCount(static_cast<int>(m_shown.size()));
    for (int r = 0; r < m_shown.size(); ++r) {
        const TOverviewRow& row = m_shown.at(r);
        const QStringList texts = OverviewRowTexts(row);
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts.at(c));
            if (!row.Error.isEmpty())
                item->setToolTip(row.Error);
            if (row.Overdue() &&
                std::find(std::begin(dueColumns), std::end(dueColumns), c) != std::end(dueColumns))
                item->setForeground(Qt::red);
            OverviewTable->setItem(r, c, item);
        }
    }
    OverviewTable->resizeColumnsToContents();
    if (!m_queue) {
        ProgressLabel->setText(
            m_rows.isEmpty() ? QStringLiteral("No businesses yet.")
            : m_shown.isEmpty()
                ? QStringLiteral("No business matches.")
                : QStringLiteral("%1 of %2 businesses shown.").arg(m_shown.size()).arg(m_rows.size()));
    }
}

void TOverviewDialog::RefreshAllClick()
{
    if (m_queue)
        return;
    m_queue = std::make_unique<TOverviewQueue>(*m_session.Store().Snapshot(), m_kept);
    m_loopLevel = QThread::currentThread()->loopLevel();
    ButtonRefreshAll->setEnabled(false);
    ButtonCancel->setEnabled(true);
    ProgressLabel->setText(m_queue->ProgressText());
    QTimer::singleShot(0, this, [this] { RefreshNext(); });
}

void TOverviewDialog::RefreshNext()
{
    // One business a turn of the event loop, so Cancel and the other windows are heard in between.
    if (!m_queue)
        return;
    // Another window's request is waiting for its answer in an event loop of its own: this step
    // runs after it, never inside it, as it selects its business in the store meanwhile.
    if (QThread::currentThread()->loopLevel() > m_loopLevel) {
        QTimer::singleShot(kBusyRetryMs, this, [this] { RefreshNext(); });
        return;
    }
    RunEvent([this] { m_queue->Step(m_session, QDate::currentDate(), QDateTime::currentDateTimeUtc()); });
    m_kept = m_queue->Records();
    // Kept at once: a refresh cut short still keeps what it learnt. A file that cannot be written
    // only costs the next start a refresh.
    WriteOverview(OverviewFilePath(m_session), m_kept);
    ProgressLabel->setText(m_queue->ProgressText());
    LoadRows();
    if (m_queue->Finished())
        FinishRefresh();
    else
        QTimer::singleShot(0, this, [this] { RefreshNext(); });
}

void TOverviewDialog::FinishRefresh()
{
    const QString progress = m_queue->ProgressText();
    const bool cancelled = m_queue->Cancelled();
    const int failed = m_queue->Failed();
    m_queue.reset();
    ButtonRefreshAll->setEnabled(true);
    ButtonCancel->setEnabled(false);
    QString text = cancelled ? QStringLiteral("Cancelled after %1.").arg(progress)
                             : QStringLiteral("Refreshed %1.").arg(progress);
    if (failed > 0)
        text += QStringLiteral(" %1 could not be refreshed: hover over a row for why.").arg(failed);
    ProgressLabel->setText(text);
}

void TOverviewDialog::ExportClick()
{
    const QString path = ChooseExportFile ? ChooseExportFile() : QString();
    if (path.isEmpty())
        return;
    QString error;
    if (!WriteFileAtomically(path, OverviewCsv(m_shown), &error))
        ShowMessageBox(QStringLiteral("The overview could not be exported to\r%1\r%2").arg(path, error),
                       TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok, this);
}

void TOverviewDialog::ChooseRow(int ARow)
{
    if (ARow >= 0 && ARow < m_shown.size())
        emit BusinessChosen(m_shown.at(ARow).Index);
}

void TOverviewDialog::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OverviewTable->hasFocus()) {
        ChooseRow(OverviewTable->currentRow());
        return;
    }
    QDialog::keyPressEvent(event);
}

void TOverviewDialog::closeEvent(QCloseEvent* event)
{
    if (m_queue)
        m_queue->Cancel();
    QDialog::closeEvent(event);
}
