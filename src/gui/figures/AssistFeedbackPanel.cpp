#include "gui/figures/AssistFeedbackPanel.h"

#include "app/Prompts.h"
#include "figures/AssistFeedback.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A label of HMRC's text, shown as written (never read as markup), wrapped and selectable.
QLabel* TextLabel(const QString& AText, const QString& AName, QWidget* AParent)
{
    auto* label = new QLabel(AText, AParent);
    label->setObjectName(AName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TAssistFeedbackPanel::TAssistFeedbackPanel(QWidget* parent)
    : QGroupBox(QStringLiteral(" HMRC Assist "), parent)
{
    setObjectName(QStringLiteral("AssistGroupBox"));
    m_status = TextLabel(QString(), QStringLiteral("AssistStatus"), this);
    m_welsh = new QCheckBox(QStringLiteral("Cymraeg"), this);
    m_welsh->setObjectName(QStringLiteral("AssistWelsh"));
    m_welsh->setAccessibleName(QStringLiteral("HMRC Assist feedback in Welsh"));
    m_messages = new QWidget;
    m_messages->setObjectName(QStringLiteral("AssistMessages"));
    m_messageLayout = new QVBoxLayout(m_messages);
    m_messageLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("AssistScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_messages);
    m_acknowledgement = TextLabel(QString(), QStringLiteral("AssistAcknowledgement"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_welsh);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_acknowledgement);
    connect(m_welsh, &QCheckBox::toggled, this, &TAssistFeedbackPanel::WelshToggled);
}

void TAssistFeedbackPanel::Show(const TAssistFeedback& AFeedback)
{
    m_status->setText(AFeedback.StatusLine());
    const bool shown = AFeedback.Stage() == TAssistFeedback::TStage::Shown;
    m_welsh->setVisible(shown);
    m_acknowledgement->setText(AFeedback.AcknowledgementLine());
    m_acknowledgement->setVisible(!m_acknowledgement->text().isEmpty());

    // Rebuilt whole: a report holds five messages at most.
    while (QLayoutItem* item = m_messageLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<TAssistMessage> messages = AFeedback.Messages();
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const TAssistMessage& message = messages[i];
        const qsizetype n = i + 1;
        auto* frame = new QFrame(m_messages);
        frame->setObjectName(QStringLiteral("AssistMessage%1").arg(n));
        frame->setFrameShape(QFrame::StyledPanel);
        // As tall as its text: the space left stays below the last message.
        frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto* lines = new QVBoxLayout(frame);
        QLabel* title = TextLabel(message.title, QStringLiteral("AssistTitle%1").arg(n), frame);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        lines->addWidget(title);
        lines->addWidget(TextLabel(message.body, QStringLiteral("AssistBody%1").arg(n), frame));
        if (!message.action.isEmpty())
            lines->addWidget(TextLabel(message.action, QStringLiteral("AssistAction%1").arg(n), frame));
        for (qsizetype l = 0; l < message.links.size(); ++l) {
            const TAssistLink& link = message.links[l];
            auto* button = new QPushButton(link.title, frame);
            button->setObjectName(QStringLiteral("AssistLink%1_%2").arg(n).arg(l + 1));
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setToolTip(link.url);
            button->setStyleSheet(
                QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; "
                               "text-align: left; border: none; }"));
            const QString url = link.url;
            // Only web pages: an address from an answer never opens a file or a program.
            connect(button, &QPushButton::clicked, this, [url] {
                const QString scheme = QUrl(url).scheme();
                if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
                    Prompts().openUrl(url);
            });
            lines->addWidget(button);
        }
        m_messageLayout->addWidget(frame);
        // At once, not from the event loop's next round as a layout would.
        frame->setVisible(true);
    }
    m_messageLayout->addStretch();
    m_scroll->setVisible(!messages.isEmpty());
}
