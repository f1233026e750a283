/*
 * Checks the built-in hint table and lookup by key. HintLines() is a flat list: blank lines are
 * skipped, lines without '=' are upper-case group headings, and the rest are "Key=text" entries.
 * GetHint() ignores case, returns an empty string for unknown keys and records each miss, which
 * MissingHintKeys() lists in order until cleared.
 */
#include "app/Hints.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

TEST(Hints, TableIsWellFormed)
{
    const QStringList& lines = HintLines();
    ASSERT_GT(lines.size(), 150);
    QSet<QString> keys;
    int groups = 0;
    const QRegularExpression heading(QStringLiteral("^[A-Z][A-Z ]+$"));
    for (const QString& line : lines) {
        // Every character must be below 0x7F, so the table stays plain ASCII.
        for (QChar c : line)
            EXPECT_LT(c.unicode(), 0x7F) << qPrintable(line);
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            EXPECT_TRUE(heading.match(line).hasMatch()) << qPrintable(line);
            ++groups;
            continue;
        }
        // Keys are lowered before the duplicate check because lookup ignores case, as
        // "resetbuttonmain" shows below.
        const QString key = line.left(eq).toLower();
        EXPECT_FALSE(keys.contains(key)) << "duplicate " << qPrintable(key);
        keys.insert(key);
        EXPECT_FALSE(line.mid(eq + 1).trimmed().isEmpty()) << qPrintable(line);
    }
    EXPECT_GT(groups, 0);
}

TEST(Hints, LookupByKey)
{
    EXPECT_EQ(GetHint(QStringLiteral("CloseButtonAbout")), QStringLiteral("Closes the window."));
    EXPECT_EQ(GetHint(QStringLiteral("resetbuttonmain")),
              QStringLiteral("Resets the year to date to the current date."));
    EXPECT_EQ(GetHint(QStringLiteral("ExitButtonLockedData")),
              QStringLiteral("Closes the window and exits Quillon."));
    EXPECT_EQ(GetHint(QStringLiteral("NoSuchKey")), QString());
    EXPECT_EQ(GetHint(QStringLiteral("MAIN INTERFACE")), QString()) << "headings are not keys";
    EXPECT_EQ(GetHint(QString()), QString());
    EXPECT_EQ(MissingHintKeys(), QStringList({"NoSuchKey", "MAIN INTERFACE"}));
    // Clearing the list stops the two misses made on purpose here from staying recorded for later
    // tests.
    ClearMissingHintKeys(); // asked for on purpose
}
