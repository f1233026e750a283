#include "gui/figures/LegendBox.h"

#include "gui/figures/BoxFiguresFrame.h"

#include <QPainter>

TLegendBox::TLegendBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InfoPaintBox"));
}

void TLegendBox::SetLines(const QList<QList<TLegendRun>>& lines)
{
    m_lines = lines;
    update();
}

QStringList TLegendBox::LineTexts() const
{
    QStringList texts;
    for (const QList<TLegendRun>& line : m_lines) {
        QString text;
        for (const TLegendRun& run : line)
            text += run.text;
        texts << text;
    }
    return texts;
}

QSize TLegendBox::sizeHint() const
{
    return {400, 2 * fontMetrics().height() + 4};
}

void TLegendBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(QColor(0xFA, 0xFA, 0xFA));
    const QFontMetrics metrics = fontMetrics();
    int y = metrics.ascent();
    for (const QList<TLegendRun>& line : m_lines) {
        int x = 0;
        for (const TLegendRun& run : line) {
            switch (run.colour) {
            case TLegendColour::Red:
                painter.setPen(TBoxFiguresFrame::ErrorColour());
                break;
            case TLegendColour::Orange:
                painter.setPen(TBoxFiguresFrame::WarningColour());
                break;
            case TLegendColour::Black:
                painter.setPen(Qt::black);
                break;
            }
            painter.drawText(x, y, run.text);
            x += metrics.horizontalAdvance(run.text);
        }
        y += metrics.height();
    }
}
