#pragma once

#include "records/Session.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;

// The data-folder window: where the business files live. OK is allowed for an empty box (the
// default folder) or an existing folder; what becomes of the folder is ChangeDataFolder's.
class TDataFolderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TDataFolderDialog(TSession& ASession, QWidget* owner = nullptr);

    // The folder as entered.
    QString Folder() const;

    // Asks for a folder, starting in `start`; empty when none was picked. The system's folder
    // picker unless replaced.
    std::function<QString(const QString& start)> ChooseFolder;

private:
    TSession& m_session;
    void FolderFindClick();
    void ButtonOkClick();

    QLineEdit* FolderEdit = nullptr;
    QPushButton* FolderFind = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;
};

// Opens the data-folder window over `owner` and, on OK, moves the program to the folder chosen
// (the lock goes with it). True when the business store was reloaded from it: the main window
// then refreshes its business list and restores the selection.
bool ChangeDataFolder(TSession& ASession, QWidget* owner);
