#pragma once

#include "figures/AssistFeedback.h"
#include "figures/SpreadsheetSettings.h"
#include "figures/SubmitReturnFlow.h"
#include "figures/SubmitReturnState.h"
#include "records/Session.h"

#include <QDialog>
#include <QSignalBlocker>
#include <QTimer>
#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TAssistFeedbackPanel;
class TBoxFiguresFrame;
class TLegendBox;

// The window in which the return of one open obligation of the selected business is filed: a
// figures file (found, dropped or reloaded) or a nil return, the nine boxes validated, the
// spreadsheet settings per box, and Submit after the declaration. Every closing saves the
// spreadsheet settings into the business; the window stays open when that fails.
class TSubmitReturnDialog : public QDialog
{
    Q_OBJECT
public:
    TSubmitReturnDialog(TSession& ASession, QWidget* owner, const TObligationToFile& AObligation);

    // True once HMRC accepted the return in this window's life.
    bool SubmissionCompleted() const { return m_state.SubmissionCompleted(); }

    // The file picker's answer; tests set it to stand in for the person. Empty: cancelled.
    std::function<QString(const QString& folder)> ChooseFiguresFile;

    // How long the figures must stay unchanged before HMRC Assist is asked about them.
    static constexpr int kAssistSettleMs = 800;

    void done(int result) override;

signals:
    // HMRC's answer was told in a window whose button asked to grant authority now.
    void GrantAuthorityAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TSession& m_session;
    void BuildControls();
    QGroupBox* BuildSettingsGroup();
    void AssignHints();
    void LoadSettings();
    TFiguresSheetSettings CurrentSettings() const;
    // Mutes the settings' controls while the window sets them itself; one import follows.
    std::vector<QSignalBlocker> MuteSettings() const;

    // Takes a sheet and cell for box ABox (1 ... 9) and imports again; other boxes do nothing.
    void SSSelect(int ABox, const QString& ASheetName, const QString& ACellRef);
    void EnableSpreadsheetSettings();
    void FileNameChange();
    void FileFindClick();
    void NilVATReturnClick();
    void OpenFiguresFileClick();
    void ViewSSClick();
    void BoxSheetNameEdited(int ABox);
    void ReloadFigures();
    void ButtonSubmitClick();
    void ShowBoxMessage(const QString& AHint);
    void TakeFile(const QString& AFileName, TSubmitReturnState::TFileChoice AChoice);
    // Accepts a drag of files while the file controls are enabled; refuses anything else.
    void AcceptFileDrag(QDropEvent* event) const;

    // After every change of the figures shown: Submit's state, and HMRC Assist asked again once
    // they settle.
    void FiguresShown();
    void UpdateSubmit();
    std::array<QString, kBoxCount> ShownBoxes() const;
    // HMRC Assist: the request once the figures settled, the feedback shown with its boxes marked,
    // and the acknowledgement once it has been on screen.
    void AskAssist();
    void ShowAssist();
    void PresentAssist();
    // Narrows the HMRC Assist area, or moves it under the spreadsheet settings, where the screen is
    // narrower than the window.
    void FitAssistPanel();

    TObligationToFile FObligation;
    // The first-year flat rate discount ending in this period, for the message line.
    QString FRegistrationNote;
    TSubmitReturnState m_state;
    TAssistFeedback m_assist;
    QTimer m_assistSettle;

    QGroupBox* ClientGroupBox = nullptr;
    QLabel* ClientLabel = nullptr;
    QLabel* VRN = nullptr;
    QLabel* PeriodFrom = nullptr;
    QLabel* PeriodTo = nullptr;
    QGroupBox* FileGroupBox = nullptr;
    QLineEdit* FileName = nullptr;
    QToolButton* FileImport = nullptr;
    QPushButton* FileFind = nullptr;
    QCheckBox* NilVATReturn = nullptr;
    QLabel* OpenFiguresFile = nullptr;
    QGroupBox* FiguresGroupBox = nullptr;
    TBoxFiguresFrame* BoxFiguresFrame = nullptr;
    TLegendBox* InfoPaintBox = nullptr;
    QGroupBox* SettingsGroupBox = nullptr;
    std::array<QComboBox*, kBoxCount> BoxSheetName{};
    std::array<QLineEdit*, kBoxCount> BoxCell{};
    QCheckBox* DuplicateSheetNames = nullptr;
    QPushButton* ViewSS = nullptr;
    QLabel* UserMessage = nullptr;
    QPushButton* ButtonSubmit = nullptr;
    QPushButton* ButtonClose = nullptr;
    TAssistFeedbackPanel* AssistPanel = nullptr; // none when HMRC Assist is not in use
    QVBoxLayout* m_settingsColumn = nullptr;
    std::array<QFrame*, kBoxCount> m_assistMarks{}; // drawn over the rows HMRC Assist names
};
