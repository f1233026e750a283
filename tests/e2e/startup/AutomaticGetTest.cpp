// The real program in sandbox mode on a data folder with one business and its stored tokens: it
// restores the selection, fetches the business's VAT details by itself and has nothing to report.
#include "SandboxServer.h"
#include "records/JsonClient.h"
#include "support/Files.h"
#include "support/ProgramRun.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

bool Requested(const std::string& vrn, const std::string& resource)
{
    for (const sandbox::TRecordedRequest& request : TestSandboxService().Requests()) {
        if (request.target.find("/organisations/vat/" + vrn + "/" + resource + "?") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

TEST(AutomaticGet, StartRestoresTheBusinessAndFetchesItsDetails)
{
    const QString root = TestRoot() + QStringLiteral("/e2e-automatic-get");
    const QString data = root + QStringLiteral("/data");
    const QString tmp = root + QStringLiteral("/tmp");
    const QString folder = data + QStringLiteral("/Quillon");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(tmp));

    const std::string vrn = "455000001";
    const sandbox::TTokenPair tokens = TestSandboxService().IssueTokens({vrn});
    TJSON_Client business;
    business.SearchRef = QStringLiteral("Automatic Ltd");
    business.Vrn = QString::fromStdString(vrn);
    business.AccessToken = QString::fromStdString(tokens.accessToken);
    business.RefreshToken = QString::fromStdString(tokens.refreshToken);
    ASSERT_TRUE(WriteAll(folder + QStringLiteral("/Clients.dat"), business.ToJsonString().toUtf8() + "\r\n"));
    ASSERT_TRUE(WriteAll(folder + QStringLiteral("/App.ini"), "[Application]\r\nClient=automatic ltd\r\n"));
    TestSandboxService().ClearRequests();

    const QString log = root + QStringLiteral("/prompts.jsonl");
    TProgramRun program(QStringLiteral(QUILLON_BIN), data, tmp, log, {QStringLiteral("-sandbox")});
    ASSERT_TRUE(WaitFor([&] { return Requested(vrn, "liabilities"); })) << "Get did not run to its end";
    for (const char* resource : {"obligations", "payments"})
        EXPECT_TRUE(Requested(vrn, resource)) << resource;
    program.terminate();
    ASSERT_TRUE(program.finished());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(ReadAll(log), QByteArray()) << "no prompt, no error";
    EXPECT_TRUE(ReadAll(folder + QStringLiteral("/App.ini")).contains("Client=Automatic Ltd"));
}

TEST(CriticalUpdate, EndsTheRunWithTheLockGone)
{
    const QString root = TestRoot() + QStringLiteral("/e2e-critical-update");
    const QString data = root + QStringLiteral("/data");
    const QString tmp = root + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/Quillon")));
    ASSERT_TRUE(QDir().mkpath(tmp));
    sandbox::TVendorSettings vendor = TestSandboxService().Vendor();
    const sandbox::TVendorSettings saved = vendor;
    vendor.version = "9.0.0.0";
    vendor.force = "1";
    TestSandboxService().SetVendor(vendor);

    const QString log = root + QStringLiteral("/prompts.jsonl");
    TProgramRun program(QStringLiteral(QUILLON_BIN), data, tmp, log);
    const bool finished = program.finished();
    TestSandboxService().SetVendor(saved);
    ASSERT_TRUE(finished) << "the program did not end by itself";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/Quillon/Lock.dat")));
    EXPECT_TRUE(ReadAll(log).contains("\"kind\":\"criticalUpdateRequired\""));
}
