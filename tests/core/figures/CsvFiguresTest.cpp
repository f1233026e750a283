#include "FiguresText.h"
#include "base/Error.h"
#include "figures/BoxFigures.h"
#include "platform/TextEncoding.h"
#include "support/Files.h"
#include "support/QStringPrinting.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

const QString kMissing =
    QStringLiteral("The box %1 figure is missing.\rUse a CSV file that contains 9 lines or 8 "
                   "comma separators.");
const QString kEmpty =
    QStringLiteral("The box %1 figure is missing because the CSV file is empty.\rUse a CSV file "
                   "that contains monetary values.");

const QStringList kValidOuts = {"1,000.00", "0.00",  "1,000.00", "250.00", "750.00",
                                "5,000",    "1,250", "0",        "0"};

QString WriteFile(const QString& name, const QByteArray& content)
{
    const QString path = WriteFileIn(TestRoot(), name, content);
    EXPECT_FALSE(path.isEmpty());
    return path;
}

} // namespace

TEST(CsvFigures, BothLayoutsWithAnyLineEnds)
{
    const QByteArray files[] = {
        "1000.00\n0\n1000.00\n250.00\n750.00\n5000\n1250\n0\n0",
        "1000.00\r\n0\r\n1000.00\r\n250.00\r\n750.00\r\n5000\r\n1250\r\n0\r\n0\r\n",
        "1000.00\r0\r1000.00\r250.00\r750.00\r5000\r1250\r0\r0\r",
        "1000.00\r\n0\n1000.00\r250.00\n750.00\r\n5000\n1250\n0\n0\n\n\n",
        "1000.00\n0\n1000.00\n250.00\n750.00\n5000\n1250\n0\n0\nignored\nalso ignored",
        " 1000.00 \n\t0\n1000.00\x01\n250.00\n750.00\n5000\n1250\n0\n0",
        "1000.00,0,1000.00,250.00,750.00,5000,1250,0,0",
        "1000.00,0,1000.00,250.00,750.00,5000,1250,0,0\n\n \n\t\n",
        "1000.00, 0 ,1000.00,250.00,750.00,5000,1250,0,0,ignored,x",
        "\"1000.00\",0,1000.00,250.00,750.00,5000,1250,0,0",
    };
    for (const QByteArray& file : files) {
        SCOPED_TRACE(file.toStdString());
        TBoxFigures figures;
        EXPECT_TRUE(figures.ImportCsvContent(file));
        EXPECT_EQ(Outs(figures), kValidOuts);
        EXPECT_TRUE(figures.BoxWarnings().isEmpty());
    }
}

TEST(CsvFigures, ByteOrderMarks)
{
    const QString text = QStringLiteral("\u00A31000.00\n0\n1000.00\n250.00\n750.00\n5000\n1250\n0\n0\n");
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf8Bom, TextEncoding::Utf16LE,
                                        TextEncoding::Utf16BE, TextEncoding::Ansi}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        TBoxFigures figures;
        EXPECT_TRUE(figures.ImportCsvContent(EncodeText(text, encoding)));
        EXPECT_EQ(Outs(figures), kValidOuts);
        EXPECT_EQ(figures.BoxData(bfBox1).FIn, QStringLiteral("\u00A31000.00"));
    }
}

TEST(CsvFigures, EmptyFileFailsEveryBox)
{
    const QByteArray files[] = {"", "\n", "\r\n\r\n\r\n", "\n \n\t\n"};
    for (const QByteArray& file : files) {
        SCOPED_TRACE(file.toStdString());
        TBoxFigures figures;
        EXPECT_FALSE(figures.ImportCsvContent(file));
        for (int n = 1; n <= kBoxCount; ++n) {
            EXPECT_EQ(figures.BoxData(BoxOfNumber(n)).FOut, QStringLiteral("Empty CSV file"));
            EXPECT_EQ(figures.BoxHint(BoxOfNumber(n)), kEmpty.arg(n));
            EXPECT_TRUE(figures.BoxErrors().contains(BoxOfNumber(n)));
        }
    }
}

TEST(CsvFigures, MissingFigures)
{
    TBoxFigures figures;
    // Two lines: one figure per line; box 3 is not calculated, since its import failed.
    EXPECT_FALSE(figures.ImportCsvContent("Title\n100\n"));
    EXPECT_EQ(Ins(figures).mid(0, 2), QStringList({"Title", "100"}));
    EXPECT_EQ(Outs(figures),
              QStringList({"Title", "100.00", "Missing figure", "Missing figure", "Missing figure",
                           "Missing figure", "Missing figure", "Missing figure", "Missing figure"}));
    EXPECT_EQ(figures.BoxHint(bfBox7), kMissing.arg(7));
    EXPECT_EQ(figures.BoxHint(bfBox3), kMissing.arg(3));

    // One line with three fields.
    EXPECT_FALSE(figures.ImportCsvContent("1,2,3\n"));
    EXPECT_EQ(Outs(figures).mid(0, 4), QStringList({"1.00", "2.00", "3.00", "Missing figure"}));
    EXPECT_EQ(figures.BoxHint(bfBox9), kMissing.arg(9));

    // A first line of spaces is not an empty file: its one field is blank.
    EXPECT_FALSE(figures.ImportCsvContent("   \n"));
    EXPECT_EQ(Outs(figures).mid(0, 2), QStringList({"Blank value", "Missing figure"}));
}

TEST(CsvFigures, FieldsSplitAtEveryComma)
{
    TBoxFigures figures;
    figures.ImportCsvContent("1,234.56,0,1,1,0,0,0,0");
    EXPECT_EQ(Ins(figures).mid(0, 2), QStringList({"1", "234.56"}));

    // The digit of a label counts.
    figures.ImportCsvContent("Box 1: 100\n0\n\n0\n\n0\n0\n0\n0");
    EXPECT_EQ(figures.BoxData(bfBox1).FOut, QStringLiteral("1,100.00"));
    EXPECT_EQ(figures.BoxData(bfBox3).FOut, QStringLiteral("1,100.00"));
}

TEST(CsvFigures, RefusesPipesDevicesFoldersAndHugeFilesBeforeReading)
{
    const QString folder = QDir(TestRoot()).filePath(QStringLiteral("special"));
    ASSERT_TRUE(MakeHostileFiles(folder));
    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {
        {"pipe.csv", "It is not a file of figures but a folder, a device or a pipe."},
        {"zero.csv", "It is not a file of figures but a folder, a device or a pipe."},
        {"folder.csv", "It is not a file of figures but a folder, a device or a pipe."},
        {"huge.csv", "It is larger than"},
    };
    for (const auto& c : cases) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
        TBoxFigures figures;
        try {
            figures.ImportedFigures(path, false);
            ADD_FAILURE() << c.name << ": no error raised";
        } catch (const EQuillonError& error) {
            EXPECT_TRUE(error.message().startsWith(
                QStringLiteral("Cannot open file \"%1\". %2").arg(path, QLatin1String(c.reason))))
                << error.message().toStdString();
        }
        EXPECT_EQ(Outs(figures), QStringList(kBoxCount, QString())) << c.name;
    }
}

TEST(CsvFigures, ReadsFilesByNameAndReportsUnreadableOnes)
{
    const QByteArray content = "1000.00,0,1000.00,250.00,750.00,5000,1250,0,0\r\n";
    for (const QString& name : {QStringLiteral("figures.csv"), QStringLiteral("figures.TXT")}) {
        TBoxFigures figures;
        EXPECT_TRUE(figures.ImportedFigures(WriteFile(name, content), false));
        EXPECT_EQ(Outs(figures), kValidOuts);
        EXPECT_FALSE(figures.XLS());
    }

    TBoxFigures figures;
    figures.ImportCsvContent(content);
    const QString missing = QDir(TestRoot()).filePath(QStringLiteral("no such file.csv"));
    try {
        figures.ImportedFigures(missing, false);
        FAIL() << "no error raised";
    } catch (const EQuillonError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Cannot open file \"%1\".").arg(missing)))
            << error.message().toStdString();
    }
    // The reset came first: nothing of the earlier import is left.
    EXPECT_EQ(Outs(figures), QStringList(kBoxCount, QString()));
    EXPECT_TRUE(figures.BoxErrors().isEmpty());
    EXPECT_EQ(figures.FiguresFile(), missing);
}
