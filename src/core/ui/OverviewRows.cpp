/*
 * Turns the store's snapshot and the kept overview records into table rows, then orders, filters
 * and exports them. BuildOverviewRows walks every store position through BuildOverviewRow, which
 * matches a business to its kept record by VAT number. It fills the authority column through
 * AuthorityOf and SetAuthority, and the obligation, payment and points columns through SetKept.
 * The rows then feed SortByUrgency or OverviewRowLess, RowMatches, StaleOverviewIndexes (which
 * picks what to refresh), OverviewCsv and ReminderSummary. Column order is shared:
 * OverviewColumnTitles, OverviewRowTexts and SortValue's column numbers must line up.
 */
#include "OverviewRows.h"

#include "OverviewRefresh.h"

#include <algorithm>
#include <variant>

namespace {

// An invalid date gives an empty text, so a missing date shows as a blank cell or CSV field.
QString IsoDate(const QDate& ADate)
{
    return ADate.isValid() ? ADate.toString(Qt::ISODate) : QString();
}

// The singular word is used only for exactly 1: 1 gives "1 day ago", while 0 and 2 give "0 days
// ago" and "2 days ago".
QString Counted(qint64 ANumber, const char* AOne, const char* AMany)
{
    return QStringLiteral("%1 %2").arg(ANumber).arg(QLatin1String(ANumber == 1 ? AOne : AMany));
}

// Whole units, rounded down: 7199 seconds is past 3600, so 7199 / 3600 = 1 gives "1 hour ago". A
// refresh time later than ANow is clamped to zero and reads "Under a minute ago".
QString RefreshedAge(const QDateTime& ARefreshed, const QDateTime& ANow)
{
    if (!ARefreshed.isValid())
        return QStringLiteral("Never");
    const qint64 seconds = std::max<qint64>(0, ARefreshed.secsTo(ANow));
    if (seconds < 60)
        return QStringLiteral("Under a minute ago");
    if (seconds < 3600)
        return Counted(seconds / 60, "minute ago", "minutes ago");
    if (seconds < 86400)
        return Counted(seconds / 3600, "hour ago", "hours ago");
    return Counted(seconds / 86400, "day ago", "days ago");
}

// The Authority text of a business without an access token; StaleOverviewIndexes compares against
// this same text to skip such rows.
const QString kNoAuthority = QStringLiteral("None");

// The authority column: what the store holds now, and whether the last refresh was refused with it.
void SetAuthority(TOverviewRow& ARow, const TBusinessAuthority& AAuthority, const TOverviewRecord* AKept,
                  const QDate& AToday)
{
    // Having no access token at all outranks everything else known about the business.
    if (AAuthority.AccessToken.isEmpty()) {
        ARow.Authority = kNoAuthority;
        ARow.AuthorityNeedsAction = true;
        return;
    }
    // A grant made after the refused refresh is a new authority.
    const bool refused = AKept && AKept->Authority == OverviewAuthority::Refused &&
                         !(AAuthority.Granted.isValid() && AKept->RefreshedAt().isValid() &&
                           AAuthority.Granted > AKept->RefreshedAt().date());
    // Dates compare by day, strictly: a grant on the same day as the refused refresh still counts
    // as refused, while one a day later clears it.
    if (refused) {
        ARow.Authority = QStringLiteral("Refused at last refresh");
        ARow.AuthorityNeedsAction = true;
        return;
    }
    // The store's grant date wins; the kept record's date is used only when the store has none.
    const QDate granted = AAuthority.Granted.isValid() ? AAuthority.Granted
                          : AKept                      ? AKept->AuthorityGranted
                                                       : QDate();
    // Tokens are held but the grant date is unknown, so no lapse can be worked out and no action
    // is flagged.
    if (!granted.isValid()) {
        ARow.Authority = QStringLiteral("Granted");
        return;
    }
    // With lapse L = grant + 18 months: 25 days before L the text reads "Lapses L" and needs
    // action, the day after L it reads "Lapsed L", and 31 days before L it reads "Granted" with
    // the grant date.
    const QDate lapses = AuthorityLapses(granted);
    if (AToday.daysTo(lapses) <= 30) {
        ARow.Authority = QStringLiteral("%1 %2").arg(
            lapses < AToday ? QStringLiteral("Lapsed") : QStringLiteral("Lapses"), IsoDate(lapses));
        ARow.AuthorityNeedsAction = true;
        return;
    }
    ARow.Authority = QStringLiteral("Granted %1").arg(IsoDate(granted));
}

// Copies the kept record's columns into the row; it runs after SetAuthority and touches no
// authority field. DaysLeft stays unset when there is no due date.
void SetKept(TOverviewRow& ARow, const TOverviewRecord& AKept, const QDate& AToday)
{
    ARow.PeriodEnd = AKept.NextOpen.End;
    ARow.Due = AKept.NextOpen.Due;
    // Days left can be negative: a due date of yesterday gives -1, and that alone raises the
    // overdue count to at least 1 even when the kept count is 0. A kept count that is not a number
    // reads as 0.
    if (ARow.Due.isValid())
        ARow.DaysLeft = static_cast<int>(AToday.daysTo(ARow.Due));
    // The count is as of the refresh; the next obligation may have fallen due since.
    ARow.OverdueCount = std::max(AKept.OverdueCount.toInt(), ARow.DaysLeft.value_or(0) < 0 ? 1 : 0);
    ARow.LastFiledEnd = AKept.LastFiled.End;
    ARow.LastFiledReceived = AKept.LastFiled.Received;
    ARow.Outstanding = AKept.Outstanding;
    ARow.EarliestDue = AKept.EarliestDue;
    // Points read "2 of 4" with a threshold, or the bare count "2" without one; SortValue's points
    // key takes the first word of this text.
    ARow.Points = AKept.PointsThreshold.isEmpty()
                      ? AKept.PointsActive
                      : QStringLiteral("%1 of %2").arg(AKept.PointsActive, AKept.PointsThreshold);
    ARow.Refreshed = AKept.RefreshedAt();
    // The error reads "CODE: message", or the message alone when no code was kept; with neither,
    // Error stays empty.
    if (!AKept.ErrorCode.isEmpty() || !AKept.ErrorMessage.isEmpty())
        ARow.Error = AKept.ErrorCode.isEmpty()
                         ? AKept.ErrorMessage
                         : QStringLiteral("%1: %2").arg(AKept.ErrorCode, AKept.ErrorMessage);
}

// The row's place in the urgency order: overdue, due, refreshed without an obligation, never
// refreshed.
int UrgencyGroup(const TOverviewRow& ARow)
{
    // A row with a due date is overdue only by its OverdueCount, which SetKept already raised when
    // DaysLeft went negative.
    if (ARow.Due.isValid())
        return ARow.Overdue() ? 0 : 1;
    return ARow.Refreshed.isValid() ? 2 : 3;
}

// RFC 4180: a field with a comma, quote or line break is quoted, its quotes doubled.
QString CsvField(const QString& AText)
{
    // A field without a comma, quote or line break passes through bare. For example, A, B becomes
    // "A, B", and say "hi" becomes "say ""hi""" inside outer quotes.
    if (!AText.contains(u',') && !AText.contains(u'"') && !AText.contains(u'\r') && !AText.contains(u'\n'))
        return AText;
    QString quoted = AText;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

// Every line, including the last one, ends with CR LF.
QString CsvLine(const QStringList& AFields)
{
    QStringList fields;
    fields.reserve(AFields.size());
    for (const QString& field : AFields)
        fields << CsvField(field);
    return fields.join(u',') + QLatin1String("\r\n");
}

} // namespace

// Only the characters are checked, not the value: "0.00" and "-5" are not positive, while "0.01"
// is.
bool IsPositiveAmount(const QString& AText)
{
    if (AText.startsWith(u'-'))
        return false;
    return std::any_of(AText.begin(), AText.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
}

// A business without an agent reference uses its own tokens and grant date, and one naming an
// agent takes the agent's. An agent that the snapshot cannot find gives empty tokens, which
// SetAuthority shows as None.
TBusinessAuthority AuthorityOf(const TStoreSnapshot& AStore, const TJSON_Client& AClient)
{
    if (AClient.AgentRef.isEmpty())
        return {AClient.AccessToken, AClient.RefreshToken, AClient.AuthorityGranted};
    // A business of an agent that is gone has no authority, as the main window finds.
    const std::optional<TJSON_Agent> agent = AStore.AgentByReference(AClient.AgentRef);
    if (!agent)
        return {};
    return {agent->AccessToken, agent->RefreshToken, agent->AuthorityGranted};
}

// QDate::addMonths clamps the day to the target month's length, so a grant on the 31st can lapse
// on the last day of a shorter month.
QDate AuthorityLapses(const QDate& AGranted)
{
    return AGranted.addMonths(18);
}

// Needs a positive outstanding text and a valid earliest due date strictly before today; a date of
// today is not yet past.
bool TOverviewRow::UnpaidPastDue(const QDate& AToday) const
{
    return IsPositiveAmount(Outstanding) && EarliestDue.isValid() && EarliestDue < AToday;
}

// ClientAt giving none, or a deleted client, gives no row. Index keeps the store position so that
// StaleOverviewIndexes and later refreshes can name the business back to the store.
std::optional<TOverviewRow> BuildOverviewRow(const TStoreSnapshot& AStore, int AIndex,
                                             const TOverviewRecords& AKept, const QDate& AToday,
                                             const QDateTime& ANow)
{
    const std::optional<TJSON_Client> client = AStore.ClientAt(AIndex);
    if (!client || client->Deleted)
        return std::nullopt;
    TOverviewRow row;
    row.Index = AIndex;
    row.Name = client->SearchRef;
    row.Vrn = client->Vrn;
    row.Agent = client->AgentRef;
    // Kept records are found by VAT number, so a business with no kept record shows only its
    // authority, and "Never" for its refresh.
    const auto kept = AKept.constFind(client->Vrn);
    const TOverviewRecord* record = kept == AKept.constEnd() ? nullptr : &kept.value();
    SetAuthority(row, AuthorityOf(AStore, *client), record, AToday);
    if (record)
        SetKept(row, *record, AToday);
    // The age is worked out last, after SetKept has set Refreshed; without a kept record it reads
    // "Never".
    row.RefreshedAge = RefreshedAge(row.Refreshed, ANow);
    return row;
}

// Rows keep store order, and positions without a row are skipped, so a row's place in the list
// need not equal its Index.
QList<TOverviewRow> BuildOverviewRows(const TStoreSnapshot& AStore, const TOverviewRecords& AKept,
                                      const QDate& AToday, const QDateTime& ANow)
{
    QList<TOverviewRow> rows;
    rows.reserve(AStore.Clients.size());
    for (int i = 0; i < AStore.Clients.size(); ++i) {
        if (std::optional<TOverviewRow> row = BuildOverviewRow(AStore, i, AKept, AToday, ANow))
            rows.append(std::move(*row));
    }
    return rows;
}

// Exactly AMaxAgeHours counts as stale: with 12 hours, a refresh 43200 seconds ago is stale and
// one 43199 seconds ago is not. A refresh time later than ANow gives a negative age, so it is not
// stale.
bool OverviewRowStale(const TOverviewRow& ARow, const QDateTime& ANow, int AMaxAgeHours)
{
    return !ARow.Refreshed.isValid() || ARow.Refreshed.secsTo(ANow) >= qint64(AMaxAgeHours) * 3600;
}

// Goes by the Authority text, so rows whose authority was refused or has lapsed are still included
// when stale.
QList<int> StaleOverviewIndexes(const QList<TOverviewRow>& ARows, const QDateTime& ANow, int AMaxAgeHours)
{
    QList<int> indexes;
    for (const TOverviewRow& row : ARows) {
        // A business without authority would send nothing; it waits for Refresh All.
        if (row.Authority != kNoAuthority && OverviewRowStale(row, ANow, AMaxAgeHours))
            indexes << row.Index;
    }
    return indexes;
}

// Surrounding whitespace is ignored. "0", "-3", "745" (above 24 * 31 = 744) and "abc" all give the
// default of 12.
int OverviewMaxAgeHours(const QString& ASetting)
{
    bool ok = false;
    const int hours = ASetting.trimmed().toInt(&ok);
    return ok && hours >= 1 && hours <= kMostOverviewAgeHours ? hours : kDefaultOverviewAgeHours;
}

namespace {

using TSortKey = std::variant<QString, qint64, QDate, QDateTime>;

// An invalid date gives no key, so the row sorts last in that date column.
std::optional<TSortKey> DateKey(const QDate& ADate)
{
    return ADate.isValid() ? std::optional<TSortKey>(ADate) : std::nullopt;
}

// Case folding makes "Smith" and "smith" equal keys, which then fall back to the name tie-break in
// OverviewRowLess.
std::optional<TSortKey> TextKey(const QString& AText)
{
    return AText.isEmpty() ? std::nullopt : std::optional<TSortKey>(AText.toCaseFolded());
}

// A column's value for sorting; none when the row has nothing there.
std::optional<TSortKey> SortValue(const TOverviewRow& ARow, int AColumn)
{
    // Column numbers follow OverviewColumnTitles. A number outside 0 to 13 gives no key for any
    // row, so the order is then by name alone.
    switch (AColumn) {
    case 0:
        return TextKey(ARow.Name);
    case 1:
        return TextKey(ARow.Vrn);
    case 2:
        return TextKey(ARow.Agent);
    case 3:
        return TextKey(ARow.Authority);
    case 4:
        return DateKey(ARow.PeriodEnd);
    case 5:
        return DateKey(ARow.Due);
    case 6:
        if (!ARow.DaysLeft)
            return std::nullopt;
        return qint64(*ARow.DaysLeft);
    case 7:
        // An overdue count of 0 is still a key, so rows with none sort among the others rather
        // than last.
        return qint64(ARow.OverdueCount);
    case 8:
        return DateKey(ARow.LastFiledEnd);
    case 9:
        return DateKey(ARow.LastFiledReceived);
    case 10: {
        // Exactly, in millionths: the total is a plain decimal text.
        const std::optional<QString> sum = SumDecimals({ARow.Outstanding, QStringLiteral("0.000000")});
        // Adding 0.000000 brings the total to millionths before the dot is dropped: "1234.5"
        // becomes 1234500000. Text that SumDecimals rejects gives no key.
        if (ARow.Outstanding.isEmpty() || !sum)
            return std::nullopt;
        return qint64(QString(*sum).remove(u'.').toLongLong());
    }
    case 11:
        return DateKey(ARow.EarliestDue);
    case 12:
        // The first word of "2 of 4" is the active count, so points sort by count and ignore the
        // threshold; a first word that is not a number reads as 0.
        if (ARow.Points.isEmpty())
            return std::nullopt;
        return qint64(ARow.Points.section(u' ', 0, 0).toLongLong());
    case 13:
        if (!ARow.Refreshed.isValid())
            return std::nullopt;
        return ARow.Refreshed;
    default:
        return std::nullopt;
    }
}

} // namespace

// A row with a key precedes one without in both directions. Ties, and pairs that both lack a key,
// fall back to ascending name order whatever AAscending says.
bool OverviewRowLess(const TOverviewRow& A, const TOverviewRow& B, int AColumn, bool AAscending)
{
    const auto a = SortValue(A, AColumn);
    const auto b = SortValue(B, AColumn);
    // Rows with nothing in the column come last either way.
    if (!a || !b) {
        if (a.has_value() != b.has_value())
            return a.has_value();
        return A.Name.compare(B.Name, Qt::CaseInsensitive) < 0;
    }
    if (*a == *b)
        return A.Name.compare(B.Name, Qt::CaseInsensitive) < 0;
    return AAscending ? *a < *b : *b < *a;
}

// A stable sort on a chain of keys: group, then the earlier Due (in the overdue and due groups
// only), then name ignoring case, then VAT number. For example, two overdue rows go by their due
// dates, and both precede any row in the due group.
void SortByUrgency(QList<TOverviewRow>& ARows)
{
    std::stable_sort(ARows.begin(), ARows.end(), [](const TOverviewRow& a, const TOverviewRow& b) {
        const int groupA = UrgencyGroup(a);
        const int groupB = UrgencyGroup(b);
        if (groupA != groupB)
            return groupA < groupB;
        // Groups 2 and 3 have no due date to compare, so they go straight to the name.
        if (groupA <= 1 && a.Due != b.Due)
            return a.Due < b.Due;
        const int byName = a.Name.compare(b.Name, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return a.Vrn < b.Vrn;
    });
}

// The agent filter applies first, ignoring case, and an empty AAgent keeps only rows without an
// agent. The trimmed text is then tried against the name; failing that, spaces are removed from
// both the text and the number, so "123 4567" finds "1234567".
bool RowMatches(const TOverviewRow& ARow, const QString& AText, const std::optional<QString>& AAgent)
{
    if (AAgent && ARow.Agent.compare(*AAgent, Qt::CaseInsensitive) != 0)
        return false;
    const QString text = AText.trimmed();
    // An empty filter text matches every row that passed the agent filter.
    if (text.isEmpty() || ARow.Name.contains(text, Qt::CaseInsensitive))
        return true;
    QString digits = text;
    digits.remove(u' ');
    QString vrn = ARow.Vrn;
    vrn.remove(u' ');
    return !digits.isEmpty() && vrn.contains(digits, Qt::CaseInsensitive);
}

// Fourteen titles; their order gives the column numbers used by SortValue and the positions in
// OverviewRowTexts.
QStringList OverviewColumnTitles()
{
    return {QStringLiteral("Name"),      QStringLiteral("VAT number"),  QStringLiteral("Agent"),
            QStringLiteral("Authority"), QStringLiteral("Period end"),  QStringLiteral("Due"),
            QStringLiteral("Days left"), QStringLiteral("Overdue"),     QStringLiteral("Last filed"),
            QStringLiteral("Received"),  QStringLiteral("Outstanding"), QStringLiteral("Earliest due"),
            QStringLiteral("Points"),    QStringLiteral("Refreshed")};
}

// An overdue count of zero shows blank rather than 0. The last field is the age text, which
// OverviewCsv replaces with the time itself.
QStringList OverviewRowTexts(const TOverviewRow& ARow)
{
    return {ARow.Name,
            ARow.Vrn,
            ARow.Agent,
            ARow.Authority,
            IsoDate(ARow.PeriodEnd),
            IsoDate(ARow.Due),
            ARow.DaysLeft ? QString::number(*ARow.DaysLeft) : QString(),
            ARow.OverdueCount > 0 ? QString::number(ARow.OverdueCount) : QString(),
            IsoDate(ARow.LastFiledEnd),
            IsoDate(ARow.LastFiledReceived),
            ARow.Outstanding,
            IsoDate(ARow.EarliestDue),
            ARow.Points,
            ARow.RefreshedAge};
}

// A heading line comes first, then one line per row in the order given, so the export follows
// whatever order and filtering the rows already have.
QByteArray OverviewCsv(const QList<TOverviewRow>& ARows)
{
    QString out = CsvLine(OverviewColumnTitles());
    for (const TOverviewRow& row : ARows) {
        QStringList texts = OverviewRowTexts(row);
        // The time itself, not its age: a list kept for later must not go stale.
        texts.last() = row.Refreshed.isValid() ? row.Refreshed.toUTC().toString(Qt::ISODate) : QString();
        out += CsvLine(texts);
    }
    return out.toUtf8();
}

// Counts rows due in 0 to 7 days (a return due today counts), the overdue obligations, and the
// rows with VAT unpaid past its due date. The parts are joined by commas and end with a full stop,
// e.g. "2 returns due within 7 days, 1 return overdue."; with nothing to report the text is empty.
QString ReminderSummary(const QList<TOverviewRow>& ARows, const QDate& AToday)
{
    int dueSoon = 0;
    int overdue = 0;
    int unpaid = 0;
    for (const TOverviewRow& row : ARows) {
        if (row.DaysLeft && *row.DaysLeft >= 0 && *row.DaysLeft <= 7)
            ++dueSoon;
        // Sums counts rather than rows: a business with three overdue obligations adds three.
        overdue += row.OverdueCount;
        if (row.UnpaidPastDue(AToday))
            ++unpaid;
    }
    QStringList parts;
    if (dueSoon > 0)
        parts << Counted(dueSoon, "return due within 7 days", "returns due within 7 days");
    if (overdue > 0)
        parts << Counted(overdue, "return overdue", "returns overdue");
    if (unpaid > 0)
        parts << Counted(unpaid, "business with VAT unpaid past its due date",
                         "businesses with VAT unpaid past its due date");
    return parts.isEmpty() ? QString() : parts.join(QLatin1String(", ")) + u'.';
}
