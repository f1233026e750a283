#include "BoxFigures.h"

#include "FigureFormat.h"

#include <cmath>

QString BoxDescription(TVatBox box)
{
    switch (box) {
    case bfBox1:
        return QStringLiteral("VAT due in this period on sales and other outputs");
    case bfBox2:
        return QStringLiteral("VAT due in this period on acquisitions of goods made in Northern Ireland \r\n"
                              "from EU Member States");
    case bfBox3:
        return QStringLiteral("Total VAT due (the sum of boxes 1 and 2)");
    case bfBox4:
        return QStringLiteral("VAT reclaimed in this period on purchases and other inputs \r\n"
                              "(including acquisitions from the EU)");
    case bfBox5:
        return QStringLiteral("Net VAT to pay to HMRC or reclaim\r\n(the difference between boxes 3 and 4)");
    case bfBox6:
        return QStringLiteral("Total value of sales and all other outputs excluding any VAT. \r\n"
                              "Include your box 8 figure");
    case bfBox7:
        return QStringLiteral("Total value of purchases and all other inputs excluding any VAT. \r\n"
                              "Include your box 9 figure");
    case bfBox8:
        return QStringLiteral(
            "Total value of all supplies of goods and related costs, excluding any VAT, from "
            "Northern Ireland to EU Member States made from 1st January 2021");
    case bfBox9:
        return QStringLiteral(
            "Total value of all acquisitions of goods and related costs, excluding any VAT, "
            "from EU Member States to Northern Ireland made from 1st January 2021");
    }
    return QString();
}

TBoxFigures::TBoxFigures() = default;

void TBoxFigures::Changed()
{
    if (OnChanged)
        OnChanged();
}

bool TBoxFigures::ImportedFigures(const QString& AFiguresFile, bool AXLS)
{
    FFiguresFile = AFiguresFile;
    FXLS = AXLS;
    // A workbook that cannot be opened leaves no box in error and still gives false.
    return AXLS ? ImportSpreadsheetFigures() : ImportCsvFigures();
}

bool TBoxFigures::ImportTail()
{
    ApplyAssumedZeros();
    ShowBoxes();
    ValidateFigures();
    return FBoxErrors.isEmpty();
}

void TBoxFigures::ResetBoxes()
{
    for (auto& data : FBoxData)
        data = TVatBoxFigure{};
    FBoxErrors.clear();
    FBoxWarnings.clear();
    ClearBoxHints();
    FMarks.fill(TBoxMark::None);
    ShowBoxes();
}

void TBoxFigures::SetNilReturn()
{
    ResetBoxes();
    for (int i = 0; i < kBoxCount; ++i) {
        const auto box = static_cast<TVatBox>(i);
        MarkBox(box, box <= bfBox5 ? QStringLiteral("0.00") : QStringLiteral("0"), false,
                QStringLiteral("The box %1 figure is assumed to be zero because Nil VAT Return is selected "
                               "(ticked).")
                    .arg(BoxNumber(box)));
    }
    ShowBoxes();
}

void TBoxFigures::MarkBox(TVatBox box, const QString& shown, bool isError, const QString& message)
{
    if (!shown.isEmpty())
        FBoxData[box].FOut = shown;
    if (isError) {
        FBoxErrors.include(box);
        FMarks[box] = TBoxMark::Error;
    } else {
        FBoxWarnings.include(box);
        FMarks[box] = TBoxMark::Warning;
    }
    FHints[box] = message;
    Changed();
}

void TBoxFigures::ShowBoxes()
{
    for (int i = bfBox1; i <= bfBox4; ++i)
        FValueText[i] = FBoxData[i].FOut;
    SetPayReclaimLabel();
    for (int i = bfBox5; i <= bfBox9; ++i)
        FValueText[i] = FBoxData[i].FOut;
    Changed();
}

void TBoxFigures::ClearBoxHints()
{
    for (auto& hint : FHints)
        hint.clear();
    Changed();
}

void TBoxFigures::SetValueText(TVatBox box, const QString& text)
{
    FValueText[box] = text;
    Changed();
}

void TBoxFigures::SetPayReclaimLabel()
{
    FPayReclaim.clear();
    const long double box3 = ::ParseFigure(FValueText[bfBox3]);
    const long double box4 = ::ParseFigure(FValueText[bfBox4]);
    if (!std::isnan(box3) && !std::isnan(box4)) {
        // The trailing spaces keep the word clear of the box 5 number it is aligned against.
        if (box3 > box4)
            FPayReclaim = QStringLiteral("%1      ").arg(QStringLiteral("Pay"));
        else if (box3 < box4)
            FPayReclaim = QStringLiteral("%1      ").arg(QStringLiteral("Reclaim"));
    }
    Changed();
}

long double TBoxFigures::ParseFigure(const QString& text)
{
    return ::ParseFigure(text);
}
