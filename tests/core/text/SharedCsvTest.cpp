#include "text/SharedCsv.h"

#include "base/Error.h"

#include <gtest/gtest.h>

TEST(SharedCsv, CountsFields)
{
    EXPECT_EQ(CsvFieldCount(QString(), u','), 0);
    EXPECT_EQ(CsvFieldCount(QStringLiteral("a"), u','), 1);
    EXPECT_EQ(CsvFieldCount(QStringLiteral("a,"), u','), 2);
    EXPECT_EQ(CsvFieldCount(QStringLiteral(",,"), u','), 3);
}

TEST(SharedCsv, TakesFieldsAsTheyAre)
{
    const QString text = QStringLiteral(" a |\"b\"||d");
    EXPECT_EQ(CsvField(0, text, u'|'), QStringLiteral(" a "));
    EXPECT_EQ(CsvField(1, text, u'|'), QStringLiteral("\"b\""));
    EXPECT_EQ(CsvField(2, text, u'|'), QString());
    EXPECT_EQ(CsvField(3, text, u'|'), QStringLiteral("d"));
    EXPECT_EQ(CsvField(1, QStringLiteral("a|"), u'|'), QString());
    EXPECT_EQ(CsvFieldStart(0, text, u'|'), 1);
    EXPECT_EQ(CsvFieldStart(1, text, u'|'), 5);
    EXPECT_EQ(CsvFieldLength(5, text, u'|'), 3);
}

TEST(SharedCsv, FieldBeyondTheLastRaises)
{
    try {
        CsvField(2, QStringLiteral("a|b"), u'|');
        FAIL() << "no error raised";
    } catch (const EQuillonError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("CSV variable not found."));
    }
    EXPECT_THROW(CsvFieldStart(1, QString(), u','), EQuillonError);
}

TEST(SharedCsv, AddsFields)
{
    EXPECT_EQ(CsvAddField(QString(), QStringLiteral("a"), false, TCsvPadding::Space, u','),
              QStringLiteral("a"));
    EXPECT_EQ(CsvAddField(QStringLiteral("a"), QStringLiteral("b"), false, TCsvPadding::Space, u','),
              QStringLiteral("a, b"));
    EXPECT_EQ(CsvAddField(QStringLiteral("a"), QString(), false, TCsvPadding::None, u'|'),
              QStringLiteral("a"));
    EXPECT_EQ(CsvAddField(QStringLiteral("a"), QString(), true, TCsvPadding::None, u'|'),
              QStringLiteral("a|"));
    EXPECT_EQ(CsvAddField(QStringLiteral("a"), QStringLiteral("b"), true, TCsvPadding::Hyphen, u'.'),
              QStringLiteral("a.-b"));
    EXPECT_EQ(CsvAddField(QStringLiteral("a"), QStringLiteral("b"), true, TCsvPadding::Plus, u'.'),
              QStringLiteral("a.+b"));
}
