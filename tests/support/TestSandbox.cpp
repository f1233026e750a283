#include "TestSandbox.h"

#include "SandboxServer.h"
#include "SandboxText.h"
#include "TestEnvironment.h"
#include "app/Config.h"
#include "app/Settings.h"
#include "records/ClientIO.h"
#include "vendor/WWWQuillon.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <stdexcept>

sandbox::TSandboxServer& TestSandbox()
{
    static std::unique_ptr<sandbox::TSandboxServer> server;
    if (!server) {
        const QString folder = TestRoot() + QStringLiteral("/sandbox");
        QDir().mkpath(folder);
        server = std::make_unique<sandbox::TSandboxServer>(folder.toStdString());
        std::string error;
        if (!server->Start(&error))
            throw std::runtime_error("the offline sandbox did not start: " + error);
    }
    return *server;
}

sandbox::TSandboxService& TestSandboxService()
{
    return TestSandbox().Service();
}

QString TestSandboxConfig()
{
    return QString::fromStdString(TestSandbox().ConfigPath());
}

void UseConfig(const QString& path)
{
    qputenv("QUILLON_CONFIG", QFile::encodeName(path));
    TestSession().Config().Reload();
}

void UseTestSandbox()
{
    UseConfig(TestSandboxConfig());
}

std::string AddAuthorisedBusiness(const QString& name)
{
    TestSession().Store().LoadData();
    const std::string vrn = NewVrn();
    TJSON_Client business;
    business.SearchRef = name;
    business.Vrn = Q(vrn);
    TestSession().Store().SetClientIndex(TestSession().Store().AddClient(business));
    const sandbox::TTokenPair tokens = TestSandboxService().IssueTokens({vrn});
    TestSession().Store().UpdateTokens(Q(tokens.accessToken), Q(tokens.refreshToken));
    return vrn;
}

void UseSandboxAccount()
{
    TestSession().Settings().WriteSetting(TSettingKey::Email, Q(TestSandbox().AccountEmail()));
    TestSession().Settings().WriteSetting(TSettingKey::Password,
                                          Sha256Hex(Q(TestSandbox().AccountPassword())));
}
