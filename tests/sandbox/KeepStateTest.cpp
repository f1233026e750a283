#include "SandboxTestSupport.h"
#include "app/Config.h"
#include "support/Files.h"
#include "support/SandboxSignIn.h"
#include "support/TestEnvironment.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <regex>

namespace {

// Sandboxes of their own, started and stopped on one folder as a practice's would be.
class KeepStateTest : public SandboxTest
{
protected:
    static std::string NewFolder()
    {
        static int folders = 0;
        return TestRoot().toStdString() + "/kept-state" + std::to_string(++folders);
    }

    static std::unique_ptr<sandbox::TSandboxServer> Started(const std::string& folder, bool keep)
    {
        auto server = std::make_unique<sandbox::TSandboxServer>(folder);
        server->KeepState(keep);
        std::string error;
        EXPECT_TRUE(server->Start(&error)) << error;
        return server;
    }

    // One request to `server`: a GET without a body, else a POST of a form or (from "{") JSON.
    static THttpResult On(sandbox::TSandboxServer& server, const std::string& path,
                          const std::string& body = {}, std::vector<std::string> headers = {})
    {
        THttpRequest request;
        request.url = server.BaseUrl() + path;
        request.ca = server.CaPath();
        request.headers = std::move(headers);
        if (!body.empty()) {
            request.method = "POST";
            request.body = body;
            request.headers.push_back(body.front() == '{'
                                          ? "Content-Type: application/json"
                                          : "Content-Type: application/x-www-form-urlencoded");
        }
        return Send(request);
    }

    static std::vector<std::string> Bearer(const std::string& token)
    {
        return {"Accept: application/vnd.hmrc.1.0+json", "Authorization: Bearer " + token};
    }

    // A value of Quillon.conf as written: the line "Name=value" in its section.
    static std::string ConfigEntry(const std::string& path, TConfigKey key)
    {
        const std::string text = ReadAll(QString::fromStdString(path)).toStdString();
        const std::string section = "[" + ConfigSection(key).toStdString() + "]\n";
        const std::string line = "\n" + ConfigName(key).toStdString() + "=";
        const std::size_t start = text.find(line, text.find(section));
        if (text.find(section) == std::string::npos || start == std::string::npos)
            return {};
        return text.substr(start + line.size(), text.find('\n', start + 1) - start - line.size());
    }

    static QByteArray FileBytes(const std::string& path)
    {
        return ReadAll(QString::fromStdString(path), "(missing)");
    }
};

const TConfigKey kCredentialKeys[] = {TConfigKey::HmrcClientId, TConfigKey::HmrcClientSecret,
                                      TConfigKey::SandboxClientId, TConfigKey::SandboxClientSecret,
                                      TConfigKey::SandboxApplicationToken};

TEST_F(KeepStateTest, ARestartedSandboxKeepsTheWorldTheProgramSaw)
{
    const std::string folder = NewFolder();
    auto first = Started(folder, true);
    const sandbox::TSandboxService::TTestUser user = first->TestUser();
    const std::string vrn = user.vrn;
    const THttpResult tokens = On(*first, "/__control/tokens", "{\"vrns\":[\"" + vrn + "\"]}");
    const std::string access = tokens.json().str("access_token");
    const std::string refresh = tokens.json().str("refresh_token");
    ASSERT_FALSE(access.empty()) << tokens.body;

    // The first open quarter that has ended is filed, with the layout of the program's own bytes.
    const std::string obligationsPath = "/organisations/vat/" + vrn + "/obligations";
    const THttpResult open = On(*first, obligationsPath + "?status=O", {}, Bearer(access));
    ASSERT_EQ(open.status, 200) << open.body;
    const sandbox::TJson answer = open.json();
    const sandbox::TJson* obligations = answer.find("obligations");
    ASSERT_NE(obligations, nullptr);
    std::string key;
    for (const sandbox::TJson& obligation : obligations->items) {
        if (key.empty() && obligation.str("end") < sandbox::DateText(first->Service().Today()))
            key = obligation.str("periodKey");
    }
    ASSERT_FALSE(key.empty()) << open.body;
    const std::string filed = ReturnBody(key, "12.30", "0.00", "12.30", "2.00", "10.30") + "\n";
    ASSERT_EQ(On(*first, "/organisations/vat/" + vrn + "/returns", filed, Bearer(access)).status, 201);
    // Written at once, as a sandbox that is killed leaves it.
    sandbox::TSandboxService written({});
    std::string error;
    ASSERT_TRUE(written.LoadState(first->StatePath(), &error)) << error;
    EXPECT_EQ(written.FiledReturnBody(vrn, key), filed);

    const std::string accountPassword = first->AccountPassword();
    const std::string account =
        "e=" + sandbox::FormEncode(first->AccountEmail()) + "&p=" + PasswordDigest(accountPassword);
    const std::string receipt = account + "&guid=G-1&pk=" + key;
    const sandbox::TSandboxEndpoints paths = first->Service().Endpoints();
    ASSERT_EQ(On(*first, paths.vendorSubmitReceipt, receipt + "&rid=R-1").json().str("code"), "1");
    // Bytes that are not UTF-8 come back as they were sent.
    ASSERT_EQ(On(*first, paths.vendorErrorReport, account + "&eo=origin&m=caf%E9").json().str("code"), "1");
    std::map<TConfigKey, std::string> credentials;
    for (const TConfigKey key : kCredentialKeys)
        credentials[key] = ConfigEntry(first->ConfigPath(), key);
    first.reset();
    // It holds the practice's secrets.
    EXPECT_EQ(QFile::permissions(QString::fromStdString(folder + "/state.json")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    auto second = Started(folder, true);
    EXPECT_EQ(second->TestUser().userId, user.userId);
    EXPECT_EQ(second->TestUser().password, user.password);
    EXPECT_EQ(second->TestUser().vrn, vrn);
    for (const TConfigKey key : kCredentialKeys) {
        EXPECT_FALSE(credentials[key].empty());
        EXPECT_EQ(ConfigEntry(second->ConfigPath(), key), credentials[key]) << ConfigName(key).toStdString();
    }

    // The token still acts for the business, whose quarter stays fulfilled with its bytes.
    const THttpResult fulfilled =
        On(*second,
           obligationsPath + "?status=F&from=" + sandbox::DateText(second->Service().Today().addYears(-1)) +
               "&to=" + sandbox::DateText(second->Service().Today()),
           {}, Bearer(access));
    ASSERT_EQ(fulfilled.status, 200) << fulfilled.body;
    EXPECT_NE(fulfilled.body.find("\"periodKey\":\"" + key + "\""), std::string::npos) << fulfilled.body;
    const THttpResult view = On(*second, "/organisations/vat/" + vrn + "/returns/" + key, {}, Bearer(access));
    EXPECT_EQ(view.json().str("vatReclaimedCurrPeriod"), "2.00") << view.body;
    EXPECT_EQ(On(*second, "/__control/filed-return?vrn=" + vrn + "&periodKey=" + key).json().str("body"),
              filed);

    // The refresh token, the kept client credentials and the test organisation's sign-in still work.
    const std::string client = "client_id=" + credentials[TConfigKey::SandboxClientId] +
                               "&client_secret=" + credentials[TConfigKey::SandboxClientSecret];
    const THttpResult refreshed =
        On(*second, "/oauth/token", client + "&grant_type=refresh_token&refresh_token=" + refresh);
    EXPECT_EQ(refreshed.status, 200) << refreshed.body;
    const std::string code =
        SandboxSignIn(
            QString::fromStdString(second->SignInBaseUrl() + "/oauth/authorize?response_type=code&" +
                                   "client_id=" + credentials[TConfigKey::SandboxClientId] +
                                   "&scope=read%3Avat&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob"),
            QString::fromStdString(user.userId), QString::fromStdString(user.password))
            .toStdString();
    const THttpResult exchanged =
        On(*second, "/oauth/token",
           client + "&grant_type=authorization_code&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob&code=" +
               code);
    EXPECT_EQ(exchanged.status, 200) << exchanged.body;

    // The vendor account still signs in, and finds the receipt it archived.
    EXPECT_EQ(second->AccountPassword(), accountPassword);
    EXPECT_EQ(On(*second, paths.vendorAccount, account).json().str("code"), "1");
    const THttpResult archived = On(*second, paths.vendorQueryReceipt, receipt);
    EXPECT_EQ(archived.json().str("code"), "1") << archived.body;
    EXPECT_EQ(archived.json().str("receiptID"), "R-1");
    const std::vector<sandbox::TNameValues> reports = second->Service().ErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string* message = sandbox::TSandboxRequest::Find(reports[0], "m");
    EXPECT_EQ(message ? *message : std::string(), "caf\xE9");
}

TEST_F(KeepStateTest, BusinessesMadeAtAFreshStartAreMadeOnceAndKeepTheirUnpaidCharges)
{
    const std::string folder = NewFolder();
    const auto start = [&folder] {
        auto server = std::make_unique<sandbox::TSandboxServer>(folder);
        server->KeepState(true);
        server->SetStartingTestUsers(5);
        std::string error;
        EXPECT_TRUE(server->Start(&error)) << error;
        return server;
    };
    auto first = start();
    const QByteArray listed = FileBytes(first->TestUsersPath());
    sandbox::TJson users;
    ASSERT_TRUE(sandbox::ParseJson(listed.toStdString(), users)) << listed.toStdString();
    std::string vrn;
    for (const sandbox::TJson& user : users.find("users")->items) {
        if (user.str("profile") == "unpaid")
            vrn = user.str("vrn");
    }
    ASSERT_FALSE(vrn.empty()) << listed.toStdString();
    const std::string access =
        On(*first, "/__control/tokens", "{\"vrns\":[\"" + vrn + "\"]}").json().str("access_token");
    const auto liabilities = [&](sandbox::TSandboxServer& server) {
        const QDate today = server.Service().Today();
        return On(server,
                  "/organisations/vat/" + vrn + "/liabilities?from=" +
                      sandbox::DateText(today.addDays(-364)) + "&to=" + sandbox::DateText(today),
                  {}, Bearer(access));
    };
    const THttpResult before = liabilities(*first);
    ASSERT_EQ(before.status, 200) << before.body;
    first.reset();

    auto second = start();
    EXPECT_EQ(FileBytes(second->TestUsersPath()), listed) << "not made again over a kept state";
    const THttpResult after = liabilities(*second);
    EXPECT_EQ(after.body, before.body);
    const sandbox::TJson kept = after.json();
    ASSERT_NE(kept.find("liabilities"), nullptr) << after.body;
    int unpaidPastDue = 0;
    for (const sandbox::TJson& charge : kept.find("liabilities")->items)
        unpaidPastDue += charge.str("outstandingAmount") != "0" &&
                         charge.str("due") < sandbox::DateText(second->Service().Today());
    EXPECT_GE(unpaidPastDue, 1) << after.body;
}

TEST_F(KeepStateTest, AStateThatCannotBeTakenUpStopsTheStartAndIsLeftAsItWas)
{
    auto made = Started(NewFolder(), true);
    made->Service().IssueTokens({"123456789"});
    const QByteArray good = FileBytes(made->StatePath());
    made.reset();
    const std::string cases[] = {
        "",
        "not json",
        good.left(good.size() / 2).toStdString(), // cut short
        std::regex_replace(good.toStdString(), std::regex("\"version\":1"), "\"version\":2"),
        std::regex_replace(good.toStdString(), std::regex("\"grant\":0"), "\"grant\":99"),
        std::regex_replace(good.toStdString(), std::regex("\"credentials\""), "\"credential\""),
        "{\"version\":1}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_NE(text, good.toStdString());
        const std::string folder = NewFolder();
        QDir().mkpath(QString::fromStdString(folder));
        ASSERT_TRUE(
            WriteAll(QString::fromStdString(folder + "/state.json"), QByteArray::fromStdString(text)));

        sandbox::TSandboxServer server(folder);
        server.KeepState(true);
        std::string error;
        EXPECT_FALSE(server.Start(&error));
        EXPECT_NE(error.find(folder + "/state.json"), std::string::npos) << error;
        server.Stop();
        EXPECT_EQ(FileBytes(server.StatePath()).toStdString(), text);
    }
}

TEST_F(KeepStateTest, WithoutKeepingNothingIsReadOrWritten)
{
    const std::string fresh = NewFolder();
    auto server = Started(fresh, false);
    ASSERT_FALSE(On(*server, "/__control/test-user", "{}").json().str("vrn").empty());
    server.reset();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(fresh + "/state.json")));

    const std::string kept = NewFolder();
    auto keeping = Started(kept, true);
    const std::string keptClient = keeping->Service().Credentials().sandboxClientId;
    keeping.reset();
    const QByteArray state = FileBytes(kept + "/state.json");
    auto again = Started(kept, false);
    EXPECT_NE(ConfigEntry(again->ConfigPath(), TConfigKey::SandboxClientId), keptClient);
    ASSERT_FALSE(On(*again, "/__control/tokens", "{\"vrns\":[\"123456789\"]}").body.empty());
    again.reset();
    EXPECT_EQ(FileBytes(kept + "/state.json"), state);
}

} // namespace
