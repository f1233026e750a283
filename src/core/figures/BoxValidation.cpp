#include "BoxFigures.h"
#include "FigureFormat.h"

#include <cmath>

QString TBoxFigures::SourceWord() const
{
    return FXLS ? QStringLiteral("spreadsheet") : QStringLiteral("CSV file");
}

bool TBoxFigures::HasBlankSetting(TVatBox box) const
{
    return TrimFigureText(FSettings[box].sheetName + FSettings[box].cell).isEmpty();
}

QString TBoxFigures::Fmt2(long double value) const
{
    return FormatFigure(value, 2);
}

long double TBoxFigures::Val(TVatBox box) const
{
    return ::ParseFigure(FBoxData[box].FOut);
}

void TBoxFigures::ValidateBox(TVatBox box, int decimals)
{
    if (FBoxErrors.contains(box))
        return; // its import already failed
    const int n = BoxNumber(box);
    TVatBoxFigure& data = FBoxData[box];
    const QString notMonetary =
        QStringLiteral("The box %1 figure is not a monetary value.\rCorrect the %2 so it contains a monetary "
                       "value for box %3.")
            .arg(n)
            .arg(SourceWord())
            .arg(n);
    if (data.FIn.isEmpty()) {
        MarkBox(box, QStringLiteral("Blank value"), true, notMonetary);
        return;
    }
    long double value = ::ParseFigure(data.FIn);
    if (std::isnan(value)) {
        MarkBox(box, data.FIn, true, notMonetary);
        return;
    }
    const QString general = GeneralFigure(value);
    const qsizetype point = general.indexOf(QLatin1Char('.')) + 1; // 1-based; 0 when none
    if (decimals == 2) {
        data.FOut = FormatFigure(value, 2);
        if (point > 0 && general.size() - point > 2)
            MarkBox(
                box, QString(), false,
                QStringLiteral("The box %1 figure can only have 2 decimal places.\r%2 has been rounded to "
                               "%3. Confirm this is correct.")
                    .arg(n)
                    .arg(data.FIn, data.FOut));
        return;
    }
    if (point > 0)
        value = std::trunc(value);
    data.FOut = FormatFigure(value, 0);
    if (point > 0)
        MarkBox(box, QString(), false,
                QStringLiteral("The box %1 figure must be a whole number (0 decimal places).\r%2 has been "
                               "rounded down to %3. Confirm this is correct.")
                    .arg(n)
                    .arg(data.FIn, data.FOut));
}

void TBoxFigures::ApplyAssumedZeros()
{
    for (const TVatBox box : {bfBox2, bfBox8, bfBox9}) {
        if (FXLS && !HasBlankSetting(box))
            continue;
        if (FBoxErrors.contains(box) || !FBoxData[box].FIn.isEmpty())
            continue;
        FBoxData[box].FIn = QStringLiteral("0");
        const QString message =
            FXLS ? QStringLiteral(
                       "The box %1 figure is assumed to be zero because Sheet Name and Cell are "
                       "missing.\rSelect a Sheet Name and specify a Cell if this is not applicable.")
                 : QStringLiteral(
                       "The box %1 figure is assumed to be zero because the CSV file is missing the "
                       "associated value.\rSpecify a value in the CSV file if this is not "
                       "applicable.");
        MarkBox(box, QString(), false, message.arg(BoxNumber(box)));
    }
}

void TBoxFigures::CalculateBox(TVatBox box, long double value)
{
    FBoxData[box].FIn = Fmt2(value);
    const QString message =
        FXLS
            ? QStringLiteral(
                  "The box %1 figure has been calculated because Sheet Name and Cell are missing.\r"
                  "Select a Sheet Name and specify a Cell if this is not applicable.")
            : QStringLiteral("The box %1 figure has been calculated because the CSV file is missing the "
                             "associated value.\rSpecify a value in the CSV file if this is not applicable.");
    MarkBox(box, QString(), false, message.arg(BoxNumber(box)));
}

void TBoxFigures::CheckBox3()
{
    if (FBoxErrors.contains(bfBox1) || FBoxErrors.contains(bfBox2) || FBoxErrors.contains(bfBox3)) {
        if (!FBoxErrors.contains(bfBox3))
            MarkBox(bfBox3, QString(), true,
                    QStringLiteral("Box 3 is unacceptable because it uses Boxes 1 and 2."));
        return;
    }
    // The sum of the figures as shown, so that rounded boxes 1 and 2 add up to what the user sees.
    const QString sum = Fmt2(Val(bfBox1) + Val(bfBox2));
    const QString& box3 = FBoxData[bfBox3].FOut;
    if (box3 != sum)
        MarkBox(
            bfBox3, QString(), true,
            QStringLiteral("The box 3 figure must be the sum of the box 1 and box 2 figures.\r%1 (box 1) + "
                           "%2 (box 2) = %3 not %4.")
                .arg(FBoxData[bfBox1].FOut, FBoxData[bfBox2].FOut, sum, box3));
}

void TBoxFigures::CheckBox5()
{
    if (FBoxErrors.contains(bfBox3) || FBoxErrors.contains(bfBox4) || FBoxErrors.contains(bfBox5)) {
        if (!FBoxErrors.contains(bfBox5))
            MarkBox(bfBox5, QString(), true,
                    QStringLiteral("Box 5 is unacceptable because it uses Boxes 3 and 4."));
        return;
    }
    if (Val(bfBox5) < 0)
        MarkBox(bfBox5, Fmt2(std::fabs(Val(bfBox5))), false,
                QStringLiteral("The box 5 figure has been changed to a positive because HMRC do not allow a "
                               "negative."));
    const long double box3 = Val(bfBox3);
    const long double box4 = Val(bfBox4);
    const QString difference = Fmt2(std::fabs(box3 - box4));
    const QString box5 = FBoxData[bfBox5].FOut;
    if (box5 == difference)
        return;
    // The larger figure is named first.
    const bool box3Larger = box3 > box4;
    const TVatBox larger = box3Larger ? bfBox3 : bfBox4;
    const TVatBox smaller = box3Larger ? bfBox4 : bfBox3;
    MarkBox(bfBox5, QString(), true,
            QStringLiteral("The box 5 figure must be the positive difference between the box 3 and box 4 "
                           "figures.\r%1 (box %2) - %3 (box %4) = %5 not %6.")
                .arg(FBoxData[larger].FOut)
                .arg(BoxNumber(larger))
                .arg(FBoxData[smaller].FOut)
                .arg(BoxNumber(smaller))
                .arg(difference, box5));
}

void TBoxFigures::ValidateFigures()
{
    ValidateBox(bfBox1, 2);
    ValidateBox(bfBox2, 2);
    if (!FBoxErrors.contains(bfBox1) && !FBoxErrors.contains(bfBox2) && !FBoxErrors.contains(bfBox3) &&
        FBoxData[bfBox3].FIn.isEmpty())
        CalculateBox(bfBox3, Val(bfBox1) + Val(bfBox2));
    ValidateBox(bfBox3, 2);
    ValidateBox(bfBox4, 2);
    if (!FBoxErrors.contains(bfBox3) && !FBoxErrors.contains(bfBox4) && !FBoxErrors.contains(bfBox5) &&
        FBoxData[bfBox5].FIn.isEmpty())
        CalculateBox(bfBox5, std::fabs(Val(bfBox3) - Val(bfBox4)));
    ValidateBox(bfBox5, 2);
    for (const TVatBox box : {bfBox6, bfBox7, bfBox8, bfBox9})
        ValidateBox(box, 0);
    ShowBoxes();
    CheckBox3();
    CheckBox5();
    ShowBoxes();
}
