// platform_probe guard <name>: takes the instance guard of that name in its usual folder, prints
// the outcome and, when it holds the guard, keeps it until its standard input closes.
// platform_probe write <path> <text>: writes the text atomically and prints "ok" or the error.
#include "platform/SafeFile.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("guard")) {
        TSingleInstance guard(args.at(2));
        switch (guard.acquire()) {
        case TSingleInstance::Result::Acquired:
            std::printf("Acquired\n");
            std::fflush(stdout);
            while (std::getchar() != EOF) {
            }
            return 0;
        case TSingleInstance::Result::AlreadyRunning:
            std::printf("AlreadyRunning\n");
            return 0;
        case TSingleInstance::Result::Failed:
            std::printf("Failed: %s\n", qPrintable(guard.errorText()));
            return 0;
        }
    }
    if (args.size() == 4 && args.at(1) == QLatin1String("write")) {
        QString error;
        if (WriteFileAtomically(args.at(2), args.at(3).toUtf8(), &error))
            std::printf("ok\n");
        else
            std::printf("%s\n", qPrintable(error));
        return 0;
    }
    std::fprintf(stderr, "usage: platform_probe guard <name> | write <path> <text>\n");
    return 2;
}
