// Check a UK VAT number (v2.0) and Create Test User.
#include "SandboxService.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

namespace sandbox {

namespace {

bool ValidLookupNumber(const std::string& vrn)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{9}|\\d{12})$"));
    return pattern.match(QString::fromStdString(vrn)).hasMatch();
}

// Europe/London time with its offset, as the lookup service writes it.
std::string LondonTime(const QDateTime& utc)
{
    const QTimeZone london("Europe/London");
    const QDateTime local = london.isValid() ? utc.toTimeZone(london) : utc;
    const int offset = local.offsetFromUtc();
    const QString sign = offset < 0 ? QStringLiteral("-") : QStringLiteral("+");
    return (local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + sign +
            QStringLiteral("%1:%2")
                .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                .arg(std::abs(offset) % 3600 / 60, 2, 10, QLatin1Char('0')))
        .toStdString();
}

// A VAT registration number whose last two digits make the weighted sum divisible by 97.
std::string MakeVrn()
{
    int digits[7];
    int total = 0;
    std::string vrn;
    for (int i = 0; i < 7; ++i) {
        digits[i] = static_cast<int>(QRandomGenerator::system()->bounded(10));
        if (i == 0 && digits[i] == 0)
            digits[i] = 1;
        total += digits[i] * (8 - i);
        vrn.push_back(static_cast<char>('0' + digits[i]));
    }
    const int check = (97 - total % 97) % 97;
    vrn.push_back(static_cast<char>('0' + check / 10));
    vrn.push_back(static_cast<char>('0' + check % 10));
    return vrn;
}

} // namespace

TSandboxReply TSandboxService::CheckVatNumber(const std::string& target, const std::string* requester)
{
    const bool targetOk = ValidLookupNumber(target);
    const bool requesterOk = !requester || ValidLookupNumber(*requester);
    const char* const rule = " - Vrn parameters should be 9 or 12 digits";
    if (!targetOk && !requesterOk)
        return TSandboxReply::Error(400, "INVALID_REQUEST",
                                    std::string("Invalid targetVrn and requesterVrn") + rule);
    if (!targetOk)
        return TSandboxReply::Error(400, "INVALID_REQUEST", std::string("Invalid targetVrn") + rule);
    if (!requesterOk)
        return TSandboxReply::Error(400, "INVALID_REQUEST", std::string("Invalid requesterVrn") + rule);
    const auto company = m_companies.find(target);
    if (company == m_companies.end())
        return TSandboxReply::Error(404, "NOT_FOUND", "targetVrn does not match a registered company");
    if (requester && !m_companies.count(*requester))
        return TSandboxReply::Error(403, "INVALID_REQUEST",
                                    "requesterVrn does not match a registered company");

    const TCompany& found = company->second;
    TJson address = TJson::Object();
    address.set("line1", TJson::String(found.line1));
    for (const auto& [name, value] : {std::pair{"line2", &found.line2}, std::pair{"line3", &found.line3},
                                      std::pair{"postcode", &found.postcode}}) {
        if (!value->empty())
            address.set(name, TJson::String(*value));
    }
    address.set("countryCode", TJson::String(found.countryCode));
    TJson targetJson = TJson::Object();
    targetJson.set("name", TJson::String(found.name));
    targetJson.set("vatNumber", TJson::String(target));
    targetJson.set("address", std::move(address));
    TJson body = TJson::Object();
    body.set("target", std::move(targetJson));
    if (requester) {
        body.set("requester", TJson::String(*requester));
        body.set("consultationNumber",
                 TJson::String(RandomText(9, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")));
    }
    body.set("processingDate", TJson::String(LondonTime(Now())));
    return TSandboxReply::Json(200, body);
}

TSandboxService::TTestUser TSandboxService::CreateTestOrganisationLocked()
{
    static const char* const streets[] = {"Abbey Road", "High Street", "Station Road", "Church Lane"};
    static const char* const towns[] = {"Aberdeen", "Bristol", "Leeds", "Norwich"};
    auto pick = [](const auto& list) {
        return list[QRandomGenerator::system()->bounded(static_cast<quint32>(std::size(list)))];
    };
    TTestUser user;
    do {
        user.userId = RandomText(12, "0123456789");
    } while (m_testUsers.count(user.userId));
    user.password = RandomText(12, "abcdefghijklmnopqrstuvwxyz0123456789");
    do {
        user.vrn = MakeVrn();
    } while (m_companies.count(user.vrn));
    user.organisationName = "Company " + RandomText(6, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    user.line1 = std::to_string(QRandomGenerator::system()->bounded(1, 200)) + " " + pick(streets);
    user.line2 = pick(towns);
    user.postcode = "TS1 1PA";
    AddTestUserLocked(user);
    Business(user.vrn);
    return user;
}

void TSandboxService::AddTestUserLocked(const TTestUser& user)
{
    m_testUsers[user.userId] = user;
    TCompany company;
    company.name = user.organisationName;
    company.line1 = user.line1;
    company.line2 = user.line2;
    company.postcode = user.postcode;
    m_companies[user.vrn] = company;
}

TSandboxService::TTestUser TSandboxService::CreateTestOrganisation()
{
    TTestUser user;
    {
        std::lock_guard lock(m_mutex);
        user = CreateTestOrganisationLocked();
    }
    StateChanged();
    return user;
}

void TSandboxService::SetSignInUser(const TTestUser& user)
{
    {
        std::lock_guard lock(m_mutex);
        m_signInUser = user;
    }
    StateChanged();
}

std::optional<TSandboxService::TTestUser> TSandboxService::SignInUser() const
{
    std::lock_guard lock(m_mutex);
    return m_signInUser;
}

TSandboxReply TSandboxService::CreateTestUser(const TSandboxRequest& request)
{
    const std::string type = request.contentType();
    if (type != "application/json" && type != "text/json")
        return TSandboxReply::Error(415, "INVALID_BODY_TYPE", "Expecting text/json or application/json body");
    TJson body;
    if (!ParseJson(request.body, body) || !body.isObject())
        return TSandboxReply::Error(400, "INVALID_REQUEST", "Invalid request");
    const TJson* services = body.find("serviceNames");
    if (services && services->kind != TJson::Kind::Array)
        return TSandboxReply::Error(400, "INVALID_REQUEST", "Invalid request");
    static const char* const known[] = {"corporation-tax",
                                        "paye-for-employers",
                                        "submit-vat-returns",
                                        "national-insurance",
                                        "self-assessment",
                                        "mtd-income-tax",
                                        "mtd-vat",
                                        "lisa",
                                        "secure-electronic-transfer",
                                        "relief-at-source",
                                        "customs-services",
                                        "goods-vehicle-movements",
                                        "ctc-legacy",
                                        "ctc",
                                        "safety-and-security"};
    bool mtdVat = false;
    if (services) {
        for (const TJson& name : services->items) {
            if (!name.isString() || std::none_of(std::begin(known), std::end(known),
                                                 [&](const char* k) { return name.text == k; }))
                return TSandboxReply::Error(400, "INVALID_REQUEST", "Invalid request");
            mtdVat = mtdVat || name.text == "mtd-vat";
        }
    }

    const TTestUser user = CreateTestOrganisationLocked();
    const auto namesIndex = QRandomGenerator::system()->bounded(6);
    static const char* const firstNames[] = {"Ida", "Arthur", "Grace", "Oliver", "Maya", "Samuel"};
    static const char* const lastNames[] = {"Newton", "Hughes", "Patel", "Morgan", "Clarke", "Evans"};
    const std::string first = firstNames[namesIndex];
    const std::string last = lastNames[(namesIndex + 1) % 6];

    TJson answer = TJson::Object();
    answer.set("userId", TJson::String(user.userId));
    answer.set("password", TJson::String(user.password));
    answer.set("userFullName", TJson::String(first + " " + last));
    answer.set("emailAddress", TJson::String(LowerCase(first + "." + last + "@example.com")));
    TJson address = TJson::Object();
    address.set("line1", TJson::String(user.line1));
    address.set("line2", TJson::String(user.line2));
    address.set("postcode", TJson::String(user.postcode));
    TJson organisation = TJson::Object();
    organisation.set("name", TJson::String(user.organisationName));
    organisation.set("address", address);
    answer.set("organisationDetails", std::move(organisation));
    TJson individual = TJson::Object();
    individual.set("firstName", TJson::String(first));
    individual.set("lastName", TJson::String(last));
    individual.set("dateOfBirth", TJson::String("1960-06-01"));
    TJson home = TJson::Object();
    home.set("line1", TJson::String("45 Springfield Rise"));
    home.set("line2", TJson::String("Glasgow"));
    home.set("postcode", TJson::String("TS1 1PA"));
    individual.set("address", std::move(home));
    answer.set("individualDetails", std::move(individual));
    answer.set("vatRegistrationDate", TJson::String(DateText(Today().addYears(
                                          -1 - static_cast<int>(QRandomGenerator::system()->bounded(19))))));
    if (mtdVat) {
        answer.set("vrn", TJson::String(user.vrn));
        answer.set("groupIdentifier", TJson::String(RandomText(12, "0123456789")));
    }
    return TSandboxReply::Json(201, answer);
}

} // namespace sandbox
