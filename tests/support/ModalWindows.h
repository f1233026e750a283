#pragma once

// The one way a test drives a modal window: the window is opened by exec() inside the action under
// test, so the test's steps for it run from a poll once it is the active modal window.

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <source_location>
#include <utility>

// How long a test waits for a modal window it expects before it fails.
constexpr int kModalWaitMs = 30000;

namespace modal_windows {

// How often a TOnModal looks for its windows.
constexpr int kPollMs = 10;

// The active modal window when it is a T (and has the object name, when one is given).
template <typename T> T* ActiveModal(const QString& name)
{
    T* window = qobject_cast<T*>(QApplication::activeModalWidget());
    return window && (name.isEmpty() || window->objectName() == name) ? window : nullptr;
}

// Ends a modal window's loop, so that the action that opened it returns.
inline void End(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

// Runs the step; a check that failed in it leaves the window up, which is then ended so that the
// test reports the failure instead of hanging.
template <typename T> void RunStep(T& window, const std::function<void(T&)>& step)
{
    const QPointer<T> guard(&window);
    step(window);
    if (QTest::currentTestFailed() && guard && guard->isVisible())
        End(guard);
}

// The test function (and data row) running now: a poll left over from an earlier test stops.
inline QByteArray CurrentTest()
{
    return QByteArray(QTest::currentTestFunction()) + '/' + QByteArray(QTest::currentDataTag());
}

// Looks again for the window from the event loop's next round: as a posted call, so a poll made
// before the window opened runs before the window's own start-up events.
template <typename T>
void PollFor(QObject* context, const std::function<void(T&)>& step, const QString& name,
             const QDeadlineTimer& deadline, int waitMs, const QByteArray& test,
             const std::source_location& where)
{
    QTimer::singleShot(0, context, [context, step, name, deadline, waitMs, test, where] {
        if (CurrentTest() != test)
            return;
        if (T* window = ActiveModal<T>(name)) {
            RunStep(*window, step);
            return;
        }
        if (!deadline.hasExpired()) {
            PollFor<T>(context, step, name, deadline, waitMs, test, where);
            return;
        }
        const QString what = QString::fromLatin1(T::staticMetaObject.className()) +
                             (name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name));
        QTest::qFail(qPrintable(QStringLiteral("no modal %1 window came within %2 ms").arg(what).arg(waitMs)),
                     where.file_name(), static_cast<int>(where.line()));
        if (QWidget* other = QApplication::activeModalWidget())
            End(other);
    });
}

} // namespace modal_windows

// Runs `step` on the next modal window of type T (with the object name `name`, when given) once it
// is up. When none comes within `waitMs`, the test fails saying so (at the caller's line) and
// whatever modal window is up is ended, so the test goes on instead of hanging.
template <typename T>
void OnModal(QObject* context, const std::function<void(T&)>& step, const QString& name = {},
             int waitMs = kModalWaitMs, const std::source_location& where = std::source_location::current())
{
    modal_windows::PollFor<T>(context, step, name, QDeadlineTimer(waitMs), waitMs,
                              modal_windows::CurrentTest(), where);
}

// While it lives, runs `step` on every modal window of type T (with the object name `name`, when
// given) that comes up, once each, and counts them: for a window a flow may open or not, or opens
// more than once. The test checks the count.
template <typename T> class TOnModal
{
public:
    explicit TOnModal(std::function<void(T&)> step, QString name = {})
        : m_step(std::move(step)), m_name(std::move(name))
    {
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] {
            T* window = modal_windows::ActiveModal<T>(m_name);
            if (!window || window == m_last)
                return;
            m_last = window;
            ++m_seen;
            modal_windows::RunStep(*window, m_step);
        });
        m_poll.start(modal_windows::kPollMs);
    }
    TOnModal(const TOnModal&) = delete;
    TOnModal& operator=(const TOnModal&) = delete;

    // The windows seen so far.
    int seen() const { return m_seen; }

private:
    std::function<void(T&)> m_step;
    QString m_name;
    QTimer m_poll;
    QPointer<T> m_last;
    int m_seen = 0;
};
