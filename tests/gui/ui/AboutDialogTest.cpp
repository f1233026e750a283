// The about window through the real window class, against the in-process sandbox and its
// fraud-prevention header validator.
#include "gui/ui/AboutDialog.h"

#include "SandboxServer.h"
#include "app/FileVersion.h"
#include "app/Global.h"
#include "app/Settings.h"
#include "gui/app/ProgramIcon.h"
#include "gui/app/QtDisplayFacts.h"
#include "gui/ui/InformationForm.h"
#include "support/ModalWindows.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdlib>

class AboutDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ResetProgramState(); }
    void cleanup() { TestSession().SetCommandLine({}); }

    // The version, the e-mail once the window is up, and "Fraud Headers" only in sandbox mode.
    void showsVersionAccountAndModeButton_data()
    {
        QTest::addColumn<bool>("sandbox");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("shown");
        QTest::newRow("production, no account") << false << QString() << QStringLiteral("Not specified.");
        QTest::newRow("sandbox, an account")
            << true << QStringLiteral("ann@example.com") << QStringLiteral("ann@example.com");
    }
    void showsVersionAccountAndModeButton()
    {
        QFETCH(bool, sandbox);
        QFETCH(QString, email);
        QFETCH(QString, shown);
        TestSession().SetCommandLine(sandbox ? QStringList{QStringLiteral("-sandbox")} : QStringList{});
        TestSession().Settings().WriteSetting(TSettingKey::Email, email);
        TAboutDialog about(TestSession());
        QCOMPARE(about.windowTitle(), QStringLiteral(" About"));
        QCOMPARE(Child<QLabel>(about, "VersionLabel").text(), GetFileVersion().text());
        QCOMPARE(Child<QPushButton>(about, "ButtonFraudHeaders").isVisibleTo(&about), sandbox);
        QVERIFY(Child<QPushButton>(about, "ButtonClose").isDefault());
        QVERIFY(about.ApplicationStartup());
        about.show();
        QCoreApplication::sendPostedEvents(&about);
        QVERIFY(!about.ApplicationStartup());
        QCOMPARE(Child<QLabel>(about, "EmailLabel").text(), shown);
    }

    // Every window takes the program's icon, and the about window shows it as its logo: the icon
    // installed in the desktop's theme by its name, else the one built into the program (a run
    // from the build tree).
    void programIconInEveryWindow_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QPointF>("probe"); // where in the logo, as fractions of its size
        QTest::addColumn<QColor>("colour");
        QTest::newRow("installed in the icon theme") << true << QPointF(0.5, 0.5) << QColor(Qt::red);
        // The green band at the top of the ledger page.
        QTest::newRow("built into the program")
            << false << QPointF(30.0 / 128, 24.0 / 128) << QColor(QStringLiteral("#2e7d64"));
    }

    void programIconInEveryWindow()
    {
        QFETCH(bool, installed);
        QFETCH(QPointF, probe);
        QFETCH(QColor, colour);
        QTemporaryDir themes;
        QVERIFY(themes.isValid());
        if (installed) {
            const QString apps = themes.path() + QStringLiteral("/hicolor/48x48/apps");
            QVERIFY(QDir().mkpath(apps));
            QFile index(themes.path() + QStringLiteral("/hicolor/index.theme"));
            QVERIFY(index.open(QIODevice::WriteOnly));
            index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                        "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n");
            index.close();
            QImage red(48, 48, QImage::Format_ARGB32);
            red.fill(Qt::red);
            QVERIFY(red.save(apps + QStringLiteral("/quillon.png")));
        }
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        const auto restore = qScopeGuard([&] {
            QIcon::setThemeSearchPaths(searchPaths);
            QIcon::setThemeName(themeName);
            QApplication::setWindowIcon(QIcon());
        });
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("hicolor"));

        ApplyProgramIcon();
        TAboutDialog about(TestSession());
        QVERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(about.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
        const QImage logo = Child<QLabel>(about, "LogoImage").pixmap().toImage();
        QVERIFY(!logo.isNull());
        const QColor shown = logo.pixelColor(static_cast<int>(probe.x() * logo.width()),
                                             static_cast<int>(probe.y() * logo.height()));
        QVERIFY2(std::abs(shown.red() - colour.red()) <= 8 && std::abs(shown.green() - colour.green()) <= 8 &&
                     std::abs(shown.blue() - colour.blue()) <= 8 && shown.alpha() == 255,
                 qPrintable(shown.name(QColor::HexArgb)));
    }

    // The headers sent, CR LF, and the validator's answer as it came: with this machine's screens
    // and a shown main window, HMRC's validator finds no error. A test machine may have no LAN
    // address and no user name in its environment, so those two facts are given as a desk PC's.
    void fraudHeadersShowHmrcsVerdict()
    {
        TestSession().SetCommandLine({QStringLiteral("-sandbox")});
        QWidget mainWindow;
        mainWindow.resize(1000, 600);
        mainWindow.show();
        TQtDisplayFacts displayFacts(&mainWindow);
        SetDisplayFacts(&displayFacts);
        const auto restore = qScopeGuard([] { SetDisplayFacts(nullptr); });

        TScriptedPrompts prompts;
        TAboutDialog about(TestSession());
        about.FraudSources.ipAddresses = [] { return QStringList{QStringLiteral("192.168.1.20")}; };
        about.FraudSources.osUser = [] { return QStringLiteral("jo"); };
        QString report;
        OnModal<TInformationForm>(this, [&report](TInformationForm& information) {
            report = Child<QPlainTextEdit>(information, "InformationMemo").toPlainText();
            information.close();
        });
        Child<QPushButton>(about, "ButtonFraudHeaders").click();
        QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.texts().join(QLatin1Char('\n'))));

        const qsizetype split = report.lastIndexOf(QStringLiteral("\n\n"));
        QVERIFY2(split > 0, qPrintable(report));
        const QString headers = report.left(split);
        QVERIFY(headers.startsWith(QStringLiteral("[HEADER] Gov-Client-")));
        QVERIFY2(headers.contains(QStringLiteral("Gov-Client-Local-IPs=192.168.1.20")), qPrintable(headers));
        const QJsonObject verdict = QJsonDocument::fromJson(report.mid(split + 2).toUtf8()).object();
        QVERIFY2(!verdict.value(QStringLiteral("code")).toString().isEmpty(), qPrintable(report));
        QVERIFY2(verdict.value(QStringLiteral("code")).toString() != QStringLiteral("INVALID_HEADERS"),
                 qPrintable(report));
        QVERIFY2(verdict.value(QStringLiteral("errors")).toArray().isEmpty(), qPrintable(report));
    }
};

QUILLON_QTEST_MAIN(AboutDialogTest)
#include "AboutDialogTest.moc"
