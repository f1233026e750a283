#include "app/Config.h"

#include "app/Scramble.h"
#include "support/TestEnvironment.h"

#include <QUrl>
#include <gtest/gtest.h>

TEST(Scramble, RoundTripKeepsLengthAndHidesText)
{
    const QStringList texts = {QString(), QStringLiteral("https://api.service.hmrc.gov.uk"),
                               QStringLiteral("user|pa55 word|proxy.local|8080"),
                               QStringLiteral("£ Zoë \t\r\n~ ")};
    for (const QString& text : texts) {
        const QString scrambled = Scramble(text);
        EXPECT_EQ(scrambled.size(), text.size());
        EXPECT_EQ(Unscramble(scrambled), text);
        if (text.size() > 8) {
            EXPECT_NE(scrambled, text);
        }
    }
}

TEST(Config, BuiltInAddressesAreHttpsAndPathsAbsolute)
{
    TestSession().Config().Reload();
    for (const TConfigKey key : {TConfigKey::HmrcProductionUrl, TConfigKey::HmrcSandboxUrl,
                                 TConfigKey::RelayUrl, TConfigKey::VendorSiteUrl}) {
        const QUrl url(TestSession().Config().Value(key));
        EXPECT_TRUE(url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
            << qPrintable(ConfigName(key));
    }
    for (const TConfigKey key :
         {TConfigKey::RelayPath, TConfigKey::VendorQueryService, TConfigKey::VendorQueryReceipt,
          TConfigKey::VendorServerDate, TConfigKey::VendorErrorReport, TConfigKey::VendorSubmitReceipt,
          TConfigKey::VendorAccount})
        EXPECT_TRUE(TestSession().Config().Value(key).startsWith(QLatin1Char('/')))
            << qPrintable(ConfigName(key));
    EXPECT_EQ(TestSession().Config().Value(TConfigKey::SandboxSwitch), QStringLiteral("sandbox"));
    for (const TConfigKey key :
         {TConfigKey::HmrcClientId, TConfigKey::HmrcClientSecret, TConfigKey::SandboxClientId,
          TConfigKey::SandboxClientSecret, TConfigKey::SandboxApplicationToken})
        EXPECT_TRUE(TestSession().Config().Value(key).isEmpty())
            << "secrets are never built in: " << qPrintable(ConfigName(key));
}

TEST(Config, TheFileOverridesBuiltInValues)
{
    const TTestConfig config(
        "[HMRC]\nSandboxUrl=https://127.0.0.1:4443\nClientSecret=s3cret\n[TLS]\nCABundle=/tmp/ca.pem\n");
    EXPECT_EQ(TestSession().Config().Value(TConfigKey::HmrcSandboxUrl),
              QStringLiteral("https://127.0.0.1:4443"));
    EXPECT_EQ(TestSession().Config().Value(TConfigKey::HmrcClientSecret), QStringLiteral("s3cret"));
    EXPECT_EQ(TestSession().Config().Value(TConfigKey::CaBundle), QStringLiteral("/tmp/ca.pem"));
    EXPECT_EQ(TestSession().Config().Value(TConfigKey::HmrcProductionUrl),
              QStringLiteral("https://api.service.hmrc.gov.uk"));
}
