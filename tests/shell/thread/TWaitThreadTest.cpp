// The wait thread, the form's second frame thread, driven from two real threads: the test's thread
// plays the logic thread's part and changes the state while the wait thread is held in the sleep
// before its next frame decision. Every update-hook call is recorded with its thread and state.
#include "shell/thread/TWaitThread.h"

#include "base/memory/TMemMan.h"
#include "support/Eventually.h"
#include "tests/shell/FormTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace ShellTest;
using TestSupport::Eventually;

constexpr auto kLimit = std::chrono::seconds(10);

// The form's sleep service with a hold: once armed, the next sleep of a frame step (a thread
// other than the test's, which runs no frame here) waits until released.
class SleepHold {
public:
    explicit SleepHold(std::thread::id test) : test_(test) {}

    void Arm()
    {
        std::lock_guard lock(lock_);
        armed_ = true;
    }
    void Sleep()
    {
        std::unique_lock lock(lock_);
        if (!armed_ || std::this_thread::get_id() == test_)
            return;
        armed_ = false;
        held_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, kLimit, [this] { return released_; });
        held_ = false;
    }
    bool WaitHeld()
    {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, kLimit, [this] { return held_; });
    }
    void Release()
    {
        std::lock_guard lock(lock_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::thread::id test_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool held_ = false;
    bool released_ = false;
};

struct HookCall {
    std::thread::id thread;
    std::uint8_t state;
};

class TWaitThreadTest : public FormFixture {
protected:
    // A form on the headless display whose sleeps go through `hold`, recording its update-hook calls.
    void MakeForm()
    {
        FormServices services = Services();
        services.sleep = [this](unsigned ms) {
            clock += ms == 0 ? 1 : ms;
            if (ms != 0)
                hold->Sleep();
        };
        form = std::make_unique<TGameForm>(nullptr, "Script", "Game", services, window.get());
        form->FormCreate();
        EnableDisplay(false, true);
        form->SetState(fsRunning);
        form->SetOnUpdate([this](int) {
            std::lock_guard lock(callsLock);
            calls.push_back({std::this_thread::get_id(), form->GetState()});
        });
    }

    bool WaitThreadRanInLoadingState()
    {
        std::lock_guard lock(callsLock);
        for (const HookCall& c : calls)
            if (c.thread != test && c.state == fsLoading)
                return true;
        return false;
    }

    std::vector<HookCall> Calls()
    {
        std::lock_guard lock(callsLock);
        return calls;
    }

    TXeRGBBits* Picture()
    {
        TXeRGBBits* bits = MemMan->CreateVCL<TXeRGBBits>();
        bits->SetBitDepth(GameBitDepth);
        bits->Resize(640, 480);
        EXPECT_TRUE(bits->Create());
        return bits;
    }

    const std::thread::id test = std::this_thread::get_id();
    std::unique_ptr<SleepHold> hold;
    std::mutex callsLock;
    std::vector<HookCall> calls;
};

// The loading state is left while the wait thread waits for its next frame: after the wait it
// runs no frame in the new state, where the logic thread runs the game code.
TEST_F(TWaitThreadTest, AStateLeftDuringTheWaitGetsNoFrameOfTheWaitThread)
{
    const struct {
        const char* change;
        std::function<void()> leave;
        std::uint8_t state;
    } cases[] = {
        {"a state entry", [this] { form->EnterState2(); }, fsMenu},
        {"a fade's start", [this] { ASSERT_TRUE(form->BeginTransition(0, Picture(), Picture(), 100)); }, fsTransition},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        hold = std::make_unique<SleepHold>(test);
        {
            std::lock_guard lock(callsLock);
            calls.clear();
        }
        MakeForm();
        TWaitThread wait(*form);
        form->SetOnResumeWaitThread([&] { wait.Resume(); });
        wait.Start();
        form->EnterStartState();
        ASSERT_TRUE(Eventually([&] { return WaitThreadRanInLoadingState(); }, kLimit));
        hold->Arm();
        ASSERT_TRUE(hold->WaitHeld());
        c.leave();
        EXPECT_EQ(form->GetState(), c.state);
        hold->Release();
        EXPECT_TRUE(Eventually([&] { return wait.Suspended(); }, kLimit)) << "the wait thread did not park";
        wait.Stop();
        ASSERT_TRUE(wait.WaitFor(kLimit));
        for (const HookCall& call : Calls()) {
            const bool loading = call.state == fsLoading || call.state == fsLoadingKeep;
            EXPECT_TRUE(call.thread == test || loading) << "a frame of the wait thread in state " << int(call.state);
        }
        form.reset();
    }
}

} // namespace
