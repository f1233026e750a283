/*
 * Starts the program under test as a child process in an environment of its own: its data home,
 * temporary folder, instance-guard folder, prompt log and config come from the caller and the
 * sandbox, and it runs offscreen. The destructor kills a child that is still running and waits for
 * it, so none outlives its test. terminate asks the program to stop on its own, and exitCode gives
 * -1 for a crash. WaitFor polls a condition every 50 ms until it holds or time runs out.
 */
#include "ProgramRun.h"

#include "TestSandbox.h"

#include <QDeadlineTimer>
#include <QThread>
#include <csignal>

TProgramRun::TProgramRun(const QString& program, const QString& dataHome, const QString& tmp,
                         const QString& log, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("TMPDIR"), tmp);
    // Copies of different tests run side by side: each test's instance guard lives in its own folder.
    env.insert(QStringLiteral("QUILLON_INSTANCE_FOLDER"), tmp);
    // Offscreen lets the program's windows open with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUILLON_PROMPT_LOG"), log);
    env.insert(QStringLiteral("QUILLON_CONFIG"), TestSandboxConfig());
    m_process.setProcessEnvironment(env);
    // The child's error output goes straight to the test's own.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments);
}

TProgramRun::~TProgramRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool TProgramRun::finished(int ms)
{
    return m_process.waitForFinished(ms);
}

int TProgramRun::exitCode() const
{
    // A crash or kill gives -1, so it is never taken for an exit code.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

// SIGTERM lets the program shut down on its own, unlike the kill() in the destructor.
void TProgramRun::terminate()
{
    ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
}

bool WaitFor(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    // The condition is checked before the deadline, so with 0 ms it is still checked once.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}
