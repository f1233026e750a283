// The VAT number checks and the sandbox utilities over real HTTPS against the in-process sandbox,
// direct and through the relay.

#include "HmrcSandboxTest.h"
#include "SandboxServer.h"
#include "app/Global.h"
#include "hmrc/FraudPrevention.h"
#include "hmrc/SandboxUtilities.h"
#include "hmrc/VatNumberChecks.h"
#include "support/ReportedOutcome.h"
#include "support/ScriptedPrompts.h"

#include "json/JsonValue.h"
#include <QRegularExpression>
#include <QScopeGuard>
#include <functional>
#include <gtest/gtest.h>
#include <net/if.h>
#include <optional>

namespace {

// Only nine or twelve digits pass IsValidVrn; letters, a GB prefix and other lengths fail. Each
// case runs quiet and not quiet, and ShowInvalidVrn is called only for an invalid number when not
// quiet, as a caller would call it.
TEST(VrnForm, NineOrTwelveDigits)
{
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {
        {"123456789", true}, {"123456789012", true}, {"12345678901", false}, {"12345678", false},
        {"", false},         {"12345678A", false},   {"GB1234567", false},   {"1234567890123", false}};
    for (const auto& c : cases) {
        for (const bool quiet : {true, false}) {
            SCOPED_TRACE(std::string(c.text) + (quiet ? " quiet" : ""));
            // A fresh recorder on each pass, so a box from the last pass never counts.
            TScriptedPrompts prompts;
            const bool valid = IsValidVrn(QString::fromLatin1(c.text));
            if (!valid && !quiet)
                ShowInvalidVrn();
            EXPECT_EQ(valid, c.valid);
            // A valid number never prompts, and quiet keeps an invalid one silent.
            if (c.valid || quiet) {
                EXPECT_TRUE(prompts.prompts.isEmpty());
                continue;
            }
            ASSERT_EQ(prompts.prompts.size(), 1);
            EXPECT_EQ(prompts.prompts[0].kind, QStringLiteral("information"));
            EXPECT_EQ(prompts.prompts[0].caption, QStringLiteral(" Invalid VAT Registration Number"));
            // The two lines are joined with a carriage return.
            EXPECT_EQ(prompts.prompts[0].text,
                      QStringLiteral("The VAT registration number is invalid.\rIt must be 9 or 12 digits."));
            EXPECT_EQ(prompts.prompts[0].buttons, QStringList{QStringLiteral("OK")});
        }
    }
}

// What one lookup gave.
struct TLooked
{
    bool ok = false;
    // True only when a verified lookup reports an unknown target with 404.
    bool notFound = false;
    QString name, line1, line2, line3, postcode, countryCode, consultationNumber, processingDate;
};

// Lookups and sandbox utilities for one business, run direct and through the relay.
class HmrcChecks : public THmrcModesTest
{
protected:
    void SetUp() override
    {
        StartWithOneBusiness(QStringLiteral("600000001"));
        SetModes(true);
        // The business's access token, used by every lookup unless a case gives its own.
        access = QString::fromStdString(TestSandboxService().IssueTokens({"600000001"}).accessToken);
    }

    // A simple lookup without a requester, a verified one with.
    TLooked Look(const QString& target, const QString& requester, const QString& token, bool quiet) const
    {
        TLooked r;
        const TOutcome<TVrnDetails> found = requester.isEmpty()
                                                ? CheckVrnSimple(TestSession(), target, token)
                                                : CheckVrnVerified(TestSession(), target, requester, token);
        r.ok = static_cast<bool>(found);
        if (found) {
            const TVrnDetails& d = found.Value();
            r.name = d.name;
            r.line1 = d.line1;
            r.line2 = d.line2;
            r.line3 = d.line3;
            r.postcode = d.postcode;
            r.countryCode = d.countryCode;
            r.consultationNumber = d.consultationNumber;
            r.processingDate = d.processingDate;
            return r;
        }
        const TRequestFailure& failure = found.Failure();
        // VrnNotFound covers more than a 404: for a verified lookup with an unknown requester it
        // comes with 403, so notFound stays false though the not-found box still shows.
        const bool unknown = failure.kind == TFailureKind::VrnNotFound;
        // Only the verified lookup tells the unknown target (404) from the unknown requester (403).
        r.notFound = !requester.isEmpty() && unknown && failure.statusCode == 404;
        // A quiet caller says nothing of a number HMRC does not know.
        if (!quiet || !unknown)
            ReportFailure(TestSession(), failure);
        // Quiet hides only the not-found box; a 401, a forced 403 or a 503 is still reported.
        return r;
    }

    // Matches the header name without regard to case and returns the first match, or "<absent>"
    // when none matches, so a failed comparison prints plainly.
    static std::string Header(const sandbox::TRecordedRequest& request, const char* name)
    {
        for (const auto& [n, value] : request.headers) {
            if (QString::fromStdString(n).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return value;
        }
        return "<absent>";
    }

    QString access;
    TScriptedPrompts prompts;
};

INSTANTIATE_TEST_SUITE_P(Modes, HmrcChecks, ::testing::Values(false, true), RelayModeName);

// Each case runs first loud and then quiet, against the sandbox's own answer or a forced status.
// It checks the request sent, what the user sees and the details returned.
TEST_P(HmrcChecks, Lookups)
{
    const QString known = QStringLiteral("553557881");        // Credite Sberger Donal Inc.
    const QString requester = QStringLiteral("146295999727"); // another number HMRC knows
    const QString unknown = QStringLiteral("123456789");
    const QString notFoundBox = QStringLiteral(" VAT Registration Number Not Found");
    const struct
    {
        const char* name;
        QString target, requester;
        int overrideStatus; // 0: the sandbox's own answer
        QString token;      // empty: the business's
        bool ok;
        bool notFound;
        // What the user sees, not quiet: a caption, or the error window's status.
        QString box;
        int errorStatus;
    } cases[] = {
        {"simple 200", known, {}, 0, {}, true, false, {}, 0},
        {"verified 200", known, requester, 0, {}, true, false, {}, 0},
        {"simple 404", unknown, {}, 0, {}, false, false, notFoundBox, 0},
        {"verified 404", unknown, requester, 0, {}, false, true, notFoundBox, 0},
        {"verified 403", known, unknown, 0, {}, false, false, notFoundBox, 0},
        {"simple 403", known, {}, 403, {}, false, false, {}, 403},
        {"simple 401", known, {}, 0, QStringLiteral("not-a-token"), false, false, {}, 401},
        {"verified 401", known, requester, 0, QStringLiteral("not-a-token"), false, false, {}, 401},
        {"simple 503", known, {}, 503, {}, false, false, QStringLiteral(" Service Unavailable"), 0},
        {"verified 503", known, requester, 503, {}, false, false, QStringLiteral(" Service Unavailable"), 0},
    };
    for (const auto& c : cases) {
        for (const bool quiet : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (quiet ? " quiet" : ""));
            // Overrides, recorded requests and prompts are all reset, so each pass sees only its
            // own traffic.
            TestSandboxService().ClearOverrides();
            TestSandboxService().ClearRequests();
            prompts.prompts.clear();
            // Forces the status on every path containing /check-vat-number/, with a body whose
            // code is CHOSEN.
            if (c.overrideStatus)
                AnswerAtHmrc("/check-vat-number/", c.overrideStatus, R"({"code":"CHOSEN"})");
            // An empty case token means the business's own token.
            const TLooked r = Look(c.target, c.requester, c.token.isEmpty() ? access : c.token, quiet);
            EXPECT_EQ(r.ok, c.ok);
            EXPECT_EQ(r.notFound, c.notFound);

            // Sent once, Accept 2.0, never refreshed.
            const std::string path = "/organisations/vat/check-vat-number/lookup/" + c.target.toStdString() +
                                     (c.requester.isEmpty() ? "" : "/" + c.requester.toStdString());
            // The path ends with the requester only for a verified lookup, and exactly one request
            // reached it in either mode.
            const std::vector<sandbox::TRecordedRequest> sent = RequestsAtHmrc(path);
            ASSERT_EQ(sent.size(), 1u);
            // The target equals the path exactly, so no query string is added.
            EXPECT_EQ(sent[0].target, path);
            EXPECT_EQ(sent[0].relayed, GetParam());
            // Lookups ask for version 2.0 of the API.
            EXPECT_EQ(Header(sent[0], "Accept"), "application/vnd.hmrc.2.0+json");
            // The bearer is whatever token the lookup used, the bad one included.
            EXPECT_EQ(Header(sent[0], "Authorization"),
                      "Bearer " + (c.token.isEmpty() ? access : c.token).toStdString());
            EXPECT_TRUE(RequestsAtHmrc("/oauth/").empty());

            const bool notFoundBoxShown = c.box == notFoundBox;
            const QList<TUnhandledError> windows = ErrorWindowsShown(prompts);
            // A forced 403 or a bad token gives one error window, quiet or not, named by the
            // lookup kind.
            if (c.errorStatus) {
                ASSERT_EQ(windows.size(), 1);
                EXPECT_EQ(prompts.prompts.size(), 1);
                EXPECT_EQ(windows[0].statusCode, c.errorStatus);
                EXPECT_EQ(windows[0].calledFrom, c.requester.isEmpty()
                                                     ? QStringLiteral("MTD Check VRN Simple")
                                                     : QStringLiteral("MTD Check VRN Verified"));
            } else if (c.box.isEmpty() || (quiet && notFoundBoxShown)) {
                // Nothing shows on success, nor when quiet hides the not-found box.
                EXPECT_TRUE(prompts.prompts.isEmpty())
                    << prompts.texts().join(QLatin1Char('|')).toStdString();
            } else {
                // Otherwise one information box appears: the not-found box, or Service
                // Unavailable, which even a quiet lookup shows.
                ASSERT_EQ(prompts.prompts.size(), 1);
                EXPECT_EQ(prompts.prompts[0].kind, QStringLiteral("information"));
                EXPECT_EQ(prompts.prompts[0].caption, c.box);
                if (notFoundBoxShown) {
                    EXPECT_EQ(prompts.prompts[0].text,
                              QStringLiteral("The VAT registration number does not "
                                             "match any UK-VAT registered business."));
                }
            }

            if (c.ok) {
                // The sandbox's details for the known number have no second or third address line.
                EXPECT_EQ(r.name, QStringLiteral("Credite Sberger Donal Inc."));
                EXPECT_EQ(r.line1, QStringLiteral("131B Barton Hamlet"));
                EXPECT_EQ(r.line2, QString());
                EXPECT_EQ(r.line3, QString());
                EXPECT_EQ(r.postcode, QStringLiteral("SW97 5CK"));
                EXPECT_EQ(r.countryCode, QStringLiteral("GB"));
                EXPECT_FALSE(r.processingDate.isEmpty());
                // Only the verified lookup returns a consultation number, nine characters long;
                // the simple lookup leaves it empty.
                EXPECT_EQ(r.consultationNumber.size(), c.requester.isEmpty() ? 0 : 9);
            } else {
                // A failed lookup copies nothing.
                EXPECT_TRUE(r.name.isEmpty() && r.line1.isEmpty() && r.processingDate.isEmpty());
            }
        }
    }
}

// Creates a sandbox organisation, checks the request that made it, and looks it up to see that
// HMRC holds the same name and address.
TEST_P(HmrcChecks, CreateTestUserGivesAnOrganisationHmrcKnows)
{
    const TOutcome<TTestOrganisation> created = Reported(CreateTestUser(TestSession()));
    ASSERT_TRUE(created);
    // Bound in the order of TTestOrganisation's members.
    const auto& [vrn, name, line1, line2, line3, postcode, userId, password] = created.Value();
    // A nine-digit VAT number and a 12-character user ID.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{9}$")).match(vrn).hasMatch()) << vrn.toStdString();
    EXPECT_EQ(userId.size(), 12);
    EXPECT_FALSE(password.isEmpty());
    EXPECT_FALSE(line1.isEmpty());
    EXPECT_TRUE(prompts.prompts.isEmpty());

    // One POST naming only the mtd-vat service, signed with the application token rather than the
    // business's access token, and asking for version 1.0.
    const std::vector<sandbox::TRecordedRequest> sent = RequestsAtHmrc("/create-test-user/organisations");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, R"({"serviceNames":["mtd-vat"]})");
    EXPECT_EQ(Header(sent[0], "Authorization"),
              "Bearer " + TestSandboxService().Credentials().applicationToken);
    EXPECT_EQ(Header(sent[0], "Accept"), "application/vnd.hmrc.1.0+json");

    // The lookup knows the new organisation by the same name and address.
    TLooked r = Look(vrn, QString(), access, false);
    // The lookup uses the business's own token, not anything from the new organisation.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.name, name);
    EXPECT_EQ(r.line1, line1);
    EXPECT_EQ(r.line2, line2);
    EXPECT_EQ(r.postcode, postcode);
}

// The verdict's header list must equal the Gov-Client headers the sandbox recorded, and its
// response must be JSON carrying a code.
TEST_P(HmrcChecks, ValidateFraudHeadersListsOnlyTheClientHeaders)
{
    const TOutcome<TFraudHeadersVerdict> verdict = Reported(
        ValidateFraudHeaders(TestSession(), TFraudPreventionSources::system(TestSession().Settings())));
    ASSERT_TRUE(verdict);
    const QString& headers = verdict->headers;
    const QString& response = verdict->response;
    EXPECT_TRUE(prompts.prompts.isEmpty());

    const std::vector<sandbox::TRecordedRequest> sent =
        RequestsAtHmrc("/test/fraud-prevention-headers/validate");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Header(sent[0], "Authorization"),
              "Bearer " + TestSandboxService().Credentials().applicationToken);
    // One line per Gov-Client header sent, in order, with the value as sent.
    QString expected;
    // rfind at 0 tests for the Gov-Client- prefix; each matching header becomes "[HEADER]
    // name=value" ending in CR LF.
    for (const auto& [name, value] : sent[0].headers) {
        if (name.rfind("Gov-Client-", 0) == 0)
            expected += QStringLiteral("[HEADER] %1=%2\r\n")
                            .arg(QString::fromStdString(name), QString::fromStdString(value));
    }
    EXPECT_EQ(headers, expected);
    // At least ten such headers, with neither vendor headers nor the Authorization header among
    // them.
    EXPECT_GE(headers.count(QStringLiteral("\r\n")), 10);
    EXPECT_FALSE(headers.contains(QStringLiteral("Gov-Vendor")));
    EXPECT_FALSE(headers.contains(QStringLiteral("Authorization")));

    TJsonValue answer;
    ASSERT_TRUE(ParseJson(QStringView(response), answer)) << response.toStdString();
    EXPECT_FALSE(answer.pathText(u"code").isEmpty());
}

// HMRC's validator finds no error in the local IPs and the user IDs as the program gathers them:
// on this machine, and on one whose only IPv4 address is public beside a unique-local and a
// link-local IPv6 address; with neither USERNAME nor USER in the environment.
TEST_P(HmrcChecks, ValidatorFindsNoErrorInTheLocalIPsAndTheUserIDs)
{
    // A made-up machine: a loopback interface, and one interface that is up with a public IPv4
    // address beside a unique-local and a link-local IPv6 address.
    const QList<TNetworkLink> publicIPv4 = {
        {1, IFF_UP | IFF_RUNNING | IFF_LOOPBACK, QByteArray(6, '\0'), {"127.0.0.1"}, {"::1"}},
        {2,
         IFF_UP | IFF_RUNNING,
         QByteArray::fromHex("ea431a5d2145"),
         {"81.2.69.160"},
         {"fd00::2", "fe80::e843:1aff:fe5d:2145"}},
    };
    // Two sources for the IP list: the program's own for this machine, and InterfaceAddresses over
    // the table above.
    const struct
    {
        const char* machine;
        std::function<QStringList()> addresses;
    } machines[] = {
        {"this machine", TFraudPreventionSources::system(TestSession().Settings()).ipAddresses},
        {"public IPv4 beside IPv6", [&publicIPv4] { return InterfaceAddresses(publicIPv4); }},
    };
    // Saved before unsetting so the scope guard can restore each one; isNull tells an unset
    // variable from an empty one, so a variable that was unset stays unset.
    const QByteArray username = qgetenv("USERNAME");
    const QByteArray user = qgetenv("USER");
    qunsetenv("USERNAME");
    qunsetenv("USER");
    const auto restore = qScopeGuard([&] {
        username.isNull() ? qunsetenv("USERNAME") : qputenv("USERNAME", username);
        user.isNull() ? qunsetenv("USER") : qputenv("USER", user);
    });
    // The other sources come from the system; only the IP list changes for each machine.
    for (const auto& m : machines) {
        SCOPED_TRACE(m.machine);
        TFraudPreventionSources sources = TFraudPreventionSources::system(TestSession().Settings());
        sources.ipAddresses = m.addresses;
        const TOutcome<TFraudHeadersVerdict> verdict = Reported(ValidateFraudHeaders(TestSession(), sources));
        ASSERT_TRUE(verdict);
        const QString& response = verdict->response;
        sandbox::TJson answer;
        // Read with the sandbox's own JSON parser, whose find returns null for a missing member.
        ASSERT_TRUE(sandbox::ParseJson(response.toStdString(), answer)) << response.toStdString();
        // Every answer must carry a code, with errors or without.
        ASSERT_NE(answer.find("code"), nullptr) << answer.write();
        // Errors may be listed for other headers, but no error's first header may be the local IPs
        // or the user IDs.
        if (const sandbox::TJson* errors = answer.find("errors")) {
            for (const sandbox::TJson& error : errors->items) {
                const std::string header = error.find("headers")->items.at(0).text;
                EXPECT_TRUE(header != "gov-client-local-ips" && header != "gov-client-user-ids")
                    << header << ": " << error.str("message");
            }
        }
    }
    // Neither validation shows a prompt.
    EXPECT_TRUE(prompts.prompts.isEmpty());
}

// Each forced answer at a sandbox utility must fail the call with exactly one prompt: a 503 gives
// the Service Unavailable box, while a 401 or an unreadable 201 gives an error window naming the
// utility.
TEST_P(HmrcChecks, SandboxUtilityFailures)
{
    const struct
    {
        const char* path;
        int status;
        const char* origin;
    } cases[] = {
        {"^/create-test-user/", 503, nullptr},
        {"^/create-test-user/", 401, "MTD Create Test User"},
        {"^/create-test-user/", 201, "MTD Create Test User"}, // a body that cannot be read
        {"^/test/fraud-prevention-headers/", 503, nullptr},
        {"^/test/fraud-prevention-headers/", 401, "MTD Validate Fraud Headers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + std::to_string(c.status));
        TestSandboxService().ClearOverrides();
        prompts.prompts.clear();
        // "created" is not JSON, so a 201 carrying it cannot be read.
        AnswerAtHmrc(c.path, c.status, c.status == 201 ? "created" : R"({"code":"CHOSEN"})");
        // The call is chosen by whether the path names create-test-user.
        const bool ok = std::string(c.path).find("create") != std::string::npos
                            ? static_cast<bool>(Reported(CreateTestUser(TestSession())))
                            : static_cast<bool>(Reported(ValidateFraudHeaders(
                                  TestSession(), TFraudPreventionSources::system(TestSession().Settings()))));
        EXPECT_FALSE(ok);
        ASSERT_EQ(prompts.prompts.size(), 1);
        // No origin means the Service Unavailable box, which is checked by its caption only.
        if (!c.origin) {
            EXPECT_EQ(prompts.prompts[0].caption, QStringLiteral(" Service Unavailable"));
            continue;
        }
        const QList<TUnhandledError> windows = ErrorWindowsShown(prompts);
        ASSERT_EQ(windows.size(), 1);
        EXPECT_EQ(windows[0].statusCode, c.status);
        EXPECT_EQ(windows[0].calledFrom, QString::fromLatin1(c.origin));
    }
}

} // namespace
