#include "gui/app/InfoDialog.h"

#include "app/Hints.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TInfoDialog::TInfoDialog(QWidget* owner, const TPromptRequest& request, const QString& ASiteUrl)
    : QDialog(owner), m_learnMore(request.data.value(QStringLiteral("learnMore")).toString()),
      m_cancel(request.data.value(QStringLiteral("cancelButton"), -1).toInt())
{
    if (!m_learnMore.isEmpty())
        m_learnMore.prepend(ASiteUrl);
    setObjectName(request.kind);
    setWindowTitle(request.caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    InfoImage = new QLabel(this);
    InfoImage->setObjectName(QStringLiteral("InfoImage"));
    const QStyle::StandardPixmap icon = request.kind == QLatin1String("lockedData")
                                            ? QStyle::SP_MessageBoxCritical
                                            : QStyle::SP_MessageBoxInformation;
    InfoImage->setPixmap(style()->standardIcon(icon).pixmap(48, 48));
    InfoImage->setAlignment(Qt::AlignTop);

    QString text = request.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    InfoLabel = new QLabel(text, this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setTextFormat(Qt::PlainText);
    InfoLabel->setWordWrap(true);
    InfoLabel->setMinimumWidth(360);

    const QStringList names = request.data.value(QStringLiteral("names")).toStringList();
    const QStringList hints = request.data.value(QStringLiteral("hints")).toStringList();
    const QVariantMap links = request.data.value(QStringLiteral("links")).toMap();
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (qsizetype i = 0; i < request.buttons.size(); ++i) {
        auto* button = new QPushButton(request.buttons.at(i), this);
        button->setObjectName(names.value(i));
        button->setToolTip(GetHint(hints.value(i)));
        button->setAutoDefault(false);
        button->setDefault(i == request.defaultButton);
        // Learn More and the request's other links open a page and leave the window open.
        const QString link = names.value(i) == QLatin1String("ButtonLearnMore")
                                 ? m_learnMore
                                 : links.value(names.value(i)).toString();
        connect(button, &QPushButton::clicked, this, [this, i, link] {
            if (!link.isEmpty()) {
                Prompts().openUrl(link);
                return;
            }
            m_chosen = static_cast<int>(i);
            done(static_cast<int>(i));
        });
        m_buttons.append(button);
        row->addWidget(button);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(InfoImage);
    top->addWidget(InfoLabel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    SetShowHints(this, owner ? ShowsHints(owner->window()) : true);
    adjustSize();
    CentreForm(this, owner ? owner->window() : nullptr);
    if (QPushButton* initial = m_buttons.value(request.defaultButton))
        initial->setFocus();
}

QPushButton* TInfoDialog::button(const QString& name) const
{
    for (QPushButton* b : m_buttons) {
        if (b->objectName() == name)
            return b;
    }
    return nullptr;
}

int TInfoDialog::exec()
{
    m_chosen = m_cancel;
    QDialog::exec();
    return m_chosen;
}
