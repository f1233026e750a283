#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes the whole file through a temporary file in the same folder and an atomic rename, so a
// crash, a kill or a full disk leaves either the old file or the new one, never a truncated one.
bool WriteFileAtomically(const QString& path, const QByteArray& content, QString* error = nullptr);

// Removes what saves of the named files left behind when they were killed between writing their
// temporary file and renaming it: regular files "<name>.XXXXXX" (six letters) in the folder, for
// the names given, and nothing else. Call only while no save of those files can be running.
void RemoveStaleTemporaries(const QString& folder, const QStringList& names);

// Reads a whole file; false with the platform's error text when it cannot be read.
bool ReadWholeFile(const QString& path, QByteArray& content, QString* error = nullptr);

enum class TFileRead { Ok, Failed, NotRegular, TooLarge };
// Reads a whole file that must be a regular file of at most `maxBytes`. The checks look at the
// opened file itself, so a pipe (which would wait for a writer), a device (which may never end)
// or a file too large is refused before a byte of it is read. `error` gets the system's text on
// Failed.
TFileRead ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& content,
                          QString* error = nullptr);
