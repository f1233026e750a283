#include "gui/figures/ReturnPagePrinter.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace {

// Millimetres to printer pixels relative to the printable area: the physical page's pixels per
// whole millimetre, less the printer's physical offset; truncated to whole pixels. The page's size
// is rounded to whole millimetres: A4 comes out a hair under 210 mm in pixels, and truncating it to
// 209 would stretch every position by half a percent (a figure's right edge nearly 1 mm out).
class TPageScale
{
public:
    explicit TPageScale(const QPrinter& printer)
    {
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        const auto wholeMm = [](double pixels, int dpi) { return std::round(pixels / dpi * 25.4); };
        FX = paper.width() / wholeMm(paper.width(), printer.logicalDpiX());
        FY = paper.height() / wholeMm(paper.height(), printer.logicalDpiY());
        FOffsetX = page.left() - paper.left();
        FOffsetY = page.top() - paper.top();
    }

    QRect Rect(const QRectF& mm) const
    {
        const int left = X(mm.left());
        const int top = Y(mm.top());
        return {left, top, X(mm.right()) - left, Y(mm.bottom()) - top};
    }

private:
    int X(double mm) const { return static_cast<int>(std::trunc(mm * FX - FOffsetX)); }
    int Y(double mm) const { return static_cast<int>(std::trunc(mm * FY - FOffsetY)); }

    double FX = 1;
    double FY = 1;
    double FOffsetX = 0;
    double FOffsetY = 0;
};

int Flags(TPageText::TPlace place)
{
    switch (place) {
    case TPageText::TPlace::RightCentred:
        return Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
    case TPageText::TPlace::Centred:
        return Qt::AlignCenter | Qt::TextSingleLine;
    case TPageText::TPlace::LeftCentred:
        return Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    case TPageText::TPlace::TopLeft:
        break;
    }
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
}

// A value line that is wider than its rectangle is set smaller, half a point at a time down to
// kSmallestPoints, and what is still too wide then is cut with an ellipsis: a wrapped second line
// would be clipped through the middle of its letters.
void DrawOneLine(QPainter& painter, const QRect& rect, const QString& text)
{
    QFont font = painter.font();
    for (double points = font.pointSizeF(); points >= kSmallestPoints; points -= 0.5) {
        font.setPointSizeF(points);
        if (QFontMetricsF(font, painter.device()).horizontalAdvance(text) <= rect.width())
            break;
    }
    painter.setFont(font);
    const QString shown =
        QFontMetricsF(font, painter.device()).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

void DrawTexts(QPainter& painter, const TPageScale& scale, const QList<TPageText>& texts)
{
    const QFont plain = painter.font();
    for (const TPageText& item : texts) {
        const QRect rect = scale.Rect(item.mm);
        QFont font = plain;
        font.setBold(item.bold);
        painter.setFont(font);
        if (item.payWord) {
            // White on green, then the previous colours again.
            painter.save();
            painter.setPen(Qt::white);
            painter.setBackgroundMode(Qt::OpaqueMode);
            painter.setBackground(QColor(0, 128, 0));
            painter.drawText(rect, Flags(item.place), item.text);
            painter.restore();
        } else if (item.oneLine) {
            DrawOneLine(painter, rect, item.text);
        } else {
            painter.drawText(rect, Flags(item.place), item.text);
        }
    }
    painter.setFont(plain);
}

} // namespace

void PrintReturnPage(QPrinter& APrinter, const TViewedReturn& AReturn, const QString& AVrnLine)
{
    APrinter.setDocName(ReturnTitle(AReturn));
    APrinter.setPageSize(QPageSize(QPageSize::A4));
    APrinter.setPageOrientation(QPageLayout::Portrait);
    QPainter painter(&APrinter);
    const TPageScale scale(APrinter);
    QFont font;
    font.setFamilies({QStringLiteral("Calibri"), QStringLiteral("Carlito")});
    font.setPointSize(11);
    // Receipt IDs and references are read character by character: no ligatures ("fb", "ff").
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.setFont(font);

    painter.setPen(QPen(Qt::black, 0));
    for (const QRectF& square : ReturnPageBoxSquares())
        painter.drawRect(scale.Rect(square));
    DrawTexts(painter, scale, ReturnPageDesign());
    DrawTexts(painter, scale, ReturnPageValues(AReturn, AVrnLine));
}
