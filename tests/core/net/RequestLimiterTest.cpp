// The program's one limiter of HMRC requests, on a clock the test moves: slots within the rate,
// a slot counting until its answer is in (for two seconds at most), a hold after a refusal, and a
// waiter that gives up when cancelled.
#include "net/RequestLimiter.h"

#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct TFakeClock
{
    std::atomic<qint64> now{100000};
    TRequestLimiter::TClock clock()
    {
        return [this] { return now.load(); };
    }
};

} // namespace

TEST(RequestLimiter, AtMostTheRateInAnyWindowCountedFromEachAnswer)
{
    TFakeClock time;
    TRequestLimiter limiter({3, 1000}, time.clock());
    std::vector<TRequestLimiter::TSlot> running;
    for (int i = 0; i < 3; ++i) {
        running.push_back(limiter.TryAcquire());
        EXPECT_TRUE(running.back().Taken()) << i;
    }
    EXPECT_FALSE(limiter.TryAcquire().Taken()) << "three are running";
    time.now += 1500;
    EXPECT_FALSE(limiter.TryAcquire().Taken()) << "a running request holds its slot";

    running.erase(running.begin()); // the first answer is in at 101500
    time.now += 999;
    EXPECT_FALSE(limiter.TryAcquire().Taken()) << "a window after that answer has not passed";
    time.now += 20;
    EXPECT_TRUE(limiter.TryAcquire().Taken());

    // Answers in out of order: the earliest answer frees the next slot.
    running.clear();
    TFakeClock later;
    TRequestLimiter fresh({2, 1000}, later.clock());
    TRequestLimiter::TSlot a = fresh.TryAcquire();
    TRequestLimiter::TSlot b = fresh.TryAcquire();
    later.now += 100;
    b = {}; // b's answer at +100
    later.now += 400;
    a = {};           // a's answer at +500
    later.now += 650; // +1150: a window after b's answer
    EXPECT_TRUE(fresh.TryAcquire().Taken());

    // A request that has not ended after two seconds no longer holds its slot: a request nested
    // under it on the same thread must not wait for it for ever.
    TFakeClock nested;
    TRequestLimiter single({1, 1000}, nested.clock());
    const TRequestLimiter::TSlot outer = single.TryAcquire();
    nested.now += 3000;
    EXPECT_FALSE(single.TryAcquire().Taken());
    nested.now += 20;
    EXPECT_TRUE(single.TryAcquire().Taken());
}

TEST(RequestLimiter, ARefusalHoldsEveryoneBackAndNoLimitGivesAll)
{
    TFakeClock time;
    TRequestLimiter limiter({3, 1000}, time.clock());
    limiter.HoldOff(2000);
    EXPECT_FALSE(limiter.TryAcquire().Taken());
    time.now += 2000;
    EXPECT_TRUE(limiter.TryAcquire().Taken());

    TRequestLimiter unlimited({0, 1000}, time.clock());
    std::vector<TRequestLimiter::TSlot> taken;
    for (int i = 0; i < 50; ++i) {
        taken.push_back(unlimited.TryAcquire());
        EXPECT_TRUE(taken.back().Taken());
    }
}

TEST(RequestLimiter, AWaiterGetsTheSlotWhenFreedOrGivesUpWhenCancelled)
{
    TRequestLimiter limiter({1, 1});
    TRequestLimiter::TSlot held = limiter.Acquire();
    ASSERT_TRUE(held.Taken());

    std::atomic<bool> cancelled{false};
    std::atomic<int> outcome{0}; // 1 taken, 2 gave up
    std::thread waiter([&] { outcome = limiter.Acquire(&cancelled).Taken() ? 1 : 2; });
    QThread::msleep(60);
    EXPECT_EQ(outcome.load(), 0) << "waits while the slot is held";
    cancelled = true;
    waiter.join();
    EXPECT_EQ(outcome.load(), 2);

    std::thread second([&] { outcome = limiter.Acquire().Taken() ? 1 : 2; });
    QThread::msleep(20);
    held = {};
    second.join();
    EXPECT_EQ(outcome.load(), 1);
}
