/*
 * Exercises the sandbox's OAuth endpoints from end to end: the authorisation page (GET shows it,
 * POST signs in, grants or denies), the token endpoint for the authorization_code, refresh_token
 * and client_credentials grants, S256 code challenges, redirect URI matching, and redirect URI
 * registration through the control API. The fixture's static helpers build each form body.
 * SignInForCode posts a grant and takes the code from the out-of-band answer page, ExchangeCode
 * and Refresh send it on through Token, and ExpectOAuthError checks the status and both error
 * fields. Tests that move the sandbox clock move it back by the same amount before they check
 * anything. The error tables rely on the server reporting only the first fault, in a fixed order.
 */
#include "SandboxTestSupport.h"
#include "support/SandboxSignIn.h"

#include <QCryptographicHash>
#include <regex>

namespace {

// Fixture whose helpers are all static, so lambdas and case tables inside the tests can call them
// without capturing anything.
class OAuthTest : public SandboxTest
{
protected:
    // RFC 7636 Appendix B, as HMRC's authorise example uses it.
    static constexpr const char* kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
    static constexpr const char* kChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

    // The sandbox application's id from the service credentials; Secret reads the matching secret
    // from the same place.
    static std::string ClientId() { return Service().Credentials().sandboxClientId; }
    static std::string Loopback() { return Server().LoopbackRedirectUri(); }
    // Form-encodes a whole URI so that its ':', '/' and '?' travel as a single parameter value.
    static std::string Encoded(const std::string& text) { return sandbox::FormEncode(text); }
    static std::string Secret() { return Service().Credentials().sandboxClientSecret; }

    static std::string AuthorizeQuery()
    {
        // Asks for both VAT scopes with the out-of-band redirect URI already percent-encoded, so a
        // grant answers with a page rather than a redirect; SignInForCode depends on that page.
        return "response_type=code&client_id=" + ClientId() +
               "&scope=read%3Avat%20write%3Avat&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob";
    }

    // Signs in on the authorisation page as the sandbox's test organisation; the code from the
    // answer page's title.
    static std::string SignInForCode(const std::string& extra = {})
    {
        const auto& user = Server().TestUser();
        // extra goes after decision=grant, so callers can add agentFor or code_challenge
        // parameters to the same post.
        const THttpResult page =
            PostForm("/oauth/authorize", AuthorizeQuery() + "&userId=" + user.userId +
                                             "&password=" + user.password + "&decision=grant" + extra);
        std::smatch match;
        // Gives an empty string when the status isn't 200 or the title holds no lowercase hex
        // code, which is why callers check code.empty() before using it.
        if (page.status != 200 ||
            !std::regex_search(page.body, match, std::regex("<title>Success code=([0-9a-f]+)</title>")))
            return {};
        // In a field to select and copy, and not kept in the browser's cache.
        EXPECT_NE(page.body.find("<input type=\"text\" id=\"code\" readonly spellcheck=\"false\" value=\"" +
                                 match[1].str() + "\">"),
                  std::string::npos);
        // A cached copy of the page would keep a usable code in the browser, so the header must be
        // exactly no-store.
        EXPECT_EQ(page.header("Cache-Control"), "no-store");
        return match[1];
    }

    static THttpResult Token(const std::string& form)
    {
        // Every token request sends the versioned JSON Accept header, and callers parse both good
        // and error answers as JSON.
        return PostForm("/oauth/token", form, {"Accept: application/vnd.hmrc.1.0+json"});
    }

    static THttpResult ExchangeCode(const std::string& code)
    {
        // The redirect URI must equal the one in AuthorizeQuery or the server answers redirect_uri
        // is invalid. Because code comes last, callers can append a code_verifier by passing it
        // inside code.
        return Token(
            "client_secret=" + Secret() + "&client_id=" + ClientId() +
            "&grant_type=authorization_code&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob&code=" + code);
    }

    static THttpResult Refresh(const std::string& refreshToken)
    {
        // The scope uses '+' for the space where AuthorizeQuery uses %20; in form encoding both
        // decode to a space.
        return Token("client_id=" + ClientId() + "&client_secret=" + Secret() +
                     "&grant_type=refresh_token&refresh_token=" + refreshToken +
                     "&scope=read%3Avat+write%3Avat");
    }

    // The raw body is streamed into each failure message, so a mismatch shows the whole answer
    // rather than only the field that differed.
    static void ExpectOAuthError(const THttpResult& result, long status, const std::string& error,
                                 const std::string& description)
    {
        EXPECT_EQ(result.status, status) << result.body;
        const sandbox::TJson body = result.json();
        EXPECT_EQ(body.str("error"), error) << result.body;
        EXPECT_EQ(body.str("error_description"), description) << result.body;
    }
};

// Each bad query is tried both on the GET that shows the page and on the POST that the page's form
// sends.
TEST_F(OAuthTest, AuthorisationPageChecksItsParameters)
{
    const std::string id = ClientId();
    // Already percent-encoded, so it can be joined straight into queries without passing through
    // Encoded.
    const std::string oob = "redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob";
    const std::string base = "response_type=code&client_id=" + id + "&scope=read%3Avat&" + oob;
    struct TCase
    {
        std::string query, error, description;
    };
    // The first block breaks one parameter of an otherwise good request. The later rows hold
    // several faults and expect only the earliest one. For example,
    // "client_id=nobody&client_secret=x" also lacks response_type, scope and redirect_uri, yet the
    // answer is "client_id is invalid".
    const TCase cases[] = {
        {"response_type=code&scope=read%3Avat&" + oob, "invalid_request", "client_id is required"},
        {"response_type=code&client_id=nobody&scope=read%3Avat&" + oob, "invalid_request",
         "client_id is invalid"},
        {"response_type=code&client_id=" + id + "&client_secret=x&scope=read%3Avat&" + oob, "invalid_request",
         "client_secret should NOT be present"},
        {"response_type=code&client_id=" + id + "&scope=read%3Avat", "invalid_request",
         "redirect_uri is required"},
        {"response_type=code&client_id=" + id + "&scope=read%3Avat&redirect_uri=https%3A%2F%2Fevil.example",
         "invalid_request", "redirect_uri is invalid"},
        {"client_id=" + id + "&scope=read%3Avat&" + oob, "invalid_request", "response_type is required"},
        {"response_type=token&client_id=" + id + "&scope=read%3Avat&" + oob, "unsupported_response_type",
         "response_type must be 'code'"},
        {"response_type=code&client_id=" + id + "&" + oob, "invalid_request", "scope is required"},
        {"response_type=code&client_id=" + id + "&scope=read%3Aemployment&" + oob, "invalid_scope",
         "scope is invalid"},
        {base + "&code_challenge=&code_challenge_method=S256", "invalid_request",
         "code_challenge if present, cannot be empty"},
        {base + "&code_challenge=" + kChallenge + "&code_challenge_method=plain", "invalid_request",
         "code_challenge_method, if present, must be S256"},
        {base + "&code_challenge=" + kChallenge + "&code_challenge_method=", "invalid_request",
         "code_challenge_method, if present, must be S256"},
        {base + "&code_challenge=" + kChallenge, "invalid_request",
         "code_challenge_method should be present when code_challenge is present"},
        {base + "&code_challenge_method=S256", "invalid_request",
         "code_challenge should be present when code_challenge_method is present"},
        // Each row names the first of its faults, in HMRC's order.
        {"client_id=nobody&client_secret=x", "invalid_request", "client_id is invalid"},
        {"client_id=" + id + "&client_secret=x&redirect_uri=http%3A%2F%2F127.0.0.1%3A1%2F", "invalid_request",
         "redirect_uri is invalid"},
        {"response_type=token&client_id=" + id + "&client_secret=x&" + oob, "unsupported_response_type",
         "response_type must be 'code'"},
        {base + "&client_secret=x&code_challenge=", "invalid_request", "client_secret should NOT be present"},
        {"response_type=code&client_id=" + id + "&scope=read%3Avat&" + oob + "&code_challenge_method=S256" +
             "&code_challenge=",
         "invalid_request", "code_challenge if present, cannot be empty"},
    };
    for (const TCase& c : cases) {
        // Labels any failure with the query being tried, because one loop runs every row.
        SCOPED_TRACE(c.query);
        // The page itself reports parameter errors as a 400 with an OAuth JSON body, not as HTML.
        ExpectOAuthError(Get("/oauth/authorize?" + c.query), 400, c.error, c.description);
        // The form the page posts is checked alike, before any sign-in or denial.
        ExpectOAuthError(PostForm("/oauth/authorize", c.query + "&decision=deny"), 400, c.error,
                         c.description);
    }

    // With every parameter good, the same GET shows the authority page.
    const THttpResult page = Get("/oauth/authorize?" + AuthorizeQuery());
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<title>Authority to interact with HMRC on your behalf</title>"),
              std::string::npos);
}

// The sign-in page is also served on a plain HTTP base URL, and every other path gives 404 there.
TEST_F(OAuthTest, PlainHttpPortServesTheSignInPageWhoseCodeTheTokenEndpointTakes)
{
    const auto& user = Server().TestUser();
    const std::string page = Server().SignInBaseUrl() + "/oauth/authorize?" + AuthorizeQuery();
    // rfind with position 0 matches only at the start, so this asserts that the sign-in base URL
    // is plain HTTP on 127.0.0.1.
    ASSERT_EQ(page.rfind("http://127.0.0.1:", 0), 0u);

    // The page tells a person whom to sign in as.
    THttpRequest get;
    get.url = page;
    const THttpResult shown = Send(get);
    EXPECT_EQ(shown.status, 200);
    // The test user's id and password must appear in their own dd elements so that a person can
    // read them off the page.
    EXPECT_NE(shown.body.find("<dd id=\"test-user-id\">" + user.userId + "</dd>"), std::string::npos);
    EXPECT_NE(shown.body.find("<dd id=\"test-user-password\">" + user.password + "</dd>"), std::string::npos);

    // Converts to and from QString around SandboxSignIn and passes the server's CA path. The
    // wrong-password call below expects an empty string back.
    const auto signIn = [&](const std::string& address, const std::string& password) {
        return SandboxSignIn(QString::fromStdString(address), QString::fromStdString(user.userId),
                             QString::fromStdString(password), {}, QString::fromStdString(Server().CaPath()))
            .toStdString();
    };
    const std::string code = signIn(page, user.password);
    ASSERT_FALSE(code.empty());
    // A code issued through the plain HTTP page must be accepted by the token endpoint on the
    // HTTPS port.
    EXPECT_EQ(ExchangeCode(code).status, 200) << "a code from the HTTP page is good on the HTTPS port";
    EXPECT_EQ(signIn(page, "not-it"), "");
    // The same sign-in on the HTTPS port.
    EXPECT_EQ(ExchangeCode(signIn(Url("/oauth/authorize?" + AuthorizeQuery()), user.password)).status, 200);

    // Nothing else of the sandbox answers without TLS.
    const std::pair<std::string, std::string> others[] = {
        {"GET", "/"},
        {"POST", "/oauth/token"},
        {"GET", "/oauth/authorize/x"},
        {"PUT", "/oauth/authorize"},
        {"GET", "/__control/requests"},
        {"POST", "/__control/reset"},
        {"GET", "/organisations/vat/" + user.vrn + "/obligations"},
        {"POST", "/relay/mtd?url=" + Url("/oauth/token")},
        {"POST", "/ws/svc/now"},
        {"GET", "/favicon.ico"},
    };
    // Paths that work over HTTPS, such as /oauth/token and the control endpoints, must still give
    // 404 on the plain port.
    for (const auto& [method, path] : others) {
        SCOPED_TRACE(method + " " + path);
        THttpRequest request;
        request.method = method;
        request.url = Server().SignInBaseUrl() + path;
        // POST and PUT are sent with a body so that each one arrives as an ordinary form request,
        // not a bodiless one.
        request.hasBody = method != "GET";
        EXPECT_EQ(Send(request).status, 404);
    }
}

// Covers the rejection paths of the sign-in post and the two ways a denial is delivered.
TEST_F(OAuthTest, WrongPasswordShowsTheSignInAgainAndDenyGivesNoCode)
{
    const auto& user = Server().TestUser();
    const THttpResult wrong = PostForm("/oauth/authorize", AuthorizeQuery() + "&userId=" + user.userId +
                                                               "&password=not-it&decision=grant");
    EXPECT_EQ(wrong.status, 200);
    EXPECT_NE(wrong.body.find("Enter a valid User ID and password."), std::string::npos);
    // No "code=" anywhere in the page, so a failed sign-in shows nothing that could pass for a
    // code.
    EXPECT_EQ(wrong.body.find("code="), std::string::npos);

    const THttpResult badAgent =
        PostForm("/oauth/authorize", AuthorizeQuery() + "&userId=" + user.userId +
                                         "&password=" + user.password + "&agentFor=12345&decision=grant");
    // agentFor=12345 has five digits, so the digit-count rule rejects it even though the password
    // is right.
    EXPECT_NE(badAgent.body.find("Enter VAT registration numbers of 9 digits."), std::string::npos);

    const THttpResult denied = PostForm("/oauth/authorize", AuthorizeQuery() + "&decision=deny");
    // With the out-of-band URI, a denial is shown on the page as access_denied.
    EXPECT_NE(denied.body.find("access_denied"), std::string::npos);

    // A loopback redirect gets the result in its query.
    const THttpResult redirected =
        PostForm("/oauth/authorize", "response_type=code&client_id=" + ClientId() +
                                         "&scope=read%3Avat&redirect_uri=" + Encoded(Loopback()) +
                                         "&state=s%201&decision=deny");
    // 303 makes the browser follow the Location with a GET. The state comes back as "s%201",
    // encoded as it was sent.
    EXPECT_EQ(redirected.status, 303);
    EXPECT_EQ(redirected.header("Location"),
              Loopback() + "?error=access_denied&error_description=user%"
                           "20denied%20the%20authorization&error_code=USER_DENIED_AUTHORIZATION&"
                           "state=s%201");
}

// A code grant gives four-hour tokens for the signed-in business; the code works once, and an
// agent's grant also covers the client it names.
TEST_F(OAuthTest, CodeGrantGivesFourHourTokensForTheSignedInBusinessOnce)
{
    const std::string code = SignInForCode();
    ASSERT_FALSE(code.empty());
    const THttpResult granted = ExchangeCode(code);
    ASSERT_EQ(granted.status, 200) << granted.body;
    const sandbox::TJson body = granted.json();
    EXPECT_EQ(body.str("token_type"), "bearer");
    // Compared as text: 14400 seconds is 4 × 3600, the four hours in the test's name.
    EXPECT_EQ(body.str("expires_in"), "14400");
    EXPECT_EQ(body.str("scope"), "read:vat write:vat");
    // Only the presence of a refresh token is checked here; RefreshTokensServeOnce... covers what
    // it does.
    EXPECT_FALSE(body.str("refresh_token").empty());

    // The code served once.
    ExpectOAuthError(ExchangeCode(code), 400, "invalid_request", "code is invalid");

    const std::string vrn = Server().TestUser().vrn;
    const std::string access = body.str("access_token");
    const std::string path = "/organisations/vat/" + vrn + "/obligations?status=O";
    EXPECT_EQ(VatGet(path, access).status, 200);
    // Another business's number is not covered by this grant, but by an agent's grant naming it.
    const std::string client = NewVrn();
    const THttpResult other = VatGet("/organisations/vat/" + client + "/obligations?status=O", access);
    EXPECT_EQ(other.status, 403);
    EXPECT_EQ(other.json().str("code"), "CLIENT_OR_AGENT_NOT_AUTHORISED");
    // agentFor names the client's number at sign-in, and the resulting token must reach both that
    // client and the signed-in business.
    const std::string agentCode = SignInForCode("&agentFor=" + client);
    const std::string agentAccess = ExchangeCode(agentCode).json().str("access_token");
    EXPECT_EQ(VatGet("/organisations/vat/" + client + "/obligations?status=O", agentAccess).status, 200);
    EXPECT_EQ(VatGet(path, agentAccess).status, 200);

    // Four hours later the access token is refused as HMRC refuses an expired one.
    Service().AdvanceClock(4 * 3600 + 1);
    const THttpResult expired = VatGet(path, access);
    Service().AdvanceClock(-(4 * 3600 + 1));
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.json().str("code"), "INVALID_CREDENTIALS");
    EXPECT_EQ(expired.header("WWW-Authenticate"), "Bearer realm=\"HMRC API Platform\"");
}

// A refresh gives new tokens, ends the old access token, and the old refresh token is then
// refused; so is the new one once the authority has expired.
TEST_F(OAuthTest, RefreshTokensServeOnceAndEndThePreviousAccessToken)
{
    const std::string vrn = NewVrn();
    // TokensFor supplies a fresh access and refresh token pair for vrn, without going through the
    // sign-in page.
    const sandbox::TTokenPair first = TokensFor(vrn);
    const THttpResult refreshed = Refresh(first.refreshToken);
    ASSERT_EQ(refreshed.status, 200) << refreshed.body;
    const sandbox::TJson body = refreshed.json();
    EXPECT_EQ(body.str("expires_in"), "14400");
    EXPECT_NE(body.str("access_token"), first.accessToken);
    EXPECT_NE(body.str("refresh_token"), first.refreshToken);

    const std::string path = "/organisations/vat/" + vrn + "/obligations?status=O";
    // Once the pair has been refreshed, the earlier access token fails as an invalid credential,
    // not as a missing grant.
    EXPECT_EQ(VatGet(path, first.accessToken).json().str("code"), "INVALID_CREDENTIALS");
    EXPECT_EQ(VatGet(path, body.str("access_token")).status, 200);
    ExpectOAuthError(Refresh(first.refreshToken), 400, "invalid_grant", "refresh_token is invalid");

    // After the authority's 18 months the refresh token no longer works.
    Service().ExpireAuthority();
    ExpectOAuthError(Refresh(body.str("refresh_token")), 400, "invalid_grant", "refresh_token is invalid");
}

// The rows mostly add one correct parameter each, so together the expected messages fix the order
// of checks. They show that redirect_uri is required before code, and that a bad redirect_uri is
// reported ahead of an unknown code (the code=nope row).
TEST_F(OAuthTest, TokenEndpointErrorsComeInHmrcsOrder)
{
    const std::string id = ClientId(), secret = Secret();
    const std::string oob = "&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob";
    struct TCase
    {
        std::string form;
        long status;
        std::string error, description;
    };
    const TCase cases[] = {
        {"client_secret=" + secret + "&grant_type=authorization_code", 400, "invalid_request",
         "client_id is required"},
        {"client_id=" + id + "&grant_type=authorization_code", 400, "invalid_request",
         "client_secret is required"},
        {"client_id=" + id + "&client_secret=wrong&grant_type=authorization_code", 401, "invalid_client",
         "invalid client id or secret"},
        {"client_id=" + id + "&client_secret=" + secret, 400, "invalid_request", "grant_type is required"},
        {"client_id=" + id + "&client_secret=" + secret + "&grant_type=password", 400, "invalid_request",
         "unsupported grant_type"},
        {"client_id=" + id + "&client_secret=" + secret + "&grant_type=authorization_code&code=x", 400,
         "invalid_request", "redirect_uri is required"},
        {"client_id=" + id + "&client_secret=" + secret + "&grant_type=authorization_code" + oob, 400,
         "invalid_request", "code is required for given grant_type"},
        {"client_id=" + id + "&client_secret=" + secret + "&grant_type=authorization_code&code=nope" + oob,
         400, "invalid_request", "code is invalid"},
        {"client_id=" + id + "&client_secret=" + secret +
             "&grant_type=authorization_code&code=nope&redirect_uri=http%3A%2F%2Fevil.example%2F",
         400, "invalid_request", "redirect_uri is invalid"},
        {"client_id=nobody&client_secret=" + secret + "&grant_type=authorization_code", 401, "invalid_client",
         "invalid client id or secret"},
        {"client_id=" + id + "&client_secret=" + secret + "&grant_type=refresh_token", 400, "invalid_request",
         "refresh_token is required"},
        {"client_id=" + id + "&client_secret=" + secret + "&grant_type=refresh_token&refresh_token=nope", 400,
         "invalid_grant", "refresh_token is invalid"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.form);
        ExpectOAuthError(Token(c.form), c.status, c.error, c.description);
    }
}

// Covers codes tied to an S256 challenge: the verifier's presence, length, characters and value
// are each checked, and a code issued without a challenge refuses any verifier.
TEST_F(OAuthTest, CodeIssuedWithAChallengeNeedsTheMatchingVerifier)
{
    // The pair agrees with our own S256 of the verifier.
    EXPECT_EQ(QCryptographicHash::hash(kVerifier, QCryptographicHash::Sha256)
                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                  .toStdString(),
              kChallenge);
    const std::string code =
        SignInForCode(std::string("&code_challenge=") + kChallenge + "&code_challenge_method=S256");
    ASSERT_FALSE(code.empty());
    struct TCase
    {
        std::string extra, error, description;
    };
    // An empty verifier counts as absent. 42 and 129 characters fall outside 43 to 128. 42 'a'
    // plus %2B decodes to 43 characters, within range, so that row fails on the '+' character
    // alone. 43 'a' is well formed but wrong, which gives invalid_grant instead. The last row
    // keeps kVerifier's length but changes its content.
    const TCase cases[] = {
        {"", "invalid_request", "code_verifier is expected when code_challenge was supplied"},
        {"&code_verifier=", "invalid_request", "code_verifier is expected when code_challenge was supplied"},
        {"&code_verifier=" + std::string(42, 'a'), "invalid_request",
         "code_verifier must contain valid characters of length between 43 and 128"},
        {"&code_verifier=" + std::string(129, 'a'), "invalid_request",
         "code_verifier must contain valid characters of length between 43 and 128"},
        {"&code_verifier=" + std::string(42, 'a') + "%2B", "invalid_request",
         "code_verifier must contain valid characters of length between 43 and 128"},
        {"&code_verifier=" + std::string(43, 'a'), "invalid_grant", "code_verifier is invalid"},
        {"&code_verifier=" + std::string(kVerifier).substr(1) + "x", "invalid_grant",
         "code_verifier is invalid"},
    };
    // A refused verifier leaves the code as it was.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.extra);
        // code already carries the code parameter, so each row's verifier is appended after it in
        // the token form.
        ExpectOAuthError(ExchangeCode(code + c.extra), 400, c.error, c.description);
    }
    EXPECT_EQ(ExchangeCode(code + "&code_verifier=" + kVerifier).status, 200);

    // A code issued without a challenge takes no verifier.
    const std::string plain = SignInForCode();
    // A refused verifier leaves this code usable too, since the same code is accepted straight
    // after.
    ExpectOAuthError(ExchangeCode(plain + "&code_verifier=" + kVerifier), 400, "invalid_request",
                     "code_verifier is not expected");
    EXPECT_EQ(ExchangeCode(plain).status, 200);
    // The longest verifier passes the form check.
    const std::string longest(128, '~');
    const std::string longChallenge =
        QCryptographicHash::hash(QByteArray::fromStdString(longest), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();
    const std::string longCode =
        SignInForCode("&code_challenge=" + longChallenge + "&code_challenge_method=S256");
    EXPECT_EQ(ExchangeCode(longCode + "&code_verifier=" + longest).status, 200);
}

// The loopback flow returns the code and the state in a 303 redirect. The token request must
// repeat that redirect URI, and a code works once and only within ten minutes.
TEST_F(OAuthTest, LoopbackRedirectCarriesTheCodeAndStateAndTheCodeServesOnceWithinTenMinutes)
{
    const auto& user = Server().TestUser();
    const std::string authorize = "response_type=code&client_id=" + ClientId() +
                                  "&scope=read%3Avat+write%3Avat&redirect_uri=" + Encoded(Loopback()) +
                                  "&state=xyz%2F1%3D&code_challenge=" + kChallenge +
                                  "&code_challenge_method=S256";
    const THttpResult page = Get("/oauth/authorize?" + authorize);
    ASSERT_EQ(page.status, 200) << page.body;
    // The page keeps what it must post back, and offers to deny.
    EXPECT_NE(page.body.find("name=\"state\" value=\"xyz/1=\""), std::string::npos);
    EXPECT_NE(page.body.find(std::string("name=\"code_challenge\" value=\"") + kChallenge + "\""),
              std::string::npos);
    EXPECT_NE(page.body.find("<button type=\"submit\" name=\"decision\" value=\"deny\">Deny</button>"),
              std::string::npos);

    // Posts the grant and cuts the code out of the Location. For
    // "<loopback>?code=abc&state=xyz%2F1%3D" it returns "abc". It records a failure and returns
    // empty if the prefix or suffix is missing or nothing lies between them.
    const auto grant = [&] {
        const THttpResult granted =
            PostForm("/oauth/authorize",
                     authorize + "&userId=" + user.userId + "&password=" + user.password + "&decision=grant");
        EXPECT_EQ(granted.status, 303) << granted.body;
        const std::string location = granted.header("Location");
        const std::string head = Loopback() + "?code=", tail = "&state=xyz%2F1%3D";
        if (location.rfind(head, 0) != 0 || !location.ends_with(tail) ||
            location.size() <= head.size() + tail.size()) {
            ADD_FAILURE() << location;
            return std::string();
        }
        return location.substr(head.size(), location.size() - head.size() - tail.size());
    };
    // Always sends kVerifier, because authorize carried kChallenge, so every code from grant needs
    // it.
    const auto exchange = [&](const std::string& code, const std::string& redirect) {
        return Token("client_secret=" + Secret() + "&client_id=" + ClientId() +
                     "&grant_type=authorization_code&redirect_uri=" + Encoded(redirect) + "&code=" + code +
                     "&code_verifier=" + kVerifier);
    };

    const std::string code = grant();
    ASSERT_FALSE(code.empty());
    // The token request names the same redirect URI as the authorise request did.
    ExpectOAuthError(exchange(code, "urn:ietf:wg:oauth:2.0:oob"), 400, "invalid_request",
                     "redirect_uri is invalid");
    const THttpResult granted = exchange(code, Loopback());
    ASSERT_EQ(granted.status, 200) << granted.body;
    EXPECT_EQ(
        VatGet("/organisations/vat/" + user.vrn + "/obligations?status=O", granted.json().str("access_token"))
            .status,
        200);
    ExpectOAuthError(exchange(code, Loopback()), 400, "invalid_request", "code is invalid");

    // Ten minutes on the sandbox clock: a code just under it still serves, one just over it does not.
    const std::string fresh = grant(), stale = grant();
    // 600 − 5 = 595 seconds, so fresh is exchanged at 9:55; the +10 below puts stale at 10:05, and
    // −605 then restores the clock before the checks.
    Service().AdvanceClock(10 * 60 - 5);
    const THttpResult inTime = exchange(fresh, Loopback());
    Service().AdvanceClock(10);
    const THttpResult late = exchange(stale, Loopback());
    Service().AdvanceClock(-(10 * 60 + 5));
    EXPECT_EQ(inTime.status, 200) << inTime.body;
    ExpectOAuthError(late, 400, "invalid_request", "code is invalid");

    // Denied: the redirect says so, with the state, and no code.
    const THttpResult denied = PostForm("/oauth/authorize", authorize + "&decision=deny");
    EXPECT_EQ(denied.status, 303);
    EXPECT_EQ(denied.header("Location"),
              Loopback() + "?error=access_denied&error_description=user%20denied%20the%"
                           "20authorization&error_code=USER_DENIED_AUTHORIZATION&state=xyz%2F1%3D");
    // Without a state none is made up.
    const THttpResult stateless = PostForm(
        "/oauth/authorize", std::regex_replace(authorize, std::regex("&state=[^&]*"), "") + "&decision=deny");
    EXPECT_EQ(stateless.header("Location").find("state="), std::string::npos) << stateless.header("Location");
}

// Only exact matches of registered redirect URIs are accepted on either endpoint, and registration
// refuses IP addresses, plain HTTP off localhost, relative URIs, fragments and a sixth URI.
TEST_F(OAuthTest, RedirectUrisMatchARegisteredOneExactlyAndNeverAnIpAddress)
{
    const std::string loopback = Loopback();
    ASSERT_EQ(loopback.rfind("http://localhost:", 0), 0u);
    ASSERT_EQ(loopback.back(), '/');
    const std::string port = loopback.substr(17, loopback.size() - 18);
    // Takes the next port, wrapping 65535 to 1024, so otherPort is a valid port that always
    // differs from port.
    const std::string otherPort = std::to_string(std::stoi(port) == 65535 ? 1024 : std::stoi(port) + 1);
    // Each entry differs from the loopback URI or the out-of-band URN in one respect: trailing
    // slash, port, host spelled as an IP or with a trailing dot, scheme, path, query, or a longer
    // URN.
    const std::string near[] = {
        "http://localhost:" + port,
        "http://localhost:" + otherPort + "/",
        "http://localhost/",
        "http://127.0.0.1:" + port + "/",
        "http://[::1]:" + port + "/",
        "https://localhost:" + port + "/",
        "http://localhost:" + port + "/callback",
        "http://localhost:" + port + "/?x=1",
        "http://localhost.:" + port + "/",
        "urn:ietf:wg:oauth:2.0:oob:other",
    };
    // One out-of-band code serves every row, since each row expects the redirect_uri refusal
    // instead of a result about the code.
    const std::string token = "client_secret=" + Secret() + "&client_id=" + ClientId() +
                              "&grant_type=authorization_code&code=" + SignInForCode();
    for (const std::string& uri : near) {
        SCOPED_TRACE(uri);
        ExpectOAuthError(Get("/oauth/authorize?response_type=code&client_id=" + ClientId() +
                             "&scope=read%3Avat&redirect_uri=" + Encoded(uri)),
                         400, "invalid_request", "redirect_uri is invalid");
        ExpectOAuthError(Token(token + "&redirect_uri=" + Encoded(uri)), 400, "invalid_request",
                         "redirect_uri is invalid");
    }
    // The registered ones, for both applications.
    for (const std::string& client : {ClientId(), Service().Credentials().clientId})
        for (const std::string& uri : {loopback, std::string("urn:ietf:wg:oauth:2.0:oob"),
                                       std::string("urn:ietf:wg:oauth:2.0:oob:auto")}) {
            SCOPED_TRACE(client + " " + uri);
            EXPECT_EQ(Get("/oauth/authorize?response_type=code&client_id=" + client +
                          "&scope=read%3Avat&redirect_uri=" + Encoded(uri))
                          .status,
                      200);
        }

    // Registering one more: HMRC's rules, and at most five.
    const std::pair<std::string, std::string> refused[] = {
        {"http://127.0.0.1:" + port + "/", "The redirect URI uses an IP address, not a DNS name"},
        {"https://203.0.113.11/auth-redirect", "The redirect URI uses an IP address, not a DNS name"},
        {"http://[::1]:8080/", "The redirect URI uses an IP address, not a DNS name"},
        {"http://www.example.com:8080/back",
         "The redirect URI uses HTTP, which only installed applications may, "
         "at http://localhost"},
        {"/relative", "The redirect URI is not an absolute URI"},
        {"https://example.com/back#here", "The redirect URI has a fragment"},
    };
    for (const auto& [uri, reason] : refused) {
        SCOPED_TRACE(uri);
        const THttpResult answer = PostJson("/__control/redirect-uris", "{\"uri\":\"" + uri + "\"}");
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.json().str("message"), reason);
    }
    // A query string is allowed in a registered HTTPS URI.
    const THttpResult added =
        PostJson("/__control/redirect-uris", "{\"uri\":\"https://example.com/back?app=1\"}");
    EXPECT_EQ(added.status, 200) << added.body;
    std::string error;
    // Registers through the service directly; error receives the reason when it returns false.
    EXPECT_TRUE(Service().RegisterRedirectUri("http://localhost:" + otherPort + "/back/", &error)) << error;
    EXPECT_FALSE(Service().RegisterRedirectUri("https://example.com/sixth", &error));
    EXPECT_EQ(error, "An application has at most five redirect URIs");
    const THttpResult listed = Get("/__control/redirect-uris");
    const sandbox::TJson listedJson = listed.json();
    ASSERT_NE(listedJson.find("redirectUris"), nullptr);
    // The control listing must now hold five URIs, the maximum the sixth registration ran into.
    EXPECT_EQ(listedJson.find("redirectUris")->items.size(), 5u) << listed.body;
    // The URI added through the control API is then accepted by the authorise page for this
    // client.
    EXPECT_EQ(Get("/oauth/authorize?response_type=code&client_id=" + ClientId() +
                  "&scope=read%3Avat&redirect_uri=" + Encoded("https://example.com/back?app=1"))
                  .status,
              200);
}

// A client_credentials grant gives a token with no refresh token and the scope asked for. That
// token passes the VAT number lookup, with the version 2.0 Accept header, but gets 401 on a
// business's obligations.
TEST_F(OAuthTest, ClientCredentialsGiveAnApplicationToken)
{
    const THttpResult granted = Token("client_secret=" + Secret() + "&client_id=" + ClientId() +
                                      "&grant_type=client_credentials&scope=read%3Avat");
    ASSERT_EQ(granted.status, 200);
    const sandbox::TJson body = granted.json();
    // find returns null for an absent field, so this checks that the key is missing, not just that
    // its value is empty.
    EXPECT_EQ(body.find("refresh_token"), nullptr);
    EXPECT_EQ(body.str("scope"), "read:vat");
    // Good for the VAT number checks, not for a business's own data.
    EXPECT_EQ(
        Get("/organisations/vat/check-vat-number/lookup/553557881",
            {"Accept: application/vnd.hmrc.2.0+json", "Authorization: Bearer " + body.str("access_token")})
            .status,
        200);
    EXPECT_EQ(
        VatGet("/organisations/vat/" + NewVrn() + "/obligations?status=O", body.str("access_token")).status,
        401);
}

} // namespace
