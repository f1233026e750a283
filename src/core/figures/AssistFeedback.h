#pragma once

#include "BoxFigures.h"
#include "hmrc/Assist.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>

// The HMRC Assist feedback area of the submit window apart from its widgets: when to ask (once the
// nine boxes validate and have stopped changing, again whenever they change), the pause while HMRC
// answers, the messages as HMRC wrote them in either language, the boxes they name, and the one
// acknowledgement per report once it has been on screen. Assist never stops filing.
class TAssistFeedback
{
public:
    enum class TStage {
        Off,      // Assist is not in use: nothing asked, nothing shown
        Idle,     // the boxes cannot be filed yet
        Settling, // the figures changed: asked once they stop changing
        Waiting,  // asked: Submit waits for the answer
        Shown,    // HMRC's report is shown
        Failed,   // HMRC Assist could not be reached: the reason is shown
    };

    explicit TAssistFeedback(bool AEnabled);

    // The figures shown changed (AFileable: all nine boxes validate). True when the window should
    // start its settle delay afresh; figures equal to those last asked about keep their feedback.
    bool FiguresChanged(bool AFileable, const std::array<QString, kBoxCount>& ABoxes);
    // The settle delay ran out: true when the window should ask about Draft() now.
    bool Settled();
    const std::array<QString, kBoxCount>& Draft() const { return m_draft; }
    // HMRC's answer to the last request.
    void Answered(const TAssistAnswer& AAnswer);

    // The report is on screen at AAt: true the first time for each report, when the window should
    // acknowledge it with PresentedAt().
    bool Presented(const QDateTime& AAt);
    const QDateTime& PresentedAt() const { return m_presentedAt; }
    // The acknowledgement's outcome: empty when HMRC took it, otherwise why not.
    void Acknowledged(const QString& AReason) { m_acknowledgeFailure = AReason; }

    TStage Stage() const { return m_stage; }
    bool Enabled() const { return m_stage != TStage::Off; }
    // HMRC's pause: Submit waits while a request is out.
    bool HoldsSubmit() const { return m_stage == TStage::Waiting; }

    bool Welsh() const { return m_welsh; }
    void SetWelsh(bool AWelsh) { m_welsh = AWelsh; }
    const TAssistReport& Report() const { return m_report; }
    // The shown report's messages in the chosen language, in HMRC's order; none in other stages.
    QList<TAssistMessage> Messages() const;
    // The boxes the shown messages name.
    TVatBoxSet MarkedBoxes() const;

    // The line above the messages: what the area is doing, the reminder for an empty report, or why
    // HMRC Assist could not be reached.
    QString StatusLine() const;
    // Why the acknowledgement failed, in one line; empty when it did not.
    QString AcknowledgementLine() const;

private:
    TStage m_stage;
    bool m_welsh = false;
    bool m_asked = false; // m_draft is what HMRC was last asked about
    std::array<QString, kBoxCount> m_pending;
    std::array<QString, kBoxCount> m_draft;
    TAssistReport m_report;
    QString m_reason;
    QDateTime m_presentedAt;
    QString m_acknowledgeFailure;
};

// The boxes a message's path names by their body members ("vatDueSales", "/totalValueSalesExVAT").
TVatBoxSet BoxesOfPath(const QString& APath);
