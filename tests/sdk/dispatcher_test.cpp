/*
 * Pins the timing rules of a main-thread work queue and of the helpers built around it: queued
 * work waits for a Pump, delayed work runs in due order, and a callback that throws does not stop
 * the ones after it. Some tests call Pump by hand, with a fixed-step clock where the time matters,
 * while the owner test lets ScopedTestDispatcher step the frames. The last two tests cover an
 * event list whose handlers are removed by id, and the seeded random source that makes simulated
 * results repeatable.
 */
#include "sdk/dispatcher/dispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/log.h"
#include "sdk/dispatcher/sdk_event.h"
#include "sdk/dispatcher/sdk_random.h"
#include "sdk/dispatcher/service_callbacks.h"

namespace tug {
namespace {

TEST(DispatcherTest, WorkRunsOnALaterPumpNeverInsideTheCallThatQueuedIt) {
    FixedStepClock clock(0.1);
    MainThreadDispatcher d(&clock);
    std::vector<std::string> order;
    // The inner lambda is queued while the first Pump is running, and that Pump must leave it
    // alone. Otherwise work that queues itself again could keep one Pump going forever.
    d.Enqueue([&] {
        order.push_back("a");
        d.Enqueue([&] { order.push_back("queued by a"); });
    });
    d.Enqueue([&] { order.push_back("b"); });
    EXPECT_TRUE(order.empty());
    d.Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    d.Pump();
    EXPECT_EQ(order.back(), "queued by a");
    EXPECT_EQ(d.pending(), 0u);
}

TEST(DispatcherTest, DelayedWorkRunsAtItsDueFrameInDueOrder) {
    // 0.25 is exact in binary, so the frame times reach 0.5 and 1.0 exactly and no work slips a
    // frame through rounding.
    FixedStepClock clock(0.25);
    MainThreadDispatcher d(&clock);
    std::vector<std::string> order;
    d.EnqueueAfter(1.0, [&] { order.push_back("1.0"); });
    d.EnqueueAfter(0.5, [&] { order.push_back("0.5"); });
    d.EnqueueAfter(0.5, [&] { order.push_back("0.5 second"); });
    // A negative delay counts as due at once: no frame has begun, so the earliest due time is 0.0
    // and not -3.0.
    d.EnqueueAfter(-3.0, [&] { order.push_back("now"); });
    EXPECT_DOUBLE_EQ(d.nextDueTime(), 0.0);
    std::vector<std::pair<double, std::size_t>> seen;
    for (int i = 0; i < 5; ++i) {
        clock.BeginFrame();
        d.Pump();
        seen.emplace_back(clock.Now(), order.size());
    }
    // 0.25: "now"; 0.5: both 0.5 in queue order; 1.0: the last.
    EXPECT_EQ(order, (std::vector<std::string>{"now", "0.5", "0.5 second", "1.0"}));
    EXPECT_EQ(seen[0].second, 1u);
    EXPECT_EQ(seen[1].second, 3u);
    // The frame at 0.75 has nothing due, so the count stays at 3 until 1.0.
    EXPECT_EQ(seen[2].second, 3u);
    EXPECT_EQ(seen[3].second, 4u);
}

TEST(DispatcherTest, WorkFromAnotherThreadRunsOnTheMainThread) {
    MainThreadDispatcher d;
    std::thread::id ranOn;
    std::thread worker([&] { d.Enqueue([&] { ranOn = std::this_thread::get_id(); }); });
    // Joining first means the work is surely queued before pending() is read, and that ranOn is
    // then written by Pump on this thread.
    worker.join();
    EXPECT_EQ(d.pending(), 1u);
    d.Pump();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(DispatcherTest, AThrowingCallbackLogsAndTheRestStillRun) {
    MainThreadDispatcher d;
    LogCapture log;
    bool after = false;
    d.Enqueue([] { throw std::runtime_error("boom"); });
    d.Enqueue([&] { after = true; });
    d.Pump();
    EXPECT_TRUE(after);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "boom"), 1);
}

TEST(DispatcherTest, PollersRunEveryPumpAndTheirWorkWaitsAFrame) {
    MainThreadDispatcher d;
    int polls = 0;
    bool ran = false;
    auto id = d.AddPoller([&] {
        // Only the first poll queues work, so ran turns true on the second Pump. The third Pump
        // comes after the removal, which leaves polls at 2.
        if (++polls == 1) d.Enqueue([&] { ran = true; });
    });
    d.Pump();
    EXPECT_FALSE(ran);
    d.Pump();
    EXPECT_TRUE(ran);
    d.RemovePoller(id);
    d.Pump();
    EXPECT_EQ(polls, 2);
}

TEST(DispatcherTest, ServiceCallbacksAreDroppedWhenTheirOwnerIsGone) {
    ScopedTestDispatcher frames;
    int ran = 0;
    {
        // This owner dies before a frame runs, so neither of its callbacks may add 1. The owner
        // below stays alive, and its 10 is the whole total.
        ServiceCallbacks callbacks;
        callbacks.Post([&] { ++ran; });
        callbacks.After(0.5, [&] { ++ran; });
    }
    ServiceCallbacks kept;
    kept.After(0.5, [&] { ran += 10; });
    frames.Advance(1.0);
    EXPECT_EQ(ran, 10);
}

TEST(SdkEventTest, HandlersRunInOrderOncePerAddAndRemoveById) {
    SdkEvent<int> event;
    std::vector<int> seen;
    auto handler = [&](int v) { seen.push_back(v); };
    const auto first = event.Add(handler);
    event.Add(handler);
    event.Add([&](int v) { seen.push_back(-v); });
    // An empty handler is refused with id 0, so Invoke has no empty function to call.
    EXPECT_EQ(event.Add({}), 0u);
    event.Invoke(3);
    EXPECT_EQ(seen, (std::vector<int>{3, 3, -3}));
    EXPECT_TRUE(event.Remove(first));
    EXPECT_FALSE(event.Remove(first));
    seen.clear();
    event.Invoke(4);
    EXPECT_EQ(seen, (std::vector<int>{4, -4}));
}

TEST(SdkRandomTest, SameSeedSameSequenceAndStreamsDiffer) {
    SdkRandom a(42), b(42), c(43);
    for (int i = 0; i < 100; ++i) {
        const double x = a.NextDouble();
        EXPECT_EQ(x, b.NextDouble());
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
    }
    // Compares first draws: a is already 100 draws on, so a fresh generator with seed 42 stands
    // against the unused c.
    EXPECT_NE(SdkRandom(42).Next(), c.Next());

    // The seed is shared through static calls, so it is put back afterwards to keep other tests
    // unaffected.
    const auto saved = SdkSeed::Get();
    SdkSeed::Set(7);
    const auto mediation = SdkSeed::For("mediation");
    EXPECT_NE(mediation, SdkSeed::For("consent"));
    SdkSeed::Set(8);
    EXPECT_NE(mediation, SdkSeed::For("mediation"));
    SdkSeed::Set(7);
    EXPECT_EQ(mediation, SdkSeed::For("mediation"));
    SdkSeed::Set(saved);

    SdkRandom r(1);
    EXPECT_FALSE(r.Chance(0.0));
    EXPECT_TRUE(r.Chance(1.0));
    int hits = 0;
    for (int i = 0; i < 10000; ++i) hits += r.Chance(0.25) ? 1 : 0;
    // The standard deviation here is about 43, so 200 allows more than four of them, and the fixed
    // seed repeats the same count on each run.
    EXPECT_NEAR(hits, 2500, 200);
}

}  // namespace
}  // namespace tug
