#include "WindowMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace {
QPointer<QObject> g_mainWindow;
}

void SetMainWindow(QObject* window)
{
    g_mainWindow = window;
}

QObject* MainWindow()
{
    return g_mainWindow;
}
