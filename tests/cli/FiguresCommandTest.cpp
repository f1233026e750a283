#include "CliRun.h"
#include "support/Files.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

QString WriteFile(const QString& name, const QByteArray& content)
{
    const QString path = WriteFileIn(TestRoot(), name, content);
    EXPECT_FALSE(path.isEmpty());
    return path;
}

QJsonObject Box(const TCliRun& run, int n)
{
    return run.json().value(QStringLiteral("boxes")).toArray().at(n - 1).toObject();
}

} // namespace

TEST(FiguresCommand, CsvFileWithoutErrors)
{
    const QString file =
        WriteFile(QStringLiteral("good.csv"), "1000.00,0,1000.00,250.00,750.00,5000,1250,0,0\r\n");
    const TCliRun run = RunCli({QStringLiteral("figures"), file, QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Members in the documented order.
    EXPECT_TRUE(
        run.out.startsWith(R"({"ok":true,"boxes":[{"box":1,"in":"1000.00","out":"1,000.00","error":false,)"
                           R"("warning":false,"message":""},)"))
        << run.out.toStdString();
    EXPECT_EQ(run.json().value(QStringLiteral("boxes")).toArray().size(), 9);
    EXPECT_EQ(Box(run, 6).value(QStringLiteral("out")).toString(), QStringLiteral("5,000"));
    EXPECT_EQ(run.json().value(QStringLiteral("payReclaim")).toString(), QStringLiteral("Pay"));

    const TCliRun text = RunCli({QStringLiteral("figures"), file});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.contains("Box 6: 5,000\n")) << text.out.toStdString();
}

TEST(FiguresCommand, BoxesInErrorGiveExitCode1)
{
    const QString file = WriteFile(QStringLiteral("bad.txt"), "100\n\n\n20\nabc\n1234.99\n100\n\n\n");
    const TCliRun run = RunCli({QStringLiteral("figures"), file, QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.json().value(QStringLiteral("ok")).toBool());
    const QJsonObject box5 = Box(run, 5);
    EXPECT_TRUE(box5.value(QStringLiteral("error")).toBool());
    EXPECT_EQ(box5.value(QStringLiteral("in")).toString(), QStringLiteral("abc"));
    EXPECT_EQ(
        box5.value(QStringLiteral("message")).toString(),
        QStringLiteral("The box 5 figure is not a monetary value.\rCorrect the CSV file so it contains a "
                       "monetary value for box 5."));
    EXPECT_TRUE(run.out.contains(R"(is not a monetary value.\rCorrect)")); // the line break as "\r"
    EXPECT_TRUE(Box(run, 6).value(QStringLiteral("warning")).toBool());
    EXPECT_FALSE(Box(run, 6).value(QStringLiteral("error")).toBool());
}

TEST(FiguresCommand, WorkbookWithBoxSettings)
{
    for (const char* name : {"return.xlsx", "return.xls"}) {
        SCOPED_TRACE(name);
        const TCliRun run =
            RunCli({QStringLiteral("figures"), FiguresFixture(name), QStringLiteral("--box"),
                    QStringLiteral("1=VAT Return!B2"), QStringLiteral("--box"),
                    QStringLiteral("4='VAT Return'!$B$5"), QStringLiteral("--box=6=VAT Return!B7"),
                    QStringLiteral("--box"), QStringLiteral("7=Summary!B1"), QStringLiteral("--json")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList expected = {"1,000.00", "0.00",  "1,000.00", "250.00", "750.00",
                                      "5,000",    "1,000", "0",        "0"};
        for (int n = 1; n <= 9; ++n)
            EXPECT_EQ(Box(run, n).value(QStringLiteral("out")).toString(), expected[n - 1]) << n;
        EXPECT_EQ(Box(run, 4).value(QStringLiteral("in")).toString(), QStringLiteral("\u00A3250.00"));
        EXPECT_TRUE(Box(run, 2)
                        .value(QStringLiteral("message"))
                        .toString()
                        .contains(QStringLiteral("because Sheet Name and Cell are missing")));
    }
    // Without settings for boxes 1, 4, 6 and 7 those boxes fail.
    const TCliRun run =
        RunCli({QStringLiteral("figures"), FiguresFixture("return.xlsx"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Box(run, 1).value(QStringLiteral("out")).toString(), QStringLiteral("Missing Sheet Name"));
}

TEST(FiguresCommand, PipesDevicesAndHugeFilesAreRefusedBeforeReading)
{
    const QString folder = QDir(TestRoot()).filePath(QStringLiteral("special"));
    QDir().mkpath(folder);
    ASSERT_TRUE(MakeHostileFiles(folder));
    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {
        {"pipe.csv", "not a file of figures but a folder, a device or a pipe"},
        {"zero.csv", "not a file of figures but a folder, a device or a pipe"},
        {"huge.csv", "larger than"},
        {"pipe.xlsx", "it is not a file but a folder, a device or a pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TCliRun run =
            RunCli({QStringLiteral("figures"), folder + QLatin1Char('/') + QLatin1String(c.name)});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
    }
}

TEST(FiguresCommand, UnreadableFilesAndBadArgumentsGiveExitCode2)
{
    const QString notAWorkbook = WriteFile(QStringLiteral("figures.xlsx"), "1,2,3\n");
    const QStringList cases[] = {
        {QStringLiteral("figures"), QDir(TestRoot()).filePath(QStringLiteral("absent.csv"))},
        {QStringLiteral("figures"), notAWorkbook, QStringLiteral("--json")},
        {QStringLiteral("figures"), FiguresFixture("make_figures_workbooks.py")},
        {QStringLiteral("figures"), FiguresFixture("return.xlsx"), QStringLiteral("--box"),
         QStringLiteral("10=A!B2")},
        {QStringLiteral("figures"), FiguresFixture("return.xlsx"), QStringLiteral("--box"),
         QStringLiteral("1=B2")},
        {QStringLiteral("figures")},
        {QStringLiteral("figures"), QStringLiteral("a.csv"), QStringLiteral("b.csv")},
        {QStringLiteral("nonsense")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const TCliRun run = RunCli(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_FALSE(run.err.trimmed().isEmpty());
    }
    const TCliRun missing =
        RunCli({QStringLiteral("figures"), QDir(TestRoot()).filePath(QStringLiteral("absent.csv"))});
    EXPECT_TRUE(missing.err.startsWith("Cannot open file")) << missing.err.toStdString();
}
