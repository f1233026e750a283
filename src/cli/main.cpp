#include "FiguresCommand.h"
#include "SheetCommand.h"
#include "app/FileVersion.h"
#include "app/FormatSettings.h"
#include "app/VersionOption.h"

#include <QCoreApplication>
#include <QTextStream>

// Scriptable commands over the program's own non-window code.
int main(int argc, char* argv[])
{
    if (PrintVersionWhenAsked(argc, argv))
        return 0;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
    ApplyFormatSettings();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.value(0);
    if (command == QLatin1String("version")) {
        QTextStream(stdout) << GetFileVersion().text() << '\n';
        return 0;
    }
    if (command == QLatin1String("figures"))
        return RunFiguresCommand(arguments.mid(1));
    if (command == QLatin1String("sheet"))
        return RunSheetCommand(arguments.mid(1));
    QTextStream(stderr) << "usage: quillon-cli version | --version\n"
                           "       quillon-cli figures FILE [--box N=SHEET!CELL]... [--json]\n"
                           "       quillon-cli sheet FILE [--sheet NAME] [--json]\n";
    return 2;
}
