/*
 * Tests the transfer wait: a network call made from the GUI thread runs its work on another
 * thread, while the caller keeps an event loop going. During that loop windows still paint and
 * modal windows opened inside it still take input. User input is dropped, and program window
 * messages and close requests are held back until the wait ends. The sandbox's server-date
 * endpoint is slowed with AnswerLate, and TSoon actions then fire inside the wait while TGetWindow
 * and TMessageCounter record what arrived during it. Each test starts from ResetProgramState, and
 * initTestCase fixes the date the sandbox answers with.
 */
#include "gui/app/WaitingTransfer.h"

#include "SandboxServer.h"
#include "app/WindowMessages.h"
#include "base/Error.h"
#include "gui/app/GuiPrompts.h"
#include "gui/app/SignalCloser.h"
#include "net/RestClient.h"
#include "support/LocalPort.h"
#include "support/ModalWindows.h"
#include "support/ProgramState.h"
#include "support/QtTestMain.h"
#include "support/TestSandbox.h"
#include "vendor/WWWQuillon.h"

#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

// It must name the same day as the serverDate string that initTestCase gives the sandbox, because
// every successful fetch is compared with it.
const QDate kServerDate(2027, 2, 1);

// A widget that counts how often it is painted.
class TCanvas : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* /*event*/) override { ++paints; }
};

// A window with a "Get" button that asks the vendor's service for its date.
class TGetWindow : public QWidget
{
public:
    TGetWindow()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(get);
        layout->addWidget(canvas);
        canvas->setMinimumSize(40, 40);
        // The click handler blocks in GetServerDate, so the paint count taken across the call
        // counts only paints made during the wait.
        connect(get, &QPushButton::clicked, this, [this] {
            ++gets;
            const int paintsBefore = canvas->paints;
            // A failed fetch appends an invalid QDate, which then fails the comparison with
            // kServerDate.
            answers.append(GetServerDate(TestSession()).ValueOr(QDate()));
            paintsWhileWaiting = canvas->paints - paintsBefore;
        });
    }

    QPushButton* get = new QPushButton(QStringLiteral("Get"), this);
    // Created without a parent; adding it to the layout reparents it to the window.
    TCanvas* canvas = new TCanvas;
    int gets = 0;
    int paintsWhileWaiting = 0;
    int closes = 0;
    QList<QDate> answers;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        QWidget::closeEvent(event);
    }
};

// Counts the program's window messages of one type that reach it, and how many came during a wait.
class TMessageCounter : public QObject
{
public:
    explicit TMessageCounter(int type) : m_type(type) {}
    int received = 0;
    int receivedWhileWaiting = 0;
    bool waiting = false;

protected:
    bool event(QEvent* event) override
    {
        // Other event types go to QObject::event unchanged, while a matching one is counted and
        // consumed.
        if (event->type() != static_cast<QEvent::Type>(m_type))
            return QObject::event(event);
        ++received;
        receivedWhileWaiting += waiting ? 1 : 0;
        return true;
    }

private:
    int m_type;
};

// The next answer of the service's date comes `delayMs` late.
void AnswerLate(int delayMs)
{
    // The anchored regex matches only the date endpoint path. Because `times` is 1, only the next
    // such request is delayed and later ones are answered normally.
    sandbox::TSandboxOverride rule;
    rule.pathRegex = "^" + TestSandboxService().Endpoints().vendorServerDate + "$";
    rule.delayMs = delayMs;
    rule.times = 1;
    TestSandboxService().AddOverride(rule);
}

int DateRequests()
{
    int count = 0;
    for (const sandbox::TRecordedRequest& request : TestSandboxService().Requests())
        count += request.target.starts_with(TestSandboxService().Endpoints().vendorServerDate) ? 1 : 0;
    return count;
}

// Runs `action` from the event loop once the caller has gone on (inside a wait, when one runs),
// unless the object is gone by then.
class TSoon
{
public:
    // A zero-interval single-shot timer fires at the next pass of any event loop, which is the
    // wait loop when a transfer starts first. Destroying the object stops the timer, so the action
    // never runs if its scope ends first.
    explicit TSoon(const std::function<void()>& action)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, action);
        m_timer.start(0);
    }

private:
    QTimer m_timer;
};

// Lets the event loop run for a while, so that anything held back or queued would arrive.
void Settle()
{
    QTest::qWait(200);
}

} // namespace

class WaitingTransferTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        sandbox::TVendorSettings vendor = TestSandboxService().Vendor();
        vendor.serverDate = "01-02-2027";
        TestSandboxService().SetVendor(vendor);
    }

    void init() { ResetProgramState(); }

    // The first click starts a 1.5 s wait, and the TSoon action then runs inside it. It checks for
    // the busy cursor and sends a click, a double click and a space, none of which may start a
    // second Get. The 20 ms repaint timer shows that painting continues meanwhile.
    void windowPaintsButTakesNoInputWhileWaiting()
    {
        TGuiPrompts prompts;
        SetPromptHandler(&prompts);
        TGetWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTimer repaint;
        connect(&repaint, &QTimer::timeout, window.canvas, qOverload<>(&QWidget::update));
        repaint.start(20);

        AnswerLate(1500);
        bool busyWhileWaiting = false;
        const TSoon during([&] {
            busyWhileWaiting =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QTest::mouseClick(window.get, Qt::LeftButton);
            QTest::mouseDClick(window.get, Qt::LeftButton);
            QTest::keyClick(window.get, Qt::Key_Space);
        });
        QTest::mouseClick(window.get, Qt::LeftButton);
        // Cleared before the checks, since a failing QCOMPARE returns from the test.
        SetPromptHandler(nullptr);

        QCOMPARE(window.answers, QList<QDate>{kServerDate});
        QVERIFY(busyWhileWaiting);
        QVERIFY2(window.paintsWhileWaiting >= 2, qPrintable(QString::number(window.paintsWhileWaiting)));
        Settle();
        // Only after Settle is it certain that the input sent during the wait was dropped rather
        // than queued for later: neither the handler nor the endpoint saw it.
        QCOMPARE(window.gets, 1);
        QCOMPARE(DateRequests(), 1);

        // Once the wait is over the button takes input again.
        QTest::keyClick(window.get, Qt::Key_Space);
        QCOMPARE(window.gets, 2);
        QCOMPARE(DateRequests(), 2);
    }

    void windowMessagesWaitForTheEnd_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("nested");
        // A plain post during the wait; in the nested row the post fires inside a second wait
        // started from inside the first.
        QTest::newRow("form start-up") << WM_FORM_STARTUP << false;
        QTest::newRow("form start-up, request of a timer inside the wait") << WM_FORM_STARTUP << true;
    }
    void windowMessagesWaitForTheEnd()
    {
        QFETCH(int, type);
        QFETCH(bool, nested);
        TMessageCounter window(type);
        SetMainWindow(&window);
        bool postedWhileWaiting = false;
        const auto post = [&window, &postedWhileWaiting, type] {
            postedWhileWaiting = window.waiting;
            QCoreApplication::postEvent(&window, new QEvent(static_cast<QEvent::Type>(type)));
        };

        // The outer request uses up this override. In the nested case the inner request needs its
        // own, which it adds before starting.
        AnswerLate(800);
        QDate inner;
        int receivedAfterInner = -1;
        const TSoon during([&] {
            if (!nested) {
                post();
                return;
            }
            AnswerLate(800);
            const TSoon posting(post);
            inner = GetServerDate(TestSession()).ValueOr(QDate());
            receivedAfterInner = window.received;
        });
        window.waiting = true;
        const QDate outer = GetServerDate(TestSession()).ValueOr(QDate());
        window.waiting = false;
        SetMainWindow(nullptr);

        QCOMPARE(outer, kServerDate);
        QVERIFY(postedWhileWaiting);
        if (nested) {
            QCOMPARE(inner, kServerDate);
            // The message posted during the inner wait is not delivered when the inner wait ends
            // either, because the outer wait is still running.
            QCOMPARE(receivedAfterInner, 0);
        }
        // Right after the outer call returns the message has still not arrived; QTRY then runs the
        // event loop until it does.
        QCOMPARE(window.received, 0);
        QTRY_COMPARE(window.received, 1);
        Settle();
        // Settle confirms the message was delivered exactly once and not repeated.
        QCOMPARE(window.received, 1);
        QCOMPARE(window.receivedWhileWaiting, 0);
    }

    void closingDuringTheWaitClosesAfterwards_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("by the program") << "close";
        QTest::newRow("close box") << "window";
        QTest::newRow("SIGTERM") << "signal";
    }
    void closingDuringTheWaitClosesAfterwards()
    {
        QFETCH(QString, how);
        TGetWindow window;
        const TSignalCloser closer(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        AnswerLate(1500);
        // Starts true, so the check below fails if the action never ran inside the wait.
        bool closedInWait = true;
        const TSoon during([&] {
            // All three routes are expected to give false: close() refuses during the wait, and
            // ::kill returns 0 when the signal is sent.
            if (how == QLatin1String("close"))
                closedInWait = window.close();
            else if (how == QLatin1String("window"))
                closedInWait = window.windowHandle()->close();
            else
                closedInWait = ::kill(::getpid(), SIGTERM) != 0;
        });
        const QDate answer = GetServerDate(TestSession()).ValueOr(QDate());

        QCOMPARE(answer, kServerDate);
        QVERIFY(!closedInWait);
        // Straight after the wait the window is still open and closeEvent has not run; the close
        // happens afterwards, exactly once.
        QVERIFY(window.isVisible());
        QCOMPARE(window.closes, 0);
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(window.closes, 1);
    }

    // The dialog runs its own modal loop inside the transfer wait. The click must close it there,
    // or exec would block and the result would not be Accepted.
    void aModalWindowOpenedDuringTheWaitTakesInput()
    {
        AnswerLate(1500);
        int result = -1;
        const TSoon during([&result] {
            QDialog dialog;
            auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
            connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
            OnModal<QDialog>(&dialog, [ok](QDialog& window) {
                QTest::mouseClick(ok, Qt::LeftButton);
                QVERIFY2(!window.isVisible(), "the click did not reach the window");
            });
            result = dialog.exec();
        });
        QCOMPARE(GetServerDate(TestSession()).ValueOr(QDate()), kServerDate);
        QCOMPARE(result, static_cast<int>(QDialog::Accepted));
    }

    // Connecting to the port from TLocalPort(false) must fail with an EQuillonError whose message
    // names the address.
    void failuresReachTheCaller()
    {
        const TLocalPort refusing(false);
        TRESTClient client(QStringLiteral("https://127.0.0.1:%1").arg(refusing.port));
        TRESTResponse response;
        TRESTRequest request(client, response);
        QString failure;
        try {
            request.execute();
        } catch (const EQuillonError& error) {
            failure = error.message();
        }
        QVERIFY2(failure.startsWith(QStringLiteral("Unable to connect to 127.0.0.1")), qPrintable(failure));

        // What the work throws on the worker thread is raised on the caller's.
        std::thread::id worker;
        failure.clear();
        try {
            RunTransfer([&worker] {
                worker = std::this_thread::get_id();
                throw EQuillonError(QStringLiteral("lost"));
            });
        } catch (const EQuillonError& error) {
            failure = error.message();
        }
        QCOMPARE(failure, QStringLiteral("lost"));
        // Shows that RunTransfer ran the work on a thread other than the caller's.
        QVERIFY(worker != std::this_thread::get_id());
    }

    // On a thread other than the GUI thread, RunTransfer runs the work inline on that same thread,
    // and a request executes directly with a real POST answered 200. A status of -1 means an
    // EQuillonError was thrown, and 0 means the request never ran.
    void otherThreadsRunTheirTransfersThemselves()
    {
        bool inline_ = false;
        int status = 0;
        std::thread other([&] {
            const std::thread::id self = std::this_thread::get_id();
            RunTransfer([&] { inline_ = std::this_thread::get_id() == self; });
            TRESTClient client(QString::fromStdString(TestSandbox().BaseUrl()),
                               QString::fromStdString(TestSandbox().CaPath()));
            TRESTResponse response;
            TRESTRequest request(client, response);
            request.method = TRESTRequestMethod::Post;
            request.setResource(QString::fromStdString(TestSandboxService().Endpoints().vendorServerDate));
            try {
                request.execute();
                status = response.statusCode();
            } catch (const EQuillonError&) {
                status = -1;
            }
        });
        other.join();
        QVERIFY(inline_);
        QCOMPARE(status, 200);
    }
};

QUILLON_QTEST_MAIN(WaitingTransferTest)
#include "WaitingTransferTest.moc"
