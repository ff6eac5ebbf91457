// The adventure screen on scripts that loop over commands which yield without starting a wait (an
// effect the stage does not know, a movie that does not open, a novel-mode toggle with the text
// window closed): every frame still returns, and Esc still opens the side menu.
#include "scenario/adventure/AvgTestSupport.h"

#include "platform/host/VirtualKeys.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

using namespace AvgTest;

namespace {

using Phase = AvgSubScreens::Phase;

// A frame that never returns hangs the test: after the time-out the process says so and ends (a
// hung frame cannot be left any other way).
class HangGuard {
public:
    explicit HangGuard(unsigned seconds)
    {
        std::signal(SIGALRM, &OnAlarm);
        alarm(seconds);
    }
    ~HangGuard()
    {
        alarm(0);
        std::signal(SIGALRM, SIG_DFL);
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    static void OnAlarm(int)
    {
        static const char message[] = "the adventure screen did not give the frame back within the time-out\n";
        (void)!write(STDERR_FILENO, message, sizeof message - 1);
        _exit(EXIT_FAILURE);
    }
};

class TAvgUnitYieldLoopTest : public AvgFixture {};

TEST_F(TAvgUnitYieldLoopTest, ALoopOfYieldingCommandsGivesTheFrameBack)
{
    for (const char* loop : {"effect 99", "movie 99", "novel 1\nnovel 0"}) {
        SCOPED_TRACE(loop);
        const HangGuard guard(60);
        // The wait first lets the side menu open from then on.
        WriteScene(std::string("wait 1\n@loop:\n") + loop + "\njmp @loop");
        Start();
        ASSERT_EQ(Wait(), WaitState::Timed);
        Frames(3);
        EXPECT_EQ(Wait(), WaitState::Run);
        EXPECT_TRUE(unit_->IsRunning());
        config_.RightClickType = 0;
        std::uint16_t key = VK_ESCAPE;
        unit_->AvgPanelKeyDown(nullptr, key, 0);
        EXPECT_EQ(unit_->SubScreens().SideMenu(), Phase::Opening);
        EXPECT_GE(FramesUntil([&] { return unit_->SubScreens().SideMenu() == Phase::Open; }), 1);
        unit_.reset();
    }
}

} // namespace
