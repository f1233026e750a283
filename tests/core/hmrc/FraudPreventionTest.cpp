/*
 * Tests the fraud-prevention headers sent with HMRC requests. It covers the pure formatters that
 * encode each header's value, the system probes for addresses, MAC addresses, user name and OS
 * release, and FraudPreventionHeaders, which draws every value from a TFraudPreventionSources of
 * callables. Swapping single callables in FixedSources gives known headers, and lets a test throw
 * from one source to see which headers survive. The system tests compare the probes with
 * getifaddrs and the environment, and one test also checks the device identifier kept in settings.
 */
#include "hmrc/FraudPrevention.h"

#include "app/Global.h"
#include "app/IniAccess.h"
#include "app/Settings.h"
#include "net/RestClient.h"
#include "platform/UserName.h"
#include "support/TestEnvironment.h"

#include <QRegularExpression>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

namespace {

struct TTextCase
{
    const char* input;
    const char* expected;
};

TEST(FraudPrevention, PercentEncodeKeepsOnlyLettersDigitsHyphenFullStopUnderscore)
{
    // Only A-Z, a-z, 0-9, '-', '.' and '_' pass through. Every other byte of the UTF-8 form
    // becomes %XX in upper-case hex, so the two bytes of 'é' become %C3%A9 and '%' itself becomes
    // %25.
    const TTextCase cases[] = {
        {"", ""},
        {"AZaz09-._", "AZaz09-._"},
        {"John Smith", "John%20Smith"},
        {"a+b@example.com", "a%2Bb%40example.com"},
        {"100%~", "100%25%7E"},
        {"ea:43:1a:5d:21:45", "ea%3A43%3A1a%3A5d%3A21%3A45"},
        {"caf\xc3\xa9 \xe2\x82\xac", "caf%C3%A9%20%E2%82%AC"},
        {"a/b?c=d&e", "a%2Fb%3Fc%3Dd%26e"},
    };
    for (const TTextCase& c : cases)
        EXPECT_EQ(PercentEncode(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(FraudPrevention, IsPublicIPv4)
{
    const struct
    {
        const char* address;
        bool isPublic;
    } cases[] = {
        {"81.2.69.160", true}, {"8.8.8.8", true},       {"172.15.0.1", true},      {"172.32.0.1", true},
        {"192.169.0.1", true}, {"169.253.1.1", true},   {"223.255.255.255", true}, {"0.0.0.0", true},
        {"10.0.0.5", false},   {"172.16.0.1", false},   {"172.31.255.255", false}, {"192.168.1.20", false},
        {"127.0.0.1", false},  {"169.254.10.1", false}, {"224.0.0.1", false},      {"255.255.255.255", false},
        {"256.1.1.1", false},  {"1.2.3", false},        {"1.2.3.4.5", false},      {"1..3.4", false},
        {"-1.2.3.4", false},   {"+1.2.3.4", false},     {"1.2.3.4 ", false},       {"fe80::1", false},
        {"", false},           {"a.b.c.d", false},      {"1.2.3.0x4", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPublicIPv4(QString::fromLatin1(c.address)), c.isPublic) << c.address;
}

TEST(FraudPrevention, LocalIPsLeaveOutPublicAndEmptyAddressesAndKeepOrder)
{
    EXPECT_EQ(LocalIPsValue({QStringLiteral("81.2.69.160"), QStringLiteral("8.8.4.4")}), QString());
    EXPECT_EQ(LocalIPsValue({}), QString());
    EXPECT_EQ(LocalIPsValue({QStringLiteral("10.0.0.5"), QStringLiteral("81.2.69.160"), QString(),
                             QStringLiteral("192.168.1.20"), QStringLiteral("172.15.0.1"),
                             QStringLiteral("172.16.0.1"), QStringLiteral("fe80::1")}),
              QStringLiteral("10.0.0.5,192.168.1.20,172.16.0.1,fe80%3A%3A1"));
}

TEST(FraudPrevention, MacAddressesAreEncodedAndEmptyOnesDropped)
{
    // Empty entries are dropped, so a list of only empties gives an empty value rather than stray
    // commas.
    EXPECT_EQ(MacAddressesValue({QString(), QStringLiteral("ea:43:1a:5d:21:45"), QString(),
                                 QStringLiteral("02:42:ac:11:00:02")}),
              QStringLiteral("ea%3A43%3A1a%3A5d%3A21%3A45,02%3A42%3Aac%3A11%3A00%3A02"));
    EXPECT_EQ(MacAddressesValue({QString()}), QString());
}

TEST(FraudPrevention, ScreensSkipUnusableMonitors)
{
    // Each monitor becomes width, height, scaling factor with two decimals and colour depth joined
    // by '&', and the monitors are joined by commas.
    const TScreenFacts scaled{1536, 864, 1.25, 32};
    EXPECT_EQ(ScreensValue({scaled, scaled}),
              QStringLiteral("width=1536&height=864&scaling-factor=1.25&colour-depth=32,"
                             "width=1536&height=864&scaling-factor=1.25&colour-depth=32"));
    // A zero width, height or colour depth rules a monitor out, and so do the scaling factors 0
    // and 0.004. Only the 1280x1024 monitor remains.
    EXPECT_EQ(ScreensValue({{0, 864, 1, 32},
                            {1536, 0, 1, 32},
                            {1920, 1080, 0, 24},
                            {1920, 1080, 0.004, 24},
                            {1920, 1080, 1, 0},
                            {1280, 1024, 1.5, 24}}),
              QStringLiteral("width=1280&height=1024&scaling-factor=1.50&colour-depth=24"));
    EXPECT_EQ(ScreensValue({}), QString());
    EXPECT_EQ(ScalingFactorText(1.0), QStringLiteral("1.00"));
    EXPECT_EQ(ScalingFactorText(1.75), QStringLiteral("1.75"));
}

TEST(FraudPrevention, TimezoneAndTimestamp)
{
    // Offsets are seconds east of UTC, shown as sign, hours and minutes. -12600 s is 3 h 30 min
    // west, so UTC-03:30; -1800 keeps its minus sign even though the hours are 00.
    const struct
    {
        int offset;
        const char* text;
    } zones[] = {{3600, "UTC+01:00"},  {0, "UTC+00:00"},      {-12600, "UTC-03:30"},
                 {20700, "UTC+05:45"}, {-36000, "UTC-10:00"}, {-1800, "UTC-00:30"}};
    for (const auto& zone : zones)
        EXPECT_EQ(TimezoneValue(zone.offset), QString::fromLatin1(zone.text)) << zone.offset;

    // Summer time one hour ahead of UTC.
    const QDateTime summer(QDate(2024, 6, 5), QTime(10, 15, 30, 250), Qt::OffsetFromUTC, 3600);
    // The time is converted to UTC with milliseconds kept: 10:15:30.250 at UTC+1 becomes
    // 09:15:30.250Z.
    EXPECT_EQ(TimestampValue(summer), QStringLiteral("2024-06-05T09:15:30.250Z"));
    // Crossing midnight moves the date back too, and 2024 is a leap year, so 1 March 00:07 at
    // UTC+1 becomes 29 February 23:07. The 45 ms are padded to .045.
    const QDateTime midnight(QDate(2024, 3, 1), QTime(0, 7, 2, 45), Qt::OffsetFromUTC, 3600);
    EXPECT_EQ(TimestampValue(midnight), QStringLiteral("2024-02-29T23:07:02.045Z"));
}

TEST(FraudPrevention, UserAgentUserIDsWindowAndVendor)
{
    // Each part is percent-encoded before joining, so '/' in the OS family becomes %2F and spaces
    // become %20, while the full stop in the manufacturer stays.
    EXPECT_EQ(UserAgentValue(QStringLiteral("Debian GNU/Linux"), QStringLiteral("12"),
                             QStringLiteral("Dell Inc."), QStringLiteral("XPS 13")),
              QStringLiteral("os-family=Debian%20GNU%2FLinux&os-version=12&device-manufacturer=Dell%20Inc.&"
                             "device-model=XPS%2013"));
    EXPECT_EQ(UserIDsValue(QStringLiteral("John Smith"), QStringLiteral("a+b@example.com")),
              QStringLiteral("os=John%20Smith&my-application=a%2Bb%40example.com"));
    // With no OS user the key is still sent as "os=", and AnonymousAccountEmail is encoded like
    // any other address.
    EXPECT_EQ(UserIDsValue(QString(), AnonymousAccountEmail),
              QStringLiteral("os=&my-application=anonymous%40quillon.info"));
    EXPECT_EQ(WindowSizeValue(QSize(1024, 768)), QStringLiteral("width=1024&height=768"));
    EXPECT_EQ(VendorVersionValue(ProductName, QStringLiteral("3.3.10.0")),
              QStringLiteral("Quillon=3.3.10.0"));
}

// Every source returns a fixed value, so the output of FraudPreventionHeaders is fully known.
// Tests replace single members to vary one input.
TFraudPreventionSources FixedSources()
{
    TFraudPreventionSources s;
    s.deviceId = [] { return QStringLiteral("0123456789ABCDEF0123456789ABCDEF"); };
    s.ipAddresses = [] { return QStringList{QStringLiteral("192.168.1.20"), QStringLiteral("81.2.69.160")}; };
    s.macAddresses = [] { return QStringList{QStringLiteral("ea:43:1a:5d:21:45")}; };
    // The offset is 0, so the timezone header reads UTC+00:00 and the timestamp needs no shift.
    s.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2, 45), Qt::OffsetFromUTC, 0); };
    s.screens = [] { return QList<TScreenFacts>{{1920, 1080, 1, 24}}; };
    s.os = [] {
        TOSInfo os;
        os.name = QStringLiteral("Debian GNU/Linux");
        os.version = QStringLiteral("12");
        return os;
    };
    s.manufacturerAndModel = [](QString& manufacturer, QString& model) {
        manufacturer = QStringLiteral("ACME");
        model = QStringLiteral("Box 1");
    };
    s.osUser = [] { return QStringLiteral("jo"); };
    s.accountEmail = [] { return QStringLiteral("jo@example.com"); };
    s.windowSize = [] { return QSize(800, 600); };
    s.version = [] { return QStringLiteral("3.3.10.0"); };
    return s;
}

TEST(FraudPrevention, LocalIPsAreTheAddressesOfTheInterfacesThatAreUp)
{
    const QByteArray mac = QByteArray::fromHex("ea431a5d2145");
    // A link's fields are index, interface flags, hardware address and IPv4 addresses. The
    // expected list keeps links with IFF_UP, running or not and whatever their hardware address.
    // It skips the loopback link and link 3, whose flags lack IFF_UP, and keeps each link's
    // addresses in order.
    const QList<TNetworkLink> links = {
        {1, IFF_UP | IFF_RUNNING | IFF_LOOPBACK, QByteArray(6, '\0'), {QStringLiteral("127.0.0.1")}},
        {2, IFF_UP | IFF_RUNNING, mac, {QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.5")}},
        {3, 0, mac, {QStringLiteral("172.16.0.9")}},
        {4, IFF_UP, {}, {QStringLiteral("81.2.69.160")}},
        {5, IFF_UP | IFF_RUNNING, mac, {}},
        {6, IFF_UP | IFF_RUNNING, mac, {QStringLiteral("172.17.0.1")}},
    };
    EXPECT_EQ(InterfaceIPv4Addresses(links),
              (QStringList{QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.5"),
                           QStringLiteral("81.2.69.160"), QStringLiteral("172.17.0.1")}));

    TFraudPreventionSources sources = FixedSources();
    sources.ipAddresses = [&links] { return InterfaceIPv4Addresses(links); };
    const TFraudPreventionHeaders headers = FraudPreventionHeaders(sources);
    ASSERT_GE(headers.size(), 3);
    EXPECT_EQ(headers.at(2), qMakePair(QStringLiteral("Gov-Client-Local-IPs"),
                                       QStringLiteral("192.168.1.20,10.0.0.5,172.17.0.1")));
}

TEST(FraudPrevention, LocalIPsAgreeWithTheSystemInterfaceList)
{
    // The IPv4 entries of getifaddrs(): interfaces that are up, loopback left out, in index order.
    QStringList expected;
    // Builds the expected list straight from the kernel's interface list, with the rules the test
    // expects of the system source: IPv4 only, up, not loopback.
    ifaddrs* list = nullptr;
    ASSERT_EQ(::getifaddrs(&list), 0);
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP) ||
            (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        // inet_ntop renders the binary address as dotted text; a null result fails the test before
        // any comparison.
        ASSERT_TRUE(::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr,
                                text, sizeof(text)));
        expected.append(QString::fromLatin1(text));
    }
    ::freeifaddrs(list);
    // The system source is expected to produce exactly this list, order included.
    EXPECT_EQ(TFraudPreventionSources::system(TestSession().Settings()).ipAddresses(), expected);
}

// The operating-system user: USERNAME, else USER, else the logon name, never empty, since HMRC
// refuses a Gov-Client-User-IDs without "os".
TEST(FraudPrevention, OsUserFromTheEnvironmentElseTheLogonName)
{
    // The current values are saved, with null meaning unset, so they can be put back after the
    // cases change them.
    const QByteArray username = qgetenv("USERNAME");
    const QByteArray user = qgetenv("USER");
    struct TCase
    {
        const char* username;
        const char* user;
        QString expected;
    };
    // An empty USERNAME counts as absent and falls through to USER; with both unset, the logon
    // name is expected.
    const TCase cases[] = {
        {"ann", "bob", QStringLiteral("ann")},
        {"", "bob", QStringLiteral("bob")},
        {nullptr, nullptr, GetWindowsUserName()},
    };
    for (const TCase& c : cases) {
        // A null pointer in a case removes the variable rather than setting it to empty.
        c.username ? qputenv("USERNAME", c.username) : qunsetenv("USERNAME");
        c.user ? qputenv("USER", c.user) : qunsetenv("USER");
        EXPECT_EQ(EnvironmentUserName(), c.expected) << (c.username ? c.username : "(unset)");
    }
    EXPECT_FALSE(GetWindowsUserName().isEmpty());
    // Restores each variable, unsetting it again if it was absent at the start, so later tests see
    // the starting environment.
    username.isNull() ? qunsetenv("USERNAME") : qputenv("USERNAME", username);
    user.isNull() ? qunsetenv("USER") : qputenv("USER", user);
}

TEST(FraudPrevention, AllTwelveHeadersInOrder)
{
    const TFraudPreventionHeaders expected = {
        {QStringLiteral("Gov-Client-Connection-Method"), QStringLiteral("DESKTOP_APP_DIRECT")},
        {QStringLiteral("Gov-Client-Device-ID"), QStringLiteral("01234567-89ab-cdef-0123-456789abcdef")},
        {QStringLiteral("Gov-Client-Local-IPs"), QStringLiteral("192.168.1.20")},
        {QStringLiteral("Gov-Client-Local-IPs-Timestamp"), QStringLiteral("2024-03-05T09:07:02.045Z")},
        {QStringLiteral("Gov-Client-MAC-Addresses"), QStringLiteral("ea%3A43%3A1a%3A5d%3A21%3A45")},
        {QStringLiteral("Gov-Client-Screens"),
         QStringLiteral("width=1920&height=1080&scaling-factor=1.00&colour-depth=24")},
        {QStringLiteral("Gov-Client-Timezone"), QStringLiteral("UTC+00:00")},
        {QStringLiteral("Gov-Client-User-Agent"),
         QStringLiteral(
             "os-family=Debian%20GNU%2FLinux&os-version=12&device-manufacturer=ACME&device-model=Box%201")},
        {QStringLiteral("Gov-Client-User-IDs"), QStringLiteral("os=jo&my-application=jo%40example.com")},
        {QStringLiteral("Gov-Client-Window-Size"), QStringLiteral("width=800&height=600")},
        {QStringLiteral("Gov-Vendor-Product-Name"), QStringLiteral("Quillon")},
        {QStringLiteral("Gov-Vendor-Version"), QStringLiteral("Quillon=3.3.10.0")},
    };
    EXPECT_EQ(FraudPreventionHeaders(FixedSources()), expected);

    // Added as headers that are sent exactly as built.
    TRESTClient client;
    TRESTResponse response;
    TRESTRequest request(client, response);
    AddFraudPreventionHeaders(request, FixedSources());
    // Each header becomes one HttpHeader parameter with doNotEncode set. The values are already
    // percent-encoded, and encoding them again would turn each %XX into %25XX.
    ASSERT_EQ(request.params().size(), 12);
    for (qsizetype i = 0; i < 12; ++i) {
        EXPECT_EQ(request.params().at(i).name, expected.at(i).first);
        EXPECT_EQ(request.params().at(i).value, expected.at(i).second);
        EXPECT_EQ(request.params().at(i).kind, TRESTParameterKind::HttpHeader);
        EXPECT_TRUE(request.params().at(i).doNotEncode);
    }
}

TEST(FraudPrevention, FailuresEndTheGatheringOrDropOnlyTheUserAgent)
{
    // A throwing device-ID source ends the gathering after the first header, so only the
    // connection method is sent.
    TFraudPreventionSources noDevice = FixedSources();
    noDevice.deviceId = []() -> QString { throw std::runtime_error("DeviceId not found."); };
    const TFraudPreventionHeaders onlyMethod = FraudPreventionHeaders(noDevice);
    ASSERT_EQ(onlyMethod.size(), 1);
    EXPECT_EQ(onlyMethod.at(0).first, QStringLiteral("Gov-Client-Connection-Method"));

    TFraudPreventionSources noOs = FixedSources();
    // A throwing OS source drops only User-Agent, and the later headers move up one place, so
    // User-IDs goes from index 8 to 7.
    noOs.os = []() -> TOSInfo { throw std::runtime_error("no os"); };
    const TFraudPreventionHeaders withoutAgent = FraudPreventionHeaders(noOs);
    ASSERT_EQ(withoutAgent.size(), 11);
    for (const auto& header : withoutAgent)
        EXPECT_NE(header.first, QStringLiteral("Gov-Client-User-Agent"));
    EXPECT_EQ(withoutAgent.at(7).first, QStringLiteral("Gov-Client-User-IDs"));

    TFraudPreventionSources noScreens = FixedSources();
    noScreens.screens = []() -> QList<TScreenFacts> { throw std::runtime_error("no screens"); };
    // A throwing screen source ends the gathering after the five headers that come before Screens.
    EXPECT_EQ(FraudPreventionHeaders(noScreens).size(), 5);
}

TEST(FraudPrevention, GatheredFromThisMachine)
{
    FreshDataFolder();
    // A USERNAME with a space checks that the OS user in User-IDs is percent-encoded, with the
    // space as %20.
    qputenv("USERNAME", "Jo Bloggs");
    const TFraudPreventionHeaders headers =
        FraudPreventionHeaders(TFraudPreventionSources::system(TestSession().Settings()));
    ASSERT_EQ(headers.size(), 12);
    // Sent as a UUID; the settings file keeps the 32 digits it always held.
    const QString stored = TestSession().Settings().ReadSetting(TSettingKey::DeviceId);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(stored).hasMatch())
        << stored.toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
            .match(headers.at(1).second)
            .hasMatch())
        << headers.at(1).second.toStdString();
    // Removing the hyphens and upper-casing the header must give back the stored 32 digits
    // exactly.
    EXPECT_EQ(QString(headers.at(1).second).remove(QLatin1Char('-')).toUpper(), stored);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"))
                    .match(headers.at(3).second)
                    .hasMatch());
    EXPECT_TRUE(headers.at(6).second.startsWith(QStringLiteral("UTC")));
    EXPECT_TRUE(headers.at(7).second.startsWith(QStringLiteral("os-family=")));
    // Without a display there are no monitors and no main window.
    EXPECT_EQ(headers.at(5).second, QString());
    EXPECT_EQ(headers.at(9).second, QStringLiteral("width=0&height=0"));
    EXPECT_EQ(headers.at(8).second, QStringLiteral("os=Jo%20Bloggs&my-application=anonymous%40quillon.info"));
    // Whatever this machine's interfaces are, no address in Local-IPs may be public.
    for (const QString& ip : headers.at(2).second.split(QLatin1Char(','), Qt::SkipEmptyParts))
        EXPECT_FALSE(IsPublicIPv4(ip)) << ip.toStdString();

    // With an email in settings, my-application becomes that address as written, capitals kept.
    // With USERNAME removed, the OS user falls back as EnvironmentUserName does.
    TestSession().Settings().WriteSetting(TSettingKey::Email, QStringLiteral("Jo@Example.com"));
    qunsetenv("USERNAME");
    const TFraudPreventionHeaders again =
        FraudPreventionHeaders(TFraudPreventionSources::system(TestSession().Settings()));
    ASSERT_EQ(again.size(), 12);
    EXPECT_EQ(again.at(1).second, headers.at(1).second); // the device keeps its identifier
    // Without USERNAME: USER, else the logon name; "os" is never empty.
    EXPECT_FALSE(EnvironmentUserName().isEmpty());
    EXPECT_EQ(again.at(8).second, UserIDsValue(EnvironmentUserName(), QStringLiteral("Jo@Example.com")));
}

TEST(FraudPrevention, MacAddressesAgreeWithTheSystemInterfaceList)
{
    // The link-layer entries of getifaddrs(): adapters up and running, in index order.
    QStringList expected;
    ifaddrs* list = nullptr;
    ASSERT_EQ(::getifaddrs(&list), 0);
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || !(entry->ifa_flags & IFF_UP) ||
            !(entry->ifa_flags & IFF_RUNNING))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // The address length comes from sll_halen, capped at the size of sll_addr so a larger
        // length cannot read past the array.
        const QByteArray bytes(reinterpret_cast<const char*>(link->sll_addr),
                               std::min<int>(link->sll_halen, sizeof(link->sll_addr)));
        // A zero-length address is skipped. An all-zero one is kept as an empty entry. Any other
        // becomes colon-separated lower-case hex.
        if (!bytes.isEmpty())
            expected.append(bytes.count('\0') == bytes.size() ? QString()
                                                              : QString::fromLatin1(bytes.toHex(':')));
    }
    ::freeifaddrs(list);
    EXPECT_EQ(OperationalMacAddresses(), expected);
    EXPECT_FALSE(expected.isEmpty()) << "at least the loopback adapter";
}

TEST(FraudPrevention, OsReleaseValues)
{
    // Values may be bare, double-quoted or single-quoted. Quotes are removed and backslash escapes
    // inside double quotes are undone. ID gives an empty string although it appears inside
    // VERSION_ID and QUOTED, so keys must match whole.
    const QString text = QStringLiteral("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME='Debian'\n"
                                        "VERSION_ID=12\nQUOTED=\"a \\\"b\\\"\"\n");
    EXPECT_EQ(OsReleaseValue(text, QStringLiteral("PRETTY_NAME")),
              QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(OsReleaseValue(text, QStringLiteral("NAME")), QStringLiteral("Debian"));
    EXPECT_EQ(OsReleaseValue(text, QStringLiteral("VERSION_ID")), QStringLiteral("12"));
    EXPECT_EQ(OsReleaseValue(text, QStringLiteral("QUOTED")), QStringLiteral("a \"b\""));
    EXPECT_EQ(OsReleaseValue(text, QStringLiteral("ID")), QString());
}

} // namespace
