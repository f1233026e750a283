#include "gui/app/QtDisplayFacts.h"

#include <QGuiApplication>
#include <QScreen>

QList<TScreenFacts> TQtDisplayFacts::screens() const
{
    QList<TScreenFacts> result;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return result;
    for (const QScreen* screen : QGuiApplication::screens()) {
        TScreenFacts facts;
        facts.width = screen->geometry().width();
        facts.height = screen->geometry().height();
        facts.scalingFactor = screen->devicePixelRatio();
        facts.colourDepth = screen->depth();
        result.append(facts);
    }
    return result;
}

QSize TQtDisplayFacts::mainWindowSize() const
{
    // The outer size, frame included, as the window manager reports it.
    return m_mainWindow ? m_mainWindow->frameGeometry().size() : QSize();
}
