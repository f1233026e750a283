#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& content, QString* error)
{
    QSaveFile file(path);
    // Rename over an existing file even where the folder refuses a direct replacement
    // (network shares); QSaveFile still refuses a file the user may not write.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(content) != content.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void RemoveStaleTemporaries(const QString& folder, const QStringList& names)
{
    // The name WriteFileAtomically gives its temporary files.
    static const QRegularExpression temporary(QStringLiteral("^(.+)\\.[A-Za-z]{6}$"));
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = temporary.match(entry);
        if (match.hasMatch() && names.contains(match.captured(1)))
            QFile::remove(dir.filePath(entry));
    }
}

bool ReadWholeFile(const QString& path, QByteArray& content, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

TFileRead ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& content, QString* error)
{
    content.clear();
    // Non-blocking, so that opening a pipe returns at once; the pipe is then refused.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = SystemError(errno);
        return TFileRead::Failed;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return TFileRead::Failed;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        if (error)
            *error = SystemError(errno);
        return TFileRead::Failed;
    }
    if (!S_ISREG(info.st_mode))
        return TFileRead::NotRegular;
    if (info.st_size > maxBytes)
        return TFileRead::TooLarge;
    // One byte more than allowed tells a file that grew meanwhile.
    content = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        content.clear();
        if (error)
            *error = file.errorString();
        return TFileRead::Failed;
    }
    if (content.size() > maxBytes) {
        content.clear();
        return TFileRead::TooLarge;
    }
    return TFileRead::Ok;
}
