// The grant window's request for authority without the window: out-of-band as before without a
// loopback redirect; with one, a listener, a fresh state and verifier per request, and the code
// of a pasted return address for a browser that could not reach the program.

#include "hmrc/BrowserGrant.h"

#include "hmrc/Pkce.h"
#include "support/QStringPrinting.h"
#include "support/TestEnvironment.h"

#include <QTcpServer>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Listens on port 0 so the system picks a free loopback port, then releases it when the probe is
// destroyed, so the grant can bind it.
int FreePort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

} // namespace

// Without LoopbackRedirectUri, Begin gives the plain out-of-band address, nothing listens, no
// verifier is made, and pasted text is passed through unchanged.
TEST(BrowserGrant, WithoutALoopbackRedirectNothingChanges)
{
    const TTestConfig config("[HMRC]\nClientId=Prod-Client\n");
    TBrowserGrant grant(TestSession());
    EXPECT_FALSE(grant.LoopbackConfigured());
    EXPECT_EQ(grant.Begin(), AuthorisationPageAddress(TestSession()));
    EXPECT_FALSE(grant.Listening());
    EXPECT_EQ(grant.StatusText(), QString());
    EXPECT_EQ(grant.Request().redirectUri, OAuthRedirectUri);
    EXPECT_TRUE(grant.Request().verifier.isEmpty());
    const QString pasted = QStringLiteral("http://localhost:1/?code=c&state=s");
    EXPECT_EQ(grant.PastedCode(pasted), pasted);
}

TEST(BrowserGrant, EachRequestListensWithAFreshStateAndVerifierAndTakesAPastedReturnAddress)
{
    const int port = FreePort();
    const TTestConfig config("[HMRC]\nClientId=Prod-Client\nLoopbackRedirectUri=http://localhost:" +
                             QByteArray::number(port) + "/\n");
    TBrowserGrant grant(TestSession());
    ASSERT_TRUE(grant.LoopbackConfigured());
    // Begin builds the page address and starts the listener on the configured port.
    const QUrlQuery first(QUrl(grant.Begin()));
    ASSERT_TRUE(grant.Listening());
    const TAuthorisationRequest request = grant.Request();
    EXPECT_EQ(request.redirectUri, QStringLiteral("http://localhost:%1/").arg(port));
    EXPECT_EQ(first.queryItemValue(QStringLiteral("state")), request.state);
    EXPECT_EQ(first.queryItemValue(QStringLiteral("code_challenge")), PkceChallenge(request.verifier));
    EXPECT_EQ(first.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    // Only the challenge leaves the program; the verifier is kept for the code exchange.
    EXPECT_FALSE(first.hasQueryItem(QStringLiteral("code_verifier")));

    const QString back =
        QStringLiteral("http://localhost:%1/?code=c0de&state=%2").arg(port).arg(request.state);
    const struct
    {
        QString pasted;
        QString code;
    } cases[] = {
        {QStringLiteral(" c0de "), QStringLiteral(" c0de ")}, // a code is sent as pasted
        {back, QStringLiteral("c0de")},
        {QStringLiteral("  ") + back + QStringLiteral("\n"), QStringLiteral("c0de")},
        {QStringLiteral("http://localhost:%1/?code=c0de&state=other").arg(port), {}},
        {QStringLiteral("http://localhost:%1/?code=c0de&state=%2").arg(port + 1).arg(request.state), {}},
        {QStringLiteral("http://example.com:%1/?code=c0de&state=%2").arg(port).arg(request.state), {}},
        {QStringLiteral("http://localhost:%1/?state=%2").arg(port).arg(request.state), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        // A null expected code means the pasted text is returned as is. A return address gives its
        // code only when host, port and state match this request; surrounding whitespace is
        // trimmed from an address, but a bare code is kept with its spaces.
        EXPECT_EQ(grant.PastedCode(c.pasted), c.code.isNull() ? c.pasted : c.code);
    }

    // A second Begin keeps listening but draws a new state and verifier, so a code from the first
    // request no longer matches.
    grant.Begin();
    EXPECT_TRUE(grant.Listening());
    EXPECT_NE(grant.Request().state, request.state);
    EXPECT_NE(grant.Request().verifier, request.verifier);
    // End closes the listener.
    grant.End();
    EXPECT_FALSE(grant.Listening());
}
