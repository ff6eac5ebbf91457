// ScriptedHost (and the loop of Host): queued events, then posted work, then the idle step, each in
// order; work posted from other threads wakes a waiting loop; Quit's exit code; activation;
// exceptions reach the application's hook.
#include "platform/host/headless/ScriptedHost.h"

#include "platform/classes/Application.h"
#include "platform/classes/Exception.h"
#include "platform/host/VirtualKeys.h"
#include "platform/video/headless/HeadlessVideo.h"

#include "support/ScopedState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using host::WindowEvent;
using Kind = WindowEvent::Kind;

// video_ is declared before host_ so that it exists when host_ takes its window from
// video_.CreateWindow().
class ScriptedHostTest : public ::testing::Test {
protected:
    video::HeadlessVideo video_;
    host::ScriptedHost host_{video_.CreateWindow()};
    std::vector<std::string> log_;
};

TEST_F(ScriptedHostTest, ATurnDeliversEventsThenPostedWorkThenTheIdleStep)
{
    host_.SetListener([&](const WindowEvent& e) {
        log_.push_back("event " + std::to_string(e.key));
        if (e.key == VK_RETURN)
            host_.Post([&] { log_.push_back("posted by the listener"); });
    });
    host_.SetIdle([&] {
        log_.push_back("idle");
        return false;
    });
    host_.Post([&] { log_.push_back("posted 1"); });
    host_.Queue({.kind = Kind::KeyDown, .key = VK_RETURN});
    host_.Post([&] { log_.push_back("posted 2"); });
    host_.Queue({.kind = Kind::KeyUp, .key = VK_ESCAPE});
    EXPECT_TRUE(host_.Step());
    // Events come first, in queue order (VK_RETURN 13, then VK_ESCAPE 27), then posted work in the
    // order it was posted, even though the posts were interleaved with the queued events.
    const std::vector<std::string> expected{"event 13", "event 27", "posted 1", "posted 2", "posted by the listener", "idle"};
    EXPECT_EQ(log_, expected);
    log_.clear();
    EXPECT_TRUE(host_.Step());
    EXPECT_EQ(log_, std::vector<std::string>{"idle"});
    // The host's window is backed by the headless video object itself.
    EXPECT_EQ(&host_.Window().Back(), &video_);
}

TEST_F(ScriptedHostTest, RunEndsWithQuitsExitCodeAndWaitsForWorkFromOtherThreads)
{
    int idleCalls = 0;
    std::thread worker;
    host_.SetIdle([&] {
        if (++idleCalls == 3) // busy until now; from here the loop waits for the worker's posts
            worker = std::thread([&] {
                for (int i = 0; i < 100; ++i)
                    host_.Post([&, i] { log_.push_back(std::to_string(i)); });
                host_.Post([&] { host_.Quit(7); });
            });
        // The idle step returns true for calls 1 and 2 and false from call 3. Each further idle
        // call may come between the worker's posts, hence the >= 3 check below.
        return idleCalls < 3;
    });
    // Run ends only through Quit(7), which the worker posts after its 100 items, so all 100 items
    // run first.
    EXPECT_EQ(host_.Run(), 7);
    worker.join();
    ASSERT_EQ(log_.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(log_[static_cast<std::size_t>(i)], std::to_string(i));
    EXPECT_GE(idleCalls, 3);
    EXPECT_TRUE(host_.Terminated());
    EXPECT_FALSE(host_.Step()) << "a loop asked to quit stays ended";
}

TEST_F(ScriptedHostTest, TracksActivationAndSurvivesExceptions)
{
    std::vector<std::string> handled;
    // The hook receives each exception for the duration of the test and is restored when the test
    // ends.
    const TestSupport::ScopedHook hook(Application().OnHandleException,
                                       [&](TObject*, const std::exception& error) { handled.push_back(error.what()); });
    int delivered = 0;
    host_.SetListener([&](const WindowEvent&) {
        if (++delivered == 1)
            throw EConvertError("from the listener");
    });
    host_.Post([] { throw EConvertError("from posted work"); });
    EXPECT_TRUE(host_.Active());
    host_.Queue({.kind = Kind::Deactivate});
    host_.Queue({.kind = Kind::MouseLeave});
    host_.Step();
    EXPECT_FALSE(host_.Active());
    host_.Queue({.kind = Kind::Activate});
    host_.Step();
    EXPECT_TRUE(host_.Active());
    // Three events reach the listener: Deactivate, MouseLeave and Activate.
    EXPECT_EQ(delivered, 3);
    EXPECT_EQ(handled, (std::vector<std::string>{"from the listener", "from posted work"}));
}

TEST_F(ScriptedHostTest, ThePointerFollowsTheMouseEventsAndWarps)
{
    const auto queue = [&](Kind kind, int x, int y) {
        WindowEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        host_.Queue(e);
    };
    const auto at = [&] { return std::pair{host_.PointerPosition().x, host_.PointerPosition().y}; };
    EXPECT_EQ(at(), std::pair(0, 0));
    queue(Kind::MouseMove, 10, 20);
    queue(Kind::MouseDown, 30, 40);
    queue(Kind::KeyDown, 99, 99); // not a pointer event
    queue(Kind::MouseLeave, 0, 0);
    host_.Step();
    // Only MouseMove and MouseDown move the pointer. The KeyDown's coordinates and the MouseLeave
    // at (0, 0) leave it at (30, 40).
    EXPECT_EQ(at(), std::pair(30, 40));
    // WarpPointer moves the pointer at once, without a Step.
    host_.WarpPointer(320, 240);
    EXPECT_EQ(at(), std::pair(320, 240));
}

// A session's end (SIGTERM) and Ctrl+C (SIGINT) reach a running loop as stop requests, handed to
// the UI thread like any event; once the loop has ended the process's own handlers are back.
TEST_F(ScriptedHostTest, StopSignalsAreStopRequestsWhileTheLoopRuns)
{
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    std::vector<Kind> seen;
    const std::thread::id uiThread = std::this_thread::get_id();
    bool onUiThread = true;
    host_.SetListener([&](const WindowEvent& e) {
        seen.push_back(e.kind);
        onUiThread = onUiThread && std::this_thread::get_id() == uiThread;
        if (e.kind == Kind::StopRequest && seen.size() == 2)
            host_.Quit(0);
    });
    // The signals are raised from posted work, that is, inside Run, while the loop has its signal
    // handling in place.
    host_.Post([] {
        std::raise(SIGTERM);
        std::raise(SIGINT);
    });
    // A loop the signals never reach ends after the time-out with another exit code.
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock guard(lock);
        if (!ended.wait_for(guard, std::chrono::seconds(30), [&] { return done; }))
            host_.Quit(1);
    });
    const int exitCode = host_.Run();
    {
        const std::lock_guard guard(lock);
        // done is set under the lock so that the watchdog's wait sees it. The notify then wakes it
        // before the time-out, and no Quit(1) follows.
        done = true;
    }
    ended.notify_all();
    watchdog.join();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(seen, (std::vector<Kind>{Kind::StopRequest, Kind::StopRequest}));
    EXPECT_TRUE(onUiThread);
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    // The SIGTERM handler from before Run is back once the loop has ended.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace
