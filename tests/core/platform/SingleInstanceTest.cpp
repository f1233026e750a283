#include "platform/SingleInstance.h"

#include "support/Files.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A guard name of this test run alone, so runs side by side never meet.
QString UniqueName()
{
    return QStringLiteral("QuillonGuardTest-") + QUuid::createUuid().toString(QUuid::Id128);
}

TEST(SingleInstance, TheGuardFileIsInTheFixedFolderWhateverTmpdir)
{
    ASSERT_NE(QDir::tempPath(), TSingleInstance::MachineFolder())
        << "the tests run with a TMPDIR of their own";
    const QString name = UniqueName();
    TSingleInstance guard(name);
    EXPECT_EQ(guard.lockPath(), QStringLiteral("/tmp/%1.lock").arg(name));
    EXPECT_EQ(guard.acquire(), TSingleInstance::Result::Acquired);
    EXPECT_TRUE(QFileInfo::exists(guard.lockPath()));
    QFile::remove(guard.lockPath());
}

TEST(SingleInstance, OneHolderAtATimeAndTheFileIsLockableByAll)
{
    QTemporaryDir folder;
    const QString name = UniqueName();
    const mode_t oldMask = ::umask(077);
    auto first = std::make_unique<TSingleInstance>(name, folder.path());
    const TSingleInstance::Result firstResult = first->acquire();
    ::umask(oldMask);
    ASSERT_EQ(firstResult, TSingleInstance::Result::Acquired);
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(first->lockPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "readable, so lockable, by every user";

    TSingleInstance second(name, folder.path());
    EXPECT_EQ(second.acquire(), TSingleInstance::Result::AlreadyRunning);
    first.reset();
    TSingleInstance third(name, folder.path());
    EXPECT_EQ(third.acquire(), TSingleInstance::Result::Acquired) << "the file stays and serves again";
}

// Raises fs.protected_regular to Debian's default for the life of the object, where it is lower.
class TProtectedRegular
{
public:
    TProtectedRegular()
    {
        m_old = ReadAll(QLatin1String(kPath)).trimmed();
        if (m_old.toInt() < 2 && Write("2"))
            m_raised = true;
    }
    ~TProtectedRegular()
    {
        if (m_raised)
            Write(m_old);
    }
    TProtectedRegular(const TProtectedRegular&) = delete;
    TProtectedRegular& operator=(const TProtectedRegular&) = delete;

private:
    static bool Write(const QByteArray& value) { return WriteAll(QLatin1String(kPath), value + '\n'); }
    static constexpr const char* kPath = "/proc/sys/fs/protected_regular";
    QByteArray m_old;
    bool m_raised = false;
};

// The probe run as another user, holding the guard from the fixed folder.
class TProbe
{
public:
    TProbe(uid_t user, const QString& name, const QString& tmpdir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("TMPDIR"));
        if (!tmpdir.isEmpty())
            env.insert(QStringLiteral("TMPDIR"), tmpdir);
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        m_process.setProcessEnvironment(env);
        const QString id = QString::number(user);
        m_process.start(QStringLiteral("setpriv"),
                        {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                         QStringLiteral("--clear-groups"), QStringLiteral(PLATFORM_PROBE),
                         QStringLiteral("guard"), name});
    }
    ~TProbe() { release(); }
    TProbe(const TProbe&) = delete;
    TProbe& operator=(const TProbe&) = delete;

    // The outcome line; the probe keeps a guard it took until release().
    QString outcome()
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(60000)) {
        }
        return QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    void release()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(60000);
    }

private:
    QProcess m_process;
};

// Two users on one machine: the second sees the first's copy instead of failing or running
// beside it. The kernel lets only root play both users, so the case runs where tests run as root.
TEST(SingleInstance, AnotherUsersCopyIsSeenWhateverTheirTmpdir)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching users needs root";
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is not installed";
    const TProtectedRegular debianDefault;
    const uid_t first = 65534; // nobody
    const uid_t second = 65533;
    const QString name = UniqueName();
    const QString path = TSingleInstance(name).lockPath();

    // The second user's own temp folder, as pam_tmpdir gives every user one.
    const QString ownTmp = TestRoot() + QStringLiteral("/tmp-of-") + QString::number(second);
    QDir().mkpath(ownTmp);
    ASSERT_EQ(::chown(QFile::encodeName(TestRoot()).constData(), 0, 0), 0);
    ::chmod(QFile::encodeName(TestRoot()).constData(), 0755);
    ASSERT_EQ(::chown(QFile::encodeName(ownTmp).constData(), second, second), 0);

    {
        TProbe holder(first, name, QString());
        ASSERT_EQ(holder.outcome(), QStringLiteral("Acquired"));
        const struct
        {
            const char* what;
            QString tmpdir;
        } others[] = {{"the same TMPDIR", QString()}, {"a TMPDIR of their own", ownTmp}};
        for (const auto& other : others) {
            TProbe late(second, name, other.tmpdir);
            EXPECT_EQ(late.outcome(), QStringLiteral("AlreadyRunning")) << other.what;
        }
    }
    // Once the first user's copy ends, the file the first user made serves the second.
    TProbe next(second, name, QString());
    EXPECT_EQ(next.outcome(), QStringLiteral("Acquired"));
    next.release();
    QFile::remove(path);
}

} // namespace
