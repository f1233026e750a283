#pragma once

#include <QByteArray>
#include <QString>

// Writes the whole file through a temporary file in the same folder and an atomic rename, so a
// crash, a kill or a full disk leaves either the old file or the new one, never a truncated one.
bool WriteFileAtomically(const QString& path, const QByteArray& content, QString* error = nullptr);

// Reads a whole file; false with the platform's error text when it cannot be read.
bool ReadWholeFile(const QString& path, QByteArray& content, QString* error = nullptr);

enum class TFileRead { Ok, Failed, NotRegular, TooLarge };
// Reads a whole file that must be a regular file of at most `maxBytes`. The checks look at the
// opened file itself, so a pipe (which would wait for a writer), a device (which may never end)
// or a file too large is refused before a byte of it is read. `error` gets the system's text on
// Failed.
TFileRead ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& content,
                          QString* error = nullptr);
