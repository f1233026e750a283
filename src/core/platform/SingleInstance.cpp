#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the guard file, creating it only when it is missing: in a sticky folder the kernel
// refuses O_CREAT on another user's file (fs.protected_regular) even though plain open works.
int OpenGuardFile(const QByteArray& path)
{
    for (;;) {
        // Read access is enough for flock, so a file made by one user serves every other user.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        const int created = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (created >= 0) {
            ::fchmod(created, 0644); // readable by all, whatever this process's umask
            return created;
        }
        // Another process made it in between: open theirs.
        if (errno != EEXIST)
            return -1;
    }
}

} // namespace

TSingleInstance::TSingleInstance(const QString& name, const QString& folder)
    : m_path(QDir(folder).filePath(name + QStringLiteral(".lock")))
{}

TSingleInstance::~TSingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

TSingleInstance::Result TSingleInstance::acquire()
{
    m_fd = OpenGuardFile(QFile::encodeName(m_path));
    if (m_fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(" (") + m_path +
                  QStringLiteral(")");
        return Result::Failed;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return Result::Acquired;
    const int err = errno;
    ::close(m_fd);
    m_fd = -1;
    if (err == EWOULDBLOCK)
        return Result::AlreadyRunning;
    m_error =
        QString::fromLocal8Bit(std::strerror(err)) + QStringLiteral(" (") + m_path + QStringLiteral(")");
    return Result::Failed;
}
