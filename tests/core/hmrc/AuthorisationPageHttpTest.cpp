// The authorisation page address the program hands to the browser, opened against the in-process
// sandbox as a person would; the program then exchanges the code it gives.

#include "HmrcSandboxTest.h"
#include "SandboxServer.h"
#include "app/Global.h"
#include "hmrc/AuthorisationPage.h"
#include "hmrc/GrantAuthority.h"
#include "support/SandboxSignIn.h"

TEST(AuthorisationPageHttp, TheBrowserSignsInOnPlainHttpAndTheProgramsExchangeOfTheCodeSucceeds)
{
    const auto& user = TestSandbox().TestUser();
    StartWithOneBusiness(QString::fromStdString(user.vrn));
    TestSession().SetCommandLine({QStringLiteral("-sandbox")});
    const QString page = AuthorisationPageAddress(TestSession());
    EXPECT_TRUE(page.startsWith(QString::fromStdString(TestSandbox().SignInBaseUrl()) +
                                QStringLiteral("/oauth/authorize?")))
        << page.toStdString();

    const QString code =
        SandboxSignIn(page, QString::fromStdString(user.userId), QString::fromStdString(user.password));
    EXPECT_FALSE(code.isEmpty()) << "the sandbox refused the client id, scope or redirect of "
                                 << page.toStdString();
    // The plain HTTP port has no token endpoint: a grant proves the exchange went over HTTPS.
    TScriptedPrompts prompts;
    QString access, refresh;
    EXPECT_EQ(RequestGrant(TestSession(), code, access, refresh), TGrantResult::Granted)
        << PromptKinds(prompts).join(' ').toStdString();
    EXPECT_TRUE(prompts.prompts.isEmpty());
    TestSession().SetCommandLine({});
}
