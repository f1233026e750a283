// The proxy, data-folder and account windows through the real window classes, against the
// in-process sandbox (and its proxy).
#include "SandboxProxy.h"
#include "SandboxServer.h"
#include "app/DataLock.h"
#include "app/Global.h"
#include "app/Settings.h"
#include "app/WindowMessages.h"
#include "gui/app/HintDisplay.h"
#include "gui/ui/AccountDialog.h"
#include "gui/ui/DataFolderDialog.h"
#include "gui/ui/ProxyDialog.h"
#include "net/ProxySettings.h"
#include "platform/UserName.h"
#include "records/ClientIO.h"
#include "support/Files.h"
#include "support/ModalWindows.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"
#include "vendor/WWWQuillon.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

namespace {

// The character each password box shows in place of every typed character, so three typed
// characters display as three of it.
const QChar kMask(0x25CF);

// A folder that exists, for the data-folder window; empty when it could not be made.
QString PickedFolder()
{
    // The folder lives under TestRoot with a space in its name. mkpath also returns true when the
    // folder already exists, so repeated calls in one run give back the same path.
    const QString existing = TestRoot() + QStringLiteral("/picked folder");
    return QDir().mkpath(existing) ? existing : QString();
}

QString StoredProxy()
{
    // The stored proxy setting as one raw string. Tests compare it before and after a window
    // closes to show that a refused or cancelled window wrote nothing.
    return TestSession().Settings().ReadSetting(TSettingKey::Proxy);
}

// Everything the program told or showed the user, and every address it opened.
QString EverythingShown(const TScriptedPrompts& prompts)
{
    // Starts from the addresses the program opened, then adds each prompt's kind, caption, text
    // and buttons. Every data value is added twice, once as a space-joined list and once as a
    // string, so a search over the newline-joined result finds a value wherever a prompt carried
    // it.
    QStringList parts = prompts.opened;
    for (const TPromptRequest& request : prompts.prompts) {
        parts << request.kind << request.caption << request.text << request.buttons;
        for (auto it = request.data.cbegin(); it != request.data.cend(); ++it)
            parts << it.value().toStringList().join(QLatin1Char(' ')) << it.value().toString();
    }
    return parts.join(QLatin1Char('\n'));
}

// The main window of the test, forgotten however the test ends.
class TMainWindowScope
{
public:
    // The destructor clears the main window with nullptr, so a QCOMPARE that returns early still
    // leaves no stale main window for the next test. Copying is deleted so only one scope ever
    // does the clearing.
    explicit TMainWindowScope(QObject* window) { SetMainWindow(window); }
    ~TMainWindowScope() { SetMainWindow(nullptr); }
    TMainWindowScope(const TMainWindowScope&) = delete;
    TMainWindowScope& operator=(const TMainWindowScope&) = delete;
};

// Clears the box, then sends real key clicks, so the box's input filtering applies to each
// character. setText is not validated that way, which is why the port check types through this
// helper and other tests use setText to pass raw values.
void Type(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

// Drives the proxy, data-folder and account windows and the flows that open them, checking what
// each stores, prompts and sends to the sandbox.
class SettingsDialogsTest : public QObject
{
    Q_OBJECT

    static sandbox::TSandboxService& Service() { return TestSandboxService(); }

private slots:
    void initTestCase()
    {
        Service().AddVendorAccount("ann@example.com", "secret");
        Service().AddVendorAccount("new@example.com", "secret", false);
    }

    // Runs before every slot and every data row, so settings stored by one case are not seen by
    // the next; the refused-account rows, for instance, expect no e-mail to be stored.
    void init() { ResetProgramState(); }

    // Captions, the "●" mask and the hints, which follow the main window's setting.
    void windowsTakeTheMainWindowsHints()
    {
        // A bare widget stands in as the main window, and the three dialogs are built with it as
        // their parent.
        QWidget main;
        const TMainWindowScope scope(&main);
        // Fresh dialogs are made in each pass after SetShowHints, so each pass checks what windows
        // built under that setting show.
        for (const bool show : {false, true}) {
            SetShowHints(&main, show);
            TProxyDialog proxy(TestSession(), &main);
            TDataFolderDialog folder(TestSession(), &main);
            TAccountDialog account(TestSession(), &main);
            // Each title begins with a space, as do the prompt captions checked in later tests.
            QCOMPARE(proxy.windowTitle(), QStringLiteral(" Proxy"));
            QCOMPARE(folder.windowTitle(), QStringLiteral(" Data Folder"));
            QCOMPARE(account.windowTitle(), QStringLiteral(" Account"));
            for (QDialog* dialog : std::initializer_list<QDialog*>{&proxy, &folder, &account})
                QCOMPARE(ShowsHints(dialog), show);
            // The tooltip text is checked in both passes; only whether hints are shown follows the
            // setting.
            QCOMPARE(Child<QLineEdit>(proxy, "PortEdit").toolTip(),
                     QStringLiteral("Determines the port of the proxy."));
            QCOMPARE(
                Child<QLabel>(account, "ForgotPasswordLabel").toolTip().startsWith(QStringLiteral("Opens a")),
                true);
            for (QLineEdit* edit :
                 {&Child<QLineEdit>(proxy, "PasswordEdit"), &Child<QLineEdit>(account, "PasswordEdit")}) {
                // setText with "abc" must display three mask characters in both password boxes, so
                // neither box shows its text.
                edit->setText(QStringLiteral("abc"));
                QCOMPARE(edit->displayText(), QString(3, kMask));
            }
        }
    }

    // Covers blanks at both ends, which must survive untrimmed; all four fields empty; and a
    // backslash plus the characters :=&@ with no port.
    void proxyValuesReadBackAsTyped_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::newRow("blanks at the ends") << QStringList{" jo ", " p w ", " proxy.test ", "8080"};
        QTest::newRow("all empty") << QStringList{"", "", "", ""};
        QTest::newRow("no port") << QStringList{"DOMAIN\\jo", "a:b=c&d@", "10.0.0.1", ""};
    }
    void proxyValuesReadBackAsTyped()
    {
        // The four values in the order user name, password, server and port.
        QFETCH(QStringList, values);
        TScriptedPrompts prompts;
        {
            TProxyDialog dialog(TestSession());
            dialog.show();
            // On showing, the focus starts in the user-name box.
            QCOMPARE(dialog.focusWidget(), &Child<QLineEdit>(dialog, "UserNameEdit"));
            Child<QLineEdit>(dialog, "UserNameEdit").setText(values[0]);
            Child<QLineEdit>(dialog, "PasswordEdit").setText(values[1]);
            Child<QLineEdit>(dialog, "ServerEdit").setText(values[2]);
            Child<QLineEdit>(dialog, "PortEdit").setText(values[3]);
            Child<QPushButton>(dialog, "ButtonOk").click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // The loaded settings must equal the typed values exactly, so " jo " comes back with its
        // blanks.
        const TProxySettings stored = LoadProxySettings(TestSession().Settings());
        QCOMPARE((QStringList{stored.userName, stored.password, stored.server, stored.port}), values);
        QVERIFY(!StoredProxy().isEmpty()); // even all four empty keep their separators
        // The next opening shows them as stored.
        TProxyDialog again(TestSession());
        QCOMPARE((QStringList{Child<QLineEdit>(again, "UserNameEdit").text(),
                              Child<QLineEdit>(again, "PasswordEdit").text(),
                              Child<QLineEdit>(again, "ServerEdit").text(),
                              Child<QLineEdit>(again, "PortEdit").text()}),
                 values);
        // No row may produce any prompt.
        QVERIFY(prompts.prompts.isEmpty());
    }

    void proxyRefusesWhatItCannotStoreAndCancelWritesNothing()
    {
        TScriptedPrompts prompts;
        // Seeds a known stored proxy, so "before" is not empty and any write would show up as a
        // change.
        QVERIFY(SaveProxySettings(TestSession().Settings(), QStringLiteral("jo"), QStringLiteral("pw"),
                                  QStringLiteral("proxy"), QStringLiteral("3128")));
        const QString before = StoredProxy();
        TProxyDialog dialog(TestSession());
        dialog.show();
        // The port takes digits only, at most five.
        Type(&Child<QLineEdit>(dialog, "PortEdit"), QStringLiteral("8a0-8 0x12"));
        QCOMPARE(Child<QLineEdit>(dialog, "PortEdit").text(), QStringLiteral("80801"));
        QCOMPARE(Child<QLineEdit>(dialog, "PortEdit").alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        // A "|" in the password cannot be stored. OK leaves the window open and rejected with the
        // focus back in the password box, and raises one error naming the quoted "|" but never the
        // password itself.
        Child<QLineEdit>(dialog, "PasswordEdit").setText(QStringLiteral("p|w"));
        Child<QPushButton>(dialog, "ButtonOk").click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.focusWidget(), &Child<QLineEdit>(dialog, "PasswordEdit"));
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].kind, QStringLiteral("error"));
        QVERIFY(prompts.prompts[0].text.contains(QStringLiteral("\"|\"")));
        QVERIFY(!prompts.prompts[0].text.contains(QStringLiteral("p|w")));
        // The refused OK left the stored proxy as it was.
        QCOMPARE(StoredProxy(), before);

        // Cancel after a change hides the window, writes nothing and adds no second prompt.
        Child<QLineEdit>(dialog, "PasswordEdit").setText(QStringLiteral("other"));
        Child<QPushButton>(dialog, "ButtonCancel").click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(StoredProxy(), before);
        QCOMPARE(prompts.prompts.size(), 1);
    }

    void theNextRequestGoesThroughTheProxy()
    {
        // The credentials hold "@" and a space, so the Basic header check below covers characters
        // that need encoding.
        sandbox::TSandboxProxy proxy;
        proxy.RequireCredentials("jo", "p@ss word");
        std::string error;
        // On failure Start fills error, which becomes the failure message.
        QVERIFY2(proxy.Start(&error), error.c_str());
        TScriptedPrompts prompts;
        {
            TProxyDialog dialog(TestSession());
            dialog.show();
            Type(&Child<QLineEdit>(dialog, "UserNameEdit"), QStringLiteral("jo"));
            Type(&Child<QLineEdit>(dialog, "PasswordEdit"), QStringLiteral("p@ss word"));
            Type(&Child<QLineEdit>(dialog, "ServerEdit"), QStringLiteral("127.0.0.1"));
            // The port is the one the sandbox proxy took when it started.
            Type(&Child<QLineEdit>(dialog, "PortEdit"), QString::number(proxy.Port()));
            Child<QPushButton>(dialog, "ButtonOk").click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // The connection check runs after the window has closed, so it must use the settings just
        // saved and pass through the proxy.
        QVERIFY(CheckConnection(TestSession()));
        QVERIFY(prompts.prompts.isEmpty());
        bool tunnelled = false;
        // Only records with status 200 are checked. Each must target the sandbox's own address and
        // carry "Basic " followed by base64 of "jo:p@ss word".
        for (const auto& record : proxy.Records()) {
            if (record.status == 200) {
                QCOMPARE(QString::fromStdString(record.target),
                         QStringLiteral("127.0.0.1:%1").arg(TestSandbox().Port()));
                QCOMPARE(QString::fromStdString(record.authorization),
                         QStringLiteral("Basic ") +
                             QString::fromLatin1(QByteArray("jo:p@ss word").toBase64()));
                tunnelled = true;
            }
        }
        // At least one request must have been tunnelled with those credentials.
        QVERIFY(tunnelled);
        proxy.Stop();
    }

    void dataFolderWindowRules_data()
    {
        // A failed QVERIFY here stops the data function, so no rows run.
        const QString existing = PickedFolder();
        QVERIFY(!existing.isEmpty());
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // An empty text and a trailing slash are accepted. A trailing space is refused, so the
        // text is not trimmed before the check, and a subfolder that does not exist is refused
        // too.
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("existing") << existing << true;
        QTest::newRow("existing, slash") << existing + QLatin1Char('/') << true;
        QTest::newRow("existing, space") << existing + QLatin1Char(' ') << false;
        QTest::newRow("missing") << existing + QStringLiteral("/missing") << false;
    }
    void dataFolderWindowRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        TScriptedPrompts prompts;
        TDataFolderDialog dialog(TestSession());
        // Before any typing, the box shows the session's current data folder.
        QCOMPARE(Child<QLineEdit>(dialog, "FolderEdit").text(), TestSession().DataFolder());
        dialog.show();
        Child<QLineEdit>(dialog, "FolderEdit").setText(text);
        Child<QPushButton>(dialog, "ButtonOk").click();
        // Accepted means hidden and refused means still open. The box keeps the text as typed in
        // both cases, trailing slash included.
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(dialog.isVisible(), !accepted);
        QCOMPARE(Child<QLineEdit>(dialog, "FolderEdit").text(), text);
        if (accepted) {
            QVERIFY(prompts.prompts.isEmpty());
        } else {
            // A refusal raises exactly one warning, owned by the dialog itself.
            QCOMPARE(prompts.prompts.size(), 1);
            QCOMPARE(prompts.prompts[0].text, QStringLiteral("Folder not found."));
            QCOMPARE(prompts.prompts[0].kind, QStringLiteral("warning"));
            QCOMPARE(prompts.prompts[0].caption, QStringLiteral("Warning"));
            QCOMPARE(prompts.prompts[0].owner, &dialog);
        }
    }

    // Find starts in the folder typed; a choice replaces the text, no choice leaves it.
    void dataFolderFindStartsInTheTypedFolder()
    {
        const QString existing = PickedFolder();
        QVERIFY(!existing.isEmpty());
        TDataFolderDialog dialog(TestSession());
        QStringList starts;
        QString answer = existing;
        // Replaces the folder picker with a lambda that records each start folder and returns
        // answer, so no real picker opens.
        dialog.ChooseFolder = [&](const QString& start) {
            starts << start;
            return answer;
        };
        // The first Find starts at "/typed" even though that folder does not exist, and the
        // returned choice replaces the text.
        Child<QLineEdit>(dialog, "FolderEdit").setText(QStringLiteral("/typed"));
        Child<QPushButton>(dialog, "FolderFind").click();
        QCOMPARE(Child<QLineEdit>(dialog, "FolderEdit").text(), existing);
        // An empty answer stands for no choice. The text stays as it was, and this second Find
        // started from that text, existing.
        answer.clear();
        Child<QPushButton>(dialog, "FolderFind").click();
        QCOMPARE(Child<QLineEdit>(dialog, "FolderEdit").text(), existing);
        QCOMPARE(starts, (QStringList{QStringLiteral("/typed"), existing}));
    }

    // The window and the switch together: OK moves the program, its lock and its store.
    void changingTheDataFolder()
    {
        // The default folder of the freshly reset session.
        const QString first = TestSession().DataFolder();
        // Locks the first folder so the switch has a lock to release.
        QVERIFY(CreateDataLock(TestSession().DataFolder()));
        // The second folder's name comes from the first folder's last component, so ".../data"
        // would give TestRoot + "/second-data".
        const QString second = TestRoot() + QStringLiteral("/second-%1").arg(QFileInfo(first).fileName());
        QVERIFY(QDir().mkpath(second));
        // Puts one client into the second folder by pointing the session there briefly. The
        // session then returns to the first folder and reloads, so the store shows the first
        // folder's data again.
        TestSession().SetDataFolder(second);
        TestSession().Store().LoadData();
        TJSON_Client business;
        business.SearchRef = QStringLiteral("Beta");
        business.Vrn = QStringLiteral("123456789");
        TestSession().Store().AddClient(business);
        TestSession().SetDataFolder(first);
        TestSession().Store().LoadData();

        TScriptedPrompts prompts;
        QString typed = second;
        // Runs the lambda on each data-folder window shown modally. typed is captured by
        // reference, so changing it later alters what the next window receives.
        const TOnModal<TDataFolderDialog> driver([&typed](TDataFolderDialog& folder) {
            Child<QLineEdit>(folder, "FolderEdit").setText(typed);
            Child<QPushButton>(folder, "ButtonOk").click();
        });
        // OK with the second folder must switch the session, reload the store with its one client
        // and move the lock from the first folder to the second.
        QVERIFY(ChangeDataFolder(TestSession(), nullptr));
        QCOMPARE(TestSession().DataFolder(), second);
        QCOMPARE(TestSession().Store().ListClients().size(), 1);
        QVERIFY(!QFileInfo::exists(DataLockFile(first)));
        QVERIFY(QFileInfo::exists(DataLockFile(second)));

        // Back to the default folder, which someone else has locked meanwhile: refused.
        QVERIFY(WriteAll(DataLockFile(first), "someone-else"));
        // An empty text picks the default folder, which is the first one.
        typed.clear();
        QVERIFY(!ChangeDataFolder(TestSession(), nullptr));
        // The window was shown twice in total. The refused switch leaves the folder, its lock and
        // the stored Data setting on the second folder, and raises one " Locked Data" prompt.
        QCOMPARE(driver.seen(), 2);
        QCOMPARE(TestSession().DataFolder(), second);
        QVERIFY(QFileInfo::exists(DataLockFile(second)));
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Locked Data"));
        QCOMPARE(TestSession().Settings().ReadSetting(TSettingKey::Data), second);
    }

    void accountStoresTheTrimmedEmailAndTheDigest()
    {
        TScriptedPrompts prompts;
        {
            const TOnModal<TAccountDialog> driver([](TAccountDialog& account) {
                QCOMPARE(account.focusWidget(), &Child<QLineEdit>(account, "EmailEdit"));
                // Sign Up and the forgot-password link each open an address. prompts.opened
                // records them in click order, ending "/#login" and then "/#reset". linkActivated
                // is emitted directly rather than by clicking.
                Child<QPushButton>(account, "ButtonSignUp").click();
                Child<QLabel>(account, "ForgotPasswordLabel").linkActivated(QStringLiteral("#reset"));
                // Blanks around both values: the e-mail is stored trimmed, and the stored password
                // is Sha256Hex of the trimmed "secret".
                Type(&Child<QLineEdit>(account, "EmailEdit"), QStringLiteral("  ann@example.com "));
                Type(&Child<QLineEdit>(account, "PasswordEdit"), QStringLiteral(" secret  "));
                Child<QPushButton>(account, "ButtonOk").click();
            });
            // OK with ann's credentials makes the flow succeed after exactly one window.
            QVERIFY(RunAccountFlow(TestSession(), nullptr));
            QCOMPARE(driver.seen(), 1);
        }
        QCOMPARE(TestSession().Settings().ReadSetting(TSettingKey::Email), QStringLiteral("ann@example.com"));
        QCOMPARE(TestSession().Settings().ReadSetting(TSettingKey::Password),
                 Sha256Hex(QStringLiteral("secret")));
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Account Applied"));
        QCOMPARE(prompts.prompts[0].text,
                 QStringLiteral("Your Brindle Software account has been applied to Quillon."));
        QCOMPARE(prompts.prompts[0].kind, QStringLiteral("information"));
        QCOMPARE(prompts.opened.size(), 2);
        QVERIFY(prompts.opened[0].endsWith(QStringLiteral("/#login")));
        QVERIFY(prompts.opened[1].endsWith(QStringLiteral("/#reset")));
        // The password itself is nowhere: not in App.ini, not in anything shown, not on the wire.
        QVERIFY(!ReadAll(TestSession().Paths().AppIniFile).contains("secret"));
        QVERIFY(!EverythingShown(prompts).contains(QStringLiteral("secret")));
        // Every request body the sandbox service recorded is also searched for the plain password.
        for (const sandbox::TRecordedRequest& request : Service().Requests())
            QVERIFY(request.body.find("secret") == std::string::npos);

        // Opened again with the e-mail stored: the focus starts in the empty password; Cancel
        // writes nothing.
        const TOnModal<TAccountDialog> again([](TAccountDialog& account) {
            QCOMPARE(Child<QLineEdit>(account, "EmailEdit").text(), QStringLiteral("ann@example.com"));
            QCOMPARE(account.focusWidget(), &Child<QLineEdit>(account, "PasswordEdit"));
            QVERIFY(Child<QLineEdit>(account, "PasswordEdit").text().isEmpty());
            Child<QLineEdit>(account, "EmailEdit").setText(QStringLiteral("bob@example.com"));
            Child<QPushButton>(account, "ButtonCancel").click();
        });
        // Cancel makes the flow return false and keeps ann's stored e-mail, even though the box
        // was changed to bob.
        QVERIFY(!RunAccountFlow(TestSession(), nullptr));
        QCOMPARE(again.seen(), 1);
        QCOMPARE(TestSession().Settings().ReadSetting(TSettingKey::Email), QStringLiteral("ann@example.com"));
    }

    // Blank-only e-mail or password is refused before any request is sent. The other rows reach
    // the service, and the number in each row name labels the refusal whose caption it expects;
    // only the invalid address leaves the focus on OK.
    void refusedAccountsKeepTheWindowOpen_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("focus"); // the box the focus moves to; empty: stays on OK
        QTest::addColumn<bool>("asked");    // whether the service was asked
        QTest::newRow("no e-mail") << "  "
                                   << "secret"
                                   << " Missing Email"
                                   << "EmailEdit" << false;
        QTest::newRow("no password") << "ann@example.com"
                                     << "   "
                                     << " Missing Password"
                                     << "PasswordEdit" << false;
        QTest::newRow("invalid e-mail (-1)") << "not-an-address"
                                             << "secret"
                                             << " Invalid Email"
                                             << "" << true;
        QTest::newRow("unknown account (-2)") << "bob@example.com"
                                              << "secret"
                                              << " Account Not Found or Not Activated"
                                              << "EmailEdit" << true;
        QTest::newRow("not activated (-2)") << "new@example.com"
                                            << "secret"
                                            << " Account Not Found or Not Activated"
                                            << "EmailEdit" << true;
        QTest::newRow("wrong password (-3)") << "ann@example.com"
                                             << "wrong secret"
                                             << " Incorrect Password"
                                             << "PasswordEdit" << true;
    }
    void refusedAccountsKeepTheWindowOpen()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, caption);
        QFETCH(QString, focus);
        QFETCH(bool, asked);
        TScriptedPrompts prompts;
        TAccountDialog dialog(TestSession());
        dialog.show();
        Child<QLineEdit>(dialog, "EmailEdit").setText(email);
        Child<QLineEdit>(dialog, "PasswordEdit").setText(password);
        // The focus is put on OK first, so the rows that expect it to stay there can be told apart
        // from those that move it.
        Child<QPushButton>(dialog, "ButtonOk").setFocus();
        Child<QPushButton>(dialog, "ButtonOk").click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, caption);
        QCOMPARE(dialog.focusWidget()->objectName(), focus.isEmpty() ? QStringLiteral("ButtonOk") : focus);
        // The service's recorded requests must be empty exactly when the row says it was not
        // asked.
        QCOMPARE(Service().Requests().empty(), !asked);
        // Blank-only passwords are skipped, since their trimmed form is empty and an empty search
        // string is found in any text.
        if (!password.trimmed().isEmpty())
            QVERIFY(!EverythingShown(prompts).contains(password.trimmed()));
        // No refused row may store an e-mail or a password.
        QVERIFY(TestSession().Settings().ReadSetting(TSettingKey::Email).isEmpty());
        QVERIFY(TestSession().Settings().ReadSetting(TSettingKey::Password).isEmpty());
    }

    void noConnectionNoAccountWindow()
    {
        // Closes the connection for any request whose whole path matches the vendor query
        // endpoint.
        sandbox::TSandboxOverride drop;
        drop.pathRegex = "^" + Service().Endpoints().vendorQueryService + "$";
        drop.drop = sandbox::TSandboxReply::TDrop::Close;
        Service().AddOverride(drop);
        TScriptedPrompts prompts;
        // The driver would reject any account window shown. seen() of 0 proves the window never
        // opened once the query failed, and only a " Connection Error" prompt appeared.
        const TOnModal<TAccountDialog> driver([](TAccountDialog& account) { account.reject(); });
        QVERIFY(!RunAccountFlow(TestSession(), nullptr));
        QCOMPARE(driver.seen(), 0);
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Connection Error"));
        QVERIFY(TestSession().Settings().ReadSetting(TSettingKey::Email).isEmpty());
        QVERIFY(TestSession().Settings().ReadSetting(TSettingKey::Password).isEmpty());
    }
};

QUILLON_QTEST_MAIN(SettingsDialogsTest)
#include "SettingsDialogsTest.moc"
