#pragma once

#include <QString>

// One copy per machine: an exclusive advisory lock on a file named after the instance GUID in a
// fixed folder every user shares. The lock is held until the process ends; the file is never
// removed, so a crash cannot leave the machine locked (the kernel drops the lock with the process).
class TSingleInstance
{
public:
    enum class Result { Acquired, AlreadyRunning, Failed };

    // The folder is /tmp for every user, whatever $TMPDIR says; tests give a folder of their own.
    explicit TSingleInstance(const QString& name, const QString& folder = MachineFolder());
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    Result acquire();
    QString errorText() const { return m_error; }
    QString lockPath() const { return m_path; }

    static QString MachineFolder() { return QStringLiteral("/tmp"); }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};
