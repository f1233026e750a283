#include "TestEnvironment.h"

#include "Files.h"
#include "app/Config.h"
#include "app/FormatSettings.h"
#include "app/Global.h"
#include "app/Hints.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {
std::unique_ptr<QTemporaryDir> g_root;
int g_fresh = 0;
std::unique_ptr<TSession> g_session;
} // namespace

void SetUpTestEnvironment()
{
    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillon-test-XXXXXX"));
    const QString root = g_root->path();
    for (const char* sub : {"data", "config", "tmp", "runtime"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    qputenv("TMPDIR", QFile::encodeName(root + QStringLiteral("/tmp")));
    const QString config = root + QStringLiteral("/Quillon.conf");
    WriteAll(config, {});
    qputenv("QUILLON_CONFIG", QFile::encodeName(config));
    ApplyFormatSettings();
    FreshDataFolder();
}

TTestConfig::TTestConfig(const QByteArray& text)
{
    WriteAll(ConfigFilePath(), text);
    TestSession().Config().Reload();
}

TTestConfig::~TTestConfig()
{
    WriteAll(ConfigFilePath(), {});
    TestSession().Config().Reload();
}

QString TestRoot()
{
    return g_root ? g_root->path() : QString();
}

QString FreshDataFolder()
{
    const QString folder = TestRoot() + QStringLiteral("/data%1").arg(++g_fresh);
    QDir().mkpath(folder);
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
    // The previous test's windows are gone by now; its session goes with them. The command line
    // stays, as a test may choose its mode before it asks for a fresh folder.
    const QStringList commandLine = g_session ? g_session->CommandLine() : QStringList();
    g_session = std::make_unique<TSession>();
    g_session->SetCommandLine(commandLine);
    g_session->ResolvePaths();
    QDir().mkpath(g_session->DataFolder());
    return g_session->DataFolder();
}

TSession& TestSession()
{
    if (!g_session)
        FreshDataFolder();
    return *g_session;
}

int TestExitCode(int testsResult)
{
    const QStringList missing = MissingHintKeys();
    for (const QString& key : missing)
        std::fprintf(stderr, "FAIL: no hint has the key \"%s\"\n", qPrintable(key));
    return missing.isEmpty() ? testsResult : 1;
}

bool MakeHostileFiles(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("folder.csv")))
        return false;
    for (const char* name : {"pipe.csv", "pipe.xlsx"}) {
        if (::mkfifo(QFile::encodeName(dir.filePath(QLatin1String(name))).constData(), 0600) != 0)
            return false;
    }
    if (!QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.csv"))))
        return false;
    QFile huge(dir.filePath(QStringLiteral("huge.csv")));
    return huge.open(QIODevice::WriteOnly) && huge.resize(qint64(600) << 20); // sparse
}
