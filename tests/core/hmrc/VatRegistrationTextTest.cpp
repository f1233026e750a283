// The registration facts as the windows show them, and when the first-year flat rate discount ends
// inside a return's period.
#include "hmrc/VatRegistrationText.h"

#include "support/QStringPrinting.h"

#include <gtest/gtest.h>

namespace {

TEST(VatRegistrationText, CategoriesAreHmrcsNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"001", "Accountancy or book-keeping"},
        {"026", "Management consultancy"},
        {"055", "Dealing in waste or scrap"},
        {"999", "Data Migrated from VMF"},
        {"056", "056"},
        {"000", "000"},
        {"1", "1"},
        {"abc", "abc"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(FlatRateCategoryName(QString::fromLatin1(code)), QString::fromLatin1(name)) << code;
}

TEST(VatRegistrationText, LinesHoldWhatHmrcGave)
{
    EXPECT_EQ(VatRegistrationLines({"2001-01-01", true, "001", "2001-02-01"}),
              (QStringList{"Registered for VAT from 01/01/2001",
                           "Flat Rate Scheme: 001 Accountancy or book-keeping, from 01/02/2001"}));
    EXPECT_EQ(VatRegistrationLines({"2001-01-01", false, "", ""}),
              QStringList{"Registered for VAT from 01/01/2001"});
    EXPECT_EQ(VatRegistrationLines({"", true, "", ""}), QStringList{"Flat Rate Scheme"});
    EXPECT_TRUE(VatRegistrationLines({}).isEmpty());
}

TEST(VatRegistrationText, DiscountEndsWithinThePeriod)
{
    const TVatRegistration flat{"2025-05-15", true, "026", "2025-05-15"};
    const QDate from(2026, 4, 1), to(2026, 6, 30);
    EXPECT_EQ(FlatRateDiscountEndWithin(flat, from, to), QDate(2026, 5, 14));
    // On the period's last day the whole period is still in the first year.
    EXPECT_EQ(FlatRateDiscountEndWithin({"2025-07-01", true, "026", ""}, from, to), std::nullopt);
    EXPECT_EQ(FlatRateDiscountEndWithin({"2025-04-01", true, "026", ""}, from, to), std::nullopt);
    EXPECT_EQ(FlatRateDiscountEndWithin({"2025-04-02", true, "026", ""}, from, to), QDate(2026, 4, 1));
    // Not in the scheme, or no registration date: nothing to say.
    EXPECT_EQ(FlatRateDiscountEndWithin({"2025-05-15", false, "", ""}, from, to), std::nullopt);
    EXPECT_EQ(FlatRateDiscountEndWithin({"", true, "026", ""}, from, to), std::nullopt);
    EXPECT_TRUE(FlatRateDiscountMessage(QDate(2026, 5, 14)).contains(QStringLiteral("14/05/2026")));
}

} // namespace
