// The main window's tables, cells, column widths, year window and business list, without a window.
#include "app/FormatSettings.h"
#include "records/ClientIO.h"
#include "records/JsonLiabilities.h"
#include "support/ProgramState.h"
#include "support/QStringPrinting.h"
#include "support/TestEnvironment.h"
#include "ui/BusinessList.h"
#include "ui/GridCells.h"
#include "ui/GridHints.h"
#include "ui/MainDataModule.h"
#include "ui/VatDetails.h"

#include "json/JsonValue.h"
#include <gtest/gtest.h>

namespace {

// Parses JSON text, recording a failure together with the text when it does not parse.
TJsonValue Parse(const QString& text)
{
    TJsonValue value;
    EXPECT_TRUE(ParseJson(text, value)) << text.toStdString();
    return value;
}

// Returns one field's values for every record in record order, so a column's order can be compared
// with a list.
QStringList Column(const TJsonDataSet& dataSet, const QString& field)
{
    QStringList values;
    for (int i = 0; i < dataSet.RecordCount(); ++i)
        values << dataSet.FieldValue(i, field);
    return values;
}

} // namespace

// The three obligations come out of order. The table sorts by start and then by end, so A1 (one
// month) comes before A2 (three months from the same start), and both come before B.
TEST(MainTables, ObligationsComeInStartEndOrderWithFieldsMatchedIgnoringCase)
{
    TMainDataModule data;
    TJsonDataSet& open = *data.OpenObligationsDataSet;
    const TJsonValue answer = Parse(QStringLiteral(
        R"({"obligations":[)"
        R"({"periodKey":"B","start":"2024-04-01","end":"2024-06-30","due":"2024-08-07","status":"O"},)"
        R"({"periodKey":"A2","start":"2024-01-01","end":"2024-03-31","due":"2024-05-07","status":"O"},)"
        R"({"periodKey":"A1","start":"2024-01-01","end":"2024-01-31","due":"2024-03-07","status":"O"}]})"));
    open.Load(&answer);
    EXPECT_EQ(Column(open, QStringLiteral("periodKey")), QStringList({"A1", "A2", "B"}));
    EXPECT_EQ(open.CurrentRecord(), 0);
    // Field names match ignoring case, so "END" reads the end field.
    EXPECT_EQ(open.CurrentValue(QStringLiteral("END")), QStringLiteral("2024-01-31"));
    EXPECT_TRUE(open.HasField(QStringLiteral("PeriodKey")));
    EXPECT_FALSE(open.HasField(QStringLiteral("received")));
    // The grid shows its declared columns; a missing field is an empty value.
    EXPECT_EQ(open.columnCount(), 3);
    EXPECT_EQ(open.data(open.index(2, 0)).toString(), QStringLiteral("2024-04-01"));
    EXPECT_EQ(open.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Due Date"));

    open.SetCurrentRecord(2);
    EXPECT_EQ(open.CurrentValue(QStringLiteral("periodKey")), QStringLiteral("B"));
    // Clear empties the records and sets the current record to -1, after which reads give empty
    // text.
    open.Clear();
    EXPECT_EQ(open.RecordCount(), 0);
    EXPECT_EQ(open.CurrentRecord(), -1);
    EXPECT_EQ(open.CurrentValue(QStringLiteral("end")), QString());
    // An answer without the root element empties the table too.
    const TJsonValue other = Parse(QStringLiteral(R"({"payments":[{"amount":1}]})"));
    open.Load(&other);
    EXPECT_EQ(open.RecordCount(), 0);
}

TEST(MainTables, LiabilitiesAreFlattenedToDottedFieldsAndSortedByTaxPeriod)
{
    // The liabilities go through the record type and back to JSON text before loading. The nested
    // taxPeriod becomes dotted columns such as taxperiod.from, looked up here in lower case.
    const auto record = TJSON_Liabilities::FromJsonString(QStringLiteral(
        R"({"liabilities":[)"
        R"({"taxPeriod":{"from":"2024-04-01","to":"2024-06-30"},"type":"VAT Return Debit Charge",)"
        R"("originalAmount":463872,"outstandingAmount":8.10,"due":"2024-08-07"},)"
        R"({"taxPeriod":{"from":"2024-01-01","to":"2024-03-31"},"type":"VAT CA Charge","originalAmount":1234.5,)"
        R"("due":"2024-05-07"}]})"));
    ASSERT_TRUE(record);
    TMainDataModule data;
    const TJsonValue answer = Parse(record->ToJsonString());
    data.LiabilitiesDataSet->Load(&answer);
    const TJsonDataSet& liabilities = *data.LiabilitiesDataSet;
    EXPECT_EQ(Column(liabilities, QStringLiteral("taxperiod.from")),
              QStringList({"2024-01-01", "2024-04-01"}));
    // Amounts keep their text: 1234.5 is not padded, 8.10 keeps its trailing zero, and a missing
    // amount is empty.
    EXPECT_EQ(Column(liabilities, QStringLiteral("originalamount")), QStringList({"1234.5", "463872"}));
    EXPECT_EQ(Column(liabilities, QStringLiteral("outstandingamount")), QStringList({"", "8.10"}));
}

TEST(MainTables, PaymentsSortByReceived)
{
    TMainDataModule data;
    const TJsonValue answer = Parse(QStringLiteral(
        R"({"payments":[{"amount":5,"received":"2024-03-01"},{"amount":7},{"amount":6,"received":"2024-01-01"}]})"));
    data.PaymentsDataSet->Load(&answer);
    EXPECT_EQ(Column(*data.PaymentsDataSet, QStringLiteral("Amount")), QStringList({"7", "6", "5"}));
}

TEST(MainTables, CellTexts)
{
    // Applies the program's format settings, which the date and amount texts below depend on.
    ApplyFormatSettings();
    const struct
    {
        const char* field;
        const char* value;
        const char* shown;
        Qt::Alignment alignment;
    } cases[] = {
        {"start", "2024-03-05", "05/03/2024", Qt::AlignCenter},
        {"TaxPeriod.To", "2023-12-31", "31/12/2023", Qt::AlignCenter},
        {"received", "", "", Qt::AlignHCenter | Qt::AlignVCenter}, // empty date: as the column draws it
        {"due", "soon", "soon", Qt::AlignHCenter | Qt::AlignVCenter},
        {"originalamount", "463872", "463,872.00", Qt::AlignRight | Qt::AlignVCenter},
        {"Amount", "1234.5", "1,234.50", Qt::AlignRight | Qt::AlignVCenter},
        {"outstandingAmount", "", "0.00", Qt::AlignRight | Qt::AlignVCenter},
        {"amount", "-0.004", "0.00", Qt::AlignRight | Qt::AlignVCenter},
        {"amount", "1234567.891", "1,234,567.89", Qt::AlignRight | Qt::AlignVCenter},
        {"type", "VAT Return Debit Charge", "VAT Return Debit Charge", Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const auto& c : cases) {
        // The type column passes left as its default alignment and every other field passes
        // horizontal centre. Dates are shown day/month/year and centred. Non-date text in a date
        // column is shown as it is, and an empty date stays empty. Amounts are right aligned with
        // thousands separators and two decimals. An empty amount shows 0.00, and -0.004 rounds to
        // 0.00 with no sign.
        const TGridCell cell = GridCell(QString::fromLatin1(c.field), QString::fromLatin1(c.value),
                                        c.field == std::string("type") ? Qt::AlignLeft : Qt::AlignHCenter);
        EXPECT_EQ(cell.text, QString::fromLatin1(c.shown)) << c.field << " " << c.value;
        EXPECT_EQ(cell.alignment, c.alignment) << c.field << " " << c.value;
    }
}

TEST(MainTables, ColumnWidthsFollowTheSharesAndTheLastTakesTheRest)
{
    const struct
    {
        int gridWidth;
        int scrollBar;
        int pixelsPerMm;
        QList<double> shares;
        QList<int> widths;
    } cases[] = {
        // usable = 400 - 11 - 4 - 17 - 15 = 353; 33.33% of it is 117.65 -> 118
        {400, 17, 3, {33.33, 33.33}, {118, 118, 117}},
        {300, 14, 3, {25, 25, 25}, {64, 64, 64, 63}},                     // usable 255: 63.75
        {250, 17, 4, {49}, {98, 101}},                                    // usable 199: 97.51
        {1001, 17, 3, {10, 10, 44, 13, 13}, {95, 95, 418, 124, 124, 95}}, // usable 951
    };
    for (const auto& c : cases) {
        const QList<int> widths = GridColumnWidths(c.gridWidth, c.scrollBar, c.pixelsPerMm, c.shares);
        int total = 0;
        for (const int w : widths)
            total += w;
        // The test's own sum takes 11 from the grid width, then one more than the column count,
        // then the scroll bar, then five times the pixels per millimetre. For 1001 that is
        // 1001-11-7-17-15 = 951. The shares of 10, 44 and 13 give 95, 418 and 124, and the last
        // column takes 951-856 = 95.
        const int usable =
            c.gridWidth - 11 - (static_cast<int>(c.shares.size()) + 2) - c.scrollBar - 5 * c.pixelsPerMm;
        EXPECT_EQ(total, usable) << c.gridWidth;
        EXPECT_EQ(widths, c.widths) << c.gridWidth;
    }
}

TEST(MainTables, TwelveMonthsEndingOnTheYearToDate)
{
    const std::pair<QDate, QDate> cases[] = {
        {QDate(2024, 3, 31), QDate(2023, 4, 1)}, {QDate(2024, 2, 29), QDate(2023, 3, 1)},
        {QDate(2023, 2, 28), QDate(2022, 3, 1)}, {QDate(2024, 12, 31), QDate(2024, 1, 1)},
        {QDate(2025, 3, 1), QDate(2024, 3, 2)},
    };
    // The window starts the day after the same date a year earlier. A 29 February end starts on 1
    // March, and a 31 December end starts on 1 January of the same year.
    for (const auto& [to, from] : cases)
        EXPECT_EQ(VatYearFrom(to), from) << to.toString(Qt::ISODate).toStdString();
}

TEST(MainTables, BusinessListIsSortedIgnoringCaseAndKeepsStorePositions)
{
    ResetProgramState();
    // Businesses are added at store positions 0 to 7; the one flagged deleted is left out of the
    // sorted list.
    for (const char* name : {"beta", "Alpha", "gamma", "alpha", "Émile", "eagle", "éclair", "Zeta"}) {
        TJSON_Client business;
        business.SearchRef = QString::fromUtf8(name);
        business.Vrn = QStringLiteral("123456789");
        business.Deleted = name == std::string("gamma");
        TestSession().Store().AddClient(business);
    }
    QStringList names;
    QList<int> positions;
    for (const TClientListItem& item : SortedClientList(TestSession())) {
        names << item.SearchRef;
        positions << item.Index;
    }
    // Case is ignored for accented letters too; they sort after the plain ones, by code.
    EXPECT_EQ(names, QStringList({"Alpha", "alpha", "beta", "eagle", "Zeta", "éclair", "Émile"}));
    // Positions are store indexes, not list rows. Alpha at 1 comes before alpha at 3, whose names
    // tie when case is ignored.
    EXPECT_EQ(positions, QList<int>({1, 3, 0, 5, 7, 6, 4}));

    TJSON_Client business;
    business.Vrn = QStringLiteral("123456789");
    // The info line shows the VAT number alone, or followed by " | " and the agent when one is
    // set. A null client gives empty text.
    EXPECT_EQ(ClientInfoText(&business), QStringLiteral("VAT Registration Number: 123456789"));
    business.AgentRef = QStringLiteral("Smith & Co");
    EXPECT_EQ(ClientInfoText(&business),
              QStringLiteral("VAT Registration Number: 123456789 | Agent Name: Smith & Co"));
    EXPECT_EQ(ClientInfoText(nullptr), QString());
}

TEST(MainTables, BusinessLineWarnsOnceTheAuthorityLapsesWithinThirtyDays)
{
    ResetProgramState();
    TJSON_Client business;
    business.Vrn = QStringLiteral("123456789");
    TestSession().Store().SetClientIndex(TestSession().Store().AddClient(business));
    const QString line = QStringLiteral("VAT Registration Number: 123456789");
    const QDate today(2026, 12, 14);
    // With no grant date stored, the line has no authority part.
    EXPECT_EQ(BusinessLineText(TestSession(), today), line); // no date known: an older record
    // Authority lapses 18 months after its grant.
    const struct
    {
        QDate granted;
        QString after;
    } cases[] = {
        {QDate(2025, 7, 14), {}},                                                  // lapses in 31 days
        {QDate(2025, 7, 13), QStringLiteral(" | Authority lapses on 13/01/2027")}, // in 30 days
        {QDate(2025, 6, 15), QStringLiteral(" | Authority lapses on 15/12/2026")},
        {QDate(2025, 6, 14), QStringLiteral(" | Authority lapsed on 14/12/2026")},
        {QDate(2024, 1, 1), QStringLiteral(" | Authority lapsed on 01/07/2025")},
    };
    // With today fixed, a lapse 31 days ahead adds nothing and a lapse 30 days ahead adds "lapses
    // on". A lapse falling on today reads "lapsed on".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.granted.toString(Qt::ISODate).toStdString());
        TestSession().Store().UpdateTokens(QStringLiteral("a"), QStringLiteral("r"), c.granted);
        EXPECT_EQ(BusinessLineText(TestSession(), today), line + c.after);
    }
}

// An empty grid names the next step, and HMRC's "nothing found" only once it has answered.
TEST(MainTables, EmptyGridsSayWhatToDoNext)
{
    const QString none = QStringLiteral("No payments in this period.");
    const struct
    {
        TGridSituation situation;
        const char* hint;
    } cases[] = {
        {{false, false, false, false}, "No business yet: press Add to enter the first one."},
        {{true, false, false, false}, "Choose a business from the list."},
        {{true, true, false, false}, "Press Authority to let Quillon work with HMRC for this business."},
        {{true, true, true, false},
         "Press Get to show this business's obligations, payments and liabilities."},
        {{true, true, true, true}, "No payments in this period."},
    };
    // Each further true flag in the situation moves the hint on one step; with all four set, the
    // grid's own nothing-found text is shown.
    for (const auto& c : cases)
        EXPECT_EQ(EmptyGridHint(c.situation, none), QString::fromLatin1(c.hint));

    // Loaded, even with nothing in it, is an answer; emptied again is not.
    TMainDataModule data;
    const TJsonValue answer = Parse(QStringLiteral(R"({"payments":[]})"));
    data.PaymentsDataSet->Load(&answer);
    // A load, even of an empty list, marks the data set fetched, and its nothing-found text is the
    // payments wording. After Clear, the situation built from it reports not fetched.
    EXPECT_TRUE(data.PaymentsDataSet->Fetched());
    EXPECT_EQ(data.PaymentsDataSet->NothingFoundText(), none);
    data.PaymentsDataSet->Clear();
    EXPECT_FALSE(CurrentGridSituation(TestSession(), *data.PaymentsDataSet, true).fetched);
}
