#pragma once

#include <QByteArray>
#include <QString>

// The whole file; `whenUnreadable` when it cannot be read (a marker no real content has, where a
// test must tell an empty file from a missing one).
QByteArray ReadAll(const QString& path, const QByteArray& whenUnreadable = {});

// Replaces the file's content; false when it cannot be written.
bool WriteAll(const QString& path, const QByteArray& bytes);

// Writes `bytes` to the file `name` in `folder`; gives its path, empty when it cannot be written.
QString WriteFileIn(const QString& folder, const QString& name, const QByteArray& bytes);
