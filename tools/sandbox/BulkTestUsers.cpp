// Many test organisations at once, each with a business in a profile a practice meets: returns
// filed, overdue, charges unpaid, returns filed late, repayments.
#include "SandboxService.h"

#include <algorithm>
#include <array>

namespace sandbox {

namespace {

const std::array<const char*, 5> kProfiles = {"filed", "overdue", "unpaid", "late", "repayment"};

// Names that tell businesses apart at a glance in a list of hundreds.
std::string BusinessName(int index)
{
    static const char* const places[] = {"Abbey",   "Harbour", "Meadow",  "Castle", "River",
                                         "Station", "Orchard", "Granite", "Willow", "Beacon",
                                         "Kestrel", "Thistle", "Copper"};
    static const char* const trades[] = {"Bakery",   "Joinery",  "Garage", "Florists", "Dental",  "Print",
                                         "Catering", "Plumbing", "Books",  "Cycles",   "Lettings"};
    const int placeCount = static_cast<int>(std::size(places));
    const int tradeCount = static_cast<int>(std::size(trades));
    std::string name =
        std::string(places[index % placeCount]) + " " + trades[index / placeCount % tradeCount] + " Ltd";
    if (index >= placeCount * tradeCount)
        name += " " + std::to_string(index / (placeCount * tradeCount) + 1);
    return name;
}

TJson Pounds(long long hundredths)
{
    const std::string pence = std::to_string(hundredths % 100);
    return TJson::Number(std::to_string(hundredths / 100) + "." + (pence.size() < 2 ? "0" : "") + pence);
}

// A return's nine boxes: sales and purchases that vary with the business and the quarter.
TJson ReturnView(const std::string& periodKey, long long sales, long long reclaimed)
{
    TJson view = TJson::Object();
    view.set("periodKey", TJson::String(periodKey));
    view.set("vatDueSales", Pounds(sales));
    view.set("vatDueAcquisitions", Pounds(0));
    view.set("totalVatDue", Pounds(sales));
    view.set("vatReclaimedCurrPeriod", Pounds(reclaimed));
    view.set("netVatDue", Pounds(std::llabs(sales - reclaimed)));
    view.set("totalValueSalesExVAT", TJson::Number(sales / 100 * 5));
    view.set("totalValuePurchasesExVAT", TJson::Number(reclaimed / 100 * 5));
    view.set("totalValueGoodsSuppliedExVAT", TJson::Number(0));
    view.set("totalAcquisitionsExVAT", TJson::Number(0));
    return view;
}

} // namespace

std::vector<TSandboxService::TBulkUser> TSandboxService::CreateTestOrganisations(int count)
{
    std::vector<TBulkUser> made;
    {
        std::lock_guard lock(m_mutex);
        for (int i = 0; i < count; ++i) {
            TBulkUser entry{CreateTestOrganisationLocked(), kProfiles[i % kProfiles.size()]};
            entry.user.organisationName = BusinessName(static_cast<int>(m_testUsers.size()) - 1);
            m_testUsers[entry.user.userId].organisationName = entry.user.organisationName;
            m_companies[entry.user.vrn].name = entry.user.organisationName;
            SeedBusinessLocked(entry.user.vrn, entry.profile, i);
            made.push_back(std::move(entry));
        }
    }
    StateChanged();
    return made;
}

// Files the returns of a new business's ended quarters as its profile says. Late returns (received
// after their due date) and unpaid charges are what penalties are reckoned from: a penalties route
// finds them in the business's returns and its unpaid set.
void TSandboxService::SeedBusinessLocked(const std::string& vrn, const std::string& profile, int index)
{
    if (profile == "overdue")
        return; // as HMRC's sandbox starts one: the first quarter filed, the rest open
    const QDate today = Today();
    std::vector<TObligation> open;
    for (const TObligation& obligation : StateObligations(vrn)) {
        if (!obligation.fulfilled && obligation.end < today)
            open.push_back(obligation);
    }
    TBusiness& business = Business(vrn);
    for (std::size_t q = 0; q < open.size(); ++q) {
        const TObligation& obligation = open[q];
        const bool late = profile == "late";
        if (late && q + 1 == open.size())
            break; // its latest ended quarter is still to be filed
        const QDate wanted = late ? obligation.due.addDays(20) : obligation.due.addDays(-3);
        TReturn filed;
        filed.received = std::clamp(wanted, obligation.end.addDays(1), today);
        const long long sales = 80000 + 13757LL * (index % 37) + 5311LL * static_cast<long long>(q);
        const long long reclaimed = profile == "repayment" ? sales + 24000 + 97LL * index : sales * 2 / 5;
        filed.view = ReturnView(obligation.periodKey, sales, reclaimed);
        business.returns[obligation.periodKey] = std::move(filed);
        if (profile == "unpaid")
            business.unpaid.insert(obligation.periodKey);
    }
}

} // namespace sandbox
