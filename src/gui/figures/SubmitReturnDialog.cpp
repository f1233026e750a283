/*
 * The Submit VAT Return window. It lets the user choose a figures file, by Find, by dropping it,
 * or by reloading it, or mark a nil return. Each box is mapped to a sheet and cell,
 * TBoxFiguresFrame imports the figures, and the return is filed through the declaration dialog and
 * FileReturn. m_state decides what is enabled, importable and submittable. Every change of file,
 * cell setting or nil flag goes through ReloadFigures or NilVATReturnClick to FiguresShown, which
 * refreshes Submit and the optional HMRC Assist area. While Assist is enabled, changed figures
 * restart a single-shot timer. Its timeout calls AskAssist, and PresentAssist acknowledges the
 * feedback once it is on screen. done() saves the spreadsheet settings on every close.
 */
#include "gui/figures/SubmitReturnDialog.h"

#include "app/ErrorDisplay.h"
#include "app/FormatSettings.h"
#include "app/Hints.h"
#include "app/Prompts.h"
#include "app/Settings.h"
#include "app/WindowMessages.h"
#include "gui/app/AccessibleNames.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"
#include "gui/app/WideListComboBox.h"
#include "gui/figures/AssistFeedbackPanel.h"
#include "gui/figures/BoxFiguresFrame.h"
#include "gui/figures/BusinessHeading.h"
#include "gui/figures/LegendBox.h"
#include "gui/figures/SSPreviewDialog.h"
#include "gui/figures/SubmitReturnDeclarationDialog.h"
#include "hmrc/FailureReport.h"
#include "hmrc/Retrieval.h"
#include "hmrc/VatRegistrationText.h"
#include "records/Session.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The HMRC Assist area's width beside the window's designed 884 pixels, and the least it is given
// on a narrow screen.
constexpr int kAssistPanelWidth = 330;
constexpr int kAssistPanelMinWidth = 230;

// The hints of a box's sheet-name and cell controls: the table's for boxes that are always read,
// fixed texts saying what a blank setting means for the others.
std::pair<QString, QString> SettingHints(int ABox)
{
    // Builds both hints around the same phrase. For box 2, both texts end "Leave blank ... to
    // apply 0.00."
    const auto fixed = [](const char* blank) {
        return std::pair{
            QStringLiteral("Determines the sheet name where the associated box figure appears in the "
                           "selected Excel file. Leave blank (and the Cell setting blank) to %1.")
                .arg(QLatin1String(blank)),
            QStringLiteral("Determines the cell where the associated box figure appears in the "
                           "selected Excel file. Leave blank (and the Sheet Name setting blank) to %1.")
                .arg(QLatin1String(blank))};
    };
    // Boxes 2, 3, 5, 8 and 9 get fixed texts; every other box number gets the hint table's texts.
    switch (ABox) {
    case 2:
        return fixed("apply 0.00");
    case 3:
    case 5:
        return fixed("calculate");
    case 8:
    case 9:
        return fixed("apply 0");
    default:
        return {GetHint(QStringLiteral("SheetNameEditListBox")), GetHint(QStringLiteral("CellEditBox"))};
    }
}

} // namespace

// Whether Assist is used is decided once, from the session and today's date. The order below
// matters: controls must exist before hints and settings are set. Settings load with signals
// muted, and the enabled state is set before any file is read.
TSubmitReturnDialog::TSubmitReturnDialog(TSession& ASession, QWidget* owner,
                                         const TObligationToFile& AObligation)
    : QDialog(owner), m_session(ASession), FObligation(AObligation),
      m_assist(AssistEnabled(ASession, QDate::currentDate()))
{
    setObjectName(QStringLiteral("SubmitReturnDialog"));
    setWindowTitle(QStringLiteral(" Submit VAT Return"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    BuildControls();
    AssignHints();

    // The boxes start empty, before any settings or file are applied.
    BoxFiguresFrame->ResetBoxes();
    LoadSettings();
    EnableSpreadsheetSettings();
    // A single-shot timer that each figures change restarts, so only the last change in a burst,
    // after kAssistSettleMs, leads to a request.
    m_assistSettle.setSingleShot(true);
    m_assistSettle.setInterval(kAssistSettleMs);
    connect(&m_assistSettle, &QTimer::timeout, this, &TSubmitReturnDialog::AskAssist);
    if (const TJSON_Client* client = m_session.Store().Client()) {
        // A note is made only when the flat-rate discount ends within the obligation's start and
        // end dates. ShowBoxMessage keeps it in view.
        if (const auto end = FlatRateDiscountEndWithin(m_session.Registrations().value(client->Vrn),
                                                       QDate::fromString(FObligation.start, Qt::ISODate),
                                                       QDate::fromString(FObligation.end, Qt::ISODate)))
            FRegistrationNote = FlatRateDiscountMessage(*end);
    }
    // Sets Submit and the Assist state for the empty boxes; the empty hint then shows the default
    // message line, with the registration note above it when there is one.
    FiguresShown();
    ShowBoxMessage(QString());
    // Find, the default button, has the focus when the window opens.
    FileFind->setFocus();

    FollowMainWindowHints(this);
    // Wider where this system's fonts need room for the box descriptions' lines, taller where they
    // need it for the nine rows and the legend.
    SetFixedClientSize(this, QSize(884 + (AssistPanel ? kAssistPanelWidth : 0), 671));
    // Centred on the main window, or on whichever window is active.
    CentreForm(this, qobject_cast<QWidget*>(MainWindowOrActive()));
    // "|" separates sheet and cell in the stored settings: no control of the window takes it.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TSubmitReturnDialog::BuildControls()
{
    const TBusinessHeading heading =
        BuildBusinessHeading(m_session, this, FObligation.start, FObligation.end, true);
    // The heading's labels are kept; at filing, PeriodFrom and PeriodTo supply the period dates as
    // they are shown.
    ClientGroupBox = heading.group;
    ClientLabel = heading.client;
    VRN = heading.vrn;
    PeriodFrom = heading.periodFrom;
    PeriodTo = heading.periodTo;

    FileGroupBox = new QGroupBox(QStringLiteral(" Figures File "), this);
    FileGroupBox->setObjectName(QStringLiteral("FileGroupBox"));
    FileName = new QLineEdit(FileGroupBox);
    FileName->setObjectName(QStringLiteral("FileName"));
    FileName->setPlaceholderText(
        QStringLiteral(" Drop an XLS, XLSM, XLSX, TXT or CSV file here or click the Find button. "));
    FileImport = new QToolButton(FileGroupBox);
    FileImport->setObjectName(QStringLiteral("FileImport"));
    FileImport->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    FileImport->setAccessibleName(QStringLiteral("Reload file"));
    FileFind = new QPushButton(QStringLiteral("Find"), FileGroupBox);
    FileFind->setObjectName(QStringLiteral("FileFind"));
    FileFind->setDefault(true);
    FileName->setAccessibleName(QStringLiteral("Figures file"));
    FileFind->setAccessibleName(QStringLiteral("Find file"));
    NilVATReturn = new QCheckBox(QStringLiteral(" Nil VAT Return "), FileGroupBox);
    NilVATReturn->setObjectName(QStringLiteral("NilVATReturn"));
    OpenFiguresFile = new QLabel(QStringLiteral("View in default application"), FileGroupBox);
    OpenFiguresFile->setObjectName(QStringLiteral("OpenFiguresFile"));
    QFont link = OpenFiguresFile->font();
    link.setUnderline(true);
    OpenFiguresFile->setFont(link);
    OpenFiguresFile->setForegroundRole(QPalette::Link);
    OpenFiguresFile->setCursor(Qt::PointingHandCursor);
    // Keyboard activation goes through ActivateOnKeys; mouse clicks on the label are handled in
    // eventFilter.
    ActivateOnKeys(OpenFiguresFile, [this] { OpenFiguresFileClick(); });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(FileName, 1);
    fileRow->addWidget(FileImport);
    fileRow->addWidget(FileFind);
    auto* optionsRow = new QHBoxLayout;
    optionsRow->addWidget(NilVATReturn);
    optionsRow->addStretch();
    optionsRow->addWidget(OpenFiguresFile);
    auto* file = new QVBoxLayout(FileGroupBox);
    file->addLayout(fileRow);
    file->addLayout(optionsRow);

    FiguresGroupBox = new QGroupBox(QStringLiteral(" VAT Return "), this);
    FiguresGroupBox->setObjectName(QStringLiteral("FiguresGroupBox"));
    BoxFiguresFrame = new TBoxFiguresFrame(FiguresGroupBox);
    BoxFiguresFrame->setObjectName(QStringLiteral("BoxFiguresFrame"));
    InfoPaintBox = new TLegendBox(FiguresGroupBox);
    // The legend's two lines always show; the box rows share what is left.
    InfoPaintBox->setFixedHeight(InfoPaintBox->sizeHint().height());
    auto* figures = new QVBoxLayout(FiguresGroupBox);
    figures->addWidget(BoxFiguresFrame);
    figures->addWidget(InfoPaintBox);
    figures->addStretch();

    SettingsGroupBox = BuildSettingsGroup();

    UserMessage = new QLabel(this);
    UserMessage->setObjectName(QStringLiteral("UserMessage"));
    UserMessage->setWordWrap(true);
    UserMessage->setTextFormat(Qt::PlainText);
    ButtonSubmit = new QPushButton(QStringLiteral("Submit"), this);
    ButtonSubmit->setObjectName(QStringLiteral("ButtonSubmit"));
    ButtonSubmit->setAutoDefault(false);
    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setAutoDefault(false);

    auto* left = new QVBoxLayout;
    left->addWidget(ClientGroupBox);
    left->addWidget(FileGroupBox);
    left->addWidget(FiguresGroupBox, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    m_settingsColumn = new QVBoxLayout;
    m_settingsColumn->addWidget(SettingsGroupBox, 1);
    columns->addLayout(m_settingsColumn);
    // The Assist column exists only when Assist is enabled. Its fixed width excludes the column
    // gap, so panel plus gap makes kAssistPanelWidth. For example, a 6-pixel gap gives a 324-pixel
    // panel.
    if (m_assist.Enabled()) {
        AssistPanel = new TAssistFeedbackPanel(this);
        AssistPanel->setFixedWidth(kAssistPanelWidth - columns->spacing());
        columns->addWidget(AssistPanel);
        // Switching the language redraws the Assist area with the same feedback.
        connect(AssistPanel, &TAssistFeedbackPanel::WelshToggled, this, [this](bool welsh) {
            m_assist.SetWelsh(welsh);
            ShowAssist();
        });
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(UserMessage, 1);
    bottom->addWidget(ButtonSubmit);
    bottom->addWidget(ButtonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);

    // m_state takes the name first, because FileNameChange and ReloadFigures read it from m_state.
    // Each change of the text, typed or set, reloads.
    connect(FileName, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.SetFileName(text);
        FileNameChange();
    });
    // Reload reruns FileNameChange with the name already held, reading the file again.
    connect(FileImport, &QToolButton::clicked, this, &TSubmitReturnDialog::FileNameChange);
    connect(FileFind, &QPushButton::clicked, this, &TSubmitReturnDialog::FileFindClick);
    connect(NilVATReturn, &QCheckBox::clicked, this, &TSubmitReturnDialog::NilVATReturnClick);
    connect(ButtonSubmit, &QPushButton::clicked, this, &TSubmitReturnDialog::ButtonSubmitClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    // Figures that change inside the frame refresh the legend's error and warning lines.
    connect(BoxFiguresFrame, &TBoxFiguresFrame::FiguresChanged, this, [this] {
        InfoPaintBox->SetLines(LegendLines(BoxFiguresFrame->BoxErrors(), BoxFiguresFrame->BoxWarnings()));
    });
}

QGroupBox* TSubmitReturnDialog::BuildSettingsGroup()
{
    auto* group = new QGroupBox(QStringLiteral(" Spreadsheet Settings "), this);
    group->setObjectName(QStringLiteral("SettingsGroupBox"));
    auto* grid = new QGridLayout(group);
    // Row 0 holds the column titles, and box N sits in row N. The tick box and View go in the row
    // after the last box, and the row after that takes the spare height.
    grid->addWidget(new QLabel(QStringLiteral("Sheet Name"), group), 0, 1);
    auto* cellTitle = new QLabel(QStringLiteral("Cell"), group);
    cellTitle->setAlignment(Qt::AlignCenter);
    grid->addWidget(cellTitle, 0, 2);
    for (int box = 1; box <= kBoxCount; ++box) {
        auto* sheet = new TWideListComboBox(group);
        sheet->setObjectName(QStringLiteral("Box%1SheetName").arg(box));
        sheet->setEditable(true);
        // Typed names are never added to the list, so the list only ever holds the current
        // workbook's sheet names.
        sheet->setInsertPolicy(QComboBox::NoInsert);
        sheet->lineEdit()->setMaxLength(32);
        sheet->setMinimumWidth(130);
        auto* cell = new QLineEdit(group);
        cell->setObjectName(QStringLiteral("Box%1Cell").arg(box));
        cell->setMaxLength(6);
        cell->setAlignment(Qt::AlignCenter);
        cell->setFixedWidth(70);
        cell->setProperty("tag", box);
        BoxSheetName[box - 1] = sheet;
        BoxCell[box - 1] = cell;
        grid->addWidget(new QLabel(QStringLiteral("Box %1").arg(box), group), box, 0);
        sheet->setAccessibleName(QStringLiteral("Box %1 sheet name").arg(box));
        cell->setAccessibleName(QStringLiteral("Box %1 cell").arg(box));
        grid->addWidget(sheet, box, 1);
        grid->addWidget(cell, box, 2);

        // textEdited and activated fire only for the user's typing or picking, not for
        // setEditText, so the duplicate-name updates in BoxSheetNameEdited do not call it again.
        connect(sheet->lineEdit(), &QLineEdit::textEdited, this, [this, box] { BoxSheetNameEdited(box); });
        connect(sheet, &QComboBox::activated, this, [this, box] { BoxSheetNameEdited(box); });
        connect(cell, &QLineEdit::textEdited, this, [this, cell](const QString& text) {
            // Cell references are upper case, whatever is typed.
            const int cursor = cell->cursorPosition();
            cell->setText(text.toUpper());
            cell->setCursorPosition(cursor);
            // Every edit to a cell reference re-imports the figures.
            ReloadFigures();
        });
    }
    DuplicateSheetNames = new QCheckBox(QStringLiteral(" Duplicate Sheet Names "), group);
    DuplicateSheetNames->setObjectName(QStringLiteral("DuplicateSheetNames"));
    ViewSS = new QPushButton(QStringLiteral("View"), group);
    ViewSS->setObjectName(QStringLiteral("ViewSS"));
    ViewSS->setAutoDefault(false);
    ViewSS->setAccessibleName(QStringLiteral("View spreadsheet"));
    grid->addWidget(DuplicateSheetNames, kBoxCount + 1, 0, 1, 2);
    grid->addWidget(ViewSS, kBoxCount + 1, 2);
    grid->setRowStretch(kBoxCount + 2, 1);
    connect(ViewSS, &QPushButton::clicked, this, &TSubmitReturnDialog::ViewSSClick);
    return group;
}

void TSubmitReturnDialog::AssignHints()
{
    ButtonClose->setToolTip(GetHint(QStringLiteral("CloseButtonSubmitVATReturn")));
    FileFind->setToolTip(GetHint(QStringLiteral("FindButtonSubmitVATReturn")));
    FileName->setToolTip(GetHint(QStringLiteral("FiguresFileEditBox")));
    FileImport->setToolTip(GetHint(QStringLiteral("ReloadButton")));
    ButtonSubmit->setToolTip(GetHint(QStringLiteral("SubmitButtonSubmitVATReturn")));
    OpenFiguresFile->setToolTip(GetHint(QStringLiteral("ViewDefaultApplicationLink")));
    DuplicateSheetNames->setToolTip(GetHint(QStringLiteral("DuplicateSheetNamesCheckBox")));
    ViewSS->setToolTip(QStringLiteral(
        "Opens the View window where the selected spreadsheet can be viewed and VAT figures can be "
        "selected."));
    for (int box = 1; box <= kBoxCount; ++box) {
        // Each box's sheet-name and cell controls get the pair of hints from SettingHints.
        const auto [sheet, cell] = SettingHints(box);
        BoxSheetName[box - 1]->setToolTip(sheet);
        BoxCell[box - 1]->setToolTip(cell);
    }
}

void TSubmitReturnDialog::LoadSettings()
{
    const TJSON_Client* client = m_session.Store().Client();
    // Without a selected business, the controls stay blank.
    if (!client)
        return;
    const TFiguresSheetSettings settings = LoadSpreadsheetSettings(*client);
    // Every settings control's signals are blocked while the stored values are filled in, so no
    // handler reacts to them.
    const auto muted = MuteSettings();
    for (int i = 0; i < kBoxCount; ++i) {
        BoxSheetName[i]->setEditText(settings.boxes[i].sheetName);
        BoxCell[i]->setText(settings.boxes[i].cell);
    }
    DuplicateSheetNames->setChecked(settings.duplicateNames);
}

TFiguresSheetSettings TSubmitReturnDialog::CurrentSettings() const
{
    TFiguresSheetSettings settings;
    for (int i = 0; i < kBoxCount; ++i)
        settings.boxes[i] = {BoxSheetName[i]->currentText(), BoxCell[i]->text()};
    settings.duplicateNames = DuplicateSheetNames->isChecked();
    return settings;
}

std::vector<QSignalBlocker> TSubmitReturnDialog::MuteSettings() const
{
    std::vector<QSignalBlocker> muted;
    // Two blockers per box plus one for the tick box; signals stay blocked while the returned
    // vector lives.
    muted.reserve(2 * kBoxCount + 1);
    for (int i = 0; i < kBoxCount; ++i) {
        muted.emplace_back(BoxSheetName[i]);
        muted.emplace_back(BoxCell[i]);
    }
    muted.emplace_back(DuplicateSheetNames);
    return muted;
}

void TSubmitReturnDialog::EnableSpreadsheetSettings()
{
    // The settings group's enabled state comes from m_state.
    SetControlsEnabled(SettingsGroupBox, m_state.SettingsEnabled(), true);
}

void TSubmitReturnDialog::FileNameChange()
{
    EnableSpreadsheetSettings();
    {
        const auto muted = MuteSettings();
        for (QComboBox* sheet : BoxSheetName) {
            const QString text = sheet->currentText();
            // clear() also empties an editable combo box's text, so each box's text is saved
            // before the clear and put back after it.
            sheet->clear();
            sheet->setEditText(text);
        }
    }
    const QString file = m_state.FileName();
    // Only workbooks have sheet names to offer. On a read failure, the error is shown, focus goes
    // to the file name, and the lists stay empty.
    if (m_state.IsWorkbook()) {
        try {
            const QStringList names = SpreadsheetSheetNames(file);
            const auto muted = MuteSettings();
            for (QComboBox* sheet : BoxSheetName) {
                const QString text = sheet->currentText();
                sheet->addItems(names);
                sheet->setEditText(text);
            }
        } catch (const EQuillonError& error) {
            ShowMessageAndFocus(error.message(), TMsgKind::Error, FileName, this);
        }
    }
    // The figures reload whether or not the sheet names could be read.
    ReloadFigures();
}

void TSubmitReturnDialog::ReloadFigures()
{
    const QString file = m_state.FileName();
    bool imported = false;
    if (m_state.Importable()) {
        // The current sheet and cell settings go to the figures before the import, so the import
        // reads the cells on screen.
        BoxFiguresFrame->Figures().SetSpreadsheetSettings(CurrentSettings().boxes);
        // A file that went away or is locked since it was chosen: its error is shown, the boxes stay empty.
        if (!RunEvent([&] { imported = BoxFiguresFrame->ImportedFigures(file, m_state.IsWorkbook()); }))
            BoxFiguresFrame->ResetBoxes();
    } else {
        BoxFiguresFrame->ResetBoxes();
    }
    // m_state learns the outcome every time, with false whenever nothing was imported.
    m_state.ImportFinished(imported);
    FiguresShown();
    InfoPaintBox->SetLines(LegendLines(BoxFiguresFrame->BoxErrors(), BoxFiguresFrame->BoxWarnings()));
}

void TSubmitReturnDialog::FileFindClick()
{
    const QString folder = m_session.Settings().ReadSetting(TSettingKey::ImportDirectory);
    // ChooseFiguresFile, when set, replaces the system file dialog; both start in the last import
    // folder.
    const QString chosen =
        ChooseFiguresFile ? ChooseFiguresFile(folder)
                          : QFileDialog::getOpenFileName(this, QStringLiteral(" Figures File"), folder,
                                                         QStringLiteral("Figures files (*.csv *.txt *.xls "
                                                                        "*.xlsm *.xlsx)"));
    const TSubmitReturnState::TFileChoice choice = m_state.PickedFile(chosen);
    // A None choice ends here and saves no folder.
    if (choice == TSubmitReturnState::TFileChoice::None)
        return;
    m_session.Settings().WriteSetting(TSettingKey::ImportDirectory,
                                      QFileInfo(chosen).absolutePath() + QLatin1Char('/'));
    if (choice == TSubmitReturnState::TFileChoice::Reload) {
        // A Reload choice reruns the file's import without going through the file name box.
        FileNameChange();
        return;
    }
    TakeFile(chosen, choice);
}

void TSubmitReturnDialog::TakeFile(const QString& AFileName, TSubmitReturnState::TFileChoice AChoice)
{
    // An invalid file shows the invalid-file message and leaves the current file in place.
    if (AChoice == TSubmitReturnState::TFileChoice::Invalid) {
        ShowInvalidFiguresFile();
        return;
    }
    // Setting the text fires textChanged, which records the name in m_state and runs
    // FileNameChange.
    FileName->setText(AFileName);
}

void TSubmitReturnDialog::NilVATReturnClick()
{
    // The clicked signal fires only for the user's clicks.
    m_state.SetNilReturn(NilVATReturn->isChecked());
    setAcceptDrops(m_state.FileEnabled());
    EnableSpreadsheetSettings();
    for (QWidget* control : {static_cast<QWidget*>(FileName), static_cast<QWidget*>(FileImport),
                             static_cast<QWidget*>(FileFind), static_cast<QWidget*>(OpenFiguresFile)})
        control->setEnabled(m_state.FileEnabled());
    // A nil return sets the frame's nil figures instead of reading the file. Unticking reloads
    // from the file.
    if (m_state.NilReturn()) {
        BoxFiguresFrame->SetNilReturn();
        InfoPaintBox->SetLines(LegendLines(BoxFiguresFrame->BoxErrors(), BoxFiguresFrame->BoxWarnings()));
        FiguresShown();
    } else {
        ReloadFigures();
    }
}

void TSubmitReturnDialog::OpenFiguresFileClick()
{
    // Handed to the desktop as a file, never as an address or a command.
    Prompts().openUrl(QUrl::fromLocalFile(m_state.FileName()).toString());
}

void TSubmitReturnDialog::ViewSSClick()
{
    // The preview lives only for this call. Each pick made in it reaches SSSelect while the
    // preview stays open.
    TSSPreviewDialog preview(m_session, this,
                             [this](int ABox, const QString& ASheetName, const QString& ACellRef) {
                                 SSSelect(ABox, ASheetName, ACellRef);
                             });
    // The preview window opens only if Preview succeeds; any failure is handled by RunEvent.
    if (RunEvent([&] { preview.Preview(m_state.FileName()); }))
        preview.exec();
}

void TSubmitReturnDialog::SSSelect(int ABox, const QString& ASheetName, const QString& ACellRef)
{
    // Box numbers outside 1 to kBoxCount are ignored.
    if (ABox < 1 || ABox > kBoxCount)
        return;
    {
        // Both controls are written with signals muted, then the figures reload once.
        const auto muted = MuteSettings();
        BoxSheetName[ABox - 1]->setEditText(ASheetName);
        BoxCell[ABox - 1]->setText(ACellRef);
    }
    ReloadFigures();
}

void TSubmitReturnDialog::BoxSheetNameEdited(int ABox)
{
    // With Duplicate Sheet Names ticked, DuplicateSheetName rewrites the other boxes' names from
    // the edited one. The edited box is not set again, so the text being typed is left as it is.
    if (DuplicateSheetNames->isChecked()) {
        TSpreadsheetSettings boxes = CurrentSettings().boxes;
        DuplicateSheetName(boxes, BoxSheetName[ABox - 1]->currentText());
        const auto muted = MuteSettings();
        for (int i = 0; i < kBoxCount; ++i) {
            if (i != ABox - 1)
                BoxSheetName[i]->setEditText(boxes[i].sheetName);
        }
    }
    ReloadFigures();
}

void TSubmitReturnDialog::ButtonSubmitClick()
{
    // Tells m_state that a submission has started.
    m_state.SubmissionStarted();
    // Assist is not tied to Submit: figures still settling are asked about only if the user goes back.
    const bool settling = m_assistSettle.isActive();
    m_assistSettle.stop();
    const TJSON_Client* client = m_session.Store().Client();
    TSubmitReturnDeclarationDialog declaration(this, !BoxFiguresFrame->BoxWarnings().isEmpty(),
                                               m_state.NilReturn(), client && !client->AgentRef.isEmpty());
    if (declaration.exec() != QDialog::Accepted) {
        if (settling)
            m_assistSettle.start();
        return;
    }
    // The values filed are the box texts as shown once the declaration is accepted.
    const std::array<QString, kBoxCount> shown = ShownBoxes();
    bool filed = false;
    bool grant = false;
    RunEvent([&] {
        const TOutcome<TFiledReturn> outcome =
            FileReturn(m_session, FObligation, shown, PeriodFrom->text(), PeriodTo->text());
        filed = static_cast<bool>(outcome);
        if (filed)
            ShowReturnSubmitted(this);
        else
            grant = ReportFailure(m_session, outcome.Failure()) == TFailureAnswer::GrantAuthority;
    });
    if (grant)
        emit GrantAuthorityAsked();
    if (!filed) {
        if (settling)
            m_assistSettle.start();
        return;
    }
    m_state.SubmissionAccepted();
    // Closing through Close runs done(), so the spreadsheet settings are saved after a successful
    // filing too.
    ButtonClose->click();
}

void TSubmitReturnDialog::FiguresShown()
{
    // Figures count as fileable only when m_state allows Submit and no box has an error.
    const bool fileable = m_state.SubmitEnabled() && BoxFiguresFrame->BoxErrors().isEmpty();
    // Changed figures restart the settle timer. Otherwise the timer stops, unless Assist is still
    // in its Settling stage.
    if (m_assist.FiguresChanged(fileable, ShownBoxes()))
        m_assistSettle.start();
    else if (m_assist.Stage() != TAssistFeedback::TStage::Settling)
        m_assistSettle.stop();
    UpdateSubmit();
    ShowAssist();
}

void TSubmitReturnDialog::UpdateSubmit()
{
    // Submit stays disabled while Assist holds it, even when m_state allows it.
    ButtonSubmit->setEnabled(m_state.SubmitEnabled() && !m_assist.HoldsSubmit());
}

std::array<QString, kBoxCount> TSubmitReturnDialog::ShownBoxes() const
{
    std::array<QString, kBoxCount> shown;
    // Reads each box's value label as displayed, in TVatBox order from 0.
    for (int i = 0; i < kBoxCount; ++i)
        shown[i] = BoxFiguresFrame->ValueLabel(static_cast<TVatBox>(i))->text();
    return shown;
}

void TSubmitReturnDialog::AskAssist()
{
    const TJSON_Client* client = m_session.Store().Client();
    // With no business, or with figures that have not settled, no request is made.
    if (!client || !m_assist.Settled())
        return;
    const QString vrn = client->Vrn;
    ShowAssist();
    UpdateSubmit();
    // HMRC's pause: the window waits for the answer (at most the request's time-out), Submit with it.
    const TAssistAnswer answer = RequestAssist(
        m_session, vrn, FObligation.periodKey, m_session.Store().GetToken(TClientIO_Token::ciotAccess),
        m_session.Store().GetToken(TClientIO_Token::ciotRefresh), m_assist.Draft());
    // The answer is stored, then shown, Submit is updated, and the feedback is presented.
    m_assist.Answered(answer);
    ShowAssist();
    UpdateSubmit();
    PresentAssist();
}

void TSubmitReturnDialog::ShowAssist()
{
    if (!AssistPanel)
        return;
    AssistPanel->Show(m_assist);
    const TVatBoxSet marked = m_assist.MarkedBoxes();
    for (int i = 0; i < kBoxCount; ++i) {
        QFrame* row = BoxFiguresFrame->RowPanel(static_cast<TVatBox>(i));
        const bool mark = marked.contains(static_cast<TVatBox>(i));
        // The property marks a row for style sheets that select on it; the frame below draws the
        // visible mark.
        row->setProperty("assistMarked", mark);
        // A frame drawn over the row rather than a border of its own, so that marking moves nothing.
        QFrame*& frame = m_assistMarks[static_cast<size_t>(i)];
        // Each row's frame is made the first time it is needed, as a child of the row, and reused
        // after that.
        if (!frame) {
            frame = new QFrame(row);
            frame->setObjectName(QStringLiteral("Box%1AssistMark").arg(i + 1));
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            frame->setStyleSheet(
                QStringLiteral("QFrame { border: 2px solid #1d70b8; background: transparent; }"));
        }
        // The frame is fitted to the row on each call; eventFilter refits it when the row is
        // resized.
        frame->setGeometry(row->rect());
        frame->setVisible(mark);
        frame->raise();
    }
}

void TSubmitReturnDialog::PresentAssist()
{
    // Acknowledged once the messages are on screen, with the time they first were.
    if (!isVisible() || !m_assist.Presented(QDateTime::currentDateTimeUtc()))
        return;
    const TJSON_Client* client = m_session.Store().Client();
    if (!client)
        return;
    // The acknowledgement reports the time the feedback was first presented, taken from m_assist.
    m_assist.Acknowledged(AcknowledgeAssist(m_session, client->Vrn, m_assist.Report(), m_assist.PresentedAt(),
                                            m_session.Store().GetToken(TClientIO_Token::ciotAccess),
                                            m_session.Store().GetToken(TClientIO_Token::ciotRefresh)));
    ShowAssist();
}

void TSubmitReturnDialog::FitAssistPanel()
{
    // On a screen too narrow for the third column, the HMRC Assist area gives up width first; where
    // even its least width is too much, it moves under the spreadsheet settings.
    if (!AssistPanel || !screen() || AssistPanel->parentWidget() != this)
        return;
    const QRect area = screen()->availableGeometry();
    // Measures how far the window's frame overshoots the screen's available width.
    const int excess = frameGeometry().width() - area.width();
    if (excess <= 0)
        return;
    // maximumWidth is the width setFixedWidth gave the panel.
    const int panel = AssistPanel->maximumWidth();
    int less = excess;
    // Example: a 324-pixel panel can give up at most 94 pixels before reaching 230. An overshoot
    // of 62 leaves a 262-pixel panel, and an overshoot of 200 moves the panel under the settings.
    if (excess <= panel - kAssistPanelMinWidth) {
        AssistPanel->setFixedWidth(panel - excess);
    } else {
        // Once moved, the panel frees its own width plus the settings column's spacing.
        less = panel + m_settingsColumn->spacing();
        // As wide as the settings above it, so that the boxes keep their room.
        AssistPanel->setFixedWidth(SettingsGroupBox->sizeHint().width());
        m_settingsColumn->addWidget(AssistPanel, 1);
        m_settingsColumn->setStretch(0, 0);
    }
    // The window narrows by the width that was freed.
    setFixedWidth(width() - less);
    // Moves right by half the freed width, so the window stays centred, but no further than the
    // screen's right edge allows and never left of the screen.
    move(std::max(area.left(), std::min(x() + less / 2, area.right() + 1 - frameGeometry().width())), y());
}

void TSubmitReturnDialog::ShowBoxMessage(const QString& AHint)
{
    // The discount's end stays in view while no box explains itself.
    const QString line = SubmitMessageLine(AHint);
    // SubmitMessageLine turns the hint into the line shown. The registration note goes on a line
    // above it only when the hint is empty.
    UserMessage->setText(AHint.isEmpty() && !FRegistrationNote.isEmpty()
                             ? FRegistrationNote + QLatin1Char('\n') + line
                             : line);
}

void TSubmitReturnDialog::done(int result)
{
    // Every closing keeps the spreadsheet settings with the business; a failed save keeps the window.
    if (m_session.Store().Client() &&
        !RunEvent([this] { SaveSpreadsheetSettings(m_session.Store(), CurrentSettings()); }))
        return;
    // A closed window asks HMRC Assist nothing more.
    m_assistSettle.stop();
    QDialog::done(result);
}

bool TSubmitReturnDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The key is swallowed with a beep in every control, since eventFilter is installed on all of
    // them.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text().contains(QLatin1Char('|'))) {
        QApplication::beep();
        return true;
    }
    // Files dragged over any control, the file box included, are the window's to take or refuse;
    // text dragged between its controls stays theirs.
    if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
         event->type() == QEvent::Drop) &&
        static_cast<QDropEvent*>(event)->mimeData()->hasUrls()) {
        auto* drag = static_cast<QDropEvent*>(event);
        // A drop is passed to dropEvent, and drag enter or move events to AcceptFileDrag; either
        // way the control under the mouse never handles a file drag.
        if (event->type() == QEvent::Drop)
            dropEvent(drag);
        else
            AcceptFileDrag(drag);
        return true;
    }
    // A click on the link opens the file only while the link is enabled; a nil return disables it.
    if (watched == OpenFiguresFile && event->type() == QEvent::MouseButtonRelease &&
        OpenFiguresFile->isEnabled()) {
        OpenFiguresFileClick();
        return true;
    }
    // Keeps each Assist mark over its row when that row is resized.
    if (event->type() == QEvent::Resize) {
        for (int i = 0; i < kBoxCount; ++i) {
            if (QFrame* frame = m_assistMarks[static_cast<size_t>(i)];
                frame && watched == BoxFiguresFrame->RowPanel(static_cast<TVatBox>(i)))
                frame->setGeometry(static_cast<QWidget*>(watched)->rect());
        }
    }
    // The message line follows the box row under the mouse.
    if ((event->type() == QEvent::Enter || event->type() == QEvent::Leave) && isActiveWindow()) {
        for (int i = 0; i < kBoxCount; ++i) {
            QWidget* row = BoxFiguresFrame->RowPanel(static_cast<TVatBox>(i));
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && (widget == row || row->isAncestorOf(widget))) {
                ShowBoxMessage(event->type() == QEvent::Enter
                                   ? BoxFiguresFrame->Figures().BoxHint(static_cast<TVatBox>(i))
                                   : QString());
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSubmitReturnDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Drops are accepted only while the file controls are enabled.
    setAcceptDrops(m_state.FileEnabled());
    // The Assist panel is fitted before FitFormToWorkArea.
    FitAssistPanel();
    FitFormToWorkArea(this);
    // Now that the window is visible, any feedback that arrived earlier can be presented.
    PresentAssist();
}

void TSubmitReturnDialog::dragEnterEvent(QDragEnterEvent* event)
{
    AcceptFileDrag(event);
}

void TSubmitReturnDialog::AcceptFileDrag(QDropEvent* event) const
{
    // A drag is refused when it carries no files or when the file controls are disabled, as they
    // are for a nil return.
    if (event->mimeData()->hasUrls() && m_state.FileEnabled())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSubmitReturnDialog::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !m_state.FileEnabled())
        return;
    // Only the first of several files counts.
    event->acceptProposedAction();
    const QString file = urls.first().toLocalFile();
    // DroppedFile classifies the file, and TakeFile either shows the invalid-file message or sets
    // it as the figures file.
    TakeFile(file, m_state.DroppedFile(file));
}
