#pragma once

#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>

// HMRC allows an application a few requests a second. Every HMRC request of the program takes a
// slot here first, from whichever thread it is sent. A slot counts from its request's start until
// its answer is in (two seconds at most), and then for one window more: so however long a request
// travels, no window of HMRC's sees more than the allowed number arrive. A refusal for the rate
// holds every request back for a while.
struct TRequestRate
{
    int requests = 3; // HMRC's rate; 0: no limit
    int windowMs = 1000;
};

class TRequestLimiter
{
public:
    using TRate = TRequestRate;
    using TClock = std::function<qint64()>; // milliseconds, never going back

    explicit TRequestLimiter(TRate ARate = {}, TClock AClock = {});
    TRequestLimiter(const TRequestLimiter&) = delete;
    TRequestLimiter& operator=(const TRequestLimiter&) = delete;

    // A slot taken; its request's end is marked when it is destroyed.
    class TSlot
    {
    public:
        TSlot() = default;
        TSlot(TSlot&& AOther) noexcept;
        TSlot& operator=(TSlot&& AOther) noexcept;
        TSlot(const TSlot&) = delete;
        TSlot& operator=(const TSlot&) = delete;
        ~TSlot();
        bool Taken() const { return m_limiter != nullptr; }

    private:
        friend class TRequestLimiter;
        TSlot(TRequestLimiter* ALimiter, quint64 AId) : m_limiter(ALimiter), m_id(AId) {}
        TRequestLimiter* m_limiter = nullptr;
        quint64 m_id = 0;
    };

    // A slot when one is free now; an empty one otherwise.
    TSlot TryAcquire();
    // Waits for a slot; an empty one when ACancelled became true meanwhile (looked at often).
    TSlot Acquire(const std::atomic<bool>* ACancelled = nullptr);
    // HMRC refused a request for the rate: no slot is given for ADelayMs from now.
    void HoldOff(int ADelayMs);

    TRate Rate() const { return m_rate; }

private:
    struct TEntry
    {
        quint64 id;
        qint64 startMs;
        qint64 endMs; // when the answer was in; kRunning while the request runs
    };
    static constexpr qint64 kRunning = std::numeric_limits<qint64>::max();

    // When a slot may be given next (at most now when one is free); caller holds the lock.
    qint64 NextFreeLocked(qint64 ANow);
    TSlot TakeLocked(qint64 ANow);
    void Release(quint64 AId);

    const TRate m_rate;
    const TClock m_clock;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TEntry> m_entries; // the last `requests` slots, oldest first
    qint64 m_heldUntil = 0;
    quint64 m_nextId = 1;
};
