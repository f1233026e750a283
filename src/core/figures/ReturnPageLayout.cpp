#include "ReturnPageLayout.h"

namespace {

constexpr double kTextLeft = 65.0;
constexpr double kTextRaise = 1.1; // the design's lines sit this far below a text's top edge
constexpr double kTextHeight = 6.0;
constexpr double kFigureLeft = 169.0;
constexpr double kFigureRight = 197.0;
constexpr double kFirstBoxTop = 62.0;
constexpr double kBoxPitch = 14.0;
constexpr double kBoxHeight = 10.0;
constexpr double kSquareLeft = 159.0;

TPageText Line(const QString& text, double top)
{
    return {text,
            QRectF(kTextLeft, top - kTextRaise, kPageWidthMm - 10.0 - kTextLeft, kTextHeight),
            TPageText::TPlace::TopLeft,
            false,
            false,
            true};
}

TPageText Label(const QString& text, double left, double top, bool bold = false)
{
    return {text, QRectF(left, top - kTextRaise, kTextLeft - left - 2.0, kTextHeight),
            TPageText::TPlace::TopLeft, false, bold};
}

double BoxTop(int index)
{
    return kFirstBoxTop + kBoxPitch * index;
}

// The page's own wording of the boxes, shorter than the window's, broken where the form breaks it.
const char* const kPageDescriptions[kBoxCount] = {
    "VAT due in this period on sales and other outputs",
    "VAT due in this period on acquisitions made in\nNorthern Ireland from EU Member States",
    "Total VAT due",
    "VAT reclaimed in this period on purchases and other inputs\n(including acquisitions from the EU)",
    "Net VAT to pay to HMRC or reclaim",
    "Total value of sales and all other outputs excluding any VAT",
    "Total value of purchases and all other inputs excluding any VAT",
    "Total value of all supplies of goods and related costs, excluding any VAT,\n"
    "from Northern Ireland to EU Member States made from 1st January 2021",
    "Total value of all acquisitions of goods and related costs, excluding any VAT,\n"
    "from EU Member States to Northern Ireland made from 1st January 2021",
};

} // namespace

QList<TPageText> ReturnPageValues(const TViewedReturn& AReturn, const QString& AVrnLine)
{
    QList<TPageText> items = {
        Line(AReturn.clientLabel, 25.775),
        Line(AVrnLine, 32.0),
        Line(QStringLiteral("%1 to %2").arg(AReturn.periodFrom, AReturn.periodTo), 38.184),
    };
    const double receiptTops[] = {204.0, 210.229, 216.421, 222.665, 228.856, 235.047};
    const QString receipt[] = {AReturn.receipt.receiptId,        AReturn.receipt.receiptTimestamp,
                               AReturn.receipt.processingDate,   AReturn.receipt.paymentIndicator,
                               AReturn.receipt.formBundleNumber, AReturn.receipt.chargeReferenceNumber};
    for (int i = 0; i < 6; ++i)
        items.append(Line(receipt[i], receiptTops[i]));
    for (int i = 0; i < kBoxCount; ++i) {
        items.append({AReturn.figures[i],
                      QRectF(kFigureLeft, BoxTop(i), kFigureRight - kFigureLeft, kBoxHeight),
                      TPageText::TPlace::RightCentred, false, false});
    }
    items.append({AReturn.payReclaim, QRectF(119.0, BoxTop(bfBox5), kSquareLeft - 119.0, kBoxHeight),
                  TPageText::TPlace::RightCentred, true, false});
    return items;
}

QList<TPageText> ReturnPageDesign()
{
    QList<TPageText> items = {
        Label(QStringLiteral("BUSINESS"), 15.0, 17.0, true),
        Label(QStringLiteral("Name:"), 15.0, 25.775),
        Label(QStringLiteral("VAT Registration Number:"), 15.0, 32.0),
        Label(QStringLiteral("Period:"), 15.0, 38.184),
        Label(QStringLiteral("VAT RETURN"), 15.0, 53.0, true),
        Label(QStringLiteral("SUBMISSION RECEIPT"), 15.0, 195.0, true),
        Label(QStringLiteral("Receipt ID:"), 15.0, 204.0),
        Label(QStringLiteral("Receipt Timestamp:"), 15.0, 210.229),
        Label(QStringLiteral("Processing Date:"), 15.0, 216.421),
        Label(QStringLiteral("Payment Indicator:"), 15.0, 222.665),
        Label(QStringLiteral("Form Bundle Number:"), 15.0, 228.856),
        Label(QStringLiteral("Charge Reference Number:"), 15.0, 235.047),
    };
    for (int i = 0; i < kBoxCount; ++i) {
        const auto box = static_cast<TVatBox>(i);
        // Up to the square, except beside box 5's pay/reclaim word.
        const double width = box == bfBox5 ? 102.0 : kSquareLeft - 2.0 - 15.0;
        items.append({QString::fromLatin1(kPageDescriptions[i]), QRectF(15.0, BoxTop(i), width, kBoxHeight),
                      TPageText::TPlace::LeftCentred, false, false});
        items.append({QString::number(BoxNumber(box)), QRectF(kSquareLeft, BoxTop(i), kBoxHeight, kBoxHeight),
                      TPageText::TPlace::Centred, false, true});
    }
    return items;
}

QList<QRectF> ReturnPageBoxSquares()
{
    QList<QRectF> squares;
    for (int i = 0; i < kBoxCount; ++i)
        squares.append(QRectF(kSquareLeft, BoxTop(i), kBoxHeight, kBoxHeight));
    return squares;
}
