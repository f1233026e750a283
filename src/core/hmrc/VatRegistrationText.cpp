#include "VatRegistrationText.h"

#include "app/FormatSettings.h"

#include <optional>

namespace {

// HMRC's labels of the frsCategory codes, in code order.
const char* const kCategories[] = {
    "Accountancy or book-keeping",
    "Advertising",
    "Agricultural services",
    "Any other activity not listed elsewhere",
    "Architect, civil and structural engineer or surveyor",
    "Boarding or care of animals",
    "Business services not listed elsewhere",
    "Catering services including restaurants and takeaways",
    "Computer and IT consultancy or data processing",
    "Computer repair services",
    "Entertainment or journalism",
    "Estate agency or property management services",
    "Farming or agriculture not listed elsewhere",
    "Film, radio, television or video production",
    "Financial services",
    "Forestry or fishing",
    "General building or construction services",
    "Hairdressing or other beauty treatment services",
    "Hiring or renting goods",
    "Hotel or accommodation",
    "Investigation or security",
    "Labour-only building or construction services",
    "Laundry or dry-cleaning services",
    "Lawyer or legal services",
    "Library, archive, museum or other cultural activity",
    "Management consultancy",
    "Manufacturing fabricated metal products",
    "Manufacturing food",
    "Manufacturing not listed elsewhere",
    "Manufacturing yarn, textiles or clothing",
    "Membership organisation",
    "Mining or quarrying",
    "Packaging",
    "Photography",
    "Post offices",
    "Printing",
    "Publishing",
    "Pubs",
    "Real estate activity not listed elsewhere",
    "Repairing personal or household goods",
    "Repairing vehicles",
    "Retailing food, confectionery, tobacco, newspapers or children's clothing",
    "Retailing pharmaceuticals, medical goods, cosmetics or toiletries",
    "Retailing not listed elsewhere",
    "Retailing vehicles or fuel",
    "Secretarial services",
    "Social work",
    "Sport or recreation",
    "Transport or storage, including couriers, freight, removals and taxis",
    "Travel agency",
    "Veterinary medicine",
    "Wholesaling agricultural products",
    "Wholesaling food",
    "Wholesaling not listed elsewhere",
    "Dealing in waste or scrap",
};

QDate IsoDate(const QString& AText)
{
    return AText.size() == 10 ? QDate::fromString(AText, Qt::ISODate) : QDate();
}

QString Shown(const QString& AText)
{
    const QDate date = IsoDate(AText);
    return date.isValid() ? FormatShortDate(date) : AText;
}

} // namespace

QString FlatRateCategoryName(const QString& ACode)
{
    if (ACode == QLatin1String("999"))
        return QStringLiteral("Data Migrated from VMF");
    bool number = false;
    const int code = ACode.size() == 3 ? ACode.toInt(&number) : 0;
    if (!number || code < 1 || code > static_cast<int>(std::size(kCategories)))
        return ACode;
    return QString::fromUtf8(kCategories[code - 1]);
}

QStringList VatRegistrationLines(const TVatRegistration& ARegistration)
{
    QStringList lines;
    if (!ARegistration.effectiveRegistrationDate.isEmpty())
        lines << QStringLiteral("Registered for VAT from %1")
                     .arg(Shown(ARegistration.effectiveRegistrationDate));
    if (ARegistration.flatRateScheme) {
        QString line = QStringLiteral("Flat Rate Scheme");
        if (!ARegistration.frsCategory.isEmpty())
            line += QStringLiteral(": %1 %2").arg(ARegistration.frsCategory,
                                                  FlatRateCategoryName(ARegistration.frsCategory));
        if (!ARegistration.frsStartDate.isEmpty())
            line += QStringLiteral(", from %1").arg(Shown(ARegistration.frsStartDate));
        lines << line;
    }
    return lines;
}

std::optional<QDate> FlatRateDiscountEndWithin(const TVatRegistration& ARegistration, const QDate& AFrom,
                                               const QDate& ATo)
{
    const QDate registered = IsoDate(ARegistration.effectiveRegistrationDate);
    if (!ARegistration.flatRateScheme || !registered.isValid())
        return std::nullopt;
    const QDate end = registered.addYears(1).addDays(-1);
    if (end < AFrom || end >= ATo)
        return std::nullopt;
    return end;
}

QString FlatRateDiscountMessage(const QDate& AEnd)
{
    return QStringLiteral("The first-year flat rate discount ends on %1, within this period: from the next "
                          "day the full flat rate applies.")
        .arg(FormatShortDate(AEnd));
}
