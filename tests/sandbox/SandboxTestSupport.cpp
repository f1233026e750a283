#include "SandboxTestSupport.h"

#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <atomic>

std::unique_ptr<sandbox::TSandboxServer> SandboxTest::s_server;

namespace {

size_t Collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* target)
{
    auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(target);
    std::string line(data, size * count);
    const std::size_t colon = line.find(':');
    if (line.rfind("HTTP/", 0) == 0) {
        headers->clear(); // a new answer (after a redirect or 100)
    } else if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' '))
            value.erase(0, 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
            value.pop_back();
        headers->emplace_back(line.substr(0, colon), value);
    }
    return size * count;
}

} // namespace

std::string THttpResult::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (sandbox::EqualsIgnoringCase(key, name))
            return value;
    }
    return {};
}

bool THttpResult::hasHeader(const std::string& name) const
{
    for (const auto& header : headers) {
        if (sandbox::EqualsIgnoringCase(header.first, name))
            return true;
    }
    return false;
}

sandbox::TJson THttpResult::json() const
{
    sandbox::TJson parsed;
    if (!sandbox::ParseJson(body, parsed))
        return {};
    return parsed;
}

void SandboxTest::SetUpTestSuite()
{
    if (s_server)
        return;
    static std::atomic<int> counter{0};
    const std::string folder = TestRoot().toStdString() + "/sandbox" + std::to_string(++counter);
    s_server = std::make_unique<sandbox::TSandboxServer>(folder);
    std::string error;
    ASSERT_TRUE(s_server->Start(&error)) << error;
}

void SandboxTest::TearDownTestSuite()
{
    s_server.reset();
}

void SandboxTest::TearDown()
{
    Service().ClearOverrides();
}

THttpResult SandboxTest::Send(const THttpRequest& request)
{
    THttpResult result;
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    for (const std::string& header : request.headers)
        headers = curl_slist_append(headers, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, (request.ca.empty() ? s_server->CaPath() : request.ca).c_str());
    curl_easy_setopt(curl, CURLOPT_SSLVERSION,
                     static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
                         static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.hasBody || !request.body.empty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    result.error = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME, &result.seconds);
    result.contentType = result.header("Content-Type");
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

THttpResult SandboxTest::Get(const std::string& path, std::vector<std::string> headers)
{
    THttpRequest request;
    request.url = Url(path);
    request.headers = std::move(headers);
    return Send(request);
}

THttpResult SandboxTest::PostForm(const std::string& path, const std::string& form,
                                  std::vector<std::string> headers)
{
    THttpRequest request;
    request.method = "POST";
    request.url = Url(path);
    request.headers = std::move(headers);
    request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    request.body = form;
    request.hasBody = true;
    return Send(request);
}

THttpResult SandboxTest::PostJson(const std::string& path, const std::string& json,
                                  std::vector<std::string> headers)
{
    THttpRequest request;
    request.method = "POST";
    request.url = Url(path);
    request.headers = std::move(headers);
    request.headers.push_back("Content-Type: application/json");
    request.body = json;
    request.hasBody = true;
    return Send(request);
}

THttpResult SandboxTest::VatGet(const std::string& path, const std::string& token,
                                std::vector<std::string> extra)
{
    extra.push_back("Accept: application/vnd.hmrc.1.0+json");
    extra.push_back("Authorization: Bearer " + token);
    return Get(path, std::move(extra));
}

THttpResult SandboxTest::VatPost(const std::string& path, const std::string& token, const std::string& json,
                                 std::vector<std::string> extra)
{
    extra.push_back("Accept: application/vnd.hmrc.1.0+json");
    extra.push_back("Authorization: Bearer " + token);
    return PostJson(path, json, std::move(extra));
}

std::string SandboxTest::NewVrn()
{
    static std::atomic<int> next{100000000};
    return std::to_string(++next);
}

sandbox::TTokenPair SandboxTest::TokensFor(const std::string& vrn)
{
    return Service().IssueTokens({vrn});
}

std::string PasswordDigest(const std::string& password)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string ReturnBody(const std::string& periodKey, const std::string& box1, const std::string& box2,
                       const std::string& box3, const std::string& box4, const std::string& box5,
                       const std::string& finalised)
{
    return "{\"periodKey\": \"" + periodKey + "\",\"vatDueSales\": " + box1 +
           ",\"vatDueAcquisitions\": " + box2 + ",\"totalVatDue\": " + box3 +
           ",\"vatReclaimedCurrPeriod\": " + box4 + ",\"netVatDue\": " + box5 +
           ",\"totalValueSalesExVAT\": 300,\"totalValuePurchasesExVAT\": "
           "300,\"totalValueGoodsSuppliedExVAT\": "
           "3000,\"totalAcquisitionsExVAT\": 3000,\"finalised\": " +
           finalised + "}";
}
