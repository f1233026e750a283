#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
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

// "<name>.XXXXXX" beside the file, six random letters, made only if no such file exists. The mode
// is what a new file gets (0666 less the umask); the caller copies an existing file's.
int CreateTemporary(const QByteArray& finalName, QByteArray& tempName)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (;;) {
        tempName = finalName + '.';
        for (int i = 0; i < 6; ++i)
            tempName += kLetters[QRandomGenerator::global()->bounded(52)];
        const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

bool WriteAll(int fd, const QByteArray& content)
{
    const char* data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& content, QString* error)
{
    // A link is kept and the file it names is replaced.
    const QFileInfo info(path);
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    const QByteArray finalName = QFile::encodeName(target);
    const auto fail = [error](int code) {
        if (error)
            *error = SystemError(code);
        return false;
    };

    QByteArray tempName;
    const int fd = CreateTemporary(finalName, tempName);
    if (fd < 0)
        return fail(errno);
    struct stat existing = {};
    if (::stat(finalName.constData(), &existing) == 0)
        ::fchmod(fd, existing.st_mode & 07777);
    // The content reaches the disk before the name points at it; a failure leaves the old file.
    if (!WriteAll(fd, content) || ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(tempName.constData());
        return fail(code);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(tempName.constData());
        return fail(code);
    }
    if (::rename(tempName.constData(), finalName.constData()) != 0) {
        const int code = errno;
        ::unlink(tempName.constData());
        return fail(code);
    }
    // The new name is an entry of the folder: only the folder's own sync makes it survive a power
    // cut. The file is in place by now, so a folder that cannot be synced is not a failed save.
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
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
