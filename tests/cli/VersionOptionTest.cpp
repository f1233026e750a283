// `--version` on both programs answers before anything starts: with no display, no usable Qt
// platform and no instance guard.
#include "app/FileVersion.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

TEST(VersionOption, BothProgramsAnswerWithoutADisplay)
{
    const QString guards = TestRoot() + QStringLiteral("/version-guards");
    ASSERT_TRUE(QDir().mkpath(guards));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    env.insert(QStringLiteral("QUILLON_INSTANCE_FOLDER"), guards);
    const QByteArray expected = "Quillon " + GetFileVersion().text().toLatin1() + "\n";
    for (const char* program : {QUILLON_CLI_PATH, QUILLON_BIN}) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QString::fromUtf8(program), {QStringLiteral("--version")});
        ASSERT_TRUE(process.waitForFinished(60000)) << program;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << program;
        EXPECT_EQ(process.exitCode(), 0) << program;
        EXPECT_EQ(process.readAllStandardOutput(), expected) << program;
    }
    EXPECT_TRUE(QDir(guards).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)) << "no instance guard taken";
}
