#include "SandboxTestSupport.h"
#include "app/Config.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <csignal>

namespace {

class ConfigFileTest : public SandboxTest
{};

TEST_F(ConfigFileTest, TheProgramsConfigurationReadsEveryEndpointFromIt)
{
    const TConfig config(QString::fromStdString(Server().ConfigPath()));
    const auto value = [&config](TConfigKey key) { return config.Value(key).toStdString(); };
    const std::string base = Server().BaseUrl();
    const auto& endpoints = Service().Endpoints();
    const auto credentials = Service().Credentials();
    EXPECT_EQ(value(TConfigKey::HmrcProductionUrl), base);
    EXPECT_EQ(value(TConfigKey::HmrcSandboxUrl), base);
    EXPECT_EQ(value(TConfigKey::HmrcClientId), credentials.clientId);
    EXPECT_EQ(value(TConfigKey::HmrcClientSecret), credentials.clientSecret);
    EXPECT_EQ(value(TConfigKey::SandboxClientId), credentials.sandboxClientId);
    EXPECT_EQ(value(TConfigKey::SandboxClientSecret), credentials.sandboxClientSecret);
    EXPECT_EQ(value(TConfigKey::SandboxApplicationToken), credentials.applicationToken);
    EXPECT_EQ(credentials.clientId.size(), 28u);
    EXPECT_EQ(credentials.clientSecret.size(), 36u);
    EXPECT_EQ(credentials.applicationToken.size(), 30u);
    EXPECT_EQ(value(TConfigKey::RelayUrl), base);
    EXPECT_EQ(value(TConfigKey::RelayPath), endpoints.relayPath);
    EXPECT_EQ(value(TConfigKey::VendorSiteUrl), base);
    EXPECT_EQ(value(TConfigKey::VendorQueryService), endpoints.vendorQueryService);
    EXPECT_EQ(value(TConfigKey::VendorQueryReceipt), endpoints.vendorQueryReceipt);
    EXPECT_EQ(value(TConfigKey::VendorServerDate), endpoints.vendorServerDate);
    EXPECT_EQ(value(TConfigKey::VendorErrorReport), endpoints.vendorErrorReport);
    EXPECT_EQ(value(TConfigKey::VendorSubmitReceipt), endpoints.vendorSubmitReceipt);
    EXPECT_EQ(value(TConfigKey::VendorAccount), endpoints.vendorAccount);
    EXPECT_EQ(value(TConfigKey::CaBundle), Server().CaPath());
    EXPECT_EQ(value(TConfigKey::AuthorisationPageUrl), Server().SignInBaseUrl());

    // It holds secrets: the owner alone may read it.
    EXPECT_EQ(QFile::permissions(QString::fromStdString(Server().ConfigPath())),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

// One request to the started program, trusting its CA: the status and the body.
std::pair<long, std::string> Fetch(const std::string& url, const std::string& ca, bool post)
{
    CURL* curl = curl_easy_init();
    long status = 0;
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    if (post)
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t s, size_t n, void* target) {
            static_cast<std::string*>(target)->append(data, s * n);
            return s * n;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return {status, body};
}

TEST(SandboxProgram, PrintsWhereItListensAndStopsOnTerm)
{
    QProcess process;
    const QString folder = TestRoot() + QStringLiteral("/program");
    process.start(QStringLiteral(QUILLON_SANDBOX_EXE),
                  {QStringLiteral("--folder"), folder, QStringLiteral("--rate-limit"),
                   QStringLiteral("--loopback-port"), QStringLiteral("45678"), QStringLiteral("--test-users"),
                   QStringLiteral("7")});
    ASSERT_TRUE(process.waitForStarted(10000));
    QByteArray output;
    while (!output.contains("account-password=") && process.waitForReadyRead(20000))
        output += process.readAllStandardOutput();
    std::map<std::string, std::string> printed;
    for (const QByteArray& line : output.split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            printed[line.left(equals).toStdString()] = line.mid(equals + 1).toStdString();
    }
    ASSERT_TRUE(printed.count("port")) << output.toStdString();
    EXPECT_EQ(printed["config"], folder.toStdString() + "/Quillon.conf");
    EXPECT_EQ(printed["url"], "https://127.0.0.1:" + printed["port"]);
    EXPECT_EQ(printed["test-user-vrn"].size(), 9u);
    const std::string signIn = printed["signin-url"];
    EXPECT_EQ(signIn.rfind("http://127.0.0.1:", 0), 0u) << output.toStdString();
    EXPECT_NE(signIn, "http://127.0.0.1:" + printed["port"] + "/oauth/authorize");
    EXPECT_TRUE(signIn.ends_with("/oauth/authorize"));
    EXPECT_EQ(printed["loopback-redirect-uri"], "http://localhost:45678/");
    // Quillon.conf names it beside the other HMRC keys; the businesses made at start are listed.
    QFile config(QString::fromStdString(printed["config"]));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray configText = config.readAll();
    const qsizetype hmrc = configText.indexOf("[HMRC]\n");
    const qsizetype loopback = configText.indexOf("\nLoopbackRedirectUri=http://localhost:45678/\n");
    EXPECT_TRUE(hmrc >= 0 && loopback > hmrc && configText.indexOf("\n[", hmrc + 1) > loopback)
        << configText.toStdString();
    QFile listed(folder + QStringLiteral("/test-users.json"));
    ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
    EXPECT_EQ(listed.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    sandbox::TJson users;
    ASSERT_TRUE(sandbox::ParseJson(listed.readAll().toStdString(), users));
    ASSERT_NE(users.find("users"), nullptr);
    EXPECT_EQ(users.find("users")->items.size(), 7u);
    // A browser's plain request finds the page (here refused only for its missing client_id).
    EXPECT_EQ(Fetch(signIn, printed["ca"], false).first, 400);

    EXPECT_EQ(Fetch(printed["url"] + "/ws/svc/now", printed["ca"], true).first, 200);
    // --rate-limit turns on HMRC's own rate.
    EXPECT_EQ(Fetch(printed["url"] + "/__control/rate-limit", printed["ca"], false),
              std::make_pair(200L, std::string("{\"requests\":3,\"windowMs\":1000,\"throttled\":0}")));

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

} // namespace
