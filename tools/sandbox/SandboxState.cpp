// The sandbox's state as one JSON file, so that a practice's sandbox survives a restart.
#include "SandboxService.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace sandbox {

namespace {

// The format version written into every file; RestoreState refuses any file whose "version"
// differs, so a layout change that older readers cannot take needs a new value here.
const char* const kStateVersion = "1";

// A text as a JSON string when it is UTF-8, else as {"base64": …}: bodies and form fields keep
// their exact bytes, and the file stays readable by a person.
TJson Bytes(const std::string& text)
{
    // A UTF-8 round trip is used as the test: invalid sequences are replaced while decoding, so
    // re-encoding gives different bytes. For example, a lone 0xFF byte comes back as three bytes,
    // and the text goes to base64.
    const QByteArray bytes = QByteArray::fromStdString(text);
    if (QString::fromUtf8(bytes).toUtf8() == bytes)
        return TJson::String(text);
    // BytesOf reads this one-member object back, so any text written through Bytes keeps its exact
    // bytes.
    TJson wrapped = TJson::Object();
    wrapped.set("base64", TJson::String(bytes.toBase64().toStdString()));
    return wrapped;
}

TJson Time(const QDateTime& time)
{
    // Times are written in UTC with milliseconds, and an invalid time is written as an empty
    // string; TimeOf takes the empty string back as an invalid QDateTime.
    return TJson::String(time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs).toStdString() : "");
}

// Written as a list of two-item lists rather than an object, so the order and any repeated names
// survive; PairsOf rebuilds them in the same order.
TJson Pairs(const TNameValues& values)
{
    TJson list = TJson::Array();
    for (const auto& [name, value] : values) {
        TJson pair = TJson::Array();
        pair.push(Bytes(name));
        pair.push(Bytes(value));
        list.push(std::move(pair));
    }
    return list;
}

// The members kept of the credentials and of a test organisation, by name, for writing (const) and
// reading alike.
template <typename TCredentials> auto CredentialFields(TCredentials& credentials)
{
    // One table of names and member pointers serves both StateJson (const credentials, const
    // pointers) and RestoreState (writable pointers), so the names written and the names read
    // cannot drift apart.
    return std::array{std::pair{"clientId", &credentials.clientId},
                      std::pair{"clientSecret", &credentials.clientSecret},
                      std::pair{"sandboxClientId", &credentials.sandboxClientId},
                      std::pair{"sandboxClientSecret", &credentials.sandboxClientSecret},
                      std::pair{"applicationToken", &credentials.applicationToken}};
}

// Same table for a test organisation's members, used by StateJson and RestoreState alike.
template <typename TUser> auto UserFields(TUser& user)
{
    return std::array{
        std::pair{"userId", &user.userId},    std::pair{"password", &user.password},
        std::pair{"vrn", &user.vrn},          std::pair{"organisationName", &user.organisationName},
        std::pair{"line1", &user.line1},      std::pair{"line2", &user.line2},
        std::pair{"postcode", &user.postcode}};
}

// Reading: any member missing or of the wrong kind ends the restore with its name.
[[noreturn]] void Refuse(const std::string& what)
{
    // Caught in RestoreState, which turns the message into its error text.
    throw std::runtime_error(what);
}

// The kind must match exactly: a number where an object is expected is refused just as a missing
// member is.
const TJson& Member(const TJson& object, const std::string& name, TJson::Kind kind)
{
    const TJson* found = object.find(name);
    if (!found || found->kind != kind)
        Refuse("\"" + name + "\" is missing or not as written");
    return *found;
}

const std::vector<TJson>& Items(const TJson& object, const std::string& name)
{
    return Member(object, name, TJson::Kind::Array).items;
}

// A plain string is taken as it is. An object must hold valid base64 under "base64". Anything
// else, such as a number or null, is refused.
std::string BytesOf(const TJson& value)
{
    if (value.isString())
        return value.text;
    const QByteArray text = QByteArray::fromStdString(value.isObject() ? value.str("base64") : "");
    // AbortOnBase64DecodingErrors makes a damaged base64 text fail rather than decode to partial
    // bytes.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!value.isObject() || !decoded)
        Refuse("a text is neither a string nor base64");
    return decoded.decoded.toStdString();
}

// Only presence is checked here; BytesOf checks the kind.
std::string Text(const TJson& object, const std::string& name)
{
    const TJson* found = object.find(name);
    if (!found)
        Refuse("\"" + name + "\" is missing");
    return BytesOf(*found);
}

QDateTime TimeOf(const TJson& object, const std::string& name)
{
    const std::string text = Text(object, name);
    QDateTime time = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    // An empty text is allowed and gives an invalid time, matching what Time writes for one.
    if (!text.empty() && !time.isValid())
        Refuse("\"" + name + "\" is not a time");
    return time;
}

QDate DateOf(const TJson& object, const std::string& name)
{
    QDate date;
    if (!ParseStrictDate(Text(object, name), date))
        Refuse("\"" + name + "\" is not a date");
    return date;
}

TNameValues PairsOf(const std::vector<TJson>& list)
{
    TNameValues values;
    for (const TJson& pair : list) {
        // Each entry must have exactly two items, name then value, as Pairs wrote them.
        if (pair.items.size() != 2)
            Refuse("a name and value pair is not as written");
        values.emplace_back(BytesOf(pair.items[0]), BytesOf(pair.items[1]));
    }
    return values;
}

bool WriteFile(const std::string& path, const std::string& text, std::string* error)
{
    // Writing to "<path>.tmp" and renaming it over the path means a reader, or a crash, finds
    // either the old file or the new one, never a half-written one. O_TRUNC clears a leftover
    // temporary from an earlier failed write.
    const std::string temporary = path + ".tmp";
    const auto fail = [error](const std::string& what) {
        if (error)
            *error = "cannot write " + what + ": " + std::strerror(errno);
        return false;
    };
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return fail(temporary);
    // It holds the practice's secrets: the owner alone may read it, whatever the old file allowed.
    bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    // The loop repeats until every byte is written: a short write resumes at `done`, and EINTR
    // retries. Any other failure, or a write of zero bytes, stops the loop with written false.
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += written ? static_cast<std::size_t>(n) : 0;
    }
    // fsync comes before the rename, so the name never points at a file whose contents are still
    // only in memory.
    written = written && ::fsync(fd) == 0;
    // The descriptor is closed even after a failed write, so it is not leaked.
    if (::close(fd) != 0 || !written)
        return fail(temporary);
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        return fail(path);
    return true;
}

} // namespace

// Maps are walked in key order, so the same state always gives the same text, grant indexes
// included; StateChanged relies on this to skip writes when nothing changed. The caller holds
// m_mutex.
TJson TSandboxService::StateJson() const
{
    TJson state = TJson::Object();
    state.set("version", TJson::Number(std::string(kStateVersion)));
    state.set("clockOffsetSeconds", TJson::Number(m_clockOffset.load()));

    TJson credentials = TJson::Object();
    for (const auto& [name, value] : CredentialFields(m_credentials))
        credentials.set(name, Bytes(*value));
    state.set("credentials", std::move(credentials));

    TJson users = TJson::Array();
    for (const auto& entry : m_testUsers) {
        const TTestUser& user = entry.second;
        TJson item = TJson::Object();
        for (const auto& [name, value] : UserFields(user))
            item.set(name, Bytes(*value));
        users.push(std::move(item));
    }
    state.set("testUsers", std::move(users));
    // Only the user id is kept; on reading it must name one of the test users above, or the
    // restore is refused.
    state.set("signInUser", m_signInUser ? Bytes(m_signInUser->userId) : TJson::Null());

    // Tokens share grants (a refresh ends its access token, authority ends for all of them), so
    // each grant is written once and named by its place. Codes last ten minutes and are not kept.
    std::map<const TGrant*, long long> grantIndex;
    TJson grants = TJson::Array();
    // emplace returns the existing index when the grant was already seen. For example, access
    // tokens A and B and refresh token R, all of grant G, write G once as grant 0 and all three as
    // "grant": 0. A grant that no kept token uses is not written.
    const auto grantOf = [&](const std::shared_ptr<TGrant>& grant) {
        const auto [found, added] = grantIndex.emplace(grant.get(), grants.items.size());
        if (added) {
            TJson item = TJson::Object();
            TJson vrns = TJson::Array();
            for (const std::string& vrn : grant->vrns)
                vrns.push(Bytes(vrn));
            item.set("vrns", std::move(vrns));
            item.set("scope", Bytes(grant->scope));
            item.set("authorityExpires", Time(grant->authorityExpires));
            item.set("application", TJson::Bool(grant->application));
            grants.push(std::move(item));
        }
        return TJson::Number(found->second);
    };
    // Tokens are written with their expiry as it stands, not as a remaining time, so a restart
    // with the same clock offset finds them as current or as expired as before.
    TJson access = TJson::Array();
    for (const auto& [token, entry] : m_access) {
        TJson item = TJson::Object();
        item.set("token", Bytes(token));
        item.set("grant", grantOf(entry.grant));
        item.set("expires", Time(entry.expires));
        access.push(std::move(item));
    }
    TJson refresh = TJson::Array();
    for (const auto& [token, entry] : m_refresh) {
        TJson item = TJson::Object();
        item.set("token", Bytes(token));
        item.set("grant", grantOf(entry.grant));
        item.set("accessToken", Bytes(entry.accessToken));
        refresh.push(std::move(item));
    }
    // The grants are set only here, after both token loops, because grantOf fills the array while
    // those loops run.
    state.set("grants", std::move(grants));
    state.set("accessTokens", std::move(access));
    state.set("refreshTokens", std::move(refresh));

    TJson businesses = TJson::Array();
    for (const auto& [vrn, business] : m_businesses) {
        TJson item = TJson::Object();
        item.set("vrn", Bytes(vrn));
        item.set("firstPeriodStart", TJson::String(DateText(business.firstPeriodStart)));
        TJson returns = TJson::Array();
        for (const auto& [periodKey, filed] : business.returns) {
            TJson entry = TJson::Object();
            entry.set("periodKey", Bytes(periodKey));
            entry.set("received", TJson::String(DateText(filed.received)));
            // The view is already JSON and is kept as it is; RestoreState requires it to be an
            // object.
            entry.set("view", filed.view);
            entry.set("body", Bytes(filed.body));
            returns.push(std::move(entry));
        }
        item.set("returns", std::move(returns));
        TJson unpaid = TJson::Array();
        for (const std::string& periodKey : business.unpaid)
            unpaid.push(Bytes(periodKey));
        item.set("unpaid", std::move(unpaid));
        businesses.push(std::move(item));
    }
    state.set("businesses", std::move(businesses));

    TJson accounts = TJson::Array();
    for (const auto& [email, account] : m_accounts) {
        TJson item = TJson::Object();
        item.set("email", Bytes(email));
        item.set("digest", Bytes(account.digest));
        item.set("activated", TJson::Bool(account.activated));
        accounts.push(std::move(item));
    }
    state.set("vendorAccounts", std::move(accounts));

    TJson receipts = TJson::Array();
    for (const auto& [key, receipt] : m_receipts) {
        TJson item = TJson::Object();
        item.set("key", Bytes(key));
        item.set("fields", Pairs(receipt.fields));
        receipts.push(std::move(item));
    }
    state.set("archivedReceipts", std::move(receipts));

    TJson reports = TJson::Array();
    for (const TNameValues& report : m_errorReports)
        reports.push(Pairs(report));
    state.set("errorReports", std::move(reports));
    return state;
}

// All reading happens into locals inside the try block, and the service's members are touched only
// after the whole file has been read.
bool TSandboxService::RestoreState(const TJson& state, std::string* error)
{
    // Everything is read aside first: a state that fails half-way changes nothing.
    TSandboxCredentials credentials;
    std::map<std::string, TTestUser> users;
    std::optional<TTestUser> signInUser;
    std::map<std::string, TAccess> access;
    std::map<std::string, TRefresh> refresh;
    std::map<std::string, TBusiness> businesses;
    std::map<std::string, TVendorAccount> accounts;
    std::map<std::string, TArchivedReceipt> receipts;
    std::vector<TNameValues> reports;
    long long clockOffset = 0;
    try {
        if (!state.isObject() || state.str("version") != kStateVersion)
            Refuse("it is not a sandbox state of version " + std::string(kStateVersion));
        // stoll reads the number's text; out-of-range text throws and is caught below like a
        // Refuse.
        clockOffset = std::stoll(Member(state, "clockOffsetSeconds", TJson::Kind::Number).text);

        const TJson& kept = Member(state, "credentials", TJson::Kind::Object);
        for (const auto& [name, value] : CredentialFields(credentials)) {
            *value = Text(kept, name);
            // Each credential must be non-empty.
            if (value->empty())
                Refuse(std::string("\"") + name + "\" is empty");
        }

        for (const TJson& item : Items(state, "testUsers")) {
            TTestUser user;
            for (const auto& [name, value] : UserFields(user))
                *value = Text(item, name);
            // A repeated userId keeps the later entry.
            users[user.userId] = user;
        }
        // A missing or null member means no sign-in user.
        if (const TJson* chosen = state.find("signInUser"); chosen && chosen->kind != TJson::Kind::Null) {
            const auto user = users.find(BytesOf(*chosen));
            if (user == users.end())
                Refuse("\"signInUser\" names no test user");
            signInUser = user->second;
        }

        // Rebuilt in file order, so the index each token names points to the same grant as when it
        // was written. Tokens that shared a grant share one TGrant object again.
        std::vector<std::shared_ptr<TGrant>> grants;
        for (const TJson& item : Items(state, "grants")) {
            auto grant = std::make_shared<TGrant>();
            for (const TJson& vrn : Items(item, "vrns"))
                grant->vrns.insert(BytesOf(vrn));
            grant->scope = Text(item, "scope");
            grant->authorityExpires = TimeOf(item, "authorityExpires");
            grant->application = Member(item, "application", TJson::Kind::Bool).boolean;
            grants.push_back(std::move(grant));
        }
        const auto grantOf = [&grants](const TJson& item) {
            // A negative text wraps to a huge value under stoul, so it fails the bound check below
            // like any other index past the end.
            const std::size_t index = std::stoul(Member(item, "grant", TJson::Kind::Number).text);
            if (index >= grants.size())
                Refuse("a token names no grant");
            return grants[index];
        };
        for (const TJson& item : Items(state, "accessTokens"))
            access[Text(item, "token")] = TAccess{grantOf(item), TimeOf(item, "expires")};
        for (const TJson& item : Items(state, "refreshTokens"))
            refresh[Text(item, "token")] = TRefresh{grantOf(item), Text(item, "accessToken")};

        for (const TJson& item : Items(state, "businesses")) {
            TBusiness business;
            business.firstPeriodStart = DateOf(item, "firstPeriodStart");
            for (const TJson& entry : Items(item, "returns")) {
                TReturn filed;
                filed.received = DateOf(entry, "received");
                filed.view = Member(entry, "view", TJson::Kind::Object);
                filed.body = Text(entry, "body");
                business.returns[Text(entry, "periodKey")] = std::move(filed);
            }
            if (item.find("unpaid")) // older files have none
                for (const TJson& periodKey : Items(item, "unpaid"))
                    business.unpaid.insert(BytesOf(periodKey));
            businesses[Text(item, "vrn")] = std::move(business);
        }

        for (const TJson& item : Items(state, "vendorAccounts"))
            accounts[Text(item, "email")] =
                TVendorAccount{Text(item, "digest"), Member(item, "activated", TJson::Kind::Bool).boolean};
        for (const TJson& item : Items(state, "archivedReceipts"))
            receipts[Text(item, "key")] = TArchivedReceipt{PairsOf(Items(item, "fields"))};
        for (const TJson& item : Items(state, "errorReports")) {
            // Each report must itself be a list of pairs; PairsOf checks the pairs.
            if (item.kind != TJson::Kind::Array)
                Refuse("an error report is not a list");
            reports.push_back(PairsOf(item.items));
        }
    } catch (const std::exception& failure) { // Refuse, and stoll / stoul on a number out of range
        if (error)
            *error = failure.what();
        return false;
    }

    // The whole swap happens under one lock, so a concurrent Handle sees either the old state or
    // the new one, never a mix.
    std::lock_guard lock(m_mutex);
    m_credentials = std::move(credentials);
    // Companies under the current test users' VRNs are dropped first. Restored users are then
    // added through AddTestUserLocked rather than by assigning m_testUsers.
    for (const auto& entry : m_testUsers)
        m_companies.erase(entry.second.vrn);
    m_testUsers.clear();
    for (const auto& entry : users)
        AddTestUserLocked(entry.second);
    m_signInUser = std::move(signInUser);
    // Codes are not kept in the file, and a code left over from before would act for a grant that
    // no restored token shares.
    m_codes.clear();
    m_access = std::move(access);
    m_refresh = std::move(refresh);
    m_businesses = std::move(businesses);
    m_accounts = std::move(accounts);
    m_receipts = std::move(receipts);
    m_errorReports = std::move(reports);
    // Members not kept in the file keep their current values: overrides, the request log, the rate
    // limit, vendor settings, redirect URIs, scenarios and the assist delay.
    m_clockOffset = clockOffset;
    return true;
}

bool TSandboxService::SaveState(const std::string& path, std::string* error)
{
    // The lock order is m_saveMutex, then m_mutex, as the header requires. The JSON is built under
    // m_mutex, but the disk write happens after m_mutex is released, so requests are not held up
    // by I/O.
    std::lock_guard saving(m_saveMutex);
    std::string text;
    {
        std::lock_guard lock(m_mutex);
        text = StateJson().write();
    }
    if (!WriteFile(path, text, error))
        return false;
    // Recording the text only for the kept path lets StateChanged skip writing the same text
    // again.
    if (path == m_statePath)
        m_savedState = std::move(text);
    return true;
}

bool TSandboxService::LoadState(const std::string& path, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A file that cannot be opened reads as empty; is_open catches that case before the empty text
    // could be taken for bad JSON.
    if (!file.is_open() || file.bad()) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    TJson state;
    // This default reason stands only when ParseJson fails; when RestoreState fails, it overwrites
    // why with its own reason.
    std::string why = "it is not JSON";
    if (!ParseJson(text, state) || !RestoreState(state, &why)) {
        if (error)
            *error = "cannot take up " + path + " (" + why +
                     "); it is left as it is: move it away to start afresh";
        return false;
    }
    return true;
}

bool TSandboxService::KeepStateIn(const std::string& path, std::string* error)
{
    {
        std::lock_guard saving(m_saveMutex);
        m_statePath = path;
        // Clearing the last text forces the first StateChanged after this to write, even if the
        // file already holds the same text.
        m_savedState.clear();
    }
    // SaveState is called after m_saveMutex is released because it takes that lock itself, and
    // std::mutex cannot be locked twice by one thread. An empty path just stops the keeping and
    // reports success.
    return path.empty() || SaveState(path, error);
}

void TSandboxService::StateChanged()
{
    // Holding m_saveMutex across the write keeps the writes of two quick changes in order. This
    // takes m_mutex too, so it must not be called while m_mutex is held.
    std::lock_guard saving(m_saveMutex);
    if (m_statePath.empty())
        return;
    std::string text;
    {
        std::lock_guard lock(m_mutex);
        text = StateJson().write();
    }
    // An unchanged text is not written again.
    if (text == m_savedState)
        return;
    std::string error;
    // On failure m_savedState keeps its old value, so the next change tries the write again. The
    // error goes to stderr because the caller has no way to receive it.
    if (WriteFile(m_statePath, text, &error))
        m_savedState = std::move(text);
    else
        std::fprintf(stderr, "quillon-sandbox: %s\n", error.c_str());
}

} // namespace sandbox
