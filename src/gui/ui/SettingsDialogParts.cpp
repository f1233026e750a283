/*
 * Shared builders for the small settings windows: edit boxes and buttons with names and hints, a
 * fixed-size layout with Ok and Cancel, and a finishing step that applies hints, sizes the window
 * and centres it.
 */
#include "gui/ui/SettingsDialogParts.h"

#include "app/Hints.h"
#include "app/WindowMessages.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QLineEdit* MakeSettingsEdit(QWidget* parent, const QString& name, int maxLength, const QString& hintKey)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    // The tooltip is the hint text stored under hintKey.
    edit->setToolTip(GetHint(hintKey));
    return edit;
}

void SetPasswordMask(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // U+25CF BLACK CIRCLE; the style sheet sets nothing else, so the edit keeps its look.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 9679; }"));
}

QPushButton* MakeSettingsButton(QWidget* parent, const QString& caption, const QString& name,
                                const QString& hintKey)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(GetHint(hintKey));
    // With auto-default off, pressing Enter in any box goes to the default Ok button rather than
    // to the focused button.
    button->setAutoDefault(false);
    return button;
}

// ok and cancel are output parameters, so callers get the buttons created here. SetFixedSize makes
// the window take its layout's size and keeps the user from resizing it.
void LayOutSettingsDialog(QDialog* dialog, std::initializer_list<QWidget*> groups, const QString& hintSuffix,
                          QPushButton*& ok, QPushButton*& cancel, QPushButton* leftButton)
{
    ok = MakeSettingsButton(dialog, QStringLiteral("Ok"), QStringLiteral("ButtonOk"),
                            QStringLiteral("OKButton") + hintSuffix);
    ok->setDefault(true);
    cancel = MakeSettingsButton(dialog, QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"),
                                QStringLiteral("CancelButton") + hintSuffix);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    if (leftButton)
        buttons->addWidget(leftButton);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(dialog);
    for (QWidget* group : groups)
        layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Hints come first, then adjustSize, so the size is final before the window is centred.
void FinishSettingsDialog(QDialog* dialog, const QWidget* centreOn)
{
    FollowMainWindowHints(dialog);
    dialog->adjustSize();
    CentreForm(dialog, centreOn);
}
