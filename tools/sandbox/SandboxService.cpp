/*
 * Simulates HMRC's VAT and API platform endpoints, plus a vendor's server, for offline runs. Each
 * request enters through Handle, which records it, applies the first matching test override, sends
 * relay and ordinary requests on to Relay or Route, and then calls StateChanged. Paths under
 * /__control/ skip the recording and overrides and go to Control, which lets tests add overrides,
 * read recorded requests, move the clock, expire tokens, change vendor and rate-limit settings and
 * make test users. Shared tables are guarded by m_mutex. Relay re-enters Handle, so it runs
 * without holding that lock. Now() adds m_clockOffset to real UTC time, so everything dated by the
 * sandbox moves with AdvanceClock.
 */
#include "SandboxService.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>
#include <chrono>
#include <thread>

namespace sandbox {

namespace {

// The 62 letters and digits used for the 28-character client ids made in the constructor.
const char* const kAlphaNumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The 16 lower-case hex digits used for the 30-character application token.
const char* const kLowerHex = "0123456789abcdef";
// Cap on m_requests. When it is full, the oldest record is dropped before each new one is added,
// so the 501st request pushes out the first.
const std::size_t kRecordedRequests = 500;

// Any text other than "close" or "truncate", including an empty or missing "drop" field, means no
// drop.
TSandboxReply::TDrop DropFromText(const std::string& text)
{
    if (text == "close")
        return TSandboxReply::TDrop::Close;
    if (text == "truncate")
        return TSandboxReply::TDrop::Truncate;
    return TSandboxReply::TDrop::None;
}

} // namespace

// Formats a date as yyyy-MM-dd, for example 2024-03-31. Qt gives an empty string for an invalid
// QDate.
std::string DateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// The regex is checked first so that only four, two and two digits get through, since
// QDate::fromString would otherwise accept looser text. isValid then rejects dates that fit the
// digit pattern but do not exist, such as 2023-02-30. When the pattern fails, date is left
// unchanged. When the date does not exist, date is set to an invalid QDate.
bool ParseStrictDate(const std::string& text, QDate& date)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString value = QString::fromStdString(text);
    if (!pattern.match(value).hasMatch())
        return false;
    date = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
    return date.isValid();
}

// Each run makes fresh random credentials: two 28-character alphanumeric client ids, two
// brace-free UUID secrets and a 30-digit hex application token.
TSandboxService::TSandboxService(TSandboxEndpoints endpoints) : m_endpoints(std::move(endpoints))
{
    const auto uuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); };
    m_credentials.clientId = RandomText(28, kAlphaNumeric);
    m_credentials.clientSecret = uuid();
    m_credentials.sandboxClientId = RandomText(28, kAlphaNumeric);
    m_credentials.sandboxClientSecret = uuid();
    m_credentials.applicationToken = RandomText(30, kLowerHex);
    // Default availability URL. SetVendor puts it back whenever a caller passes an empty one.
    m_vendor.availability = m_endpoints.baseUrl + "/service-availability";

    // The numbers HMRC's sandbox knows for the VAT number checks.
    const char* const testNumbers[] = {
        "553557881",    "146295999727", "948561936944", "166804280212", "711954454070", "355699311774",
        "770555752641", "436189915",    "011591667",    "961925638",    "710882182",    "491434866908",
        "792920366",    "567152344",    "293129633",    "036139833",    "133431885",    "603947495399",
        "462794985",    "304696336527", "865282815144", "000549615108", "051798906",    "698814748",
        "256676991",    "285052602207", "494521394",    "486691505",    "904961373774", "274094560978",
        "282415407",    "094531337168", "132877896459", "896040675996", "309335202",    "775917660",
        "286381514768", "726129090",    "576042213"};
    // n counts every entry, the first one included, so ordinary companies start at 2. The second
    // number gets "Test Company 2 Ltd", "2 Test Street" and postcode "TS3 1PA" (2 % 10 + 1 = 3).
    // The postcode digit goes through 1 to 10 and then repeats.
    int n = 0;
    for (const char* number : testNumbers) {
        TCompany company;
        ++n;
        if (std::string(number) == "553557881") {
            company.name = "Credite Sberger Donal Inc.";
            company.line1 = "131B Barton Hamlet";
            company.postcode = "SW97 5CK";
        } else {
            company.name = "Test Company " + std::to_string(n) + " Ltd";
            company.line1 = std::to_string(n) + " Test Street";
            company.line2 = "Testford";
            company.postcode = "TS" + std::to_string(n % 10 + 1) + " 1PA";
        }
        // Keyed by the number text, so a repeated number would overwrite the earlier company.
        m_companies[number] = company;
    }
}

TSandboxCredentials TSandboxService::Credentials() const
{
    return m_credentials;
}

// Sandbox time: real UTC plus m_clockOffset seconds. Token expiry, Today and rate-limit windows
// all follow this clock.
QDateTime TSandboxService::Now() const
{
    return QDateTime::currentDateTimeUtc().addSecs(m_clockOffset);
}

QDate TSandboxService::Today() const
{
    return Now().date();
}

// Each character is picked uniformly from the alphabet by the system random generator. The
// alphabet must not be empty, because bounded needs a size above 0.
std::string TSandboxService::RandomText(int length, const char* alphabet) const
{
    const auto size = static_cast<quint32>(std::char_traits<char>::length(alphabet));
    std::string text;
    for (int i = 0; i < length; ++i)
        text.push_back(alphabet[QRandomGenerator::system()->bounded(size)]);
    return text;
}

std::string TSandboxService::CorrelationId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// Sleeps in 5 ms steps rather than all at once, so Interrupt from another thread cuts a long
// override delay short. While m_interrupted is set, Pause returns at once. A zero or negative
// duration also returns at once.
void TSandboxService::Pause(int milliseconds) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!m_interrupted && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void TSandboxService::Interrupt()
{
    m_interrupted = true;
}

// ---- dispatch ----

TSandboxReply TSandboxService::Handle(const TSandboxRequest& request)
{
    // StateChanged runs after every request, control requests and relayed inner requests included.
    // A relay call therefore triggers it twice: once for the inner Handle and once for the outer
    // one.
    TSandboxReply reply = HandleRequest(request);
    StateChanged();
    return reply;
}

TSandboxReply TSandboxService::HandleRequest(const TSandboxRequest& request)
{
    // Control requests are neither recorded nor subject to overrides, so a test's own setup calls
    // never show up in /__control/requests.
    if (request.path.rfind("/__control/", 0) == 0)
        return Control(request);

    std::optional<TSandboxOverride> rule;
    {
        // Recording and taking an override share one lock, so a rule limited to a number of uses
        // is consumed by exactly one request per use.
        std::lock_guard lock(m_mutex);
        TRecordedRequest record{request.method, request.target, request.headers, request.body, false};
        // Marked when the request carries the header that Relay adds, so tests can tell relayed
        // calls from direct ones.
        record.relayed = request.hasHeader("X-Sandbox-Relayed");
        if (m_requests.size() >= kRecordedRequests)
            m_requests.erase(m_requests.begin());
        m_requests.push_back(std::move(record));
        rule = TakeOverride(request);
    }

    TSandboxReply reply;
    // An override with status 0 does not replace the reply. It only adds its delay and drop,
    // further down, to the normal answer.
    if (rule && rule->status != 0) {
        reply.status = rule->status;
        reply.body = rule->body;
        reply.contentType =
            rule->body.empty() && rule->contentType.empty() ? std::string() : rule->contentType;
        reply.headers = rule->headers;
    } else if (request.path == m_endpoints.relayPath) {
        reply = Relay(request);
    } else {
        std::lock_guard lock(m_mutex);
        reply = Route(request);
    }
    // The override's delay is added to any delay the handler set, and its drop wins over the
    // handler's. This holds whether or not the override replaced the reply.
    if (rule) {
        reply.delayMs += rule->delayMs;
        if (rule->drop != TSandboxReply::TDrop::None)
            reply.drop = rule->drop;
    }
    return reply;
}

// Must be called with m_mutex held. Rules are tried in the order they were added, and the first
// match wins. An empty method matches any method, and other methods compare without regard to
// case. The regex is searched, not fully matched, against the path only, so "token" matches
// "/oauth/token".
std::optional<TSandboxOverride> TSandboxService::TakeOverride(const TSandboxRequest& request)
{
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        if (!it->rule.method.empty() && !EqualsIgnoringCase(it->rule.method, request.method))
            continue;
        if (!std::regex_search(request.path, it->regex))
            continue;
        TSandboxOverride found = it->rule;
        // A positive times counts down, and the rule is removed on its last use: times 2 serves
        // two requests. A times of 0 or less never counts down, so the rule stays until
        // ClearOverrides. The returned copy keeps the count from before the decrement.
        if (it->rule.times > 0 && --it->rule.times == 0)
            m_rules.erase(it);
        return found;
    }
    return std::nullopt;
}

TSandboxReply TSandboxService::Route(const TSandboxRequest& request)
{
    const std::string& path = request.path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    // The exact /oauth/authorize checks must come before the /oauth/ prefix test. Otherwise GET
    // and POST would reach ApiPlatform instead. Any other method on /oauth/authorize still falls
    // through to ApiPlatform.
    if (path == "/oauth/authorize" && get)
        return OAuthAuthorize(request);
    if (path == "/oauth/authorize" && post)
        return OAuthAuthorizeGrant(request);
    if (path == "/oauth/token" && post)
        return OAuthToken(request);
    if (path.rfind("/organisations/", 0) == 0 || path.rfind("/create-test-user/", 0) == 0 ||
        path.rfind("/test/fraud-prevention-headers/", 0) == 0 || path.rfind("/oauth/", 0) == 0 ||
        path.rfind("/misc/transaction-risking/", 0) == 0)
        return ApiPlatform(request);
    for (const std::string* vendorPath :
         {&m_endpoints.vendorQueryService, &m_endpoints.vendorQueryReceipt, &m_endpoints.vendorServerDate,
          &m_endpoints.vendorErrorReport, &m_endpoints.vendorSubmitReceipt, &m_endpoints.vendorAccount}) {
        // Vendor endpoints accept only POST, and any other method gets 405.
        if (path == *vendorPath)
            return post ? Vendor(request) : TSandboxReply::Html(405, "<h1>Method not allowed</h1>");
    }
    // Any other GET is treated as a vendor web page, and everything else is a 404.
    if (get)
        return VendorPage(request);
    return TSandboxReply::Html(404, "<h1>Not found</h1>");
}

// ---- relay ----

TSandboxReply TSandboxService::Relay(const TSandboxRequest& request)
{
    // The url parameter is taken from the query string first and from the form body only when the
    // query has none.
    const std::string* url = TSandboxRequest::Find(request.query, "url");
    if (!url)
        url = TSandboxRequest::Find(request.form, "url");
    if (!url || url->empty()) {
        TSandboxReply reply;
        reply.status = 400;
        reply.contentType = "text/plain";
        reply.body = "Missing url parameter";
        return reply;
    }

    TJson envelope = TJson::Object();
    // The relay only ever forwards to the HMRC addresses it stands for: its own base URL.
    std::string inner;
    for (const std::string& base : {m_endpoints.baseUrl, std::string()}) {
        if (!base.empty() && url->rfind(base + "/", 0) == 0) {
            inner = url->substr(base.size());
            break;
        }
    }
    // Only HMRC's routes are behind the relay: not the relay itself, nor the test controls.
    const std::string innerPath = inner.substr(0, inner.find('?'));
    if (innerPath.rfind(m_endpoints.relayPath, 0) == 0 || innerPath.rfind("/__control/", 0) == 0)
        inner.clear();
    // A rejected or foreign url is answered the same way as an unreachable host: HTTP 200 with
    // code 0 inside the envelope.
    if (inner.empty()) {
        envelope.set("code", TJson::Number(0));
        envelope.set("response", TJson::String("Unable to reach " + *url));
        return TSandboxReply::Json(200, envelope);
    }

    TSandboxRequest forwarded;
    forwarded.method = request.method;
    forwarded.target = inner;
    const std::size_t question = inner.find('?');
    forwarded.path = PercentDecode(inner.substr(0, question), false);
    if (question != std::string::npos)
        forwarded.query = ParseFormText(inner.substr(question + 1));
    // Host and Content-Length describe the outer request, so they are not copied to the inner one.
    for (const auto& [name, value] : request.headers) {
        if (!EqualsIgnoringCase(name, "Host") && !EqualsIgnoringCase(name, "Content-Length"))
            forwarded.headers.emplace_back(name, value);
    }
    forwarded.headers.emplace_back("X-Sandbox-Relayed", "1");
    // The form is rebuilt without its url field, so the inner handler sees only the fields meant
    // for the target. Other content types pass the body through unchanged.
    if (request.contentType() == "application/x-www-form-urlencoded") {
        std::string body;
        for (const auto& [name, value] : request.form) {
            if (name == "url")
                continue;
            forwarded.form.emplace_back(name, value);
            body += (body.empty() ? "" : "&") + FormEncode(name) + "=" + FormEncode(value);
        }
        forwarded.body = body;
    } else {
        forwarded.body = request.body;
    }

    const TSandboxReply answer = Handle(forwarded);
    // The inner delay is served here, because the envelope sent back is a new reply that does not
    // carry the inner delayMs or drop.
    Pause(answer.delayMs);
    // A dropped inner connection becomes code 0 in the envelope, while the outer reply still
    // arrives normally.
    if (answer.drop != TSandboxReply::TDrop::None) {
        envelope.set("code", TJson::Number(0));
        envelope.set("response", TJson::String("The connection to HMRC was closed"));
        return TSandboxReply::Json(200, envelope);
    }
    envelope.set("code", TJson::Number(answer.status));
    envelope.set("response", TJson::String(answer.body));
    // Only these three headers are copied into the envelope, and only when they are non-empty.
    // X-CorrelationId is renamed to "X-Correlationid" in the envelope.
    for (const char* name : {"X-CorrelationId", "Receipt-ID", "Receipt-Timestamp"}) {
        const std::string value = answer.header(name);
        if (value.empty())
            continue;
        envelope.set(std::string(name) == "X-CorrelationId" ? "X-Correlationid" : name, TJson::String(value));
    }
    return TSandboxReply::Json(200, envelope);
}

// ---- test control ----

int TSandboxService::AddOverride(const TSandboxOverride& rule)
{
    // The regex is compiled before the lock is taken, so a std::regex_error leaves m_rules and the
    // id counter unchanged. Ids rise by one with each rule added and are never reused.
    TRule entry;
    entry.rule = rule;
    entry.regex = std::regex(rule.pathRegex, std::regex::ECMAScript); // may throw std::regex_error
    std::lock_guard lock(m_mutex);
    entry.id = m_nextRuleId++;
    m_rules.push_back(std::move(entry));
    return m_rules.back().id;
}

void TSandboxService::ClearOverrides()
{
    std::lock_guard lock(m_mutex);
    m_rules.clear();
}

std::vector<TRecordedRequest> TSandboxService::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void TSandboxService::ClearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// Seconds may be negative, which moves the sandbox clock back. StateChanged is called after the
// lock's scope ends, as in Handle.
void TSandboxService::AdvanceClock(long long seconds)
{
    {
        std::lock_guard lock(m_mutex);
        m_clockOffset += seconds;
    }
    StateChanged();
}

// Every access token is set to expire one second before the current sandbox time, offset included.
void TSandboxService::ExpireAccessTokens()
{
    {
        std::lock_guard lock(m_mutex);
        const QDateTime now = Now();
        for (auto& entry : m_access)
            entry.second.expires = now.addSecs(-1);
    }
    StateChanged();
}

// Marks the authority of every grant reachable from a refresh token as expired one second ago.
void TSandboxService::ExpireAuthority()
{
    {
        std::lock_guard lock(m_mutex);
        const QDateTime now = Now();
        for (auto& entry : m_refresh)
            entry.second.grant->authorityExpires = now.addSecs(-1);
    }
    StateChanged();
}

void TSandboxService::SetVendor(const TVendorSettings& settings)
{
    std::lock_guard lock(m_mutex);
    m_vendor = settings;
    if (m_vendor.availability.empty())
        m_vendor.availability = m_endpoints.baseUrl + "/service-availability";
}

TVendorSettings TSandboxService::Vendor() const
{
    std::lock_guard lock(m_mutex);
    return m_vendor;
}

void TSandboxService::SetRateLimit(TRateLimit::TSetting setting)
{
    std::lock_guard lock(m_mutex);
    m_rateLimit.Set(setting);
}

TRateLimit::TSetting TSandboxService::RateLimit() const
{
    std::lock_guard lock(m_mutex);
    return m_rateLimit.Setting();
}

// The caller must hold m_mutex. Windows are measured on the sandbox clock, so AdvanceClock can
// move a call into a fresh window. Each refusal adds one to m_throttled, which the rate-limit
// control reports.
bool TSandboxService::AdmitCallLocked()
{
    if (m_rateLimit.Admit(Now().toMSecsSinceEpoch()))
        return true;
    ++m_throttled;
    return false;
}

int TSandboxService::Throttled() const
{
    std::lock_guard lock(m_mutex);
    return m_throttled;
}

std::vector<TNameValues> TSandboxService::ErrorReports() const
{
    std::lock_guard lock(m_mutex);
    return m_errorReports;
}

TSandboxReply TSandboxService::Control(const TSandboxRequest& request)
{
    // what is the rest of the path after the prefix. For example, "/__control/reset" gives
    // "reset".
    const std::string what = request.path.substr(std::string("/__control/").size());
    TJson body;
    // The body is parsed only for a POST with a non-empty body. GET bodies are ignored, and
    // malformed JSON is refused with 400 before any control runs.
    if (request.method == "POST" && !request.body.empty() && !ParseJson(request.body, body))
        return TSandboxReply::Error(400, "INVALID_REQUEST", "The control body is not JSON");
    const auto ok = [](const TJson& result = TJson::Object()) { return TSandboxReply::Json(200, result); };
    const auto vrnsOf = [&body] {
        std::vector<std::string> vrns;
        if (const TJson* list = body.find("vrns"))
            for (const TJson& item : list->items)
                vrns.push_back(item.text);
        return vrns;
    };

    // PracticeControl is tried first, so it can take any control name before the ones below.
    if (std::optional<TSandboxReply> reply = PracticeControl(what, request, body))
        return *reply;
    if (what == "override" && request.method == "POST") {
        TSandboxOverride rule;
        rule.method = body.str("method");
        rule.pathRegex = body.str("path");
        // status goes through atoi, so a missing or non-numeric value gives 0. That makes the
        // override add only its delay and drop.
        rule.status = std::atoi(body.str("status").c_str());
        rule.body = body.str("body");
        if (const TJson* type = body.find("contentType"))
            rule.contentType = type->text;
        if (const TJson* headers = body.find("headers"))
            for (const auto& [name, value] : headers->members)
                rule.headers.emplace_back(name, value.text);
        rule.delayMs = std::atoi(body.str("delayMs").c_str());
        rule.drop = DropFromText(body.str("drop"));
        // times is set only when the field is present. Otherwise it keeps the TSandboxOverride
        // default.
        if (body.find("times"))
            rule.times = std::atoi(body.str("times").c_str());
        int id = 0;
        try {
            id = AddOverride(rule);
        } catch (const std::regex_error&) {
            return TSandboxReply::Error(400, "INVALID_REQUEST", "The path is not a regular expression");
        }
        TJson result = TJson::Object();
        result.set("id", TJson::Number(id));
        return ok(result);
    }
    if (what == "reset" && request.method == "POST") {
        ClearOverrides();
        ClearRequests();
        return ok();
    }
    if (what == "requests" && request.method == "GET") {
        TJson list = TJson::Array();
        for (const TRecordedRequest& recorded : Requests()) {
            TJson item = TJson::Object();
            item.set("method", TJson::String(recorded.method));
            item.set("target", TJson::String(recorded.target));
            TJson headers = TJson::Array();
            for (const auto& [name, value] : recorded.headers) {
                TJson pair = TJson::Array();
                pair.push(TJson::String(name));
                pair.push(TJson::String(value));
                headers.push(std::move(pair));
            }
            item.set("headers", std::move(headers));
            item.set("body", TJson::String(recorded.body));
            item.set("relayed", TJson::Bool(recorded.relayed));
            list.push(std::move(item));
        }
        return ok(list);
    }
    if (what == "code" && request.method == "POST") {
        TJson result = TJson::Object();
        result.set("code", TJson::String(IssueCode(vrnsOf())));
        return ok(result);
    }
    if (what == "tokens" && request.method == "POST") {
        const TTokenPair pair = IssueTokens(vrnsOf());
        TJson result = TJson::Object();
        result.set("access_token", TJson::String(pair.accessToken));
        result.set("refresh_token", TJson::String(pair.refreshToken));
        return ok(result);
    }
    if (what == "clock" && request.method == "POST") {
        // The result reports the clock after the move, read under the lock, so a body of
        // {"advanceSeconds": 3600} returns a time one hour ahead.
        AdvanceClock(std::atoll(body.str("advanceSeconds").c_str()));
        TJson result = TJson::Object();
        std::lock_guard lock(m_mutex);
        result.set("now", TJson::String(Now().toString(Qt::ISODate).toStdString()));
        return ok(result);
    }
    if (what == "expire" && request.method == "POST") {
        const std::string kind = body.str("what");
        if (kind == "access")
            ExpireAccessTokens();
        else if (kind == "authority")
            ExpireAuthority();
        else
            return TSandboxReply::Error(400, "INVALID_REQUEST", "what must be access or authority");
        return ok();
    }
    if (what == "vendor" && request.method == "POST") {
        TVendorSettings settings = Vendor();
        // Only the fields present in the body are overwritten. The rest keep the current vendor
        // settings read just above.
        for (auto [name, field] :
             {std::pair{"answerForm", &settings.answerForm}, std::pair{"version", &settings.version},
              std::pair{"force", &settings.force}, std::pair{"notification", &settings.notification},
              std::pair{"availability", &settings.availability},
              std::pair{"serverDate", &settings.serverDate}}) {
            if (body.find(name))
                *field = body.str(name);
        }
        SetVendor(settings);
        return ok();
    }
    if (what == "rate-limit" && (request.method == "GET" || request.method == "POST")) {
        // A POST starts from the kHmrc defaults, not from the current setting, so any field left
        // out falls back to its default. {"requests": 3} keeps kHmrc's windowMs. A requests value
        // of 0 is accepted.
        TRateLimit::TSetting setting = TRateLimit::kHmrc;
        if (request.method == "POST") {
            if (body.find("requests"))
                setting.requests = std::atoi(body.str("requests").c_str());
            if (body.find("windowMs"))
                setting.windowMs = std::atoi(body.str("windowMs").c_str());
            if (setting.requests < 0 || setting.windowMs <= 0)
                return TSandboxReply::Error(400, "INVALID_REQUEST",
                                            "requests must be 0 or more and windowMs more than 0");
            SetRateLimit(setting);
        }
        // Both GET and a successful POST answer with the setting in force and the number of calls
        // throttled so far.
        setting = RateLimit();
        TJson result = TJson::Object();
        result.set("requests", TJson::Number(setting.requests));
        result.set("windowMs", TJson::Number(setting.windowMs));
        result.set("throttled", TJson::Number(Throttled()));
        return ok(result);
    }
    if (what == "account" && request.method == "POST") {
        const TJson* activated = body.find("activated");
        // An account is activated unless "activated" is present in the body.
        AddVendorAccount(body.str("email"), body.str("password"), !activated || activated->boolean);
        return ok();
    }
    if (what == "test-user" && request.method == "POST") {
        const TTestUser user = CreateTestOrganisation();
        TJson result = TJson::Object();
        result.set("userId", TJson::String(user.userId));
        result.set("password", TJson::String(user.password));
        result.set("vrn", TJson::String(user.vrn));
        return ok(result);
    }
    if (what == "validate-last" && request.method == "GET") {
        const std::string* path = TSandboxRequest::Find(request.query, "path");
        try {
            // A missing path parameter is passed on as an empty string. A Null answer means no
            // recorded request matched.
            const TJson answer = ValidateLastRequest(path ? *path : std::string());
            if (answer.kind == TJson::Kind::Null)
                return TSandboxReply::Error(404, "NOT_FOUND", "No recorded request matches");
            return ok(answer);
        } catch (const std::regex_error&) {
            return TSandboxReply::Error(400, "INVALID_REQUEST", "The path is not a regular expression");
        }
    }
    if (what == "filed-return" && request.method == "GET") {
        const std::string* vrn = TSandboxRequest::Find(request.query, "vrn");
        const std::string* periodKey = TSandboxRequest::Find(request.query, "periodKey");
        const std::optional<std::string> filed =
            FiledReturnBody(vrn ? *vrn : std::string(), periodKey ? *periodKey : std::string());
        if (!filed)
            return TSandboxReply::Error(404, "NOT_FOUND", "No return was filed for that period");
        TJson result = TJson::Object();
        result.set("body", TJson::String(*filed));
        return ok(result);
    }
    if ((what == "scenario" || what == "assist-delay") &&
        (request.method == "GET" || request.method == "POST"))
        return ScenarioControl(request, body);
    if (what == "error-reports" && request.method == "GET") {
        TJson list = TJson::Array();
        // Each stored error report becomes one JSON object with its name-value pairs set as string
        // members.
        for (const TNameValues& report : ErrorReports()) {
            TJson item = TJson::Object();
            for (const auto& [name, value] : report)
                item.set(name, TJson::String(value));
            list.push(std::move(item));
        }
        return ok(list);
    }
    return TSandboxReply::Error(404, "MATCHING_RESOURCE_NOT_FOUND", "No such control request");
}

} // namespace sandbox
