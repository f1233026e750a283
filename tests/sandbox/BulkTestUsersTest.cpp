#include "SandboxTestSupport.h"

#include <QDate>
#include <map>
#include <set>
#include <vector>

namespace {

class BulkTestUsersTest : public SandboxTest
{
protected:
    static QDate DateOf(const std::string& text)
    {
        return QDate::fromString(QString::fromStdString(text), Qt::ISODate);
    }

    struct TSeen
    {
        int overdueOpen = 0, fulfilled = 0, lateReceived = 0, unpaidPastDue = 0, charges = 0;
    };

    // What a practice's overview would learn of a business over HMRC's API.
    static TSeen Look(const std::string& vrn, const std::string& token)
    {
        TSeen seen;
        const QDate today = Service().Today();
        // The longest windows each request allows, which hold every quarter of a new business.
        const std::string to = "&to=" + today.toString(Qt::ISODate).toStdString();
        const std::string range = "from=" + today.addYears(-1).toString(Qt::ISODate).toStdString() + to;
        const std::string chargeRange =
            "from=" + today.addDays(-364).toString(Qt::ISODate).toStdString() + to;
        const THttpResult obligations = VatGet("/organisations/vat/" + vrn + "/obligations?" + range, token);
        EXPECT_EQ(obligations.status, 200) << obligations.body;
        const sandbox::TJson obligationsJson = obligations.json();
        if (const sandbox::TJson* list = obligationsJson.find("obligations")) {
            for (const sandbox::TJson& item : list->items) {
                const QDate due = DateOf(item.str("due"));
                if (item.str("status") == "O" && due < today)
                    ++seen.overdueOpen;
                if (item.str("status") == "F") {
                    ++seen.fulfilled;
                    seen.lateReceived += DateOf(item.str("received")) > due;
                }
            }
        }
        const THttpResult liabilities =
            VatGet("/organisations/vat/" + vrn + "/liabilities?" + chargeRange, token);
        const sandbox::TJson liabilitiesJson = liabilities.json();
        if (const sandbox::TJson* list = liabilitiesJson.find("liabilities")) {
            for (const sandbox::TJson& item : list->items) {
                ++seen.charges;
                seen.unpaidPastDue +=
                    item.str("outstandingAmount") != "0" && DateOf(item.str("due")) <= today;
            }
        }
        return seen;
    }
};

TEST_F(BulkTestUsersTest, ManyBusinessesComeWithVariedObligationsAndCharges)
{
    const THttpResult made = PostJson("/__control/test-users", "{\"count\":12}");
    ASSERT_EQ(made.status, 200) << made.body;
    const sandbox::TJson answer = made.json();
    const sandbox::TJson* users = answer.find("users");
    ASSERT_NE(users, nullptr);
    ASSERT_EQ(users->items.size(), 12u);

    std::set<std::string> vrns, names, ids;
    std::map<std::string, std::vector<TSeen>> byProfile;
    std::vector<std::string> all;
    for (const sandbox::TJson& user : users->items)
        all.push_back(user.str("vrn"));
    const sandbox::TTokenPair agent = Service().IssueTokens(all);
    for (const sandbox::TJson& user : users->items) {
        SCOPED_TRACE(made.body);
        const std::string vrn = user.str("vrn");
        EXPECT_EQ(vrn.size(), 9u);
        vrns.insert(vrn);
        names.insert(user.str("name"));
        ids.insert(user.str("userId"));
        EXPECT_FALSE(user.str("password").empty());
        byProfile[user.str("profile")].push_back(Look(vrn, agent.accessToken));
        // Each one is known to the VAT number check by its name.
        const THttpResult lookup = Get("/organisations/vat/check-vat-number/lookup/" + vrn,
                                       {"Accept: application/vnd.hmrc.2.0+json",
                                        "Authorization: Bearer " + Service().Credentials().applicationToken});
        EXPECT_EQ(lookup.json().str("target.name"), user.str("name"));
    }
    EXPECT_EQ(vrns.size(), 12u);
    EXPECT_EQ(names.size(), 12u);
    EXPECT_EQ(ids.size(), 12u);

    ASSERT_EQ(byProfile.size(), 5u);
    for (const TSeen& seen : byProfile["overdue"]) {
        EXPECT_GE(seen.overdueOpen, 1);
        EXPECT_EQ(seen.fulfilled, 1); // the first quarter, as a new business has it
    }
    for (const char* profile : {"filed", "repayment", "unpaid"}) {
        for (const TSeen& seen : byProfile[profile]) {
            SCOPED_TRACE(profile);
            EXPECT_EQ(seen.overdueOpen, 0);
            EXPECT_GE(seen.fulfilled, 3);
            EXPECT_EQ(seen.lateReceived, 0);
        }
    }
    for (const TSeen& seen : byProfile["filed"]) {
        EXPECT_GE(seen.charges, 2);
        EXPECT_EQ(seen.unpaidPastDue, 0);
    }
    for (const TSeen& seen : byProfile["repayment"])
        EXPECT_EQ(seen.charges, 0);
    for (const TSeen& seen : byProfile["unpaid"])
        EXPECT_GE(seen.unpaidPastDue, 2);
    for (const TSeen& seen : byProfile["late"]) {
        EXPECT_GE(seen.lateReceived, 1);
        EXPECT_GE(seen.fulfilled, 2);
        EXPECT_EQ(seen.unpaidPastDue, 0);
    }

    // A made organisation signs in on the authorisation page like any other.
    const sandbox::TJson& first = users->items.front();
    const THttpResult signedIn =
        PostForm("/oauth/authorize",
                 "response_type=code&client_id=" + Service().Credentials().sandboxClientId +
                     "&scope=read%3Avat&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob&userId=" +
                     first.str("userId") + "&password=" + first.str("password") + "&decision=grant");
    EXPECT_NE(signedIn.body.find("<title>Success code="), std::string::npos);
}

TEST_F(BulkTestUsersTest, CountIsCheckedAndTheServiceMakesThemInProcess)
{
    for (const char* body : {"{}", "{\"count\":0}", "{\"count\":-3}", "{\"count\":10001}"}) {
        SCOPED_TRACE(body);
        const THttpResult refused = PostJson("/__control/test-users", body);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.json().str("message"), "count must be from 1 to 10000");
    }
    const auto made = Service().CreateTestOrganisations(200);
    ASSERT_EQ(made.size(), 200u);
    std::map<std::string, int> profiles;
    std::set<std::string> vrns;
    for (const auto& entry : made) {
        ++profiles[entry.profile];
        vrns.insert(entry.user.vrn);
    }
    EXPECT_EQ(vrns.size(), 200u);
    EXPECT_EQ(profiles,
              (std::map<std::string, int>{
                  {"filed", 40}, {"late", 40}, {"overdue", 40}, {"repayment", 40}, {"unpaid", 40}}));
}

} // namespace
