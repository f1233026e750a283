/*
 * Reads and writes the kept overview file. On disk the records are a versioned list handled by
 * RecordText; once read, they are keyed by VAT number. Reading falls back to no records on any
 * failure. Writing sorts the records by number and goes through an atomic file write.
 */
#include "OverviewStore.h"

#include "platform/SafeFile.h"
#include "records/RecordText.h"

#include <QDir>
#include <algorithm>

namespace {

// The whole file: its version, so that a later layout can tell an older one, and the records.
struct TOverviewFile
{
    // Written into every file; reading does not check it.
    QString Version = QStringLiteral("1");
    QList<TOverviewRecord> Businesses;

    template <class Self, class V> static void Fields(Self& self, V& v)
    {
        v("Version", self.Version);
        v("Businesses", self.Businesses);
    }
};

// A kept overview is small even for thousands of businesses; a larger file is not ours.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

} // namespace

// Accepts any ISO time and converts it to UTC; empty or unreadable text gives an invalid time,
// which is read as never refreshed.
QDateTime TOverviewRecord::RefreshedAt() const
{
    QDateTime at = QDateTime::fromString(Refreshed, Qt::ISODate);
    return at.isValid() ? at.toUTC() : QDateTime();
}

void TOverviewRecord::SetRefreshedAt(const QDateTime& AUtc)
{
    Refreshed = AUtc.isValid() ? AUtc.toUTC().toString(Qt::ISODate) : QString();
}

QString OverviewFilePath(const TAppContext& AContext)
{
    return QDir(AContext.DataFolder()).filePath(OverviewFileName);
}

TOverviewRecords ReadOverview(const QString& APath)
{
    QByteArray content;
    if (ReadRegularFile(APath, kMaxFileBytes, content) != TFileRead::Ok)
        return {};
    TOverviewFile file;
    if (RecordText::Parse(QString::fromUtf8(content), file) != RecordText::TParseResult::Record)
        return {};
    TOverviewRecords records;
    // Records without a VAT number are dropped; when two records share a number, the later one in
    // the file replaces the earlier.
    for (const TOverviewRecord& record : std::as_const(file.Businesses)) {
        if (!record.Vrn.isEmpty())
            records.insert(record.Vrn, record);
    }
    return records;
}

QByteArray OverviewFileContent(const TOverviewRecords& ARecords)
{
    TOverviewFile file;
    file.Businesses = ARecords.values();
    std::sort(file.Businesses.begin(), file.Businesses.end(),
              [](const TOverviewRecord& a, const TOverviewRecord& b) { return a.Vrn < b.Vrn; });
    // A trailing newline ends the file.
    return RecordText::ToJsonString(file).toUtf8() + "\n";
}

bool WriteOverview(const QString& APath, const TOverviewRecords& ARecords, QString* AError)
{
    return WriteFileAtomically(APath, OverviewFileContent(ARecords), AError);
}
