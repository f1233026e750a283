#pragma once

#include "net/TransferRunner.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <utility>

class QWidget;

// Runs each transfer of the main thread on a worker thread while the caller waits in a local event
// loop: windows keep painting and timers and sockets keep running, but nothing new can start. User
// input is dropped, the program's window messages are held back until the wait ends, and closing a
// window is refused and done once it has ended. The program installs it with SetTransferWaiter.
class TWindowTransferWaiter : public QObject, public TTransferWaiter
{
    Q_OBJECT
public:
    void wait(const std::function<void()>& work) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ModalAboveWait() const;
    void ReleaseHeld();

    // The modal window that was active when each running wait began, innermost last.
    QList<QPointer<QWidget>> m_modalAtStart;
    QList<std::pair<QPointer<QObject>, int>> m_heldMessages;
    QList<QPointer<QWidget>> m_refusedCloses;
};
