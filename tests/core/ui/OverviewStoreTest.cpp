// The overview's kept file: what is written reads back the same, a missing or damaged file reads as
// nothing learnt yet, and a save that is stopped half-way leaves the old file or the new one.

#include "ui/OverviewStore.h"

#include "support/Files.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TOverviewRecord FullRecord(const QString& vrn)
{
    TOverviewRecord r;
    r.Vrn = vrn;
    r.Authority = OverviewAuthority::Granted;
    r.AuthorityGranted = QDate(2025, 6, 1);
    r.NextOpen = {QStringLiteral("24A1"), QDate(2026, 7, 1), QDate(2026, 9, 30), QDate(2026, 11, 7), {}};
    r.OverdueCount = QStringLiteral("1");
    r.LastFiled = {QStringLiteral("#001"), QDate(2026, 4, 1), QDate(2026, 6, 30), QDate(2026, 8, 7),
                   QDate(2026, 8, 2)};
    r.Outstanding = QStringLiteral("1234.50");
    r.EarliestDue = QDate(2026, 8, 7);
    r.PointsActive = QStringLiteral("2");
    r.PointsThreshold = QStringLiteral("4");
    r.SetRefreshedAt(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5), Qt::UTC));
    r.ErrorCode = QStringLiteral("SERVER_ERROR");
    r.ErrorMessage = QStringLiteral("Zoë's \"server\"\nfailed");
    return r;
}

class OverviewStore : public ::testing::Test
{
protected:
    QTemporaryDir dir{TestRoot() + QStringLiteral("/overview-XXXXXX")};
    QString path = QDir(dir.path()).filePath(OverviewFileName);
};

} // namespace

TEST_F(OverviewStore, WrittenRecordsReadBackTheSame)
{
    TOverviewRecords records;
    records.insert(QStringLiteral("123456789"), FullRecord(QStringLiteral("123456789")));
    TOverviewRecord bare;
    bare.Vrn = QStringLiteral("987654321");
    records.insert(bare.Vrn, bare);

    ASSERT_TRUE(WriteOverview(path, records));
    const TOverviewRecords read = ReadOverview(path);
    EXPECT_EQ(read, records);
    EXPECT_EQ(read.value(QStringLiteral("123456789")).RefreshedAt(),
              QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5), Qt::UTC));
    EXPECT_FALSE(read.value(QStringLiteral("987654321")).RefreshedAt().isValid());
    // Equal records give an equal file, whatever the order they were gathered in.
    EXPECT_EQ(ReadAll(path), OverviewFileContent(read));
}

TEST_F(OverviewStore, MissingOrDamagedFileReadsAsNotRefreshed)
{
    EXPECT_TRUE(ReadOverview(path).isEmpty()) << "missing";
    const QByteArray damaged[] = {
        "",
        "{\"version\":\"1\",\"businesses\":[{\"vrn\":\"1234",
        "[1,2,3]",
        "\xff\xfe garbage",
        "{\"businesses\":[{\"vrn\":\"\"},{\"outstanding\":\"1.00\"}]}",
    };
    for (const QByteArray& content : damaged) {
        ASSERT_TRUE(WriteAll(path, content));
        EXPECT_TRUE(ReadOverview(path).isEmpty()) << content.constData();
    }
    // A folder where the file should be is not read either.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.path()).mkdir(OverviewFileName));
    EXPECT_TRUE(ReadOverview(path).isEmpty());
}

TEST_F(OverviewStore, ASaveStoppedByAFullDiskKeepsTheOldFile)
{
    TOverviewRecords before;
    before.insert(QStringLiteral("111111111"), FullRecord(QStringLiteral("111111111")));
    ASSERT_TRUE(WriteOverview(path, before));
    const QByteArray old = ReadAll(path);

    TOverviewRecords after = before;
    for (int i = 0; i < 200; ++i) {
        const QString vrn = QString::number(200000000 + i);
        after.insert(vrn, FullRecord(vrn));
    }
    // Files larger than the old one cannot be written: the save stops in the middle.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit lower = previous;
    lower.rlim_cur = static_cast<rlim_t>(old.size() + 100);
    ::setrlimit(RLIMIT_FSIZE, &lower);
    QString error;
    const bool written = WriteOverview(path, after, &error);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{OverviewFileName})
        << "no temporary file is left";
}

TEST_F(OverviewStore, AProcessKilledWhileSavingLeavesTheOldOrTheNewContent)
{
    // Two large contents the child alternates between, saving without pause until it is killed.
    TOverviewRecords first, second;
    for (int i = 0; i < 2000; ++i) {
        const QString vrn = QString::number(300000000 + i);
        first.insert(vrn, FullRecord(vrn));
        TOverviewRecord other = FullRecord(vrn);
        other.Outstanding = QStringLiteral("0.01");
        second.insert(vrn, other);
    }
    ASSERT_TRUE(WriteOverview(path, first));
    const QByteArray contents[] = {OverviewFileContent(first), OverviewFileContent(second)};

    for (int round = 0; round < 3; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            for (int n = 0;; ++n) {
                WriteOverview(path, n % 2 ? first : second);
                if (n == 1) // the kill comes after a full save, most likely during a later one
                    (void)!::write(ready[1], "x", 1);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const QByteArray now = ReadAll(path);
        EXPECT_TRUE(now == contents[0] || now == contents[1]) << "round " << round << ", " << now.size();
        EXPECT_EQ(ReadOverview(path).size(), 2000);
    }
}
