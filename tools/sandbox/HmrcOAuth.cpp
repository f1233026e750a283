// HMRC's authorisation pages and token endpoint.
#include "SandboxService.h"

#include <QCryptographicHash>
#include <sstream>

namespace sandbox {

namespace {

// Access tokens last four hours (14400 seconds). The same number is reported as expires_in, and
// for client-credentials grants it also sets how long the grant's authority lasts.
const int kAccessSeconds = 4 * 3600;
// Authorisation codes last ten minutes (600 seconds) from issue. OAuthToken rejects a code whose
// expiry is at or before now.
const int kCodeSeconds = 10 * 60;
// The alphabet passed to RandomText for codes and tokens, so each one is 32 lowercase hexadecimal
// characters.
const char* const kHex = "0123456789abcdef";

// Builds the OAuth error body, with error and error_description in that order, and returns it with
// the given HTTP status.
TSandboxReply OAuthError(int status, const std::string& error, const std::string& description)
{
    TJson body = TJson::Object();
    body.set("error", TJson::String(error));
    body.set("error_description", TJson::String(description));
    return TSandboxReply::Json(status, body);
}

// Accepts a whitespace-separated list in which every word is read:vat or write:vat, and repeats
// are allowed. "read:vat write:vat" passes and "read:vat profile" fails. A string of only spaces
// yields no words, so count stays 0 and the check fails.
bool ValidScope(const std::string& scope)
{
    std::istringstream words(scope);
    std::string word;
    int count = 0;
    while (words >> word) {
        if (word != "read:vat" && word != "write:vat")
            return false;
        ++count;
    }
    return count > 0;
}

// Returns the field's value, or an empty string if it is absent. Through present it reports
// whether the name occurred at all, so callers can tell a missing field from one sent empty.
std::string Field(const TNameValues& fields, const std::string& name, bool* present = nullptr)
{
    const std::string* value = TSandboxRequest::Find(fields, name);
    if (present)
        *present = value != nullptr;
    return value ? *value : std::string();
}

// Unpadded base64url, the form an S256 code challenge takes. A 32-byte SHA-256 digest becomes 43
// characters.
std::string Base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

// The checks shared by the page and the form it posts, in HMRC's order: an error reply, or nothing.
std::optional<TSandboxReply>
CheckAuthorizeParameters(const TNameValues& fields,
                         const std::function<bool(const std::string&)>& knownClient,
                         const std::function<bool(const std::string&)>& registeredRedirect)
{
    // Each check returns at the first failure. A request missing several parameters therefore
    // reports only the earliest one in this sequence: client, redirect, response type, scope,
    // secret, then PKCE.
    bool present = false;
    const std::string clientId = Field(fields, "client_id", &present);
    if (!present || clientId.empty())
        return OAuthError(400, "invalid_request", "client_id is required");
    if (!knownClient(clientId))
        return OAuthError(400, "invalid_request", "client_id is invalid");
    const std::string redirect = Field(fields, "redirect_uri", &present);
    if (!present || redirect.empty())
        return OAuthError(400, "invalid_request", "redirect_uri is required");
    if (!registeredRedirect(redirect))
        return OAuthError(400, "invalid_request", "redirect_uri is invalid");
    const std::string responseType = Field(fields, "response_type", &present);
    if (!present || responseType.empty())
        return OAuthError(400, "invalid_request", "response_type is required");
    if (responseType != "code")
        return OAuthError(400, "unsupported_response_type", "response_type must be 'code'");
    const std::string scope = Field(fields, "scope", &present);
    if (!present || scope.empty())
        return OAuthError(400, "invalid_request", "scope is required");
    if (!ValidScope(scope))
        return OAuthError(400, "invalid_scope", "scope is invalid");
    // Presence alone fails here, even an empty client_secret, because only the Find result is
    // tested for null.
    if (TSandboxRequest::Find(fields, "client_secret"))
        return OAuthError(400, "invalid_request", "client_secret should NOT be present");
    const std::string* challenge = TSandboxRequest::Find(fields, "code_challenge");
    const std::string* method = TSandboxRequest::Find(fields, "code_challenge_method");
    // The PKCE pair is optional, but if either is sent both must be, and the method must be
    // exactly S256. An empty method fails the S256 test before the pairing tests run.
    if (challenge && challenge->empty())
        return OAuthError(400, "invalid_request", "code_challenge if present, cannot be empty");
    if (method && *method != "S256")
        return OAuthError(400, "invalid_request", "code_challenge_method, if present, must be S256");
    if (challenge && !method)
        return OAuthError(400, "invalid_request",
                          "code_challenge_method should be present when code_challenge is present");
    if (method && !challenge)
        return OAuthError(400, "invalid_request",
                          "code_challenge should be present when code_challenge_method is present");
    return std::nullopt;
}

// RFC 7636's verifier: 43 to 128 unreserved characters.
bool WellFormedVerifier(const std::string& verifier)
{
    return verifier.size() >= 43 && verifier.size() <= 128 &&
           verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~") ==
               std::string::npos;
}

// Opens every page this file serves (doctype, inline style and banner) and leaves body and html
// open, so each caller must append the closing tags. The title is escaped before it is inserted.
std::string PageHead(const std::string& title)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width\"><link rel=\"icon\" href=\"data:,\"><title>" +
           HtmlEscape(title) +
           "</title><style>body{font-family:sans-serif;max-width:40em;margin:2em auto;padding:0 1em;"
           "color:#0b0c0c}label{display:block;margin-top:1em}input[type=text],input[type=password]{width:"
           "20em}"
           ".error{color:#d4351c}.test-user{border-left:5px solid #1d70b8;padding:.2em "
           "1em;background:#f3f2f1}"
           ".test-user dt{font-weight:bold}.test-user dd{margin:0 0 .5em "
           "0;font-family:monospace;font-size:1.2em}"
           "#code{font-size:1.6em;font-family:monospace;width:34ch;padding:.3em}"
           "#copy{font-size:1.2em;margin-left:.5em}</style></head><body>"
           "<p><strong>HMRC sandbox (offline)</strong></p>";
}

// The test organisation made at start, for a person trying the program: its made-up password is
// shown on purpose, as the sandbox is an offline test tool.
std::string TestUserNote(const TSandboxService::TTestUser& user)
{
    // Every value goes through HtmlEscape. The element ids let a page reader or a test find the
    // user ID, password and VAT number.
    return "<div class=\"test-user\"><p>This offline sandbox made a test organisation to sign in "
           "with:</p><dl><dt>User ID</dt><dd id=\"test-user-id\">" +
           HtmlEscape(user.userId) + "</dd><dt>Password</dt><dd id=\"test-user-password\">" +
           HtmlEscape(user.password) + "</dd><dt>VAT registration number</dt><dd id=\"test-user-vrn\">" +
           HtmlEscape(user.vrn) + "</dd></dl></div>";
}

// Selects the code on focus; Copy puts it on the clipboard where the browser allows, else leaves it
// selected for Ctrl+C. Without scripts the field is still there to select by hand.
const char* const kCopyScript =
    "(function(){var code=document.getElementById('code'),copy=document.getElementById('copy'),"
    "note=document.getElementById('copied');"
    "function pick(){code.focus();code.select();}"
    "code.addEventListener('focus',function(){code.select();});"
    "code.addEventListener('click',function(){code.select();});"
    "function byHand(){pick();var done=false;try{done=document.execCommand('copy');}catch(e){}"
    "note.textContent=done?'Copied.':'Press Ctrl+C to copy the selected code.';}"
    "copy.hidden=false;copy.addEventListener('click',function(){"
    "if(navigator.clipboard&&navigator.clipboard.writeText){navigator.clipboard.writeText(code.value)"
    ".then(function(){note.textContent='Copied.';},byHand);}else{byHand();}});pick();})();";

// Renders the sign-in form, which posts back to /oauth/authorize. It is shown on the first GET and
// shown again after a failed POST; an empty error adds no error paragraph.
std::string SignInPage(const TNameValues& fields, const std::string& error,
                       const std::optional<TSandboxService::TTestUser>& testUser)
{
    std::string html = PageHead("Authority to interact with HMRC on your behalf");
    html += "<h1>Authority to interact with HMRC on your behalf</h1>";
    if (!error.empty())
        html += "<p class=\"error\">" + HtmlEscape(error) + "</p>";
    if (testUser)
        html += TestUserNote(*testUser);
    html += "<p>Sign in with the User ID and password of a test organisation to grant authority "
            "for its VAT registration number.</p><form method=\"post\" action=\"/oauth/authorize\">";
    // Echoes the authorisation parameters as hidden inputs so the POST passes the same checks.
    // Only names present in fields are written, so an absent code_challenge stays absent instead
    // of arriving empty and being rejected.
    for (const char* name : {"client_id", "redirect_uri", "response_type", "scope", "state", "code_challenge",
                             "code_challenge_method"}) {
        if (const std::string* value = TSandboxRequest::Find(fields, name))
            html += std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" +
                    HtmlEscape(*value) + "\">";
    }
    // userId and agentFor are refilled from the fields when the form is shown again. The password
    // input is never given a value.
    html +=
        "<label for=\"userId\">User ID</label><input type=\"text\" id=\"userId\" name=\"userId\" value=\"" +
        HtmlEscape(Field(fields, "userId")) +
        "\"><label for=\"password\">Password</label><input type=\"password\" id=\"password\" "
        "name=\"password\"><label for=\"agentFor\">As an agent, also for these VAT registration numbers "
        "(optional, separated by commas)</label><input type=\"text\" id=\"agentFor\" name=\"agentFor\" "
        "value=\"" +
        HtmlEscape(Field(fields, "agentFor")) +
        "\"><p><button type=\"submit\" name=\"decision\" value=\"grant\">Grant "
        "authority</button> <button type=\"submit\" name=\"decision\" "
        "value=\"deny\">Deny</button></p></form></body></html>";
    return html;
}

std::string RedirectTarget(const std::string& uri, const TNameValues& result)
{
    std::string target = uri + (uri.find('?') == std::string::npos ? "?" : "&");
    bool first = true;
    for (const auto& [name, value] : result) {
        target += (first ? "" : "&") + FormEncode(name) + "=" + FormEncode(value);
        first = false;
    }
    return target;
}

} // namespace

// Token-endpoint client authentication: the id and the secret must both match the same configured
// pair. Mixing one pair's id with the other pair's secret fails.
bool TSandboxService::KnownClient(const std::string& clientId, const std::string& secret) const
{
    return (clientId == m_credentials.clientId && secret == m_credentials.clientSecret) ||
           (clientId == m_credentials.sandboxClientId && secret == m_credentials.sandboxClientSecret);
}

// Authorisation checks only the client id, not a secret, because the authorise parameters
// themselves must not carry client_secret.
std::optional<TSandboxReply> TSandboxService::CheckAuthorizeLocked(const TNameValues& fields) const
{
    const auto known = [this](const std::string& id) {
        return id == m_credentials.clientId || id == m_credentials.sandboxClientId;
    };
    const auto registered = [this](const std::string& uri) { return RegisteredRedirectUriLocked(uri); };
    return CheckAuthorizeParameters(fields, known, registered);
}

// GET handler. It validates the query string and, if the query passes, shows the sign-in page with
// no error, plus the test-user note when m_signInUser is set.
TSandboxReply TSandboxService::OAuthAuthorize(const TSandboxRequest& request)
{
    if (auto error = CheckAuthorizeLocked(request.query))
        return *error;
    return TSandboxReply::Html(200, SignInPage(request.query, {}, m_signInUser));
}

TSandboxReply TSandboxService::OAuthAuthorizeGrant(const TSandboxRequest& request)
{
    // The POST reads the form body rather than the query and runs the same checks again, because
    // the echoed hidden fields arrive as new input.
    const TNameValues& fields = request.form;
    if (auto error = CheckAuthorizeLocked(fields))
        return *error;
    const std::string redirect = Field(fields, "redirect_uri");
    bool hasState = false;
    // hasState separates an absent state from an empty one. state is echoed back whenever it was
    // sent, even when empty.
    const std::string state = Field(fields, "state", &hasState);
    // Any redirect that begins with the out-of-band URN, including its ":auto" form, gets an HTML
    // page instead of a 303.
    const bool oob = redirect.rfind("urn:ietf:wg:oauth:2.0:oob", 0) == 0;

    // Deny is tested before the credentials, so a user can decline without signing in. Any other
    // decision value, including none, is treated as a grant.
    if (Field(fields, "decision") == "deny") {
        TNameValues result = {{"error", "access_denied"},
                              {"error_description", "user denied the authorization"},
                              {"error_code", "USER_DENIED_AUTHORIZATION"}};
        if (hasState)
            result.emplace_back("state", state);
        if (!oob) {
            // 303 makes the browser follow with a GET to the client's redirect URI, carrying the
            // error pairs and any state.
            TSandboxReply reply = TSandboxReply::Empty(303);
            reply.setHeader("Location", RedirectTarget(redirect, result));
            return reply;
        }
        return TSandboxReply::Html(200, PageHead("Denied error=access_denied") +
                                            "<h1>Authority not granted</h1><p>You did not grant authority. "
                                            "You can close this window.</p></body></html>");
    }

    // Checks the credentials against m_testUsers by user ID. An unknown ID and a wrong password
    // get the same message, returned with status 200 and the form refilled.
    const auto user = m_testUsers.find(Field(fields, "userId"));
    if (user == m_testUsers.end() || user->second.password != Field(fields, "password"))
        return TSandboxReply::Html(200,
                                   SignInPage(fields, "Enter a valid User ID and password.", m_signInUser));

    // An agent's authority covers its clients' numbers as well (the offline stand-in for agent services).
    std::set<std::string> vrns{user->second.vrn};
    // Commas and semicolons become spaces, so "123456789,987654321;111111111" splits into three
    // words. Any word that is not exactly nine digits refuses the whole grant and shows the form
    // again. Repeats, and the user's own number, collapse in the set.
    std::string agentFor = Field(fields, "agentFor");
    for (char& c : agentFor)
        c = (c == ',' || c == ';') ? ' ' : c;
    std::istringstream clients(agentFor);
    for (std::string vrn; clients >> vrn;) {
        if (vrn.size() != 9 || vrn.find_first_not_of("0123456789") != std::string::npos)
            return TSandboxReply::Html(
                200, SignInPage(fields, "Enter VAT registration numbers of 9 digits.", m_signInUser));
        vrns.insert(vrn);
    }
    // One grant object is shared by pointer between the code and, later, the access and refresh
    // tokens issued from it. Its 18-month authority is what bounds refreshing.
    auto grant = std::make_shared<TGrant>();
    grant->vrns = vrns;
    grant->scope = Field(fields, "scope");
    grant->authorityExpires = Now().addMonths(18);
    // The code records the client, redirect and challenge, so the token exchange must send the
    // same client and redirect and a matching verifier.
    const std::string code =
        IssueCodeLocked(grant, Field(fields, "client_id"), redirect, Field(fields, "code_challenge"));
    // For a real redirect, the browser is sent back with code and, if it was sent, state.
    if (!oob) {
        TNameValues result = {{"code", code}};
        if (hasState)
            result.emplace_back("state", state);
        TSandboxReply reply = TSandboxReply::Empty(303);
        reply.setHeader("Location", RedirectTarget(redirect, result));
        return reply;
    }
    // The out-of-band code also appears in the page title. Only the ":auto" form just says to
    // close the window; the plain form shows the read-only field with the copy script.
    std::string html = PageHead("Success code=" + code);
    html += "<h1>Authority granted</h1>";
    if (redirect == "urn:ietf:wg:oauth:2.0:oob:auto")
        html += "<p>You can now close this window.</p>";
    else
        html += "<p><label for=\"code\">Copy this code, switch to your application and paste it "
                "there:</label></p><p><input type=\"text\" id=\"code\" readonly spellcheck=\"false\" "
                "value=\"" +
                HtmlEscape(code) +
                "\"><button type=\"button\" id=\"copy\" hidden>Copy</button></p>"
                "<p id=\"copied\" role=\"status\"></p><script>" +
                kCopyScript + "</script>";
    html += "</body></html>";
    TSandboxReply reply = TSandboxReply::Html(200, html);
    // The code is a credential for ten minutes: not for the browser's cache.
    reply.setHeader("Cache-Control", "no-store");
    return reply;
}

std::string TSandboxService::IssueCodeLocked(const std::shared_ptr<TGrant>& grant,
                                             const std::string& clientId, const std::string& redirectUri,
                                             const std::string& challenge)
{
    // Stores the new code in m_codes under its 32-hex-character value, with its ten-minute expiry.
    std::string code = RandomText(32, kHex);
    m_codes[code] = TCode{grant, clientId, redirectUri, challenge, Now().addSecs(kCodeSeconds)};
    return code;
}

// The access token is stored with a four-hour expiry. A refresh token, when requested, records the
// access token issued alongside it so that refreshing can revoke that token. Client-credentials
// grants pass false and get no refresh token.
TTokenPair TSandboxService::IssueTokensLocked(const std::shared_ptr<TGrant>& grant, bool withRefresh)
{
    TTokenPair pair;
    pair.accessToken = RandomText(32, kHex);
    m_access[pair.accessToken] = TAccess{grant, Now().addSecs(kAccessSeconds)};
    if (withRefresh) {
        pair.refreshToken = RandomText(32, kHex);
        m_refresh[pair.refreshToken] = TRefresh{grant, pair.accessToken};
    }
    return pair;
}

// Issues a code outside the browser flow, for the sandbox client with the out-of-band redirect and
// no challenge. The exchange must therefore send that client, that redirect and no code_verifier.
std::string TSandboxService::IssueCode(const std::vector<std::string>& vrns, const std::string& scope)
{
    std::string code;
    {
        // The lock covers only the map updates; StateChanged runs after it is released.
        std::lock_guard lock(m_mutex);
        auto grant = std::make_shared<TGrant>();
        grant->vrns.insert(vrns.begin(), vrns.end());
        grant->scope = scope;
        grant->authorityExpires = Now().addMonths(18);
        code = IssueCodeLocked(grant, m_credentials.sandboxClientId, "urn:ietf:wg:oauth:2.0:oob", {});
    }
    StateChanged();
    return code;
}

// Like IssueCode, but it goes straight to an access and refresh token pair for the given numbers
// and scope.
TTokenPair TSandboxService::IssueTokens(const std::vector<std::string>& vrns, const std::string& scope)
{
    TTokenPair pair;
    {
        std::lock_guard lock(m_mutex);
        auto grant = std::make_shared<TGrant>();
        grant->vrns.insert(vrns.begin(), vrns.end());
        grant->scope = scope;
        grant->authorityExpires = Now().addMonths(18);
        pair = IssueTokensLocked(grant, true);
    }
    StateChanged();
    return pair;
}

const TSandboxService::TAccess* TSandboxService::FindAccess(const std::string& authorization) const
{
    // The scheme is matched without regard to case on the first seven characters, space included,
    // so "bearer abc" yields token "abc". A shorter header, or any other scheme, gives null.
    if (authorization.size() < 7 || !EqualsIgnoringCase(authorization.substr(0, 7), "Bearer "))
        return nullptr;
    const std::string token = authorization.substr(7);
    // The configured application token maps to a single function-static record built on first use.
    // It is never looked up in m_access, and its expiry is never checked.
    if (token == m_credentials.applicationToken) {
        static const TAccess application{std::make_shared<TGrant>(TGrant{{}, "", {}, true}), {}};
        return &application;
    }
    const auto found = m_access.find(token);
    // An unknown token and an expired one both give null, and an expiry equal to now already
    // counts as expired. Expired entries are left in the map.
    if (found == m_access.end() || found->second.expires <= Now())
        return nullptr;
    return &found->second;
}

// Token endpoint. Clients authenticate first: a missing id or secret gives 400 and a wrong pair
// gives 401. Only then is the request dispatched on grant_type.
TSandboxReply TSandboxService::OAuthToken(const TSandboxRequest& request)
{
    const TNameValues& fields = request.form;
    bool present = false;
    const std::string clientId = Field(fields, "client_id", &present);
    if (!present || clientId.empty())
        return OAuthError(400, "invalid_request", "client_id is required");
    const std::string secret = Field(fields, "client_secret", &present);
    if (!present || secret.empty())
        return OAuthError(400, "invalid_request", "client_secret is required");
    if (!KnownClient(clientId, secret))
        return OAuthError(401, "invalid_client", "invalid client id or secret");
    const std::string grantType = Field(fields, "grant_type", &present);
    if (!present || grantType.empty())
        return OAuthError(400, "invalid_request", "grant_type is required");

    TJson body = TJson::Object();
    if (grantType == "authorization_code") {
        const std::string redirect = Field(fields, "redirect_uri", &present);
        if (!present || redirect.empty())
            return OAuthError(400, "invalid_request", "redirect_uri is required");
        // The redirect must be registered here, and later it must also equal the one the code was
        // issued for.
        if (!RegisteredRedirectUriLocked(redirect))
            return OAuthError(400, "invalid_request", "redirect_uri is invalid");
        const std::string code = Field(fields, "code", &present);
        if (!present || code.empty())
            return OAuthError(400, "invalid_request", "code is required for given grant_type");
        const auto found = m_codes.find(code);
        // Unknown, expired and other-client codes all get the same reply.
        if (found == m_codes.end() || found->second.expires <= Now() || found->second.clientId != clientId)
            return OAuthError(400, "invalid_request", "code is invalid");
        if (found->second.redirectUri != redirect)
            return OAuthError(400, "invalid_request", "redirect_uri is invalid");
        // PKCE: a verifier exactly when the code was issued for a challenge, and one that hashes to it.
        const std::string verifier = Field(fields, "code_verifier", &present);
        const std::string& challenge = found->second.challenge;
        // A code issued without a challenge rejects any code_verifier, even an empty one.
        if (challenge.empty() && present)
            return OAuthError(400, "invalid_request", "code_verifier is not expected");
        if (!challenge.empty()) {
            if (!present || verifier.empty())
                return OAuthError(400, "invalid_request",
                                  "code_verifier is expected when code_challenge was supplied");
            if (!WellFormedVerifier(verifier))
                return OAuthError(400, "invalid_request",
                                  "code_verifier must contain valid characters of length between 43 and 128");
            // S256: the SHA-256 of the verifier's bytes, base64url-encoded without padding, must
            // equal the stored challenge exactly.
            const QByteArray digest =
                QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256);
            if (Base64Url(digest) != challenge)
                return OAuthError(400, "invalid_grant", "code_verifier is invalid");
        }
        // The grant pointer is copied before erase, which invalidates found.
        const std::shared_ptr<TGrant> grant = found->second.grant;
        m_codes.erase(found); // a code serves once
        const TTokenPair pair = IssueTokensLocked(grant, true);
        body.set("access_token", TJson::String(pair.accessToken));
        body.set("token_type", TJson::String("bearer"));
        body.set("expires_in", TJson::Number(kAccessSeconds));
        body.set("refresh_token", TJson::String(pair.refreshToken));
        // The scope is reported here and for client_credentials, but not on refresh.
        body.set("scope", TJson::String(grant->scope));
        return TSandboxReply::Json(200, body);
    }
    if (grantType == "refresh_token") {
        const std::string token = Field(fields, "refresh_token", &present);
        if (!present || token.empty())
            return OAuthError(400, "invalid_request", "refresh_token is required");
        const auto found = m_refresh.find(token);
        // A refresh token stays valid until the grant's 18-month authority ends, not until the
        // four-hour access token expires.
        if (found == m_refresh.end() || found->second.grant->authorityExpires <= Now())
            return OAuthError(400, "invalid_grant", "refresh_token is invalid");
        const std::shared_ptr<TGrant> grant = found->second.grant;
        // One use only, and the access token issued with it ends at once.
        m_access.erase(found->second.accessToken);
        m_refresh.erase(found);
        // Rotation: the old refresh token is gone and a new pair is returned.
        const TTokenPair pair = IssueTokensLocked(grant, true);
        body.set("access_token", TJson::String(pair.accessToken));
        body.set("token_type", TJson::String("bearer"));
        body.set("expires_in", TJson::Number(kAccessSeconds));
        body.set("refresh_token", TJson::String(pair.refreshToken));
        return TSandboxReply::Json(200, body);
    }
    if (grantType == "client_credentials") {
        // Creates an application grant with no VAT numbers. The scope is copied unchecked, and the
        // authority ends when the token does.
        auto grant = std::make_shared<TGrant>();
        grant->application = true;
        grant->scope = Field(fields, "scope");
        grant->authorityExpires = Now().addSecs(kAccessSeconds);
        const TTokenPair pair = IssueTokensLocked(grant, false);
        body.set("access_token", TJson::String(pair.accessToken));
        body.set("token_type", TJson::String("bearer"));
        body.set("expires_in", TJson::Number(kAccessSeconds));
        body.set("scope", TJson::String(grant->scope));
        return TSandboxReply::Json(200, body);
    }
    // Any other grant_type, once the client has authenticated, gets 400.
    return OAuthError(400, "invalid_request", "unsupported grant_type");
}

} // namespace sandbox
