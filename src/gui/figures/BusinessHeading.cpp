#include "gui/figures/BusinessHeading.h"

#include "figures/ViewReturnText.h"
#include "hmrc/VatRegistrationText.h"
#include "records/ClientText.h"
#include "records/Session.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* NamedLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TBusinessHeading BuildBusinessHeading(TSession& ASession, QWidget* parent, const QString& AStart,
                                      const QString& AEnd, bool AWithRegistration)
{
    TBusinessHeading heading;
    heading.group = new QGroupBox(QStringLiteral(" Business "), parent);
    heading.group->setObjectName(QStringLiteral("ClientGroupBox"));
    QWidget* group = heading.group;
    heading.client = NamedLabel(QString(), QStringLiteral("ClientLabel"), group);
    QFont bold = heading.client->font();
    bold.setBold(true);
    heading.client->setFont(bold);
    heading.vrn = NamedLabel(QString(), QStringLiteral("VRN"), group);
    // A long name, address or agent is cut at the window's edge; it never widens the window.
    heading.client->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    heading.vrn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    heading.periodFrom = NamedLabel(ShownPeriodDate(AStart), QStringLiteral("PeriodFrom"), group);
    heading.periodTo = NamedLabel(ShownPeriodDate(AEnd), QStringLiteral("PeriodTo"), group);
    if (const TJSON_Client* client = ASession.Store().Client()) {
        heading.client->setText(ClientHeading(*client));
        heading.vrn->setText(ClientVrnLine(*client));
    }

    auto* period = new QHBoxLayout;
    period->addWidget(NamedLabel(QStringLiteral("Period: "), QStringLiteral("PeriodFromLabel"), group));
    period->addWidget(heading.periodFrom);
    period->addWidget(NamedLabel(QStringLiteral(" to "), QStringLiteral("PeriodToLabel"), group));
    period->addWidget(heading.periodTo);
    period->addStretch();
    if (AWithRegistration) {
        const TJSON_Client* client = ASession.Store().Client();
        const QStringList lines =
            client ? VatRegistrationLines(ASession.Registrations().value(client->Vrn)) : QStringList();
        heading.registration =
            NamedLabel(lines.join(QStringLiteral("; ")), QStringLiteral("RegistrationLabel"), group);
        heading.registration->setToolTip(lines.join(QLatin1Char('\n')));
        // Cut at the window's edge like the name; the whole text is in the tooltip.
        heading.registration->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        heading.registration->setVisible(!lines.isEmpty());
    }
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(heading.client);
    layout->addWidget(heading.vrn);
    layout->addLayout(period);
    if (heading.registration)
        layout->addWidget(heading.registration);
    return heading;
}
