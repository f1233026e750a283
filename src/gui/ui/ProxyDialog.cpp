/*
 * Builds the proxy window from the shared settings parts, fills its four boxes from the stored
 * proxy settings, and on OK saves them with SaveProxyEntry. A refused entry keeps the window open
 * and moves focus to the first box that holds a problem.
 */
#include "gui/ui/ProxyDialog.h"

#include "app/ErrorDisplay.h"
#include "gui/ui/SettingsDialogParts.h"
#include "net/ProxySettings.h"
#include "ui/ProxyEntry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TProxyDialog::TProxyDialog(TSession& ASession, QWidget* owner) : QDialog(owner), m_session(ASession)
{
    setObjectName(QStringLiteral("ProxyDialog"));
    setWindowTitle(QStringLiteral(" Proxy"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* group = new QGroupBox(QStringLiteral(" Settings "), this);
    group->setObjectName(QStringLiteral("SettingsGroup"));
    UserNameEdit =
        MakeSettingsEdit(group, QStringLiteral("UserNameEdit"), 48, QStringLiteral("UserNameProxy"));
    PasswordEdit =
        MakeSettingsEdit(group, QStringLiteral("PasswordEdit"), 48, QStringLiteral("PasswordProxy"));
    SetPasswordMask(PasswordEdit);
    ServerEdit = MakeSettingsEdit(group, QStringLiteral("ServerEdit"), 128, QStringLiteral("ServerProxy"));
    ServerEdit->setMinimumWidth(260);
    // The port box takes at most 5 characters, and the validator allows only digits, including an
    // empty box.
    PortEdit = MakeSettingsEdit(group, QStringLiteral("PortEdit"), 5, QStringLiteral("PortProxy"));
    PortEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), PortEdit));
    PortEdit->setAlignment(Qt::AlignCenter);
    // Wide enough for six zeros plus a margin.
    PortEdit->setFixedWidth(PortEdit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);

    auto* grid = new QGridLayout(group);
    const auto addRow = [group, grid](int row, const QString& caption, QLineEdit* edit) {
        auto* label = new QLabel(caption, group);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1, Qt::AlignLeft);
    };
    addRow(0, QStringLiteral("User Name"), UserNameEdit);
    addRow(1, QStringLiteral("Password"), PasswordEdit);
    addRow(2, QStringLiteral("Server: "), ServerEdit);
    addRow(3, QStringLiteral("Port: "), PortEdit);

    // Creates ButtonOk and ButtonCancel through the reference parameters; Cancel is already
    // connected to reject there.
    LayOutSettingsDialog(this, {group}, QStringLiteral("Proxy"), ButtonOk, ButtonCancel);

    connect(ButtonOk, &QPushButton::clicked, this, [this] { RunEvent([this] { ButtonOkClick(); }); });

    const TProxySettings stored = LoadProxySettings(m_session.Settings());
    UserNameEdit->setText(stored.userName);
    PasswordEdit->setText(stored.password);
    ServerEdit->setText(stored.server);
    PortEdit->setText(stored.port);

    UserNameEdit->setFocus();
    FinishSettingsDialog(this, owner);
}

// Closes the window only when SaveProxyEntry accepts the values.
void TProxyDialog::ButtonOkClick()
{
    const TProxySettings typed{UserNameEdit->text(), PasswordEdit->text(), ServerEdit->text(),
                               PortEdit->text()};
    if (SaveProxyEntry(m_session.Settings(), typed)) {
        accept();
        return;
    }
    // Back to the first box that holds what was refused.
    for (QLineEdit* edit : {UserNameEdit, PasswordEdit, ServerEdit}) {
        if (!ProxySettingsProblem({edit->text(), QString(), QString(), QString()}).isEmpty()) {
            edit->setFocus();
            return;
        }
    }
    PortEdit->setFocus();
}
