#include "Config.h"

#include "Scramble.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <optional>

namespace {

struct TConfigEntry
{
    TConfigKey key;
    const char* section;
    const char* name;
    const char16_t* scrambled;
};

// Built-in values, scrambled (see Scramble.h).
const TConfigEntry kEntries[] = {
    {TConfigKey::HmrcProductionUrl, "HMRC", "ProductionUrl", uR"q(Z2T3=.h.|c"+mnIr1M2afQ{)+*vzAVq)q"},
    {TConfigKey::HmrcSandboxUrl, "HMRC", "SandboxUrl", uR"q(Z2T3=.h.0X,q'jGeU]2FtMl+++tvvnmAjdSs)q"},
    {TConfigKey::HmrcClientId, "HMRC", "ClientId", uR"q()q"},
    {TConfigKey::HmrcClientSecret, "HMRC", "ClientSecret", uR"q()q"},
    {TConfigKey::SandboxClientId, "HMRC", "SandboxClientId", uR"q()q"},
    {TConfigKey::SandboxClientSecret, "HMRC", "SandboxClientSecret", uR"q()q"},
    {TConfigKey::SandboxApplicationToken, "HMRC", "SandboxApplicationToken", uR"q()q"},
    {TConfigKey::RelayUrl, "Relay", "Url", uR"q(Z2T3=.h..X%^s7Hq1V9Clqr4c2)q"},
    {TConfigKey::RelayPath, "Relay", "Path", uR"q(!0E/+mhl0W)q"},
    {TConfigKey::VendorSiteUrl, "Vendor", "SiteUrl", uR"q(Z2T3=.h.3j0+k~@h4Y;agRo5)q"},
    {TConfigKey::VendorQueryService, "Vendor", "QueryServicePath", uR"q(!+T'Xg?q2\{b)q"},
    {TConfigKey::VendorQueryReceipt, "Vendor", "QueryReceiptPath", uR"q(!+T'Xf?b!\)qm)q"},
    {TConfigKey::VendorServerDate, "Vendor", "ServerDatePath", uR"q(!+T'XgPc|g})q"},
    {TConfigKey::VendorErrorReport, "Vendor", "ErrorReportPath", uR"q(!+T'XYLq.c-)q"},
    {TConfigKey::VendorSubmitReceipt, "Vendor", "SubmitReceiptPath", uR"q(!+T'XULb$\/b)q"},
    {TConfigKey::VendorAccount, "Vendor", "AccountPath", uR"q(!+T'XU=b+h'q)q"},
    {TConfigKey::SandboxSwitch, "Program", "SandboxSwitch", uR"q(e~N',cR)q"},
    {TConfigKey::CaBundle, "TLS", "CABundle", uR"q()q"},
    {TConfigKey::AuthorisationPageUrl, "HMRC", "AuthorisationPageUrl", uR"q()q"},
    {TConfigKey::LoopbackRedirectUri, "HMRC", "LoopbackRedirectUri", uR"q()q"},
    {TConfigKey::HmrcAssist, "HMRC", "Assist", uR"q()q"},
};

const TConfigEntry& Entry(TConfigKey key)
{
    for (const TConfigEntry& entry : kEntries) {
        if (entry.key == key)
            return entry;
    }
    Q_UNREACHABLE();
}

} // namespace

QString ConfigFilePath()
{
    QString fromEnvironment = qEnvironmentVariable("QUILLON_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (QCoreApplication::instance()) {
        QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/Quillon.conf");
        if (QFileInfo::exists(beside))
            return beside;
    }
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/Quillon/Quillon.conf");
    return QFileInfo::exists(user) ? user : QString();
}

TConfig::TConfig(const QString& APath)
{
    Reload(APath);
}

void TConfig::Reload(const QString& APath)
{
    FPath = APath;
    FFile = TIniFile();
    if (!FPath.isEmpty())
        FFile.load(FPath);
}

QString ConfigSection(TConfigKey key)
{
    return QString::fromLatin1(Entry(key).section);
}

QString ConfigName(TConfigKey key)
{
    return QString::fromLatin1(Entry(key).name);
}

QString TConfig::Value(TConfigKey key) const
{
    const TConfigEntry& entry = Entry(key);
    if (const std::optional<QString> value = FFile.value(ConfigSection(key), ConfigName(key)))
        return *value;
    return Unscramble(QString::fromUtf16(entry.scrambled));
}
