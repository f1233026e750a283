/*
 * Tests the .xlsx reader on packages built in memory. It covers every cell type, where cells
 * without references land, number formats and alignment from the styles part, finding parts
 * through relationship files, Strict and prefixed namespaces, the damage messages, reading sheets
 * and rows only when asked for, the size limits and a sheet of a million rows. Most cases go
 * through SimpleXlsx, which wraps bare rows in a full package. ReadBook then reads every sheet at
 * once, while ReadXlsxWorkbook leaves each sheet unread until something asks for it.
 */
#include "spreadsheet/XlsxReader.h"

#include "PackageBuilder.h"
#include "base/Error.h"
#include "support/Files.h"

#include <gtest/gtest.h>

namespace {

// This is the Transitional main namespace; the Strict namespaces get their own test below.
const QByteArray MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

const QString kBook = QStringLiteral("t.xlsx");

// Damage messages wrap a detail which, for a problem inside a part, starts with that part's name.
QString Damaged(const QString& detail)
{
    return QStringLiteral("The workbook \"t.xlsx\" is damaged and cannot be read (%1).").arg(detail);
}

} // namespace

TEST(XlsxReader, ReadsEveryCellType)
{
    // Shared text 0 is "zero" and text 1 is "one"; B2 and L2 refer to them by index.
    const QByteArray shared = "<sst xmlns=\"" + MainNs + "\"><si><t>zero</t></si><si><t>one</t></si></sst>";
    // G2's ISO date becomes serial 45382.5: 31 March 2024 is day 45382 in the 1900 system, and
    // noon adds half a day. H2 has no cached value, so its result type is Empty. I2 keeps its
    // cached FALSE, and J2 keeps its cached 2 without 1/0 being evaluated.
    const auto book =
        ReadBook(kBook, SimpleXlsx("<row r=\"2\">"
                                   "<c r=\"A2\"><v>-12.5</v></c>"
                                   "<c r=\"B2\" t=\"s\"><v>1</v></c>"
                                   "<c r=\"C2\" t=\"b\"><v>1</v></c>"
                                   "<c r=\"D2\" t=\"e\"><v>#REF!</v></c>"
                                   "<c r=\"E2\" t=\"str\"><f>A1</f><v>result</v></c>"
                                   "<c r=\"F2\" t=\"inlineStr\"><is><t>in</t><r><t>line</t></r></is></c>"
                                   "<c r=\"G2\" t=\"d\"><v>2024-03-31T12:00:00</v></c>"
                                   "<c r=\"H2\"><f>NOW()</f></c>"
                                   "<c r=\"I2\" t=\"b\"><f>TRUE()</f><v>0</v></c>"
                                   "<c r=\"J2\"><f>1/0</f><v>2</v></c>"
                                   "<c r=\"K2\" s=\"0\"/>"
                                   "<c r=\"L2\" t=\"s\"><v>0</v></c>"
                                   "</row>",
                                   QByteArray(), shared));
    ASSERT_EQ(book->sheetCount(), 1);
    EXPECT_EQ(book->sheetName(0), QStringLiteral("Sheet1"));
    // The cells are in row 2, which is index 1. The last column is L2, column 11.
    EXPECT_EQ(book->lastRow(0), 1);
    EXPECT_EQ(book->lastColumn(0), 11);

    struct TCase
    {
        int column;
        TCellType type;
        TCellType resultType;
        double number;
        const char* text;
    } cases[] = {
        {0, TCellType::Number, TCellType::Empty, -12.5, ""},
        {1, TCellType::Text, TCellType::Empty, 0, "one"},
        {2, TCellType::Boolean, TCellType::Empty, 1, ""},
        {3, TCellType::Error, TCellType::Empty, 0, "#REF!"},
        {4, TCellType::Formula, TCellType::Text, 0, "result"},
        {5, TCellType::Text, TCellType::Empty, 0, "inline"},
        {6, TCellType::Date, TCellType::Empty, 45382.5, ""},
        {7, TCellType::Formula, TCellType::Empty, 0, ""},
        {8, TCellType::Formula, TCellType::Boolean, 0, ""},
        {9, TCellType::Formula, TCellType::Number, 2, ""},
        {10, TCellType::Empty, TCellType::Empty, 0, ""},
        {11, TCellType::Text, TCellType::Empty, 0, "zero"},
    };
    for (const TCase& c : cases) {
        const TCell cell = book->cell(0, 1, c.column);
        EXPECT_EQ(cell.type, c.type) << c.column;
        EXPECT_EQ(cell.resultType, c.resultType) << c.column;
        EXPECT_DOUBLE_EQ(cell.number, c.number) << c.column;
        EXPECT_EQ(cell.text, QString::fromUtf8(c.text)) << c.column;
        // With no styles part, every cell that holds a value gets the General format.
        if (c.type != TCellType::Empty) {
            EXPECT_EQ(cell.formatCode, QStringLiteral("General")) << c.column;
        }
    }
    EXPECT_EQ(book->cell(0, 1, 2).displayText, QStringLiteral("TRUE"));
    EXPECT_EQ(book->cell(0, 1, 8).displayText, QStringLiteral("FALSE"));
    EXPECT_EQ(book->cell(0, 1, 3).displayText, QStringLiteral("#REF!"));
    EXPECT_EQ(book->cell(0, 1, 4).displayText, QStringLiteral("result"));
    EXPECT_EQ(book->cell(0, 0, 0).type, TCellType::Empty);
    EXPECT_EQ(book->cell(0, 1, 99).type, TCellType::Empty);

    int visited = 0;
    book->forEachCell(0, [&](int row, int column, const TCell& cell) {
        EXPECT_EQ(row, 1);
        // K2 (column 10) has a style but no value, so it is skipped. The visit counted as 10 is
        // therefore column 11, and 11 cells are visited in all.
        EXPECT_EQ(column, visited == 10 ? 11 : visited);
        EXPECT_NE(cell.type, TCellType::Empty);
        ++visited;
    });
    EXPECT_EQ(visited, 11);
}

TEST(XlsxReader, PlacesCellsWithoutReferencesAfterTheOneBefore)
{
    // A row without r follows the row before it (the first row is row 1), and a cell without r
    // follows the cell before it in its row. So the first row's cells are A1 and B1, the cell
    // after C5 is D5, and the third row element is row 6.
    const auto book = ReadBook(kBook, SimpleXlsx("<row><c><v>1</v></c><c><v>2</v></c></row>"
                                                 "<row r=\"5\"><c r=\"C5\"><v>3</v></c><c><v>4</v></c></row>"
                                                 "<row><c r=\"B6\"><v>6</v></c><c r=\"A6\"><v>5</v></c>"
                                                 "<c r=\"B6\"><v>7</v></c></row>"));
    EXPECT_DOUBLE_EQ(book->cell(0, 0, 0).number, 1);
    EXPECT_DOUBLE_EQ(book->cell(0, 0, 1).number, 2);
    EXPECT_DOUBLE_EQ(book->cell(0, 4, 2).number, 3);
    EXPECT_DOUBLE_EQ(book->cell(0, 4, 3).number, 4);
    EXPECT_DOUBLE_EQ(book->cell(0, 5, 0).number, 5);
    // A cell given twice keeps its last value; cells out of order are found.
    EXPECT_DOUBLE_EQ(book->cell(0, 5, 1).number, 7);
    std::vector<QString> order;
    book->forEachCell(
        0, [&](int row, int column, const TCell&) { order.push_back(CellReference(row, column)); });
    // forEachCell visits cells in row then column order, not file order: A6 comes before B6 even
    // though it was written after B6.
    EXPECT_EQ(order, (std::vector<QString>{"A1", "B1", "C5", "D5", "A6", "B6"}));
}

TEST(XlsxReader, ReadsFormatsAlignmentAndWrap)
{
    // Style indexes point into cellXfs: s=1 is that table's second entry, with format 170, and s=0
    // is General.
    const QByteArray styles =
        "<styleSheet xmlns=\"" + MainNs +
        "\"><numFmts><numFmt numFmtId=\"170\" formatCode=\"0.000;[Red]\\-0.000\"/>"
        "<numFmt numFmtId=\"171\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
        "<cellStyleXfs><xf numFmtId=\"170\"/></cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\"/>"
        "<xf numFmtId=\"170\"><alignment horizontal=\"center\" vertical=\"top\" wrapText=\"1\"/></xf>"
        "<xf numFmtId=\"171\"><alignment horizontal=\"centerContinuous\" vertical=\"center\"/></xf>"
        "<xf numFmtId=\"0\"><alignment horizontal=\"left\" vertical=\"distributed\" wrapText=\"true\"/></xf>"
        "<xf numFmtId=\"999\"><alignment horizontal=\"fill\" vertical=\"justify\" wrapText=\"0\"/></xf>"
        "</cellXfs></styleSheet>";
    // B1's 45000 becomes a Date because its format yyyy-mm-dd is a date format; A1's format 170 is
    // not, so A1 stays a Number.
    const auto book = ReadBook(
        kBook, SimpleXlsx("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"2\"><v>45000</v></c>"
                          "<c r=\"C1\" s=\"3\" t=\"inlineStr\"><is><t>x</t></is></c>"
                          "<c r=\"D1\" s=\"4\"><v>2</v></c><c r=\"E1\" s=\"77\"><v>3</v></c></row>",
                          styles));
    const TCell a1 = book->cell(0, 0, 0);
    EXPECT_EQ(a1.formatCode, QStringLiteral("0.000;[Red]\\-0.000"));
    EXPECT_EQ(a1.halign, THorizontalAlign::Centre);
    EXPECT_EQ(a1.valign, TVerticalAlign::Top);
    EXPECT_TRUE(a1.wrap);
    EXPECT_EQ(a1.type, TCellType::Number);
    const TCell b1 = book->cell(0, 0, 1);
    EXPECT_EQ(b1.formatCode, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(b1.type, TCellType::Date);
    // centerContinuous maps to CentreAcross. wrapText accepts both "1" and "true", while "0" or no
    // attribute means no wrap.
    EXPECT_EQ(b1.halign, THorizontalAlign::CentreAcross);
    EXPECT_EQ(b1.valign, TVerticalAlign::Centre);
    EXPECT_FALSE(b1.wrap);
    const TCell c1 = book->cell(0, 0, 2);
    EXPECT_EQ(c1.halign, THorizontalAlign::Left);
    EXPECT_EQ(c1.valign, TVerticalAlign::Distributed);
    EXPECT_TRUE(c1.wrap);
    const TCell d1 = book->cell(0, 0, 3);
    EXPECT_EQ(d1.formatCode, QStringLiteral("General")); // an id that is neither built in nor defined
    EXPECT_EQ(d1.halign, THorizontalAlign::Fill);
    EXPECT_EQ(d1.valign, TVerticalAlign::Justify);
    EXPECT_FALSE(d1.wrap);
    const TCell e1 = book->cell(0, 0, 4); // a style index beyond the table: the default
    EXPECT_EQ(e1.formatCode, QStringLiteral("General"));
    EXPECT_EQ(e1.halign, THorizontalAlign::General);
    EXPECT_EQ(e1.valign, TVerticalAlign::Bottom);
}

TEST(XlsxReader, FindsPartsThroughRelationships)
{
    // The workbook sits in a folder of its own; targets are absolute, relative with "..", and
    // percent-encoded; a chart sheet is a sheet without cells; part names ignore case.
    const QByteArray sheet =
        "<worksheet xmlns=\"" + MainNs +
        "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData></worksheet>";
    // The root relationships skip the extended-properties entry and follow officeDocument to
    // /book/main.xml. Sheet targets resolve against book/: "../Sheets/Sheet%201.xml" reaches
    // sheets/sheet 1.xml through percent-decoding and a match that ignores case, and
    // "/sheets/./three.xml" drops its dot segment. The external hyperlink does not get in the way
    // of the read.
    const auto book = ReadBook(
        kBook,
        ZipPackage({
            {"_rels/.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"a\" Type=\"" +
                 RelNs +
                 "/extended-properties\" Target=\"docProps/app.xml\"/>"
                 "<Relationship Id=\"b\" Type=\"" +
                 RelNs + "/officeDocument\" Target=\"/book/main.xml\"/></Relationships>"},
            {"book/main.xml", "<workbook xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs +
                                  "\"><workbookPr date1904=\"true\"/><sheets>"
                                  "<sheet name=\"First &amp; one\" sheetId=\"1\" r:id=\"s1\"/>"
                                  "<sheet name=\"Chart\" sheetId=\"2\" r:id=\"s2\"/>"
                                  "<sheet name=\"Third\" sheetId=\"3\" r:id=\"s3\"/></sheets></workbook>"},
            {"book/_rels/main.xml.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"s1\" Type=\"" +
                 RelNs + "/worksheet\" Target=\"../Sheets/Sheet%201.xml\"/><Relationship Id=\"s2\" Type=\"" +
                 RelNs + "/chartsheet\" Target=\"charts/c.xml\"/><Relationship Id=\"s3\" Type=\"" + RelNs +
                 "/worksheet\" Target=\"/sheets/./three.xml\"/><Relationship Id=\"x\" Type=\"" + RelNs +
                 "/hyperlink\" Target=\"https://example.invalid/\" "
                 "TargetMode=\"External\"/></Relationships>"},
            {"sheets/sheet 1.xml", sheet},
            {"sheets/three.xml", QByteArray(sheet).replace("<v>7</v>", "<v>9</v>")},
        }));
    // The &amp; in the sheet name is decoded.
    EXPECT_EQ(book->sheetNames(), QStringList({"First & one", "Chart", "Third"}));
    // date1904="true" on workbookPr selects the 1904 date system.
    EXPECT_TRUE(book->date1904());
    EXPECT_DOUBLE_EQ(book->cell(0, 0, 0).number, 7);
    // The chart sheet is listed but holds no cells, so its last row is -1.
    EXPECT_EQ(book->lastRow(1), -1);
    EXPECT_DOUBLE_EQ(book->cell(2, 0, 0).number, 9);
}

TEST(XlsxReader, ReadsStrictNamespacesAndPackagesWithoutRootRelationships)
{
    const QByteArray strictMain = "http://purl.oclc.org/ooxml/spreadsheetml/main";
    const QByteArray strictRel = "http://purl.oclc.org/ooxml/officeDocument/relationships";
    // The package has no _rels/.rels, yet the workbook is still found at xl/workbook.xml. The
    // Strict namespaces on the workbook, relationships and sheet are accepted.
    const auto book = ReadBook(
        kBook, ZipPackage({
                   {"xl/workbook.xml",
                    "<workbook xmlns=\"" + strictMain + "\" xmlns:r=\"" + strictRel +
                        "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
                   {"xl/_rels/workbook.xml.rels",
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Type=\"" +
                        strictRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                   {"xl/worksheets/sheet1.xml",
                    "<worksheet xmlns=\"" + strictMain +
                        "\"><sheetData><row r=\"3\"><c r=\"B3\" t=\"d\"><v>1900-01-01</v></c>"
                        "</row></sheetData></worksheet>"},
               }));
    ASSERT_EQ(book->sheetCount(), 1);
    EXPECT_DOUBLE_EQ(book->cell(0, 2, 1).number, 1); // the 1900 date system's day one
}

TEST(XlsxReader, ReadsPrefixedElements)
{
    // Elements carrying an x: prefix bound to the main namespace read like unprefixed ones.
    const auto book =
        ReadBook(kBook, SimpleXlsx("<x:worksheet xmlns:x=\"" + MainNs +
                                   "\"><x:sheetData><x:row r=\"2\"><x:c r=\"C2\" t=\"inlineStr\"><x:is>"
                                   "<x:t>prefixed</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>"));
    EXPECT_EQ(book->cell(0, 1, 2).text, QStringLiteral("prefixed"));
}

TEST(XlsxReader, DamagedPartsGiveOneClearMessage)
{
    // These nested entities would multiply the text. The reader refuses any document type
    // declaration, so it expands none of them.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lol3;</t>"
        "</is></c></row></sheetData></worksheet>";
    // This declares an external entity on a file path; with document type declarations refused, it
    // is never resolved.
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&x;</t>"
        "</is></c></row></sheetData></worksheet>";
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    // For an undeclared entity, a missing </row> and an unclosed sheet element in the workbook,
    // only the damaged prefix is checked. A workbook target ending in .bin gives the
    // not-a-workbook message rather than a damage message.
    struct TCase
    {
        QByteArray content;
        QString message;
    } cases[] = {
        {SimpleXlsx(laughs), Damaged(part + ": a document type declaration is not allowed")},
        {SimpleXlsx("<row r=\"1\"/>", QByteArray(),
                    "<!DOCTYPE sst [<!ENTITY a \"b\">]><sst><si><t>&a;</t></si></sst>"),
         Damaged("xl/sharedStrings.xml: a document type declaration is not allowed")},
        {SimpleXlsx("<row r=\"1\"/>", "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"&bad;\"/>"
                                      "</numFmts></styleSheet>"),
         Damaged("xl/styles.xml: a bad character reference")},
        {SimpleXlsx(external), Damaged(part + ": a document type declaration is not allowed")},
        {SimpleXlsx("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&undeclared;</t></is></c></row>"),
         QString()},
        {SimpleXlsx("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"),
         Damaged(part + ": a cell reference XFE1 outside the sheet")},
        {SimpleXlsx("<row r=\"1048577\"/>"), Damaged(part + ": a row number 1048577 outside the sheet")},
        {SimpleXlsx("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
         Damaged(part + ": a cell refers to shared text 0, which is missing")},
        {SimpleXlsx("<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>"),
         Damaged(part + ": a number cell holds \"12abc\"")},
        {SimpleXlsx("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>31/03/2024</v></c></row>"),
         Damaged(part + ": a date cell holds \"31/03/2024\"")},
        {SimpleXlsx("<row r=\"1\"><c r=\"A1\" t=\"q\"><v>1</v></c></row>"),
         Damaged(part + ": a cell of unknown type \"q\"")},
        {SimpleXlsx("<row r=\"1\"><c r=\"A1\"><v>1</v></c>"), QString()},
        {ZipPackage({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"A\"></sheets></workbook>"}}),
         QString()},
        {ZipPackage(
             {{"_rels/.rels",
               "<Relationships><Relationship Id=\"1\" Type=\"x/officeDocument\" Target=\"xl/gone.xml\"/>"
               "</Relationships>"}}),
         Damaged("the workbook part xl/gone.xml is missing")},
        {ZipPackage(
             {{"_rels/.rels",
               "<Relationships><Relationship Id=\"1\" Type=\"x/officeDocument\" Target=\"xl/workbook.bin\"/>"
               "</Relationships>"}}),
         QStringLiteral("The file \"t.xlsx\" is not an Excel workbook (.xlsx, .xlsm or .xls).")},
    };
    for (const TCase& c : cases) {
        const QString message = ReadBookError(kBook, c.content);
        if (c.message.isEmpty())
            EXPECT_TRUE(message.startsWith(QStringLiteral("The workbook \"t.xlsx\" is damaged")))
                << message.toStdString();
        else
            EXPECT_EQ(message, c.message);
    }
}

TEST(XlsxReader, SheetsAreReadWhenFirstAskedFor)
{
    // ReadXlsxWorkbook leaves sheets unread, so sheet 1's bad number raises only when one of its
    // cells is asked for. By then sheet 0 has already been read.
    const auto book = ReadXlsxWorkbook(
        XlsxWithSheets({{QStringLiteral("Good"), "<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>"},
                        {QStringLiteral("Bad"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c>"
                                                "<c r=\"B1\"><v>12abc</v></c></row>"}}),
        QStringLiteral("t.xlsx"));
    EXPECT_EQ(book->sheetNames(), QStringList({QStringLiteral("Good"), QStringLiteral("Bad")}));
    EXPECT_EQ(book->cell(0, 0, 0).displayText, QStringLiteral("5"));
    // A damaged sheet raises whenever it is asked for, and keeps nothing half-read.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            (void)book->cell(1, 0, 0);
            ADD_FAILURE() << "no error";
        } catch (const EQuillonError& error) {
            EXPECT_EQ(error.message(), Damaged("xl/worksheets/sheet2.xml: a number cell holds \"12abc\""));
        }
    }
    // Sheet 1's failure leaves sheet 0 untouched.
    EXPECT_EQ(book->cell(0, 0, 0).displayText, QStringLiteral("5"));
    // A1 is sheet 0's only cell, so its last column is 0.
    EXPECT_EQ(book->lastColumn(0), 0);
}

TEST(XlsxReader, ReadsOnlyTheRowsAskedForUntilMoreIsWanted)
{
    const QByteArray rows = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                            "<row r=\"2\"><c r=\"A2\"><v>12abc</v></c></row>"
                            "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"D3\"><v>4</v></c></row>";
    const auto book = ReadXlsxWorkbook(SimpleXlsx(rows), QStringLiteral("t.xlsx"));
    // Reading only rows 0 and 2 passes over row 1, so its bad number raises nothing yet.
    book->loadRows(0, {0});
    book->loadRows(0, {2, 2}); // the row read before stays read
    EXPECT_EQ(book->cell(0, 0, 0).displayText, QStringLiteral("1"));
    EXPECT_EQ(book->cell(0, 2, 3).displayText, QStringLiteral("4"));
    book->loadRows(0, {0}); // already read
    // Anything else reads the whole sheet, and finds the damage the rows asked for passed over.
    EXPECT_THROW((void)book->cell(0, 1, 0), EQuillonError);
    // lastRow needs the whole sheet too, so the damage raises again.
    EXPECT_THROW((void)book->lastRow(0), EQuillonError);

    // A cell written in another row's element is still found.
    const auto moved =
        ReadXlsxWorkbook(SimpleXlsx("<row r=\"1\"><c r=\"B3\"><v>7</v></c></row>"), QStringLiteral("t.xlsx"));
    // Row 2, where B3 belongs, is asked for even though B3 sits inside row 1's element, and the
    // cell is still found.
    moved->loadRows(0, {2});
    EXPECT_EQ(moved->cell(0, 2, 1).displayText, QStringLiteral("7"));

    const auto whole =
        ReadXlsxWorkbook(SimpleXlsx(QByteArray(rows).replace("12abc", "2")), QStringLiteral("t.xlsx"));
    // With no damage, the whole-sheet reads behind cell and lastRow succeed, and they show D3 as
    // the last cell.
    whole->loadRows(0, {0});
    EXPECT_EQ(whole->cell(0, 2, 3).displayText, QStringLiteral("4"));
    EXPECT_EQ(whole->lastRow(0), 2);
    EXPECT_EQ(whole->lastColumn(0), 3);
}

TEST(XlsxReader, LimitsBoundWhatAFileMayTake)
{
    TWorkbookLimits small;
    // The caps are 1 MB for any one part, 2 MB in all, 1000 cells and 5 parts.
    small.maxPartBytes = 1 << 20;
    small.maxTotalBytes = 2 << 20;
    small.maxCells = 1000;
    small.maxParts = 5;
    QByteArray rows;
    // 1001 rows of one cell each go one past the cell cap.
    for (int i = 1; i <= 1001; ++i)
        rows += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) +
                "\"><v>1</v></c></row>";
    EXPECT_EQ(ReadBookError(kBook, SimpleXlsx(rows), small),
              QStringLiteral("The workbook \"t.xlsx\" is too large to read (more than 1000 cells)."));

    // 2 MB of spaces inside one row push the sheet part past its 1 MB cap. That is the cap the
    // message names.
    QByteArray big(2 << 20, ' ');
    EXPECT_EQ(
        ReadBookError(kBook, SimpleXlsx("<row r=\"1\">" + big + "</row>"), small),
        QStringLiteral("The workbook \"t.xlsx\" is too large to read (the part xl/worksheets/sheet1.xml "
                       "inflates to more than 1 MB)."));

    TParts many;
    for (int i = 0; i < 6; ++i)
        many.emplace_back(QStringLiteral("part%1").arg(i), "x");
    // Six one-byte parts are one over the cap of five, whatever the parts hold.
    EXPECT_EQ(ReadBookError(kBook, ZipPackage(many), small),
              QStringLiteral("The workbook \"t.xlsx\" is too large to read (more than 5 parts)."));
}

TEST(XlsxReader, ZipWhoseHeadersUnderstateTheSizeStopsAtTheCap)
{
    // The headers of this fixture state a smaller size than the part really inflates to.
    const QByteArray bomb = ReadAll(QStringLiteral(QUILLON_SPREADSHEET_FIXTURES "/bomb-lying.xlsx"));
    ASSERT_FALSE(bomb.isEmpty());
    TWorkbookLimits small;
    small.maxPartBytes = 1 << 20;
    // With a 1 MB part cap, the reader has to stop on what it actually inflates. Only the prefix
    // is checked, so either a too-large or a damaged message passes.
    const QString message = ReadBookError(kBook, bomb, small);
    EXPECT_TRUE(message.startsWith(QStringLiteral("The workbook \"t.xlsx\" is "))) << message.toStdString();
}

TEST(XlsxReader, MillionRowSheetKeepsOnlyItsCells)
{
    QByteArray rows;
    // About 48 MB is reserved up front, so the loop adds to the rows without reallocating again
    // and again.
    rows.reserve(48 << 20);
    // Odd rows are empty and even rows hold one number in column B. That gives 500000 cells, and
    // XFD1048576 at the sheet's far corner makes 500001.
    for (int i = 1; i <= 1000000; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 2 == 0)
            rows += "<row r=\"" + n + "\"><c r=\"B" + n + "\"><v>" + n + "</v></c></row>";
        else
            rows += "<row r=\"" + n + "\"/>"; // empty rows cost nothing
    }
    rows += "<row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\"><is><t>last</t></is></c></row>";
    const auto book = ReadBook(kBook, SimpleXlsx(rows));
    EXPECT_EQ(book->lastRow(0), 1048575);
    EXPECT_EQ(book->lastColumn(0), 16383);
    // Row 1000000 is index 999999 and holds 1000000; the row before it is empty.
    EXPECT_DOUBLE_EQ(book->cell(0, 999999, 1).number, 1000000);
    EXPECT_EQ(book->cell(0, 999998, 1).type, TCellType::Empty);
    EXPECT_EQ(book->cell(0, 1048575, 16383).text, QStringLiteral("last"));
    long count = 0;
    book->forEachCell(0, [&](int, int, const TCell&) { ++count; });
    EXPECT_EQ(count, 500001);
}
