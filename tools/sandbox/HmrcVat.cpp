// The API platform's checks and the MTD VAT API.
#include "HmrcChecks.h"
#include "SandboxService.h"

#include <QRegularExpression>
#include <algorithm>
#include <cctype>

namespace sandbox {

namespace {

// Query-validation errors of obligations, liabilities and payments, in the form the service writes.
TSandboxReply StatusCodeError(const std::string& code)
{
    // Unlike TSandboxReply::Error, the body carries a numeric statusCode and puts the error code
    // in "message".
    TJson body = TJson::Object();
    body.set("statusCode", TJson::Number(400));
    body.set("message", TJson::String(code));
    return TSandboxReply::Json(400, body);
}

TSandboxReply NotFound()
{
    return TSandboxReply::Error(404, "NOT_FOUND",
                                "The remote endpoint has indicated that no data can be found");
}

TSandboxReply InsolventTrader()
{
    return TSandboxReply::Error(403, "RULE_INSOLVENT_TRADER",
                                "The remote endpoint has indicated that the Trader is insolvent");
}

// The key is a two-digit year, then 'A', then the calendar quarter of the end date. For example,
// an end of 2018-03-31 gives "18A1" and an end of 2019-12-31 gives "19A4".
std::string QuarterKey(const QDate& end)
{
    return QStringLiteral("%1A%2")
        .arg(end.year() % 100, 2, 10, QLatin1Char('0'))
        .arg((end.month() - 1) / 3 + 1)
        .toStdString();
}

// The month becomes a letter from 'A' (January) to 'L' (December). For example, an end of
// 2018-02-28 gives "18AB".
std::string MonthKey(const QDate& end)
{
    return QStringLiteral("%1A%2")
        .arg(end.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(QChar(u'A' + (end.month() - 1)))
        .toStdString();
}

// Rounds down to the first day of a calendar quarter. For example, 2024-08-15 gives month
// (7/3)*3+1 = 7, so 2024-07-01.
QDate QuarterStart(const QDate& date)
{
    return QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1);
}

// One fixed obligation; `fulfilled` decides between status "F" and "O".
struct TFixtureObligation
{
    QDate start, end;
    std::string key;
    bool fulfilled;
};

// The fixed obligations HMRC's sandbox answers for an obligations test scenario; false when the
// scenario is not one of them.
bool ScenarioObligations(const std::string& scenario, std::vector<TFixtureObligation>& out)
{
    // Builds `count` calendar quarters of 2018 from January, of which the first `fulfilled` are
    // met. For example, quarters(4, 2) gives Jan–Mar and Apr–Jun fulfilled and Jul–Sep and Oct–Dec
    // open.
    auto quarters = [&out](int count, int fulfilled) {
        for (int q = 0; q < count; ++q) {
            const QDate start(2018, q * 3 + 1, 1);
            const QDate end = start.addMonths(3).addDays(-1);
            out.push_back({start, end, QuarterKey(end), q < fulfilled});
        }
    };
    // Builds `count` months of 2018 from January. For example, month index 1 runs from 2018-02-01
    // to 2018-02-28 with key "18AB".
    auto months = [&out](int count, int fulfilled) {
        for (int m = 0; m < count; ++m) {
            const QDate start(2018, m + 1, 1);
            const QDate end = start.addMonths(1).addDays(-1);
            out.push_back({start, end, MonthKey(end), m < fulfilled});
        }
    };
    const char* const counts[] = {"NONE", "ONE", "TWO", "THREE", "FOUR"};
    // Matches QUARTERLY_NONE_MET to QUARTERLY_FOUR_MET, which give four quarters with n of them
    // met. The monthly form stops at THREE_MET and gives three months.
    for (int n = 0; n <= 4; ++n) {
        if (scenario == std::string("QUARTERLY_") + counts[n] + "_MET") {
            quarters(4, n);
            return true;
        }
        if (n <= 3 && scenario == std::string("MONTHLY_") + counts[n] + "_MET") {
            months(3, n);
            return true;
        }
    }
    // "MONTHLY_OBS_nn_OPEN" / "QUARTERLY_OBS_nn_OPEN": nn periods, the last of them open.
    const auto openCount = [&scenario](const std::string& prefix, int most) {
        // head plus two digits plus "_OPEN" is 7 extra characters. rfind(head, 0) == 0 is a prefix
        // test, and the compare checks the suffix after the two digits.
        const std::string head = prefix + "_OBS_";
        if (scenario.size() != head.size() + 7 || scenario.rfind(head, 0) != 0 ||
            scenario.compare(head.size() + 2, 5, "_OPEN") != 0)
            return 0;
        const char tens = scenario[head.size()];
        const char units = scenario[head.size() + 1];
        if (!std::isdigit(static_cast<unsigned char>(tens)) ||
            !std::isdigit(static_cast<unsigned char>(units)))
            return 0;
        const int count = (tens - '0') * 10 + (units - '0');
        // A count of 00 or one above `most` returns 0, and callers treat 0 as no match. So
        // MONTHLY_OBS_13_OPEN falls through to the later tests and ends as false.
        return count <= most ? count : 0;
    };
    // All but the last period are fulfilled. For example, MONTHLY_OBS_03_OPEN gives January and
    // February met and March open.
    if (const int count = openCount("MONTHLY", 12)) {
        months(count, count - 1);
        return true;
    }
    if (const int count = openCount("QUARTERLY", 4)) {
        quarters(count, count - 1);
        return true;
    }
    // Reached only because openCount rejected this name, which does not end in "_OPEN".
    if (scenario == "MONTHLY_OBS_12_FULFILLED") {
        months(12, 12);
        return true;
    }
    if (scenario == "QUARTERLY_OBS_04_FULFILLED") {
        quarters(4, 4);
        return true;
    }
    if (scenario == "MULTIPLE_OPEN_MONTHLY") {
        months(2, 0);
        return true;
    }
    if (scenario == "MULTIPLE_OPEN_QUARTERLY") {
        quarters(2, 0);
        return true;
    }
    // A single open period that crosses the year end, from October 2018 to January 2019, keyed as
    // the fourth quarter of 2018.
    if (scenario == "OBS_SPANS_MULTIPLE_YEARS") {
        out.push_back({QDate(2018, 10, 1), QDate(2019, 1, 31), "18A4", false});
        return true;
    }
    return false;
}

// "received" is written only for a fulfilled obligation; an open one carries no received date.
TJson ObligationJson(const std::string& key, const QDate& start, const QDate& end, bool fulfilled,
                     const QDate& received)
{
    TJson item = TJson::Object();
    item.set("periodKey", TJson::String(key));
    item.set("start", TJson::String(DateText(start)));
    item.set("end", TJson::String(DateText(end)));
    item.set("due", TJson::String(DateText(DueDate(end))));
    item.set("status", TJson::String(fulfilled ? "F" : "O"));
    if (fulfilled)
        item.set("received", TJson::String(DateText(received)));
    return item;
}

// Pairs a reply item with the date FinancialReply filters on. That date is used even when the JSON
// itself carries no date.
struct TFinancialItem
{
    TJson json;
    QDate reference; // the date the window is matched on
};

// The items that fall in the window under `root`; 404 when none does, as HMRC answers.
TSandboxReply FinancialReply(std::vector<TFinancialItem> items, const QDate& from, const QDate& to,
                             const char* root)
{
    // The window is inclusive at both ends. Items are moved out of the by-value vector, so it is
    // consumed.
    TJson list = TJson::Array();
    for (TFinancialItem& item : items) {
        if (item.reference >= from && item.reference <= to)
            list.push(std::move(item.json));
    }
    if (list.items.empty())
        return NotFound();
    TJson body = TJson::Object();
    body.set(root, std::move(list));
    return TSandboxReply::Json(200, body);
}

std::vector<TFinancialItem> ScenarioLiabilities(const std::string& scenario)
{
    std::vector<TFinancialItem> items;
    // Any scenario that contains "2018_19" moves every fixture date one year later, so 2016-10-01
    // becomes 2017-10-01.
    const int shift = scenario.find("2018_19") != std::string::npos ? 1 : 0;
    auto liability = [&](const QDate& from, const QDate& to, const char* original, const char* outstanding,
                         bool withPeriod) {
        TJson item = TJson::Object();
        const QDate f = from.addYears(shift), t = to.addYears(shift);
        // Without a period the item has only a type and originalAmount. It is still placed in the
        // window by its shifted `to` date.
        if (withPeriod) {
            TJson period = TJson::Object();
            period.set("from", TJson::String(DateText(f)));
            period.set("to", TJson::String(DateText(t)));
            item.set("taxPeriod", std::move(period));
        }
        item.set("type", TJson::String("VAT Return Debit Charge"));
        item.set("originalAmount", TJson::Number(std::string(original)));
        if (withPeriod) {
            item.set("outstandingAmount", TJson::Number(std::string(outstanding)));
            item.set("due", TJson::String(DateText(DueDate(t))));
        }
        items.push_back({std::move(item), t});
    };
    // These are prefix tests, so each base scenario and its _2018_19 variant share the same
    // fixtures.
    if (scenario.rfind("SINGLE_LIABILITY", 0) == 0) {
        liability(QDate(2016, 10, 1), QDate(2017, 1, 31), "6000.30", "100.51", true);
    } else if (scenario.rfind("MULTIPLE_LIABILITIES", 0) == 0) {
        liability(QDate(2017, 4, 1), QDate(2017, 6, 30), "463872", "463872", true);
        liability(QDate(2017, 7, 1), QDate(2017, 9, 30), "1250.75", "0", true);
        // This third liability has no period, outstanding amount or due date; it is matched on
        // 2017-12-01 plus the shift.
        liability(QDate(2017, 9, 1), QDate(2017, 12, 1), "100.05", "", false);
    }
    return items;
}

std::vector<TFinancialItem> ScenarioPayments(const std::string& scenario)
{
    std::vector<TFinancialItem> items;
    const int shift = scenario.find("2018_19") != std::string::npos ? 1 : 0;
    auto payment = [&](const char* amount, const QDate& received, bool withDate) {
        TJson item = TJson::Object();
        item.set("amount", TJson::Number(std::string(amount)));
        if (withDate)
            item.set("received", TJson::String(DateText(received.addYears(shift))));
        // The window is matched on the received date even when that date is left out of the JSON.
        items.push_back({std::move(item), received.addYears(shift)});
    };
    if (scenario.rfind("SINGLE_PAYMENT", 0) == 0) {
        payment("100.05", QDate(2017, 1, 25), true);
    } else if (scenario.rfind("MULTIPLE_PAYMENTS", 0) == 0) {
        payment("5", QDate(2017, 5, 11), true);
        payment("50", QDate(2017, 6, 11), true);
        payment("1000", QDate(2017, 12, 1), false);
    }
    return items;
}

} // namespace

// ---- the platform ----

TSandboxReply TSandboxService::ApiPlatform(const TSandboxRequest& request)
{
    enum class TApi {
        Obligations,
        Submit,
        View,
        Liabilities,
        Payments,
        Penalties,
        FinancialDetails,
        Information,
        Assist,
        Acknowledge,
        CheckVat,
        TestUser,
        Validator
    };
    // Captures the VRN, the resource, and an optional trailing segment such as a period key.
    // lastCapturedIndex reaches 3 only when that segment is present.
    static const QRegularExpression vatRoute(
        QStringLiteral("^/organisations/vat/([^/]*)/"
                       "(obligations|returns|liabilities|payments|penalties|financial-details|information)"
                       "(?:/([^/]*))?$"));
    // The assist form captures its VRN in group 1. The acknowledge form captures its VRN and two
    // further segments in groups 2 to 4.
    static const QRegularExpression assistRoute(
        QStringLiteral("^/misc/transaction-risking/(?:assist/([^/]*)|acknowledge/([^/]*)/([^/]*)/([^/]*))$"));
    static const QRegularExpression checkRoute(
        QStringLiteral("^/organisations/vat/check-vat-number/lookup/([^/]*)(?:/([^/]*))?$"));

    const QString path = QString::fromStdString(request.path);
    // api starts value-initialised. `found` records whether the path and method chose an API at
    // all.
    TApi api{};
    std::string vrn, second;
    bool hasSecond = false;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    const QRegularExpressionMatch check = checkRoute.match(path);
    const QRegularExpressionMatch vat = vatRoute.match(path);
    const QRegularExpressionMatch assist = assistRoute.match(path);
    std::string third;
    bool found = true;
    // The number check exists only for GET. A POST to that path matches no branch and gets a 404.
    if (check.hasMatch() && get) {
        api = TApi::CheckVat;
        vrn = check.captured(1).toStdString();
        // The optional second number is present only when group 2 took part in the match.
        hasSecond = check.lastCapturedIndex() >= 2;
        second = check.captured(2).toStdString();
    } else if (vat.hasMatch()) {
        vrn = vat.captured(1).toStdString();
        const QString what = vat.captured(2);
        hasSecond = vat.lastCapturedIndex() >= 3;
        second = vat.captured(3).toStdString();
        // The resource, the method and whether a trailing segment exists together pick the API.
        // For example, POST .../returns is Submit and GET .../returns/18A1 is View, while GET
        // .../returns with no key falls to a 404.
        if (what == u"returns" && !hasSecond && post)
            api = TApi::Submit;
        else if (what == u"returns" && hasSecond && get)
            api = TApi::View;
        else if (what == u"obligations" && !hasSecond && get)
            api = TApi::Obligations;
        else if (what == u"liabilities" && !hasSecond && get)
            api = TApi::Liabilities;
        else if (what == u"payments" && !hasSecond && get)
            api = TApi::Payments;
        else if (what == u"penalties" && !hasSecond && get)
            api = TApi::Penalties;
        else if (what == u"financial-details" && hasSecond && get)
            api = TApi::FinancialDetails;
        else if (what == u"information" && !hasSecond && get)
            api = TApi::Information;
        else
            found = false;
    } else if (assist.hasMatch() && post) {
        // lastCapturedIndex is 1 only when the assist alternative matched, because the acknowledge
        // alternative always sets groups 2 to 4.
        const bool assistCall = assist.lastCapturedIndex() == 1;
        api = assistCall ? TApi::Assist : TApi::Acknowledge;
        vrn = assist.captured(assistCall ? 1 : 2).toStdString();
        second = assist.captured(3).toStdString();
        third = assist.captured(4).toStdString();
    } else if (path == u"/create-test-user/organisations" && post) {
        api = TApi::TestUser;
    } else if (path == u"/test/fraud-prevention-headers/validate" && get) {
        api = TApi::Validator;
    } else {
        found = false;
    }
    // An unknown route gets its 404 before AdmitCallLocked is called, so only routed requests
    // reach the throttle.
    if (!found)
        return TSandboxReply::Error(404, "MATCHING_RESOURCE_NOT_FOUND", "Matching resource not found");
    if (!AdmitCallLocked())
        return TSandboxReply::Error(429, "MESSAGE_THROTTLED_OUT",
                                    "The request for the API is throttled as you have exceeded your quota.");

    // Accept selects the version; the VAT number checks exist only as 2.0 now.
    static const QRegularExpression acceptPattern(
        QStringLiteral("application/vnd\\.hmrc\\.(\\d\\.\\d)\\+json"));
    // The pattern is not anchored, so it finds the media type anywhere in the header. The version
    // is one digit, a dot, then one digit.
    const QRegularExpressionMatch accept =
        acceptPattern.match(QString::fromStdString(request.header("Accept")));
    if (!accept.hasMatch())
        return TSandboxReply::Error(406, "ACCEPT_HEADER_INVALID", "The accept header is missing or invalid");
    // A well-formed Accept with the wrong version gives 404 rather than 406. For example, 1.0 sent
    // to the VAT number check gives NOT_FOUND.
    const QString wanted = api == TApi::CheckVat ? QStringLiteral("2.0") : QStringLiteral("1.0");
    if (accept.captured(1) != wanted)
        return TSandboxReply::Error(404, "NOT_FOUND", "The requested resource could not be found");

    // The VAT service refuses a malformed number before anyone's credentials are looked at.
    const bool vatService = api != TApi::CheckVat && api != TApi::TestUser && api != TApi::Validator;
    // Acknowledge counts as a VAT service call too, so its FORMAT_VRN test must come first to win
    // over VRN_INVALID. Both VRN tests run before credentials, so a bad number gets 400 even
    // without a token.
    if (api == TApi::Acknowledge && !ValidVrn(vrn))
        return TSandboxReply::Error(400, "FORMAT_VRN", "The provided VRN is invalid.");
    if (vatService && !ValidVrn(vrn))
        return TSandboxReply::Error(400, "VRN_INVALID", "The provided VRN is invalid");

    const std::string authorization = request.header("Authorization");
    // A missing or empty header gives MISSING_CREDENTIALS. A token that FindAccess does not know
    // gives INVALID_CREDENTIALS with a Bearer challenge.
    if (authorization.empty())
        return TSandboxReply::Error(401, "MISSING_CREDENTIALS", "Authentication information is not provided");
    const TAccess* access = FindAccess(authorization);
    if (!access) {
        TSandboxReply reply =
            TSandboxReply::Error(401, "INVALID_CREDENTIALS", "Invalid Authentication information provided");
        reply.setHeader("WWW-Authenticate", "Bearer realm=\"HMRC API Platform\"");
        return reply;
    }
    if (vatService) {
        // VAT service routes refuse application-level grants. The number check, test user and
        // validator routes accept any token FindAccess knows.
        if (access->grant->application)
            return TSandboxReply::Error(401, "INCORRECT_ACCESS_TOKEN_TYPE",
                                        "The access token type used is not supported when invoking the API");
        // POST needs "write:vat" and every other method needs "read:vat". Each is searched for
        // anywhere in the grant's scope string.
        const std::string needed = post ? "write:vat" : "read:vat";
        if (access->grant->scope.find(needed) == std::string::npos)
            return TSandboxReply::Error(403, "INVALID_SCOPE",
                                        "Cannot access the requested resource with the specified scope");
    }

    TSandboxReply reply;
    // These three return at once. They skip the per-VRN authorisation below and get no
    // X-CorrelationId or nosniff header.
    switch (api) {
    case TApi::CheckVat:
        return CheckVatNumber(vrn, hasSecond ? &second : nullptr);
    case TApi::TestUser:
        return CreateTestUser(request);
    case TApi::Validator:
        return ValidateFraudHeaders(request);
    default:
        break;
    }

    // The VAT service itself: whether this user may act for the number.
    if (!access->grant->vrns.count(vrn))
        return TSandboxReply::Error(403, "CLIENT_OR_AGENT_NOT_AUTHORISED",
                                    api == TApi::Assist || api == TApi::Acknowledge
                                        ? "The client and/or agent is not authorised"
                                        : "The client and/or agent is not authorised.");
    // Payments is the one VAT API not named here, so it is the default.
    switch (api) {
    case TApi::Obligations:
        reply = Obligations(request, vrn);
        break;
    case TApi::Submit:
        reply = SubmitReturn(request, vrn);
        break;
    case TApi::View:
        reply = ViewReturn(request, vrn, second);
        break;
    case TApi::Liabilities:
        reply = Liabilities(request, vrn);
        break;
    case TApi::Penalties:
        reply = Penalties(request, vrn);
        break;
    case TApi::FinancialDetails:
        reply = FinancialDetails(request, vrn, second);
        break;
    case TApi::Information:
        reply = Information(request, vrn);
        break;
    case TApi::Assist:
        reply = Assist(request, vrn);
        break;
    case TApi::Acknowledge:
        reply = Acknowledge(request, vrn, second, third);
        break;
    default:
        reply = Payments(request, vrn);
        break;
    }
    // Added to every VAT service reply, including the handlers' error replies.
    reply.setHeader("X-CorrelationId", CorrelationId());
    reply.setHeader("X-Content-Type-Options", "nosniff");
    return reply;
}

// ---- state ----

TSandboxService::TBusiness& TSandboxService::Business(const std::string& vrn)
{
    // Creates the business the first time any call names its VRN, so later reads see the seeded
    // nil return.
    auto found = m_businesses.find(vrn);
    if (found == m_businesses.end()) {
        TBusiness business;
        // Quarterly returns from the quarter that holds the day a year ago, so the year the program
        // shows is all there to be filed.
        business.firstPeriodStart = QuarterStart(Today().addYears(-1));
        // HMRC's sandbox starts a business with one quarter fulfilled: here the first, by a nil
        // return received two days before it was due.
        const QDate end = business.firstPeriodStart.addMonths(3).addDays(-1);
        // For example, if today is 2025-05-10, a year ago is 2024-05-10. firstPeriodStart is then
        // 2024-04-01 and the nil return is filed for the quarter ending 2024-06-30, key "24A2".
        TReturn nil;
        nil.received = DueDate(end).addDays(-2);
        nil.view = TJson::Object();
        nil.view.set("periodKey", TJson::String(QuarterKey(end)));
        for (const char* box : kReturnBoxes)
            nil.view.set(box, TJson::Number(std::string("0")));
        // Keyed by period key, which StateObligations and SubmitReturn's duplicate check look up.
        business.returns[QuarterKey(end)] = std::move(nil);
        found = m_businesses.emplace(vrn, std::move(business)).first;
    }
    return found->second;
}

std::vector<TSandboxService::TObligation> TSandboxService::StateObligations(const std::string& vrn)
{
    TBusiness& business = Business(vrn);
    std::vector<TObligation> obligations;
    const QDate today = Today();
    // One quarter after another while its start is not after today, so the current unfinished
    // quarter is included. For example, from 2024-04-01 to today 2025-05-10 this gives five
    // obligations.
    for (QDate start = business.firstPeriodStart; start <= today; start = start.addMonths(3)) {
        TObligation obligation;
        obligation.start = start;
        obligation.end = start.addMonths(3).addDays(-1);
        obligation.due = DueDate(obligation.end);
        obligation.periodKey = QuarterKey(obligation.end);
        const auto filed = business.returns.find(obligation.periodKey);
        // A quarter counts as fulfilled exactly when a return is stored under its period key.
        obligation.fulfilled = filed != business.returns.end();
        if (obligation.fulfilled)
            obligation.received = filed->second.received;
        obligations.push_back(obligation);
    }
    return obligations;
}

// ---- obligations ----

TSandboxReply TSandboxService::Obligations(const TSandboxRequest& request, const std::string& vrn)
{
    const std::string* from = TSandboxRequest::Find(request.query, "from");
    const std::string* to = TSandboxRequest::Find(request.query, "to");
    const std::string* status = TSandboxRequest::Find(request.query, "status");
    QDate fromDate, toDate;
    // With no dates, status must be "O". "F" needs a date range, another value is INVALID_STATUS,
    // and no status at all is INVALID_DATE_FROM.
    if (!from && !to) {
        if (!status)
            return StatusCodeError("INVALID_DATE_FROM");
        if (*status == "F")
            return StatusCodeError("MISSING_DATE_RANGE");
        if (*status != "O")
            return StatusCodeError("INVALID_STATUS");
    } else if (!to) {
        // Only one of the two dates is given; the error names the missing one.
        return StatusCodeError("INVALID_DATE_TO");
    } else if (!from) {
        return StatusCodeError("INVALID_DATE_FROM");
    } else {
        if (!ParseStrictDate(*from, fromDate))
            return StatusCodeError("INVALID_DATE_FROM");
        if (!ParseStrictDate(*to, toDate))
            return StatusCodeError("INVALID_DATE_TO");
        if (status && *status != "O" && *status != "F")
            return StatusCodeError("INVALID_STATUS");
        // from must be strictly before to, and the range may be at most a year. For example,
        // 2024-01-01 to 2025-01-01 passes, but 2024-01-01 to 2025-01-02 is refused.
        if (!(fromDate < toDate) || toDate > fromDate.addYears(1))
            return StatusCodeError("INVALID_DATE_RANGE");
    }
    // Empty means both statuses are listed.
    const std::string wanted = status ? *status : std::string();

    TJson list = TJson::Array();
    const std::string scenario = request.header("Gov-Test-Scenario");
    // Scenario fixtures are filtered by status only, not by the date window. An unrecognised
    // scenario name gets UnknownScenario.
    if (!scenario.empty()) {
        if (scenario == "INSOLVENT_TRADER")
            return InsolventTrader();
        if (scenario == "NOT_FOUND")
            return NotFound();
        std::vector<TFixtureObligation> fixtures;
        if (!ScenarioObligations(scenario, fixtures))
            return UnknownScenario();
        for (const TFixtureObligation& fixture : fixtures) {
            if (!wanted.empty() && wanted != (fixture.fulfilled ? "F" : "O"))
                continue;
            // A fixture is shown as received two days before its due date, as the seeded nil
            // return is.
            list.push(ObligationJson(fixture.key, fixture.start, fixture.end, fixture.fulfilled,
                                     DueDate(fixture.end).addDays(-2)));
        }
    } else {
        for (const TObligation& obligation : StateObligations(vrn)) {
            if (!wanted.empty() && wanted != (obligation.fulfilled ? "F" : "O"))
                continue;
            // fromDate is valid only when both dates were given. A period is kept when it overlaps
            // [from, to] at all.
            if (fromDate.isValid() && (obligation.end < fromDate || obligation.start > toDate))
                continue;
            list.push(ObligationJson(obligation.periodKey, obligation.start, obligation.end,
                                     obligation.fulfilled, obligation.received));
        }
    }
    // 404 when every obligation was filtered out, or when there were none.
    if (list.items.empty())
        return NotFound();
    TJson body = TJson::Object();
    body.set("obligations", std::move(list));
    return TSandboxReply::Json(200, body);
}

// ---- returns ----

TSandboxReply TSandboxService::SubmitReturn(const TSandboxRequest& request, const std::string& vrn)
{
    // Taken once, so processingDate, Receipt-Timestamp and the not-ended test all use the same
    // instant.
    const QDateTime now = Now();
    // The lambda builds every outcome, errors included, so the receipt headers below are added to
    // each one.
    TSandboxReply reply = [&]() -> TSandboxReply {
        const std::string type = request.contentType();
        // The content type must match exactly one of these two values.
        if (type != "application/json" && type != "text/json")
            return TSandboxReply::Error(415, "INVALID_BODY_TYPE",
                                        "Expecting text/json or application/json body");
        TJson body;
        if (!ParseJson(request.body, body))
            return TSandboxReply::Error(400, "INVALID_REQUEST", "Invalid request");

        std::vector<TJson> errors;
        TDecimal values[9];
        CheckReturnMembers(body, errors, values);
        const TJson* finalised = body.find("finalised");
        // A missing or null finalised gives MANDATORY_FIELD_MISSING, and a non-boolean gives
        // UNMAPPED_PLAY_ERROR. Both join the member errors in one reply.
        if (!finalised || finalised->kind == TJson::Kind::Null)
            errors.push_back(
                ErrorItem("MANDATORY_FIELD_MISSING", "a mandatory field is missing", "/finalised"));
        else if (finalised->kind != TJson::Kind::Bool)
            errors.push_back(ErrorItem("UNMAPPED_PLAY_ERROR", "error.expected.jsboolean", "/finalised"));
        if (!errors.empty())
            return Wrapped(400, "INVALID_REQUEST", "Invalid request", errors);

        // Boxes 3 and 4 are read in hundredths; later they decide whether a chargeRefNumber is
        // issued.
        const long long box3 = values[2].hundredths, box4 = values[3].hundredths;
        // The sum checks run only once the members are well formed, so a body gets structural
        // errors and sum errors in separate replies.
        CheckReturnSums(values, "totalVatDue should be equal to vatDueSales + vatDueAcquisitions", errors);
        if (!errors.empty())
            return Wrapped(400, "INVALID_REQUEST", "Invalid request", errors);
        // A return that is well formed but has finalised false is a 403 business error, not a 400.
        if (!finalised->boolean)
            return Wrapped(403, "BUSINESS_ERROR", "Business validation error",
                           {ErrorItem("NOT_FINALISED",
                                      "The return cannot be accepted without a declaration it is finalised.",
                                      "/finalised")});

        // Built ahead because both the scenario path and the stored-state path answer with them.
        TSandboxReply duplicate =
            Wrapped(403, "BUSINESS_ERROR", "Business validation error",
                    {ErrorItem("DUPLICATE_SUBMISSION",
                               "The VAT return was already submitted for the given period.")});
        TSandboxReply notEnded = TSandboxReply::Error(
            403, "TAX_PERIOD_NOT_ENDED",
            "The remote endpoint has indicated that the submission is for a tax period that has not ended");
        const std::string scenario = request.header("Gov-Test-Scenario");
        // Any scenario header ends the call here, so a scenario submission is never stored and
        // never changes the business.
        if (!scenario.empty()) {
            if (scenario == "INVALID_VRN")
                return TSandboxReply::Error(400, "VRN_INVALID", "The provided VRN is invalid");
            if (scenario == "INVALID_PERIODKEY")
                return TSandboxReply::Error(400, "PERIOD_KEY_INVALID", "Invalid period key");
            if (scenario == "INVALID_PAYLOAD")
                return TSandboxReply::Error(400, "INVALID_REQUEST", "Invalid request");
            if (scenario == "DUPLICATE_SUBMISSION")
                return duplicate;
            if (scenario == "TAX_PERIOD_NOT_ENDED")
                return notEnded;
            if (scenario == "INSOLVENT_TRADER")
                return InsolventTrader();
            return UnknownScenario();
        }

        TBusiness& business = Business(vrn);
        const std::string key = body.find("periodKey")->text;
        // The duplicate check comes before the not-ended check, so re-filing a stored period
        // always gives DUPLICATE_SUBMISSION.
        if (business.returns.count(key))
            return duplicate;
        // A period whose end is today or later is refused. For example, a quarter ending
        // 2025-06-30 cannot be filed on 2025-06-30. This loop tests only keys that match one of
        // the business's obligations.
        for (const TObligation& obligation : StateObligations(vrn)) {
            if (obligation.periodKey == key && obligation.end >= now.date())
                return notEnded;
        }
        TReturn stored;
        stored.received = now.date();
        // The raw body is kept for FiledReturnBody. The view holds periodKey plus the boxes in
        // kReturnBoxes order, as ViewReturn answers it.
        stored.body = request.body;
        stored.view = TJson::Object();
        stored.view.set("periodKey", TJson::String(key));
        for (const char* box : kReturnBoxes)
            stored.view.set(box, *body.find(box));
        business.returns[key] = std::move(stored);

        TJson answer = TJson::Object();
        answer.set("processingDate",
                   TJson::String(now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString()));
        answer.set("paymentIndicator", TJson::String("BANK"));
        answer.set("formBundleNumber", TJson::String(RandomText(12, "0123456789")));
        // A charge reference is issued only when box 3 exceeds box 4. For example, 500.00 against
        // 200.00 (50000 > 20000 hundredths) gets one.
        if (box3 > box4)
            answer.set("chargeRefNumber",
                       TJson::String(RandomText(16, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")));
        TSandboxReply created = TSandboxReply::Json(201, answer);
        created.setHeader("Receipt-Signature", "This has been deprecated - DO NOT USE");
        return created;
    }();
    // Every reply gets a receipt ID and a timestamp to the second, even an error.
    reply.setHeader("Receipt-ID", CorrelationId());
    reply.setHeader("Receipt-Timestamp", now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString());
    return reply;
}

TSandboxReply TSandboxService::ViewReturn(const TSandboxRequest& request, const std::string& vrn,
                                          const std::string& periodKey)
{
    // The period key format is checked before any scenario, so a bad key wins over every scenario
    // header.
    if (!ValidPeriodKey(periodKey))
        return Wrapped(400, "INVALID_REQUEST", "Invalid request",
                       {ErrorItem("PERIOD_KEY_INVALID", "Invalid period key")});
    const std::string scenario = request.header("Gov-Test-Scenario");
    if (!scenario.empty()) {
        if (scenario == "DATE_RANGE_TOO_LARGE")
            return Wrapped(
                403, "BUSINESS_ERROR", "Business validation error",
                {ErrorItem("DATE_RANGE_TOO_LARGE", "The date of the requested return cannot be further "
                                                   "than four years from the current date.")});
        if (scenario == "INSOLVENT_TRADER")
            return InsolventTrader();
        return UnknownScenario();
    }
    // Viewing creates the business if it does not exist, so an unknown VRN's seeded nil return can
    // be read back.
    TBusiness& business = Business(vrn);
    const auto found = business.returns.find(periodKey);
    if (found == business.returns.end())
        return TSandboxReply::Empty(404); // the service answers an unknown return with no body at all
    return TSandboxReply::Json(200, found->second.view);
}

// Unlike Business, this takes the lock and creates nothing: an unknown VRN or period key gives
// nullopt.
std::optional<std::string> TSandboxService::FiledReturnBody(const std::string& vrn,
                                                            const std::string& periodKey) const
{
    std::lock_guard lock(m_mutex);
    const auto business = m_businesses.find(vrn);
    if (business == m_businesses.end())
        return std::nullopt;
    const auto filed = business->second.returns.find(periodKey);
    if (filed == business->second.returns.end())
        return std::nullopt;
    return filed->second.body;
}

// ---- liabilities and payments ----

namespace {

// Validation shared by liabilities and payments; an error reply or nothing.
std::optional<TSandboxReply> CheckFinancialWindow(const TSandboxRequest& request, const QDate& today,
                                                  QDate& from, QDate& to)
{
    const std::string* fromText = TSandboxRequest::Find(request.query, "from");
    const std::string* toText = TSandboxRequest::Find(request.query, "to");
    // from may not be before 2016-04-06, and to may not be after today.
    if (!fromText || !ParseStrictDate(*fromText, from) || from < QDate(2016, 4, 6))
        return StatusCodeError("DATE_FROM_INVALID");
    if (!toText || !ParseStrictDate(*toText, to) || to > today)
        return StatusCodeError("DATE_TO_INVALID");
    // to must come after from and lie within a year less a day. For example, from 2024-04-06
    // allows to up to 2025-04-05.
    if (!(from < to) || to > from.addYears(1).addDays(-1))
        return StatusCodeError("DATE_RANGE_INVALID");
    return std::nullopt;
}

} // namespace

TSandboxReply TSandboxService::Liabilities(const TSandboxRequest& request, const std::string& vrn)
{
    QDate from, to;
    if (auto error = CheckFinancialWindow(request, Today(), from, to))
        return *error;
    const std::string scenario = request.header("Gov-Test-Scenario");
    std::vector<TFinancialItem> items;
    if (!scenario.empty()) {
        if (scenario == "INSOLVENT_TRADER")
            return InsolventTrader();
        // Exact names only, although ScenarioLiabilities itself matches on prefixes.
        static const char* const known[] = {"SINGLE_LIABILITY", "MULTIPLE_LIABILITIES",
                                            "SINGLE_LIABILITY_2018_19", "MULTIPLE_LIABILITIES_2018_19"};
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return scenario == k; }))
            return UnknownScenario();
        items = ScenarioLiabilities(scenario);
    }
    // The business's own charges: one per filed return that left VAT to pay.
    if (scenario.empty() || scenario.rfind("MULTIPLE_", 0) == 0) {
        // The business's own charges are added when there is no scenario, and also for the
        // MULTIPLE_ scenarios, where they are mixed in with the fixtures.
        for (const TCharge& charge : FiledCharges(vrn)) {
            TJson item = TJson::Object();
            TJson period = TJson::Object();
            period.set("from", TJson::String(DateText(charge.obligation.start)));
            period.set("to", TJson::String(DateText(charge.obligation.end)));
            item.set("taxPeriod", std::move(period));
            item.set("type", TJson::String("VAT Return Debit Charge"));
            item.set("originalAmount", *charge.view->find("netVatDue"));
            // The amount is 0 once the due date has passed, unless the period is marked unpaid;
            // otherwise the full netVatDue is still owed.
            item.set("outstandingAmount", charge.due <= Today() && !charge.unpaid
                                              ? TJson::Number(std::string("0"))
                                              : *charge.view->find("netVatDue"));
            item.set("due", TJson::String(DateText(charge.due)));
            // A charge is matched to the window by its period end.
            items.push_back({std::move(item), charge.obligation.end});
        }
    }
    return FinancialReply(std::move(items), from, to, "liabilities");
}

TSandboxReply TSandboxService::Payments(const TSandboxRequest& request, const std::string& vrn)
{
    QDate from, to;
    if (auto error = CheckFinancialWindow(request, Today(), from, to))
        return *error;
    const std::string scenario = request.header("Gov-Test-Scenario");
    std::vector<TFinancialItem> items;
    if (!scenario.empty()) {
        if (scenario == "INSOLVENT_TRADER")
            return InsolventTrader();
        static const char* const known[] = {"SINGLE_PAYMENT", "MULTIPLE_PAYMENTS", "SINGLE_PAYMENT_2018_19",
                                            "MULTIPLE_PAYMENTS_2018_19"};
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return scenario == k; }))
            return UnknownScenario();
        items = ScenarioPayments(scenario);
    }
    // The business pays each charge on its due date, unless it is one left unpaid.
    if (scenario.empty() || scenario.rfind("MULTIPLE_", 0) == 0) {
        for (const TCharge& charge : FiledCharges(vrn)) {
            // Only charges already due and not marked unpaid have a payment, which is dated on the
            // due date.
            if (charge.due > Today() || charge.unpaid)
                continue;
            TJson item = TJson::Object();
            item.set("amount", *charge.view->find("netVatDue"));
            item.set("received", TJson::String(DateText(charge.due)));
            items.push_back({std::move(item), charge.due});
        }
    }
    return FinancialReply(std::move(items), from, to, "payments");
}

std::vector<TSandboxService::TCharge> TSandboxService::FiledCharges(const std::string& vrn)
{
    std::vector<TCharge> charges;
    // Considers only fulfilled quarters, whose period key is known to be in returns, so operator[]
    // finds an existing entry.
    for (const TObligation& obligation : StateObligations(vrn)) {
        if (!obligation.fulfilled)
            continue;
        const TJson& view = Business(vrn).returns[obligation.periodKey].view;
        const TDecimal owed = TDecimal::Parse(view.str("totalVatDue"));
        const TDecimal reclaimed = TDecimal::Parse(view.str("vatReclaimedCurrPeriod"));
        // A charge exists only when totalVatDue exceeds vatReclaimedCurrPeriod in hundredths. For
        // example, 1000.00 owed against 250.00 reclaimed is a charge, while equal amounts give
        // none. The amount reported elsewhere is netVatDue.
        if (owed.hundredths > reclaimed.hundredths)
            charges.push_back({obligation, &view, DueDate(obligation.end),
                               Business(vrn).unpaid.count(obligation.periodKey) > 0});
    }
    return charges;
}

} // namespace sandbox
