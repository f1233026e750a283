#pragma once

#include "figures/BoxFigures.h"

#include <QColor>
#include <QWidget>
#include <array>

class QLabel;
class QFrame;

// The frame's own names for the box types it shows, as the rest of the window layer knows them.
using TBoxFiguresFrame_Box = TVatBox;
using TBoxFiguresFrame_BoxSet = TVatBoxSet;
using TBoxFiguresFrame_BoxData = TVatBoxFigure;

// The nine box figures as nine rows (description, number, value), the pay/reclaim word beside
// box 5, and each row's message as its hint. The figures and their validation live in the
// TBoxFigures it holds; the rows show whatever that reports.
class TBoxFiguresFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TBoxFiguresFrame(QWidget* parent = nullptr);

    static QColor NoFindingColour() { return QColor(0, 128, 0); }
    static QColor ErrorColour() { return QColor(255, 0, 0); }
    static QColor WarningColour() { return QColor(255, 128, 64); }

    TBoxFigures& Figures() { return FFigures; }
    const TBoxFigures& Figures() const { return FFigures; }

    bool ImportedFigures(const QString& AFiguresFile, bool AXLS)
    {
        return FFigures.ImportedFigures(AFiguresFile, AXLS);
    }
    void ResetBoxes() { FFigures.ResetBoxes(); }
    void SetNilReturn() { FFigures.SetNilReturn(); }
    void SetPayReclaimLabel() { FFigures.SetPayReclaimLabel(); }
    const TVatBoxSet& BoxErrors() const { return FFigures.BoxErrors(); }
    const TVatBoxSet& BoxWarnings() const { return FFigures.BoxWarnings(); }

    QFrame* RowPanel(TVatBox box) const { return FRows[box].panel; }
    QLabel* NumberLabel(TVatBox box) const { return FRows[box].number; }
    QLabel* ValueLabel(TVatBox box) const { return FRows[box].value; }
    QLabel* TextLabel(TVatBox box) const { return FRows[box].text; }
    QLabel* PayReclaimLabel() const { return FPayReclaimLabel; }
    // The colour the number of a box is drawn on.
    QColor NumberColour(TVatBox box) const;

signals:
    // After every change of what the rows show (figures, findings, messages).
    void FiguresChanged();

private:
    struct TRow
    {
        QFrame* panel = nullptr;
        QFrame* shape = nullptr;
        QLabel* text = nullptr;
        QLabel* number = nullptr;
        QLabel* value = nullptr;
    };

    void BuildRow(TVatBox box, QWidget* parent);
    void ShowFigures();

    TBoxFigures FFigures;
    std::array<TRow, kBoxCount> FRows;
    QLabel* FPayReclaimLabel = nullptr;
};
