// The authorisation page address the program hands to the browser, opened against the in-process
// sandbox as a person would; the program then exchanges the code it gives.

#include "HmrcSandboxTest.h"
#include "SandboxServer.h"
#include "app/Global.h"
#include "hmrc/AuthorisationPage.h"
#include "hmrc/GrantAuthority.h"
#include "hmrc/Pkce.h"
#include "support/SandboxSignIn.h"

#include <QUrlQuery>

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

// The loopback redirect the sandbox registered, with PKCE: the code the redirect carries is
// exchanged with that redirect and the verifier; HMRC refuses it with any other verifier.
TEST(AuthorisationPageHttp, ALoopbackCodeIsExchangedWithItsRedirectAndVerifierOnly)
{
    const auto& user = TestSandbox().TestUser();
    StartWithOneBusiness(QString::fromStdString(user.vrn));
    TestSession().SetCommandLine({QStringLiteral("-sandbox")});
    TAuthorisationRequest request;
    request.redirectUri = QString::fromStdString(TestSandbox().LoopbackRedirectUri());
    request.state = NewOAuthState();
    request.verifier = NewPkceVerifier();
    const auto signIn = [&] {
        const TSignInAnswer answer =
            SandboxSignInAnswer(AuthorisationPageAddress(TestSession(), request),
                                QString::fromStdString(user.userId), QString::fromStdString(user.password));
        EXPECT_EQ(answer.status, 303);
        const QUrlQuery back{QUrl(answer.location)};
        EXPECT_EQ(back.queryItemValue(QStringLiteral("state")), request.state);
        return back.queryItemValue(QStringLiteral("code"));
    };

    TScriptedPrompts prompts;
    QString access, refresh;
    TAuthorisationRequest wrong = request;
    wrong.verifier = NewPkceVerifier();
    EXPECT_EQ(RequestGrant(TestSession(), signIn(), access, refresh, wrong), TGrantResult::StayOpen);
    EXPECT_EQ(PromptKinds(prompts), QStringList{QStringLiteral("unhandledError")});
    EXPECT_TRUE(access.isEmpty());

    TestSandboxService().ClearRequests();
    EXPECT_EQ(RequestGrant(TestSession(), signIn(), access, refresh, request), TGrantResult::Granted);
    EXPECT_FALSE(access.isEmpty());
    const std::vector<sandbox::TRecordedRequest> token = RequestsAtHmrc("/oauth/token");
    ASSERT_EQ(token.size(), 1u);
    const QUrlQuery sent(QString::fromStdString(token[0].body));
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), request.redirectUri);
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("code_verifier"), QUrl::FullyDecoded), request.verifier);
    TestSession().SetCommandLine({});
}
