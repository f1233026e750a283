/*
 * Tests the BIFF8 .xls reader on workbooks built byte by byte with the PackageBuilder helpers. It
 * covers shared texts split across CONTINUE records, the cell record kinds with their formats and
 * alignment, the messages for damaged streams, reading a sheet only when it is asked for, and the
 * size limits. The local helpers assemble record payloads: Cell writes the row, column and XF head
 * that cell records share, Formula and Special build FORMULA records and their results, and Double
 * and Utf16 lay out raw value bytes.
 */
#include "spreadsheet/XlsReader.h"

#include "PackageBuilder.h"
#include "base/Error.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

const QString kBook = QStringLiteral("t.xls");

QString Damaged(const char* detail)
{
    // Every damage message has this fixed frame around its detail, so the cases compare whole
    // strings.
    return QStringLiteral("The workbook \"t.xls\" is damaged and cannot be read (%1).").arg(detail);
}

// Cell record heads: row, column, XF index.
QByteArray Cell(quint16 row, quint16 column, quint16 xf = 15)
{
    // XF 15 is the last of the 16 default XF records that SimpleXls writes, so cells with no
    // explicit format use it.
    return U16(row) + U16(column) + U16(xf);
}

QByteArray Double(double value)
{
    QByteArray bytes(8, '\0');
    // The eight raw bytes of the double, as NUMBER records and FORMULA results carry them.
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}

QByteArray Utf16(const QString& text)
{
    QByteArray bytes;
    // Each QChar becomes one 16-bit unit, the uncompressed form that a flag byte of 1 announces.
    for (QChar c : text)
        bytes += U16(c.unicode());
    return bytes;
}

// FORMULA with a special result (string 0, Boolean 1, error 2, empty string 3) or a number.
QByteArray Formula(quint16 row, quint16 column, const QByteArray& result)
{
    // The eight-byte result is followed by a 16-bit options word, a 32-bit field and a 16-bit
    // expression length of zero, so the FORMULA has no tokens.
    return BiffRecord(0x0006, Cell(row, column) + result + U16(0) + U32(0) + U16(0));
}

QByteArray Special(quint8 kind, quint8 value)
{
    // This lays out the eight-byte result: the kind, a zero, the value byte, three zeros, and then
    // 0xFFFF in the top two bytes, which marks the result as not a number. For kind 0 the text
    // follows in a separate STRING record.
    return QByteArray(1, char(kind)) + QByteArray(1, '\0') + QByteArray(1, char(value)) +
           QByteArray(3, '\0') + U16(0xFFFF);
}

} // namespace

TEST(XlsReader, ReadsSharedTextsSplitAcrossContinueRecords)
{
    // 0 "first"; 1 "abcdef" whose last three characters go on, 16 bits wide, in a CONTINUE that
    // begins with a fresh flag byte; 2 a rich text with phonetic data whose runs cross into the
    // next CONTINUE; 3 a text whose header begins that CONTINUE (no flag byte before it).
    const QByteArray sst =
        BiffRecord(0x00FC, U32(4) + U32(4) + BiffString("first") + U16(6) + QByteArray(1, '\0') + "abc") +
        BiffRecord(0x003C, QByteArray(1, '\1') + Utf16(QStringLiteral("d€f")) + U16(4) +
                               QByteArray(1, char(0x0C)) + U16(1) + U32(2) + "rich" + U16(0)) +
        BiffRecord(0x003C, U16(0) + "\x07\x07" + BiffString("last"));
    // Each shared-text cell holds Cell plus a 32-bit index into the four texts. In the table both
    // counts are 4. Text 2's flags 0x0C announce rich runs and phonetic data: one four-byte run,
    // split between the U16(0) ending the first CONTINUE and the U16(0) starting the second, then
    // two bytes of phonetic data.
    const auto book = ReadBook(kBook, SimpleXls(sst, BiffRecord(0x00FD, Cell(0, 0) + U32(0)) +
                                                         BiffRecord(0x00FD, Cell(1, 0) + U32(1)) +
                                                         BiffRecord(0x00FD, Cell(2, 0) + U32(2)) +
                                                         BiffRecord(0x00FD, Cell(3, 0) + U32(3))));
    EXPECT_EQ(book->cell(0, 0, 0).text, QStringLiteral("first"));
    // The first CONTINUE's flag byte of 1 switches the rest of "abcdef" to 16-bit characters,
    // which is how € gets through.
    EXPECT_EQ(book->cell(0, 1, 0).text, QStringLiteral("abcd€f"));
    EXPECT_EQ(book->cell(0, 2, 0).text, QStringLiteral("rich"));
    EXPECT_EQ(book->cell(0, 3, 0).text, QStringLiteral("last"));
    EXPECT_EQ(book->cell(0, 3, 0).type, TCellType::Text);
}

TEST(XlsReader, ReadsEveryCellRecord)
{
    // After the 16 defaults, BiffXf(164, 0x1B) becomes XF 16 and BiffXf(14, 0) becomes XF 17. 0x1B
    // is 0x03 | 0x08 | 0x10: horizontal 3 (right), wrap, and vertical 1 (centre), as the checks on
    // A1 expect.
    const QByteArray globals = BiffRecord(0x0022, U16(1)) + // 1904 dates
                               BiffRecord(0x041E, U16(164) + BiffString("0.0%")) + BiffXf(164, 0x1B) +
                               BiffXf(14, 0x00);
    // This is a chart substream with its own BOF, one NUMBER at J10 and an EOF. The reader must
    // skip it, so J10 stays Empty in the sheet.
    const QByteArray chart = BiffRecord(0x0809, U16(0x0600) + U16(0x0020) + QByteArray(12, '\0')) +
                             BiffRecord(0x0203, Cell(9, 9) + Double(99)) + BiffRecord(0x000A, QByteArray());
    // RK values keep flags in their low two bits: bit 1 marks an integer and bit 0 a division by
    // 100, so (12345 << 2) | 3 reads 123.45. 0x3FF00000 has neither bit set and is the top half of
    // the double 1.0. The MULRK covers row 1, columns 2 to 3, with XF 15 for 7 and XF 17 (format
    // 14) for 8. B4's STRING is split by a CONTINUE into "res" + "ult", with another record
    // standing between the FORMULA and it.
    const QByteArray sheet =
        BiffRecord(0x0203, Cell(0, 0, 16) + Double(0.125)) +
        BiffRecord(0x027E, Cell(0, 1) + U32((1234u << 2) | 2)) +
        BiffRecord(0x027E, Cell(0, 2) + U32((12345u << 2) | 3)) +
        BiffRecord(0x027E, Cell(0, 3) + U32(0x3FF00000)) +
        BiffRecord(0x00BD,
                   U16(1) + U16(2) + U16(15) + U32((7u << 2) | 2) + U16(17) + U32((8u << 2) | 2) + U16(3)) +
        BiffRecord(0x0204, Cell(2, 0) + U16(3) + QByteArray(1, '\1') + Utf16(QStringLiteral("£€x"))) +
        BiffRecord(0x0205, Cell(2, 1) + QByteArray(1, '\1') + QByteArray(1, '\0')) +
        BiffRecord(0x0205, Cell(2, 2) + QByteArray(1, char(0x07)) + QByteArray(1, '\1')) +
        Formula(3, 0, Double(42.5)) + Formula(3, 1, Special(0, 0)) + BiffRecord(0x04BC, QByteArray(8, '\0')) +
        BiffRecord(0x0207, U16(6) + QByteArray(1, '\0') + "res") +
        BiffRecord(0x003C, QByteArray(1, '\0') + "ult") + Formula(3, 2, Special(1, 1)) +
        Formula(3, 3, Special(2, 0x2A)) + Formula(3, 4, Special(3, 0)) + Formula(3, 5, Special(0, 0)) +
        chart + BiffRecord(0x0201, Cell(5, 5)) + Formula(4, 0, Special(0, 0));
    const auto book = ReadBook(kBook, SimpleXls(globals, sheet, "Data sheet"));
    EXPECT_EQ(book->sheetNames(), QStringList({"Data sheet"}));
    // The record with value 1 ahead of the formats switches the book to 1904 dates.
    EXPECT_TRUE(book->date1904());

    // B3 and C3 are BOOLERR cells: value 1 with flag 0 is TRUE, and value 7 with flag 1 is the
    // error #DIV/0!. F4 and A5 are string-result formulas with no STRING after them (the chart BOF
    // and the sheet's end come next), so they keep an empty Text result.
    struct TCase
    {
        const char* ref;
        TCellType type;
        TCellType resultType;
        double number;
        QString text;
    } cases[] = {
        {"A1", TCellType::Number, TCellType::Empty, 0.125, ""},
        {"B1", TCellType::Number, TCellType::Empty, 1234, ""},
        {"C1", TCellType::Number, TCellType::Empty, 123.45, ""},
        {"D1", TCellType::Number, TCellType::Empty, 1, ""},
        {"C2", TCellType::Number, TCellType::Empty, 7, ""},
        {"D2", TCellType::Date, TCellType::Empty, 8, ""},
        {"A3", TCellType::Text, TCellType::Empty, 0, QStringLiteral("£€x")},
        {"B3", TCellType::Boolean, TCellType::Empty, 1, ""},
        {"C3", TCellType::Error, TCellType::Empty, 0, "#DIV/0!"},
        {"A4", TCellType::Formula, TCellType::Number, 42.5, ""},
        {"B4", TCellType::Formula, TCellType::Text, 0, "result"},
        {"C4", TCellType::Formula, TCellType::Boolean, 1, ""},
        {"D4", TCellType::Formula, TCellType::Error, 0, "#N/A"},
        {"E4", TCellType::Formula, TCellType::Text, 0, ""},
        {"F4", TCellType::Formula, TCellType::Text, 0, ""}, // its STRING record never came
        {"A5", TCellType::Formula, TCellType::Text, 0, ""},
        {"J10", TCellType::Empty, TCellType::Empty, 0, ""}, // in the embedded chart
        {"F6", TCellType::Empty, TCellType::Empty, 0, ""},  // BLANK
    };
    for (const TCase& c : cases) {
        int row = 0, column = 0;
        ASSERT_TRUE(ParseCellReference(QString::fromUtf8(c.ref), row, column));
        const TCell cell = book->cell(0, row, column);
        EXPECT_EQ(cell.type, c.type) << c.ref;
        EXPECT_EQ(cell.resultType, c.resultType) << c.ref;
        EXPECT_DOUBLE_EQ(cell.number, c.number) << c.ref;
        EXPECT_EQ(cell.text, c.text) << c.ref;
    }
    const TCell percent = book->cell(0, 0, 0);
    EXPECT_EQ(percent.formatCode, QStringLiteral("0.0%"));
    EXPECT_EQ(percent.displayText, QStringLiteral("12.5%"));
    EXPECT_EQ(percent.halign, THorizontalAlign::Right);
    EXPECT_EQ(percent.valign, TVerticalAlign::Centre);
    EXPECT_TRUE(percent.wrap);
    // Serial 8 in the 1904 system counts from 1 January 1904 and lands on 9 January. Format 14
    // writes the day first.
    EXPECT_EQ(book->cell(0, 1, 3).displayText,
              QStringLiteral("09/01/1904")); // built-in 14 (UK short date), 1904 dates
    EXPECT_EQ(book->cell(0, 3, 2).displayText, QStringLiteral("TRUE"));
    EXPECT_EQ(book->cell(0, 1, 2).halign, THorizontalAlign::General);
    EXPECT_EQ(book->cell(0, 1, 2).valign, TVerticalAlign::Bottom);
    // The BLANK at F6 does not count: the last row is 4 (A5) and the last column is 5 (F4).
    EXPECT_EQ(book->lastRow(0), 4);
    EXPECT_EQ(book->lastColumn(0), 5);
}

TEST(XlsReader, DamagedStreamsGiveOneClearMessage)
{
    // The table claims two texts but holds one, so it ends early.
    const QByteArray sst = BiffRecord(0x00FC, U32(2) + U32(2) + BiffString("one"));
    const QByteArray good = SimpleXls(QByteArray(), BiffRecord(0x0203, Cell(0, 0) + Double(1)));
    TParts streams = OleStreams(good);
    ASSERT_EQ(streams.size(), 1u);
    // This is the workbook stream of a well-formed file; the cases below cut or patch it to reach
    // the stream-level messages.
    const QByteArray stream = streams[0].second;
    // Cutting 4 bytes drops the sheet's closing EOF record, which is a bare type and a zero
    // length. Cutting 2 bytes leaves a record header half there.
    struct TCase
    {
        QByteArray content;
        QString message;
    } cases[] = {
        {SimpleXls(sst, QByteArray()), Damaged("the shared text table ends early")},
        {SimpleXls(QByteArray(), BiffRecord(0x00FD, Cell(0, 0) + U32(0))),
         Damaged("a cell refers to shared text 0, which is missing")},
        {SimpleXls(QByteArray(), BiffRecord(0x0203, Cell(0, 0) + "short")), Damaged("a short NUMBER record")},
        {SimpleXls(QByteArray(), BiffRecord(0x00BD, U16(0) + U16(0) + "12345")),
         Damaged("a malformed MULRK record")},
        {OleFile({{"Workbook", stream.left(stream.size() - 4)}}),
         Damaged("a sheet ends without its EOF record")},
        {OleFile({{"Workbook", stream.left(stream.size() - 2)}}),
         Damaged("the workbook stream ends inside a record")},
        {OleFile({{"Workbook", QByteArray()}}), Damaged("the workbook stream is empty")},
        {OleFile({{"Workbook", BiffRecord(0x0001, QByteArray(8, '\0'))}}),
         Damaged("the workbook stream does not begin with a BOF record")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ReadBookError(kBook, c.content), c.message);

    // A sheet whose stated position is past the end of the stream.
    QByteArray moved = stream;
    // The BOUNDSHEET is found by its type bytes in little-endian order. The four bytes after its
    // type and length hold the sheet's position in the stream, which is replaced by one far past
    // the end.
    const qsizetype boundSheet = moved.indexOf(QByteArray::fromHex("8500"));
    ASSERT_GT(boundSheet, 0);
    moved.replace(boundSheet + 4, 4, U32(0x7FFFFFF0));
    EXPECT_EQ(ReadBookError(kBook, OleFile({{"Workbook", moved}})),
              Damaged("a sheet lies outside the workbook stream"));
}

TEST(XlsReader, SheetsAreReadWhenFirstAskedFor)
{
    // ReadOleWorkbook is used without LoadAllSheets, so the sheet names are available even though
    // the sheet itself is damaged.
    const auto book = ReadOleWorkbook(
        SimpleXls(QByteArray(), BiffRecord(0x0203, Cell(0, 0) + "short"), "Ledger"), QStringLiteral("t.xls"));
    EXPECT_EQ(book->sheetNames(), QStringList(QStringLiteral("Ledger")));
    // Two attempts show that the failure is not kept as an empty sheet: each loadSheet raises the
    // same message again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            book->loadSheet(0);
            ADD_FAILURE() << "no error";
        } catch (const EQuillonError& error) {
            EXPECT_EQ(error.message(), Damaged("a short NUMBER record"));
        }
    }
}

TEST(XlsReader, LimitsBoundWhatAFileMayTake)
{
    TWorkbookLimits small;
    // Four NUMBER records go against a cap of three cells.
    small.maxCells = 3;
    QByteArray cells;
    for (quint16 row = 0; row < 4; ++row)
        cells += BiffRecord(0x0203, Cell(row, 0) + Double(row));
    EXPECT_EQ(ReadBookError(kBook, SimpleXls(QByteArray(), cells), small),
              QStringLiteral("The workbook \"t.xls\" is too large to read (more than 3 cells)."));
    // A shared text table that claims four billion texts costs no more than the texts it holds.
    const QByteArray huge = BiffRecord(0x00FC, U32(0xFFFFFFFF) + U32(0xFFFFFFFF) + BiffString("only"));
    // The claimed count of 0xFFFFFFFF texts is not taken as a size to reserve. The table holds one
    // text, so the read ends with the early-end message, not the limit message.
    EXPECT_EQ(ReadBookError(kBook, SimpleXls(huge, QByteArray())),
              Damaged("the shared text table ends early"));
}
