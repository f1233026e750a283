#include "TransferRunner.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <exception>

namespace {
std::atomic<TTransferWaiter*> g_waiter{nullptr};
}

void SetTransferWaiter(TTransferWaiter* waiter)
{
    g_waiter = waiter;
}

void RunTransfer(const std::function<void()>& work)
{
    TTransferWaiter* waiter = g_waiter;
    const QCoreApplication* app = QCoreApplication::instance();
    if (!waiter || !app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    // The work may run on another thread: what it throws is carried back and raised here.
    std::exception_ptr failure;
    waiter->wait([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}
