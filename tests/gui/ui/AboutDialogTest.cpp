// The about window through the real window class, against the in-process sandbox and its
// fraud-prevention header validator.
#include "ui/AboutDialog.h"

#include "SandboxServer.h"
#include "app/FileVersion.h"
#include "app/Global.h"
#include "app/Settings.h"
#include "support/ModalWindows.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "ui/InformationForm.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

class AboutDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FreshDataFolder();
        UseTestSandbox();
        TestSandboxService().ClearOverrides();
    }
    void cleanup() { SetCommandLine({}); }

    // The version, the e-mail once the window is up, and "Fraud Headers" only in sandbox mode.
    void showsVersionAccountAndModeButton()
    {
        const struct
        {
            bool sandbox;
            QString email;
            QString shown;
        } cases[] = {
            {false, QString(), QStringLiteral("Not specified.")},
            {true, QStringLiteral("ann@example.com"), QStringLiteral("ann@example.com")},
        };
        for (const auto& c : cases) {
            SetCommandLine(c.sandbox ? QStringList{QStringLiteral("-sandbox")} : QStringList{});
            WriteSetting(TSettingKey::Email, c.email);
            TAboutDialog about;
            QCOMPARE(about.windowTitle(), QStringLiteral(" About"));
            QCOMPARE(about.VersionLabel->text(), GetFileVersion().text());
            QCOMPARE(about.ButtonFraudHeaders->isVisibleTo(&about), c.sandbox);
            QVERIFY(about.ButtonClose->isDefault());
            QVERIFY(about.ApplicationStartup());
            about.show();
            QCoreApplication::sendPostedEvents(&about);
            QVERIFY(!about.ApplicationStartup());
            QCOMPARE(about.EmailLabel->text(), c.shown);
        }
    }

    // The headers sent, CR LF, and the validator's answer as it came.
    void fraudHeadersShowHmrcsVerdict()
    {
        SetCommandLine({QStringLiteral("-sandbox")});
        TScriptedPrompts prompts;
        TAboutDialog about;
        QString report;
        OnModal<TInformationForm>(this, [&report](TInformationForm& information) {
            report = information.InformationMemo->toPlainText();
            information.close();
        });
        about.ButtonFraudHeaders->click();
        QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.texts().join(QLatin1Char('\n'))));

        const qsizetype split = report.lastIndexOf(QStringLiteral("\n\n"));
        QVERIFY2(split > 0, qPrintable(report));
        QVERIFY(report.left(split).startsWith(QStringLiteral("[HEADER] Gov-Client-")));
        const QJsonObject verdict = QJsonDocument::fromJson(report.mid(split + 2).toUtf8()).object();
        QVERIFY2(!verdict.value(QStringLiteral("code")).toString().isEmpty(), qPrintable(report));
    }
};

QUILLON_QTEST_MAIN(AboutDialogTest)
#include "AboutDialogTest.moc"
