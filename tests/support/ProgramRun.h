#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

// The real program started as a user would start it: offscreen, with its own data and temp folders,
// its prompts written to `log` (and answered with their default button) and the test sandbox as
// every server. Killed if still running when the object goes.
class TProgramRun
{
public:
    TProgramRun(const QString& program, const QString& dataHome, const QString& tmp, const QString& log,
                const QStringList& arguments = {});
    ~TProgramRun();
    TProgramRun(const TProgramRun&) = delete;
    TProgramRun& operator=(const TProgramRun&) = delete;

    bool finished(int ms = 60000);
    // The exit code of a normal exit; -1 after a crash.
    int exitCode() const;
    // Asks the program to close as the desktop does at log-out.
    void terminate();

private:
    QProcess m_process;
};

// Polls every 50 ms until the condition holds; false when `ms` passed first.
bool WaitFor(const std::function<bool()>& condition, int ms = 60000);
