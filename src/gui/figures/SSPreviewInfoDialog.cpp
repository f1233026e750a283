/*
 * Shows fixed instructions for picking cells in the spreadsheet preview, with an Ok button and a
 * Do Not Show Again tick box. Each click on the tick box writes its new state to the
 * NoSSPreviewInfo setting straight away, whether the box is ticked or unticked. The preview window
 * reads that setting before opening this one. The window's size is fixed to its contents.
 */
#include "gui/figures/SSPreviewInfoDialog.h"

#include "app/Settings.h"
#include "app/WindowMessages.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSSPreviewInfoDialog::TSSPreviewInfoDialog(TSession& ASession, QWidget* owner)
    : QDialog(owner), m_session(ASession)
{
    setObjectName(QStringLiteral("SSPreviewInfoDialog"));
    setWindowTitle(QStringLiteral(" View"));
    // Removes the title bar's help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    InstructionsGroup = new QGroupBox(QStringLiteral(" Instructions "), this);
    InstructionsGroup->setObjectName(QStringLiteral("InstructionsGroup"));
    Instructions = new QLabel(QStringLiteral("Right-click a VAT figure in the spreadsheet then select the "
                                             "corresponding box number from the menu to update the "
                                             "associated Sheet Name, Cell and value in the Submit VAT "
                                             "Return window. \n\nRepeat this for all applicable VAT "
                                             "figures then click the Close button."),
                              InstructionsGroup);
    Instructions->setObjectName(QStringLiteral("Instructions"));
    // Plain text, so nothing in the instructions is read as markup.
    Instructions->setTextFormat(Qt::PlainText);
    Instructions->setWordWrap(true);
    // The label's fixed width sets how the text wraps. With the fixed-size constraint below, that
    // width also sets the whole window's size, which the user cannot change.
    Instructions->setFixedWidth(360);
    auto* groupLayout = new QVBoxLayout(InstructionsGroup);
    groupLayout->addWidget(Instructions);

    DoNotShowAgain = new QCheckBox(QStringLiteral(" Do Not Show Again "), this);
    DoNotShowAgain->setObjectName(QStringLiteral("DoNotShowAgain"));
    connect(DoNotShowAgain, &QCheckBox::clicked, this, &TSSPreviewInfoDialog::DoNotShowAgainClick);

    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(DoNotShowAgain);
    row->addStretch();
    row->addWidget(ButtonOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InstructionsGroup);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    FollowMainWindowHints(this);
    adjustSize();
    CentreForm(this, owner ? owner->window() : nullptr);
    // Focus starts on Ok instead of on the tick box, which comes first in the row.
    ButtonOk->setFocus();
}

// QCheckBox::clicked fires only for user clicks, not for setChecked, and it writes the box's
// current state, so unticking stores false again.
void TSSPreviewInfoDialog::DoNotShowAgainClick()
{
    // Written at once, so the choice holds however the window is closed.
    m_session.Settings().WriteBoolSetting(TSettingKey::NoSSPreviewInfo, DoNotShowAgain->isChecked());
}
