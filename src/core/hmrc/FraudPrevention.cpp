/*
 * Builds HMRC's fraud-prevention header values from facts about the device, its user and the
 * software, and adds them to outgoing requests. TFraudPreventionSources holds one function per
 * fact, and system() fills those functions from the machine, the settings and the display.
 * FraudPreventionHeaders calls each function in a fixed order, turns each answer into one header's
 * value with the matching ...Value function, and collects name-value pairs. Free text goes through
 * PercentEncode, so a comma, "&" or "=" inside a value cannot break the list or key=value form of
 * a header. Nothing is cached: every call reads the facts again.
 */
#include "FraudPrevention.h"

#include "app/DeviceId.h"
#include "app/FileVersion.h"
#include "app/Settings.h"
#include "net/RestClient.h"
#include "net/UrlEncoding.h"
#include "platform/UserName.h"

#include <QRegularExpression>
#include <net/if.h>

namespace {

// Walks the list from the last element to the first, dropping what `drop` names and encoding the
// rest; the survivors keep their order.
QString JoinEncoded(const QStringList& items, const std::function<bool(const QString&)>& drop)
{
    // Walking backwards lets removeAt drop an entry without shifting the indices still to be
    // visited; for example {"a", "", "b"} ends as "a,b".
    QStringList kept = items;
    for (qsizetype i = kept.size() - 1; i >= 0; --i) {
        if (kept.at(i).isEmpty() || drop(kept.at(i)))
            kept.removeAt(i);
        else
            kept[i] = PercentEncode(kept.at(i));
    }
    return kept.join(QLatin1Char(','));
}

// Accepts one to three decimal digits only, with no sign or spaces, as a value from 0 to 255;
// leading zeros pass, so "007" reads as 7, while "256" and "1234" fail.
bool ReadOctet(const QString& text, int& value)
{
    if (text.isEmpty() || text.size() > 3)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    value = text.toInt();
    return value <= 255;
}

} // namespace

QString PercentEncode(const QString& text)
{
    // Besides letters and digits, only "-", "." and "_" are kept, so ":" and "%" in an address
    // such as "fe80::1%eth0" come out as "%3A" and "%25".
    return UrlEncode(text, "-._");
}

bool IsPublicIPv4(const QString& text)
{
    // Anything but exactly four dot-separated octets, such as an IPv6 address or "1.2.3", counts
    // as not public, so LocalIPsValue keeps it.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    int octet[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!ReadOctet(parts.at(i), octet[i]))
            return false;
    }
    if (octet[0] == 10 || octet[0] == 127 || octet[0] >= 224)
        return false;
    if (octet[0] == 172 && octet[1] >= 16 && octet[1] <= 31)
        return false;
    if (octet[0] == 192 && octet[1] == 168)
        return false;
    if (octet[0] == 169 && octet[1] == 254)
        return false;
    return true;
}

QString DeviceIdValue(const QString& storedId)
{
    // Only a bare 32-digit hexadecimal string is reshaped: "0123456789ABCDEF0123456789ABCDEF"
    // becomes "01234567-89ab-cdef-0123-456789abcdef". An id that already has dashes fails the
    // match and is returned untouched.
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    if (!digits.match(storedId).hasMatch())
        return storedId;
    const QString lower = storedId.toLower();
    return QStringList{lower.mid(0, 8), lower.mid(8, 4), lower.mid(12, 4), lower.mid(16, 4), lower.mid(20)}
        .join(QLatin1Char('-'));
}

QString LocalIPsValue(const QStringList& addresses)
{
    // Public IPv4 addresses are dropped here, so only private, loopback, link-local and IPv6 ones
    // reach the header.
    return JoinEncoded(addresses, [](const QString& address) { return IsPublicIPv4(address); });
}

QString MacAddressesValue(const QStringList& addresses)
{
    // The predicate drops nothing, but JoinEncoded still removes the empty entries that all-zero
    // adapters give and encodes each ":" in the rest.
    return JoinEncoded(addresses, [](const QString&) { return false; });
}

QString TimestampValue(const QDateTime& moment)
{
    // Converting to UTC first keeps the "Z" suffix true whatever zone now() answered in; "zzz"
    // always gives three digits, so seven milliseconds shows as ".007".
    const QDateTime utc = moment.toUTC();
    return utc.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') +
           utc.time().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString ScalingFactorText(double factor)
{
    // The factor is rounded through float to two fixed decimals; QString::number ignores the
    // locale, so the separator is always ".". For example 1.25 gives "1.25" and 0.004 gives
    // "0.00".
    return QString::number(static_cast<float>(factor), 'f', 2);
}

QString ScreensValue(const QList<TScreenFacts>& screens)
{
    QStringList entries;
    for (const TScreenFacts& screen : screens) {
        // A screen with no width or height is left out entirely rather than sent with zeros.
        if (screen.width < 1 || screen.height < 1)
            continue;
        const QString factor = ScalingFactorText(screen.scalingFactor);
        // The check reads back the rounded text, so a factor that rounds to "0.00", like 0.004,
        // drops the screen just as a zero or negative factor does; NaN also fails the "> 0" test.
        if (!(factor.toDouble() > 0) || screen.colourDepth <= 0)
            continue;
        entries.append(QStringLiteral("width=%1&height=%2&scaling-factor=%3&colour-depth=%4")
                           .arg(screen.width)
                           .arg(screen.height)
                           .arg(factor)
                           .arg(screen.colourDepth));
    }
    // Screens are separated by "," and their fields by "&"; an empty list, or one where every
    // screen was dropped, gives an empty value.
    return entries.join(QLatin1Char(','));
}

QString TimezoneValue(int offsetSeconds)
{
    // The sign follows the whole offset, so half-hour offsets west of UTC keep their minus.
    const int magnitude = std::abs(offsetSeconds);
    // Example: offsetSeconds -12600 gives magnitude 12600, hours 3 and minutes 30, so "UTC-03:30";
    // 0 gives "UTC+00:00". Leftover seconds below a minute are dropped.
    return QStringLiteral("UTC%1%2:%3")
        .arg(offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
        .arg((magnitude % 3600) / 60, 2, 10, QLatin1Char('0'));
}

QString UserAgentValue(const QString& osName, const QString& osVersion, const QString& manufacturer,
                       const QString& model)
{
    // Each part is encoded, so a "&" or "=" inside an operating-system name or device model cannot
    // add a field to the header.
    return QStringLiteral("os-family=%1&os-version=%2&device-manufacturer=%3&device-model=%4")
        .arg(PercentEncode(osName), PercentEncode(osVersion), PercentEncode(manufacturer),
             PercentEncode(model));
}

QString UserIDsValue(const QString& osUser, const QString& accountEmail)
{
    return QStringLiteral("os=%1&my-application=%2").arg(PercentEncode(osUser), PercentEncode(accountEmail));
}

QString WindowSizeValue(const QSize& size)
{
    // Negative sizes, such as the -1 by -1 of an invalid QSize, are sent as zero.
    return QStringLiteral("width=%1&height=%2")
        .arg(std::max(size.width(), 0))
        .arg(std::max(size.height(), 0));
}

QString VendorVersionValue(const QString& productName, const QString& version)
{
    return PercentEncode(productName) + QLatin1Char('=') + PercentEncode(version);
}

QStringList InterfaceAddresses(const QList<TNetworkLink>& links)
{
    QStringList addresses;
    for (const TNetworkLink& link : links) {
        // Only interfaces flagged up are kept, and never loopback ones; within each interface its
        // IPv4 addresses come before its IPv6 ones.
        if ((link.flags & IFF_UP) && !(link.flags & IFF_LOOPBACK))
            addresses << link.ipv4Addresses << link.ipv6Addresses;
    }
    return addresses;
}

QStringList OperationalMacAddresses()
{
    // One entry per adapter that is up and running, in index order.
    QStringList addresses;
    for (const TNetworkLink& link : NetworkLinks()) {
        // An adapter must be up and running and have a hardware address, or it gives no entry at
        // all; an all-zero address still gives an empty entry.
        if (link.hardwareAddress.isEmpty() || !(link.flags & IFF_UP) || !(link.flags & IFF_RUNNING))
            continue;
        // At most the eight bytes of a link-layer socket address.
        const QByteArray bytes = link.hardwareAddress.left(8);
        // An adapter whose hardware address is all zeros (loopback) gives an empty entry.
        addresses.append(bytes.count('\0') == bytes.size() ? QString()
                                                           : QString::fromLatin1(bytes.toHex(':')));
    }
    return addresses;
}

QString EnvironmentUserName()
{
    // A program started by a service manager or with a scrubbed environment may have neither
    // variable; HMRC refuses an empty "os=", so the logon name stands in.
    for (const char* variable : {"USERNAME", "USER"}) {
        // USERNAME is tried first, then USER, and the first non-empty value wins.
        QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return GetWindowsUserName();
}

QString AccountEmailOrAnonymous(const TSettings& ASettings)
{
    const QString email = ASettings.ReadSetting(TSettingKey::Email);
    // An empty stored e-mail, not just a missing one, gives the anonymous address.
    return email.isEmpty() ? AnonymousAccountEmail : email;
}

TFraudPreventionSources TFraudPreventionSources::system(const TSettings& ASettings,
                                                        const std::shared_ptr<const TDisplayFacts>& ADisplay)
{
    TFraudPreventionSources sources;
    // The settings are copied in: the sources may be used on another thread than their maker's.
    sources.deviceId = [ASettings] { return GetDeviceId(ASettings); };
    // Each lambda runs only when FraudPreventionHeaders calls it, so addresses, time and display
    // facts are read per request, not when the sources are made.
    sources.ipAddresses = [] { return InterfaceAddresses(NetworkLinks()); };
    sources.macAddresses = OperationalMacAddresses;
    sources.now = [] { return QDateTime::currentDateTime(); };
    // With no ADisplay, each call makes a fresh DisplayFacts, so screens and window size come from
    // two separate reads.
    sources.screens = [ADisplay] { return (ADisplay ? *ADisplay : DisplayFacts()).screens(); };
    sources.os = ReadOSInfo;
    sources.manufacturerAndModel = GetManufacturerAndModel;
    sources.osUser = EnvironmentUserName;
    sources.accountEmail = [ASettings] { return AccountEmailOrAnonymous(ASettings); };
    sources.windowSize = [ADisplay] { return (ADisplay ? *ADisplay : DisplayFacts()).mainWindowSize(); };
    sources.version = [] { return GetFileVersion().text(); };
    return sources;
}

TFraudPreventionHeaders FraudPreventionHeaders(const TFraudPreventionSources& sources)
{
    TFraudPreventionHeaders headers;
    // Whatever fails ends the gathering quietly; the request still goes out with what was gathered.
    try {
        headers.append(
            {QStringLiteral("Gov-Client-Connection-Method"), QStringLiteral("DESKTOP_APP_DIRECT")});
        headers.append({QStringLiteral("Gov-Client-Device-ID"), DeviceIdValue(sources.deviceId())});
        headers.append({QStringLiteral("Gov-Client-Local-IPs"), LocalIPsValue(sources.ipAddresses())});
        // The time is read once and serves both the timestamp and the timezone header, so the two
        // describe the same moment.
        const QDateTime now = sources.now();
        headers.append({QStringLiteral("Gov-Client-Local-IPs-Timestamp"), TimestampValue(now)});
        headers.append(
            {QStringLiteral("Gov-Client-MAC-Addresses"), MacAddressesValue(sources.macAddresses())});
        headers.append({QStringLiteral("Gov-Client-Screens"), ScreensValue(sources.screens())});
        headers.append({QStringLiteral("Gov-Client-Timezone"), TimezoneValue(now.offsetFromUtc())});
        // This inner catch keeps a failing operating-system or manufacturer lookup from ending the
        // whole gathering; the headers after the user agent still follow.
        try {
            const TOSInfo os = sources.os();
            QString manufacturer;
            QString model;
            sources.manufacturerAndModel(manufacturer, model);
            headers.append({QStringLiteral("Gov-Client-User-Agent"),
                            UserAgentValue(os.name, os.version, manufacturer, model)});
        } catch (...) {
            // Without the operating-system facts the user agent alone is left out.
        }
        headers.append(
            {QStringLiteral("Gov-Client-User-IDs"), UserIDsValue(sources.osUser(), sources.accountEmail())});
        headers.append({QStringLiteral("Gov-Client-Window-Size"), WindowSizeValue(sources.windowSize())});
        // The product name is a constant, encoded like the other values.
        headers.append({QStringLiteral("Gov-Vendor-Product-Name"), PercentEncode(ProductName)});
        headers.append(
            {QStringLiteral("Gov-Vendor-Version"), VendorVersionValue(ProductName, sources.version())});
    } catch (...) {
    }
    return headers;
}

void AddFraudPreventionHeaders(TRESTRequest& request, const TFraudPreventionSources& sources)
{
    // The headers are built afresh on each call and added in the order FraudPreventionHeaders
    // gives them.
    for (const auto& [name, value] : FraudPreventionHeaders(sources))
        request.addHeader(name, value, true);
}
