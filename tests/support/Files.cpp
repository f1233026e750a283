/*
 * Whole-file read and write helpers over QFile, where any open or write failure is reported to the
 * caller instead of thrown.
 */
#include "Files.h"

#include <QFile>

QByteArray ReadAll(const QString& path, const QByteArray& whenUnreadable)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : whenUnreadable;
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate drops old content; a short write or failed flush counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.flush();
}

QString WriteFileIn(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    return WriteAll(path, bytes) ? path : QString();
}
