#pragma once

#include <QString>

// Lock.dat in the data folder names the user working on the data. It keeps two different users
// from working on one (possibly shared) data folder at once; it is advisory, not atomic.
QString DataLockFile(const QString& AFolder);

// True when a lock file names another user; shows the locked-data window first. A lock file that
// cannot be read is reported and counts as locked, since its owner cannot be told.
bool DataLockedByOther(const QString& AFolder);
// Writes the user name as the whole content; false after an error message.
bool CreateDataLock(const QString& AFolder);
// Removes the lock file if there is one; false after an error message.
bool DeleteDataLock(const QString& AFolder);

// Who holds a folder's lock, without telling the user: `AUser` is the name read (OtherUser), or
// `AError` the reason the file could not be read (Unreadable).
enum class TDataLockHolder { Nobody, ThisUser, OtherUser, Unreadable };
TDataLockHolder DataLockHolder(const QString& AFolder, QString& AUser, QString& AError);

// The lock file's text as stored (UTF-8, or as its byte-order mark says).
bool ReadDataLock(const QString& path, QString& user, QString* error = nullptr);
