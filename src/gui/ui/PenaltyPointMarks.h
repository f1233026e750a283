#pragma once

#include <QWidget>

// The late-submission points as a row of marks: one per point of the threshold, filled for each
// active point (and one more for each point beyond it), so the count reads at a glance.
class TPenaltyPointMarks : public QWidget
{
    Q_OBJECT

public:
    explicit TPenaltyPointMarks(QWidget* parent = nullptr);

    void SetPoints(int AActive, int AThreshold);
    int Active() const { return m_active; }
    int Threshold() const { return m_threshold; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int Marks() const;

    int m_active = 0;
    int m_threshold = 0;
};
