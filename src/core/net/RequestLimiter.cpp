#include "RequestLimiter.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>

namespace {

// How often a waiting Acquire looks at its cancel flag.
constexpr qint64 kCancelCheckMs = 25;
// HMRC's clock and ours count milliseconds apart: a little more than the window keeps both sure.
constexpr qint64 kMarginMs = 10;
// How long a running request holds its slot at most.
constexpr qint64 kLongestHoldMs = 2000;

qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TRequestLimiter::TRequestLimiter(TRate ARate, TClock AClock)
    : m_rate(ARate), m_clock(AClock ? std::move(AClock) : TClock(SteadyMs))
{}

TRequestLimiter::TSlot::TSlot(TSlot&& AOther) noexcept
    : m_limiter(std::exchange(AOther.m_limiter, nullptr)), m_id(AOther.m_id)
{}

TRequestLimiter::TSlot& TRequestLimiter::TSlot::operator=(TSlot&& AOther) noexcept
{
    if (this != &AOther) {
        if (m_limiter)
            m_limiter->Release(m_id);
        m_limiter = std::exchange(AOther.m_limiter, nullptr);
        m_id = AOther.m_id;
    }
    return *this;
}

TRequestLimiter::TSlot::~TSlot()
{
    if (m_limiter)
        m_limiter->Release(m_id);
}

qint64 TRequestLimiter::NextFreeLocked(qint64 ANow)
{
    qint64 next = std::max(ANow, m_heldUntil);
    if (m_rate.requests > 0 && static_cast<int>(m_entries.size()) >= m_rate.requests) {
        const TEntry& oldest = m_entries.front();
        // A request still running counts as ended a while after its start: the windows' thread
        // nests requests, and one waiting here may be what keeps an older one from ending.
        const qint64 end = oldest.endMs == kRunning ? oldest.startMs + kLongestHoldMs : oldest.endMs;
        next = std::max(next, end + m_rate.windowMs + kMarginMs);
    }
    return next;
}

TRequestLimiter::TSlot TRequestLimiter::TakeLocked(qint64 ANow)
{
    if (NextFreeLocked(ANow) > ANow)
        return {};
    const quint64 id = m_nextId++;
    if (m_rate.requests > 0) {
        m_entries.push_back({id, ANow, kRunning});
        while (static_cast<int>(m_entries.size()) > m_rate.requests)
            m_entries.pop_front();
    }
    return TSlot(this, id);
}

TRequestLimiter::TSlot TRequestLimiter::TryAcquire()
{
    const std::lock_guard lock(m_mutex);
    return TakeLocked(m_clock());
}

TRequestLimiter::TSlot TRequestLimiter::Acquire(const std::atomic<bool>* ACancelled)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (ACancelled && ACancelled->load())
            return {};
        const qint64 now = m_clock();
        TSlot slot = TakeLocked(now);
        if (slot.Taken())
            return slot;
        const qint64 next = NextFreeLocked(now);
        // A running request's end wakes the waiters; a cancel is looked at every few milliseconds.
        qint64 waitMs = next - now;
        if (ACancelled)
            waitMs = std::min(waitMs, kCancelCheckMs);
        m_changed.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(waitMs, 1)));
    }
}

void TRequestLimiter::HoldOff(int ADelayMs)
{
    const std::lock_guard lock(m_mutex);
    m_heldUntil = std::max(m_heldUntil, m_clock() + ADelayMs);
}

void TRequestLimiter::Release(quint64 AId)
{
    {
        const std::lock_guard lock(m_mutex);
        const qint64 now = m_clock();
        for (TEntry& entry : m_entries) {
            if (entry.id == AId)
                entry.endMs = now;
        }
        // Slots end out of order when requests overlap: the oldest end decides, so keep them sorted.
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const TEntry& a, const TEntry& b) { return a.endMs < b.endMs; });
    }
    m_changed.notify_all();
}
