#include "spreadsheet/NumberFormat.h"

#include <gtest/gtest.h>

namespace {

struct TCase
{
    double value;
    const char* code;
    const char* expected;
};

void Check(const TCase* cases, std::size_t count, bool date1904 = false)
{
    for (std::size_t i = 0; i < count; ++i) {
        const TCase& c = cases[i];
        EXPECT_EQ(FormatNumber(c.value, QString::fromUtf8(c.code), date1904).toStdString(),
                  std::string(c.expected))
            << "value " << c.value << " code " << c.code;
    }
}

#define CHECK_TABLE(table) Check(table, sizeof(table) / sizeof(table[0]))

} // namespace

TEST(NumberFormat, General)
{
    const TCase cases[] = {
        {0, "General", "0"},
        {0, "", "0"},
        {1234.5, "General", "1234.5"},
        {-1234.5, "general", "-1234.5"},
        {0.1 + 0.2, "General", "0.3"},
        {1.0 / 3, "General", "0.333333333"},
        {2.0 / 3, "General", "0.666666667"},
        {123.456789012345, "General", "123.456789"},
        {33.33333333 * 3, "General", "99.99999999"},
        {33.333333333 * 3, "General", "100"},
        {12345678901.0, "General", "12345678901"},
        {123456789012.0, "General", "1.23457E+11"},
        {1234567890123.0, "General", "1.23457E+12"},
        {-1234567890123.0, "General", "-1.23457E+12"},
        {1e12, "General", "1E+12"},
        {99999999999.6, "General", "1E+11"},
        {0.0001, "General", "0.0001"},
        {0.000123456789, "General", "0.000123457"},
        {0.00001, "General", "0.00001"},
        {0.0000123456, "General", "1.23456E-05"},
        {1e-10, "General", "1E-10"},
        {1.5e-20, "General", "1.5E-20"},
        {1e100, "General", "1E+100"},
        {5, "\"£\"General", "£5"},
        {-5, "General;(General)", "(5)"},
    };
    CHECK_TABLE(cases);
}

TEST(NumberFormat, PlaceholdersAndRounding)
{
    const TCase cases[] = {
        {1234.5, "0", "1235"},
        {1234.5, "0.00", "1234.50"},
        {1234.5, "#,##0.00", "1,234.50"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {1.005, "0.00", "1.01"},
        {2.675, "0.00", "2.68"},
        {-2.675, "0.00", "-2.68"},
        {1.45, "0.0", "1.5"},
        {0.5, "0", "1"},
        {-0.5, "0", "-1"},
        {0.5, "#.##", ".5"},
        {0, "#.##", "."},
        {0, "#,###", ""},
        {0, "#,##0", "0"},
        {12.5, "000.000", "012.500"},
        {1.5, "0.0#", "1.5"},
        {1.25, "0.0#", "1.25"},
        {1.5, "0.0?", "1.5 "},
        {5, "??0", "  5"},
        {1.5, ".00", "1.50"},
        {0.25, ".00", ".25"},
        {5551234567.0, "(000) 000-0000", "(555) 123-4567"},
        {1234567, "#,###", "1,234,567"},
        {1e20, "#,##0", "100,000,000,000,000,000,000"},
        {123456789012345678.0, "0", "123456789012346000"},
        {0.001, "0.00", "0.00"},
        {-0.001, "0.00", "-0.00"},
        {5, "0.", "5."},
    };
    CHECK_TABLE(cases);
}

TEST(NumberFormat, ScalingPercentAndExponent)
{
    const TCase cases[] = {
        {1234567, "#,##0,", "1,235"},
        {1234567, "0.0,,\"M\"", "1.2M"},
        {1234567, "#,##0,,", "1"},
        {1500, "0,\"K\"", "2K"},
        {0.125, "0%", "13%"},
        {0.12345, "0.00%", "12.35%"},
        {-0.5, "0%", "-50%"},
        {12345, "0.00E+00", "1.23E+04"},
        {0.00012, "0.00E+00", "1.20E-04"},
        {0, "0.00E+00", "0.00E+00"},
        {-12345, "0.00E+00", "-1.23E+04"},
        {99999, "0.00E+00", "1.00E+05"},
        {12345, "0.0E-0", "1.2E4"},
        {0.012, "0.0E-0", "1.2E-2"},
        {12345, "##0.0E+0", "12.3E+3"},
        {1234567, "##0.0E+0", "1.2E+6"},
        {123, "##0.0E+0", "123.0E+0"},
        {0.001234, "##0.0E+0", "1.2E-3"},
        {0.01234, "##0.0E+0", "12.3E-3"},
        {999999, "##0.0E+0", "1.0E+6"},
        {12345, "00.00E+00", "12.35E+03"},
        {1e-300, "0.00E+00", "1.00E-300"},
    };
    CHECK_TABLE(cases);
}

TEST(NumberFormat, SectionsAndConditions)
{
    const TCase cases[] = {
        {1234.5, "#,##0.00;(#,##0.00)", "1,234.50"},
        {-1234.5, "#,##0.00;(#,##0.00)", "(1,234.50)"},
        {-1234.5, "#,##0.00;[Red](#,##0.00)", "(1,234.50)"},
        {-1234.5, "#,##0.00;[Red]-#,##0.00", "-1,234.50"},
        {-5, "0;0", "5"},
        {0, "0.00;(0.00);\"zero\"", "zero"},
        {0.001, "0.00;(0.00);\"zero\"", "0.00"},
        {-5, "0;;0", ""},
        {0, "0;-0;", ""},
        {5, "0;-0;0;@", "5"},
        {150, "[>100]\"big \"0;[<=0]\"none \"0;0", "big 150"},
        {-3, "[>100]\"big \"0;[<=0]\"none \"0;0", "none 3"},
        {50, "[>100]\"big \"0;[<=0]\"none \"0;0", "50"},
        {1500000, "[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0", "1.5M"},
        {1500, "[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0", "1.5K"},
        {-1500, "[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0", "-1500"},
        {50, "[Red][<=100]0;[Blue][>100]0", "50"},
        {500, "[Red][<=100]0;[Blue][>100]0", "500"},
        {0.5, "[<1]0.00;0", "0.50"},
        {5, "[<1]0.00;0", "5"},
        {-5, "[<1]0.00;0", "-5.00"},
        {-5, "[<0]\"minus \"0;0", "minus 5"},
        {-5, "[Color10]0.00", "-5.00"},
        {5, "[>100]0.00", "5"},
        {5, "[>100]0;[<-100]0", "5"},
        {-5, "0;[Red]", ""},
        {-5, "[Red]", "-5"},
        {5, "[Green]0.00_);[Red](0.00)", "5.00 "},
        {-5, "[Green]0.00_);[Red](0.00)", "(5.00)"},
    };
    CHECK_TABLE(cases);
}

TEST(NumberFormat, LiteralsAndCurrency)
{
    const TCase cases[] = {
        {1234.5, "\"£\"#,##0.00", "£1,234.50"},
        {-1234.5, "\"£\"#,##0.00", "-£1,234.50"},
        {1234.5, "[$£-809]#,##0.00", "£1,234.50"},
        {1234.5, "[$€-2] #,##0.00", "€ 1,234.50"},
        {1234.5, "#,##0.00 [$€-1]", "1,234.50 €"},
        {1234.5, "[$-409]#,##0.00", "1,234.50"},
        {1234.5, "[$USD] #,##0", "USD 1,235"},
        {5, "\\£0", "£5"},
        {5, "0\" items\"", "5 items"},
        {5, "0 \\k\\g", "5 kg"},
        {5, "$0", "$5"},
        {5, "0_)", "5 "},
        {5, "*-0", "5"},
        {5, "**0", "5"},
        {1234.5, "_-\"£\"* #,##0.00_-;\\-\"£\"* #,##0.00_-;_-\"£\"* \"-\"?\?_-;_-@_-", " £1,234.50 "},
        {-1234.5, "_-\"£\"* #,##0.00_-;\\-\"£\"* #,##0.00_-;_-\"£\"* \"-\"?\?_-;_-@_-", "-£1,234.50 "},
        {0, "_-\"£\"* #,##0.00_-;\\-\"£\"* #,##0.00_-;_-\"£\"* \"-\"?\?_-;_-@_-", " £-   "},
        {5, "\"abc\"", "abc"},
        {-5, "\"abc\"", "-abc"},
        {5, "0 \"0#?,.%\"", "5 0#?,.%"},
    };
    CHECK_TABLE(cases);
}

TEST(NumberFormat, Fractions)
{
    const TCase cases[] = {
        {1.5, "# ?/?", "1 1/2"},
        {0.25, "# ?/?", " 1/4"},
        {2, "# ?/?", "2    "},
        {0, "# ?/?", "0    "},
        {-1.25, "# ?/?", "-1 1/4"},
        {1.25, "# ?\?/?\?", "1  1/4 "},
        {3.14159265, "# ?\?/?\?", "3 14/99"},
        {3.14159265, "# ??\?/?\??", "3  16/113"},
        {0.333, "# ?/?", " 1/3"},
        {0.99, "# ?/?", "1    "},
        {1.3, "# ?/8", "1 2/8"},
        {1.99, "# ?/8", "2    "},
        {0.5, "# ?\?/100", " 50/100"},
        {1.25, "?/?", "5/4"},
        {0, "?/?", "0/1"},
        {0.75, "0/4", "3/4"},
        {2.5, "0 0/0", "2 1/2"},
    };
    CHECK_TABLE(cases);
}

TEST(NumberFormat, DatesAndTimes)
{
    const TCase cases[] = {
        {45000, "dd/mm/yyyy", "15/03/2023"},
        {45000, "d/m/yy", "15/3/23"},
        {45000, "ddd d mmm yyyy", "Wed 15 Mar 2023"},
        {45000, "dddd, mmmm d, yyyy", "Wednesday, March 15, 2023"},
        {45000, "mmmmm", "M"},
        {45000, "[$-409]d-mmm-yy;@", "15-Mar-23"},
        {45000.75, "dd/mm/yyyy hh:mm", "15/03/2023 18:00"},
        {45000.75, "h:mm AM/PM", "6:00 PM"},
        {45000.25, "h:mm:ss am/pm", "6:00:00 am"},
        {0, "h:mm AM/PM", "12:00 AM"},
        {0.5, "hh:mm A/P", "12:00 P"},
        {0.5208333333, "h:mm", "12:30"},
        {0.52085, "h:mm:ss", "12:30:01"},
        {0.999999, "h:mm:ss", "0:00:00"},
        {1.5, "[h]:mm:ss", "36:00:00"},
        {1.5, "[mm]:ss", "2160:00"},
        {0.0001, "[ss]", "09"},
        {0.0001, "[s]", "9"},
        {2.5, "d \"days\" h:mm", "2 days 12:00"},
        {0.00123, "mm:ss.0", "01:46.3"},
        {0.00123, "mmss.0", "0146.3"},
        {0.000001, "hh:mm:ss.000", "00:00:00.086"},
        {1, "dd/mm/yyyy", "01/01/1900"},
        {1, "dddd", "Sunday"},
        {0, "dd/mm/yyyy", "00/01/1900"},
        {59, "dd/mm/yyyy", "28/02/1900"},
        {60, "dd/mm/yyyy", "29/02/1900"},
        {61, "dd/mm/yyyy", "01/03/1900"},
        {61, "dddd", "Thursday"},
        {2958465, "dd/mm/yyyy", "31/12/9999"},
        {2958466, "dd/mm/yyyy", "########"},
        {-1, "dd/mm/yyyy", "########"},
        {-0.5, "h:mm", "########"},
        {45000, "m", "3"},
        {45000.5, "h \"h\" m \"m\"", "12 h 0 m"},
        {45000.5, "yyyy-mm-dd hh:mm:ss", "2023-03-15 12:00:00"},
        {45000.5, "mm:ss", "00:00"},
    };
    CHECK_TABLE(cases);
}

TEST(NumberFormat, Date1904)
{
    const TCase cases[] = {
        {0, "dd/mm/yyyy", "01/01/1904"},
        {0, "dddd", "Friday"},
        {43538, "dd/mm/yyyy", "15/03/2023"},
        {-1, "dd/mm/yyyy", "-02/01/1904"},
    };
    Check(cases, sizeof(cases) / sizeof(cases[0]), true);
}

TEST(NumberFormat, BuiltInFormats)
{
    EXPECT_EQ(BuiltInFormatCode(0), QStringLiteral("General"));
    EXPECT_EQ(BuiltInFormatCode(14), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(BuiltInFormatCode(49), QStringLiteral("@"));
    EXPECT_EQ(BuiltInFormatCode(50), QString());
    EXPECT_EQ(BuiltInFormatCode(-1), QString());
    struct TBuiltIn
    {
        int id;
        double value;
        const char* expected;
    };
    const TBuiltIn cases[] = {
        {0, 1234.5, "1234.5"},
        {1, 1234.5, "1235"},
        {2, 1234.5, "1234.50"},
        {3, 1234.5, "1,235"},
        {4, -1234.5, "-1,234.50"},
        {5, -1234.5, "-£1,235"},
        {6, 1234.5, "£1,235"},
        {7, 1234.5, "£1,234.50"},
        {8, -1234.5, "-£1,234.50"},
        {9, 0.5, "50%"},
        {10, 0.5, "50.00%"},
        {11, 1234.5, "1.23E+03"},
        {12, 1.5, "1 1/2"},
        {13, 1.5, "1  1/2 "},
        {14, 45000, "15/03/2023"},
        {15, 45000, "15-Mar-23"},
        {16, 45000, "15-Mar"},
        {17, 45000, "Mar-23"},
        {18, 0.75, "6:00 PM"},
        {19, 0.75, "6:00:00 PM"},
        {20, 0.75, "18:00"},
        {21, 0.75, "18:00:00"},
        {22, 45000.75, "15/03/2023 18:00"},
        {37, 1234.5, "1,235 "},
        {37, -1234.5, "(1,235)"},
        {38, 1234.5, "1,235 "},
        {38, -1234.5, "(1,235)"},
        {39, 2500.5, "2,500.50 "},
        {39, -1234.5, "(1,234.50)"},
        {40, 2500.5, "2,500.50 "},
        {40, -1234.5, "(1,234.50)"},
        {44, 1234.5, " £1,234.50 "},
        {45, 0.0125, "18:00"},
        {46, 1.0125, "24:18:00"},
        {47, 0.00123, "01:46.3"},
        {48, 12345, "12.3E+3"},
        {49, 1234.5, "1234.5"},
    };
    for (const TBuiltIn& c : cases) {
        const QString code = BuiltInFormatCode(c.id);
        ASSERT_FALSE(code.isEmpty()) << c.id;
        EXPECT_EQ(FormatNumber(c.value, code).toStdString(), std::string(c.expected)) << "id " << c.id;
    }
    for (int id = 0; id <= 49; ++id)
        EXPECT_EQ(IsDateFormat(BuiltInFormatCode(id)),
                  (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47))
            << id;
}

TEST(NumberFormat, RecognisesDateFormats)
{
    EXPECT_TRUE(IsDateFormat(QStringLiteral("[$-409]dddd, mmmm dd, yyyy")));
    EXPECT_TRUE(IsDateFormat(QStringLiteral("[h]:mm")));
    EXPECT_TRUE(IsDateFormat(QStringLiteral("[Red]d/m/yy;@")));
    EXPECT_FALSE(IsDateFormat(QStringLiteral("General")));
    EXPECT_FALSE(IsDateFormat(QString()));
    EXPECT_FALSE(IsDateFormat(QStringLiteral("#,##0.00 \"days\"")));
    EXPECT_FALSE(IsDateFormat(QStringLiteral("[Red]0.00")));
    EXPECT_FALSE(IsDateFormat(QStringLiteral("0.00E+00")));
    EXPECT_FALSE(IsDateFormat(QStringLiteral("\"£\"#,##0.00")));
}

TEST(NumberFormat, Text)
{
    EXPECT_EQ(FormatText(QStringLiteral("abc"), QStringLiteral("General")), QStringLiteral("abc"));
    EXPECT_EQ(FormatText(QStringLiteral("abc"), QStringLiteral("0.00")), QStringLiteral("abc"));
    EXPECT_EQ(FormatText(QStringLiteral("abc"), QStringLiteral("@")), QStringLiteral("abc"));
    EXPECT_EQ(FormatText(QStringLiteral("abc"), QStringLiteral("\"Item: \"@")), QStringLiteral("Item: abc"));
    EXPECT_EQ(FormatText(QStringLiteral("abc"), QStringLiteral("0;-0;0;[Red]\"<\"@\">\"")),
              QStringLiteral("<abc>"));
    EXPECT_EQ(FormatText(QStringLiteral("abc"), QStringLiteral("0;-0;0;")), QString());
    EXPECT_EQ(FormatText(QStringLiteral("abc"), QStringLiteral("0.00;@_)")), QStringLiteral("abc "));
    EXPECT_EQ(FormatText(QStringLiteral("abc"), BuiltInFormatCode(44)), QStringLiteral(" abc "));
    // Numbers under a text-only code show as General.
    EXPECT_EQ(FormatNumber(1234.5, QStringLiteral("@")), QStringLiteral("1234.5"));
    EXPECT_EQ(FormatNumber(1234.5, QStringLiteral("\"Item: \"@")), QStringLiteral("1234.5"));
    EXPECT_EQ(FormatNumber(-5, QStringLiteral("0.00;@")), QStringLiteral("-5.00"));
}
