/*
 * Runs a window's start-up once, after a due show, by posting a custom event to that window and
 * acting when the event comes back through the same filter.
 */
#include "gui/app/DeferredStartup.h"

#include "app/WindowMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

TDeferredStartup::TDeferredStartup(QWidget* AWindow, std::function<void()> AStartup,
                                   std::function<bool()> ADue)
    : QObject(AWindow), m_window(AWindow), m_startup(std::move(AStartup)), m_due(std::move(ADue))
{
    AWindow->installEventFilter(this);
}

bool TDeferredStartup::Due() const
{
    return !m_ran && (!m_due || m_due());
}

bool TDeferredStartup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    // Posting rather than calling lets the show finish first; m_ran, checked again when the event
    // arrives, stops a second posted event from running the start-up twice.
    if (event->type() == QEvent::Show && Due())
        QCoreApplication::postEvent(m_window, new QEvent(static_cast<QEvent::Type>(WM_FORM_STARTUP)));
    if (event->type() != static_cast<QEvent::Type>(WM_FORM_STARTUP))
        return false;
    if (Due()) {
        m_ran = true;
        m_startup();
    }
    return true;
}
