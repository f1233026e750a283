#include "gui/app/ProgramIcon.h"

#include <QApplication>
#include <QIcon>

QIcon ProgramIcon()
{
    // The SVG draws any size where Qt's SVG plugin is installed; the PNGs rendered from it serve
    // everywhere else.
    QIcon builtIn(QStringLiteral(":/quillon/quillon.svg"));
    for (const int size : {16, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/quillon/quillon-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("quillon"), builtIn);
}

void ApplyProgramIcon()
{
    QApplication::setWindowIcon(ProgramIcon());
}
