/*
 * Tests the text, the period line and the mailto address built from a viewed return. Viewed fills
 * a TViewedReturn with a fixed client, VAT number, period and receipt. It turns each raw HMRC
 * figure into its shown text with ShownReturnFigure and runs those through TBoxFigures to get the
 * pay or reclaim word. Expected spells out the whole CRLF text box by box, so each case can
 * compare it exactly. The mail test decodes the address again to show that the subject and body
 * survive any characters in the names.
 */
#include "figures/ViewReturnText.h"

#include "base/Error.h"
#include "support/QStringPrinting.h"

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// A viewed return whose nine figures come from HMRC texts, with the pay/reclaim word the figures
// frame gives them.
TViewedReturn Viewed(const std::array<const char*, kBoxCount>& hmrc, const QString& agent)
{
    TViewedReturn view;
    // Holds & and | so the text and address must carry them unchanged.
    view.clientLabel = QStringLiteral("Acme & Sons | 1 High Street");
    view.vrnLine = QStringLiteral("VAT Registration Number: 123456789");
    // The agent part is added only when an agent is given.
    if (!agent.isEmpty())
        view.vrnLine += QStringLiteral(" | Agent Name: ") + agent;
    view.periodFrom = QStringLiteral("01/01/2024");
    view.periodTo = QStringLiteral("31/03/2024");
    TBoxFigures figures;
    for (int i = 0; i < kBoxCount; ++i) {
        const auto box = static_cast<TVatBox>(i);
        // The shown text, not the raw HMRC text, is what both the view and the figures frame get.
        view.figures[i] = ShownReturnFigure(box, QString::fromLatin1(hmrc[i]));
        figures.SetValueText(box, view.figures[i]);
        // The label is set as soon as box 4 has its value, after boxes 1 to 4 and before box 5.
        if (box == bfBox4)
            figures.SetPayReclaimLabel();
    }
    view.payReclaim = figures.PayReclaimText();
    // In the order Expected prints them: XCR123 is the charge reference, FB456 the form bundle
    // number, DD the payment indicator, the first time the processing date, RID-1 the receipt ID
    // and the second time the receipt timestamp.
    view.receipt = {QStringLiteral("XCR123"), QStringLiteral("FB456"),
                    QStringLiteral("DD"),     QStringLiteral("2024-04-02T10:00:00.000Z"),
                    QStringLiteral("RID-1"),  QStringLiteral("2024-04-02T10:00:01.000Z")};
    return view;
}

QString Expected(const QString& vrnLine, const QStringList& boxes, const QString& box5Tail)
{
    // Every line ends in CRLF and the text ends with an empty line; box 5 is followed by a space
    // and box5Tail, so an empty tail leaves a trailing space after the figure.
    return QStringLiteral("VAT Return Submission\r\n\r\nBusiness: Acme & Sons | 1 High Street\r\n") +
           vrnLine +
           QStringLiteral("\r\nPeriod: 01/01/2024 to 31/03/2024\r\n\r\nVAT Return\r\n----------------\r\n"
                          "Box 1: ") +
           boxes[0] +
           QStringLiteral("\r\nVAT due in this period on sales and other outputs.\r\n\r\nBox 2: ") +
           boxes[1] +
           QStringLiteral("\r\nVAT due in this period on acquisitions of goods made in Northern\r\n"
                          "Ireland from EU Member States.\r\n\r\nBox 3: ") +
           boxes[2] + QStringLiteral("\r\nTotal VAT due (the sum of boxes 1 and 2).\r\n\r\nBox 4: ") +
           boxes[3] +
           QStringLiteral("\r\nVAT reclaimed in this period on purchases and other inputs\r\n"
                          "(including acquisitions from the EU).\r\n\r\nBox 5: ") +
           boxes[4] + QLatin1Char(' ') + box5Tail +
           QStringLiteral(
               "\r\nNet VAT to pay to HMRC or reclaim\r\n(the difference between boxes 3 and 4).\r\n"
               "\r\nBox 6: ") +
           boxes[5] +
           QStringLiteral("\r\nTotal value of sales and all other outputs excluding any VAT.\r\n"
                          "Include your box 8 figure.\r\n\r\nBox 7: ") +
           boxes[6] +
           QStringLiteral("\r\nTotal value of purchases and all other inputs excluding any VAT.\r\n"
                          "Include your box 9 figure.\r\n\r\nBox 8: ") +
           boxes[7] +
           QStringLiteral("\r\nTotal value of all supplies of goods and related costs, excluding\r\n"
                          "any VAT, from Northern Ireland to EU Member States made from\r\n"
                          "1st January 2021.\r\n\r\nBox 9: ") +
           boxes[8] +
           QStringLiteral("\r\nTotal value of all acquisitions of goods and related costs,\r\n"
                          "excluding any VAT, from EU Member States to Northern Ireland\r\n"
                          "made from 1st January 2021.\r\n\r\nSubmission Receipt\r\n"
                          "--------------------------\r\nReceipt-ID: RID-1\r\n"
                          "Receipt-Timestamp: 2024-04-02T10:00:01.000Z\r\n"
                          "Processing Date: 2024-04-02T10:00:00.000Z\r\nPayment Indicator: DD\r\n"
                          "Form Bundle Number: FB456\r\nCharge Reference Number: XCR123\r\n\r\n");
}

struct TTextCase
{
    // Raw figures as HMRC texts, box 1 first.
    std::array<const char*, kBoxCount> hmrc;
    const char* agent;
    // Each figure as the view should show it.
    QStringList shown;
    // Word after box 5: (Pay), (Reclaim) or empty.
    const char* box5Tail;
};

} // namespace

TEST(ViewReturnText, CopiedTextForPayReclaimAndEqualBoxes)
{
    // First case: 1234.5 shows as 1,234.50, and box 3 (1,234.50) exceeds box 4 (200.25), giving
    // Pay; second: box 4 (300.00) is above box 3 (100.00), giving Reclaim; third: boxes 3 and 4
    // are equal at 50, giving no word, and whole-pound boxes round 1000.4 and 999.5 both to 1,000.
    const TTextCase cases[] = {
        {{"1234.5", "0", "1234.5", "200.25", "1034.25", "1234567", "89", "0", "0"},
         "",
         {"1,234.50", "0.00", "1,234.50", "200.25", "1,034.25", "1,234,567", "89", "0", "0"},
         "(Pay)"},
        {{"100.00", "0.00", "100.00", "300.00", "200.00", "5000", "7000", "0", "0"},
         "AG1",
         {"100.00", "0.00", "100.00", "300.00", "200.00", "5,000", "7,000", "0", "0"},
         "(Reclaim)"},
        {{"50", "0", "50", "50", "0", "1000.4", "999.5", "10", "20"},
         "AG1",
         {"50.00", "0.00", "50.00", "50.00", "0.00", "1,000", "1,000", "10", "20"},
         ""},
    };
    for (const TTextCase& c : cases) {
        const TViewedReturn view = Viewed(c.hmrc, QString::fromLatin1(c.agent));
        // Compared as fixed arrays so every box is checked in order.
        EXPECT_EQ(view.figures,
                  (std::array<QString, kBoxCount>{c.shown[0], c.shown[1], c.shown[2], c.shown[3], c.shown[4],
                                                  c.shown[5], c.shown[6], c.shown[7], c.shown[8]}));
        EXPECT_EQ(BuildReturnText(view), Expected(view.vrnLine, c.shown, QString::fromLatin1(c.box5Tail)));
    }
}

TEST(ViewReturnText, PeriodLineOnOneLine)
{
    const TViewedReturn view = Viewed({"1", "0", "1", "0", "1", "0", "0", "0", "0"}, QString());
    // The VAT number line and the period are joined by the given separator.
    EXPECT_EQ(BuildPeriodLine(view, QStringLiteral(". ")),
              QStringLiteral("VAT Registration Number: 123456789. Period: 01/01/2024 to 31/03/2024"));
}

TEST(ViewReturnText, FigureThatIsNotANumberRaises)
{
    // Text that is not wholly a number, and empty text, raise EQuillonError rather than showing as
    // zero.
    EXPECT_THROW(ShownReturnFigure(bfBox1, QStringLiteral("12a")), EQuillonError);
    EXPECT_THROW(ShownReturnFigure(bfBox6, QString()), EQuillonError);
}

// Whatever the names and figures hold, the mail address gives back exactly the subject and the text.
TEST(ViewReturnText, MailAddressKeepsSubjectAndBodyWhole)
{
    // Names holding URL delimiters, percent signs, non-ASCII letters, and text already written as
    // percent escapes with an extra subject pair, each of which would change the decoded query if
    // copied unencoded.
    const QString names[] = {QStringLiteral("Plain Ltd"), QStringLiteral("A&B ?x=1 #top 100% + 50%2"),
                             QStringLiteral("Café Ünal & Søn £"), QStringLiteral("%0D%0A&subject=evil")};
    for (const QString& name : names) {
        TViewedReturn view = Viewed({"1", "0", "1", "0", "1", "0", "0", "0", "0"}, name);
        // The name goes into the client label as well as the agent part of the VAT number line.
        view.clientLabel = name;
        const QString address = BuildReturnMailAddress(view);
        ASSERT_TRUE(address.startsWith(QStringLiteral("mailto:?subject=")));
        for (const QChar ch : address)
            EXPECT_LT(ch.unicode(), 0x80) << address.toStdString();
        const QUrl url(address, QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << address.toStdString();
        const QUrlQuery query(url);
        // Exactly two items, subject and body, so no & or = from the names started an item of its
        // own.
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                  QStringLiteral("VAT Return Submission. ") + BuildPeriodLine(view, QStringLiteral(". ")));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), BuildReturnText(view));
        // Line breaks are sent encoded as %0D%0A, never as raw carriage returns.
        EXPECT_TRUE(address.contains(QStringLiteral("%0D%0A")));
        EXPECT_FALSE(address.contains(QLatin1Char('\r')));
    }
}
