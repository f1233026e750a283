#pragma once

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class TAssistFeedback;

// The submit window's HMRC Assist area: what it is doing, HMRC's messages word for word in HMRC's
// order (title, body, action, links that open in the browser), and the switch to the Welsh ones.
class TAssistFeedbackPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit TAssistFeedbackPanel(QWidget* parent);

    // Shows the feedback's state afresh.
    void Show(const TAssistFeedback& AFeedback);

signals:
    void WelshToggled(bool AWelsh);

private:
    QLabel* m_status = nullptr;
    QCheckBox* m_welsh = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_messages = nullptr;
    QVBoxLayout* m_messageLayout = nullptr;
    QLabel* m_acknowledgement = nullptr;
};
