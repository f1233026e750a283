#pragma once

#include <functional>

// Where a network transfer runs while its caller waits. Without a waiter the transfer runs where it
// is called; the program installs one that lets its windows keep painting meanwhile.
class TTransferWaiter
{
public:
    TTransferWaiter() = default;
    TTransferWaiter(const TTransferWaiter&) = delete;
    TTransferWaiter& operator=(const TTransferWaiter&) = delete;
    virtual ~TTransferWaiter() = default;

    // Runs `work` (which throws nothing) to its end and returns only then.
    virtual void wait(const std::function<void()>& work) = 0;
};

// Installs the waiter used for transfers started on the application's main thread; nullptr
// removes it. The waiter must outlive every transfer started while it is installed.
void SetTransferWaiter(TTransferWaiter* waiter);

// Runs `work` and returns when it has finished, rethrowing here whatever it threw. Through the
// installed waiter when called on the application's main thread; inline otherwise (no waiter, no
// application object, or another thread).
void RunTransfer(const std::function<void()>& work);
