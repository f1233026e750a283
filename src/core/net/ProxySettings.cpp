#include "ProxySettings.h"

#include "RestClient.h"
#include "app/IniAccess.h"
#include "app/Messages.h"
#include "app/Prompts.h"
#include "app/Scramble.h"
#include "app/Settings.h"
#include "text/SharedCsv.h"

namespace {

const QChar kSeparator = QLatin1Char('|');

// The stored value last reported as unreadable, so the same value is not reported twice.
QString g_reported;

bool ReadPort(const QString& text, int& port)
{
    bool ok = false;
    port = text.toInt(&ok);
    return ok && port >= 1 && port <= 65535 && !text.startsWith(QLatin1Char('+'));
}

} // namespace

bool EncodeProxySetting(const TProxySettings& settings, QString& stored)
{
    stored.clear();
    for (const QString* value : {&settings.userName, &settings.password, &settings.server, &settings.port}) {
        if (value->contains(kSeparator))
            return false;
    }
    const QString plain =
        QStringList{settings.userName, settings.password, settings.server, settings.port}.join(kSeparator);
    const QString scrambled = Scramble(plain);
    QString hex;
    hex.reserve(scrambled.size() * 2);
    for (const QChar c : scrambled) {
        if (c.unicode() > 0xFF)
            return false;
        hex += QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    }
    stored = hex;
    return true;
}

bool DecodeProxySetting(const QString& stored, TProxySettings& settings)
{
    settings = TProxySettings();
    if (stored.isEmpty())
        return true;
    QString scrambled;
    // Pairs from the first character for as long as a pair starts before the last character.
    for (qsizetype i = 0; i + 1 < stored.size(); i += 2) {
        bool ok = false;
        const QString pair = stored.mid(i, 2);
        const uint code = pair.toUInt(&ok, 16);
        if (!ok || pair.startsWith(QLatin1Char('+')) || pair.startsWith(QLatin1Char('-')))
            return false;
        scrambled += QChar(static_cast<char16_t>(code));
    }
    const QString plain = Unscramble(scrambled);
    if (CsvFieldCount(plain, kSeparator) < 4)
        return false;
    TProxySettings read;
    read.userName = CsvField(0, plain, kSeparator);
    read.password = CsvField(1, plain, kSeparator);
    read.server = CsvField(2, plain, kSeparator);
    read.port = CsvField(3, plain, kSeparator);
    int port = 0;
    if (!read.port.isEmpty() && !ReadPort(read.port, port))
        return false;
    settings = read;
    return true;
}

QString ProxySettingsProblem(const TProxySettings& settings)
{
    QString stored;
    if (!EncodeProxySetting(settings, stored))
        return QStringLiteral("The proxy settings cannot hold the character \"|\" or characters beyond the "
                              "Latin-1 range.");
    int port = 0;
    if (!settings.port.isEmpty() && !ReadPort(settings.port, port))
        return QStringLiteral("The proxy port must be a whole number from 1 to 65535, or empty.");
    return QString();
}

bool SaveProxySettings(const TSettings& AStore, const QString& userName, const QString& password,
                       const QString& server, const QString& port)
{
    const TProxySettings settings{userName, password, server, port};
    const QString problem = ProxySettingsProblem(settings);
    if (!problem.isEmpty()) {
        ShowMessageBox(problem + QStringLiteral("\rThe previous proxy settings stay in force."),
                       TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow(),
                       QStringLiteral(" Proxy"));
        return false;
    }
    QString stored;
    EncodeProxySetting(settings, stored);
    if (!AStore.WriteSetting(TSettingKey::Proxy, stored))
        return false;
    g_reported.clear();
    return true;
}

TProxySettings LoadProxySettings(const TSettings& AStore)
{
    const QString stored = AStore.ReadSetting(TSettingKey::Proxy);
    TProxySettings settings;
    // Told once, and only on the windows' thread; a request on another thread just goes direct.
    if (!DecodeProxySetting(stored, settings) && OnApplicationThread() && stored != g_reported) {
        g_reported = stored;
        ShowMessageBox(
            QStringLiteral("The stored proxy settings cannot be read, so no proxy is used.\rPlease "
                           "enter the proxy settings again (Settings, Proxy)."),
            TMsgKind::Warning, TMsgButtons::Ok, TModalResult::Ok, ActiveWindow(), QStringLiteral(" Proxy"));
    }
    return settings;
}

void ApplyProxySettings(TRESTClient& client, const TSettings& AStore)
{
    const TProxySettings proxy = LoadProxySettings(AStore);
    client.proxyPassword = proxy.password;
    if (!proxy.port.isEmpty())
        client.proxyPort = proxy.port.toInt();
    client.proxyServer = proxy.server;
    client.proxyUsername = proxy.userName;
}
