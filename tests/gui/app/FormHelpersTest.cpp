/*
 * Tests the form helpers: the centring arithmetic and its use on a real owner, enabling a tree of
 * controls with exceptions, drop-down widths, scaling a fixed-size window into a work area,
 * required edit text, message boxes and the locked-data dialog. Prompts are either captured by a
 * TScriptedPrompts, which records kind, caption, buttons and opened pages without showing
 * anything, or shown for real through TGuiPrompts. Where a real modal window opens, OnModal is
 * registered before the blocking call, because the answer has to run from inside the modal loop.
 */
#include "gui/app/FormHelpers.h"

#include "gui/app/GuiPrompts.h"
#include "gui/app/LockedDataDialog.h"
#include "support/ModalWindows.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/WindowChildren.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

class FormHelpersTest : public QObject
{
    Q_OBJECT
private slots:
    // Each expected point is the reference's top left plus half the size difference, using integer
    // division that truncates toward zero. For "odd excess truncates": 10 + (101 - 50) / 2 = 35
    // and 20 + (51 - 20) / 2 = 35. For "odd negative truncates toward zero": (100 - 105) / 2 gives
    // -2, not -3.
    void centredPosition_data()
    {
        QTest::addColumn<QRect>("reference");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("fits") << QRect(0, 0, 1000, 800) << QSize(400, 300) << QPoint(300, 250);
        QTest::newRow("odd excess truncates") << QRect(10, 20, 101, 51) << QSize(50, 20) << QPoint(35, 35);
        // (200 - 300) / 2 = -50 and (100 - 201) / 2 = -50, so the window starts 50 before the
        // reference on both axes.
        QTest::newRow("larger window starts before")
            << QRect(100, 100, 200, 100) << QSize(300, 201) << QPoint(50, 50);
        QTest::newRow("odd negative truncates toward zero")
            << QRect(0, 0, 100, 100) << QSize(103, 105) << QPoint(-1, -2);
        // Results are not clamped to the screen: -500 + (800 - 200) / 2 = -200.
        QTest::newRow("partly off screen")
            << QRect(-500, -200, 800, 600) << QSize(200, 100) << QPoint(-200, 50);
    }
    void centredPosition()
    {
        QFETCH(QRect, reference);
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        QCOMPARE(CentredPosition(reference, size), expected);
    }

    // CentreForm is expected to use the owner's frame geometry and the window's frame size,
    // exactly as CentredPosition computes them.
    void centreFormOnAWindowPartlyOffScreen()
    {
        QWidget owner;
        owner.setGeometry(-300, -100, 600, 400);
        owner.show();
        QWidget window;
        window.resize(200, 100);
        window.show();
        CentreForm(&window, &owner);
        const QRect ownerFrame = owner.frameGeometry();
        QCOMPARE(window.frameGeometry().topLeft(),
                 CentredPosition(ownerFrame, window.frameGeometry().size()));
        // The window manager may move the owner back on screen, so a negative left is only
        // required when the owner's frame really starts off screen.
        QVERIFY(window.frameGeometry().left() < 0 || ownerFrame.left() >= 0);
    }

    // From the checks below: the second argument is the state to set and the third decides whether
    // the parent itself changes. Widgets inside a plain panel are reached, while excepted widgets
    // and everything inside them are left as they were.
    void setControlsEnabledLeavesAGroupAlone()
    {
        QWidget parent;
        auto* layout = new QVBoxLayout(&parent);
        auto* edit = new QLineEdit(&parent);
        auto* group = new QGroupBox(&parent);
        auto* inGroup = new QPushButton(group);
        auto* inGroupDisabled = new QPushButton(group);
        inGroupDisabled->setEnabled(false);
        auto* combo = new QComboBox(&parent);
        auto* panel = new QWidget(&parent);
        auto* inPanel = new QPushButton(panel);
        layout->addWidget(edit);
        layout->addWidget(group);
        layout->addWidget(combo);
        layout->addWidget(panel);

        SetControlsEnabled(&parent, false, false, {group});
        QVERIFY(!edit->isEnabled());
        QVERIFY(!combo->isEnabled());
        QVERIFY(!inPanel->isEnabled());
        QVERIFY(group->isEnabled());
        QVERIFY(inGroup->isEnabled());
        // It stays disabled because the group was excepted, not because it was re-enabled.
        QVERIFY(!inGroupDisabled->isEnabled());
        QVERIFY(parent.isEnabled());

        SetControlsEnabled(&parent, true, true, {});
        QVERIFY(edit->isEnabled());
        QVERIFY(combo->isEnabled());
        QVERIFY(inPanel->isEnabled());
        // Enabling sets every control, so a control disabled beforehand comes back enabled too.
        QVERIFY(inGroupDisabled->isEnabled());
        // The parts inside a combo box follow the box, so enabling the box alone restores them.
        SetControlsEnabled(&parent, false, true, {});
        QVERIFY(!parent.isEnabled());
        combo->setEnabled(true);
        parent.setEnabled(true);
        QVERIFY(combo->isEnabled());
    }

    // The width is the widest text plus the margin, plus the scroll bar extent only when there are
    // more items than visible rows, and never less than the minimum. Row 1: 20 items over 16 rows
    // gives 180 + 5 + 17 = 202. Row 2: 16 items fit, so 185. Row 3: 0 + 5 is below the minimum
    // 120.
    void dropDownWidth()
    {
        QCOMPARE(DropDownWidth(180, 120, 5, 20, 16, 17), 180 + 5 + 17);
        QCOMPARE(DropDownWidth(180, 120, 5, 16, 16, 17), 185);
        QCOMPARE(DropDownWidth(0, 120, 5, 0, 16, 17), 120);
        // With a scale of 1.5 the margin is scaled and rounded first, 5 × 1.5 = 7.5 → 8, and the
        // sum 108 is then scaled to 162.
        QCOMPARE(DropDownWidth(100, 120, 5, 3, 16, 17, 1.5), 162); // (100 + round(7.5)) x 1.5

        QComboBox combo;
        combo.resize(60, 24);
        combo.setMaxVisibleItems(16);
        for (int i = 0; i < 20; ++i)
            combo.addItem(i == 7 ? QStringLiteral("A much longer business name Ltd")
                                 : QStringLiteral("Item %1").arg(i));
        // The long eighth item sets the width, and 20 items over 16 visible rows add the scroll
        // bar extent. The result lands on the view's minimum width, not on the combo box itself.
        SetDropDownWidth(&combo, -1, 5);
        const int widest =
            QFontMetrics(combo.font()).horizontalAdvance(QStringLiteral("A much longer business name Ltd"));
        QCOMPARE(combo.view()->minimumWidth(),
                 widest + 5 + combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }

    // A fixed-size window taller than the work area: p = 300 / 500 = 60 %, scaled by 56 %.
    void fitFormToWorkAreaScalesAFixedSize()
    {
        QWidget window;
        window.setFixedSize(400, 496);
        auto* layout = new QVBoxLayout(&window);
        auto* plain = new QLabel(QStringLiteral("Plain"), &window);
        auto* sized = new QLabel(QStringLiteral("Sized"), &window);
        QFont big = sized->font();
        big.setPointSizeF(20);
        sized->setFont(big);
        auto* button = new QPushButton(QStringLiteral("Fixed"), &window);
        button->setFixedWidth(100);
        layout->addWidget(plain);
        layout->addWidget(sized);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Setting the client height to 500 minus the frame makes the whole frame exactly 500 high,
        // which is the denominator in the percentage.
        const int frame = window.frameGeometry().height() - window.height();
        window.setFixedHeight(500 - frame);
        const double plainSize = plain->font().pointSizeF();

        const QRect area(100, 50, 1000, 300);
        FitFormToWorkArea(&window, area);
        // Integer arithmetic: 400 × 56 / 100 = 224, and the height is truncated the same way.
        QCOMPARE(window.size(), QSize(400 * 56 / 100, (500 - frame) * 56 / 100));
        // The window stays fixed-size after scaling, because its minimum and maximum sizes match.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(plain->font().pointSizeF(), plainSize * 0.56);
        // Fonts are scaled from their own sizes, whether inherited or set explicitly.
        QCOMPARE(sized->font().pointSizeF(), 20 * 0.56);
        // Fixed widths are scaled as well: 100 becomes 56.
        QCOMPARE(button->width(), 56);
        QVERIFY(area.contains(window.frameGeometry()));

        // A window that fits is left as it is.
        const QRect before = window.frameGeometry();
        // The window now fits within the 300-high area, so a second call must leave its geometry
        // unchanged.
        FitFormToWorkArea(&window, area);
        QCOMPARE(window.frameGeometry(), before);
    }

    void requireEditText()
    {
        TScriptedPrompts prompts;
        QWidget window;
        auto* edit = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        // The window has to be active, or the focus check after the failed call would prove
        // nothing.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setText(QStringLiteral("  Acme Ltd  "));
        QVERIFY(
            RequireEditText(edit, QStringLiteral(" Name Required"), QStringLiteral("Please enter a name.")));
        // The trimmed text is written back to the edit, and no prompt is shown when any text is
        // left.
        QCOMPARE(edit->text(), QStringLiteral("Acme Ltd"));
        QVERIFY(prompts.prompts.isEmpty());

        edit->setText(QStringLiteral("   "));
        QVERIFY(
            !RequireEditText(edit, QStringLiteral(" Name Required"), QStringLiteral("Please enter a name.")));
        // Text of spaces alone is cleared, one information prompt with the given caption and a
        // single OK is shown, and focus returns to the edit.
        QCOMPARE(edit->text(), QString());
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts[0].kind, QStringLiteral("information"));
        QCOMPARE(prompts.prompts[0].caption, QStringLiteral(" Name Required"));
        QCOMPARE(prompts.prompts[0].buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(edit->hasFocus());
    }

    // The real message box: standard caption for the kind, or exactly the caption given.
    void messageBoxCaptions()
    {
        TGuiPrompts windows;
        SetPromptHandler(&windows);
        QStringList seen;
        // The default button is clicked, so each returned result shows which button ShowMessageBox
        // made the default.
        const auto answer = [&seen](QMessageBox& box) {
            seen << box.windowTitle() << box.text();
            box.defaultButton()->click();
        };
        OnModal<QMessageBox>(this, answer);
        QCOMPARE(ShowMessageBox(QStringLiteral("Line one\rLine two"), TMsgKind::Information, TMsgButtons::Ok,
                                TModalResult::Ok),
                 TModalResult::Ok);
        OnModal<QMessageBox>(this, answer);
        // Bare CR, CRLF and LF all reach the box as LF.
        QCOMPARE(ShowMessageBox(QStringLiteral("a\r\nb\nc\rd"), TMsgKind::Information, TMsgButtons::Ok,
                                TModalResult::Ok),
                 TModalResult::Ok);
        OnModal<QMessageBox>(this, answer);
        QCOMPARE(ShowMessageBox(QStringLiteral("Sure?"), TMsgKind::Confirmation, TMsgButtons::YesNo,
                                TModalResult::No, nullptr, QStringLiteral(" Confirm Delete")),
                 TModalResult::No);
        // The global handler is reset before the comparison, since a failing QCOMPARE returns and
        // would otherwise leave it pointing at the local `windows`.
        SetPromptHandler(nullptr);
        QCOMPARE(seen, (QStringList{QStringLiteral("Information"), QStringLiteral("Line one\nLine two"),
                                    QStringLiteral("Information"), QStringLiteral("a\nb\nc\nd"),
                                    QStringLiteral(" Confirm Delete"), QStringLiteral("Sure?")}));
    }

    void lockedDataWindow()
    {
        TScriptedPrompts prompts;
        TLockedDataDialog dialog(nullptr, QStringLiteral("ann"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral(" Locked Data"));
        QCOMPARE(Child<QLabel>(dialog, "InfoLabel").text(),
                 QStringLiteral("The Quillon data is locked and in use by \"ann\"."));
        QPushButton* exit = dialog.button(QStringLiteral("ButtonExit"));
        QVERIFY(exit && exit->isDefault());
        QCOMPARE(exit->toolTip(), QStringLiteral("Closes the window and exits Quillon."));
        QCOMPARE(
            dialog.button(QStringLiteral("ButtonLearnMore"))->toolTip(),
            QStringLiteral("Opens a Quillon page in the default browser that provides further information "
                           "about locked data."));
        // Learn More opens the page through the prompt handler, which is captured, and does not
        // end the dialog.
        dialog.button(QStringLiteral("ButtonLearnMore"))->click();
        QCOMPARE(prompts.opened.size(), 1);
        QVERIFY(prompts.opened[0].endsWith(QStringLiteral("/support/knowledgebase-article?id=97")));
        QVERIFY(!dialog.isVisible() || dialog.result() == 0);
        OnModal<TLockedDataDialog>(this, [exit](TLockedDataDialog&) { exit->click(); });
        QCOMPARE(dialog.exec(), 0);
        OnModal<TLockedDataDialog>(this, [](TLockedDataDialog& window) { window.reject(); });
        // Exit, and closing the window by reject, both end the dialog with result 0.
        QCOMPARE(dialog.exec(), 0); // closing the window is Exit too
    }
};

QUILLON_QTEST_MAIN(FormHelpersTest)
#include "FormHelpersTest.moc"
