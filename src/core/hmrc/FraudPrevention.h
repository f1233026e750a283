#pragma once

#include "app/Settings.h"
#include "platform/DisplayFacts.h"
#include "platform/NetworkLinks.h"
#include "platform/OsInfo.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TRESTRequest;

// HMRC's fraud-prevention headers: what every MTD request tells about the device, its user and the
// software. Gathered afresh for every request.

// The UTF-8 bytes of the text, with everything but ASCII letters, digits, "-", "." and "_" written
// as "%" and two upper-case hexadecimal digits.
QString PercentEncode(const QString& text);

// True for a dotted IPv4 address outside the private, loopback, link-local and multicast ranges.
bool IsPublicIPv4(const QString& text);

// Header values from gathered facts.
// The stored 32 hexadecimal digits as HMRC's rules want a device id: a UUID, 8-4-4-4-12, lower
// case. Anything else is sent as stored.
QString DeviceIdValue(const QString& storedId);
QString LocalIPsValue(const QStringList& addresses);     // public IPv4 and empty entries left out
QString MacAddressesValue(const QStringList& addresses); // empty entries left out
QString TimestampValue(const QDateTime& moment);         // UTC, "yyyy-MM-ddThh:nn:ss.zzzZ"
QString ScalingFactorText(double factor);                // two decimals, "." separator
QString ScreensValue(const QList<TScreenFacts>& screens);
QString TimezoneValue(int offsetSeconds); // "UTC+01:00"
QString UserAgentValue(const QString& osName, const QString& osVersion, const QString& manufacturer,
                       const QString& model);
QString UserIDsValue(const QString& osUser, const QString& accountEmail);
QString WindowSizeValue(const QSize& size);
QString VendorVersionValue(const QString& productName, const QString& version);

// Facts of this machine.
// The IPv4 and then the IPv6 addresses of each interface that is up, in interface order, loopback
// left out: what Windows answers for a lookup of the machine's own name (on Linux that lookup gives
// 127.0.1.1), and what HMRC asks for (all local IPv4 and IPv6 addresses).
QStringList InterfaceAddresses(const QList<TNetworkLink>& links);
// One entry per network adapter that is up and running, in order: its hardware address in lower
// case, or an empty entry when it has none.
QStringList OperationalMacAddresses();
// The user's logon name as the environment gives it ("USERNAME", else "USER"); empty when neither.
QString EnvironmentUserName();
// The vendor account e-mail from the settings, else the anonymous address.
QString AccountEmailOrAnonymous(const TSettings& ASettings);

inline const QString ProductName = QStringLiteral("Quillon");
inline const QString AnonymousAccountEmail = QStringLiteral("anonymous@quillon.info");

// Where the gathering takes its facts from; tests put fixed facts in their place.
struct TFraudPreventionSources
{
    std::function<QString()> deviceId;
    std::function<QStringList()> ipAddresses;
    std::function<QStringList()> macAddresses;
    std::function<QDateTime()> now; // local time, with its offset from UTC
    std::function<QList<TScreenFacts>()> screens;
    std::function<TOSInfo()> os;
    std::function<void(QString&, QString&)> manufacturerAndModel;
    std::function<QString()> osUser;
    std::function<QString()> accountEmail;
    std::function<QSize()> windowSize;
    std::function<QString()> version;

    // The facts of this machine and program, the device id and account from the settings file;
    // monitors and window from ADisplay when given, else from the toolkit.
    static TFraudPreventionSources system(const TSettings& ASettings,
                                          const std::shared_ptr<const TDisplayFacts>& ADisplay = nullptr);
};

using TFraudPreventionHeaders = QList<QPair<QString, QString>>;

// The headers in the order they are sent. A failing step ends the gathering silently: the headers
// before it stay. A failure to read the operating-system facts drops the user agent alone.
TFraudPreventionHeaders FraudPreventionHeaders(const TFraudPreventionSources& sources);

// Adds the headers to the request, each sent exactly as built.
void AddFraudPreventionHeaders(TRESTRequest& request, const TFraudPreventionSources& sources);
