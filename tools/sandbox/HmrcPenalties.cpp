// The VAT API's penalties, financial details and customer information. HMRC's own scenario data
// is not public: DEFAULT answers HMRC's published examples, the other scenarios answer bodies made
// here in the documented shape, dated from the sandbox clock so that they stay current.
#include "HmrcChecks.h"
#include "SandboxService.h"

#include <algorithm>
#include <iterator>

namespace sandbox {

namespace {

// HMRC's "All fields example" of penalties, with the charge references of its financial details.
const char* const kPenaltiesExample = R"({
  "totalisations": {"lateSubmissionPenaltyTotalValue": 400, "penalisedPrincipalTotal": 10000,
    "latePaymentPenaltyPostedTotal": 425.21, "latePaymentPenaltyEstimateTotal": 30.68},
  "lateSubmissionPenalty": {
    "summary": {"activePenaltyPoints": 4, "inactivePenaltyPoints": 1,
      "periodOfComplianceAchievement": "2025-05-31", "regimeThreshold": 4, "penaltyChargeAmount": 400},
    "details": [
      {"penaltyNumber": "00004", "penaltyOrder": "4", "penaltyCategory": "point", "penaltyStatus": "inactive",
       "frequencyAdjustmentPointIndicator": "X", "penaltyCreationDate": "2023-11-08",
       "penaltyExpiryDate": "2025-12-01", "expiryReason": "appeal", "communicationsDate": "2023-11-11",
       "lateSubmissions": [{"lateSubmissionID": "1054600", "taxReturnStatus": "Fulfilled",
         "taxPeriodStartDate": "2023-07-01", "taxPeriodEndDate": "2023-09-30",
         "taxPeriodDueDate": "2023-11-07", "returnReceiptDate": "2023-11-13"}],
       "appealInformation": [{"appealStatus": "appeal-upheld", "appealLevel": "statutory-review"}]},
      {"penaltyNumber": "00005", "penaltyOrder": "5", "penaltyCategory": "threshold", "penaltyStatus": "active",
       "penaltyCreationDate": "2024-02-08", "penaltyExpiryDate": "2026-03-01", "communicationsDate": "2024-02-11",
       "lateSubmissions": [{"lateSubmissionID": "1054700", "taxReturnStatus": "Fulfilled",
         "taxPeriodStartDate": "2023-10-01", "taxPeriodEndDate": "2023-12-31",
         "taxPeriodDueDate": "2024-02-07", "returnReceiptDate": "2024-02-15"}],
       "chargeReference": "XS198765432109", "chargeAmount": 200, "chargeOutstandingAmount": 200,
       "chargeDueDate": "2024-02-28"},
      {"penaltyNumber": "00006", "penaltyOrder": "6", "penaltyCategory": "charge", "penaltyStatus": "active",
       "penaltyCreationDate": "2024-05-08", "penaltyExpiryDate": "2026-06-01", "communicationsDate": "2024-05-11",
       "lateSubmissions": [{"lateSubmissionID": "1054800", "taxReturnStatus": "Fulfilled",
         "taxPeriodStartDate": "2024-01-01", "taxPeriodEndDate": "2024-03-31",
         "taxPeriodDueDate": "2024-05-07", "returnReceiptDate": "2024-11-12"}],
       "chargeReference": "XS212345678901", "chargeAmount": 200, "chargeOutstandingAmount": 200,
       "chargeDueDate": "2024-02-28"}]},
  "latePaymentPenalty": {"details": [
    {"principalChargeReference": "XV123451234512", "penaltyCategory": "LPP1", "penaltyStatus": "posted",
     "penaltyAmountAccruing": 0, "penaltyAmountPosted": 400, "penaltyAmountPaid": 0,
     "penaltyAmountOutstanding": 400, "latePaymentPenalty1LowerRateCalculationAmount": 10000,
     "latePaymentPenalty1LowerRatePercentage": 2, "latePaymentPenalty1HigherRateCalculationAmount": 10000,
     "latePaymentPenalty1HigherRatePercentage": 2, "penaltyChargeCreationDate": "2024-06-06",
     "communicationsDate": "2024-06-09", "penaltyChargeReference": "XP123456789012",
     "penaltyChargeDueDate": "2024-07-06", "principalChargeDocNumber": "10023852",
     "principalChargeBillingFrom": "2024-01-01", "principalChargeBillingTo": "2024-03-31",
     "principalChargeDueDate": "2024-05-07", "principalChargeLatestClearing": "2024-07-31",
     "timeToPay": [{"timeToPayStartDate": "2024-07-06", "timeToPayEndDate": "2024-07-11"}],
     "appealInformation": [{"appealStatus": "appeal-rejected", "appealLevel": "statutory-review"}]},
    {"principalChargeReference": "XV123451234512", "penaltyCategory": "LPP2", "penaltyStatus": "accruing",
     "penaltyAmountAccruing": 30.68, "penaltyAmountPosted": 25.21, "penaltyAmountPaid": 0,
     "penaltyAmountOutstanding": 25.21, "latePaymentPenalty2Days": "23", "latePaymentPenalty2Percentage": 4,
     "penaltyChargeCreationDate": "2024-07-01", "communicationsDate": "2024-07-04",
     "penaltyChargeReference": "XP298765432109", "penaltyChargeDueDate": "2024-08-07",
     "principalChargeDocNumber": "10023852", "principalChargeBillingFrom": "2024-01-01",
     "principalChargeBillingTo": "2024-03-31", "principalChargeDueDate": "2024-05-07",
     "principalChargeLatestClearing": "2024-07-31"}]}
})";
// The charge references that appear in kPenaltiesExample. FinancialDetails answers any of them
// with kFinancialDetailsExample, whatever the VAT number.
const char* const kExampleReferences[] = {"XS198765432109", "XS212345678901", "XP123456789012",
                                          "XP298765432109"};

const char* const kFinancialDetailsExample = R"({
  "totalisations": {"totalOverdue": 123.45, "totalNotYetDue": 12.34, "totalBalance": 109.99,
    "totalCredit": 13.46, "totalCleared": 12.35,
    "additionalReceivableTotalisations": {"totalAccountPostedInterest": 13.12,
      "totalAccountAccruingInterest": 12.1}},
  "documentDetails": [{"postingDate": "2024-05-07", "issueDate": "2024-05-07", "documentTotalAmount": 123.45,
    "documentClearedAmount": 111.11, "documentOutstandingAmount": 12.34,
    "documentInterestTotals": {"interestPostedAmount": 13.12, "interestAccruingAmount": 12.1},
    "lineItemDetails": [{"chargeDescription": "VAT Return", "periodFromDate": "2024-01-01",
      "periodToDate": "2024-03-31", "netDueDate": "2024-05-07", "amount": 123.45,
      "lineItemInterestDetails": {"interestStartDate": "2024-05-08", "currentInterestRate": 2,
        "interestPostedAmount": 13.12, "interestAccruingAmount": 12.1}}]}]
})";

// FindCharge searches these names after the requested scenario. Names that SimulatedData does not
// know, DEFAULT among them, are skipped.
const char* const kPenaltyScenarios[] = {"DEFAULT",
                                         "NO_PENALTIES",
                                         "LATE_SUBMISSION",
                                         "LATE_PAYMENT",
                                         "MULTIPLE_PENALTIES",
                                         "MULTIPLE_LATE_PAYMENT_PENALTIES",
                                         "MULTIPLE_LATE_SUBMISSION_PENALTIES",
                                         "MULTIPLE_INACTIVE_LATE_SUBMISSION_PENALTIES",
                                         "THRESHOLD_LATE_SUBMISSION_PENALTIES",
                                         "CHARGE_LATE_SUBMISSION_PENALTIES"};

// The late-payment interest rate the simulator's own charges run at, in hundredths of a percent.
const long long kInterestRate = 800;
// Money amounts are in pence; Money(20000) writes 200.00.
const long long kLspCharge = 20000;      // £200.00
const long long kPrincipal = 500000;     // £5,000.00 of VAT paid late
// LPP1 is 2% of the principal at each of two rates, so the two together charge 4%.
const long long kLpp1Percentage = 2;     // each of the two LPP1 rates
const long long kLpp2YearPercentage = 4; // LPP2, a year

// Returns whatever ParseJson fills into a default TJson from one of the built-in texts.
TJson Parsed(const char* text)
{
    TJson json;
    ParseJson(text, json);
    return json;
}

// Writes pence as a decimal number with exactly two places, keeping the sign: -1205 becomes
// -12.05, and 7 becomes 0.07.
TJson Money(long long hundredths)
{
    const long long whole = std::llabs(hundredths) / 100, cents = std::llabs(hundredths) % 100;
    return TJson::Number((hundredths < 0 ? "-" : "") + std::to_string(whole) + "." + (cents < 10 ? "0" : "") +
                         std::to_string(cents));
}

TJson Date(const QDate& date)
{
    return TJson::String(DateText(date));
}

// A quarter that ended `back` quarters before the current one.
struct TPeriod
{
    QDate start, end, due;
};

// Finds the start of the calendar quarter containing today and steps back. From 2025-05-14 the
// current quarter starts 2025-04-01; back 2 gives 2024-10-01 to 2024-12-31, with the due date from
// DueDate. back 0 is the current quarter.
TPeriod PeriodBack(const QDate& today, int back)
{
    const QDate current(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
    TPeriod period;
    period.start = current.addMonths(-3 * back);
    period.end = period.start.addMonths(3).addDays(-1);
    period.due = DueDate(period.end);
    return period;
}

// A late-submission penalty: a point, the point that reaches the threshold (with the first £200
// charge) or a further charge.
struct TLsp
{
    // Quarters before the current one, as passed to PeriodBack.
    int back = 0;
    // "point", "threshold" or "charge". Anything other than "point" carries the £200 charge.
    const char* category = "point";
    bool active = true;
    // Null means no expiryReason member is written.
    const char* expiryReason = nullptr;
};

// A late-payment penalty on a quarter's VAT.
struct TLpp
{
    int back = 0;
    bool second = false;       // LPP2, accruing while the VAT stays unpaid; else LPP1, posted
    bool principalPaid = true; // the VAT paid 40 days late (else still unpaid)
    bool penaltyPaid = false;
};

// A scenario's penalties, each placed by its back count and listed oldest first.
struct TPenaltyData
{
    std::vector<TLsp> lsps;
    std::vector<TLpp> lpps;
};

// Fills data for a simulated scenario and returns false for any name it does not know, including
// DEFAULT. NO_PENALTIES is known but leaves both lists empty.
bool SimulatedData(const std::string& scenario, TPenaltyData& data)
{
    if (scenario == "NO_PENALTIES") {
    } else if (scenario == "LATE_SUBMISSION") {
        data.lsps = {{2}};
    } else if (scenario == "LATE_PAYMENT") {
        data.lpps = {{3}};
    } else if (scenario == "MULTIPLE_PENALTIES") {
        data.lsps = {{2}};
        data.lpps = {{3}};
    } else if (scenario == "MULTIPLE_LATE_PAYMENT_PENALTIES") {
        // Members in order are back, second, principalPaid, penaltyPaid. Four quarters back, both
        // the VAT and its LPP1 are paid. Three quarters back the VAT is unpaid, with a posted LPP1
        // and an accruing LPP2.
        data.lpps = {{4, false, true, true}, {3, false, false, false}, {3, true, false, false}};
    } else if (scenario == "MULTIPLE_LATE_SUBMISSION_PENALTIES") {
        data.lsps = {{4}, {3}, {2}};
    } else if (scenario == "MULTIPLE_INACTIVE_LATE_SUBMISSION_PENALTIES") {
        // Members in order are back, category, active, expiryReason. Both points are inactive,
        // each for a different reason.
        data.lsps = {{6, "point", false, "appeal"}, {5, "point", false, "HMRC-removed"}};
    } else if (scenario == "THRESHOLD_LATE_SUBMISSION_PENALTIES") {
        // The fourth point reaches the regime threshold of 4 and brings the first charge.
        data.lsps = {{5}, {4}, {3}, {2, "threshold"}};
    } else if (scenario == "CHARGE_LATE_SUBMISSION_PENALTIES") {
        // After the threshold, a further late return adds a charge instead of a point.
        data.lsps = {{6}, {5}, {4}, {3, "threshold"}, {2, "charge"}};
    } else {
        return false;
    }
    return true;
}

// Pads with zeros on the left to width and leaves longer numbers unchanged: Padded(7, 5) gives
// "00007" and Padded(1234, 3) gives "1234".
std::string Padded(int number, int width)
{
    std::string text = std::to_string(number);
    return std::string(std::max(0, width - static_cast<int>(text.size())), '0') + text;
}

// Charge references of the simulator's own penalties: X, S or P, the VAT number and three digits,
// so a reference leads back to its business and quarter.
std::string LspReference(const std::string& vrn, const TLsp& lsp)
{
    // With a nine-digit VAT number this gives 14 characters that fit FinancialDetails' pattern.
    // VAT number 123456789 with back 2 gives XS123456789002.
    return "XS" + vrn + Padded(lsp.back, 3);
}

std::string LppReference(const std::string& vrn, const TLpp& lpp)
{
    // The 100 offset separates LPP references from the others: back 3 gives XP123456789103.
    return "XP" + vrn + Padded(100 + lpp.back, 3);
}

bool Charged(const TLsp& lsp)
{
    return std::string(lsp.category) != "point";
}

// An LSP charge is due 30 days after the return's due date.
QDate LspChargeDue(const TPeriod& period)
{
    return period.due.addDays(30);
}

// When the VAT was paid, and how the LPP1 on it stands.
QDate PrincipalCleared(const TPeriod& period)
{
    return period.due.addDays(40);
}

QDate Lpp1Created(const TPeriod& period, const TLpp& lpp, const QDate& today)
{
    // If the VAT is paid, the LPP1 is created the day after it cleared (day 41). If unpaid, it is
    // created on day 31 after the due date, or today if that day has not arrived yet.
    return lpp.principalPaid ? PrincipalCleared(period).addDays(1) : std::min(today, period.due.addDays(31));
}

long long Lpp1Amount()
{
    // 500000 × 2 / 100 = 10000 per rate, times two rates gives 20000, that is £200.00.
    return kPrincipal * kLpp1Percentage / 100 * 2;
}

// Late-payment interest on an overdue amount from the day after it was due.
long long Interest(long long outstanding, const QDate& due, const QDate& today)
{
    // Days before the due date count as zero. For 20000 outstanding over 365 days: 20000 × 800 ×
    // 365 / (10000 × 365) = 1600, that is £16.00. Integer division drops fractions of a penny.
    const long long days = std::max<qint64>(0, due.daysTo(today));
    return outstanding * kInterestRate * days / (100 * 100 * 365);
}

TJson LateSubmissions(int number, const TPeriod& period)
{
    TJson item = TJson::Object();
    // The first penalty gets ID 1054600, the second 1054700, and so on.
    item.set("lateSubmissionID", TJson::String(std::to_string(1054500 + number * 100)));
    item.set("taxReturnStatus", TJson::String("Fulfilled"));
    item.set("taxPeriodStartDate", Date(period.start));
    item.set("taxPeriodEndDate", Date(period.end));
    item.set("taxPeriodDueDate", Date(period.due));
    // The return is received ten days after it was due, so every listed return is late.
    item.set("returnReceiptDate", Date(period.due.addDays(10)));
    TJson list = TJson::Array();
    list.push(std::move(item));
    return list;
}

// Each section is written only when its list is non-empty, so NO_PENALTIES answers an empty
// object.
TJson SimulatedPenalties(const std::string& vrn, const TPenaltyData& data, const QDate& today)
{
    TJson body = TJson::Object();
    TJson totals = TJson::Object();
    if (!data.lsps.empty()) {
        TJson details = TJson::Array();
        int active = 0, inactive = 0, number = 0, order = 0;
        long long charged = 0;
        QDate lastLate;
        for (const TLsp& lsp : data.lsps) {
            const TPeriod period = PeriodBack(today, lsp.back);
            // A penalty is created 11 days after the return was due.
            const QDate created = period.due.addDays(11);
            ++number;
            TJson item = TJson::Object();
            item.set("penaltyNumber", TJson::String(Padded(number, 5)));
            // Inactive penalties get "NA" and do not advance the order, so active ones are
            // numbered from 1 in list order.
            item.set("penaltyOrder", TJson::String(lsp.active ? std::to_string(++order) : "NA"));
            item.set("penaltyCategory", TJson::String(lsp.category));
            item.set("penaltyStatus", TJson::String(lsp.active ? "active" : "inactive"));
            item.set("penaltyCreationDate", Date(created));
            // Expires on the first of the month 25 months after creation: created 2024-05-18 gives
            // 2026-06-01.
            item.set("penaltyExpiryDate", Date(QDate(created.year(), created.month(), 1).addMonths(25)));
            if (lsp.expiryReason)
                item.set("expiryReason", TJson::String(lsp.expiryReason));
            item.set("communicationsDate", Date(created.addDays(3)));
            item.set("lateSubmissions", LateSubmissions(number, period));
            if (!lsp.active) {
                TJson appeal = TJson::Object();
                appeal.set("appealStatus", TJson::String("appeal-upheld"));
                appeal.set("appealLevel", TJson::String("statutory-review"));
                TJson appeals = TJson::Array();
                appeals.push(std::move(appeal));
                item.set("appealInformation", std::move(appeals));
            }
            if (Charged(lsp)) {
                item.set("chargeReference", TJson::String(LspReference(vrn, lsp)));
                item.set("chargeAmount", Money(kLspCharge));
                item.set("chargeOutstandingAmount", Money(kLspCharge));
                item.set("chargeDueDate", Date(LspChargeDue(period)));
                charged += kLspCharge;
            }
            if (lsp.active) {
                // Once the threshold is reached a further late return adds a charge, not a point.
                if (std::string(lsp.category) != "charge")
                    ++active;
                // Lists run oldest first, so this ends as the due date of the latest active late
                // return.
                lastLate = period.due;
            } else {
                ++inactive;
            }
            details.push(std::move(item));
        }
        totals.set("lateSubmissionPenaltyTotalValue", Money(charged));
        TJson summary = TJson::Object();
        summary.set("activePenaltyPoints", TJson::Number(active));
        summary.set("inactivePenaltyPoints", TJson::Number(inactive));
        // Compliance is reached 12 months after the last active late due date. With no active
        // points the fixed date 9999-12-31 is written.
        summary.set("periodOfComplianceAchievement",
                    TJson::String(active ? DateText(lastLate.addMonths(12)) : "9999-12-31"));
        summary.set("regimeThreshold", TJson::Number(4));
        summary.set("penaltyChargeAmount", Money(charged));
        TJson lsp = TJson::Object();
        lsp.set("summary", std::move(summary));
        lsp.set("details", std::move(details));
        body.set("lateSubmissionPenalty", std::move(lsp));
    }
    if (!data.lpps.empty()) {
        TJson details = TJson::Array();
        long long principal = 0, posted = 0, estimate = 0;
        // Consecutive entries with the same back share one principal.
        // MULTIPLE_LATE_PAYMENT_PENALTIES, with backs 4, 3 and 3, gives 2 × £5,000 = £10,000.
        int lastBack = -1;
        for (const TLpp& lpp : data.lpps) {
            const TPeriod period = PeriodBack(today, lpp.back);
            if (lpp.back != lastBack)
                principal += kPrincipal;
            lastBack = lpp.back;
            TJson item = TJson::Object();
            item.set("principalChargeReference", TJson::String("XV" + vrn + Padded(lpp.back, 3)));
            item.set("penaltyCategory", TJson::String(lpp.second ? "LPP2" : "LPP1"));
            item.set("penaltyStatus", TJson::String(lpp.second ? "accruing" : "posted"));
            if (lpp.second) {
                // Accruing from day 31 at the yearly rate; HMRC gives no charge reference until posted.
                const QDate from = period.due.addDays(31);
                const long long days = std::max<qint64>(0, from.daysTo(today));
                // 50 days past day 31: 500000 × 4 × 50 / 36500 = 2739, that is £27.39, truncated.
                const long long accruing = kPrincipal * kLpp2YearPercentage * days / (100 * 365);
                estimate += accruing;
                item.set("penaltyAmountAccruing", Money(accruing));
                item.set("penaltyAmountPosted", Money(0));
                item.set("latePaymentPenalty2Days", TJson::String(std::to_string(days)));
                item.set("latePaymentPenalty2Percentage", TJson::Number(kLpp2YearPercentage));
            } else {
                const long long amount = Lpp1Amount();
                const QDate created = Lpp1Created(period, lpp, today);
                posted += amount;
                item.set("penaltyAmountAccruing", Money(0));
                item.set("penaltyAmountPosted", Money(amount));
                item.set("penaltyAmountPaid", Money(lpp.penaltyPaid ? amount : 0));
                item.set("penaltyAmountOutstanding", Money(lpp.penaltyPaid ? 0 : amount));
                item.set("latePaymentPenalty1LowerRateCalculationAmount", Money(kPrincipal));
                item.set("latePaymentPenalty1LowerRatePercentage", TJson::Number(kLpp1Percentage));
                item.set("latePaymentPenalty1HigherRateCalculationAmount", Money(kPrincipal));
                item.set("latePaymentPenalty1HigherRatePercentage", TJson::Number(kLpp1Percentage));
                item.set("penaltyChargeCreationDate", Date(created));
                item.set("communicationsDate", Date(created.addDays(3)));
                item.set("penaltyChargeReference", TJson::String(LppReference(vrn, lpp)));
                item.set("penaltyChargeDueDate", Date(created.addDays(30)));
            }
            // back 3 gives document number "10023853".
            item.set("principalChargeDocNumber", TJson::String("1002" + Padded(3850 + lpp.back, 4)));
            item.set("principalChargeBillingFrom", Date(period.start));
            item.set("principalChargeBillingTo", Date(period.end));
            item.set("principalChargeDueDate", Date(period.due));
            // Unpaid VAT has no latest-clearing member.
            if (lpp.principalPaid)
                item.set("principalChargeLatestClearing", Date(PrincipalCleared(period)));
            details.push(std::move(item));
        }
        totals.set("penalisedPrincipalTotal", Money(principal));
        totals.set("latePaymentPenaltyPostedTotal", Money(posted));
        totals.set("latePaymentPenaltyEstimateTotal", Money(estimate));
        TJson lpp = TJson::Object();
        lpp.set("details", std::move(details));
        body.set("latePaymentPenalty", std::move(lpp));
    }
    // body is rebuilt so totalisations comes first; its members are moved out and then replaced.
    if (!totals.members.empty()) {
        // totalisations comes first, as the service writes it.
        TJson ordered = TJson::Object();
        ordered.set("totalisations", std::move(totals));
        for (TJson::TMember& member : body.members)
            ordered.set(member.name, std::move(member.value));
        body = std::move(ordered);
    }
    return body;
}

// Financial details of one of the simulator's charges: the charge, what is left of it and the
// late-payment interest running on it.
TJson SimulatedFinancialDetails(const char* description, const TPeriod& period, long long amount,
                                long long outstanding, const QDate& created, const QDate& due,
                                const QDate& today)
{
    // The charge counts as overdue only when strictly past due, and only then is the outstanding
    // amount overdue and in the balance.
    const bool overdue = due < today;
    const long long accruing = Interest(outstanding, due, today);
    TJson additional = TJson::Object();
    additional.set("totalAccountPostedInterest", Money(0));
    additional.set("totalAccountAccruingInterest", Money(accruing));
    TJson totals = TJson::Object();
    totals.set("totalOverdue", Money(overdue ? outstanding : 0));
    totals.set("totalNotYetDue", Money(overdue ? 0 : outstanding));
    totals.set("totalBalance", Money(overdue ? outstanding : 0));
    totals.set("totalCredit", Money(0));
    totals.set("totalCleared", Money(amount - outstanding));
    totals.set("additionalReceivableTotalisations", std::move(additional));

    TJson interest = TJson::Object();
    // The rate goes through Money, so 800 hundredths of a percent is written as 8.00.
    interest.set("currentInterestRate", Money(kInterestRate));
    interest.set("interestPostedAmount", Money(0));
    interest.set("interestAccruingAmount", Money(accruing));
    interest.set("interestStartDate", Date(due.addDays(1)));
    TJson line = TJson::Object();
    line.set("chargeDescription", TJson::String(description));
    line.set("periodFromDate", Date(period.start));
    line.set("periodToDate", Date(period.end));
    line.set("netDueDate", Date(due));
    line.set("amount", Money(amount));
    line.set("lineItemInterestDetails", std::move(interest));
    TJson lines = TJson::Array();
    lines.push(std::move(line));

    TJson documentInterest = TJson::Object();
    documentInterest.set("interestPostedAmount", Money(0));
    documentInterest.set("interestAccruingAmount", Money(accruing));
    TJson document = TJson::Object();
    document.set("postingDate", Date(created));
    document.set("issueDate", Date(created));
    document.set("documentTotalAmount", Money(amount));
    document.set("documentClearedAmount", Money(amount - outstanding));
    document.set("documentInterestTotals", std::move(documentInterest));
    document.set("documentOutstandingAmount", Money(outstanding));
    document.set("lineItemDetails", std::move(lines));
    TJson documents = TJson::Array();
    documents.push(std::move(document));

    TJson body = TJson::Object();
    body.set("totalisations", std::move(totals));
    body.set("documentDetails", std::move(documents));
    return body;
}

// The financial details of a charge reference the simulator's penalty data for this business
// issued, looked for in `scenario` first; Null when none did.
TJson FindCharge(const std::string& vrn, const std::string& reference, const std::string& scenario,
                 const QDate& today)
{
    // The requested scenario is tried first, then every listed name. Empty, DEFAULT and unknown
    // names fall through continue, and the first match wins.
    std::vector<std::string> order = {scenario};
    order.insert(order.end(), std::begin(kPenaltyScenarios), std::end(kPenaltyScenarios));
    for (const std::string& name : order) {
        TPenaltyData data;
        if (!SimulatedData(name, data))
            continue;
        for (const TLsp& lsp : data.lsps) {
            // Points carry no charge, and an accruing LPP2 has no reference to match.
            if (!Charged(lsp) || LspReference(vrn, lsp) != reference)
                continue;
            const TPeriod period = PeriodBack(today, lsp.back);
            return SimulatedFinancialDetails("VAT Late Submission Penalty", period, kLspCharge, kLspCharge,
                                             period.due.addDays(11), LspChargeDue(period), today);
        }
        for (const TLpp& lpp : data.lpps) {
            if (lpp.second || LppReference(vrn, lpp) != reference)
                continue;
            const TPeriod period = PeriodBack(today, lpp.back);
            const QDate created = Lpp1Created(period, lpp, today);
            return SimulatedFinancialDetails("VAT Late Payment Penalty 1", period, Lpp1Amount(),
                                             lpp.penaltyPaid ? 0 : Lpp1Amount(), created, created.addDays(30),
                                             today);
        }
    }
    // An empty TJson, which FinancialDetails tests for the Null kind.
    return {};
}

} // namespace

// No scenario, or DEFAULT, answers HMRC's example. A simulated scenario is built from Today, so
// its dates move with the clock; any other name is unknown.
TSandboxReply TSandboxService::Penalties(const TSandboxRequest& request, const std::string& vrn)
{
    const std::string scenario = ScenarioFor(request, vrn, "penalties");
    if (scenario.empty() || scenario == "DEFAULT")
        return TSandboxReply::Json(200, Parsed(kPenaltiesExample));
    TPenaltyData data;
    if (!SimulatedData(scenario, data))
        return UnknownScenario();
    return TSandboxReply::Json(200, SimulatedPenalties(vrn, data, Today()));
}

TSandboxReply TSandboxService::FinancialDetails(const TSandboxRequest& request, const std::string& vrn,
                                                const std::string& chargeReference)
{
    // The format is checked before the scenario: X, one letter, then 12 digits.
    if (!Matches(chargeReference, "^X[a-zA-Z]\\d{12}$"))
        return TSandboxReply::Error(400, "CHARGE_REFERENCE_INVALID",
                                    "The provided chargeReference is invalid");
    const std::string scenario = ScenarioFor(request, vrn, "financialDetails");
    // Only DEFAULT, or no scenario, is accepted for financial details.
    if (!scenario.empty() && scenario != "DEFAULT")
        return UnknownScenario();
    if (std::any_of(std::begin(kExampleReferences), std::end(kExampleReferences),
                    [&chargeReference](const char* known) { return chargeReference == known; }))
        return TSandboxReply::Json(200, Parsed(kFinancialDetailsExample));
    // The penalties its calls answer without a scenario header are searched first.
    const std::string penalties = ScenarioFor(TSandboxRequest(), vrn, "penalties");
    // A reference that no scenario issued for this VAT number gets 404.
    const TJson details = FindCharge(vrn, chargeReference, penalties, Today());
    if (details.kind == TJson::Kind::Null)
        return TSandboxReply::Error(404, "MATCHING_RESOURCE_NOT_FOUND",
                                    "The supplied income source could not be found");
    return TSandboxReply::Json(200, details);
}

TSandboxReply TSandboxService::Information(const TSandboxRequest& request, const std::string& vrn)
{
    const std::string scenario = ScenarioFor(request, vrn, "information");
    // DEFAULT and no scenario give both parts. NO_FLATRATESCHEME keeps only the date,
    // NO_EFFECTREGISTRATIONDATE keeps only the scheme, and NO_EFFECTREGISTRATIONDATE_NO_FRS keeps
    // neither, so its body is an empty object.
    const bool withDate = scenario.empty() || scenario == "DEFAULT" || scenario == "NO_FLATRATESCHEME";
    const bool withScheme =
        scenario.empty() || scenario == "DEFAULT" || scenario == "NO_EFFECTREGISTRATIONDATE";
    // Tested before the unknown-name check, because this scenario sets neither flag.
    if (scenario == "CUSTOMER_INFO_NOT_FOUND")
        return TSandboxReply::Error(404, "NOT_FOUND", "The requested resource could not be found");
    if (!withDate && !withScheme && scenario != "NO_EFFECTREGISTRATIONDATE_NO_FRS")
        return UnknownScenario();
    // HMRC's documented example; the parts a scenario leaves out are omitted, never null.
    TJson body = TJson::Object();
    if (withDate) {
        TJson customer = TJson::Object();
        customer.set("effectiveRegistrationDate", TJson::String("2001-01-01"));
        body.set("customerDetails", std::move(customer));
    }
    if (withScheme) {
        TJson scheme = TJson::Object();
        scheme.set("frsCategory", TJson::String("001"));
        scheme.set("startDate", TJson::String("2001-01-01"));
        body.set("flatRateScheme", std::move(scheme));
    }
    return TSandboxReply::Json(200, body);
}

} // namespace sandbox
