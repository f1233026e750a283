/*
 * Builds the vendor account window with the shared settings-dialog helpers and prefills the e-mail
 * from settings. OK first requires both boxes to be non-empty. It then passes the entries to
 * CheckAccountEntry, focuses whichever field that check names, and closes only if the check
 * accepted them. RunAccountFlow checks the connection first, shows the window modally, and stores
 * the account only after OK.
 */
#include "gui/ui/AccountDialog.h"

#include "app/ErrorDisplay.h"
#include "app/Hints.h"
#include "app/Messages.h"
#include "app/Prompts.h"
#include "app/Settings.h"
#include "gui/app/FormHelpers.h"
#include "gui/ui/SettingsDialogParts.h"
#include "ui/AccountEntry.h"
#include "vendor/WWWQuillon.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TAccountDialog::TAccountDialog(TSession& ASession, QWidget* owner) : QDialog(owner), m_session(ASession)
{
    setObjectName(QStringLiteral("AccountDialog"));
    setWindowTitle(QStringLiteral(" Account"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* emailGroup = new QGroupBox(QStringLiteral(" Email "), this);
    emailGroup->setObjectName(QStringLiteral("EmailGroup"));
    // The e-mail box is limited to 48 characters and the password box below to 32.
    EmailEdit = MakeSettingsEdit(emailGroup, QStringLiteral("EmailEdit"), 48, QStringLiteral("EmailEditBox"));
    EmailEdit->setMinimumWidth(300);
    EmailEdit->setAccessibleName(QStringLiteral("Account email"));
    auto* emailRow = new QHBoxLayout(emailGroup);
    emailRow->addWidget(EmailEdit);

    auto* passwordGroup = new QGroupBox(QStringLiteral(" Password "), this);
    passwordGroup->setObjectName(QStringLiteral("PasswordGroup"));
    PasswordEdit = MakeSettingsEdit(passwordGroup, QStringLiteral("PasswordEdit"), 32,
                                    QStringLiteral("PasswordEditBox"));
    SetPasswordMask(PasswordEdit);
    PasswordEdit->setAccessibleName(QStringLiteral("Account password"));
    // The link's address is opened through the prompt handler, not by the label itself.
    ForgotPasswordLabel = new QLabel(QStringLiteral("<a href=\"#reset\">Forgot Password</a>"), passwordGroup);
    ForgotPasswordLabel->setObjectName(QStringLiteral("ForgotPasswordLabel"));
    ForgotPasswordLabel->setTextFormat(Qt::RichText);
    // Because the label does not open links itself, activating the link by mouse or keyboard only
    // emits linkActivated, which is handled below.
    ForgotPasswordLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    ForgotPasswordLabel->setToolTip(GetHint(QStringLiteral("ForgotPasswordLink")));
    auto* passwordRow = new QHBoxLayout(passwordGroup);
    passwordRow->addWidget(PasswordEdit, 1);
    passwordRow->addWidget(ForgotPasswordLabel);

    ButtonSignUp = MakeSettingsButton(this, QStringLiteral("Sign Up"), QStringLiteral("ButtonSignUp"),
                                      QStringLiteral("SignUpButtonAccount"));
    // ButtonOk and ButtonCancel are passed in still null, and the connect on ButtonOk below relies
    // on this call having created them.
    LayOutSettingsDialog(this, {emailGroup, passwordGroup}, QStringLiteral("Account"), ButtonOk, ButtonCancel,
                         ButtonSignUp);

    connect(ForgotPasswordLabel, &QLabel::linkActivated, this,
            [this] { Prompts().openUrl(PasswordResetAddress(m_session)); });
    connect(ButtonSignUp, &QPushButton::clicked, this,
            [this] { Prompts().openUrl(SignUpAddress(m_session)); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { RunEvent([this] { ButtonOkClick(); }); });

    EmailEdit->setText(m_session.Settings().ReadSetting(TSettingKey::Email));
    // With an e-mail already saved, the cursor starts in the password box, since that is the box
    // left to fill.
    if (EmailEdit->text().isEmpty())
        EmailEdit->setFocus();
    else
        PasswordEdit->setFocus();

    FinishSettingsDialog(this, owner);
}

void TAccountDialog::ButtonOkClick()
{
    // Because of the short-circuit, only the first missing field is reported.
    if (!RequireEditText(EmailEdit, QStringLiteral(" Missing Email"),
                         QStringLiteral("Please specify a valid Brindle Software account email.")) ||
        !RequireEditText(PasswordEdit, QStringLiteral(" Missing Password"),
                         QStringLiteral("Please specify a valid Brindle Software account password.")))
        return;
    // The check may name a field to focus whether or not it accepted the entries, so focus is
    // moved before the acceptance test.
    const TAccountCheck check = CheckAccountEntry(m_session, EmailEdit->text(), PasswordEdit->text());
    if (check.focus == TAccountField::Email)
        EmailEdit->setFocus();
    else if (check.focus == TAccountField::Password)
        PasswordEdit->setFocus();
    if (!check.accepted)
        return;
    ShowMessageBox(QStringLiteral("Your Brindle Software account has been applied to Quillon."),
                   TMsgKind::Information, TMsgButtons::Ok, TModalResult::Ok, this,
                   QStringLiteral(" Account Applied"));
    // The message box is shown before accept, so the window stays open until the user dismisses
    // the message.
    accept();
}

QString TAccountDialog::Email() const
{
    return EmailEdit->text();
}

QString TAccountDialog::Password() const
{
    return PasswordEdit->text();
}

bool RunAccountFlow(TSession& ASession, QWidget* owner)
{
    // When the connection check fails, no account window is opened.
    if (!CheckConnection(ASession))
        return false;
    TAccountDialog dialog(ASession, owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The result of storing is what the caller sees, so a failed store also returns false.
    return StoreAccount(ASession, dialog.Email(), dialog.Password());
}
