/*
 * Checks that callbacks reach the right observers, in order, and stop when a connection ends.
 * Signals are tried first, then the notification center, which filters by name and object, then
 * the manual scheduler. Most tests append to a local log or counter captured by reference and
 * compare it after each step. Time moves when a test calls advance, so nothing waits on a real
 * clock. The scheduler also carries a notification posted on another thread back to the thread
 * that runs it.
 */
#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "base/Signal.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <thread>
#include <vector>

using namespace ferno;

TEST(SignalTest, ConnectEmitDisconnectDuringEmit)
{
    Signal<int> signal;
    std::vector<std::string> log;
    // Captured by reference, so the first slot reads the id assigned below, which must happen
    // before the first emit.
    Signal<int>::ConnectionId second = 0;
    signal.connect([&](int v) {
        log.push_back("a" + std::to_string(v));
        signal.disconnect(second); // removing a later slot mid-emit skips it
    });
    second = signal.connect([&](int v) { log.push_back("b" + std::to_string(v)); });
    signal.emit(1);
    // The first slot disconnects the same id again here, so disconnecting an id already removed
    // must be harmless.
    signal.emit(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2"}));

    {
        ScopedConnection scoped(signal, signal.connect([&](int) { log.push_back("scoped"); }));
        signal.emit(3);
    }
    signal.emit(4);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "a3", "scoped", "a4"}));
}

TEST(SignalTest, AScopedConnectionMayOutliveItsSignal)
{
    // Observers are often torn down after what they watch (deferred widget
    // deletes); their disconnect must then do nothing rather than touch it.
    ScopedConnection scoped;
    int calls = 0;
    {
        auto signal = std::make_unique<Signal<>>();
        scoped = ScopedConnection(*signal, signal->connect([&] { ++calls; }));
        signal->emit();
    }
    scoped.reset();
    EXPECT_EQ(calls, 1);

    // A moved signal keeps its observers and their scoped disconnects.
    Signal<> first;
    ScopedConnection follow(first, first.connect([&] { ++calls; }));
    // The connection was made through first, yet its reset must reach moved: calls goes from 1 to
    // 2 on the next emit and stays there after the reset.
    Signal<> moved = std::move(first);
    moved.emit();
    follow.reset();
    moved.emit();
    EXPECT_EQ(calls, 2);
}

TEST(NotificationCenterTest, FiltersByNameAndObject)
{
    NotificationCenter center;
    int docA = 0, docB = 0;
    std::vector<std::string> seen;
    auto any = center.observe("Ferno.documentMutated", [&](const Notification& n) {
        seen.push_back(n.info<std::string>("aspect").value_or("?"));
    });
    // The last argument limits delivery to posts carrying this address, so the docB post below
    // adds "layers" but no second "A".
    auto onlyA = center.observe("Ferno.documentMutated", [&](const Notification&) { seen.push_back("A"); }, &docA);

    center.post("Ferno.documentMutated", &docA, {{"aspect", std::string("drawing")}});
    center.post("Ferno.documentMutated", &docB, {{"aspect", std::string("layers")}});
    center.post("somethingElse", &docA);
    EXPECT_EQ(seen, (std::vector<std::string>{"drawing", "A", "layers"}));

    onlyA.reset();
    // Posted without info, so the lookup of "aspect" is empty and value_or supplies "?", the
    // fourth entry.
    center.post("Ferno.documentMutated", &docA);
    EXPECT_EQ(seen.back(), "?");
    EXPECT_EQ(seen.size(), 4u);
    (void)docB;
}

TEST(NotificationCenterTest, ObserveAllSeesEveryNameUntilReset)
{
    NotificationCenter center;
    std::vector<std::string> names;
    auto all = center.observeAll([&](const Notification& n) { names.push_back(n.name); });
    center.post("addFrame");
    center.post("Ferno.documentMutated");
    all.reset();
    center.post("deleteFrame");
    EXPECT_EQ(names, (std::vector<std::string>{"addFrame", "Ferno.documentMutated"}));
}

// A view deleted after the centre it observed (a widget deleted later)
// lets go of nothing: its connections end quietly.
TEST(NotificationCenterTest, AScopedObserverMayOutliveItsCentre)
{
    int seen = 0;
    // Declared outside the block so that both are still connected when the center is destroyed.
    ScopedConnection named, every;
    {
        NotificationCenter center;
        named = center.observe("a", [&](const Notification&) { ++seen; });
        every = center.observeAll([&](const Notification&) { ++seen; });
        center.post("a");
        EXPECT_EQ(seen, 2);
    }
    named.reset();
    every.reset();
    EXPECT_EQ(seen, 2);
}

TEST(NotificationCenterTest, PostFromBackgroundThreadIsDeliveredOnMainThread)
{
    NotificationCenter center;
    ManualScheduler scheduler;
    center.setScheduler(&scheduler);
    std::thread::id deliveredOn;
    auto c = center.observe("done", [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread([&] { center.post("done"); }).join();
    // A default id means no thread has run the observer yet; join has already finished the post,
    // so this read does not race.
    EXPECT_EQ(deliveredOn, std::thread::id());
    scheduler.runPending();
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST(ManualSchedulerTest, RunsTasksAtTheirTimesInOrder)
{
    ManualScheduler s;
    std::vector<std::string> log;
    s.after(0.5, [&] { log.push_back("late@" + std::to_string(s.now())); });
    s.after(0.25, [&] { log.push_back("early"); });
    auto repeating = s.every(0.2, [&] { log.push_back("tick"); });
    auto cancelled = s.after(0.1, [&] { log.push_back("never"); });
    s.post([&] { log.push_back("posted"); });
    s.cancel(cancelled);

    EXPECT_EQ(s.runPending(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"posted"}));
    s.advance(0.45);
    // Ticks fall due at 0.2 and 0.4, with "early" at 0.25 between them; "late" at 0.5 lies beyond
    // 0.45.
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "tick", "early", "tick"}));
    EXPECT_DOUBLE_EQ(s.now(), 0.45);
    // Left running, the repeat would add ticks during the next advance and stay pending, failing
    // both counts below.
    s.cancel(repeating);
    s.advance(1.0);
    EXPECT_EQ(log.size(), 5u);
    // A task sees its own due time, not the 1.45 the advance ends at; rfind from position 0 tests
    // the prefix, as to_string adds trailing zeros.
    EXPECT_EQ(log.back().rfind("late@0.5", 0), 0u);
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(ManualSchedulerTest, TaskMayScheduleMoreWork)
{
    ManualScheduler s;
    int runs = 0;
    // A named std::function lets the lambda reschedule itself by reference, so it must outlive the
    // advance.
    std::function<void()> again = [&] {
        if (++runs < 3) s.after(1.0, again);
    };
    s.after(1.0, again);
    // Work scheduled by a running task joins the same advance: runs happen at 1, 2 and 3, and the
    // third schedules nothing.
    s.advance(10);
    EXPECT_EQ(runs, 3);
}
