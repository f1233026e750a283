// The authority windows as the program shows them, closed without a button.
#include "gui/app/GuiPrompts.h"
#include "hmrc/AuthorityWindows.h"
#include "support/ModalWindows.h"
#include "support/QtTestMain.h"

#include <QWidget>
#include <functional>

// Lets QTest columns and QFETCH carry a std::function value. Without this declaration, the "show"
// column below would not compile.
Q_DECLARE_METATYPE(std::function<TModalResult()>)

class AuthorityDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void closingWithoutAButtonGivesTheCancelButtonsResult_data()
    {
        const QString subject = QStringLiteral("selected business");
        const QString page = QStringLiteral("https://127.0.0.1/oauth/authorize");
        // Each window has a name for its rows, a call that shows it and returns the button result,
        // and the result its cancel button gives. For "failed" that result is No, not Cancel.
        const struct
        {
            const char* window;
            std::function<TModalResult()> show;
            TModalResult cancelButton;
        } windows[] = {
            {"required", [subject] { return ShowAuthorityRequired(subject); }, TModalResult::Cancel},
            {"expired", [subject] { return ShowAuthorityExpired(subject); }, TModalResult::Cancel},
            {"failed", [page] { return ShowAuthorisationFailed(page); }, TModalResult::No},
            {"not authorised", [] { return ShowClientOrAgentNotAuthorised(); }, TModalResult::Cancel},
        };
        QTest::addColumn<std::function<TModalResult()>>("show");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("expected");
        // Each window gets two rows, one closed with Esc and one with the close box. Both expect
        // the same cancel result, so the four windows make eight rows.
        for (const auto& w : windows) {
            QTest::addRow("%s, Esc", w.window) << w.show << true << static_cast<int>(w.cancelButton);
            QTest::addRow("%s, close box", w.window) << w.show << false << static_cast<int>(w.cancelButton);
        }
    }
    void closingWithoutAButtonGivesTheCancelButtonsResult()
    {
        QFETCH(std::function<TModalResult()>, show);
        QFETCH(bool, escape);
        QFETCH(int, expected);
        TGuiPrompts windows;
        // Routes prompts through the real GUI windows. The handler is cleared before the
        // comparison, so a failing row does not leave it set for later tests.
        SetPromptHandler(&windows);
        // The handler is registered before show() because show() runs the window modally and only
        // returns once the window is closed.
        OnModal<QWidget>(this, [escape](QWidget& window) {
            if (escape)
                QTest::keyClick(&window, Qt::Key_Escape);
            else
                window.close();
        });
        const TModalResult result = show();
        SetPromptHandler(nullptr);
        // Compared as int, because TModalResult is an enum class and the expected column holds its
        // int value.
        QCOMPARE(static_cast<int>(result), expected);
    }
};

QUILLON_QTEST_MAIN(AuthorityDialogsTest)
#include "AuthorityDialogsTest.moc"
