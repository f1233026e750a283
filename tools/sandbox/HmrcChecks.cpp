#include "HmrcChecks.h"

#include <cstdlib>

namespace sandbox {

namespace {

const char* const kMonetaryMessage = "amount should be a monetary value (to 2 decimal places), between "
                                     "-9,999,999,999,999.99 and 9,999,999,999,999.99";
const char* const kNetMessage =
    "amount should be a monetary value (to 2 decimal places), between 0 and 99,999,999,999.99";
const char* const kWholeMessage = "The value must be between -9999999999999 and 9999999999999";

} // namespace

const char* const kReturnBoxes[9] = {"vatDueSales",
                                     "vatDueAcquisitions",
                                     "totalVatDue",
                                     "vatReclaimedCurrPeriod",
                                     "netVatDue",
                                     "totalValueSalesExVAT",
                                     "totalValuePurchasesExVAT",
                                     "totalValueGoodsSuppliedExVAT",
                                     "totalAcquisitionsExVAT"};

QDate DueDate(const QDate& end)
{
    return end.addDays(1).addMonths(1).addDays(6);
}

bool ValidVrn(const std::string& vrn)
{
    return Matches(vrn, "^\\d{9}$");
}

bool ValidPeriodKey(const std::string& key)
{
    return Matches(key, "^[#0-9A-Z]{4}$");
}

TJson ErrorItem(const std::string& code, const std::string& message, const std::string& path)
{
    TJson item = TJson::Object();
    item.set("code", TJson::String(code));
    item.set("message", TJson::String(message));
    if (!path.empty())
        item.set("path", TJson::String(path));
    return item;
}

TSandboxReply UnknownScenario()
{
    return TSandboxReply::Error(400, "RULE_INCORRECT_GOV_TEST_SCENARIO",
                                "The Gov-Test-Scenario was not found");
}

TSandboxReply Wrapped(int status, const std::string& outer, const std::string& outerMessage,
                      const std::vector<TJson>& errors)
{
    TJson body = TJson::Object();
    body.set("code", TJson::String(outer));
    body.set("message", TJson::String(outerMessage));
    TJson list = TJson::Array();
    for (const TJson& error : errors)
        list.push(error);
    body.set("errors", std::move(list));
    return TSandboxReply::Json(status, body);
}

void CheckReturnMembers(const TJson& body, std::vector<TJson>& errors, TDecimal (&values)[9])
{
    const TJson* periodKey = body.find("periodKey");
    if (!periodKey || periodKey->kind == TJson::Kind::Null)
        errors.push_back(ErrorItem("MANDATORY_FIELD_MISSING", "a mandatory field is missing", "/periodKey"));
    else if (!periodKey->isString())
        errors.push_back(ErrorItem("INVALID_STRING_VALUE", "please provide a string field", "/periodKey"));
    else if (!ValidPeriodKey(periodKey->text))
        errors.push_back(
            ErrorItem("PERIOD_KEY_INVALID", "period key should be a 4 character string", "/periodKey"));
    for (int box = 0; box < 9; ++box) {
        const std::string path = std::string("/") + kReturnBoxes[box];
        const TJson* value = body.find(kReturnBoxes[box]);
        if (!value || value->kind == TJson::Kind::Null) {
            errors.push_back(ErrorItem("MANDATORY_FIELD_MISSING", "a mandatory field is missing", path));
            continue;
        }
        if (!value->isNumber()) {
            errors.push_back(ErrorItem("INVALID_NUMERIC_VALUE", "please provide a numeric field", path));
            continue;
        }
        values[box] = TDecimal::Parse(value->text);
        const TDecimal& v = values[box];
        bool ok = v.valid;
        if (box < 4)
            ok = ok && v.scale <= 2 && v.AbsAtMost(999999999999999LL);
        else if (box == 4)
            ok = ok && v.scale <= 2 && v.AbsAtMost(9999999999999LL) && v.hundredths >= 0;
        else
            ok = ok && v.whole && v.AbsAtMost(999999999999900LL);
        if (!ok)
            errors.push_back(ErrorItem("INVALID_MONETARY_AMOUNT",
                                       box < 4 ? kMonetaryMessage : (box == 4 ? kNetMessage : kWholeMessage),
                                       path));
    }
}

void CheckReturnSums(const TDecimal (&values)[9], const std::string& totalMessage, std::vector<TJson>& errors)
{
    const long long box3 = values[2].hundredths, box4 = values[3].hundredths;
    if (values[4].hundredths != std::llabs(box3 - box4))
        errors.push_back(ErrorItem("VAT_NET_VALUE",
                                   "netVatDue should be the difference between the largest and the smallest "
                                   "values among totalVatDue and vatReclaimedCurrPeriod",
                                   "/netVatDue"));
    if (box3 != values[0].hundredths + values[1].hundredths)
        errors.push_back(ErrorItem("VAT_TOTAL_VALUE", totalMessage, "/totalVatDue"));
}

} // namespace sandbox
