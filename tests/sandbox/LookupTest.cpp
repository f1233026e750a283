#include "SandboxTestSupport.h"

#include <QDateTime>
#include <regex>

namespace {

class LookupTest : public SandboxTest
{
protected:
    static std::string AppToken() { return Service().Credentials().applicationToken; }
    static THttpResult Lookup(const std::string& tail, const std::string& token)
    {
        return Get("/organisations/vat/check-vat-number/lookup/" + tail,
                   {"Accept: application/vnd.hmrc.2.0+json", "Authorization: Bearer " + token});
    }
    static std::vector<std::string> FraudHeaders()
    {
        const std::string now = QDateTime::currentDateTimeUtc()
                                    .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))
                                    .toStdString();
        return {"Gov-Client-Connection-Method: DESKTOP_APP_DIRECT",
                "Gov-Client-Device-ID: beec798b-b366-47fa-b1f8-92cede14a1ce",
                "Gov-Client-Local-IPs: 10.1.2.3,fc00%3A%3A,fe80%3A%3Ae843%3A1aff%3Afe5d%3A2145",
                "Gov-Client-Local-IPs-Timestamp: " + now,
                "Gov-Client-MAC-Addresses: ea%3A43%3A1a%3A5d%3A21%3A45",
                "Gov-Client-Multi-Factor: type=TOTP&timestamp=2024-01-01T10%3A00Z&unique-reference=abc",
                "Gov-Client-Screens: width=1920&height=1080&scaling-factor=1.25&colour-depth=24",
                "Gov-Client-Timezone: UTC+01:00",
                "Gov-Client-User-Agent: "
                "os-family=Debian%20GNU%2FLinux&os-version=12&device-manufacturer=Dell%20Inc."
                "&device-model=OptiPlex%20980",
                "Gov-Client-User-IDs: os=alice&my-application=alice%40example.com",
                "Gov-Client-Window-Size: width=1256&height=803",
                "Gov-Vendor-License-IDs: "
                "quillon=8D7963490527D33716835EE7C195516D5E562E03B224E9B359836466EE40CDE1",
                "Gov-Vendor-Product-Name: Quillon",
                "Gov-Vendor-Version: Quillon=3.3.10.0"};
    }
    static sandbox::TJson Validate(std::vector<std::string> headers)
    {
        headers.push_back("Accept: application/vnd.hmrc.1.0+json");
        headers.push_back("Authorization: Bearer " + AppToken());
        const THttpResult result = Get("/test/fraud-prevention-headers/validate", headers);
        EXPECT_EQ(result.status, 200) << result.body;
        return result.json();
    }
    static std::vector<std::string> Replace(std::vector<std::string> headers, const std::string& name,
                                            const std::string* value)
    {
        for (auto it = headers.begin(); it != headers.end(); ++it) {
            if (it->rfind(name + ":", 0) == 0) {
                if (value)
                    *it = value->empty() ? name + ";" : name + ": " + *value; // curl sends "Name;" as empty
                else
                    headers.erase(it);
                break;
            }
        }
        return headers;
    }
};

TEST_F(LookupTest, VatNumberChecks)
{
    const THttpResult simple = Lookup("553557881", AppToken());
    ASSERT_EQ(simple.status, 200) << simple.body;
    const sandbox::TJson body = simple.json();
    EXPECT_EQ(body.str("target.name"), "Credite Sberger Donal Inc.");
    EXPECT_EQ(body.str("target.address.line1"), "131B Barton Hamlet");
    EXPECT_EQ(body.path("target.address.line2"), nullptr);
    EXPECT_EQ(body.str("target.address.countryCode"), "GB");
    EXPECT_TRUE(std::regex_match(body.str("processingDate"),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")));
    EXPECT_EQ(body.find("consultationNumber"), nullptr);

    // A business's own user token does as well as the application's (the program sends that one).
    const THttpResult verified = Lookup("553557881/146295999727", TokensFor(NewVrn()).accessToken);
    ASSERT_EQ(verified.status, 200);
    EXPECT_EQ(verified.json().str("requester"), "146295999727");
    EXPECT_TRUE(std::regex_match(verified.json().str("consultationNumber"), std::regex("[a-zA-Z]{9}")));

    const struct
    {
        const char* tail;
        long status;
        const char* message;
    } cases[] = {
        {"GB553557881", 400, "Invalid targetVrn - Vrn parameters should be 9 or 12 digits"},
        {"553557881/1234", 400, "Invalid requesterVrn - Vrn parameters should be 9 or 12 digits"},
        {"55355788/1234", 400,
         "Invalid targetVrn and requesterVrn - Vrn parameters should be 9 or 12 digits"},
        {"999999999", 404, "targetVrn does not match a registered company"},
        {"999999999/553557881", 404, "targetVrn does not match a registered company"},
        {"553557881/999999999", 403, "requesterVrn does not match a registered company"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        const THttpResult result = Lookup(c.tail, AppToken());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.json().str("message"), c.message);
    }
    // Version 1.0 is retired.
    EXPECT_EQ(Get("/organisations/vat/check-vat-number/lookup/553557881",
                  {"Accept: application/vnd.hmrc.1.0+json", "Authorization: Bearer " + AppToken()})
                  .status,
              404);
}

TEST_F(LookupTest, CreatedTestUserCanBeLookedUpAndCanSignIn)
{
    const THttpResult created =
        PostJson("/create-test-user/organisations", "{\"serviceNames\":[\"mtd-vat\"]}",
                 {"Accept: application/vnd.hmrc.1.0+json", "Authorization: Bearer " + AppToken()});
    ASSERT_EQ(created.status, 201) << created.body;
    const sandbox::TJson user = created.json();
    const std::string vrn = user.str("vrn");
    ASSERT_TRUE(std::regex_match(vrn, std::regex("[0-9]{9}")));
    int total = 0;
    for (int i = 0; i < 7; ++i)
        total += (vrn[static_cast<std::size_t>(i)] - '0') * (8 - i);
    EXPECT_EQ((total + std::stoi(vrn.substr(7))) % 97, 0);
    EXPECT_TRUE(std::regex_match(user.str("userId"), std::regex("[0-9]{12}")));
    EXPECT_TRUE(std::regex_match(user.str("password"), std::regex("[a-z0-9]{12}")));
    EXPECT_TRUE(std::regex_match(user.str("organisationDetails.name"), std::regex("Company [A-Z0-9]{6}")));
    EXPECT_FALSE(user.str("organisationDetails.address.line1").empty());
    EXPECT_EQ(user.members[0].name, "userId");

    const THttpResult lookedUp = Lookup(vrn, AppToken());
    EXPECT_EQ(lookedUp.json().str("target.name"), user.str("organisationDetails.name"));

    const std::string id = Service().Credentials().sandboxClientId;
    const THttpResult page = PostForm(
        "/oauth/authorize", "response_type=code&client_id=" + id +
                                "&scope=read%3Avat+write%3Avat&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%"
                                "3Aoob&decision=grant&userId=" +
                                user.str("userId") + "&password=" + user.str("password"));
    EXPECT_NE(page.body.find("<title>Success code="), std::string::npos);

    // Needs the application's token.
    EXPECT_EQ(PostJson("/create-test-user/organisations", "{\"serviceNames\":[\"mtd-vat\"]}",
                       {"Accept: application/vnd.hmrc.1.0+json"})
                  .status,
              401);
    EXPECT_EQ(PostJson("/create-test-user/organisations", "{\"serviceNames\":[\"no-such\"]}",
                       {"Accept: application/vnd.hmrc.1.0+json", "Authorization: Bearer " + AppToken()})
                  .status,
              400);
}

TEST_F(LookupTest, ValidatorPassesCompleteHeadersAndNamesEachFault)
{
    const sandbox::TJson valid = Validate(FraudHeaders());
    EXPECT_EQ(valid.str("specVersion"), "3.3");
    EXPECT_EQ(valid.str("code"), "VALID_HEADERS") << valid.write();

    const auto findingsFor = [](const sandbox::TJson& answer, const char* list, const std::string& header) {
        std::vector<std::string> messages;
        if (const sandbox::TJson* items = answer.find(list))
            for (const sandbox::TJson& item : items->items)
                if (item.find("headers")->items[0].text == header)
                    messages.push_back(item.str("code") + ": " + item.str("message"));
        return messages;
    };

    // What a desktop program without multi-factor sign-in or licence keys sends: only warnings.
    const std::string empty;
    auto headers = Replace(FraudHeaders(), "Gov-Client-Multi-Factor", &empty);
    headers = Replace(headers, "Gov-Vendor-License-IDs", nullptr);
    const sandbox::TJson partial = Validate(headers);
    EXPECT_EQ(partial.str("code"), "POTENTIALLY_INVALID_HEADERS") << partial.write();
    EXPECT_EQ(findingsFor(partial, "warnings", "gov-client-multi-factor").size(), 1u);
    EXPECT_EQ(findingsFor(partial, "warnings", "gov-vendor-license-ids"),
              std::vector<std::string>{"MISSING_HEADER: Header required"});

    const struct
    {
        const char* header;
        const char* value; // nullptr: left out
        const char* finding;
    } faults[] = {
        {"Gov-Client-Connection-Method", "WEB_APP_VIA_SERVER",
         "INVALID_HEADER: Value is not a valid connection method for this application"},
        {"Gov-Client-Device-ID", nullptr, "MISSING_HEADER: Header required"},
        {"Gov-Client-Local-IPs",
         "10.1.2.3,fc00::", "INVALID_HEADER: Invalid format. Check the fraud prevention header rules."},
        {"Gov-Client-Local-IPs", "10.1.2.300",
         "INVALID_HEADER: At least one of the values in the list is not an IP address"},
        // A link-local address with its zone ("%eth0") is not an address.
        {"Gov-Client-Local-IPs", "fe80%3A%3A1%25eth0",
         "INVALID_HEADER: At least one of the values in the list is not an IP address"},
        {"Gov-Client-Local-IPs-Timestamp", "2024-03-05T09:07:02Z",
         "INVALID_HEADER: Invalid format. Check the fraud prevention header rules."},
        {"Gov-Client-MAC-Addresses", "ea:43:1a:5d:21:45",
         "INVALID_HEADER: Invalid format. Check the fraud prevention header rules."},
        {"Gov-Client-Screens", "width=1920&height=1080&scaling-factor=1",
         "INVALID_HEADER: At least 1 value for colour-depth is missing"},
        {"Gov-Client-Timezone", "GMT+01:00",
         "INVALID_HEADER: Invalid format. Check the fraud prevention header rules."},
        {"Gov-Client-User-Agent", "os-family=&os-version=12&device-manufacturer=D&device-model=M",
         "INVALID_HEADER: At least 1 value for OS family is missing"},
        {"Gov-Client-User-IDs", "my-application=alice", "INVALID_HEADER: At least 1 value for os is missing"},
        {"Gov-Client-Window-Size", "width=0&height=803",
         "INVALID_HEADER: Invalid format. Check the fraud prevention header rules."},
        {"Gov-Vendor-Version", "", "EMPTY_HEADER: Value is empty"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(std::string(fault.header) + "=" + (fault.value ? fault.value : "(none)"));
        const std::string value = fault.value ? fault.value : "";
        const sandbox::TJson answer =
            Validate(Replace(FraudHeaders(), fault.header, fault.value ? &value : nullptr));
        EXPECT_EQ(answer.str("code"), "INVALID_HEADERS");
        EXPECT_EQ(findingsFor(answer, "errors", sandbox::LowerCase(fault.header)),
                  std::vector<std::string>{fault.finding});
    }

    auto extra = FraudHeaders();
    extra.push_back("Gov-Client-Public-IP: 81.2.69.160");
    EXPECT_EQ(findingsFor(Validate(extra), "warnings", "gov-client-public-ip"),
              std::vector<std::string>{"UNEXPECTED_HEADER: Unrecognised header. Check format and spelling."});
    // The same checks for a request the program made to the VAT API, as recorded.
    const std::string vrn = NewVrn();
    auto sent = FraudHeaders();
    const std::string macUnencoded = "ea:43:1a:5d:21:45";
    sent = Replace(sent, "Gov-Client-MAC-Addresses", &macUnencoded);
    EXPECT_EQ(VatGet("/organisations/vat/" + vrn + "/obligations?status=O", TokensFor(vrn).accessToken, sent)
                  .status,
              200);
    const THttpResult feedback = Get("/__control/validate-last?path=%2Fobligations%24");
    ASSERT_EQ(feedback.status, 200);
    EXPECT_EQ(
        findingsFor(feedback.json(), "errors", "gov-client-mac-addresses"),
        std::vector<std::string>{"INVALID_HEADER: Invalid format. Check the fraud prevention header rules."});
    EXPECT_EQ(Get("/__control/validate-last?path=nothing-like-this").status, 404);

    // A device id of 32 hexadecimal digits without hyphens is flagged as potentially invalid.
    const std::string hex = "beec798bb36647fab1f892cede14a1ce";
    EXPECT_EQ(Validate(Replace(FraudHeaders(), "Gov-Client-Device-ID", &hex)).str("code"),
              "POTENTIALLY_INVALID_HEADERS");
}

} // namespace
