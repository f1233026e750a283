// What the main window does about the overview once its start-up is over, through the real window:
// the reminder as a desktop notification over D-Bus (a fake notification service on a private
// bus), or in the window's own reminder line where no service answers, each opening the overview
// when clicked; and the overview window opened at start-up when the setting asks for it.
#include "ui/OverviewReminder.h"

#include "MainWindowStart.h"
#include "app/Settings.h"
#include "gui/ui/MainForm.h"
#include "gui/ui/OverviewDialog.h"
#include "support/Files.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/WindowChildren.h"
#include "ui/MainDataModule.h"
#include "ui/OverviewStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

namespace {

const QString kOverdue = QStringLiteral("1 return overdue.");

// A store of two businesses, one of them with an obligation the kept file says is overdue.
void OneOverdueBusiness()
{
    ResetProgramState();
    for (const auto& [name, vrn] :
         {std::pair{"Overdue Bakers", "100000001"}, std::pair{"Acme Ltd", "100000002"}}) {
        TJSON_Client client;
        client.SearchRef = QString::fromUtf8(name);
        client.Vrn = QString::fromUtf8(vrn);
        TestSession().Store().AddClient(client);
    }
    TOverviewRecord kept;
    kept.Vrn = QStringLiteral("100000001");
    kept.Authority = OverviewAuthority::None;
    kept.NextOpen.End = QDate::currentDate().addMonths(-2);
    kept.NextOpen.Due = QDate::currentDate().addDays(-3);
    kept.SetRefreshedAt(QDateTime::currentDateTimeUtc().addDays(-1));
    QVERIFY(WriteOverview(OverviewFilePath(TestSession()), {{kept.Vrn, kept}}));
}

QList<TOverviewDialog*> OverviewWindows(const TMainForm& form)
{
    return form.findChildren<TOverviewDialog*>();
}

// A session bus of the test's own: no service is started on demand, so only what the test
// registers answers.
class TPrivateBus
{
public:
    TPrivateBus()
    {
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        // EXTERNAL alone: without it the bus may offer a cookie mechanism that waits on a keyring.
        WriteAll(config, QStringLiteral(
                             "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                             "1.0//EN\"\n \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n<type>session</type>\n<listen>unix:dir=%1</listen>\n"
                             "<auth>EXTERNAL</auth>\n<policy context=\"default\">\n"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "<allow eavesdrop=\"true\"/>\n<allow own=\"*\"/>\n</policy>\n</busconfig>\n")
                             .arg(m_folder.path())
                             .toUtf8());
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                        QStringLiteral("--nofork")});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead())
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~TPrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    TPrivateBus(const TPrivateBus&) = delete;
    TPrivateBus& operator=(const TPrivateBus&) = delete;

    // A new connection of its own to the bus under this name.
    QDBusConnection Connect(const QString& AName) const
    {
        return QDBusConnection::connectToBus(m_address, AName);
    }
    bool Running() const { return !m_address.isEmpty(); }

private:
    QTemporaryDir m_folder{TestRoot() + QStringLiteral("/bus-XXXXXX")};
    QProcess m_daemon;
    QString m_address;
};

// A connection to a bus that is not there, as where no session bus runs.
QDBusConnection NoBus()
{
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=") + TestRoot() +
                                             QStringLiteral("/no-bus"),
                                         QStringLiteral("quillon-no-bus"));
}

bool HaveDBusDaemon()
{
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
}

} // namespace

// The desktop's notification service as far as the program uses it: it records each notification
// and numbers it.
class TFakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct TCall
    {
        QString app, summary, body;
        QStringList actions;
    };
    QList<TCall> calls;

public slots:
    uint Notify(const QString& app, uint /*replaces*/, const QString& /*icon*/, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& /*hints*/,
                int /*timeout*/)
    {
        calls << TCall{app, summary, body, actions};
        return 40 + static_cast<uint>(calls.size());
    }
};

class OverviewReminderTest : public QObject
{
    Q_OBJECT

private slots:
    void reminderLineWithoutNotificationService_data()
    {
        QTest::addColumn<bool>("privateBus");
        QTest::newRow("no bus") << false;
        if (HaveDBusDaemon())
            QTest::newRow("a bus without the service") << true;
    }

    void reminderLineWithoutNotificationService()
    {
        QFETCH(bool, privateBus);
        OneOverdueBusiness();
        std::optional<TPrivateBus> bus;
        if (privateBus) {
            bus.emplace();
            QVERIFY(bus->Running());
        }
        const QDBusConnection connection =
            privateBus ? bus->Connect(QStringLiteral("quillon-no-service")) : NoBus();
        ;
        QCOMPARE(connection.isConnected(), privateBus);

        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        form.SetNotificationBus(connection);
        StartMainWindow(form);
        auto& line = Child<QLabel>(form, "OverviewReminderLabel");
        QVERIFY(QTest::qWaitFor([&] { return line.isVisible(); }));
        QCOMPARE(line.text(), kOverdue);
        QCOMPARE(line.accessibleName(), QStringLiteral("Overview reminder: ") + kOverdue);
        QVERIFY(OverviewWindows(form).isEmpty());

        QTest::mouseClick(&line, Qt::LeftButton);
        QCOMPARE(OverviewWindows(form).size(), 1);
        QVERIFY(QTest::qWaitForWindowExposed(OverviewWindows(form).first()));
        QVERIFY(!line.isVisible());
        QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.texts().join(u'|')));
        QDBusConnection::disconnectFromBus(connection.name());
    }

    void reminderAsDesktopNotification()
    {
        if (!HaveDBusDaemon())
            QSKIP("dbus-daemon is not installed");
        OneOverdueBusiness();
        TPrivateBus bus;
        QVERIFY(bus.Running());
        QDBusConnection service = bus.Connect(QStringLiteral("fake-notifications"));
        TFakeNotifications notifications;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        form.SetNotificationBus(bus.Connect(QStringLiteral("quillon-notifier")));
        StartMainWindow(form);
        QVERIFY(QTest::qWaitFor([&] { return !notifications.calls.isEmpty(); }));
        const TFakeNotifications::TCall& call = notifications.calls.first();
        QCOMPARE(call.app, QStringLiteral("Quillon"));
        QCOMPARE(call.summary, OverviewReminderTitle);
        QCOMPARE(call.body, kOverdue);
        QVERIFY(call.actions.contains(QStringLiteral("default")));
        QVERIFY(OverviewWindows(form).isEmpty());

        // A click on another notification, then on this one: the overview opens once.
        const auto invoke = [&](uint id) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                             QStringLiteral("org.freedesktop.Notifications"),
                                                             QStringLiteral("ActionInvoked"));
            signal << id << QStringLiteral("default");
            QVERIFY(service.send(signal));
        };
        invoke(7);
        invoke(41);
        QVERIFY(QTest::qWaitFor([&] { return !OverviewWindows(form).isEmpty(); }));
        QVERIFY(QTest::qWaitForWindowExposed(OverviewWindows(form).first()));
        QCOMPARE(OverviewWindows(form).size(), 1);
        QCOMPARE(notifications.calls.size(), 1);
        QVERIFY(!Child<QLabel>(form, "OverviewReminderLabel").isVisible());
        QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.texts().join(u'|')));
        QDBusConnection::disconnectFromBus(QStringLiteral("quillon-notifier"));
        QDBusConnection::disconnectFromBus(service.name());
    }

    // With the setting on, the overview window opens once start-up is over, after the add-business
    // window a store without businesses starts with, and no reminder comes besides.
    void overviewOpensAtStartup_data()
    {
        QTest::addColumn<bool>("businesses");
        QTest::newRow("a business overdue") << true;
        QTest::newRow("no business yet") << false;
    }

    void overviewOpensAtStartup()
    {
        QFETCH(bool, businesses);
        if (businesses)
            OneOverdueBusiness();
        else
            ResetProgramState();
        QVERIFY(TestSession().Settings().WriteBoolSetting(TSettingKey::OverviewAtStart, true));

        TScriptedPrompts prompts;
        TMainDataModule data;
        TMainForm form(TestSession(), &data);
        form.SetNotificationBus(NoBus());
        ;
        bool overviewOverAddWindow = false;
        const TOnModal<TBusinessDialog> addWindows([&](TBusinessDialog& dialog) {
            overviewOverAddWindow = !OverviewWindows(form).isEmpty();
            dialog.reject();
        });
        form.show();
        QVERIFY(QTest::qWaitFor([&] { return !OverviewWindows(form).isEmpty(); }));
        QVERIFY(QTest::qWaitForWindowExposed(OverviewWindows(form).first()));
        QCOMPARE(OverviewWindows(form).size(), 1);
        QCOMPARE(addWindows.seen(), businesses ? 0 : 1);
        QVERIFY(!overviewOverAddWindow);
        QVERIFY(!Child<QLabel>(form, "OverviewReminderLabel").isVisible());
        QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.texts().join(u'|')));
        QDBusConnection::disconnectFromBus(QStringLiteral("quillon-no-bus"));
    }
};

QUILLON_QTEST_MAIN(OverviewReminderTest)
#include "OverviewReminderTest.moc"
