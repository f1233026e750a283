#pragma once

#include <QString>

// The submit-return window's state apart from its widgets: the figures file or a nil return, which
// controls that leaves enabled, whether the figures shown can be filed, and whether HMRC accepted
// the return. File kinds are judged afresh on every question: a file may go away or appear.
class TSubmitReturnState
{
public:
    // What a file picked with Find, or dropped on the window, leads to.
    enum class TFileChoice {
        None,    // the picker was cancelled
        Reload,  // the file already shown (ignoring case): imported afresh
        Invalid, // not a figures file: the invalid-file window, and the shown file stays
        Take,    // becomes the shown file
    };
    TFileChoice PickedFile(const QString& AChosen) const;
    TFileChoice DroppedFile(const QString& AFileName) const;

    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& AFileName) { m_fileName = AFileName; }

    bool NilReturn() const { return m_nilReturn; }
    // Ticking a nil return makes it ready to file; unticking waits for the file's import.
    void SetNilReturn(bool ANilReturn);

    // The file row, its link and drops serve a file, not a nil return.
    bool FileEnabled() const { return !m_nilReturn; }
    // The spreadsheet settings apply to a workbook only.
    bool SettingsEnabled() const;
    // A workbook: its sheets fill the sheet-name lists and the import reads its cells.
    bool IsWorkbook() const;
    // The file is one the window imports; otherwise the boxes are emptied.
    bool Importable() const;

    // The outcome of the last import: the boxes hold figures that can be filed, or not.
    void ImportFinished(bool AImported) { m_fileable = AImported; }
    bool SubmitEnabled() const { return m_fileable; }

    // True once HMRC accepted the return in the window's life; a new attempt starts it afresh.
    void SubmissionStarted() { m_submissionCompleted = false; }
    void SubmissionAccepted() { m_submissionCompleted = true; }
    bool SubmissionCompleted() const { return m_submissionCompleted; }

private:
    QString m_fileName;
    bool m_nilReturn = false;
    bool m_fileable = false;
    bool m_submissionCompleted = false;
};

// The message line: the hint of the box row under the mouse, or the default message when there is
// none; its line breaks as the hint table writes them ("\r") become new lines.
QString SubmitMessageLine(const QString& AHint);
