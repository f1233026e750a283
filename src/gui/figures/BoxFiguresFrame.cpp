#include "gui/figures/BoxFiguresFrame.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QColor kShapeColour(0xF4, 0xF7, 0xF4);
const QColor kLightText(0xFA, 0xFA, 0xFA);

// A box description shows the lines it is written in, each whole: it is never narrower than its
// widest line. A description written as one long line takes two, split where words allow.
class TDescriptionLabel final : public QLabel
{
public:
    TDescriptionLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

    QSize minimumSizeHint() const override
    {
        const QMargins margins = contentsMargins();
        return {TextWidth() + margins.left() + margins.right() + 2 * margin(),
                QLabel::minimumSizeHint().height()};
    }

private:
    int TextWidth() const
    {
        const QFontMetricsF metrics(font());
        const auto advance = [&metrics](const QString& line) {
            return static_cast<int>(std::ceil(metrics.horizontalAdvance(line.trimmed())));
        };
        const QStringList lines = text().split(QLatin1Char('\n'));
        if (lines.size() > 1) {
            int widest = 0;
            for (const QString& line : lines)
                widest = std::max(widest, advance(line));
            return widest;
        }
        int narrowest = advance(text());
        for (qsizetype at = text().indexOf(QLatin1Char(' ')); at >= 0;
             at = text().indexOf(QLatin1Char(' '), at + 1))
            narrowest = std::min(narrowest, std::max(advance(text().left(at)), advance(text().mid(at + 1))));
        return narrowest;
    }
};

void SetBackground(QWidget* widget, const QColor& background, const QColor& text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

TBoxFiguresFrame::TBoxFiguresFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BoxFiguresFrame"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("BoxFiguresPanel"));
    outer->addWidget(panel);

    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (int i = 0; i < kBoxCount; ++i) {
        const auto box = static_cast<TVatBox>(i);
        if (box == bfBox6 || box == bfBox8)
            rows->addSpacing(8);
        BuildRow(box, panel);
        rows->addWidget(FRows[box].panel);
    }
    rows->addStretch(1);

    FFigures.OnChanged = [this] { ShowFigures(); };
    ShowFigures();
}

void TBoxFiguresFrame::BuildRow(TVatBox box, QWidget* parent)
{
    const int n = BoxNumber(box);
    const bool inverted = box == bfBox5;
    TRow& row = FRows[box];

    row.panel = new QFrame(parent);
    row.panel->setObjectName(QStringLiteral("Box%1Panel").arg(n));
    auto* layout = new QHBoxLayout(row.panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    row.shape = new QFrame(row.panel);
    row.shape->setObjectName(QStringLiteral("Box%1Shape").arg(n));
    if (inverted)
        SetBackground(row.shape, NoFindingColour(), kLightText);
    else
        SetBackground(row.shape, kShapeColour, palette().color(QPalette::WindowText));
    auto* shapeLayout = new QHBoxLayout(row.shape);
    shapeLayout->setContentsMargins(6, 3, 6, 3);
    // Line breaks of the descriptions are CR LF; the label breaks at LF.
    row.text = new TDescriptionLabel(
        BoxDescription(box).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), row.shape);
    row.text->setObjectName(QStringLiteral("Box%1Text").arg(n));
    shapeLayout->addWidget(row.text, 1);
    layout->addWidget(row.shape, 1);

    if (inverted) {
        FPayReclaimLabel = new QLabel(row.shape);
        FPayReclaimLabel->setObjectName(QStringLiteral("PayReclaimLabel"));
        FPayReclaimLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = FPayReclaimLabel->font();
        bold.setBold(true);
        FPayReclaimLabel->setFont(bold);
        shapeLayout->addWidget(FPayReclaimLabel, 0, Qt::AlignRight);
    }

    row.number = new QLabel(QString::number(n), row.panel);
    row.number->setObjectName(QStringLiteral("Box%1").arg(n));
    row.number->setFixedWidth(28);
    row.number->setAlignment(Qt::AlignCenter);
    QFont bold = row.number->font();
    bold.setBold(true);
    row.number->setFont(bold);
    layout->addWidget(row.number);

    row.value = new QLabel(row.panel);
    row.value->setObjectName(QStringLiteral("Box%1Value").arg(n));
    row.value->setFixedWidth(130);
    row.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.value->setContentsMargins(4, 0, 6, 0);
    SetBackground(row.value, Qt::white, palette().color(QPalette::WindowText));
    layout->addWidget(row.value);
}

QColor TBoxFiguresFrame::NumberColour(TVatBox box) const
{
    switch (FFigures.BoxMark(box)) {
    case TBoxMark::Error:
        return ErrorColour();
    case TBoxMark::Warning:
        return WarningColour();
    case TBoxMark::None:
        break;
    }
    return NoFindingColour();
}

void TBoxFiguresFrame::ShowFigures()
{
    for (int i = 0; i < kBoxCount; ++i) {
        const auto box = static_cast<TVatBox>(i);
        const TRow& row = FRows[box];
        row.value->setText(FFigures.ValueText(box));
        SetBackground(row.number, NumberColour(box), Qt::white);
        // Pointing at any part of the row shows the box's message: its parts have no hint of
        // their own, so the row's hint answers for them. Its line breaks show as the message box's.
        row.panel->setToolTip(QString(FFigures.BoxHint(box)).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    }
    FPayReclaimLabel->setText(FFigures.PayReclaimText());
    emit FiguresChanged();
}
