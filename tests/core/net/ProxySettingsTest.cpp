#include "net/ProxySettings.h"

#include "app/Global.h"
#include "app/IniAccess.h"
#include "app/Settings.h"
#include "net/RestClient.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

QString StoredProxy()
{
    return TestSession().Settings().ReadSetting(TSettingKey::Proxy);
}

TEST(ProxySettings, StoredFormReadsBackExactly)
{
    const TProxySettings cases[] = {
        {QString(), QString(), QString(), QString()},
        {QStringLiteral(" user "), QStringLiteral("p@ss w\xa3rd"), QStringLiteral("proxy.example.test"),
         QStringLiteral("8080")},
        {QStringLiteral("DOMAIN\\jo"), QStringLiteral("a:b=c&d"), QStringLiteral("http://10.0.0.1"),
         QString()},
    };
    for (const TProxySettings& settings : cases) {
        QString stored;
        ASSERT_TRUE(EncodeProxySetting(settings, stored));
        const qsizetype plainLength = settings.userName.size() + settings.password.size() +
                                      settings.server.size() + settings.port.size() + 3;
        EXPECT_EQ(stored.size(), plainLength * 2);
        EXPECT_EQ(stored, stored.toUpper());
        TProxySettings read;
        ASSERT_TRUE(DecodeProxySetting(stored, read)) << stored.toStdString();
        EXPECT_EQ(read.userName, settings.userName);
        EXPECT_EQ(read.password, settings.password);
        EXPECT_EQ(read.server, settings.server);
        EXPECT_EQ(read.port, settings.port);
    }
}

TEST(ProxySettings, ValuesTheStoredFormCannotHoldAreRefused)
{
    QString stored;
    EXPECT_FALSE(EncodeProxySetting({QStringLiteral("a|b"), QString(), QString(), QString()}, stored));
    EXPECT_FALSE(EncodeProxySetting({QString(), QStringLiteral("\u20ac"), QString(), QString()}, stored));
    EXPECT_TRUE(stored.isEmpty());
}

TEST(ProxySettings, UnreadableStoredForms)
{
    QString good;
    ASSERT_TRUE(EncodeProxySetting(
        {QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("s"), QStringLiteral("1")}, good));
    QString badPort;
    ASSERT_TRUE(
        EncodeProxySetting({QString(), QString(), QStringLiteral("s"), QStringLiteral("80a")}, badPort));
    QString bigPort;
    ASSERT_TRUE(
        EncodeProxySetting({QString(), QString(), QStringLiteral("s"), QStringLiteral("65536")}, bigPort));
    const QString notHex = QString(good).replace(0, 2, QStringLiteral("ZZ"));
    const QString twoSeparators = good.left(good.size() - 4); // "u|p|s"
    const QString signedPair = QString(good).replace(0, 2, QStringLiteral("+1"));
    TProxySettings read;
    for (const QString& stored : {notHex, twoSeparators, badPort, bigPort, signedPair})
        EXPECT_FALSE(DecodeProxySetting(stored, read)) << stored.toStdString();
    // A trailing odd character is not a pair and is ignored.
    EXPECT_TRUE(DecodeProxySetting(good + QLatin1Char('F'), read));
    EXPECT_EQ(read.port, QStringLiteral("1"));
}

TEST(ProxySettings, OnlyPortsThatReadBackAreSaved)
{
    FreshDataFolder();
    TScriptedPrompts prompts;
    ASSERT_TRUE(SaveProxySettings(TestSession().Settings(), QString(), QString(), QStringLiteral("proxy"),
                                  QStringLiteral("3128")));
    const QString before = StoredProxy();
    for (const char* port : {"0", "99999", "65536", "8o80", "-1", "+80", "80.0"}) {
        SCOPED_TRACE(port);
        prompts.prompts.clear();
        EXPECT_FALSE(SaveProxySettings(TestSession().Settings(), QString(), QString(),
                                       QStringLiteral("other"), QString::fromLatin1(port)));
        EXPECT_EQ(StoredProxy(), before) << "the previous setting stays";
        ASSERT_EQ(prompts.prompts.size(), 1);
        EXPECT_EQ(prompts.prompts.at(0).kind, QStringLiteral("error"));
        EXPECT_EQ(prompts.prompts.at(0).caption, QStringLiteral(" Proxy"));
        EXPECT_TRUE(prompts.prompts.at(0).text.startsWith(
            QStringLiteral("The proxy port must be a whole number from 1 to 65535, or empty.")))
            << prompts.prompts.at(0).text.toStdString();
    }
    // Whatever is saved reads back without a word, port and all.
    for (const char* port : {"", "1", "8080", "65535"}) {
        SCOPED_TRACE(port);
        prompts.prompts.clear();
        ASSERT_TRUE(SaveProxySettings(TestSession().Settings(), QString(), QString(), QStringLiteral("proxy"),
                                      QString::fromLatin1(port)));
        const TProxySettings read = LoadProxySettings(TestSession().Settings());
        EXPECT_EQ(read.server, QStringLiteral("proxy"));
        EXPECT_EQ(read.port, QString::fromLatin1(port));
        EXPECT_TRUE(prompts.prompts.isEmpty());
    }
}

TEST(ProxySettings, TheWindowCanAskWhatWouldNotReadBack)
{
    const struct
    {
        TProxySettings settings;
        bool storable;
    } cases[] = {
        {{QStringLiteral("jo"), QStringLiteral("pw"), QStringLiteral("proxy"), QStringLiteral("8080")}, true},
        {{QString(), QString(), QString(), QString()}, true},
        {{QStringLiteral("a|b"), QString(), QString(), QString()}, false},
        {{QString(), QStringLiteral("\u20ac"), QString(), QString()}, false},
        {{QString(), QString(), QStringLiteral("proxy"), QStringLiteral("0")}, false},
        {{QString(), QString(), QStringLiteral("proxy"), QStringLiteral("8o80")}, false},
    };
    for (const auto& c : cases) {
        const QString problem = ProxySettingsProblem(c.settings);
        EXPECT_EQ(problem.isEmpty(), c.storable) << problem.toStdString();
    }
}

TEST(ProxySettings, SavedSettingsAreAppliedToEveryClient)
{
    FreshDataFolder();
    TScriptedPrompts prompts;
    // Nothing stored: no proxy.
    TRESTClient plain;
    ApplyProxySettings(plain, TestSession().Settings());
    EXPECT_TRUE(plain.proxyServer.isEmpty());

    ASSERT_TRUE(SaveProxySettings(TestSession().Settings(), QStringLiteral("jo"), QStringLiteral(" secret "),
                                  QStringLiteral("127.0.0.1"), QStringLiteral("8080")));
    EXPECT_FALSE(StoredProxy().contains(QStringLiteral("secret")));
    TRESTClient client;
    ApplyProxySettings(client, TestSession().Settings());
    EXPECT_EQ(client.proxyUsername, QStringLiteral("jo"));
    EXPECT_EQ(client.proxyPassword, QStringLiteral(" secret "));
    EXPECT_EQ(client.proxyServer, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(client.proxyPort, 8080);

    // An empty port leaves the client's default; all four empty store the separators alone.
    ASSERT_TRUE(SaveProxySettings(TestSession().Settings(), QString(), QString(), QStringLiteral("proxy"),
                                  QString()));
    TRESTClient defaultPort;
    ApplyProxySettings(defaultPort, TestSession().Settings());
    EXPECT_EQ(defaultPort.proxyPort, 0);
    ASSERT_TRUE(SaveProxySettings(TestSession().Settings(), QString(), QString(), QString(), QString()));
    EXPECT_EQ(StoredProxy().size(), 6);
    const TProxySettings read = LoadProxySettings(TestSession().Settings());
    EXPECT_TRUE(read.userName.isEmpty() && read.password.isEmpty() && read.server.isEmpty() &&
                read.port.isEmpty());
    EXPECT_TRUE(prompts.prompts.isEmpty());
}

TEST(ProxySettings, UnreadableValueMeansNoProxyAfterOneMessage)
{
    FreshDataFolder();
    TScriptedPrompts prompts;
    TestSession().Settings().WriteSetting(TSettingKey::Proxy, QStringLiteral("not a proxy"));
    for (int i = 0; i < 3; ++i) {
        TRESTClient client;
        ApplyProxySettings(client, TestSession().Settings());
        EXPECT_TRUE(client.proxyServer.isEmpty());
        EXPECT_EQ(client.proxyPort, 0);
    }
    ASSERT_EQ(prompts.prompts.size(), 1);
    EXPECT_EQ(prompts.prompts.at(0).caption, QStringLiteral(" Proxy"));
    EXPECT_EQ(prompts.prompts.at(0).kind, QStringLiteral("warning"));

    // A value that cannot be stored is refused and the previous setting stays.
    ASSERT_TRUE(SaveProxySettings(TestSession().Settings(), QString(), QString(), QStringLiteral("proxy"),
                                  QStringLiteral("3128")));
    const QString before = StoredProxy();
    EXPECT_FALSE(SaveProxySettings(TestSession().Settings(), QStringLiteral("a|b"), QString(),
                                   QStringLiteral("other"), QString()));
    EXPECT_EQ(StoredProxy(), before);
    EXPECT_EQ(prompts.prompts.size(), 2);
    EXPECT_EQ(prompts.prompts.at(1).kind, QStringLiteral("error"));
}

} // namespace
