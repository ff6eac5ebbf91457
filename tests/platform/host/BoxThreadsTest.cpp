// BoxThreads: a box's answer reaches its caller, a stop abandons the boxes that wait and answers
// later ones at once, and the caller's waiting step runs while the box is up.
#include "platform/host/BoxThreads.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using host::BoxThreads;
using namespace std::chrono_literals;

// A box the test answers: it reports that it is up and waits for the answer.
class HeldBox {
public:
    std::function<int()> Show()
    {
        return [this] {
            up_.set_value();
            return answer_.get();
        };
    }
    bool Up() { return upFuture_.wait_for(20s) == std::future_status::ready; }
    void Answer(int answer) { answerPromise_.set_value(answer); }

private:
    std::promise<void> up_;
    std::future<void> upFuture_ = up_.get_future();
    std::promise<int> answerPromise_;
    std::shared_future<int> answer_ = answerPromise_.get_future().share();
};

TEST(BoxThreads, TheAnswerReachesTheCallerFromTheBoxsOwnThread)
{
    BoxThreads boxes;
    std::thread::id shownOn;
    const int answer = boxes.Ask(
        [&] {
            shownOn = std::this_thread::get_id();
            return 6;
        },
        7);
    EXPECT_EQ(answer, 6);
    EXPECT_NE(shownOn, std::this_thread::get_id());
    EXPECT_TRUE(TestSupport::Eventually([&] { return boxes.Running() == 0; }));
    EXPECT_FALSE(boxes.Stopped());
}

TEST(BoxThreads, AStopAbandonsTheWaitingBoxesAndAnswersLaterOnesUnshown)
{
    BoxThreads boxes;
    HeldBox first, second;
    auto one = std::async(std::launch::async, [&] { return boxes.Ask(first.Show(), 2); });
    auto two = std::async(std::launch::async, [&] { return boxes.Ask(second.Show(), 7); });
    ASSERT_TRUE(first.Up());
    ASSERT_TRUE(second.Up());
    EXPECT_EQ(boxes.Running(), 2);
    boxes.Stop();
    ASSERT_EQ(one.wait_for(20s), std::future_status::ready) << "the caller still waits for its box";
    ASSERT_EQ(two.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(one.get(), 2);
    EXPECT_EQ(two.get(), 7);
    EXPECT_EQ(boxes.Running(), 2) << "the abandoned boxes are still up";

    bool shown = false;
    EXPECT_EQ(boxes.Ask(
                  [&] {
                      shown = true;
                      return 1;
                  },
                  2),
              2);
    EXPECT_FALSE(shown);

    // An answer that comes after the stop changes nothing for the callers; the threads end.
    first.Answer(1);
    second.Answer(6);
    EXPECT_TRUE(TestSupport::Eventually([&] { return boxes.Running() == 0; }));
}

TEST(BoxThreads, TheCallersWaitingStepRunsWhileTheBoxIsUp)
{
    BoxThreads boxes;
    HeldBox box;
    std::atomic<int> steps{0};
    auto answered = std::async(std::launch::async, [&] {
        return boxes.Ask(
            box.Show(), 2,
            [&] { ++steps; },
            1ms);
    });
    ASSERT_TRUE(box.Up());
    EXPECT_TRUE(TestSupport::Eventually([&] { return steps >= 2; })) << "the window was not kept presented";
    box.Answer(1);
    ASSERT_EQ(answered.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(answered.get(), 1);
}

} // namespace
