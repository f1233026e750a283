// The tall windows on small screens: each is placed on a screen whose work area is 1280 x 720 or
// 1024 x 600 (SmallScreens.json, given to the offscreen platform), shown, and every button must lie
// inside the work area where a click reaches it.
#include "figures/SubmitReturnFlow.h"
#include "gui/app/FormHelpers.h"
#include "gui/figures/SubmitReturnDeclarationDialog.h"
#include "gui/figures/SubmitReturnDialog.h"
#include "gui/figures/ViewReturnDialog.h"
#include "gui/ui/AgentsDialog.h"
#include "gui/ui/BusinessDialog.h"
#include "records/ClientIO.h"
#include "support/QtTestMain.h"
#include "support/ScriptedPrompts.h"
#include "support/TestSandbox.h"
#include "support/WindowChildren.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLayout>
#include <QScreen>
#include <functional>
#include <memory>

namespace {

QScreen* ScreenOfSize(const QSize& size)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().size() == size)
            return screen;
    }
    return nullptr;
}

// A business with an agent and a long address, selected, so the headings take their full room.
void SelectBusiness()
{
    FreshDataFolder();
    TestSession().Store().LoadData();
    TestSession().Store().UpdateAgentReference(QString(), QStringLiteral("Acme Agents"),
                                               QStringLiteral("146295999727"), QString(), QString());
    TJSON_Client business;
    business.SearchRef = QStringLiteral("Small Screens Ltd");
    business.Vrn = QStringLiteral("123456789");
    business.AgentRef = QStringLiteral("Acme Agents");
    business.Address = QStringLiteral("\"Small Screens Ltd\",\"1 High Street\",\"Aberdeen\",\"AB1 2CD\"");
    TestSession().Store().SetClientIndex(TestSession().Store().AddClient(business));
}

using TWindowMaker = std::function<std::unique_ptr<QDialog>()>;

} // namespace

Q_DECLARE_METATYPE(TWindowMaker)

class WorkAreaTest : public QObject
{
    Q_OBJECT

private slots:
    // The view window asks for its figures once shown: the in-process sandbox answers.
    void initTestCase() { UseTestSandbox(); }

    void everyButtonInsideAndClickable_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<TWindowMaker>("make");
        const TObligationToFile obligation{QStringLiteral("24A1"), QStringLiteral("2024-01-01"),
                                           QStringLiteral("2024-03-31")};
        const QList<std::pair<const char*, TWindowMaker>> windows = {
            {"submit",
             [obligation] {
                 return std::make_unique<TSubmitReturnDialog>(TestSession(), nullptr, obligation);
             }},
            {"declaration",
             [] {
                 // Ticked, so that Submit is no longer covered by the hint area over it.
                 auto declaration =
                     std::make_unique<TSubmitReturnDeclarationDialog>(nullptr, true, true, true);
                 Child<QCheckBox>(*declaration, "DeclarationCheckBox").click();
                 return declaration;
             }},
            {"view",
             [obligation] {
                 return std::make_unique<TViewReturnDialog>(TestSession(), nullptr, obligation.periodKey,
                                                            obligation.start, obligation.end);
             }},
            {"business", [] { return std::make_unique<TBusinessDialog>(TestSession(), nullptr, false); }},
            {"agents",
             [] {
                 return std::make_unique<TAgentsDialog>(TestSession(), nullptr,
                                                        QStringLiteral("Acme Agents"));
             }},
        };
        for (const QSize area : {QSize(1280, 720), QSize(1024, 600)}) {
            for (const auto& [name, make] : windows)
                QTest::addRow("%s %dx%d", name, area.width(), area.height()) << area << make;
        }
    }

    void everyButtonInsideAndClickable()
    {
        QFETCH(QSize, area);
        QFETCH(TWindowMaker, make);
        QScreen* screen = ScreenOfSize(area);
        QVERIFY2(screen, "the offscreen platform needs the screens of SmallScreens.json (run through ctest)");
        SelectBusiness();
        TScriptedPrompts prompts;
        const std::unique_ptr<QDialog> window = make();
        // Placed as the program places it, on a main window that fills the screen.
        window->setScreen(screen);
        CentreForm(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();

        const QRect workArea = screen->availableGeometry();
        const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
        QVERIFY(!buttons.isEmpty());
        // The controls have the room they ask for: none is squeezed under or over another.
        const QLayout* layout = window->layout();
        QVERIFY(layout->totalMinimumSize().width() <= window->width());
        QVERIFY(layout->totalMinimumSize().height() <= window->height());
        if (layout->hasHeightForWidth())
            QVERIFY(layout->totalHeightForWidth(window->width()) <= window->height());
        for (QAbstractButton* button : buttons) {
            if (!button->isVisibleTo(window.get()))
                continue;
            const QByteArray name = button->objectName().toUtf8();
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(workArea.contains(onScreen), name);
            // Nothing covers its centre and no parent cuts it off: a click there reaches it.
            QWidget* hit = window->childAt(button->mapTo(window.get(), button->rect().center()));
            QVERIFY2(hit == button || button->isAncestorOf(hit), name);
        }
    }
};

QUILLON_QTEST_MAIN(WorkAreaTest)
#include "WorkAreaTest.moc"
