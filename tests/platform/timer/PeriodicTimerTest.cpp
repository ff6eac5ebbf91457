// PeriodicTimer: absolute deadlines, reporting of missed deadlines, stopping, exceptions, and
// destruction from the handler. Time is asserted only as a lower bound or as the least lateness of
// several calls: these run on busy machines (the exact arithmetic of missed deadlines is tested on
// Deadlines and the manual clock).
#include "platform/timer/steady/PeriodicTimer.h"
#include "platform/timer/steady/SteadyTimer.h"
#include "support/Eventually.h"
#include "support/ScopedState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using TestSupport::Eventually;

TEST(PeriodicTimer, DeadlinesDoNotDriftWithTheHandlersTime)
{
    // Each call notes when it came and which deadline it answers (the calls so far plus the
    // deadlines reported missed). On absolute deadlines a call is late only by its own wake-up;
    // with relative waits the handler's 2 ms would add up, 80 ms and more by the 40th call.
    constexpr int Calls = 50;
    struct Call {
        Clock::time_point at;
        unsigned deadline;
    };
    std::array<Call, Calls> seen{};
    std::atomic<int> calls{0};
    unsigned deadline = 0; // the timer thread's only
    timer::PeriodicTimer t(4ms, [&](unsigned m) {
        const int i = calls.load();
        if (i >= Calls)
            return;
        deadline += m + 1;
        seen[static_cast<std::size_t>(i)] = {Clock::now(), deadline};
        std::this_thread::sleep_for(2ms); // half the period, every time
        calls = i + 1;
    });
    ASSERT_TRUE(Eventually([&] { return calls >= Calls; }));
    t.Stop();
    // Measured from the first call, so that a late start of the thread does not count; the least
    // lateness of the last ten calls, so that one preempted wake-up on a busy machine does not.
    const auto lateness = [&](const Call& c) {
        const auto since = std::chrono::duration<double, std::milli>(c.at - seen[0].at).count();
        return since - 4.0 * (c.deadline - seen[0].deadline);
    };
    double least = lateness(seen[Calls - 10]);
    for (int i = Calls - 9; i < Calls; ++i)
        least = std::min(least, lateness(seen[static_cast<std::size_t>(i)]));
    EXPECT_LT(least, 40.0) << "the calls drift by the handler's time";
    const std::chrono::duration<double, std::milli> span = seen[Calls - 1].at - seen[0].at;
    EXPECT_GE(span.count(), (Calls - 1) * 4.0 - 1.0);
}

TEST(PeriodicTimer, ReportsTheDeadlinesAHandlerSpanned)
{
    std::atomic<int> calls{0};
    std::atomic<unsigned> firstReport{0};
    std::atomic<bool> reported{false};
    timer::PeriodicTimer t(5ms, [&](unsigned m) {
        if (++calls == 1) {
            std::this_thread::sleep_for(23ms); // spans deadlines at +5, +10, +15 and +20 ms
        } else if (calls == 2) {
            firstReport = m;
            reported = true; // only now may the test read the report
        }
    });
    ASSERT_TRUE(Eventually([&] { return reported.load(); }));
    t.Stop();
    // However late the thread runs, at least those four deadlines passed during the first call.
    EXPECT_GE(firstReport, 4u);
}

TEST(PeriodicTimer, NoCallAfterStop)
{
    std::atomic<int> calls{0};
    timer::PeriodicTimer t(1ms, [&](unsigned) { ++calls; });
    ASSERT_TRUE(Eventually([&] { return calls >= 3; }));
    t.Stop();
    const int stopped = calls;
    std::this_thread::sleep_for(20ms);
    EXPECT_LE(calls, stopped + 1) << "at most the call that was already running";
}

TEST(PeriodicTimer, ExceptionsAreHandledAndTicksGoOn)
{
    const TestSupport::CapturedApplication application;
    std::atomic<int> handled{0};
    Application().OnHandleException = [&](TObject*, const std::exception&) { ++handled; };
    std::atomic<int> calls{0};
    timer::PeriodicTimer t(1ms, [&](unsigned) {
        ++calls;
        throw 1;
    });
    EXPECT_TRUE(Eventually([&] { return handled >= 3; }));
    t.Stop();
    EXPECT_GE(calls, 3);
}

TEST(PeriodicTimer, HandlerMayDestroyItsOwnTimer)
{
    // The handler touches the owner only after the test has stored the timer in it and let go.
    std::atomic<bool> ready{false};
    std::atomic<bool> destroyed{false};
    auto owner = std::make_shared<std::unique_ptr<timer::PeriodicTimer>>();
    *owner = std::make_unique<timer::PeriodicTimer>(1ms, [owner, &ready, &destroyed](unsigned) {
        if (!ready || destroyed)
            return;
        EXPECT_TRUE((*owner)->OnTimerThread());
        owner->reset(); // the thread ends when this call returns
        destroyed = true;
    });
    EXPECT_FALSE((*owner)->OnTimerThread());
    ready = true;
    EXPECT_TRUE(Eventually([&] { return destroyed.load(); }));
}

TEST(PeriodicTimer, TheSteadyBackEndMakesThem)
{
    std::atomic<int> calls{0};
    const std::unique_ptr<timer::Timer> t = timer::SteadyTimer().Start(1ms, [&](unsigned) { ++calls; });
    EXPECT_TRUE(Eventually([&] { return calls >= 2; }));
    EXPECT_NE(dynamic_cast<timer::PeriodicTimer*>(t.get()), nullptr);
}

TEST(PeriodicTimer, Caps)
{
    const timer::Caps caps = timer::GetCaps();
    EXPECT_EQ(caps.periodMin, 1u);
    EXPECT_GE(caps.periodMax, 1000u);
}

} // namespace
