#include "PracticeSeed.h"

#include "records/ClientIO.h"
#include "records/JsonClient.h"

#include <QDir>
#include <QFile>

namespace sandbox {

namespace {

bool WriteText(const QString& path, const QString& text, std::string* error)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(text.toUtf8()) >= 0 &&
        file.flush())
        return true;
    if (error)
        *error = "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
    return false;
}

} // namespace

bool SeedPracticeData(TSandboxService& service, const TSandboxService::TTestUser& organisation,
                      const std::string& folder, std::string* error)
{
    const QString data = QDir(QString::fromStdString(folder)).filePath(QStringLiteral("Quillon"));
    if (!QDir().mkpath(QString::fromStdString(folder)) || !QDir().mkdir(data)) {
        if (error)
            *error = "cannot make " + data.toStdString() + " (it must not exist yet)";
        return false;
    }
    QStringList lines;
    TJSON_Client first;
    first.SearchRef = QString::fromLatin1(kPracticeOrganisationName);
    first.Vrn = QString::fromStdString(organisation.vrn);
    lines << first.ToJsonString();
    for (const TSandboxService::TBulkUser& made : service.CreateTestOrganisations(kPracticeBusinesses)) {
        const TTokenPair tokens = service.IssueTokens({made.user.vrn});
        TJSON_Client client;
        client.SearchRef = QString::fromStdString(made.user.organisationName);
        client.Vrn = QString::fromStdString(made.user.vrn);
        client.AccessToken = QString::fromStdString(tokens.accessToken);
        client.RefreshToken = QString::fromStdString(tokens.refreshToken);
        // The 18 months of the authority run from the grant, today on the sandbox's clock.
        client.AuthorityGranted = service.Today();
        lines << client.ToJsonString();
    }
    return WriteText(QDir(data).filePath(QStringLiteral("Clients.dat")), JoinDataLines(lines), error) &&
           WriteText(QDir(data).filePath(QStringLiteral("App.ini")),
                     QStringLiteral("[Application]\r\nClient=%1\r\n").arg(first.SearchRef), error);
}

} // namespace sandbox
