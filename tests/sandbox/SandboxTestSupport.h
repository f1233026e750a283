#pragma once

#include "SandboxServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// One exchange over HTTPS with the sandbox, through libcurl with the sandbox's CA.
struct THttpResult
{
    CURLcode error = CURLE_OK;
    long status = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string contentType;
    double seconds = 0;

    std::string header(const std::string& name) const; // empty when absent
    bool hasHeader(const std::string& name) const;
    sandbox::TJson json() const; // Null when the body is not JSON
};

struct THttpRequest
{
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers; // "Name: value"
    std::string body;
    bool hasBody = false;
    long timeoutMs = 20000;
    std::string ca; // the CA to trust; empty: the suite's sandbox's
};

// A sandbox started once for a test suite, and helpers to talk to it.
class SandboxTest : public ::testing::Test
{
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    static sandbox::TSandboxServer& Server() { return *s_server; }
    static sandbox::TSandboxService& Service() { return s_server->Service(); }
    static std::string Url(const std::string& path) { return s_server->BaseUrl() + path; }

    static THttpResult Send(const THttpRequest& request);
    static THttpResult Get(const std::string& path, std::vector<std::string> headers = {});
    static THttpResult PostForm(const std::string& path, const std::string& form,
                                std::vector<std::string> headers = {});
    static THttpResult PostJson(const std::string& path, const std::string& json,
                                std::vector<std::string> headers = {});

    // A VAT API request with HMRC's Accept and a bearer token.
    static THttpResult VatGet(const std::string& path, const std::string& token,
                              std::vector<std::string> extra = {});
    static THttpResult VatPost(const std::string& path, const std::string& token, const std::string& json,
                               std::vector<std::string> extra = {});

    // A fresh valid VAT number with tokens that may act for it.
    static std::string NewVrn();
    static sandbox::TTokenPair TokensFor(const std::string& vrn);

    void TearDown() override;

private:
    static std::unique_ptr<sandbox::TSandboxServer> s_server;
};

// The vendor's password digest: SHA-256 hex.
std::string PasswordDigest(const std::string& password);

std::string ReturnBody(const std::string& periodKey, const std::string& box1 = "105.50",
                       const std::string& box2 = "-100.45", const std::string& box3 = "5.05",
                       const std::string& box4 = "105.15", const std::string& box5 = "100.10",
                       const std::string& finalised = "true");
