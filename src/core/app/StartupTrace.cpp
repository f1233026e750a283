#include "StartupTrace.h"

#include <QFile>
#include <QMutex>
#include <ctime>

namespace {

struct TTraceFile
{
    QMutex mutex;
    QFile file;
    bool open = false;

    TTraceFile()
    {
        const QString path = qEnvironmentVariable("QUILLON_STARTUP_TRACE");
        if (path.isEmpty())
            return;
        file.setFileName(path);
        open = file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
};

TTraceFile& TraceFile()
{
    static TTraceFile trace;
    return trace;
}

} // namespace

bool StartupTraced()
{
    return TraceFile().open;
}

void TraceStartup(const QString& AStep)
{
    TTraceFile& trace = TraceFile();
    if (!trace.open)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const qint64 micros = static_cast<qint64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    const QMutexLocker lock(&trace.mutex);
    trace.file.write(QByteArray::number(micros) + ' ' + AStep.toUtf8() + '\n');
    trace.file.flush();
}
