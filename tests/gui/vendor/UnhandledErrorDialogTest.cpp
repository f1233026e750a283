/*
 * Tests the unhandled-error window: which tab it opens on, what the memo and labels show, and what
 * happens when a report is sent or refused. initTestCase adds one vendor account to the sandbox.
 * init resets program state before each test, and each test then writes the e-mail and password
 * digest it needs before it builds a dialog, because the Report tab and the memo text depend on
 * them. HmrcFailure builds the same 400 failure for several tests. Prompts are caught by
 * TScriptedPrompts, except in the last test, which sends them to the program's registered windows.
 */
#include "gui/vendor/UnhandledErrorDialog.h"

#include "SandboxServer.h"
#include "app/Config.h"
#include "app/Global.h"
#include "app/IniAccess.h"
#include "app/Settings.h"
#include "gui/app/GuiPrompts.h"
#include "gui/ui/ProgramWindows.h"
#include "support/ModalWindows.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"
#include "vendor/WWWQuillon.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

class UnhandledErrorDialogTest : public QObject
{
    Q_OBJECT

    static void SetAccount(const QString& email, const QString& digest)
    {
        // The password setting holds a digest made by Sha256Hex, not the typed password. When a
        // report is sent, the sandbox checks it against the account added in initTestCase.
        TestSession().Settings().WriteSetting(TSettingKey::Email, email);
        TestSession().Settings().WriteSetting(TSettingKey::Password, digest);
    }

    static std::unique_ptr<TUnhandledErrorDialog> HmrcFailure()
    {
        // The content has a CR LF pair. The memo turns it into one line break, while the label and
        // the sent report keep it as given. The false argument is the vendor flag, so this is an
        // HMRC failure.
        return std::make_unique<TUnhandledErrorDialog>(TestSession(), 400, QStringLiteral("Bad Request"),
                                                       QStringLiteral("{\"code\":\"X\"}\r\nline 2"), false,
                                                       QStringLiteral("MTD Restricted Retrieve"));
    }

private slots:
    // A send whose settings match this account is accepted. refusedSendKeepsTheButton writes the
    // digest of another password to get a refusal.
    void initTestCase() { TestSandboxService().AddVendorAccount("ann@example.com", "secret"); }

    void init() { ResetProgramState(); }

    // Only the first row shows the Report tab: an HMRC failure with both an e-mail and a digest. A
    // vendor error, a missing e-mail or a missing digest each hide it.
    void reportTabOnlyForHmrcFailuresWithAnAccount_data()
    {
        QTest::addColumn<bool>("vendor");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<bool>("visible");
        const QString digest = Sha256Hex(QStringLiteral("secret"));
        QTest::newRow("hmrc, account") << false << "ann@example.com" << digest << true;
        QTest::newRow("vendor, account") << true << "ann@example.com" << digest << false;
        QTest::newRow("hmrc, no e-mail") << false << "" << digest << false;
        QTest::newRow("hmrc, no password") << false << "ann@example.com"
                                           << "" << false;
    }
    void reportTabOnlyForHmrcFailuresWithAnAccount()
    {
        QFETCH(bool, vendor);
        QFETCH(QString, email);
        QFETCH(QString, digest);
        QFETCH(bool, visible);
        SetAccount(email, digest);
        TUnhandledErrorDialog dialog(
            TestSession(), 503, QStringLiteral("Service Unavailable"), QStringLiteral("down"), vendor,
            vendor ? QStringLiteral("www Query") : QStringLiteral("MTD Submit Return"));
        // The title begins with a space, exactly as the dialog sets it.
        QCOMPARE(dialog.windowTitle(), QStringLiteral(" Unhandled Error"));
        QCOMPARE(dialog.reportTabVisible(), visible);
        // In every row the window opens on the Error tab, even when the Report tab is available.
        QCOMPARE(Child<QTabWidget>(dialog, "ErrorPageControl").currentWidget(),
                 &Child<QWidget>(dialog, "ErrorTabSheet"));
        // The memo's pointer to the Report tab appears exactly when the tab is visible.
        QCOMPARE(Child<QPlainTextEdit>(dialog, "ErrorMemo")
                     .toPlainText()
                     .contains(QStringLiteral("click the Report Tab")),
                 visible);
        QCOMPARE(Child<QPushButton>(dialog, "ButtonOk").text(), QStringLiteral("Close"));
        QCOMPARE(Child<QPushButton>(dialog, "ButtonOk").toolTip(), QStringLiteral("Closes the window."));
        QCOMPARE(Child<QPushButton>(dialog, "ButtonSendReport").toolTip(),
                 QStringLiteral("Sends the error report to Brindle Software and opens a support ticket."));
    }

    void memoAndReportValues()
    {
        // The e-mail is stored in mixed case here. The label shows it unchanged, while
        // successfulSendAllowsNoSecondReport finds it lower-cased in the sent report.
        SetAccount(QStringLiteral("Ann@Example.com"), Sha256Hex(QStringLiteral("secret")));
        const auto dialog = HmrcFailure();
        // The memo begins with an empty line, names the origin, then the status code and text. The
        // content follows under a dashed rule, with its CR LF reduced to a plain line break.
        QCOMPARE(Child<QPlainTextEdit>(*dialog, "ErrorMemo").toPlainText(),
                 QStringLiteral(
                     "\nAn unhandled error has occurred. If necessary click the Report Tab above to forward "
                     "this error to Brindle Software.\n\nError Origin: MTD Restricted Retrieve\n\n"
                     "HTTP Status Code: 400\nHTTP Status Text: Bad Request\n\nError Content\n"
                     "----------------\n{\"code\":\"X\"}\nline 2\n"));
        QVERIFY(Child<QPlainTextEdit>(*dialog, "ErrorMemo").isReadOnly());
        QCOMPARE(Child<TElidedLabel>(*dialog, "Email").text(), QStringLiteral("Ann@Example.com"));
        QCOMPARE(Child<TElidedLabel>(*dialog, "ErrorOrigin").text(),
                 QStringLiteral("MTD Restricted Retrieve"));
        QCOMPARE(Child<QLabel>(*dialog, "HTTPStatusCode").text(), QStringLiteral("400"));
        QCOMPARE(Child<TElidedLabel>(*dialog, "HTTPStatusText").text(), QStringLiteral("Bad Request"));
        QCOMPARE(Child<TElidedLabel>(*dialog, "ErrorContent").text(),
                 QStringLiteral("{\"code\":\"X\"}\r\nline 2"));
        // Only the form of these values is checked, because they depend on the build and the
        // machine. The Version label must be four dot-separated numbers and the Windows build
        // three.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(Child<QLabel>(*dialog, "Version").text())
                    .hasMatch());
        QVERIFY(!Child<QLabel>(*dialog, "WindowsEdition").text().isEmpty());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(Child<QLabel>(*dialog, "WindowsBuild").text())
                    .hasMatch());

        // With no account, the sentence about the Report tab is dropped. This leaves the opening
        // sentence, with its trailing space, followed by the blank line.
        SetAccount(QString(), QString());
        const auto plain = HmrcFailure();
        QVERIFY(Child<QPlainTextEdit>(*plain, "ErrorMemo")
                    .toPlainText()
                    .startsWith(QStringLiteral("\nAn unhandled error has occurred. \n\n")));
    }

    // ShowUnhandledCodeError only raises a prompt here, and the scripted prompts catch it.
    // UnhandledErrorFromRequest turns that prompt back into the values the dialog is built from.
    void relayCodeShowsServer()
    {
        SetAccount(QStringLiteral("ann@example.com"), Sha256Hex(QStringLiteral("secret")));
        TScriptedPrompts prompts;
        ShowUnhandledCodeError(TestSession(), 0, QStringLiteral("{}"), false,
                               QStringLiteral("MTD View Return"));
        QCOMPARE(prompts.prompts.size(), 1);
        const TUnhandledError error = UnhandledErrorFromRequest(prompts.prompts[0]);
        TUnhandledErrorDialog dialog(TestSession(), error.statusCode, error.statusText, error.content,
                                     error.isWWWQuillonError, error.calledFrom);
        // The caller passed only code 0 and content, yet the status text comes out as Server.
        QCOMPARE(Child<QLabel>(dialog, "HTTPStatusCode").text(), QStringLiteral("0"));
        QCOMPARE(Child<TElidedLabel>(dialog, "HTTPStatusText").text(), QStringLiteral("Server"));
        QVERIFY(Child<QPlainTextEdit>(dialog, "ErrorMemo")
                    .toPlainText()
                    .contains(QStringLiteral("HTTP Status Code: 0\nHTTP Status Text: Server\n")));
    }

    void successfulSendAllowsNoSecondReport()
    {
        SetAccount(QStringLiteral("Ann@Example.com"), Sha256Hex(QStringLiteral("secret")));
        // The sandbox keeps every report it receives across tests, so the count is compared with
        // the count before this send, not with zero.
        const size_t before = TestSandboxService().ErrorReports().size();
        TScriptedPrompts prompts;
        {
            const auto dialog = HmrcFailure();
            Child<QLineEdit>(*dialog, "AdditionalInfo").setText(QStringLiteral("After clicking Get"));
            Child<QPushButton>(*dialog, "ButtonSendReport").click();
            QCOMPARE(prompts.prompts.size(), 1);
            QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Error Report Sent"));
            // The two sentences are joined by a bare carriage return.
            QCOMPARE(prompts.prompts[0].text,
                     QStringLiteral(
                         "The error report has been successfully sent to Brindle Software.\rAn associated "
                         "support ticket has also been created and will be replied to shortly."));
            QCOMPARE(prompts.prompts[0].kind, QStringLiteral("information"));
            // After a successful send, the field and the Send button are both disabled, so this
            // dialog cannot send the same report twice.
            QVERIFY(!Child<QLineEdit>(*dialog, "AdditionalInfo").isEnabled());
            QVERIFY(!Child<QPushButton>(*dialog, "ButtonSendReport").isEnabled());
        }
        const auto reports = TestSandboxService().ErrorReports();
        QCOMPARE(reports.size(), before + 1);
        // Finds a field of the newest report by its short name. It returns an empty string when
        // the field is absent, so a missing field fails the comparison instead of crashing.
        const auto value = [&](const char* name) {
            for (const auto& field : reports.back()) {
                if (field.first == name)
                    return QString::fromStdString(field.second);
            }
            return QString();
        };
        QCOMPARE(value("e"), QStringLiteral("ann@example.com"));
        QCOMPARE(value("eo"), QStringLiteral("MTD Restricted Retrieve"));
        QCOMPARE(value("hsc"), QStringLiteral("400"));
        QCOMPARE(value("hsm"), QStringLiteral("Bad Request"));
        QCOMPARE(value("ecm"), QStringLiteral("{\"code\":\"X\"}\r\nline 2"));
        QCOMPARE(value("ai"), QStringLiteral("After clicking Get"));

        // A new dialog starts enabled again, because the lock belongs only to the dialog that
        // sent.
        const auto fresh = HmrcFailure();
        QVERIFY(Child<QLineEdit>(*fresh, "AdditionalInfo").isEnabled());
        QVERIFY(Child<QPushButton>(*fresh, "ButtonSendReport").isEnabled());
    }

    void refusedSendKeepsTheButton()
    {
        // A digest of a different password makes the sandbox refuse the report. This shows as an
        // Incorrect Password prompt and leaves the dialog able to try again.
        SetAccount(QStringLiteral("ann@example.com"), Sha256Hex(QStringLiteral("wrong")));
        TScriptedPrompts prompts;
        const auto dialog = HmrcFailure();
        Child<QPushButton>(*dialog, "ButtonSendReport").click();
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Incorrect Password"));
        QVERIFY(Child<QLineEdit>(*dialog, "AdditionalInfo").isEnabled());
        QVERIFY(Child<QPushButton>(*dialog, "ButtonSendReport").isEnabled());
    }

    void additionalInfoTakesAtMost200Characters()
    {
        SetAccount(QStringLiteral("ann@example.com"), Sha256Hex(QStringLiteral("secret")));
        const auto dialog = HmrcFailure();
        // The window must be shown and exposed before focus and key events can reach the line
        // edit.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        Child<QTabWidget>(*dialog, "ErrorPageControl")
            .setCurrentWidget(&Child<QWidget>(*dialog, "ReportTabSheet"));
        // Switching to the Report tab moves focus to the extra-information field. QTRY_COMPARE
        // waits for this while the event loop runs.
        QTRY_COMPARE(QApplication::focusWidget(),
                     static_cast<QWidget*>(&Child<QLineEdit>(*dialog, "AdditionalInfo")));
        // Real key clicks, not setText, are used so the 200-character limit applies to typing: 250
        // characters go in and 200 remain.
        QTest::keyClicks(&Child<QLineEdit>(*dialog, "AdditionalInfo"), QString(250, QLatin1Char('a')));
        QCOMPARE(Child<QLineEdit>(*dialog, "AdditionalInfo").text().size(), 200);
    }

    void promptOfItsKindOpensTheWindow()
    {
        // The prompt goes to the program's registered windows, so ShowUnhandledCodeError opens the
        // real dialog modally instead of recording it.
        TGuiPrompts windows;
        RegisterProgramWindows(windows, TestSession());
        SetPromptHandler(&windows);
        TUnhandledErrorDialog* seen = nullptr;
        // Runs once the dialog is modal: it records the dialog and accepts it, so the call below
        // returns.
        OnModal<TUnhandledErrorDialog>(this, [&seen](TUnhandledErrorDialog& window) {
            seen = &window;
            window.accept();
        });
        ShowUnhandledCodeError(TestSession(), 7, QStringLiteral("relay failed"), false,
                               QStringLiteral("MTD Submit Return"));
        // windows is local to this function, so the handler is cleared before it goes out of scope
        // and later prompts cannot reach a dangling pointer.
        SetPromptHandler(nullptr);
        QVERIFY(seen != nullptr);
    }
};

QUILLON_QTEST_MAIN(UnhandledErrorDialogTest)
#include "UnhandledErrorDialogTest.moc"
