// The grant window against the in-process sandbox: the page it opens is signed in on as a person
// would, and the code comes back through the clipboard and "Paste Code".
#include "gui/hmrc/OAuthDialog.h"

#include "SandboxServer.h"
#include "app/Config.h"
#include "app/Global.h"
#include "hmrc/AuthorisationPage.h"
#include "records/ClientIO.h"
#include "support/ModalWindows.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/SandboxSignIn.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class OAuthDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TScriptedPrompts> prompts;

    // A selected business: the test organisation itself, or one it may not act for.
    static void SelectBusiness(bool testOrganisation)
    {
        TJSON_Client business;
        business.SearchRef = QStringLiteral("Test Business");
        business.Vrn = testOrganisation ? QString::fromStdString(TestSandbox().TestUser().vrn)
                                        : QStringLiteral("999999973");
        TestSession().Store().SetClientIndex(TestSession().Store().AddClient(business));
    }

    // Signs in on the page the window opened last and pastes the code into it.
    void PasteCodeFromPage(TMTDVAT_OAuthDialog& window)
    {
        QVERIFY(!prompts->opened.isEmpty());
        const auto& user = TestSandbox().TestUser();
        const QString code = SandboxSignIn(prompts->opened.last(), QString::fromStdString(user.userId),
                                           QString::fromStdString(user.password));
        QVERIFY(!code.isEmpty());
        QGuiApplication::clipboard()->setText(code);
        QTest::mouseClick(&Child<QPushButton>(window, "CodePaste"), Qt::LeftButton);
        QCOMPARE(Child<QLineEdit>(window, "CodeEdit").text(), code);
    }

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
    void cleanupTestCase() { TestSession().SetCommandLine({}); }
    void init()
    {
        ResetProgramState();
        // The sandbox's own credentials, which its sign-in page accepts.
        TestSession().SetCommandLine({QStringLiteral("/SANDBOX")});
        prompts = std::make_unique<TScriptedPrompts>();
    }
    void cleanup() { prompts.reset(); }

    void grantsFromStartToFinish()
    {
        SelectBusiness(true);
        QString access = QStringLiteral("untouched");
        QString refresh = QStringLiteral("untouched");
        OnModal<TMTDVAT_OAuthDialog>(this, [this](TMTDVAT_OAuthDialog& window) {
            GrantWithThePagesCode(window);
            if (window.isVisible())
                window.reject(); // the grant did not close it: end the window's loop
        });
        QVERIFY(GrantAuthority(TestSession(), access, refresh));
        QVERIFY(prompts->prompts.isEmpty());
        QVERIFY(!access.isEmpty() && access != QLatin1String("untouched"));
        QVERIFY(!refresh.isEmpty() && refresh != QLatin1String("untouched"));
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
        QVERIFY(!GrantAuthority(TestSession(), access, refresh));
        QCOMPARE(access, QStringLiteral("untouched"));
        QCOMPARE(refresh, QStringLiteral("untouched"));
    }

    void theCodeCannotBeTyped()
    {
        TMTDVAT_OAuthDialog window(TestSession());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Child<QLineEdit>(window, "CodeEdit").setFocus();
        QTest::keyClicks(&Child<QLineEdit>(window, "CodeEdit"), QStringLiteral("typed"));
        QCOMPARE(Child<QLineEdit>(window, "CodeEdit").text(), QString());
        QVERIFY(!Child<QPushButton>(window, "ButtonGrantAuthority").isEnabled());

        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::mouseClick(&Child<QPushButton>(window, "CodePaste"), Qt::LeftButton);
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_Delete),
                                         QKeySequence(QKeySequence::Paste), QKeySequence(QKeySequence::Cut),
                                         QKeySequence(QKeySequence::Undo), QKeySequence(Qt::Key_X)})
            QTest::keySequence(&Child<QLineEdit>(window, "CodeEdit"), keys);
        QCOMPARE(Child<QLineEdit>(window, "CodeEdit").text(), QStringLiteral("pasted"));
        QCOMPARE(Child<QLineEdit>(window, "CodeEdit").contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(!Child<QLineEdit>(window, "CodeEdit").acceptDrops());
        QVERIFY(window.isVisible());
    }

    void grantAuthorityNeedsAPastedCode_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("enabled");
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
        prompts->answers = {answer};
        QTest::mouseClick(&Child<QPushButton>(window, "ButtonGrantAuthority"), Qt::LeftButton);
        QCOMPARE(prompts->prompts.size(), 1);
        QCOMPARE(prompts->prompts[0].kind, QStringLiteral("authorisationFailed"));
        QCOMPARE(prompts->opened.size(), pagesOpened);
        QCOMPARE(prompts->opened.last(), AuthorisationPageAddress(TestSession()));
        QCOMPARE(window.isVisible(), stillOpen);
        if (stillOpen) {
            QCOMPARE(Child<QLineEdit>(window, "CodeEdit").text(), QString());
        } else {
            QCOMPARE(window.result(), int(QDialog::Rejected));
        }
    }

    void learnMoreOpensTheArticle()
    {
        TMTDVAT_OAuthDialog window(TestSession());
        window.show();
        QTest::mouseClick(&Child<QPushButton>(window, "ButtonLearnMore"), Qt::LeftButton);
        QCOMPARE(prompts->opened.size(), 2);
        QCOMPARE(prompts->opened.last(), TestSession().Config().Value(TConfigKey::VendorSiteUrl) +
                                             QStringLiteral("/support/knowledgebase-article?id=98"));
        QVERIFY(window.isVisible());
    }
};

QUILLON_QTEST_MAIN(OAuthDialogTest)
#include "OAuthDialogTest.moc"
