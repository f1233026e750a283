/*
 * Asks for the declaration before a return is filed. It shows an optional warning group, a tick
 * box with a wrapping label beside it, and Submit and Cancel buttons. Submit is enabled only while
 * the box is ticked. A plain widget, PaintBox1, covers the disabled Submit and carries its
 * tooltip. It is fitted to Submit's geometry on every toggle, when the window is shown and on
 * every resize. done() also refuses any result other than Rejected while the box is unticked, so
 * no path can accept without the declaration. The caller learns the outcome from exec's result.
 */
#include "gui/figures/SubmitReturnDeclarationDialog.h"

#include "app/Hints.h"
#include "app/WindowMessages.h"
#include "figures/SubmitReturnFlow.h"
#include "gui/app/FormHelpers.h"
#include "gui/app/HintDisplay.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TSubmitReturnDeclarationDialog::TSubmitReturnDeclarationDialog(QWidget* owner, bool AWarnings,
                                                               bool ANilReturn, bool AAgent)
    : QDialog(owner), FWarnings(AWarnings)
{
    setObjectName(QStringLiteral("SubmitReturnDeclarationDialog"));
    setWindowTitle(QStringLiteral(" Submission"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    WarningGroupBox = new QGroupBox(QStringLiteral(" Warning "), this);
    WarningGroupBox->setObjectName(QStringLiteral("WarningGroupBox"));
    // The warning's text depends on whether this is a nil return.
    WarningLabel = new QLabel(DeclarationWarningText(ANilReturn), WarningGroupBox);
    WarningLabel->setObjectName(QStringLiteral("WarningLabel"));
    WarningLabel->setWordWrap(true);
    QPalette orange = WarningLabel->palette();
    // Warnings are drawn in orange.
    orange.setColor(QPalette::WindowText, QColor(255, 128, 64));
    WarningLabel->setPalette(orange);
    (new QVBoxLayout(WarningGroupBox))->addWidget(WarningLabel);

    DeclarationGroupBox = new QGroupBox(QStringLiteral(" Declaration "), this);
    DeclarationGroupBox->setObjectName(QStringLiteral("DeclarationGroupBox"));
    DeclarationCheckBox = new QCheckBox(DeclarationGroupBox);
    DeclarationCheckBox->setObjectName(QStringLiteral("DeclarationCheckBox"));
    // The tick box's own caption cannot wrap: its text is a label beside it that ticks it too.
    DeclarationLabel = new QLabel(DeclarationText(AAgent), DeclarationGroupBox);
    DeclarationLabel->setObjectName(QStringLiteral("DeclarationLabel"));
    DeclarationLabel->setWordWrap(true);
    // As the buddy, the label's mnemonic moves focus to the tick box; mouse clicks on the label
    // are handled in eventFilter.
    DeclarationLabel->setBuddy(DeclarationCheckBox);
    // The tick box has no caption of its own, so it takes its accessible name from the label.
    DeclarationCheckBox->setAccessibleName(DeclarationLabel->text());
    DeclarationLabel->installEventFilter(this);
    auto* declaration = new QHBoxLayout(DeclarationGroupBox);
    declaration->addWidget(DeclarationCheckBox, 0, Qt::AlignTop);
    declaration->addWidget(DeclarationLabel, 1);

    ButtonSubmit = new QPushButton(QStringLiteral("Submit"), this);
    ButtonSubmit->setObjectName(QStringLiteral("ButtonSubmit"));
    ButtonSubmit->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    PaintBox1 = new QWidget(this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    // The cover takes mouse events instead of passing them to the button below it, so hovering it
    // shows the cover's own tooltip.
    PaintBox1->setAttribute(Qt::WA_TransparentForMouseEvents, false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonSubmit);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WarningGroupBox);
    layout->addWidget(DeclarationGroupBox);
    layout->addLayout(buttons);

    ButtonCancel->setToolTip(GetHint(QStringLiteral("CancelButtonSubmissionDeclaration")));
    DeclarationCheckBox->setToolTip(GetHint(QStringLiteral("ConfirmDeclarationCheckBox")));
    ButtonSubmit->setToolTip(GetHint(QStringLiteral("SubmitButtonSubmissionDeclaration")));

    connect(ButtonSubmit, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DeclarationCheckBox, &QCheckBox::toggled, this,
            &TSubmitReturnDeclarationDialog::DeclarationCheckBoxClick);

    // Without warnings the window is shorter by the warning group.
    WarningGroupBox->setVisible(FWarnings);
    FollowMainWindowHints(this);
    // The width is fixed at 520. Once the layout has settled, the height is fixed to the size
    // hint, so the user cannot resize the window, and with the warning group hidden the height
    // fixed is the shorter one.
    setFixedWidth(520);
    adjustSize();
    setFixedHeight(sizeHint().height());
    // Sets the starting state: unticked, so Submit is disabled and the cover is shown. The
    // geometry may not be final yet, which is why showEvent and resizeEvent fit the cover again.
    DeclarationCheckBoxClick();
    CentreForm(this, owner);
}

void TSubmitReturnDeclarationDialog::DeclarationCheckBoxClick()
{
    const bool ticked = DeclarationCheckBox->isChecked();
    ButtonSubmit->setEnabled(ticked);
    // The cover takes Submit's current rectangle each time, since the layout can move the button.
    PaintBox1->setGeometry(ButtonSubmit->geometry());
    PaintBox1->setToolTip(ticked ? QString() : QStringLiteral("Tick the checkbox to enable submission."));
    // Over the disabled button only, so that an enabled Submit takes its clicks.
    PaintBox1->setVisible(!ticked);
    // Raised above Submit in the stacking order, so the cover, not the button, receives the mouse.
    PaintBox1->raise();
}

bool TSubmitReturnDeclarationDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the label toggles the box. Returning true stops the label from
    // handling that release itself.
    if (watched == DeclarationLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        DeclarationCheckBox->toggle();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TSubmitReturnDeclarationDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    DeclarationCheckBoxClick();
}

void TSubmitReturnDeclarationDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PaintBox1->setGeometry(ButtonSubmit->geometry());
}

void TSubmitReturnDeclarationDialog::done(int result)
{
    // Submit or any other accept while unticked shows the message, focuses the tick box and keeps
    // the window open. Cancel, Escape and closing the window finish with Rejected and pass
    // through.
    if (result != QDialog::Rejected && !DeclarationCheckBox->isChecked()) {
        ShowMessageAndFocus(QStringLiteral("To continue the submission, click the check box to confirm your "
                                           "understanding."),
                            TMsgKind::Confirmation, DeclarationCheckBox, this,
                            QStringLiteral(" Confirm Submission"));
        return;
    }
    QDialog::done(result);
}
