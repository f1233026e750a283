#pragma once

#include "app/AppContext.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// What the overview of every business last learnt from HMRC, kept between runs in a file of its
// own in the data folder ("Overview.json"), one record per VAT number. It is a cache: a file that
// is missing or cannot be read means "not refreshed yet", never a failure.

// One obligation as the overview keeps it; every date empty when there is none.
struct TOverviewObligation
{
    QString PeriodKey;
    QDate Start;
    QDate End;
    QDate Due;
    QDate Received; // fulfilled obligations only

    bool IsEmpty() const { return !End.isValid() && PeriodKey.isEmpty(); }
    bool operator==(const TOverviewObligation&) const = default;

    template <class Self, class V> static void Fields(Self& self, V& v)
    {
        v("PeriodKey", self.PeriodKey);
        v("Start", self.Start);
        v("End", self.End);
        v("Due", self.Due);
        v("Received", self.Received);
    }
};

// The authority of a business as the last refresh found it.
namespace OverviewAuthority {
inline const QString None = QStringLiteral("none");       // no tokens: nothing was asked
inline const QString Granted = QStringLiteral("granted"); // HMRC answered with the tokens held
inline const QString Refused = QStringLiteral("refused"); // HMRC refused the tokens at the last try
} // namespace OverviewAuthority

// One business's kept overview. Counts and amounts are decimal text (the record text holds text,
// dates and flags), empty when not known.
struct TOverviewRecord
{
    QString Vrn;
    QString Authority;      // one of OverviewAuthority; empty before the first refresh
    QDate AuthorityGranted; // when the tokens in use were granted, when known
    TOverviewObligation NextOpen;
    QString OverdueCount; // open obligations past their due date at the refresh
    TOverviewObligation LastFiled;
    QString Outstanding; // the liabilities' outstanding amounts summed exactly: "1234.50"
    QDate EarliestDue;   // the earliest due date among liabilities with something outstanding
    QString PointsActive;
    QString PointsThreshold;
    QString Refreshed; // UTC, ISO 8601 with "Z"; empty: never refreshed
    QString ErrorCode; // the last refresh's failure: HMRC's code and message
    QString ErrorMessage;

    // The refresh time; invalid when never refreshed.
    QDateTime RefreshedAt() const;
    void SetRefreshedAt(const QDateTime& AUtc);

    bool operator==(const TOverviewRecord&) const = default;

    template <class Self, class V> static void Fields(Self& self, V& v)
    {
        v("Vrn", self.Vrn);
        v("Authority", self.Authority);
        v("AuthorityGranted", self.AuthorityGranted);
        v("NextOpen", self.NextOpen);
        v("OverdueCount", self.OverdueCount);
        v("LastFiled", self.LastFiled);
        v("Outstanding", self.Outstanding);
        v("EarliestDue", self.EarliestDue);
        v("PointsActive", self.PointsActive);
        v("PointsThreshold", self.PointsThreshold);
        v("Refreshed", self.Refreshed);
        v("ErrorCode", self.ErrorCode);
        v("ErrorMessage", self.ErrorMessage);
    }
};

// The kept records by VAT number.
using TOverviewRecords = QHash<QString, TOverviewRecord>;

// The file's name in the data folder, and its path for a context.
inline const QString OverviewFileName = QStringLiteral("Overview.json");
QString OverviewFilePath(const TAppContext& AContext);

// The kept records of the file; none when it is missing, damaged or not readable.
TOverviewRecords ReadOverview(const QString& APath);
// Writes every record (sorted by VAT number, so equal contents give equal files) atomically: the
// file afterwards holds either the old content or the new one. False with the system's text.
bool WriteOverview(const QString& APath, const TOverviewRecords& ARecords, QString* AError = nullptr);

// The text of the file for these records.
QByteArray OverviewFileContent(const TOverviewRecords& ARecords);
