#include "gui/app/WaitingTransfer.h"

#include "app/WindowMessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QWidget>
#include <atomic>
#include <thread>

namespace {

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool IsWindowMessage(QEvent::Type type)
{
    return type == static_cast<QEvent::Type>(WM_FORM_STARTUP);
}

// A window the user or the system can close: menus and tooltips come and go as they always do.
bool IsClosableWindow(const QObject* object)
{
    if (!object->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget->isWindow() && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip;
}

// Closes the windows whose close a wait refused, as a close request arriving now would: modal
// windows at once, the others from the event loop beneath them.
void CloseWindows(const QList<QPointer<QWidget>>& windows)
{
    for (const QPointer<QWidget>& window : windows) {
        if (!window)
            continue;
        if (window->isModal())
            window->close();
        else
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    }
}

} // namespace

void TWindowTransferWaiter::wait(const std::function<void()>& work)
{
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&work, &loop, &done] {
        work();
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (m_modalAtStart.isEmpty())
        QCoreApplication::instance()->installEventFilter(this);
    m_modalAtStart.append(QApplication::activeModalWidget());
    // A quit of the whole program also ends this loop; the transfer still has to be waited for.
    while (!done)
        loop.exec();
    worker.join();
    m_modalAtStart.removeLast();
    if (m_modalAtStart.isEmpty()) {
        QCoreApplication::instance()->removeEventFilter(this);
        ReleaseHeld();
    }
}

// A modal window opened during the wait (a message from a timer, say) is answered as usual: Qt
// keeps input away from every other window meanwhile.
bool TWindowTransferWaiter::ModalAboveWait() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != m_modalAtStart.last();
}

bool TWindowTransferWaiter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (IsUserInput(type))
        return !ModalAboveWait();
    if (IsWindowMessage(type)) {
        // A posted message could start a second action inside the first one.
        m_heldMessages.append({watched, type});
        return true;
    }
    if (type == QEvent::Close && IsClosableWindow(watched) &&
        !(ModalAboveWait() && watched == QApplication::activeModalWidget())) {
        // The caller of the transfer still works with its window; it closes when the wait is over.
        auto* window = static_cast<QWidget*>(watched);
        if (!m_refusedCloses.contains(window))
            m_refusedCloses.append(window);
        event->ignore();
        return true;
    }
    return false;
}

void TWindowTransferWaiter::ReleaseHeld()
{
    for (const auto& [receiver, type] : std::exchange(m_heldMessages, {})) {
        if (receiver)
            QCoreApplication::postEvent(receiver, new QEvent(static_cast<QEvent::Type>(type)));
    }
    // From the event loop, once the caller of the transfer has finished with its window.
    const QList<QPointer<QWidget>> closes = std::exchange(m_refusedCloses, {});
    if (!closes.isEmpty())
        QMetaObject::invokeMethod(
            this, [closes] { CloseWindows(closes); }, Qt::QueuedConnection);
}
