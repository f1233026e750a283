// Every control of every window reads a name of its own to assistive technology: not empty, and
// not just the title of the group box around it (what a control without a name of its own gets),
// except a grid, which is named after its group. Controls that look clickable take the keyboard, and
// so do the menus.
#include "SandboxServer.h"
#include "app/Global.h"
#include "app/Settings.h"
#include "gui/app/InfoDialog.h"
#include "gui/app/LockedDataDialog.h"
#include "gui/figures/SSPreviewDialog.h"
#include "gui/figures/SSPreviewInfoDialog.h"
#include "gui/figures/SubmitReturnDeclarationDialog.h"
#include "gui/figures/SubmitReturnDialog.h"
#include "gui/figures/ViewReturnDialog.h"
#include "gui/hmrc/OAuthDialog.h"
#include "gui/ui/AboutDialog.h"
#include "gui/ui/AccountDialog.h"
#include "gui/ui/AgentsDialog.h"
#include "gui/ui/BusinessDialog.h"
#include "gui/ui/DataFolderDialog.h"
#include "gui/ui/InformationForm.h"
#include "gui/ui/MainForm.h"
#include "gui/ui/PenaltiesDialog.h"
#include "gui/ui/ProxyDialog.h"
#include "gui/vendor/UnhandledErrorDialog.h"
#include "records/ClientIO.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"
#include "ui/MainDataModule.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <functional>
#include <memory>

namespace {

// The workbook opened by the "preview" row. QUILLON_FIXTURES is pasted in front of the relative
// path, so it has to expand to a string literal naming a folder.
const QString kWorkbook = QStringLiteral(QUILLON_FIXTURES "/figures/return.xlsx");

// These are the controls a user operates directly: every kind of button, line and text edits,
// combo boxes, spin boxes, and item views such as grids. Faults checks names only on these, so
// labels, group boxes and plain containers are never asked for one.
bool Interactive(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget);
}

// The parts a composite control draws for itself (a combo box's edit, a grid's corner button, a
// tab bar's scroll arrows, a menu bar's overflow button) are read through their owner.
bool InsideComposite(const QWidget* widget, const QWidget* window)
{
    // The walk starts at the parent, so a combo box or grid is still checked itself; only the
    // parts inside it are skipped. It stops at the window, so an owner outside the window under
    // test never counts. For example, a combo box's line edit has the combo box as its parent and
    // returns true on the first step.
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        if (qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractSpinBox*>(up) ||
            qobject_cast<const QAbstractItemView*>(up) || qobject_cast<const QTabBar*>(up) ||
            qobject_cast<const QMenuBar*>(up))
            return true;
    return false;
}

const QGroupBox* EnclosingGroup(const QWidget* widget)
{
    // This returns the nearest group box above the widget, and unlike InsideComposite it may climb
    // past the window. It returns nullptr when there is none, and then the group-title check in
    // Faults cannot fire.
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (const auto* group = qobject_cast<const QGroupBox*>(up))
            return group;
    return nullptr;
}

QString Describe(const QWidget* widget)
{
    // This is the prefix of each fault line, for example "NameEdit (QLineEdit)". A widget with no
    // object name shows as " (QLineEdit)".
    return QStringLiteral("%1 (%2)").arg(widget->objectName(),
                                         QLatin1String(widget->metaObject()->className()));
}

// What assistive technology would find wrong with the window's controls, one line each.
QStringList Faults(QWidget* window)
{
    QStringList faults;
    // findChildren searches recursively, so every descendant is visited, hidden ones and the parts
    // inside composites included.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // This check runs before the filter below, so it covers every widget, labels included.
        // focusPolicy is a bit mask: TabFocus and StrongFocus both carry the TabFocus bit and
        // pass, while ClickFocus and NoFocus are reported.
        if (widget->cursor().shape() == Qt::PointingHandCursor && !(widget->focusPolicy() & Qt::TabFocus))
            faults << Describe(widget) + QStringLiteral(": clickable but not reached with Tab");
        if (!Interactive(widget) || InsideComposite(widget, window))
            continue;
        // The name is read the way assistive technology reads it, through the accessibility
        // interface. A widget without an interface counts as unnamed, and trimming makes a name
        // made only of spaces count as empty.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        const QString name = accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
        const QGroupBox* group = EnclosingGroup(widget);
        if (name.isEmpty())
            faults << Describe(widget) + QStringLiteral(": no name");
        else if (group && name == group->title().trimmed() && !qobject_cast<QAbstractItemView*>(widget))
            faults << Describe(widget) + QStringLiteral(": only its group's title \"%1\"").arg(name);
    }
    return faults;
}

// A business of the sandbox's test organisation, selected, with a figures file's settings.
void SelectBusiness()
{
    // The stored data is loaded first, so the new business joins what the reset state left. The
    // index AddClient returns then becomes the selected business.
    TestSession().Store().LoadData();
    TJSON_Client business;
    business.SearchRef = QStringLiteral("Named Ltd");
    // This takes the sandbox test user's VRN, so windows that call the sandbox for the selected
    // business send a number it knows.
    business.Vrn = QString::fromStdString(TestSandbox().TestUser().vrn);
    business.Excel1 = QStringLiteral("VAT Return|B5");
    TestSession().Store().SetClientIndex(TestSession().Store().AddClient(business));
}

using TWindowMaker = std::function<std::unique_ptr<QWidget>()>;

} // namespace

// This registers the factory type with Qt's meta-type system. QTest::addColumn and QFETCH need
// that to carry it in a data row, and the macro must stand at global scope.
Q_DECLARE_METATYPE(TWindowMaker)

class AccessibleNamesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TMainDataModule> data;

private slots:
    // This runs once before every test function. All rows therefore share one program state, one
    // selected business and one data module, and a row must not leave stored data that a later row
    // depends on.
    void initTestCase()
    {
        ResetProgramState();
        // The setting is stored before any window is built, so every window constructed by the
        // rows reads it already set.
        TestSession().Settings().WriteBoolSetting(TSettingKey::NoSSPreviewInfo, true);
        SelectBusiness();
        // The data module is built after the business is selected. It is kept in a member because
        // the main window takes only a raw pointer to it, and the member outlives every window the
        // rows make.
        data = std::make_unique<TMainDataModule>();
    }

    void everyControlHasItsOwnName_data()
    {
        QTest::addColumn<TWindowMaker>("make");
        // One obligation is shared by the submit-return and view-return rows. The lambdas capture
        // it by value because they run after this function has returned.
        const TObligationToFile obligation{QStringLiteral("24A1"), QStringLiteral("2024-01-01"),
                                           QStringLiteral("2024-03-31")};
        // Each row stores a factory, not a window. That way each window is built inside the test
        // function while its prompt script is in scope, and it is destroyed when that row ends.
        QTest::newRow("main") << TWindowMaker(
            [this] { return std::make_unique<TMainForm>(TestSession(), data.get()); });
        QTest::newRow("add business")
            << TWindowMaker([] { return std::make_unique<TBusinessDialog>(TestSession(), nullptr, true); });
        QTest::newRow("modify business")
            << TWindowMaker([] { return std::make_unique<TBusinessDialog>(TestSession(), nullptr, false); });
        QTest::newRow("agents") << TWindowMaker(
            [] { return std::make_unique<TAgentsDialog>(TestSession(), nullptr, QString()); });
        QTest::newRow("proxy") << TWindowMaker([] { return std::make_unique<TProxyDialog>(TestSession()); });
        QTest::newRow("data folder") << TWindowMaker(
            [] { return std::make_unique<TDataFolderDialog>(TestSession()); });
        QTest::newRow("account") << TWindowMaker(
            [] { return std::make_unique<TAccountDialog>(TestSession()); });
        QTest::newRow("about") << TWindowMaker([] { return std::make_unique<TAboutDialog>(TestSession()); });
        QTest::newRow("grant authority")
            << TWindowMaker([] { return std::make_unique<TMTDVAT_OAuthDialog>(TestSession()); });
        QTest::newRow("submit return") << TWindowMaker([obligation] {
            auto window = std::make_unique<TSubmitReturnDialog>(TestSession(), nullptr, obligation);
            // The window is shown before it is returned, so Faults inspects it in its shown state.
            window->show();
            return window;
        });
        QTest::newRow("declaration") << TWindowMaker(
            [] { return std::make_unique<TSubmitReturnDeclarationDialog>(nullptr, true, false, true); });
        QTest::newRow("preview") << TWindowMaker([] {
            auto window = std::make_unique<TSSPreviewDialog>(TestSession(), nullptr,
                                                             [](int, const QString&, const QString&) {});
            // Loading the fixture workbook puts content into the preview before its controls are
            // checked.
            window->Preview(kWorkbook);
            return window;
        });
        QTest::newRow("preview instructions")
            << TWindowMaker([] { return std::make_unique<TSSPreviewInfoDialog>(TestSession(), nullptr); });
        QTest::newRow("view return") << TWindowMaker([obligation] {
            return std::make_unique<TViewReturnDialog>(TestSession(), nullptr, obligation.periodKey,
                                                       obligation.start, obligation.end);
        });
        QTest::newRow("penalties") << TWindowMaker([] {
            auto window = std::make_unique<TPenaltiesDialog>(TestSession(), nullptr);
            // qWaitFor returns false after its timeout (five seconds by default). The result is
            // discarded, so the row goes on and checks the window in whatever state it reached.
            window->show();
            (void)QTest::qWaitFor(
                [&] { return window->findChild<QWidget*>(QStringLiteral("ButtonPrint"))->isEnabled(); });
            return window;
        });
        QTest::newRow("message") << TWindowMaker([] {
            // This prompt request is built by hand, in the form a message window with two custom
            // buttons receives.
            TPromptRequest request;
            request.kind = QStringLiteral("information");
            request.caption = QStringLiteral("Update");
            request.text = QStringLiteral("A new version is available.");
            request.buttons = {QStringLiteral("Update"), QStringLiteral("Cancel")};
            return std::make_unique<TInfoDialog>(nullptr, request);
        });
        QTest::newRow("data in use") << TWindowMaker(
            [] { return std::make_unique<TLockedDataDialog>(nullptr, QStringLiteral("ann")); });
        QTest::newRow("information") << TWindowMaker([] { return std::make_unique<TInformationForm>(); });
        QTest::newRow("unhandled error") << TWindowMaker([] {
            return std::make_unique<TUnhandledErrorDialog>(TestSession(), 400, QStringLiteral("Bad Request"),
                                                           QStringLiteral("{}"), false,
                                                           QStringLiteral("MTD Retrieve"));
        });
    }

    void menusOpenFromTheKeyboard()
    {
        TScriptedPrompts prompts;
        TMainForm form(TestSession(), data.get());
        form.show();
        // Key events reach the menu bar only in the active window, so activation is requested and
        // then awaited before F10 is sent.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_F10);
        // The menus open through the event loop, so QTRY_COMPARE polls until the expected popup is
        // active. F10 opens the first menu and each Right moves along the bar, giving Settings,
        // then View, then Help.
        QTRY_COMPARE(QApplication::activePopupWidget(),
                     static_cast<QWidget*>(&Child<QMenu>(form, "SettingsMenu")));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
        QTRY_COMPARE(QApplication::activePopupWidget(),
                     static_cast<QWidget*>(&Child<QMenu>(form, "ViewMenu")));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
        QTRY_COMPARE(QApplication::activePopupWidget(),
                     static_cast<QWidget*>(&Child<QMenu>(form, "HelpMenu")));
        // Escape closes the open popup, so no menu outlives the test.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    }

    void everyControlHasItsOwnName()
    {
        QFETCH(TWindowMaker, make);
        TScriptedPrompts prompts;
        // The window is built after prompts exists, so prompts raised while it is built are taken
        // by the script. The unique_ptr destroys the window when the row ends.
        const std::unique_ptr<QWidget> window = make();
        const QStringList faults = Faults(window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QUILLON_QTEST_MAIN(AccessibleNamesTest)
#include "AccessibleNamesTest.moc"
