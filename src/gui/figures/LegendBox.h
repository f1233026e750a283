#pragma once

#include "figures/SubmitReturnFlow.h"

#include <QWidget>

// The legend under the nine boxes: which colours mean errors and warnings, drawn in those colours.
class TLegendBox : public QWidget
{
    Q_OBJECT
public:
    explicit TLegendBox(QWidget* parent = nullptr);

    void SetLines(const QList<QList<TLegendRun>>& lines);
    const QList<QList<TLegendRun>>& Lines() const { return m_lines; }
    // The text of each line, for reading it back.
    QStringList LineTexts() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QList<TLegendRun>> m_lines;
};
