/*
 * Draws the late-submission points as a row of circles. SetPoints clamps the counts, updates the
 * accessible name and tooltip, and asks for new geometry and a repaint. sizeHint and paintEvent
 * both size the row with Marks().
 */
#include "gui/ui/PenaltyPointMarks.h"

#include "ui/PenaltiesView.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr int kMark = 22; // diameter
constexpr int kGap = 8;

} // namespace

TPenaltyPointMarks::TPenaltyPointMarks(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TPenaltyPointMarks::SetPoints(int AActive, int AThreshold)
{
    // Negative counts become 0.
    m_active = std::max(0, AActive);
    m_threshold = std::max(0, AThreshold);
    setAccessibleName(PointsText(m_active, m_threshold));
    setToolTip(accessibleName());
    updateGeometry();
    update();
}

// The larger of the two counts. For example, 5 active against a threshold of 4 draws 5 marks, all
// of them filled.
int TPenaltyPointMarks::Marks() const
{
    return std::max(m_active, m_threshold);
}

QSize TPenaltyPointMarks::sizeHint() const
{
    // At least one mark wide, so the widget never collapses. For 4 marks the hint is 4·22 + 3·8 +
    // 2 = 114 by 24.
    const int marks = std::max(1, Marks());
    return {marks * kMark + (marks - 1) * kGap + 2, kMark + 2};
}

void TPenaltyPointMarks::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Amber while below the threshold, red once it is reached.
    const bool reached = m_threshold > 0 && m_active >= m_threshold;
    const QColor filled = reached ? QColor(0xc6, 0x28, 0x28) : QColor(0xe0, 0x8e, 0x0b);
    for (int i = 0; i < Marks(); ++i) {
        // The 1-pixel offset leaves room for the 2-pixel pen at the edges.
        const QRectF mark(1 + i * (kMark + kGap), 1, kMark, kMark);
        painter.setPen(QPen(i < m_active ? filled.darker(130) : palette().color(QPalette::Mid), 2));
        painter.setBrush(i < m_active ? QBrush(filled) : Qt::NoBrush);
        painter.drawEllipse(mark);
    }
}
