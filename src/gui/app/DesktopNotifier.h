#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

// One notification on the desktop through the freedesktop notification service
// (org.freedesktop.Notifications) on the bus it is given: the session bus in the program, a private
// one in tests. The call never waits: Failed comes when no service takes it (at once when there is
// no bus), Activated when the person clicks the notification.
class TDesktopNotifier : public QObject
{
    Q_OBJECT

public:
    TDesktopNotifier(const QDBusConnection& ABus, QObject* parent);

    // Asks the service to show the notification, whose click runs its "default" action.
    void Notify(const QString& ASummary, const QString& ABody);

signals:
    void Shown();
    void Failed(const QString& AReason);
    void Activated();

private slots:
    void ActionInvoked(uint AId, const QString& AAction);

private:
    QDBusConnection m_bus;
    uint m_id = 0;              // the service's number for the notification shown; 0 before
    QList<uint> m_clickedEarly; // clicks the bus delivered before the service's answer
};
