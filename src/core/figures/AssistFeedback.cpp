#include "AssistFeedback.h"

#include "hmrc/Retrieval.h"

#include <QRegularExpression>

TAssistFeedback::TAssistFeedback(bool AEnabled) : m_stage(AEnabled ? TStage::Idle : TStage::Off) {}

bool TAssistFeedback::FiguresChanged(bool AFileable, const std::array<QString, kBoxCount>& ABoxes)
{
    if (m_stage == TStage::Off || m_stage == TStage::Waiting)
        return false;
    if (!AFileable) {
        m_stage = TStage::Idle;
        m_asked = false;
        return false;
    }
    // The same figures again (a reload of an unchanged file): HMRC's feedback still holds.
    if (m_asked && ABoxes == m_draft && (m_stage == TStage::Shown || m_stage == TStage::Failed))
        return false;
    m_pending = ABoxes;
    m_stage = TStage::Settling;
    return true;
}

bool TAssistFeedback::Settled()
{
    if (m_stage != TStage::Settling)
        return false;
    m_draft = m_pending;
    m_asked = true;
    m_stage = TStage::Waiting;
    return true;
}

void TAssistFeedback::Answered(const TAssistAnswer& AAnswer)
{
    if (m_stage != TStage::Waiting)
        return;
    m_report = AAnswer.reached ? AAnswer.report : TAssistReport();
    m_reason = AAnswer.reached ? QString() : AAnswer.reason;
    m_presentedAt = QDateTime();
    m_acknowledgeFailure.clear();
    m_stage = AAnswer.reached ? TStage::Shown : TStage::Failed;
}

bool TAssistFeedback::Presented(const QDateTime& AAt)
{
    if (m_stage != TStage::Shown || m_presentedAt.isValid())
        return false;
    m_presentedAt = AAt;
    return true;
}

QList<TAssistMessage> TAssistFeedback::Messages() const
{
    if (m_stage != TStage::Shown)
        return {};
    return m_welsh ? m_report.welsh : m_report.english;
}

TVatBoxSet TAssistFeedback::MarkedBoxes() const
{
    TVatBoxSet marked;
    for (const TAssistMessage& message : Messages()) {
        const TVatBoxSet named = BoxesOfPath(message.path);
        for (int i = 0; i < kBoxCount; ++i) {
            if (named.contains(static_cast<TVatBox>(i)))
                marked.include(static_cast<TVatBox>(i));
        }
    }
    return marked;
}

QString TAssistFeedback::StatusLine() const
{
    switch (m_stage) {
    case TStage::Off:
        return QString();
    case TStage::Idle:
        return QStringLiteral("HMRC Assist is asked for feedback once all nine boxes are valid.");
    case TStage::Settling:
        return QStringLiteral("HMRC Assist is asked for feedback once the figures stop changing.");
    case TStage::Waiting:
        return QStringLiteral("Waiting for HMRC Assist feedback…");
    case TStage::Shown:
        if (Messages().isEmpty())
            return QStringLiteral("HMRC Assist has no feedback on this return. No feedback does not mean "
                                  "that the return is correct: you remain responsible for it.");
        return QStringLiteral("HMRC Assist feedback (advice only: the return can be submitted as it is):");
    case TStage::Failed:
        return QStringLiteral("HMRC Assist could not be reached: %1").arg(m_reason);
    }
    return QString();
}

QString TAssistFeedback::AcknowledgementLine() const
{
    if (m_stage != TStage::Shown || m_acknowledgeFailure.isEmpty())
        return QString();
    return QStringLiteral("HMRC could not be told that this feedback was shown: %1")
        .arg(m_acknowledgeFailure);
}

TVatBoxSet BoxesOfPath(const QString& APath)
{
    TVatBoxSet boxes;
    for (int i = 0; i < kBoxCount; ++i) {
        // Whole member names only: "totalVatDue" is not "vatDue…".
        const QRegularExpression member(
            QStringLiteral("(^|[^A-Za-z])%1($|[^A-Za-z])")
                .arg(QLatin1StringView(VatReturnBoxMembers[static_cast<size_t>(i)])));
        if (member.match(APath).hasMatch())
            boxes.include(static_cast<TVatBox>(i));
    }
    return boxes;
}
