// The grant window against the in-process sandbox: the page it opens is signed in on as a person
// would, and the code comes back through the clipboard and "Paste Code", or, with the loopback
// redirect the sandbox registers, from the browser's return to the window's own listener.
#include "gui/hmrc/OAuthDialog.h"

#include "SandboxServer.h"
#include "app/Config.h"
#include "app/Global.h"
#include "hmrc/AuthorisationPage.h"
#include "hmrc/BrowserGrant.h"
#include "hmrc/Pkce.h"
#include "records/ClientIO.h"
#include "support/Files.h"
#include "support/LocalPort.h"
#include "support/ModalWindows.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/SandboxSignIn.h"
#include "support/SandboxText.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"

#include <QClipboard>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QUrlQuery>
#include <future>
#include <httplib.h>

namespace {

// The test sandbox's configuration with another LoopbackRedirectUri line (none when empty).
void UseLoopbackRedirect(const QString& uri)
{
    // Static, so the count runs across every test in the process. Each call therefore writes a new
    // file, oauth-1.conf, oauth-2.conf and so on, instead of rewriting one that is already in use.
    static int written = 0;
    QString text = QString::fromUtf8(ReadAll(TestSandboxConfig()));
    // Matches each LoopbackRedirectUri line together with the newline before it. Removing them all
    // leaves at most the one line added below.
    static const QRegularExpression line(QStringLiteral("\\nLoopbackRedirectUri=[^\\n]*"));
    text.remove(line);
    // The line is inserted straight after the "[HMRC]" header. If the text has no "\n[HMRC]\n",
    // nothing is added, and the result is the same as passing an empty uri.
    if (!uri.isEmpty())
        text.replace(QStringLiteral("\n[HMRC]\n"),
                     QStringLiteral("\n[HMRC]\nLoopbackRedirectUri=%1\n").arg(uri));
    const QString path = TestRoot() + QStringLiteral("/oauth-%1.conf").arg(++written);
    WriteAll(path, text.toUtf8());
    // From here on, the session reads its settings from the new file.
    UseConfig(path);
}

// What a browser got from the sign-in form and then from the redirect it followed.
struct TBrowserVisit
{
    TSignInAnswer signIn;
    // Stays 0 when the redirect was not followed or the request to the program got no reply.
    int followedStatus = 0;
    QString followedBody;
};

// Signs in on the page with the decision and follows the redirect to the program, as a browser
// would, on a thread of its own: the window's listener answers from this thread's event loop.
std::future<TBrowserVisit> VisitInBrowser(const QString& page, const QString& decision)
{
    // A launch::async thread is needed: the window's listener only answers while the main thread's
    // event loop runs, and Finished keeps that loop spinning while it waits. page and decision are
    // captured by value, so the thread does not depend on the caller's strings.
    return std::async(std::launch::async, [page, decision] {
        TBrowserVisit visit;
        const auto& user = TestSandbox().TestUser();
        visit.signIn = SandboxSignInAnswer(page, Q(user.userId), Q(user.password), decision);
        const QUrl target(visit.signIn.location);
        // Only a 303 redirect to an http address is followed. Any other answer, such as a redirect
        // with another scheme, comes back with only the sign-in part filled.
        if (visit.signIn.status != 303 || target.scheme() != QLatin1String("http"))
            return visit;
        // A client aimed at the redirect's own host and port, for example the loopback address the
        // sandbox registers.
        httplib::Client browser(
            QStringLiteral("http://%1:%2").arg(target.host()).arg(target.port()).toStdString());
        // Both limits are 20 seconds, so an unanswered listener ends the visit instead of blocking
        // the thread.
        browser.set_connection_timeout(20);
        browser.set_read_timeout(20);
        // Sends only the path and query, fully encoded, since the client already holds the scheme
        // and authority.
        const httplib::Result followed = browser.Get(
            target.toString(QUrl::FullyEncoded | QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString());
        // A false result means no reply, which leaves followedStatus at 0 and followedBody empty.
        if (followed) {
            visit.followedStatus = followed->status;
            visit.followedBody = Q(followed->body);
        }
        return visit;
    });
}

// Polls the future with a zero wait while qWaitFor spins the event loop, so the listener can
// answer during the wait. After 60 seconds it returns an empty visit with status 0, which the
// callers' status checks then reject.
TBrowserVisit Finished(std::future<TBrowserVisit>& visit)
{
    const bool ready = QTest::qWaitFor(
        [&visit] { return visit.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
    return ready ? visit.get() : TBrowserVisit();
}

// Whether anything takes a connection on 127.0.0.1 at the port.
bool Reachable(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(port));
    // True once a connection is made within 10 seconds. The tests use it to show that the window's
    // listener is open, or has closed.
    return socket.waitForConnected(10000);
}

// The named field of a form body or query, decoded.
QString FormValue(const std::string& text, const QString& name)
{
    // Form bodies write a space as '+', which QUrlQuery would not decode as a space. Turning '+'
    // into %20 first makes "a+b" decode as "a b"; a real plus arrives as %2B and is unaffected.
    QString plus = Q(text);
    return QUrlQuery(plus.replace(QLatin1Char('+'), QStringLiteral("%20")))
        .queryItemValue(name, QUrl::FullyDecoded);
}

// Files under the folder whose bytes hold the text.
QStringList FilesHolding(const QString& folder, const QString& text)
{
    QStringList found;
    // Hidden files and every subfolder are searched too, so a secret written anywhere under the
    // folder is found.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Each file is read whole and searched as raw bytes for the UTF-8 form of the text.
        if (ReadAll(path).contains(text.toUtf8()))
            found << path;
    }
    return found;
}

// The port comes from the sandbox's loopback redirect address. QUrl gives -1 if that address names
// no port.
int LoopbackPort()
{
    return QUrl(Q(TestSandbox().LoopbackRedirectUri())).port();
}

} // namespace

// Each test starts from a reset program state, the /SANDBOX command line, no loopback redirect and
// new scripted prompts. The loopback tests call UseTestSandbox first.
class OAuthDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TScriptedPrompts> prompts;

    // A selected business: the test organisation itself, or one it may not act for.
    static void SelectBusiness(bool testOrganisation)
    {
        TJSON_Client business;
        business.SearchRef = QStringLiteral("Test Business");
        // The test user's own VRN lets the grant succeed. 999999973 is a business the user may not
        // act for, which makes HMRC refuse the grant.
        business.Vrn = testOrganisation ? QString::fromStdString(TestSandbox().TestUser().vrn)
                                        : QStringLiteral("999999973");
        // Adds the record and makes it the current client, which the windows then grant authority
        // for.
        TestSession().Store().SetClientIndex(TestSession().Store().AddClient(business));
    }

    // Signs in on the page the window opened last and pastes the code into it.
    void PasteCodeFromPage(TMTDVAT_OAuthDialog& window)
    {
        // Relies on the window having opened its page through the scripted prompts when it was
        // shown.
        QVERIFY(!prompts->opened.isEmpty());
        const auto& user = TestSandbox().TestUser();
        const QString code = SandboxSignIn(prompts->opened.last(), QString::fromStdString(user.userId),
                                           QString::fromStdString(user.password));
        // An empty code means the sandbox sign-in did not hand one back.
        QVERIFY(!code.isEmpty());
        QGuiApplication::clipboard()->setText(code);
        // "Paste Code" is the only way in: the box rejects typing, as theCodeCannotBeTyped checks.
        QTest::mouseClick(&Child<QPushButton>(window, "CodePaste"), Qt::LeftButton);
        QCOMPARE(Child<QLineEdit>(window, "CodeEdit").text(), code);
    }

    // Checks that exactly one page was opened and that it is the authorisation page. Grant stays
    // disabled until a code is pasted, then it is pressed.
    void GrantWithThePagesCode(TMTDVAT_OAuthDialog& window)
    {
        QCOMPARE(window.windowTitle(), QStringLiteral(" Grant Authority to Quillon"));
        QCOMPARE(prompts->opened, QStringList{AuthorisationPageAddress(TestSession())});
        QVERIFY(!Child<QPushButton>(window, "ButtonGrantAuthority").isEnabled());
        PasteCodeFromPage(window);
        QVERIFY(Child<QPushButton>(window, "ButtonGrantAuthority").isEnabled());
        QTest::mouseClick(&Child<QPushButton>(window, "ButtonGrantAuthority"), Qt::LeftButton);
    }

private slots:
    // Clears /SANDBOX so that test cases run after this class do not inherit it.
    void cleanupTestCase() { TestSession().SetCommandLine({}); }
    void init()
    {
        // Resetting comes first: the command line and config chosen after it would otherwise be
        // wiped.
        ResetProgramState();
        // The sandbox's own credentials, which its sign-in page accepts.
        TestSession().SetCommandLine({QStringLiteral("/SANDBOX")});
        // Out-of-band, as before the loopback redirect; the tests of the loopback choose it.
        UseLoopbackRedirect({});
        // New prompts for each test, so the opened and prompts lists start empty; cleanup destroys
        // them.
        prompts = std::make_unique<TScriptedPrompts>();
    }
    void cleanup() { prompts.reset(); }

    void grantsFromStartToFinish()
    {
        SelectBusiness(true);
        // "untouched" makes it visible whether GrantAuthority wrote the two tokens.
        QString access = QStringLiteral("untouched");
        QString refresh = QStringLiteral("untouched");
        // GrantAuthority shows the window modally, so this callback is what drives it while
        // GrantAuthority waits.
        OnModal<TMTDVAT_OAuthDialog>(this, [this](TMTDVAT_OAuthDialog& window) {
            // Without a loopback redirect the window is as it always was.
            QVERIFY(Child<QLabel>(window, "LoopbackLabel").isHidden());
            QVERIFY(Child<QPushButton>(window, "ButtonOpenPage").isHidden());
            QVERIFY(!window.BrowserGrant().Listening());
            GrantWithThePagesCode(window);
            if (window.isVisible())
                window.reject(); // the grant did not close it: end the window's loop
        });
        QVERIFY(GrantAuthority(TestSession(), access, refresh));
        QVERIFY(prompts->prompts.isEmpty());
        QVERIFY(!access.isEmpty() && access != QLatin1String("untouched"));
        QVERIFY(!refresh.isEmpty() && refresh != QLatin1String("untouched"));
        // One page only: the grant needed no second try.
        QCOMPARE(prompts->opened.size(), 1);
    }

    void cancelGivesNothing()
    {
        SelectBusiness(true);
        QString access = QStringLiteral("untouched");
        QString refresh = QStringLiteral("untouched");
        OnModal<TMTDVAT_OAuthDialog>(this, [](TMTDVAT_OAuthDialog& window) {
            QTest::mouseClick(&Child<QPushButton>(window, "ButtonCancel"), Qt::LeftButton);
        });
        // Cancel returns false and leaves both tokens as they were.
        QVERIFY(!GrantAuthority(TestSession(), access, refresh));
        QCOMPARE(access, QStringLiteral("untouched"));
        QCOMPARE(refresh, QStringLiteral("untouched"));
    }

    void theCodeCannotBeTyped()
    {
        TMTDVAT_OAuthDialog window(TestSession());
        window.show();
        // Waits until the window is exposed, so the focus and key events below reach the box.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Child<QLineEdit>(window, "CodeEdit").setFocus();
        QTest::keyClicks(&Child<QLineEdit>(window, "CodeEdit"), QStringLiteral("typed"));
        QCOMPARE(Child<QLineEdit>(window, "CodeEdit").text(), QString());
        QVERIFY(!Child<QPushButton>(window, "ButtonGrantAuthority").isEnabled());

        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::mouseClick(&Child<QPushButton>(window, "CodePaste"), Qt::LeftButton);
        // Backspace, Delete, Paste, Cut, Undo and a plain key are each tried. None of them may
        // change the pasted text.
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_Delete),
                                         QKeySequence(QKeySequence::Paste), QKeySequence(QKeySequence::Cut),
                                         QKeySequence(QKeySequence::Undo), QKeySequence(Qt::Key_X)})
            QTest::keySequence(&Child<QLineEdit>(window, "CodeEdit"), keys);
        QCOMPARE(Child<QLineEdit>(window, "CodeEdit").text(), QStringLiteral("pasted"));
        // With no context menu and no drops, the box has no other way to be edited.
        QCOMPARE(Child<QLineEdit>(window, "CodeEdit").contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(!Child<QLineEdit>(window, "CodeEdit").acceptDrops());
        QVERIFY(window.isVisible());
    }

    void grantAuthorityNeedsAPastedCode_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("enabled");
        // Clipboards of only whitespace leave Grant off. " 1a2b " turns it on while the box keeps
        // the spaces, so only the check ignores whitespace.
        QTest::newRow("nothing") << QString() << false;
        QTest::newRow("spaces") << QStringLiteral("   ") << false;
        QTest::newRow("tab") << QStringLiteral("\t") << false;
        QTest::newRow("code with spaces") << QStringLiteral(" 1a2b ") << true;
    }
    void grantAuthorityNeedsAPastedCode()
    {
        QFETCH(QString, clipboard);
        QFETCH(bool, enabled);
        TMTDVAT_OAuthDialog window(TestSession());
        window.show();
        // Pasting replaces what the box held.
        QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
        QTest::mouseClick(&Child<QPushButton>(window, "CodePaste"), Qt::LeftButton);
        // The earlier paste turns Grant on first, so each row also shows that a second paste can
        // turn it off again.
        QVERIFY(Child<QPushButton>(window, "ButtonGrantAuthority").isEnabled());
        QGuiApplication::clipboard()->setText(clipboard);
        QTest::mouseClick(&Child<QPushButton>(window, "CodePaste"), Qt::LeftButton);
        QCOMPARE(Child<QLineEdit>(window, "CodeEdit").text(), clipboard);
        QCOMPARE(Child<QPushButton>(window, "ButtonGrantAuthority").isEnabled(), enabled);
    }

    void anInvalidCodeIsEmptiedAndFocused()
    {
        SelectBusiness(true);
        TMTDVAT_OAuthDialog window(TestSession());
        window.show();
        QGuiApplication::clipboard()->setText(QStringLiteral("not-a-code"));
        QTest::mouseClick(&Child<QPushButton>(window, "CodePaste"), Qt::LeftButton);
        // Focus is moved away first, so the test shows the window itself returns focus to the code
        // box.
        Child<QPushButton>(window, "CodePaste").setFocus();
        QTest::mouseClick(&Child<QPushButton>(window, "ButtonGrantAuthority"), Qt::LeftButton);
        QCOMPARE(prompts->texts(), QStringList{QStringLiteral("Please specify a valid authority code.")});
        QCOMPARE(prompts->prompts[0].caption, QStringLiteral("Information"));
        QCOMPARE(Child<QLineEdit>(window, "CodeEdit").text(), QString());
        QCOMPARE(window.focusWidget(), &Child<QLineEdit>(window, "CodeEdit"));
        QVERIFY(window.isVisible());
        QVERIFY(!Child<QPushButton>(window, "ButtonGrantAuthority").isEnabled());
    }

    void aBusinessTheUserMayNotActFor_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<int>("pagesOpened");
        // Answer 0 ("try again") reopens the page, making two opened, and keeps the window with an
        // emptied box. Answer 1 closes it as rejected with one page opened.
        QTest::newRow("try again") << 0 << true << 2;
        QTest::newRow("give up") << 1 << false << 1;
    }
    void aBusinessTheUserMayNotActFor()
    {
        QFETCH(int, answer);
        QFETCH(bool, stillOpen);
        QFETCH(int, pagesOpened);
        SelectBusiness(false);
        TMTDVAT_OAuthDialog window(TestSession());
        window.show();
        PasteCodeFromPage(window);
        // Consumed by the single authorisationFailed prompt that the refused grant raises.
        prompts->answers = {answer};
        QTest::mouseClick(&Child<QPushButton>(window, "ButtonGrantAuthority"), Qt::LeftButton);
        QCOMPARE(prompts->prompts.size(), 1);
        QCOMPARE(prompts->prompts[0].kind, QStringLiteral("authorisationFailed"));
        QCOMPARE(prompts->opened.size(), pagesOpened);
        // The reopened page is the same authorisation address the window opens first.
        QCOMPARE(prompts->opened.last(), AuthorisationPageAddress(TestSession()));
        QCOMPARE(window.isVisible(), stillOpen);
        if (stillOpen) {
            QCOMPARE(Child<QLineEdit>(window, "CodeEdit").text(), QString());
        } else {
            QCOMPARE(window.result(), int(QDialog::Rejected));
        }
    }

    // The whole flow with the loopback redirect: the browser signs in and comes back to the window,
    // which grants with no code pasted; HMRC saw an S256 challenge and the verifier that hashes to
    // it, and neither the code nor the verifier was shown, said or written anywhere.
    void grantsFromTheBrowsersReturnWithNothingPasted()
    {
        // Chooses the sandbox configuration that carries the loopback redirect.
        UseTestSandbox();
        SelectBusiness(true);
        // Clears the sandbox's record of requests, so the checks below see only this grant's
        // requests.
        TestSandboxService().ClearRequests();
        // This text must still be on the clipboard at the end, which shows nothing was copied or
        // pasted.
        QGuiApplication::clipboard()->setText(QStringLiteral("never pasted"));
        QString access;
        QString refresh;
        TBrowserVisit visit;
        OnModal<TMTDVAT_OAuthDialog>(this, [&](TMTDVAT_OAuthDialog& window) {
            QCOMPARE(Child<QLabel>(window, "LoopbackLabel").text(),
                     QStringLiteral("When you grant authority, your browser hands the code to Quillon "
                                    "(port %1): there is nothing to paste.")
                         .arg(LoopbackPort()));
            QVERIFY(Child<QLabel>(window, "InfoLabel").isVisible());
            QVERIFY(Child<QPushButton>(window, "CodePaste").isVisible());
            QCOMPARE(prompts->opened.size(), 1);
            // The browser runs on its own thread while Finished keeps this thread's event loop
            // serving the window's listener.
            auto browser = VisitInBrowser(prompts->opened.last(), QStringLiteral("grant"));
            visit = Finished(browser);
            // The window closes itself once the grant is done, which ends GrantAuthority's wait.
            QVERIFY(QTest::qWaitFor([&window] { return !window.isVisible(); }, 60000));
        });
        QVERIFY(GrantAuthority(TestSession(), access, refresh));
        QVERIFY(!access.isEmpty() && !refresh.isEmpty());
        QVERIFY(prompts->prompts.isEmpty());
        QCOMPARE(visit.signIn.status, 303);
        QCOMPARE(visit.followedStatus, 200);
        QVERIFY2(visit.followedBody.contains(QStringLiteral(
                     "Quillon has received authority for Test Business. You can close this tab.")),
                 qPrintable(visit.followedBody));
        // The listener has closed after the grant, so nothing takes connections on the port.
        QVERIFY(!Reachable(LoopbackPort()));

        const QUrl page(prompts->opened.first());
        const QUrlQuery asked(page);
        QCOMPARE(asked.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
        QCOMPARE(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
                 Q(TestSandbox().LoopbackRedirectUri()));
        const QString challenge = asked.queryItemValue(QStringLiteral("code_challenge"));
        // The code is read from the redirect the sign-in gave the browser, so it can be matched
        // against the token request.
        const QString code = QUrlQuery(QUrl(visit.signIn.location)).queryItemValue(QStringLiteral("code"));
        QVERIFY(!challenge.isEmpty() && !code.isEmpty());
        QString verifier;
        int authorizeRequests = 0;
        for (const sandbox::TRecordedRequest& request : TestSandboxService().Requests()) {
            // rfind from position 0 is a starts-with test. Exactly one GET to the authorise page
            // is expected.
            if (request.target.rfind("/oauth/authorize", 0) == 0 && request.method == "GET") {
                ++authorizeRequests;
                // The query is the text after '?'. Without a '?', find gives npos and npos + 1
                // wraps to 0, so the whole target is searched.
                QCOMPARE(FormValue(request.target.substr(request.target.find('?') + 1),
                                   QStringLiteral("code_challenge_method")),
                         QStringLiteral("S256"));
            }
            // The token request's form body carries the code, the redirect address and the
            // verifier.
            if (request.target == "/oauth/token") {
                QCOMPARE(FormValue(request.body, QStringLiteral("code")), code);
                QCOMPARE(FormValue(request.body, QStringLiteral("redirect_uri")),
                         Q(TestSandbox().LoopbackRedirectUri()));
                verifier = FormValue(request.body, QStringLiteral("code_verifier"));
            }
        }
        QCOMPARE(authorizeRequests, 1);
        // RFC 7636 allows a verifier of 43 to 128 characters.
        QVERIFY(verifier.size() >= 43 && verifier.size() <= 128);
        // Hashing the verifier that was sent must give the challenge the page was opened with.
        QCOMPARE(PkceChallenge(verifier), challenge);
        // Neither secret may appear in any file under the test root or in any address that was
        // opened.
        for (const QString& secret : {code, verifier}) {
            QCOMPARE(FilesHolding(TestRoot(), secret), QStringList());
            for (const QString& opened : prompts->opened)
                QVERIFY(!opened.contains(secret));
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("never pasted"));
    }

    // "Deny" on the page: the window says so in its line and stays open with nothing granted; the
    // listener has closed, and "Open Page Again" starts a new request that grants.
    void aDenialIsToldAndAnotherTryGrants()
    {
        UseTestSandbox();
        SelectBusiness(true);
        TMTDVAT_OAuthDialog window(TestSession());
        window.show();
        // The listener starts as soon as the window is shown.
        QVERIFY(window.BrowserGrant().Listening());
        auto denied = VisitInBrowser(prompts->opened.last(), QStringLiteral("deny"));
        const TBrowserVisit visit = Finished(denied);
        QCOMPARE(visit.followedStatus, 200);
        // After a denial the listener closes on its own.
        QVERIFY(QTest::qWaitFor([&] { return !window.BrowserGrant().Listening(); }));
        QCOMPARE(Child<QLabel>(window, "LoopbackLabel").text(),
                 QStringLiteral(
                     "Authority was not granted on HMRC's page. Press \"Open Page Again\" to try again."));
        QVERIFY(window.isVisible());
        QVERIFY(prompts->prompts.isEmpty());
        // An empty access token shows that nothing was granted.
        QVERIFY(window.FAccessToken.isEmpty());
        QCOMPARE(Child<QLineEdit>(window, "CodeEdit").text(), QString());

        QTest::mouseClick(&Child<QPushButton>(window, "ButtonOpenPage"), Qt::LeftButton);
        QCOMPARE(prompts->opened.size(), 2);
        QVERIFY(prompts->opened.at(1) != prompts->opened.at(0)); // a new state and challenge
        QVERIFY(window.BrowserGrant().Listening());
        auto granted = VisitInBrowser(prompts->opened.last(), QStringLiteral("grant"));
        QCOMPARE(Finished(granted).followedStatus, 200);
        // The second visit grants, and the window closes and accepts without any code being
        // pasted.
        QVERIFY(QTest::qWaitFor([&] { return !window.isVisible(); }, 60000));
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(!window.FAccessToken.isEmpty());
        QVERIFY(prompts->prompts.isEmpty());
    }

    // A browser that cannot reach the window shows the return's address: pasted, it grants.
    void aPastedReturnAddressGrants()
    {
        UseTestSandbox();
        SelectBusiness(true);
        TMTDVAT_OAuthDialog window(TestSession());
        window.show();
        const auto& user = TestSandbox().TestUser();
        // A sign-in with no decision given, whose redirect is not followed: its address stands in
        // for a browser that could not reach the window.
        const TSignInAnswer answer =
            SandboxSignInAnswer(prompts->opened.last(), Q(user.userId), Q(user.password));
        QCOMPARE(answer.status, 303);
        // The whole return address is pasted, not just the code. The window takes the code from
        // it.
        QGuiApplication::clipboard()->setText(answer.location);
        QTest::mouseClick(&Child<QPushButton>(window, "CodePaste"), Qt::LeftButton);
        QTest::mouseClick(&Child<QPushButton>(window, "ButtonGrantAuthority"), Qt::LeftButton);
        // Checked straight after the click: the exchange has completed and the window accepted
        // within it.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(!window.FAccessToken.isEmpty());
        QVERIFY(prompts->prompts.isEmpty());
    }

    // Another program holds the port: one line says so, the out-of-band page opens and pasting
    // grants as it always has.
    void aPortInUseFallsBackToPasting()
    {
        // Holds a local port so the window cannot listen on it. That port's number is then used in
        // the redirect address.
        const TLocalPort held(true);
        UseLoopbackRedirect(QStringLiteral("http://localhost:%1/").arg(held.port));
        SelectBusiness(true);
        QString access;
        QString refresh;
        OnModal<TMTDVAT_OAuthDialog>(this, [this, &held](TMTDVAT_OAuthDialog& window) {
            QCOMPARE(Child<QLabel>(window, "LoopbackLabel").text(),
                     QStringLiteral("Port %1 is in use by another program: please paste the code.")
                         .arg(held.port));
            // The listener did not start, so only pasting can grant.
            QVERIFY(!window.BrowserGrant().Listening());
            GrantWithThePagesCode(window);
            if (window.isVisible())
                window.reject();
        });
        QVERIFY(GrantAuthority(TestSession(), access, refresh));
        QVERIFY(!access.isEmpty());
        QVERIFY(prompts->prompts.isEmpty());
    }

    // The listener ends with the window and when its time is up.
    void theListenerEndsWithTheWindowAndItsTime()
    {
        UseTestSandbox();
        TMTDVAT_OAuthDialog window(TestSession());
        window.show();
        // Showing the window opens the listener.
        QVERIFY(Reachable(LoopbackPort()));
        // With a 1 ms limit, the listener started by "Open Page Again" gives up almost at once.
        window.BrowserGrant().SetTimeout(std::chrono::milliseconds(1));
        QTest::mouseClick(&Child<QPushButton>(window, "ButtonOpenPage"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !window.BrowserGrant().Listening(); }));
        QCOMPARE(Child<QLabel>(window, "LoopbackLabel").text(),
                 QStringLiteral(
                     "Quillon no longer waits for your browser. Press \"Open Page Again\" to try again."));
        // After the timeout the port no longer takes connections.
        QVERIFY(!Reachable(LoopbackPort()));

        // Ten minutes outlasts the test, so it is the window's closing that ends this listener.
        window.BrowserGrant().SetTimeout(std::chrono::minutes(10));
        QTest::mouseClick(&Child<QPushButton>(window, "ButtonOpenPage"), Qt::LeftButton);
        QVERIFY(Reachable(LoopbackPort()));
        // Rejecting the window closes the listener.
        window.reject();
        QVERIFY(!Reachable(LoopbackPort()));
    }

    void learnMoreOpensTheArticle()
    {
        TMTDVAT_OAuthDialog window(TestSession());
        window.show();
        QTest::mouseClick(&Child<QPushButton>(window, "ButtonLearnMore"), Qt::LeftButton);
        // Two pages: the authorisation page opened when the window was shown, then the article.
        QCOMPARE(prompts->opened.size(), 2);
        // The article's address is the vendor site URL from the config followed by the article
        // path.
        QCOMPARE(prompts->opened.last(), TestSession().Config().Value(TConfigKey::VendorSiteUrl) +
                                             QStringLiteral("/support/knowledgebase-article?id=98"));
        QVERIFY(window.isVisible());
    }
};

QUILLON_QTEST_MAIN(OAuthDialogTest)
#include "OAuthDialogTest.moc"
