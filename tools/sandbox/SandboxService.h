#pragma once

#include "RateLimit.h"
#include "SandboxHttp.h"

#include <QDate>
#include <QDateTime>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace sandbox {

// Where the program is told to find each service; every address is on the sandbox itself.
struct TSandboxEndpoints
{
    std::string baseUrl; // https://127.0.0.1:<port>: HMRC (production and sandbox), relay, vendor
    std::string relayPath = "/relay/mtd";
    // Same lengths as the built-in paths.
    std::string vendorQueryService = "/ws/svc/info";
    std::string vendorQueryReceipt = "/ws/svc/rcptq";
    std::string vendorServerDate = "/ws/svc/now";
    std::string vendorErrorReport = "/ws/svc/err";
    std::string vendorSubmitReceipt = "/ws/svc/rcpt";
    std::string vendorAccount = "/ws/svc/acct";
};

// The application credentials the sandbox issues at start and then checks.
struct TSandboxCredentials
{
    std::string clientId; // production pair (28 and 36 characters)
    std::string clientSecret;
    std::string sandboxClientId; // sandbox pair
    std::string sandboxClientSecret;
    std::string applicationToken; // 30 characters, application-restricted
};

// A chosen answer for matching requests, for tests of the program's error paths.
struct TSandboxOverride
{
    std::string method;    // empty: any
    std::string pathRegex; // searched in the decoded path (anchor it with ^ and $ for a whole match)
    int status = 0;        // 0: the route answers as usual (delay and drop still apply)
    std::string body;
    std::string contentType = "application/json";
    TNameValues headers;
    int delayMs = 0;
    TSandboxReply::TDrop drop = TSandboxReply::TDrop::None;
    int times = -1; // how many requests it answers; -1 for all
};

struct TRecordedRequest
{
    std::string method;
    std::string target;
    TNameValues headers;
    std::string body;
    bool relayed = false; // arrived inside a relay request
};

struct TTokenPair
{
    std::string accessToken;
    std::string refreshToken;
};

struct TVendorSettings
{
    std::string answerForm = "json"; // "json", "text" (text/plain), "html" (text/html), "other"
    std::string version = "3.3.10.0";
    std::string force = "0";
    std::string notification = "null";
    std::string availability; // defaults to the sandbox's own availability page
    std::string serverDate;   // dd-mm-yyyy; empty: the sandbox clock's date
};

// Everything outside the program, with its state, behind one Handle() that is safe to call from
// several threads. TSandboxServer puts it on HTTPS; tests may also call it directly.
class TSandboxService
{
public:
    explicit TSandboxService(TSandboxEndpoints endpoints);

    TSandboxReply Handle(const TSandboxRequest& request);

    const TSandboxEndpoints& Endpoints() const { return m_endpoints; }
    TSandboxCredentials Credentials() const;

    // Test control (also reachable under /__control/).
    int AddOverride(const TSandboxOverride& rule);
    void ClearOverrides();
    std::vector<TRecordedRequest> Requests() const;
    void ClearRequests();
    std::string IssueCode(const std::vector<std::string>& vrns,
                          const std::string& scope = "read:vat write:vat");
    TTokenPair IssueTokens(const std::vector<std::string>& vrns,
                           const std::string& scope = "read:vat write:vat");
    void AdvanceClock(long long seconds);
    void ExpireAccessTokens();
    void ExpireAuthority(); // as after 18 months: every refresh token stops working
    void SetVendor(const TVendorSettings& settings);
    TVendorSettings Vendor() const;
    // HMRC's throttle on API calls (off unless set; TRateLimit::kHmrc is HMRC's own rate).
    void SetRateLimit(TRateLimit::TSetting setting);
    TRateLimit::TSetting RateLimit() const;
    // How many calls the throttle has refused since the start.
    int Throttled() const;
    void AddVendorAccount(const std::string& email, const std::string& password, bool activated = true);
    struct TTestUser
    {
        std::string userId, password, vrn, organisationName, line1, line2, postcode;
    };
    TTestUser CreateTestOrganisation();
    // Many test organisations at once, for a practice's overview (BulkTestUsers.cpp): each one's
    // business is given the profile named with it ("filed", "overdue", "unpaid", "late",
    // "repayment"), taken in turn so that any five made together cover them all.
    struct TBulkUser
    {
        TTestUser user;
        std::string profile;
    };
    std::vector<TBulkUser> CreateTestOrganisations(int count);
    // The test organisation the sign-in page tells a person to sign in with.
    void SetSignInUser(const TTestUser& user);
    std::optional<TTestUser> SignInUser() const;
    std::vector<TNameValues> ErrorReports() const;
    // The redirect URIs registered for both applications (HmrcRedirectUris.cpp): the two
    // out-of-band forms from the start. RegisterRedirectUri adds one when it passes HMRC's checks
    // (an IP-address host, a fragment, or plain HTTP other than http://localhost is refused, with
    // the reason), up to HMRC's five; the authorise and token endpoints accept exactly these.
    bool RegisterRedirectUri(const std::string& uri, std::string* error = nullptr);
    std::vector<std::string> RedirectUris() const;
    // HMRC's validator answer for a set of request headers, and for the last recorded request
    // whose path matches (Null when there is none): what the validator would say of a request
    // the program really sent.
    TJson ValidateHeaders(const TNameValues& headers);
    TJson ValidateLastRequest(const std::string& pathRegex);
    // The body bytes of the return filed for a period, exactly as they arrived; nullopt when
    // none was filed (and empty for the nil return a business starts with).
    std::optional<std::string> FiledReturnBody(const std::string& vrn, const std::string& periodKey) const;
    QDateTime Now() const;
    QDate Today() const;

    // The Gov-Test-Scenario a business's calls answer by when they send none (HmrcScenarios.cpp),
    // by endpoint: "penalties", "financialDetails", "information", "assist", "acknowledge". An
    // empty scenario clears the choice; false for an unknown endpoint. Not kept in state.json.
    bool SetScenario(const std::string& vrn, const std::string& endpoint, const std::string& scenario);
    std::string Scenario(const std::string& vrn, const std::string& endpoint) const;
    // A wait added to every HMRC Assist feedback answer, so that a client's pause can be seen.
    void SetAssistDelay(int milliseconds);
    int AssistDelay() const;

    // The state a practice keeps across restarts (credentials, test organisations, grants and
    // tokens, businesses and their returns, vendor accounts, archived receipts, error reports; not
    // the controls, request log or rate limit), as state.json (SandboxState.cpp). SaveState writes
    // it atomically, readable by the owner only; LoadState replaces the state with the file's, or
    // leaves it as it was and gives the reason when the file cannot be read or is no such state.
    bool SaveState(const std::string& path, std::string* error = nullptr);
    bool LoadState(const std::string& path, std::string* error = nullptr);
    // Writes the state to `path` now and after every change from now on (empty: no longer).
    bool KeepStateIn(const std::string& path, std::string* error = nullptr);

    // Waits, but no longer than until Interrupt(): a server being stopped ends its delays.
    void Pause(int milliseconds) const;
    void Interrupt();

private:
    // A grant of authority: what a code, its tokens and their refreshes act for.
    struct TGrant
    {
        std::set<std::string> vrns;
        std::string scope;
        QDateTime authorityExpires;
        bool application = false;
    };
    struct TCode
    {
        std::shared_ptr<TGrant> grant;
        std::string clientId, redirectUri, challenge;
        QDateTime expires;
    };
    struct TAccess
    {
        std::shared_ptr<TGrant> grant;
        QDateTime expires;
    };
    struct TRefresh
    {
        std::shared_ptr<TGrant> grant;
        std::string accessToken; // issued with it; a refresh ends it at once
    };
    struct TReturn
    {
        TJson view; // periodKey and the nine boxes, numbers as submitted
        QDate received;
        std::string body; // the request body exactly as received; empty for the starting nil return
    };
    struct TObligation
    {
        QDate start, end, due, received;
        std::string periodKey;
        bool fulfilled = false;
    };
    struct TBusiness
    {
        QDate firstPeriodStart;
        std::map<std::string, TReturn> returns;
        std::set<std::string> unpaid; // period keys whose charge stays unpaid after its due date
    };
    struct TCompany
    {
        std::string name, line1, line2, line3, postcode, countryCode = "GB";
    };
    struct TVendorAccount
    {
        std::string digest;
        bool activated = true;
    };
    struct TArchivedReceipt
    {
        TNameValues fields;
    };
    struct TRule
    {
        int id = 0;
        TSandboxOverride rule;
        std::regex regex;
    };

    TSandboxReply HandleRequest(const TSandboxRequest& request);
    TSandboxReply Route(const TSandboxRequest& request);
    TSandboxReply Control(const TSandboxRequest& request);
    // The controls for the registered redirect URIs and many businesses (ControlPractice.cpp);
    // nothing when `what` is neither.
    std::optional<TSandboxReply> PracticeControl(const std::string& what, const TSandboxRequest& request,
                                                 const TJson& body);
    TSandboxReply Relay(const TSandboxRequest& request);
    std::optional<TSandboxOverride> TakeOverride(const TSandboxRequest& request);

    // HMRC
    TSandboxReply OAuthAuthorize(const TSandboxRequest& request);
    TSandboxReply OAuthAuthorizeGrant(const TSandboxRequest& request);
    TSandboxReply OAuthToken(const TSandboxRequest& request);
    TSandboxReply ApiPlatform(const TSandboxRequest& request);
    // Whether the throttle lets a call through now; a refusal is counted. Under the lock, as routes are.
    bool AdmitCallLocked();
    TSandboxReply Obligations(const TSandboxRequest& request, const std::string& vrn);
    TSandboxReply SubmitReturn(const TSandboxRequest& request, const std::string& vrn);
    TSandboxReply ViewReturn(const TSandboxRequest& request, const std::string& vrn,
                             const std::string& periodKey);
    TSandboxReply Liabilities(const TSandboxRequest& request, const std::string& vrn);
    TSandboxReply Payments(const TSandboxRequest& request, const std::string& vrn);
    TSandboxReply Penalties(const TSandboxRequest& request, const std::string& vrn);
    TSandboxReply FinancialDetails(const TSandboxRequest& request, const std::string& vrn,
                                   const std::string& chargeReference);
    TSandboxReply Information(const TSandboxRequest& request, const std::string& vrn);
    TSandboxReply Assist(const TSandboxRequest& request, const std::string& vrn);
    TSandboxReply Acknowledge(const TSandboxRequest& request, const std::string& vrn,
                              const std::string& reportId, const std::string& correlationId);
    // The scenario a call answers by: its Gov-Test-Scenario header, else the business's choice.
    std::string ScenarioFor(const TSandboxRequest& request, const std::string& vrn,
                            const std::string& endpoint) const;
    TSandboxReply ScenarioControl(const TSandboxRequest& request, const TJson& body);
    TSandboxReply CheckVatNumber(const std::string& target, const std::string* requester);
    TSandboxReply CreateTestUser(const TSandboxRequest& request);
    TSandboxReply ValidateFraudHeaders(const TSandboxRequest& request);
    // Vendor
    TSandboxReply Vendor(const TSandboxRequest& request);
    TSandboxReply VendorPage(const TSandboxRequest& request);
    TSandboxReply VendorAnswer(const TNameValues& members) const;
    int AccountCode(const TSandboxRequest& request) const;

    const TAccess* FindAccess(const std::string& authorization) const;
    TTokenPair IssueTokensLocked(const std::shared_ptr<TGrant>& grant, bool withRefresh);
    std::string IssueCodeLocked(const std::shared_ptr<TGrant>& grant, const std::string& clientId,
                                const std::string& redirectUri, const std::string& challenge);
    bool KnownClient(const std::string& clientId, const std::string& secret) const;
    bool RegisteredRedirectUriLocked(const std::string& uri) const;
    std::optional<TSandboxReply> CheckAuthorizeLocked(const TNameValues& fields) const;
    TBusiness& Business(const std::string& vrn);
    std::vector<TObligation> StateObligations(const std::string& vrn);
    // A charge per filed return that left VAT to pay: its period, its return and its due date.
    struct TCharge
    {
        TObligation obligation;
        const TJson* view = nullptr;
        QDate due;
        bool unpaid = false; // not paid on its due date (nor since)
    };
    std::vector<TCharge> FiledCharges(const std::string& vrn);
    std::string RandomText(int length, const char* alphabet) const;
    TTestUser CreateTestOrganisationLocked();
    void AddTestUserLocked(const TTestUser& user);
    void SeedBusinessLocked(const std::string& vrn, const std::string& profile, int index);
    // State kept in a file: its JSON (under m_mutex), and its writing after each change.
    TJson StateJson() const;
    bool RestoreState(const TJson& state, std::string* error);
    void StateChanged();
    static std::string CorrelationId();

    TSandboxEndpoints m_endpoints;
    TSandboxCredentials m_credentials;
    mutable std::mutex m_mutex;
    std::atomic<bool> m_interrupted{false};
    std::atomic<long long> m_clockOffset{0};
    std::map<std::string, TCode> m_codes;
    std::map<std::string, TAccess> m_access;
    std::map<std::string, TRefresh> m_refresh;
    std::map<std::string, TBusiness> m_businesses;
    std::map<std::string, TCompany> m_companies;
    std::map<std::string, TTestUser> m_testUsers; // by user id
    std::optional<TTestUser> m_signInUser;
    std::vector<std::string> m_redirectUris{"urn:ietf:wg:oauth:2.0:oob", "urn:ietf:wg:oauth:2.0:oob:auto"};
    std::map<std::string, TVendorAccount> m_accounts;
    std::map<std::string, TArchivedReceipt> m_receipts; // guid + "|" + period key
    std::vector<TNameValues> m_errorReports;
    TVendorSettings m_vendor;
    TRateLimit m_rateLimit;
    int m_throttled = 0;
    // Per business and endpoint, the chosen scenario; HMRC Assist reports issued, by VRN and
    // report id, with their correlation ids.
    std::map<std::string, std::map<std::string, std::string>> m_scenarios;
    std::map<std::string, std::string> m_assistReports;
    int m_assistDelayMs = 0;
    std::vector<TRule> m_rules;
    int m_nextRuleId = 1;
    std::vector<TRecordedRequest> m_requests;
    std::mutex m_saveMutex; // one writer of the state file at a time, taken before m_mutex
    std::string m_statePath;
    std::string m_savedState; // the text last written there
};

// {"users":[{"userId","password","vrn","name","profile"},…]}: what the test-users control answers.
TJson TestUsersJson(const std::vector<TSandboxService::TBulkUser>& made);

// Date helpers shared by the services.
std::string DateText(const QDate& date);
bool ParseStrictDate(const std::string& text, QDate& date);

} // namespace sandbox
