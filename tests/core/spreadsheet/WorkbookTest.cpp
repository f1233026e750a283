/*
 * Tests the workbook entry points: A1 reference parsing and writing, OpenWorkbook's choice of
 * reader by file content, sheet lookup by name, and the single message each kind of bad file
 * produces. Test files are written into a temporary folder through WriteFile and opened by path.
 * OpenError loads every sheet, so damage anywhere in a file surfaces as the one EQuillonError
 * message the cases compare. Fixture paths come from the fixtures folder the build defines.
 */
#include "spreadsheet/Workbook.h"

#include "PackageBuilder.h"
#include "base/Error.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString Fixture(const char* name)
{
    // The fixtures macro is pasted next to "/" inside QStringLiteral, so it has to expand to a
    // plain string literal.
    return QStringLiteral(QUILLON_SPREADSHEET_FIXTURES "/") + QString::fromUtf8(name);
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = WriteFileIn(dir.path(), name, content);
    // This is EXPECT rather than ASSERT because a gtest ASSERT cannot be used in a function that
    // returns a value; an empty path marks a write that failed.
    EXPECT_FALSE(path.isEmpty());
    return path;
}

// The message OpenWorkbook raises for a file; empty when it opens.
QString OpenError(const QString& path)
{
    try {
        // Sheets may be read only when first asked for, so LoadAllSheets is needed. Without it,
        // damage inside a sheet would go unraised and this would return an empty message.
        LoadAllSheets(OpenWorkbook(path));
    } catch (const EQuillonError& error) {
        return error.message();
    }
    return QString();
}

} // namespace

TEST(CellReferences, ParsesA1WithOrWithoutDollars)
{
    // Rows and columns are zero-based: B12 is row 11, column 1. XFD1048576 is the largest
    // reference, so XFE1 and A1048577 are each one past the edge. A dollar may stand before either
    // part, but not twice and not at the end. Lower case and surrounding spaces are accepted,
    // while sheet-qualified or split text is refused.
    struct TCase
    {
        const char* text;
        bool ok;
        int row;
        int column;
    } cases[] = {
        {"A1", true, 0, 0},
        {"B12", true, 11, 1},
        {"$B$12", true, 11, 1},
        {"b12", true, 11, 1},
        {"$b12", true, 11, 1},
        {"B$12", true, 11, 1},
        {"AA10", true, 9, 26},
        {"XFD1048576", true, 1048575, 16383},
        {" C3 ", true, 2, 2},
        {"A0", false, 0, 0},
        {"ZZZZZZ", false, 0, 0},
        {"XFE1", false, 0, 0},
        {"A1048577", false, 0, 0},
        {"", false, 0, 0},
        {"12", false, 0, 0},
        {"B", false, 0, 0},
        {"$$B1", false, 0, 0},
        {"B1$", false, 0, 0},
        {"B-1", false, 0, 0},
        {"B1C", false, 0, 0},
        {"Sheet1!B1", false, 0, 0},
        {"B 1", false, 0, 0},
        {"A99999999999", false, 0, 0},
    };
    for (const TCase& c : cases) {
        // Both outputs start at -1, so a parser that reports success without writing them fails
        // the comparison.
        int row = -1, column = -1;
        EXPECT_EQ(ParseCellReference(QString::fromUtf8(c.text), row, column), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(row, c.row) << c.text;
            EXPECT_EQ(column, c.column) << c.text;
        }
    }
}

TEST(CellReferences, WritesA1)
{
    EXPECT_EQ(CellReference(11, 1), QStringLiteral("B12"));
    EXPECT_EQ(CellReference(0, 25), QStringLiteral("Z1"));
    EXPECT_EQ(CellReference(0, 26), QStringLiteral("AA1"));
    EXPECT_EQ(CellReference(1048575, 16383), QStringLiteral("XFD1048576"));
    // Column names count in bijective base 26: 26 is AA and 27 is AB. 701 is 26 + 26 × 26 − 1, the
    // last two-letter name ZZ, so 702 starts AAA.
    EXPECT_EQ(ColumnName(27), QStringLiteral("AB"));
    EXPECT_EQ(ColumnName(701), QStringLiteral("ZZ"));
    EXPECT_EQ(ColumnName(702), QStringLiteral("AAA"));
    // The columns are chosen at the edges between name lengths, and each must survive the trip
    // through CellReference and back through ParseCellReference.
    for (int column : {0, 25, 26, 51, 52, 701, 702, 16383}) {
        int r = 0, c = 0;
        ASSERT_TRUE(ParseCellReference(CellReference(7, column), r, c));
        EXPECT_EQ(c, column);
    }
}

TEST(OpenWorkbook, PicksTheReaderByContentNotExtension)
{
    QTemporaryDir dir;
    const QByteArray xls = ReadAll(Fixture("figures.xls"));
    ASSERT_FALSE(xls.isEmpty());
    // An .xls body under an .xlsx name still opens as BIFF8, as its 65536-row limit shows. The zip
    // with no extension gets the .xlsx limit of 1048576.
    const auto book = OpenWorkbook(WriteFile(dir, "really-an-xls.xlsx", xls));
    EXPECT_EQ(book->sheetNames(), QStringList({"Summary", "VAT Return", "Empty"}));
    EXPECT_EQ(book->maxRows(), 65536);
    const auto other = OpenWorkbook(WriteFile(dir, "no-extension", SimpleXlsx("<row r=\"1\"/>")));
    EXPECT_EQ(other->sheetCount(), 1);
    EXPECT_EQ(other->maxRows(), 1048576);
}

TEST(OpenWorkbook, SheetIndexIgnoresCase)
{
    const auto book = OpenWorkbook(Fixture("figures.xlsx"));
    // Matching ignores case but not surrounding spaces, so a trailing space or an empty name gives
    // -1.
    EXPECT_EQ(book->sheetIndex(QStringLiteral("VAT Return")), 1);
    EXPECT_EQ(book->sheetIndex(QStringLiteral("vat RETURN")), 1);
    EXPECT_EQ(book->sheetIndex(QStringLiteral("summary")), 0);
    EXPECT_EQ(book->sheetIndex(QStringLiteral("VAT Return ")), -1);
    EXPECT_EQ(book->sheetIndex(QString()), -1);
    // Out-of-range sheet numbers give an empty name and an Empty cell rather than raising. Sheet 2
    // holds no cells, so its last row and column are -1.
    EXPECT_EQ(book->sheetName(3), QString());
    EXPECT_EQ(book->cell(7, 0, 0).type, TCellType::Empty);
    EXPECT_EQ(book->lastRow(2), -1);
    EXPECT_EQ(book->lastColumn(2), -1);
}

TEST(OpenWorkbook, BadFilesGiveOneClearMessage)
{
    QTemporaryDir dir;
    const QByteArray xlsx = ReadAll(Fixture("figures.xlsx"));
    ASSERT_FALSE(xlsx.isEmpty());
    const QByteArray xls = ReadAll(Fixture("figures.xls"));
    ASSERT_FALSE(xls.isEmpty());

    // oldBof and globalsBof differ in their version word, and the expectations tie the first to
    // the Excel 5.0/95 message. filePass following a BIFF8 BOF gives the password message, as does
    // an OLE file holding EncryptionInfo and EncryptedPackage streams.
    const QByteArray oldBof = BiffRecord(0x0809, U16(0x0500) + U16(0x0005) + U16(0) + U16(0));
    const QByteArray filePass = BiffRecord(0x002F, U16(1) + QByteArray(52, '\x11'));
    const QByteArray globalsBof = BiffRecord(0x0809, U16(0x0600) + U16(0x0005) + QByteArray(12, '\0'));
    struct TCase
    {
        const char* name;
        QByteArray content;
        const char* message;
    } cases[] = {
        {"empty.xlsx", QByteArray(),
         "The file \"empty.xlsx\" is not an Excel workbook (.xlsx, .xlsm or .xls)."},
        {"text.xls", "Box1,100\r\n",
         "The file \"text.xls\" is not an Excel workbook (.xlsx, .xlsm or .xls)."},
        {"truncated.xlsx", xlsx.left(xlsx.size() / 2),
         "The workbook \"truncated.xlsx\" is damaged and cannot be read (zip package: Not a zip archive)."},
        {"truncated.xls", xls.left(xls.size() - 1500), nullptr},
        {"zip.xlsx", ZipPackage({{"readme.txt", "hello"}}),
         "The file \"zip.xlsx\" is not an Excel workbook (.xlsx, .xlsm or .xls)."},
        {"word.xls", OleFile({{"WordDocument", QByteArray(600, 'x')}}),
         "The file \"word.xls\" is not an Excel workbook (.xlsx, .xlsm or .xls)."},
        {"locked.xlsx", OleFile({{"EncryptionInfo", QByteArray(600, '\4')}, {"EncryptedPackage", xlsx}}),
         "The workbook \"locked.xlsx\" is protected by a password and cannot be read.\rRemove the password "
         "in "
         "the spreadsheet program, save the workbook and try again."},
        {"locked.xls", OleFile({{"Workbook", globalsBof + filePass + QByteArray(600, '\x5a')}}),
         "The workbook \"locked.xls\" is protected by a password and cannot be read.\rRemove the password in "
         "the spreadsheet program, save the workbook and try again."},
        {"excel95.xls", OleFile({{"Book", oldBof + BiffRecord(0x000A, {}) + QByteArray(600, '\0')}}),
         "The workbook \"excel95.xls\" is in the Excel 5.0/95 format or older, which cannot be read.\rSave "
         "it "
         "in the spreadsheet program as an Excel Workbook (.xlsx) and try again."},
        {"excel4.xls", BiffRecord(0x0409, U16(0) + U16(0x0010)) + QByteArray(100, '\0'),
         "The workbook \"excel4.xls\" is in the Excel 5.0/95 format or older, which cannot be read.\rSave it "
         "in the spreadsheet program as an Excel Workbook (.xlsx) and try again."},
    };
    // Cases with a null message check only the damaged prefix, since the detail depends on where
    // the cut falls.
    for (const TCase& c : cases) {
        const QString message = OpenError(WriteFile(dir, QString::fromUtf8(c.name), c.content));
        if (c.message != nullptr)
            EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.name;
        else
            EXPECT_TRUE(message.startsWith(QStringLiteral("The workbook \"%1\" is damaged").arg(c.name)))
                << c.name << ": " << message.toStdString();
    }
    // A path that does not exist gets its own message.
    EXPECT_EQ(OpenError(dir.filePath("absent.xlsx")),
              QStringLiteral("The file \"absent.xlsx\" cannot be found."));
    // What is not a regular file is refused before a byte is read: a pipe would wait for ever.
    const QString pipe = dir.filePath(QStringLiteral("pipe.xlsx"));
    // mkfifo makes a named pipe, and the link makes the endless character device /dev/zero look
    // like an .xls file. Both, and the folder itself, must be refused by their kind before any
    // reading starts.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.xls"))));
    for (const QString& path : {dir.path(), pipe, dir.filePath(QStringLiteral("zero.xls"))})
        EXPECT_EQ(
            OpenError(path),
            QStringLiteral("The file \"%1\" cannot be opened: it is not a file but a folder, a device or a "
                           "pipe.")
                .arg(QFileInfo(path).fileName()));
}

TEST(OpenWorkbook, ZipBombsStopAtTheCap)
{
    // Stated honestly: refused before inflating.
    EXPECT_EQ(
        OpenError(Fixture("bomb.xlsx")),
        QStringLiteral("The workbook \"bomb.xlsx\" is too large to read (the part xl/worksheets/sheet1.xml "
                       "inflates to more than 256 MB)."));
    // Stated as 1000 bytes but inflating to 16 MB: the reader counts what it inflates.
    const QString lying = OpenError(Fixture("bomb-lying.xlsx"));
    // Only the prefix is checked, so either a too-large message or a damaged message satisfies it.
    EXPECT_TRUE(lying.startsWith(QStringLiteral("The workbook \"bomb-lying.xlsx\" is ")))
        << lying.toStdString();
}
