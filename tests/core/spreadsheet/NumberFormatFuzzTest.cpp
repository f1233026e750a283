#include "spreadsheet/NumberFormat.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

const double kValues[] = {0,
                          -0.0,
                          1,
                          -1,
                          0.5,
                          -0.5,
                          1234.5678,
                          -1234.5678,
                          1e-300,
                          1e300,
                          -1e300,
                          1e15,
                          1e16,
                          1e20,
                          0.999999999,
                          45000.75,
                          2958465,
                          2958466,
                          1e9,
                          -1e9,
                          60,
                          0.0001,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};

// Pieces that mean something in a format code, so that random codes reach deep into the renderer.
const char* const kPieces[] = {
    "0",         "#",         "?",      ".",    ",",        "%",
    "E+",        "E-",        "e+",     "/",    "@",        ";",
    "\"",        "\\",        "_",      "*",    "[",        "]",
    "[Red]",     "[>100]",    "[<=-5]", "[=0]", "[$£-809]", "[$-409]",
    "[$€-2]",    "[h]",       "[mm]",   "[ss]", "General",  "y",
    "yy",        "yyyy",      "m",      "mm",   "mmm",      "mmmm",
    "mmmmm",     "d",         "dd",     "ddd",  "dddd",     "h",
    "hh",        "s",         "ss",     ".0",   ".000",     "AM/PM",
    "A/P",       " ",         "-",      "(",    ")",        "£",
    "x",         "1",         "8",      "100",  "[",        "\"text",
    "[Color10]", "[<",        "[>=",    "!",    "B2",       "0000000000000000000000000",
    "?/?",       "# ?\?/?\?", "E+00"};

QString RandomCode(std::mt19937& random)
{
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
    QString code;
    const int count = length(random);
    for (int i = 0; i < count; ++i)
        code += QString::fromUtf8(kPieces[piece(random)]);
    return code;
}

QString RandomCharacters(std::mt19937& random)
{
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> character(1, 0x2FF);
    QString code;
    const int count = length(random);
    for (int i = 0; i < count; ++i)
        code += QChar(static_cast<char16_t>(character(random)));
    return code;
}

void Exercise(const QString& code)
{
    const qsizetype limit = 16 * code.size() + 1000;
    for (double value : kValues) {
        const QString shown = FormatNumber(value, code);
        ASSERT_LE(shown.size(), limit) << code.toStdString();
        ASSERT_LE(FormatNumber(value, code, true).size(), limit) << code.toStdString();
    }
    ASSERT_LE(FormatText(QStringLiteral("text"), code).size(), limit + 4 * code.size());
    IsDateFormat(code);
}

} // namespace

TEST(NumberFormatFuzz, RandomCodesNeitherCrashNorGrow)
{
    std::mt19937 random(20240613);
    for (int i = 0; i < 1000; ++i) {
        Exercise(RandomCode(random));
        Exercise(RandomCharacters(random));
    }
}

TEST(NumberFormatFuzz, MutatedBuiltInCodes)
{
    std::mt19937 random(7);
    for (int id = 0; id <= 49; ++id) {
        const QString code = BuiltInFormatCode(id);
        for (int cut = 0; cut <= code.size(); ++cut) {
            Exercise(code.left(cut));
            Exercise(code.mid(cut));
            QString mutated = code;
            if (!mutated.isEmpty())
                mutated[std::uniform_int_distribution<qsizetype>(0, mutated.size() - 1)(random)] =
                    QChar(static_cast<char16_t>(std::uniform_int_distribution<int>(32, 126)(random)));
            Exercise(mutated);
        }
    }
}

TEST(NumberFormatFuzz, HugeCodesStayBounded)
{
    const QStringList codes = {
        QString(5000, u'0'),
        QStringLiteral("0.") + QString(900, u'0'),
        QStringLiteral("0.00E+") + QString(900, u'0'),
        QString(900, u'%') + u'0',
        u'0' + QString(900, u','),
        QStringLiteral("# ") + QString(400, u'?') + u'/' + QString(400, u'?'),
        QStringLiteral("?/") + QString(500, u'9'),
        QStringLiteral("[") + QString(900, u'h') + u']',
        QStringLiteral("s.") + QString(900, u'0'),
        QString(900, u'@'),
        QString(300, u';'),
        QStringLiteral("\"") + QString(3000, u'x'),
    };
    for (const QString& code : codes)
        Exercise(code);
}

TEST(NumberFormatFuzz, MalformedCodesRenderTolerantly)
{
    // Unterminated quotes and brackets run to the end as literal text; stray characters show.
    EXPECT_EQ(FormatNumber(5, QStringLiteral("0\"abc")), QStringLiteral("5abc"));
    EXPECT_EQ(FormatNumber(5, QStringLiteral("0[abc")), QStringLiteral("5[abc"));
    EXPECT_EQ(FormatNumber(5, QStringLiteral("0\\")), QStringLiteral("5"));
    EXPECT_EQ(FormatNumber(5, QStringLiteral("0_")), QStringLiteral("5"));
    EXPECT_EQ(FormatNumber(5, QStringLiteral("[>abc]0.0")), QStringLiteral("5.0"));
    EXPECT_EQ(FormatNumber(5, QStringLiteral("0;0;0;@;0.00")), QStringLiteral("5"));
    // Codes far longer than any spreadsheet writes are not interpreted: General.
    EXPECT_EQ(FormatNumber(1234.5, QString(5000, u'0')), QStringLiteral("1234.5"));
}
