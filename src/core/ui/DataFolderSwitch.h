#pragma once

#include "records/Session.h"

#include <QString>

// The data-folder window's rule: an empty text (the default folder) or an existing folder. The
// text is taken as typed, blanks and all.
bool DataFolderTextAcceptable(const QString& AFolderText);

// The folder a text of the data-folder window names: without its trailing delimiter, made absolute
// (so that "Data" means the same at the next start), or DefaultDataFolder when empty.
QString DataFolderFromText(TSession& ASession, const QString& AFolderText);

enum class TDataFolderSwitch {
    Switched, // the new folder is in use, "Data" written and the business store reloaded from it
    Refused,  // the reason has been shown; the old folder, its lock and the store are as they were
};

// Moves the program to another data folder. The lock moves with it: a folder whose lock names
// another user is refused (the run goes on with the old folder); otherwise the lock is taken in
// the new folder before the old one is released, so a failure leaves the old folder guarded.
TDataFolderSwitch SwitchDataFolder(TSession& ASession, const QString& AFolderText);
