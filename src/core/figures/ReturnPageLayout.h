#pragma once

#include "figures/ViewReturnText.h"

#include <QList>
#include <QRectF>
#include <QString>

// One text of the printed return, placed in millimetres from the page's top-left corner.
struct TPageText
{
    enum class TPlace { TopLeft, LeftCentred, RightCentred, Centred };
    QString text;
    QRectF mm;
    TPlace place = TPlace::TopLeft;
    bool payWord = false; // white on green
    bool bold = false;
    bool oneLine = false; // a value line: made smaller (down to kSmallestPoints), then cut, never wrapped
};

constexpr double kSmallestPoints = 7.0;

constexpr double kPageWidthMm = 210.0;
constexpr double kPageHeightMm = 297.0;

// The values printed over the page design: the business, the period, the nine figures, the
// pay/reclaim word and the receipt. `AVrnLine` is the VAT number, with " | Agent Name: ..." when
// the business has an agent.
QList<TPageText> ReturnPageValues(const TViewedReturn& AReturn, const QString& AVrnLine);

// The page design the values go over: headings, labels and box descriptions.
QList<TPageText> ReturnPageDesign();
// The squares that hold the box numbers, as the design draws them.
QList<QRectF> ReturnPageBoxSquares();
