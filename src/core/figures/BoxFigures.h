#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class TWorkbook;

// The nine boxes of a VAT return; the number shown to the user is the ordinal + 1.
enum TVatBox { bfBox1, bfBox2, bfBox3, bfBox4, bfBox5, bfBox6, bfBox7, bfBox8, bfBox9 };
constexpr int kBoxCount = 9;

inline TVatBox BoxOfNumber(int number)
{
    return static_cast<TVatBox>(number - 1);
}
inline int BoxNumber(TVatBox box)
{
    return static_cast<int>(box) + 1;
}

class TVatBoxSet
{
public:
    bool contains(TVatBox box) const { return (m_bits >> box) & 1u; }
    void include(TVatBox box) { m_bits |= 1u << box; }
    bool isEmpty() const { return m_bits == 0; }
    void clear() { m_bits = 0; }
    bool operator==(const TVatBoxSet&) const = default;

private:
    std::uint16_t m_bits = 0;
};

// A figure as read (FIn) and as shown (FOut).
struct TVatBoxFigure
{
    QString FIn;
    QString FOut;
};

// The last finding recorded on a box, which decides the colour of its number.
enum class TBoxMark { None, Error, Warning };

// The sheet name and cell reference of one box, as typed in the submit window.
struct TBoxSheetCell
{
    QString sheetName;
    QString cell;
};
using TSpreadsheetSettings = std::array<TBoxSheetCell, kBoxCount>;

// The caption of a box's description ("VAT due in this period on sales and other outputs").
QString BoxDescription(TVatBox box);

// The nine box figures of one return: import from a CSV/TXT file or a workbook, validation, and
// everything the figures frame shows (value texts, the pay/reclaim word, each row's message and
// the colour of each number). Needs no window; the frame mirrors it after every change.
class TBoxFigures
{
public:
    TBoxFigures();

    // Imports a figures file (a workbook when `AXLS`) and validates it; true when no box is in
    // error. A CSV/TXT file that cannot be read raises EQuillonError; a workbook that cannot be
    // opened shows the error and gives false.
    bool ImportedFigures(const QString& AFiguresFile, bool AXLS);
    void ResetBoxes();
    void SetNilReturn();
    void SetPayReclaimLabel();

    const TVatBoxSet& BoxErrors() const { return FBoxErrors; }
    const TVatBoxSet& BoxWarnings() const { return FBoxWarnings; }

    // Records one finding: a non-empty `shown` replaces FOut; an error blocks submission.
    void MarkBox(TVatBox box, const QString& shown, bool isError, const QString& message);
    void ShowBoxes();
    void ClearBoxHints();
    static long double ParseFigure(const QString& text);
    void ValidateBox(TVatBox box, int decimals);
    void ValidateFigures();
    void ApplyAssumedZeros();

    // CSV or TXT figures: one figure per line, or nine comma-separated figures on one line.
    bool ImportCsvFigures();
    // The same from the file's bytes (the reading of the file already done).
    bool ImportCsvContent(const QByteArray& content);

    // Workbook figures, read per box from the sheet and cell in the spreadsheet settings.
    bool ImportSpreadsheetFigures();
    void ReadSpreadsheetFigure(TVatBox box, const TWorkbook& workbook, const QString& sheetName,
                               const QString& cell);

    // What the window that hosts the figures holds for the spreadsheet settings.
    void SetSpreadsheetSettings(const TSpreadsheetSettings& settings) { FSettings = settings; }
    const TSpreadsheetSettings& SpreadsheetSettings() const { return FSettings; }
    // The error text of the last workbook that could not be opened (empty after a good import).
    const QString& ImportFailure() const { return FImportFailure; }

    const TVatBoxFigure& BoxData(TVatBox box) const { return FBoxData[box]; }
    void SetBoxIn(TVatBox box, const QString& text) { FBoxData[box].FIn = text; }
    const QString& FiguresFile() const { return FFiguresFile; }
    bool XLS() const { return FXLS; }

    // What the rows show: value label captions, the pay/reclaim word, messages, colours.
    const QString& ValueText(TVatBox box) const { return FValueText[box]; }
    // Fills one value label directly (the submitted-return view shows stored figures this way).
    void SetValueText(TVatBox box, const QString& text);
    const QString& PayReclaimText() const { return FPayReclaim; }
    const QString& BoxHint(TVatBox box) const { return FHints[box]; }
    TBoxMark BoxMark(TVatBox box) const { return FMarks[box]; }

    // Called after every change of what the rows show.
    std::function<void()> OnChanged;

private:
    QString SourceWord() const;
    bool HasBlankSetting(TVatBox box) const;
    QString Fmt2(long double value) const;
    long double Val(TVatBox box) const;
    void CalculateBox(TVatBox box, long double value);
    void CheckBox3();
    void CheckBox5();
    bool ImportTail();
    void Changed();

    std::array<TVatBoxFigure, kBoxCount> FBoxData;
    TVatBoxSet FBoxErrors;
    TVatBoxSet FBoxWarnings;
    QString FFiguresFile;
    bool FXLS = false;
    TSpreadsheetSettings FSettings;
    QString FImportFailure;

    std::array<QString, kBoxCount> FValueText;
    QString FPayReclaim;
    std::array<QString, kBoxCount> FHints;
    std::array<TBoxMark, kBoxCount> FMarks{};
};
