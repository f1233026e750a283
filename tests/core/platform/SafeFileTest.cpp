#include "platform/SafeFile.h"

#include "support/Files.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QByteArray Read(const QString& path)
{
    return ReadAll(path, "<unreadable>");
}

// Lowers the largest file this process may write, as a full disk would stop a write half-way.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~TFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit m_old = {};
    void (*m_oldSignal)(int) = nullptr;
};

TEST(SafeFile, FailuresNameTheSystemsCauseAndKeepTheOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Agents.dat"));
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    QDir().mkpath(folder.filePath(QStringLiteral("Clients.dat")));
    const QByteArray large(64 * 1024, 'x');
    const struct
    {
        const char* what;
        QString path;
        int cause;
        std::function<bool(QString&)> write;
    } cases[] = {
        {"a missing folder", folder.filePath(QStringLiteral("gone/Agents.dat")), ENOENT,
         [&](QString& error) {
             return WriteFileAtomically(folder.filePath(QStringLiteral("gone/Agents.dat")), "new", &error);
         }},
        {"a full disk", path, EFBIG,
         [&](QString& error) {
             const TFileSizeLimit limit(4096);
             return WriteFileAtomically(path, large, &error);
         }},
        {"a folder in the file's place", folder.filePath(QStringLiteral("Clients.dat")), EISDIR,
         [&](QString& error) {
             return WriteFileAtomically(folder.filePath(QStringLiteral("Clients.dat")), "new", &error);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(c.write(error));
        EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(c.cause)));
    }
    EXPECT_EQ(Read(path), QByteArray("old"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Agents.dat"), QStringLiteral("Clients.dat")}))
        << "no temporary file is left behind";
}

TEST(SafeFile, AReplacedFileKeepsItsModeAndItsLink)
{
    QTemporaryDir folder;
    const QString real = folder.filePath(QStringLiteral("App.ini"));
    ASSERT_TRUE(WriteFileAtomically(real, "one"));
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString link = folder.filePath(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(WriteFileAtomically(link, "two"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Read(real), QByteArray("two"));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// The folder is synced after the rename, seen from outside as the system calls the write makes.
TEST(SafeFile, TheFolderIsSyncedAfterTheRename)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Agents.dat"));
    const QString log = folder.filePath(QStringLiteral("calls.log"));
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    probe.setProcessEnvironment(env);
    probe.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                         QStringLiteral("trace=openat,fsync,fdatasync,rename,renameat,renameat2"),
                         QStringLiteral("-o"), log, QStringLiteral(PLATFORM_PROBE), QStringLiteral("write"),
                         path, QStringLiteral("hello")});
    ASSERT_TRUE(probe.waitForFinished(120000));
    if (probe.exitCode() != 0 || !QFile::exists(log))
        GTEST_SKIP() << "strace cannot trace here: " << probe.readAllStandardError().toStdString();
    EXPECT_EQ(probe.readAllStandardOutput().trimmed(), QByteArray("ok"));
    EXPECT_EQ(Read(path), QByteArray("hello"));

    const QStringList calls = QString::fromLocal8Bit(Read(log)).split(QLatin1Char('\n'));
    const QString quotedPath = QRegularExpression::escape(QLatin1Char('"') + path + QLatin1Char('"'));
    const QRegularExpression rename(QStringLiteral("rename(at2?)?\\(.*\"%1\\.[A-Za-z]{6}\".*%2.*= 0$")
                                        .arg(QRegularExpression::escape(path), quotedPath));
    const QRegularExpression openFolder(QStringLiteral("openat\\(.*\"%1\".*O_DIRECTORY.*= (\\d+)$")
                                            .arg(QRegularExpression::escape(folder.path())));
    qsizetype renamed = -1;
    for (qsizetype i = 0; i < calls.size() && renamed < 0; ++i) {
        if (rename.match(calls.at(i)).hasMatch())
            renamed = i;
    }
    ASSERT_GE(renamed, 0) << Read(log).toStdString();
    bool synced = false;
    QString folderFd;
    for (qsizetype i = renamed + 1; i < calls.size() && !synced; ++i) {
        const QRegularExpressionMatch opened = openFolder.match(calls.at(i));
        if (opened.hasMatch())
            folderFd = opened.captured(1);
        else if (!folderFd.isEmpty() && calls.at(i).contains(QStringLiteral("fsync(%1)").arg(folderFd)))
            synced = calls.at(i).endsWith(QStringLiteral("= 0"));
    }
    EXPECT_TRUE(synced) << Read(log).toStdString();
}

} // namespace
