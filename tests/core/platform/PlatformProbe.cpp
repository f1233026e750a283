// platform_probe guard <name>: takes the instance guard of that name in its usual folder, prints
// the outcome and, when it holds the guard, keeps it until its standard input closes.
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
    std::fprintf(stderr, "usage: platform_probe guard <name>\n");
    return 2;
}
