/*
 * Builds and checks the address of the HMRC sign-in page from the configuration and the command
 * line: which client id and base it names, which configured page bases and loopback redirects it
 * accepts, and how a loopback request adds its state and PKCE challenge. Each case writes a small
 * configuration through TTestConfig, sets the command line where it matters, and compares the
 * whole address or URL as one string.
 */
#include "hmrc/AuthorisationPage.h"

#include "app/Global.h"
#include "support/QStringPrinting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// One address case: the switches given, an optional AuthorisationPageUrl line, and the base
// expected in front of "/oauth/authorize".
struct TPageCase
{
    QStringList commandLine;
    QByteArray pageUrl; // the configured AuthorisationPageUrl; empty: not in the file
    QString base;       // expected in front of the path
};

} // namespace

TEST(AuthorisationPage, AddressNamesTheClientOfTheModeAndOnlyAcceptsSafePageBases)
{
    const QString production = QStringLiteral("https://api.service.hmrc.gov.uk");
    const QString sandbox = QStringLiteral("https://test-api.service.hmrc.gov.uk");
    const QStringList sandboxMode = {QStringLiteral("-sandbox")};
    const TPageCase cases[] = {
        {{}, {}, production},
        {sandboxMode, {}, sandbox},
        // The relay carries the program's requests, never the user's browser.
        {{QStringLiteral("-sandbox"), QStringLiteral("-ss")}, {}, sandbox},
        {sandboxMode, "http://127.0.0.1:8123", QStringLiteral("http://127.0.0.1:8123")},
        {{}, "http://LocalHost:8123/", QStringLiteral("http://localhost:8123")},
        {sandboxMode, "http://[::1]:8123", QStringLiteral("http://[::1]:8123")},
        {sandboxMode, "https://sign-in.example.com/hmrc", QStringLiteral("https://sign-in.example.com/hmrc")},
        // Plain HTTP to another machine, or a loopback look-alike, falls back to HMRC's own page.
        {sandboxMode, "http://sign-in.example.com", sandbox},
        {{}, "http://127.0.0.1.example.com:8123", production},
        {sandboxMode, "http://127.0.0.1@example.com", sandbox},
        {sandboxMode, "http://localhost.example.com", sandbox},
        {sandboxMode, "ftp://127.0.0.1", sandbox},
        {sandboxMode, "http://127.0.0.1:8123/?next=x", sandbox},
        {sandboxMode, "127.0.0.1:8123", sandbox},
    };
    for (const TPageCase& c : cases) {
        SCOPED_TRACE(c.commandLine.join(QLatin1Char(' ')).toStdString() + " " + c.pageUrl.toStdString());
        // Two distinct client ids, so each expected address shows which one the mode picked.
        QByteArray file = "[HMRC]\nClientId=Prod-Client\nSandboxClientId=Sandbox-Client\n";
        if (!c.pageUrl.isEmpty())
            file += "AuthorisationPageUrl=" + c.pageUrl + "\n";
        // The configuration lasts for this iteration only, so no case sees another's
        // AuthorisationPageUrl.
        const TTestConfig config(file);
        TestSession().SetCommandLine(c.commandLine);
        // Every non-empty command line here holds -sandbox, so the sandbox client is expected
        // whenever one is set.
        const QString client =
            c.commandLine.isEmpty() ? QStringLiteral("Prod-Client") : QStringLiteral("Sandbox-Client");
        // The redirect is the out-of-band URN and the scope is percent-encoded, both the same in
        // every mode.
        EXPECT_EQ(
            AuthorisationPageAddress(TestSession()),
            c.base + QStringLiteral("/oauth/authorize?response_type=code&client_id=") + client +
                QStringLiteral(
                    "&scope=read%3Avat%20write%3Avat&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob"));
    }
    // Leaves the session in production mode for the tests that follow.
    TestSession().SetCommandLine({});
}

// Taken only when the scheme is http, the host is exactly localhost and a port is given; a path is
// allowed, but user info, a query or a fragment is not. Anything else gives an empty QUrl.
TEST(AuthorisationPage, OnlyAnHttpLocalhostRedirectWithAPortIsListenedFor)
{
    const struct
    {
        QByteArray configured; // empty: not in the file
        bool taken;
    } cases[] = {
        {"http://localhost:45678/", true},
        {"http://localhost:45678", true},
        {"http://localhost:45678/callback", true},
        {"", false},
        {"http://localhost/", false},       // no port to listen on
        {"http://127.0.0.1:45678/", false}, // HMRC takes no IP address
        {"http://[::1]:45678/", false},
        {"https://localhost:45678/", false}, // the listener speaks plain HTTP
        {"http://localhost.example.com:45678/", false},
        {"http://user@localhost:45678/", false},
        {"http://localhost:45678/?x=1", false},
        {"http://localhost:45678/#x", false},
        {"urn:ietf:wg:oauth:2.0:oob", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured.toStdString());
        QByteArray file = "[HMRC]\nClientId=Prod-Client\n";
        if (!c.configured.isEmpty())
            file += "LoopbackRedirectUri=" + c.configured + "\n";
        const TTestConfig config(file);
        EXPECT_EQ(LoopbackRedirectUri(TestSession()),
                  c.taken ? QUrl(QString::fromLatin1(c.configured)) : QUrl());
    }
}

TEST(AuthorisationPage, ALoopbackRequestCarriesItsRedirectStateAndS256Challenge)
{
    // No switch is set here, so the production base and ClientId are expected.
    const TTestConfig config("[HMRC]\nClientId=Prod-Client\n");
    TAuthorisationRequest request;
    request.redirectUri = QStringLiteral("http://localhost:45678/");
    request.state = QStringLiteral("st-ate_1");
    request.verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    // The loopback request adds its percent-encoded redirect, its state as given, and the
    // challenge derived from the verifier with method S256.
    EXPECT_EQ(
        AuthorisationPageAddress(TestSession(), request),
        QStringLiteral("https://api.service.hmrc.gov.uk/oauth/authorize?response_type=code&client_id="
                       "Prod-Client&scope=read%3Avat%20write%3Avat&redirect_uri=http%3A%2F%2Flocalhost%"
                       "3A45678%2F&state=st-ate_1&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-"
                       "cM&code_challenge_method=S256"));
}
