#include "gui/app/DeferredStartup.h"

#include "app/WindowMessages.h"
#include "support/QtTestMain.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

class DeferredStartupTest : public QObject
{
    Q_OBJECT

private slots:
    // Not before the window is shown and its messages are handled; once, however often it is shown.
    void runsOnceAfterTheFirstShow()
    {
        QWidget window;
        int runs = 0;
        bool visibleWhenRun = false;
        new TDeferredStartup(&window, [&] {
            ++runs;
            visibleWhenRun = window.isVisible();
        });
        QCoreApplication::sendPostedEvents(&window, WM_FORM_STARTUP);
        QCOMPARE(runs, 0);
        window.show();
        window.hide();
        window.show(); // a second message is posted before the first arrives
        QCOMPARE(runs, 0);
        QCoreApplication::sendPostedEvents(&window, WM_FORM_STARTUP);
        QCOMPARE(runs, 1);
        QVERIFY(visibleWhenRun);
        window.hide();
        window.show();
        QCoreApplication::sendPostedEvents(&window, WM_FORM_STARTUP);
        QCOMPARE(runs, 1);
    }

    // A start-up that is not due when the window shows posts nothing; one that stops being due
    // before its message arrives does not run.
    void runsOnlyWhileDue()
    {
        QWidget window;
        int runs = 0;
        bool due = false;
        new TDeferredStartup(
            &window, [&] { ++runs; }, [&] { return due; });
        window.show();
        due = true;
        QCoreApplication::sendPostedEvents(&window, WM_FORM_STARTUP);
        QCOMPARE(runs, 0);

        window.hide();
        window.show();
        due = false;
        QCoreApplication::sendPostedEvents(&window, WM_FORM_STARTUP);
        QCOMPARE(runs, 0);

        due = true;
        window.hide();
        window.show();
        QCoreApplication::sendPostedEvents(&window, WM_FORM_STARTUP);
        QCOMPARE(runs, 1);
    }
};

QUILLON_QTEST_MAIN(DeferredStartupTest)
#include "DeferredStartupTest.moc"
