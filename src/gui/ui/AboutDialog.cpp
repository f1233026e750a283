/*
 * Shows the program version, the vendor account's e-mail and, in sandbox mode only, a Fraud
 * Headers button. The constructor builds and places the window, but the e-mail label is filled
 * later by FormStartup, which TDeferredStartup runs. Fraud Headers builds a report through
 * FraudHeadersReport from FraudSources and shows it in a modal information window.
 * ApplicationStartup stays true until FormStartup has run.
 */
#include "gui/ui/AboutDialog.h"

#include "app/ErrorDisplay.h"
#include "app/FileVersion.h"
#include "app/Global.h"
#include "app/Hints.h"
#include "app/WindowMessages.h"
#include "gui/app/DeferredStartup.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"
#include "gui/ui/InformationForm.h"
#include "ui/AboutInfo.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TAboutDialog::TAboutDialog(TSession& ASession, QWidget* owner)
    : QDialog(owner), FraudSources(TFraudPreventionSources::system(ASession.Settings())), m_session(ASession)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral(" About"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    LogoImage = new QLabel(this);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    // The logo is the window icon drawn at 64 by 64 pixels.
    LogoImage->setPixmap(windowIcon().pixmap(64, 64));
    LogoImage->setAlignment(Qt::AlignCenter);

    VersionLabel = new QLabel(GetFileVersion().text(), this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(new QLabel(QStringLiteral("Version: "), this));
    versionRow->addWidget(VersionLabel, 1);

    auto* accountGroup = new QGroupBox(QStringLiteral(" Account "), this);
    accountGroup->setObjectName(QStringLiteral("AccountGroup"));
    EmailLabel = new QLabel(accountGroup);
    EmailLabel->setObjectName(QStringLiteral("EmailLabel"));
    EmailLabel->setTextFormat(Qt::PlainText);
    EmailLabel->setMinimumWidth(260);
    auto* accountForm = new QFormLayout(accountGroup);
    accountForm->setLabelAlignment(Qt::AlignRight);
    accountForm->addRow(QStringLiteral("Email: "), EmailLabel);

    ButtonFraudHeaders = new QPushButton(QStringLiteral("Fraud Headers"), this);
    ButtonFraudHeaders->setObjectName(QStringLiteral("ButtonFraudHeaders"));
    ButtonFraudHeaders->setAutoDefault(false);
    // The button is hidden outside sandbox mode, so its handler cannot be reached there.
    ButtonFraudHeaders->setVisible(m_session.SandboxMode());
    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setToolTip(GetHint(QStringLiteral("CloseButtonAbout")));
    // As the default button, Close is pressed by Enter.
    ButtonClose->setDefault(true);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(ButtonFraudHeaders);
    buttonRow->addStretch();
    buttonRow->addWidget(ButtonClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LogoImage);
    layout->addLayout(versionRow);
    layout->addWidget(accountGroup);
    layout->addLayout(buttonRow);
    // A fixed-size constraint keeps the window at its layout's size and stops the user from
    // resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Close is also what Escape does: QDialog rejects, which closes the window.
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonFraudHeaders, &QPushButton::clicked, this,
            [this] { RunEvent([this] { ButtonFraudHeadersClick(); }); });

    FollowMainWindowHints(this);
    adjustSize();
    CentreForm(this, qobject_cast<const QWidget*>(MainWindow()));
    // Reading the e-mail is left to FormStartup so that it is not done inside the constructor.
    new TDeferredStartup(this, [this] { FormStartup(); });
    ButtonClose->setFocus();
}

void TAboutDialog::FormStartup()
{
    // Once this has run, ApplicationStartup reports false.
    FApplicationStartup = false;
    EmailLabel->setText(AboutEmailText(m_session));
}

void TAboutDialog::ButtonFraudHeadersClick()
{
    QString report;
    // When no report is produced, nothing is shown.
    if (!FraudHeadersReport(m_session, report, FraudSources))
        return;
    TInformationForm information(this);
    information.SetInformation(report);
    information.exec();
}
