/*
 * Shows a desktop notification over the freedesktop Notifications D-Bus interface without
 * blocking. Notify sends the call asynchronously and reports Shown or Failed when the reply comes.
 * A click arrives as the ActionInvoked signal, which may come before the reply; those ids wait in
 * m_clickedEarly until the reply gives this notification's id.
 */
#include "gui/app/DesktopNotifier.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

} // namespace

TDesktopNotifier::TDesktopNotifier(const QDBusConnection& ABus, QObject* parent)
    : QObject(parent), m_bus(ABus)
{}

void TDesktopNotifier::Notify(const QString& ASummary, const QString& ABody)
{
    // A call on a bus that is not there never finishes: no session bus is told at once.
    if (!m_bus.isConnected()) {
        emit Failed(m_bus.lastError().message());
        return;
    }
    // Any sender: naming the service would look its owner up, a call that waits on the bus.
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(ActionInvoked(uint, QString)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("info.quillon.Quillon")}};
    // The arguments follow the interface's Notify order: application name, 0 for no notification
    // to replace, icon name, summary, body, actions as key and label pairs, hints, and -1 to let
    // the server choose the timeout.
    call << QStringLiteral("Quillon") << 0U << QStringLiteral("quillon") << ASummary << ABody
         << QStringList{kDefaultAction, QStringLiteral("Open Overview")} << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError()) {
            emit Failed(reply.error().message());
            return;
        }
        m_id = reply.value();
        emit Shown();
        // Honours a click that came before the id was known; the early list is then emptied, since
        // later clicks are matched against m_id directly.
        if (m_clickedEarly.contains(m_id))
            emit Activated();
        m_clickedEarly.clear();
    });
}

void TDesktopNotifier::ActionInvoked(uint AId, const QString& AAction)
{
    if (AAction != kDefaultAction)
        return;
    // An m_id of 0 means no reply yet, so the id cannot be checked and is kept for the reply
    // handler.
    if (m_id == 0)
        m_clickedEarly << AId;
    else if (AId == m_id)
        emit Activated();
}
