// StopSignals: a session's end (SIGTERM), Ctrl+C (SIGINT) and a closed terminal (SIGHUP) reach
// the newest object; when it goes, the object it nests in takes them again, and when that goes
// too, the process's own handlers are back.
#include "platform/host/StopSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>

namespace {

// The calls one object's watcher made.
class Calls {
public:
    void Add()
    {
        {
            const std::lock_guard guard(lock_);
            ++count_;
        }
        changed_.notify_all();
    }

    // Whether `count` calls came within a generous time-out.
    bool Reach(int count)
    {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(30), [&] { return count_ >= count; });
    }

    int Count()
    {
        const std::lock_guard guard(lock_);
        return count_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int count_ = 0;
};

TEST(StopSignals, NestAndTakeTheHangUp)
{
    std::array<struct sigaction, host::StopSignals::kSignals.size()> before{};
    for (std::size_t i = 0; i < before.size(); ++i)
        sigaction(host::StopSignals::kSignals[i], nullptr, &before[i]);
    Calls outer;
    Calls inner;
    {
        const host::StopSignals outerSignals([&] { outer.Add(); });
        {
            const host::StopSignals innerSignals([&] { inner.Add(); });
            for (const int signal : {SIGTERM, SIGINT, SIGHUP})
                std::raise(signal);
            EXPECT_TRUE(inner.Reach(3));
        }
        std::raise(SIGHUP);
        EXPECT_TRUE(outer.Reach(1)) << "the outer object lost the signals when the inner one went";
    }
    EXPECT_EQ(inner.Count(), 3);
    EXPECT_EQ(outer.Count(), 1);
    for (std::size_t i = 0; i < before.size(); ++i) {
        struct sigaction after {};
        sigaction(host::StopSignals::kSignals[i], nullptr, &after);
        EXPECT_EQ(after.sa_handler, before[i].sa_handler) << sigabbrev_np(host::StopSignals::kSignals[i]);
    }
}

} // namespace
