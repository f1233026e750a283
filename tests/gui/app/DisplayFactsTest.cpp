/*
 * Checks that the Qt display facts provider, once bound to a shown main window and installed with
 * SetDisplayFacts, feeds the screen and window-size header values. Every read goes through the
 * installed provider via DisplayFacts(), so clearing the main window or the provider empties what
 * the formatters see.
 */
#include "gui/app/QtDisplayFacts.h"
#include "hmrc/FraudPrevention.h"
#include "support/QtTestMain.h"

#include <QWidget>

class TDisplayFactsTest : public QObject
{
    Q_OBJECT

private slots:
    void screensAndMainWindowReachTheHeaders()
    {
        QWidget mainWindow;
        mainWindow.resize(640, 480);
        mainWindow.show();
        // The window must be exposed before its frame geometry and screen are read, or the sizes
        // compared below could still be zero.
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        TQtDisplayFacts facts(&mainWindow);
        SetDisplayFacts(&facts);

        const QList<TScreenFacts> screens = DisplayFacts().screens();
        QVERIFY(!screens.isEmpty());
        const QString value = ScreensValue(screens);
        // Only the first screen is checked, and the scaling factor is expected to print as 1.00
        // with two decimals.
        QVERIFY2(value.startsWith(QStringLiteral("width=%1&height=%2&scaling-factor=1.00&colour-depth=")
                                      .arg(screens.first().width)
                                      .arg(screens.first().height)),
                 qPrintable(value));
        QCOMPARE(WindowSizeValue(DisplayFacts().mainWindowSize()),
                 QStringLiteral("width=%1&height=%2")
                     .arg(mainWindow.frameGeometry().width())
                     .arg(mainWindow.frameGeometry().height()));
        // The frame includes decorations, so its width is at least the 640 given to resize.
        QVERIFY(DisplayFacts().mainWindowSize().width() >= 640);

        // Once the main window is gone its size is empty again, and so are the facts without a provider.
        facts.setMainWindow(nullptr);
        QCOMPARE(WindowSizeValue(DisplayFacts().mainWindowSize()), QStringLiteral("width=0&height=0"));
        // The provider is uninstalled before the next check, so the global never points at the
        // local `facts` once the test returns.
        SetDisplayFacts(nullptr);
        QVERIFY(DisplayFacts().screens().isEmpty());
    }
};

QUILLON_QTEST_MAIN(TDisplayFactsTest)
#include "DisplayFactsTest.moc"
