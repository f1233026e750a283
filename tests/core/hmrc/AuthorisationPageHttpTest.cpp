// The authorisation page address the program hands to the browser, opened against the in-process
// sandbox as a person would; the code it gives is then exchanged by the program over HTTPS.

#include "SandboxServer.h"
#include "app/Global.h"
#include "hmrc/AuthorisationPage.h"
#include "hmrc/MTDVAT.h"
#include "hmrc/Tokens.h"
#include "support/SandboxSignIn.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

TEST(AuthorisationPageHttp, TheSandboxsPlainHttpPageTakesTheProgramsAddressAndItsCodeServesOverHttps)
{
    UseTestSandbox();
    FreshDataFolder();
    SetCommandLine({QStringLiteral("-sandbox")});
    const QString page = AuthorisationPageAddress();
    EXPECT_TRUE(page.startsWith(QString::fromStdString(TestSandbox().SignInBaseUrl()) +
                                QStringLiteral("/oauth/authorize?")))
        << page.toStdString();

    const auto& user = TestSandbox().TestUser();
    const QString code =
        SandboxSignIn(page, QString::fromStdString(user.userId), QString::fromStdString(user.password));
    ASSERT_FALSE(code.isEmpty()) << "the sandbox refused the client id, scope or redirect of "
                                 << page.toStdString();

    TMTDVAT mtd;
    mtd.SetTarget(TRESTRequestMethod::Post, QStringLiteral("/oauth/token"));
    mtd.RESTRequest.addParameter(QStringLiteral("client_id"), GetClientId());
    mtd.RESTRequest.addParameter(QStringLiteral("client_secret"), GetClientSecret());
    mtd.RESTRequest.addParameter(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    mtd.RESTRequest.addParameter(QStringLiteral("redirect_uri"), OAuthRedirectUri);
    mtd.RESTRequest.addParameter(QStringLiteral("code"), code);
    mtd.Execute();
    SetCommandLine({});
    EXPECT_TRUE(mtd.RESTClient.baseUrl.startsWith(QStringLiteral("https://")))
        << mtd.RESTClient.baseUrl.toStdString();
    EXPECT_EQ(mtd.StatusCode(), 200) << mtd.Content().toStdString();
    EXPECT_FALSE(mtd.BodyValue(QStringLiteral("refresh_token")).isEmpty()) << mtd.Content().toStdString();
}
