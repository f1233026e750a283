#include "ConnectProxy.h"
#include "SandboxServer.h"
#include "WireCapture.h"
#include "base/Error.h"
#include "hmrc/FraudPrevention.h"
#include "net/ProxySettings.h"
#include "net/RestClient.h"
#include "support/LocalPort.h"
#include "support/ProgramState.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using sandbox::TSandboxOverride;
using sandbox::TSandboxReply;

// One sandbox for the whole program: starting it makes a CA and a certificate.

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

class RestClientHttp : public ::testing::Test
{
protected:
    static void SetUpTestSuite() {}

    void SetUp() override
    {
        ResetProgramState();
        client.caBundle = Q(TestSandbox().CaPath());
    }

    // Makes every request to `path` answer as given.
    static void Answer(const std::string& path, int status, std::string body,
                       std::string contentType = "application/json", sandbox::TNameValues headers = {})
    {
        TSandboxOverride rule;
        rule.pathRegex = "^" + path + "$";
        rule.status = status;
        rule.body = std::move(body);
        rule.contentType = std::move(contentType);
        rule.headers = std::move(headers);
        TestSandboxService().AddOverride(rule);
    }

    // The text of the error a request raises; empty when it raised none.
    QString FailureOf(TRESTRequest& request)
    {
        try {
            request.execute();
        } catch (const EQuillonError& error) {
            return error.message();
        }
        return QString();
    }

    TRESTClient client{Q(TestSandbox().BaseUrl())};
    TRESTResponse response;
    TRESTRequest request{client, response};
};

TEST_F(RestClientHttp, StatusesTextsContentAndHeadersByName)
{
    const struct
    {
        int status;
        const char* text;
    } cases[] = {
        {200, "OK"},        {201, "Created"},   {400, "Bad Request"},           {401, "Unauthorized"},
        {403, "Forbidden"}, {404, "Not Found"}, {500, "Internal Server Error"}, {503, "Service Unavailable"}};
    for (const auto& c : cases) {
        TestSandboxService().ClearOverrides();
        const std::string body = R"({"code":"X)" + std::to_string(c.status) + R"("})";
        Answer("/test/status", c.status, body, "application/json",
               {{"X-CorrelationId", "c-" + std::to_string(c.status)}, {"Receipt-ID", "r1"}});
        request.setResource(QStringLiteral("/test/status"));
        request.execute();
        EXPECT_EQ(response.statusCode(), c.status);
        EXPECT_EQ(response.statusText(), QString::fromLatin1(c.text));
        EXPECT_EQ(response.content(), Q(body));
        EXPECT_EQ(response.header(QStringLiteral("x-correlationid")), QStringLiteral("c-%1").arg(c.status));
        EXPECT_EQ(response.header(QStringLiteral("RECEIPT-ID")), QStringLiteral("r1"));
        EXPECT_FALSE(response.hasHeader(QStringLiteral("Receipt-Timestamp")));
        QString code;
        EXPECT_TRUE(response.getSimpleValue(QStringLiteral("code"), code));
        EXPECT_EQ(code, QStringLiteral("X%1").arg(c.status));
    }
}

TEST_F(RestClientHttp, VendorAnswersInBothForms)
{
    for (const char* form : {"json", "text", "html", "other"}) {
        sandbox::TVendorSettings vendor = TestSandboxService().Vendor();
        vendor.answerForm = form;
        vendor.version = "3.4.0.1";
        TestSandboxService().SetVendor(vendor);
        request.resetToDefaults();
        request.method = TRESTRequestMethod::Post;
        request.setResource(Q(TestSandboxService().Endpoints().vendorQueryService));
        request.execute();
        ASSERT_EQ(response.statusCode(), 200) << form;
        QString version;
        const bool readable = std::string(form) != "other";
        EXPECT_EQ(response.getSimpleValue(QStringLiteral("version"), version), readable) << form;
        EXPECT_EQ(version, readable ? QStringLiteral("3.4.0.1") : QString()) << form;
    }
}

TEST_F(RestClientHttp, WhatTheServerReceives)
{
    Answer("/test/echo", 200, "{}");
    // A GET with query fields, headers plain and encoded, and an Accept of its own.
    request.setResource(QStringLiteral("/test/{what}"));
    request.setUrlSegment(QStringLiteral("WHAT"), QStringLiteral("echo"));
    request.accept = QStringLiteral("application/vnd.hmrc.2.0+json");
    request.addParameter(QStringLiteral("from"), QStringLiteral("2024-01-01"));
    request.addParameter(QStringLiteral("url"), QStringLiteral("https://h/p?a=1&b=x y"));
    request.addHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer "), true);
    request.addHeader(QStringLiteral("Gov-Test-Scenario"), QStringLiteral("MULTIPLE_LIABILITIES"));
    request.execute();
    ASSERT_EQ(response.statusCode(), 200);

    // A form POST, then a JSON POST whose fields travel in the query.
    TRESTRequest form(client, response);
    form.method = TRESTRequestMethod::Post;
    form.setResource(QStringLiteral("/test/echo"));
    form.addParameter(QStringLiteral("e"), QStringLiteral("jo+1@example.com"));
    form.addParameter(QStringLiteral("ai"), QStringLiteral("line 1\r\nline & 2"));
    form.execute();
    TRESTRequest json(client, response);
    json.method = TRESTRequestMethod::Post;
    json.setResource(QStringLiteral("/test/echo"));
    json.addParameter(QStringLiteral("url"), QStringLiteral("u"));
    json.addBody(QStringLiteral(R"({"periodKey":"#001","vatDueSales":"8.10","name":"Café"})"));
    json.execute();

    const std::vector<sandbox::TRecordedRequest> seen = TestSandboxService().Requests();
    ASSERT_EQ(seen.size(), 3u);
    const auto header = [](const sandbox::TRecordedRequest& r, const std::string& name) -> std::string {
        for (const auto& [n, v] : r.headers) {
            if (sandbox::EqualsIgnoringCase(n, name))
                return v;
        }
        return "<absent>";
    };
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/test/echo?from=2024-01-01&url=https%3A%2F%2Fh%2Fp%3Fa%3D1%26b%3Dx%20y");
    EXPECT_EQ(header(seen[0], "Accept"), "application/vnd.hmrc.2.0+json");
    EXPECT_EQ(header(seen[0], "Authorization").rfind("Bearer", 0), 0u);
    EXPECT_EQ(header(seen[0], "Gov-Test-Scenario"), "MULTIPLE_LIABILITIES");

    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].target, "/test/echo");
    EXPECT_EQ(header(seen[1], "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(header(seen[1], "Accept"), TRESTClient::defaultAccept().toStdString());
    EXPECT_EQ(seen[1].body, "e=jo%2B1%40example.com&ai=line%201%0D%0Aline%20%26%202");

    EXPECT_EQ(seen[2].target, "/test/echo?url=u");
    EXPECT_EQ(header(seen[2], "Content-Type"), "application/json");
    EXPECT_EQ(seen[2].body, R"({"periodKey":"#001","vatDueSales":"8.10","name":"Café"})");
}

TEST_F(RestClientHttp, HeaderValuesThatWouldSplitTheRequestAreRefused)
{
    request.setResource(QStringLiteral("/test/echo"));
    request.addHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer x\r\nX-Injected: 1"), true);
    EXPECT_TRUE(FailureOf(request).contains(QStringLiteral("line break")));
    EXPECT_TRUE(TestSandboxService().Requests().empty());
}

TEST_F(RestClientHttp, LargeEmptyAndOversizedBodies)
{
    const std::string large(10 * 1024 * 1024, 'x');
    Answer("/test/large", 200, large, "text/plain");
    Answer("/test/empty", 200, "", "application/json");
    request.setResource(QStringLiteral("/test/large"));
    request.execute();
    EXPECT_EQ(response.rawBytes().size(), static_cast<qsizetype>(large.size()));
    EXPECT_EQ(response.content().size(), static_cast<qsizetype>(large.size()));

    request.setResource(QStringLiteral("/test/empty"));
    request.execute();
    EXPECT_EQ(response.statusCode(), 200);
    EXPECT_TRUE(response.content().isEmpty());
    QString value;
    EXPECT_FALSE(response.getSimpleValue(QStringLiteral("code"), value));

    // Beyond the limit the answer is not read, and the failure says why.
    client.maxResponseBytes = 1024 * 1024;
    request.setResource(QStringLiteral("/test/large"));
    const QString failure = FailureOf(request);
    EXPECT_TRUE(failure.contains(QStringLiteral("larger than"))) << failure.toStdString();
    EXPECT_EQ(response.statusCode(), 0);
}

TEST_F(RestClientHttp, TransportFailuresRaiseWithAClearText)
{
    // A dropped connection and a truncated answer.
    for (const TSandboxReply::TDrop drop : {TSandboxReply::TDrop::Close, TSandboxReply::TDrop::Truncate}) {
        TestSandboxService().ClearOverrides();
        TSandboxOverride rule;
        rule.pathRegex = "^/test/drop$";
        rule.status = 200;
        rule.body = std::string(4096, 'y');
        rule.drop = drop;
        TestSandboxService().AddOverride(rule);
        request.setResource(QStringLiteral("/test/drop"));
        const QString failure = FailureOf(request);
        EXPECT_TRUE(failure.contains(QStringLiteral("127.0.0.1"))) << failure.toStdString();
        EXPECT_EQ(response.statusCode(), 0);
    }

    // No server at all.
    int closedPort = 0;
    {
        const TLocalPort unused(false);
        closedPort = unused.port;
    }
    TRESTClient nowhere(QStringLiteral("https://127.0.0.1:%1").arg(closedPort));
    TRESTRequest toNowhere(nowhere, response);
    EXPECT_TRUE(
        FailureOf(toNowhere).startsWith(QStringLiteral("Unable to connect to 127.0.0.1:%1").arg(closedPort)));

    // Only secure addresses are used.
    TRESTClient plain(QStringLiteral("http://127.0.0.1:%1").arg(TestSandbox().Port()));
    TRESTRequest plainRequest(plain, response);
    EXPECT_TRUE(FailureOf(plainRequest).contains(QStringLiteral("https")));
}

TEST_F(RestClientHttp, ServersThatNeverAnswerTimeOut)
{
    // Connected, but the answer takes longer than the read time-out allows.
    TSandboxOverride rule;
    rule.pathRegex = "^/test/slow$";
    rule.status = 200;
    rule.body = "{}";
    rule.delayMs = 3000;
    TestSandboxService().AddOverride(rule);
    client.readTimeoutMs = 1000;
    request.setResource(QStringLiteral("/test/slow"));
    const QString slow = FailureOf(request);
    EXPECT_TRUE(slow.contains(QStringLiteral("did not answer in time"))) << slow.toStdString();

    // A listener that never starts the secure handshake.
    const TLocalPort silent(true);
    TRESTClient stuck(QStringLiteral("https://127.0.0.1:%1").arg(silent.port));
    stuck.connectTimeoutMs = 500;
    TRESTRequest stuckRequest(stuck, response);
    const QString handshake = FailureOf(stuckRequest);
    EXPECT_TRUE(handshake.contains(QStringLiteral("did not answer in time"))) << handshake.toStdString();
}

TEST_F(RestClientHttp, CertificatesAreAlwaysVerified)
{
    Answer("/test/tls", 200, "{}");
    request.setResource(QStringLiteral("/test/tls"));
    // The system's certificates alone do not trust the sandbox's own CA.
    client.caBundle.clear();
    const QString untrusted = FailureOf(request);
    EXPECT_TRUE(untrusted.startsWith(QStringLiteral("The secure connection to 127.0.0.1")))
        << untrusted.toStdString();
    client.caBundle = TestRoot() + QStringLiteral("/no-such-bundle.pem");
    EXPECT_FALSE(FailureOf(request).isEmpty());
    EXPECT_TRUE(TestSandboxService().Requests().empty());
    // The sandbox's CA bundle is trusted.
    client.caBundle = Q(TestSandbox().CaPath());
    request.execute();
    EXPECT_EQ(response.statusCode(), 200);
}

TEST_F(RestClientHttp, ThroughTheStoredProxyWithOneConnectionForSeveralClients)
{
    TScriptedPrompts prompts;
    const TConnectProxy proxy("jo", "p@ss:word");
    ASSERT_GT(proxy.port(), 0);
    ASSERT_TRUE(SaveProxySettings(TestSession().Settings(), QStringLiteral("jo"), QStringLiteral("p@ss:word"),
                                  QStringLiteral("127.0.0.1"), QString::number(proxy.port())));
    Answer("/test/proxied", 200, R"({"via":"proxy"})");
    for (int i = 0; i < 3; ++i) {
        TRESTClient proxied(Q(TestSandbox().BaseUrl()));
        proxied.caBundle = Q(TestSandbox().CaPath());
        ApplyProxySettings(proxied, TestSession().Settings());
        TRESTResponse answer;
        TRESTRequest get(proxied, answer);
        get.setResource(QStringLiteral("/test/proxied"));
        get.execute();
        EXPECT_EQ(answer.statusCode(), 200);
        EXPECT_EQ(answer.statusText(), QStringLiteral("OK"));
        EXPECT_EQ(answer.jsonText(QStringLiteral("via")), QStringLiteral("proxy"));
    }
    // One tunnel: the later clients reused the first one's connection.
    const std::vector<std::string> tunnels = proxy.tunnels();
    ASSERT_EQ(tunnels.size(), 1u);
    EXPECT_EQ(tunnels[0], "CONNECT 127.0.0.1:" + std::to_string(TestSandbox().Port()) + " HTTP/1.1");
    EXPECT_EQ(TestSandboxService().Requests().size(), 3u);

    // Wrong credentials: the proxy refuses and the request fails clearly.
    ASSERT_TRUE(SaveProxySettings(TestSession().Settings(), QStringLiteral("jo"), QStringLiteral("wrong"),
                                  QStringLiteral("127.0.0.1"), QString::number(proxy.port())));
    TRESTClient refused(Q(TestSandbox().BaseUrl()));
    refused.caBundle = Q(TestSandbox().CaPath());
    ApplyProxySettings(refused, TestSession().Settings());
    TRESTRequest refusedRequest(refused, response);
    refusedRequest.setResource(QStringLiteral("/test/proxied"));
    EXPECT_FALSE(FailureOf(refusedRequest).isEmpty());
    EXPECT_GT(proxy.refused(), 0);
    EXPECT_TRUE(prompts.prompts.isEmpty());
}

TEST_F(RestClientHttp, ProxiesOfTheEnvironmentAreNotUsed)
{
    const TLocalPort deadProxy(false);
    const QByteArray address = QStringLiteral("http://127.0.0.1:%1").arg(deadProxy.port).toLatin1();
    qputenv("https_proxy", address);
    qputenv("HTTPS_PROXY", address);
    qputenv("ALL_PROXY", address);
    Answer("/test/direct", 200, "{}");
    request.setResource(QStringLiteral("/test/direct"));
    const QString failure = FailureOf(request);
    qunsetenv("https_proxy");
    qunsetenv("HTTPS_PROXY");
    qunsetenv("ALL_PROXY");
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(response.statusCode(), 200);
}

TEST(RestClientWire, HeadersGoOutExactlyAsBuiltAndInOrder)
{
    ResetProgramState();
    const QString folder = TestRoot() + QStringLiteral("/wire");
    QDir().mkpath(folder);
    TWireCapture capture(folder.toStdString());
    ASSERT_TRUE(capture.ready());
    TRESTClient client(QStringLiteral("https://127.0.0.1:%1").arg(capture.port()));
    client.caBundle = Q(capture.caPath());
    TRESTResponse response;
    TRESTRequest request(client, response);
    request.setResource(QStringLiteral("/organisations/vat/{vrn}/liabilities?from={from}"));
    request.setUrlSegment(QStringLiteral("vrn"), QStringLiteral("123456789"));
    request.setUrlSegment(QStringLiteral("from"), QStringLiteral("2024-01-01"));
    AddFraudPreventionHeaders(request, TFraudPreventionSources::system(TestSession().Settings()));
    request.addHeader(QStringLiteral("Gov-Test-Scenario"), QStringLiteral("a b/c"));
    request.addHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer "), true);
    request.execute();
    EXPECT_EQ(response.statusCode(), 200);

    std::vector<std::string> expected;
    for (const TRESTRequestParameter& p : request.params()) {
        if (p.kind != TRESTParameterKind::HttpHeader)
            continue;
        // Gov-Test-Scenario is the one header encoded on the way out.
        const QString value = p.doNotEncode ? p.value : QStringLiteral("a%20b%2Fc");
        expected.push_back(
            (value.isEmpty() ? p.name + QLatin1Char(':') : p.name + QStringLiteral(": ") + value)
                .toStdString());
    }
    ASSERT_EQ(expected.size(), 14u);

    const std::string head = capture.head();
    EXPECT_EQ(head.rfind("GET /organisations/vat/123456789/liabilities?from=2024-01-01 HTTP/1.1\r\n", 0), 0u)
        << head;
    std::vector<std::string> sent;
    size_t start = head.find("\r\n") + 2;
    while (start < head.size()) {
        const size_t end = head.find("\r\n", start);
        const std::string line = head.substr(start, end - start);
        if (line.rfind("Gov-", 0) == 0 || line.rfind("Authorization", 0) == 0)
            sent.push_back(line);
        start = end + 2;
    }
    EXPECT_EQ(sent, expected) << head;
    // Without a display the screens header goes out empty rather than not at all.
    EXPECT_NE(head.find("\r\nGov-Client-Screens:\r\n"), std::string::npos) << head;
}

TEST(RestClientWire, OnlyTls12IsSpoken)
{
    const QString folder = TestRoot() + QStringLiteral("/tls13");
    QDir().mkpath(folder);
    TWireCapture capture(folder.toStdString(), true);
    ASSERT_TRUE(capture.ready());
    TRESTClient client(QStringLiteral("https://127.0.0.1:%1").arg(capture.port()));
    client.caBundle = Q(capture.caPath());
    TRESTResponse response;
    TRESTRequest request(client, response);
    try {
        request.execute();
        ADD_FAILURE() << "a server that speaks only TLS 1.3 was answered";
    } catch (const EQuillonError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("The secure connection to 127.0.0.1")))
            << error.what();
    }
    EXPECT_TRUE(capture.head().empty());
}

} // namespace
