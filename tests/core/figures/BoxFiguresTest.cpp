#include "figures/BoxFigures.h"

#include "FiguresText.h"
#include "support/QStringPrinting.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Imports nine figures given one per line ("" for a blank line).
void ImportLines(TBoxFigures& figures, const QStringList& lines)
{
    figures.ImportCsvContent((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

QString Out(const TBoxFigures& figures, int n)
{
    return figures.BoxData(BoxOfNumber(n)).FOut;
}

QString Hint(const TBoxFigures& figures, int n)
{
    return figures.BoxHint(BoxOfNumber(n));
}

struct TRuleCase
{
    const char* name;
    QStringList lines;
    QStringList shown;
    const char* marks;
    const char* payReclaim;
};

} // namespace

TEST(BoxFigures, RulesOfTheNineBoxes)
{
    const TRuleCase cases[] = {
        {"all given and consistent",
         {"1000.00", "0", "1000.00", "250.00", "750.00", "5000", "1250", "0", "0"},
         {"1,000.00", "0.00", "1,000.00", "250.00", "750.00", "5,000", "1,250", "0", "0"},
         "---------",
         "Pay      "},
        {"blank 2, 8, 9 become zero; blank 3 and 5 are calculated",
         {"100", "", "", "20", "", "500", "100", "", ""},
         {"100.00", "0.00", "100.00", "20.00", "80.00", "500", "100", "0", "0"},
         "-WW-W--WW",
         "Pay      "},
        {"rounded box 2 still adds up",
         {"60", "40.001", "100", "20", "80", "500", "100", "0", "0"},
         {"60.00", "40.00", "100.00", "20.00", "80.00", "500", "100", "0", "0"},
         "-W-------",
         "Pay      "},
        {"negative box 5 turns positive",
         {"50", "0", "50", "80", "-30", "1", "1", "0", "0"},
         {"50.00", "0.00", "50.00", "80.00", "30.00", "1", "1", "0", "0"},
         "----W----",
         "Reclaim      "},
        {"whole numbers truncate toward zero",
         {"0", "0", "0", "0", "0", "1234.99", "-5.5", "12.5", "7"},
         {"0.00", "0.00", "0.00", "0.00", "0.00", "1,234", "-5", "12", "7"},
         "-----WWW-",
         ""},
        {"brackets do not make a figure negative",
         {"(250.00)", "0", "250", "\u00A3250.00", "0", "0", "0", "0", "0"},
         {"250.00", "0.00", "250.00", "250.00", "0.00", "0", "0", "0", "0"},
         "---------",
         ""},
        {"unreadable box 1 blocks the calculation of box 3",
         {"abc", "0", "", "10", "5", "0", "0", "0", "0"},
         {"abc", "0.00", "Blank value", "10.00", "5.00", "0", "0", "0", "0"},
         "E-E-E----",
         ""},
        {"box 3 not the sum",
         {"100", "0", "90", "0", "90", "0", "0", "0", "0"},
         {"100.00", "0.00", "90.00", "0.00", "90.00", "0", "0", "0", "0"},
         "--E-E----",
         "Pay      "},
        {"box 5 not the difference",
         {"80", "0", "80", "50", "20", "0", "0", "0", "0"},
         {"80.00", "0.00", "80.00", "50.00", "20.00", "0", "0", "0", "0"},
         "----E----",
         "Pay      "},
    };
    for (const TRuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBoxFigures figures;
        const bool result =
            figures.ImportCsvContent((c.lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        EXPECT_EQ(Outs(figures), c.shown);
        EXPECT_EQ(Marks(figures), QLatin1String(c.marks));
        EXPECT_EQ(result, !QString::fromLatin1(c.marks).contains(QLatin1Char('E')));
        EXPECT_EQ(figures.BoxErrors().isEmpty(), result);
        EXPECT_EQ(figures.PayReclaimText(), QLatin1String(c.payReclaim));
        for (int n = 1; n <= kBoxCount; ++n)
            EXPECT_EQ(figures.ValueText(BoxOfNumber(n)), Out(figures, n)) << n;
    }
}

TEST(BoxFigures, MessagesOfTheChecks)
{
    TBoxFigures figures;
    ImportLines(figures, {"100", "", "", "20", "", "1234.99", "100", "", ""});
    EXPECT_EQ(Hint(figures, 2),
              QStringLiteral("The box 2 figure is assumed to be zero because the CSV file is missing "
                             "the associated value.\rSpecify a value in the CSV file if this is "
                             "not applicable."));
    EXPECT_EQ(Hint(figures, 3),
              QStringLiteral("The box 3 figure has been calculated because the CSV file is missing "
                             "the associated value.\rSpecify a value in the CSV file if this is "
                             "not applicable."));
    EXPECT_EQ(Hint(figures, 6),
              QStringLiteral("The box 6 figure must be a whole number (0 decimal places).\r"
                             "1234.99 has been rounded down to 1,234. Confirm this is correct."));
    EXPECT_EQ(figures.BoxData(bfBox3).FIn, QStringLiteral("100.00"));
    EXPECT_EQ(figures.BoxData(bfBox2).FIn, QStringLiteral("0"));

    ImportLines(figures, {"60", "40.001", "100", "0", "100", "0", "0", "0", "0"});
    EXPECT_EQ(Hint(figures, 2),
              QStringLiteral("The box 2 figure can only have 2 decimal places.\r40.001 has been "
                             "rounded to 40.00. Confirm this is correct."));
    EXPECT_EQ(Hint(figures, 1), QString()); // nothing of the earlier import survives

    ImportLines(figures, {"12.3450", "12.05", "24.40", "0", "24.40", "0", "0", "0", "0"});
    EXPECT_EQ(Marks(figures), QStringLiteral("W--------")); // 12.3450 reads as 12.345: three decimals
    EXPECT_EQ(Out(figures, 1), QStringLiteral("12.35"));

    ImportLines(figures, {"100", "0", "90", "0", "90", "0", "0", "0", "0"});
    EXPECT_EQ(Hint(figures, 3),
              QStringLiteral("The box 3 figure must be the sum of the box 1 and box 2 figures.\r"
                             "100.00 (box 1) + 0.00 (box 2) = 100.00 not 90.00."));

    ImportLines(figures, {"80", "0", "80", "50", "20", "0", "0", "0", "0"});
    EXPECT_EQ(Hint(figures, 5),
              QStringLiteral("The box 5 figure must be the positive difference between the box 3 "
                             "and box 4 figures.\r80.00 (box 3) - 50.00 (box 4) = 30.00 not "
                             "20.00."));
    ImportLines(figures, {"50", "0", "50", "80", "20", "0", "0", "0", "0"});
    EXPECT_EQ(Hint(figures, 5),
              QStringLiteral("The box 5 figure must be the positive difference between the box 3 "
                             "and box 4 figures.\r80.00 (box 4) - 50.00 (box 3) = 30.00 not "
                             "20.00."));
    ImportLines(figures, {"50", "0", "50", "80", "-30", "0", "0", "0", "0"});
    EXPECT_EQ(Hint(figures, 5),
              QStringLiteral(
                  "The box 5 figure has been changed to a positive because HMRC do not allow a negative."));
}

TEST(BoxFigures, FailedBoxesMakeTheirDependantsUnacceptable)
{
    TBoxFigures figures;
    ImportLines(figures, {"abc", "0", "", "10", "5", "0", "0", "0", "0"});
    EXPECT_EQ(Hint(figures, 1),
              QStringLiteral("The box 1 figure is not a monetary value.\rCorrect the CSV file so it "
                             "contains a monetary value for box 1."));
    EXPECT_EQ(Hint(figures, 3),
              QStringLiteral("The box 3 figure is not a monetary value.\rCorrect the CSV file so it "
                             "contains a monetary value for box 3."));
    EXPECT_EQ(Hint(figures, 5), QStringLiteral("Box 5 is unacceptable because it uses Boxes 3 and 4."));

    ImportLines(figures, {"abc", "0", "10", "10", "0", "0", "0", "0", "0"});
    EXPECT_EQ(Hint(figures, 3), QStringLiteral("Box 3 is unacceptable because it uses Boxes 1 and 2."));
    EXPECT_EQ(Out(figures, 3), QStringLiteral("10.00")); // unchanged by the finding
    EXPECT_EQ(Hint(figures, 5), QStringLiteral("Box 5 is unacceptable because it uses Boxes 3 and 4."));
    EXPECT_TRUE(figures.BoxErrors().contains(bfBox5));
    EXPECT_FALSE(figures.BoxErrors().contains(bfBox4));
}

TEST(BoxFigures, NilReturnAndReset)
{
    TBoxFigures figures;
    int changes = 0;
    figures.OnChanged = [&changes] { ++changes; };
    ImportLines(figures, {"abc"});
    figures.SetNilReturn();
    EXPECT_TRUE(figures.BoxErrors().isEmpty());
    EXPECT_EQ(Marks(figures), QStringLiteral("WWWWWWWWW"));
    EXPECT_EQ(Outs(figures), QStringList({"0.00", "0.00", "0.00", "0.00", "0.00", "0", "0", "0", "0"}));
    EXPECT_EQ(figures.ValueText(bfBox9), QStringLiteral("0"));
    EXPECT_EQ(figures.BoxData(bfBox1).FIn, QString());
    EXPECT_EQ(figures.PayReclaimText(), QString());
    EXPECT_EQ(Hint(figures, 7),
              QStringLiteral(
                  "The box 7 figure is assumed to be zero because Nil VAT Return is selected (ticked)."));

    figures.ResetBoxes();
    EXPECT_TRUE(figures.BoxWarnings().isEmpty());
    EXPECT_EQ(Marks(figures), QStringLiteral("---------"));
    for (int n = 1; n <= kBoxCount; ++n) {
        EXPECT_EQ(figures.ValueText(BoxOfNumber(n)), QString());
        EXPECT_EQ(Hint(figures, n), QString());
    }
    EXPECT_GT(changes, 0);
}

TEST(BoxFigures, PayReclaimFollowsTheShownBoxes3And4)
{
    TBoxFigures figures;
    figures.SetValueText(bfBox3, QStringLiteral("1,234.56"));
    figures.SetValueText(bfBox4, QStringLiteral("234.56"));
    figures.SetPayReclaimLabel();
    EXPECT_EQ(figures.PayReclaimText(), QStringLiteral("Pay      "));
    figures.SetValueText(bfBox4, QStringLiteral("2,000.00"));
    figures.SetPayReclaimLabel();
    EXPECT_EQ(figures.PayReclaimText(), QStringLiteral("Reclaim      "));
    figures.SetValueText(bfBox4, QStringLiteral("Blank value"));
    figures.SetPayReclaimLabel();
    EXPECT_EQ(figures.PayReclaimText(), QString());
}

TEST(BoxFigures, LastFindingDecidesTheMark)
{
    TBoxFigures figures;
    figures.MarkBox(bfBox4, QStringLiteral("1.00"), false, QStringLiteral("first"));
    figures.MarkBox(bfBox4, QString(), true, QStringLiteral("second"));
    EXPECT_TRUE(figures.BoxWarnings().contains(bfBox4));
    EXPECT_TRUE(figures.BoxErrors().contains(bfBox4));
    EXPECT_EQ(figures.BoxMark(bfBox4), TBoxMark::Error);
    EXPECT_EQ(figures.BoxHint(bfBox4), QStringLiteral("second"));
    EXPECT_EQ(figures.BoxData(bfBox4).FOut, QStringLiteral("1.00"));
}

TEST(BoxFigures, DescriptionsOfTheBoxes)
{
    EXPECT_EQ(BoxDescription(bfBox1), QStringLiteral("VAT due in this period on sales and other outputs"));
    EXPECT_EQ(BoxDescription(bfBox5),
              QStringLiteral("Net VAT to pay to HMRC or reclaim\r\n(the difference between boxes 3 and 4)"));
}
