#include "SandboxTestSupport.h"

namespace {

const char* const kThrottled = "{\"code\":\"MESSAGE_THROTTLED_OUT\",\"message\":\"The request for the API is "
                               "throttled as you have exceeded your quota.\"}";

class RateLimitTest : public SandboxTest
{
protected:
    void TearDown() override
    {
        SetLimit("{\"requests\":0}");
        SandboxTest::TearDown();
    }
    static THttpResult SetLimit(const std::string& json) { return PostJson("/__control/rate-limit", json); }
    static std::string Relayed(const std::string& path)
    {
        return Service().Endpoints().relayPath + "?url=" + sandbox::FormEncode(Url(path));
    }
};

TEST_F(RateLimitTest, OffUnlessTurnedOnThenAtHmrcsRate)
{
    EXPECT_EQ(Get("/__control/rate-limit").body, "{\"requests\":0,\"windowMs\":1000,\"throttled\":0}");
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(VatGet("/organisations/vat/" + vrn + "/obligations?status=O", token).status, 200) << i;

    EXPECT_EQ(SetLimit("{}").body, "{\"requests\":3,\"windowMs\":1000,\"throttled\":0}");
    EXPECT_EQ(Get("/__control/rate-limit").body, "{\"requests\":3,\"windowMs\":1000,\"throttled\":0}");
    EXPECT_EQ(SetLimit("{\"requests\":5,\"windowMs\":60000,\"throttled\":0}").body,
              "{\"requests\":5,\"windowMs\":60000,\"throttled\":0}");
    for (const char* bad : {"{\"requests\":-1}", "{\"windowMs\":0}", "not json"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(SetLimit(bad).status, 400);
    }
    EXPECT_EQ(SetLimit("{\"requests\":0}").body, "{\"requests\":0,\"windowMs\":1000,\"throttled\":0}");
}

TEST_F(RateLimitTest, CallsOverTheLimitAreRefusedUntilTheWindowMovesOn)
{
    // A window of an hour, so that how fast the requests go plays no part.
    ASSERT_EQ(SetLimit("{\"requests\":3,\"windowMs\":3600000}").status, 200);
    const std::string vrn = NewVrn();
    const std::string token = TokensFor(vrn).accessToken;
    const std::string obligations = "/organisations/vat/" + vrn + "/obligations?status=O";
    const int throttledBefore = std::stoi(Get("/__control/rate-limit").json().str("throttled"));

    // Every API call counts whatever its answer, a relayed one once; the token endpoint, the relay
    // itself, the vendor's service and the controls do not.
    EXPECT_EQ(VatGet(obligations, token).status, 200);
    EXPECT_EQ(Get(obligations).status, 406);
    EXPECT_EQ(PostForm("/oauth/token", "grant_type=client_credentials").status, 400);
    EXPECT_EQ(PostForm(Service().Endpoints().vendorServerDate, "").status, 200);
    EXPECT_EQ(Get("/__control/requests").status, 200);
    EXPECT_EQ(VatGet(Relayed(obligations), token).json().str("code"), "200");

    const THttpResult throttled = VatGet(obligations, token);
    EXPECT_EQ(throttled.status, 429);
    EXPECT_EQ(throttled.body, kThrottled);
    EXPECT_EQ(std::stoi(Get("/__control/rate-limit").json().str("throttled")), throttledBefore + 1)
        << "refusals are counted";
    EXPECT_EQ(throttled.contentType, "application/json");
    // The limit is the application's, over all of HMRC's APIs.
    EXPECT_EQ(Get("/organisations/vat/check-vat-number/lookup/553557881",
                  {"Accept: application/vnd.hmrc.2.0+json",
                   "Authorization: Bearer " + Service().Credentials().applicationToken})
                  .status,
              429);
    const THttpResult relayed = VatGet(Relayed(obligations), token);
    EXPECT_EQ(relayed.json().str("code"), "429");
    EXPECT_EQ(relayed.json().str("response"), kThrottled);

    // Refused calls take nothing from the count: half an hour on one more is refused, and an hour
    // after the first three, three go through again.
    Service().AdvanceClock(1800);
    EXPECT_EQ(VatGet(obligations, token).status, 429);
    Service().AdvanceClock(1800);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(VatGet(obligations, token).status, 200) << i;
    EXPECT_EQ(VatGet(obligations, token).status, 429);
    Service().AdvanceClock(-3600);
}

} // namespace
