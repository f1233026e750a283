#include "FiguresText.h"

QStringList Ins(const TBoxFigures& figures)
{
    QStringList ins;
    for (int n = 1; n <= kBoxCount; ++n)
        ins << figures.BoxData(BoxOfNumber(n)).FIn;
    return ins;
}

QStringList Outs(const TBoxFigures& figures)
{
    QStringList outs;
    for (int n = 1; n <= kBoxCount; ++n)
        outs << figures.BoxData(BoxOfNumber(n)).FOut;
    return outs;
}

QString Marks(const TBoxFigures& figures)
{
    QString marks;
    for (int n = 1; n <= kBoxCount; ++n) {
        const TBoxMark mark = figures.BoxMark(BoxOfNumber(n));
        marks += mark == TBoxMark::Error     ? QLatin1Char('E')
                 : mark == TBoxMark::Warning ? QLatin1Char('W')
                                             : QLatin1Char('-');
    }
    return marks;
}
