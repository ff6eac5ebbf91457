/*
 * Tests how the game form starts its devices, frame timer and logic thread when shown, and
 * releases them when hidden, on a manual timer clock and a message-box hook that records every box
 * and answers with a preset value. Each test builds the form with Make, calls FormShow, checks the
 * state, and ends with HideWithin so the logic thread and devices are released before the fixture
 * goes. Display switches are driven directly through ChangeDisplayMode, or through
 * RequestDisplayMode, whose work only happens when RunPosted drains the UI thread's queue. Two
 * logic-thread subclasses stand in for game code: one attaches a panel and waits frames, the other
 * asks a question from the logic thread.
 */
#include "base/memory/TMemMan.h"
#include "base/util/TXeTimer.h"
#include "graphics/panels/TXeRGBPanel.h"
#include "platform/audio/headless/ManualAudio.h"
#include "platform/classes/Exception.h"
#include "platform/timer/headless/ManualTimer.h"
#include "shell/GameExceptions.h"
#include "shell/thread/TMainThread.h"
#include "sound/TDSound.h"
#include "support/Eventually.h"
#include "tests/shell/FormTestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace {

using namespace ShellTest;

// Expected text of the question raised when a window cannot be used on a 640x480 desktop; the test
// compares it byte for byte, so it must match the form's string exactly.
const std::string kAskFullScreen = "ウィンドウモードでの初期化に失敗しました。\nフルスクリーンにしますか？";
// Expected text of the box shown when the display cannot be started, here after the full-screen
// question was cancelled.
const std::string kDisplayFailed = "DirectDrawの初期化に失敗しました。";

// The form shown on the headless display, the manual audio clock and the manual timer clock.
class TGameFormShowTest : public ManualClockFormFixture {
protected:
    TGameFormShowTest()
    {
        // Each box is recorded for later checks and answered with answer, so a test sets answer
        // before the call that raises the box.
        Application().OnMessageBox = [this](const std::string& text, const std::string& caption, int flags) {
            boxes.push_back({text, caption, flags});
            return answer;
        };
    }

    // With idOK as the default, a full-screen question is accepted unless a test says otherwise.
    int answer = idOK;
};

TEST_F(TGameFormShowTest, ShowStartsTheThreadsAndHideEndsAParkedLogicThreadThroughGameEnd)
{
    Make();
    form->FormShow();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(form->Running());
    EXPECT_TRUE(form->SoundDevice()->Enabled());
    EXPECT_TRUE(form->Display()->Enabled());
    EXPECT_FALSE(form->Display()->FullScreen());
    EXPECT_NE(form->Pictures().workSurface, nullptr) << "a window always draws into a work surface";
    EXPECT_TRUE(form->RootPanel()->Created());
    EXPECT_TRUE(form->FrameTimer()->GetEnabled());
    EXPECT_EQ(form->FrameTimer()->GetInterval(), 5u) << "the manual timer can do 5 ms";
    EXPECT_EQ(form->GetCursorKind(), 0);
    ASSERT_NE(MainThread.load(), nullptr);
    // The base logic thread enters the loading state and then only waits frames.
    timerBack->Advance(std::chrono::milliseconds(200));

    // The logic thread is parked in frame waits, so hiding has to end it through the game-end
    // path; that path posts the close and the quit counted below.
    HideWithin(std::chrono::seconds(20));
    EXPECT_EQ(MainThread.load(), nullptr);
    EXPECT_EQ(form->GetState(), fsClosing);
    EXPECT_EQ(closes, 1) << "the logic thread's end posts the close message";
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(form->Running());
    EXPECT_FALSE(form->FrameTimer()->GetEnabled());
    EXPECT_FALSE(form->Display()->Enabled());
    EXPECT_FALSE(form->SoundDevice()->Enabled());
    EXPECT_FALSE(form->RootPanel()->Created());
    EXPECT_EQ(form->Pictures().cursorBits, nullptr);
    EXPECT_EQ(form->Pictures().workSurface, nullptr);
    // A second hide after the first has finished must release nothing again, which the unchanged
    // quit count shows.
    form->FormHide();
    EXPECT_EQ(quits, 1) << "hiding runs once";
}

TEST_F(TGameFormShowTest, ATimerThatCannotDo5msKeepsThe10msPeriod)
{
    // The timer's smallest period, and the frame timer's interval and pulse period that follow.
    const struct {
        unsigned periodMin;
        std::uint32_t period;
    } cases[] = {{1, 5}, {5, 5}, {6, 10}, {10, 10}, {16, 10}};
    for (const auto& c : cases) {
        timerBack->SetPeriodCaps({c.periodMin, 1000000});
        // The old form is dropped before the next is made, so each case starts with a form that
        // reads the new caps.
        form.reset();
        Make();
        form->FormShow();
        ASSERT_TRUE(form->Running()) << c.periodMin;
        EXPECT_EQ(form->FrameTimer()->GetInterval(), c.period) << c.periodMin;
        EXPECT_EQ(form->TimerPeriod(), c.period) << c.periodMin;
        HideWithin(std::chrono::seconds(20));
    }
}

TEST_F(TGameFormShowTest, AFailureWhileTheLogicThreadIsMadeStopsEverythingAndQuits)
{
    Make();
    // The factory throws instead of making a thread, so FormShow meets the failure after the
    // devices have started.
    form->SetLogicThreadFactory([](TGameForm&) -> std::unique_ptr<TMainThread> { throw EGameErr(); });
    form->FormShow();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(MainThread.load(), nullptr);
    EXPECT_EQ(form->GetState(), fsClosing);
    EXPECT_FALSE(form->Running());
    EXPECT_FALSE(form->FrameTimer()->GetEnabled());
    HideWithin(std::chrono::seconds(20)); // the devices are still released in order
    EXPECT_FALSE(form->Display()->Enabled());
}

TEST_F(TGameFormShowTest, ADesktopOfExactly640x480AsksForFullScreen)
{
    struct Case {
        int answer;
        bool shown;
    } cases[] = {{idOK, true}, {idCancel, false}};
    for (const Case& c : cases) {
        boxes.clear();
        quits = 0;
        answer = c.answer;
        WindowMode = 1;
        // A window was asked for, and a desktop of exactly this size is what makes the form ask
        // for full screen.
        back.settings.desktopSize = {640, 480};
        Make();
        form->FormShow();
        std::vector<std::string> texts;
        for (const MessageBoxCall& box : boxes)
            texts.push_back(box.text);
        if (c.shown) {
            EXPECT_EQ(texts, std::vector<std::string>{kAskFullScreen});
            EXPECT_EQ(boxes[0].flags, mbOKCancel);
            EXPECT_EQ(boxes[0].caption, "Error");
            EXPECT_TRUE(form->Display()->FullScreen());
            EXPECT_EQ(WindowMode, 0);
            EXPECT_EQ(form->Pictures().workSurface, nullptr) << "full screen at the game's depth needs no work surface";
            EXPECT_EQ(quits, 0);
        } else {
            EXPECT_EQ(texts, (std::vector<std::string>{kAskFullScreen, kDisplayFailed}));
            EXPECT_FALSE(form->Display()->Enabled());
            EXPECT_EQ(quits, 1);
            EXPECT_EQ(MainThread.load(), nullptr) << "no thread starts after a failure";
        }
        HideWithin(std::chrono::seconds(20));
        // The fixture is reused across cases, so the boxes and quit count are cleared at the top
        // and the form is dropped here.
        form.reset();
    }
}

TEST_F(TGameFormShowTest, ListenersAreToldInOrderAroundADisplaySwitch)
{
    Make();
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0;
    // Each listener is keyed by its owner's address and records its name, + or - for before or
    // after, and ? if no display was passed.
    for (auto [owner, name] : {std::pair{&a, "a"}, std::pair{&b, "b"}, std::pair{&c, "c"}})
        form->AddDisplayListener(owner, [&calls, name = std::string(name)](DirectX::TDDraw* display, bool before) {
            calls.push_back(name + (before ? "+" : "-") + (display != nullptr ? "" : "?"));
        });
    form->AddDisplayListener(&a, {}); // an empty method is not added
    form->RemoveDisplayListener(&b);
    form->RemoveDisplayListener(&b); // not listed: nothing
    form->FormShow();
    ASSERT_TRUE(form->ChangeDisplayMode(false));
    // b was removed, so a and c are told before the switch and again after it, in the order they
    // were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"a+", "c+", "a-", "c-"}));
    EXPECT_EQ(WindowMode, 0);
    EXPECT_TRUE(form->Display()->FullScreen());
    EXPECT_TRUE(form->Running());
    // Returning to a window makes the work surface again, which full screen at the game's depth
    // did not need.
    ASSERT_TRUE(form->ChangeDisplayMode(true));
    EXPECT_EQ(WindowMode, 1);
    EXPECT_FALSE(form->Display()->FullScreen());
    EXPECT_NE(form->Pictures().workSurface, nullptr);
    HideWithin(std::chrono::seconds(20));
}

// The logic thread's part in a menu: the screen's panel on the root, state 2, frames until the
// game ends.
class MenuThread : public TMainThread {
public:
    // Only a reference to the panel is kept, so the panel must outlive the thread.
    MenuThread(TGameForm& form, TXeRGBPanel& panel) : TMainThread(form), panel_(panel) {}

protected:
    void Execute() override
    {
        TGameForm& form = Form();
        // The lock is held from the attach until the thread returns, around both the frames and
        // the detach.
        std::lock_guard lock(*form.StateLock());
        form.AttachPanel(&panel_);
        try {
            // Termination ends the loop normally and EGameEnd ends it by throwing; either way the
            // panel is detached before CloseGame.
            EnterState2();
            while (!Terminated())
                WaitFrame();
        } catch (const EGameEnd&) {
            // The test hides the form.
        }
        form.DetachPanel(&panel_);
        form.CloseGame();
    }

private:
    TXeRGBPanel& panel_;
};

// The switch flags the whole panel tree on the UI thread while the logic thread's frames flag a
// screen's panel in the tree, as its step and the input replay do: no frame runs during a switch.
TEST_F(TGameFormShowTest, NoFrameRunsDuringADisplaySwitch)
{
    Make();
    TXeRGBPanel panel(nullptr);
    panel.SetSizeX(200);
    panel.SetSizeY(100);
    panel.SetCreated(true);
    std::atomic<bool> switching{false};
    std::atomic<int> frames{0};
    std::atomic<int> framesInSwitch{0};
    // The flag's address keys the listener, so switching is true from the before call to the after
    // call, and any frame that sees it true is counted.
    form->AddDisplayListener(&switching, [&](DirectX::TDDraw*, bool before) { switching = before; });
    form->SetOnUpdate([&](int) {
        panel.SetModify();
        if (switching)
            ++framesInSwitch;
        ++frames;
    });
    form->SetLogicThreadFactory([&](TGameForm& f) { return std::make_unique<MenuThread>(f, panel); });
    form->FormShow();
    constexpr int kSwitches = 20;
    for (int i = 0; i < kSwitches; ++i) {
        const int seen = frames;
        // At least one new frame must run before each switch, so frames interleave with all the
        // switches, not only the first.
        ASSERT_TRUE(TestSupport::Eventually([&] { return frames > seen; })) << "no frame before switch " << i;
        // From full screen (WindowMode 0) this asks for a window, otherwise for full screen;
        // twenty toggles from a window end in a window.
        ASSERT_TRUE(form->ChangeDisplayMode(WindowMode == 0)) << i;
    }
    HideWithin(std::chrono::seconds(20));
    // The listener captured locals by reference, so it is removed before they go out of scope.
    form->RemoveDisplayListener(&switching);
    EXPECT_EQ(framesInSwitch, 0);
    EXPECT_EQ(WindowMode, 1) << "an even number of switches";
}

// The logic thread's game code asks a question in a message box and keeps the answer.
class QuestionThread : public TMainThread {
public:
    using TMainThread::TMainThread;
    std::atomic<int> answer{0};

protected:
    void Execute() override
    {
        {
            // The hold covers only the box; its scope ends before CloseGame.
            const TGameCodeHold hold(*this);
            answer = Application().MessageBox("question", "caption", mbYesNo);
        }
        Form().CloseGame();
    }
};

// While the logic thread's box waits for the player, the state lock is free: a display switch
// (Alt+Enter) gets through. A termination that came meanwhile turns the player's answer into the
// box's escape answer.
TEST_F(TGameFormShowTest, ADisplaySwitchGetsThroughWhileTheLogicThreadsBoxWaits)
{
    for (const bool terminated : {false, true}) {
        SCOPED_TRACE(terminated ? "terminated while the box is up" : "answered");
        WindowMode = 1;
        Make();
        std::promise<void> up;
        std::promise<int> answer;
        std::shared_future<int> given = answer.get_future().share();
        // The hook signals that the box is up, then blocks the logic thread until the test gives
        // the answer, so the switch is tried while the box waits.
        Application().OnMessageBox = [&](const std::string&, const std::string&, int) {
            up.set_value();
            return given.get();
        };
        // The form owns the thread; this pointer only reaches its answer and Terminate.
        QuestionThread* thread = nullptr;
        form->SetLogicThreadFactory([&](TGameForm& f) {
            auto made = std::make_unique<QuestionThread>(f);
            thread = made.get();
            return made;
        });
        form->FormShow();
        ASSERT_EQ(up.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready) << "no box";
        auto switched = std::async(std::launch::async, [&] { return form->ChangeDisplayMode(false); });
        // The switch is awaited before the answer is given; had it needed the box to close, this
        // would time out after 20 seconds and through would be false.
        const bool through = switched.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // Terminating between the switch and the answer is what turns the given idYes into idNo.
        if (terminated)
            thread->Terminate();
        answer.set_value(idYes);
        EXPECT_TRUE(through) << "the switch waited for the box";
        EXPECT_TRUE(switched.get());
        EXPECT_TRUE(TestSupport::Eventually([&] { return thread->answer != 0; }));
        EXPECT_EQ(thread->answer, terminated ? idNo : idYes);
        HideWithin(std::chrono::seconds(20));
        form.reset();
    }
}

TEST_F(TGameFormShowTest, AFailedSwitchKeepsTheLastModeAndEndsTheGame)
{
    Make();
    form->FormShow();
    // The next display start fails, and idCancel declines any question that failure raises.
    back.settings.startFails = true;
    answer = idCancel;
    // 0 asks for full screen; the request only runs inside RunPosted.
    form->RequestDisplayMode(0);
    RunPosted();
    EXPECT_EQ(WindowMode, 1) << "the mode that last worked is what the settings keep";
    EXPECT_FALSE(form->Display()->Enabled());
    ASSERT_NE(MainThread.load(), nullptr);
    EXPECT_TRUE(MainThread.load()->Terminated()) << "the game ends without a question";
    HideWithin(std::chrono::seconds(20));
}

TEST_F(TGameFormShowTest, TheSwitchRequestActsOnlyOnAChangeWhileRunning)
{
    Make();
    form->RequestDisplayMode(0);
    // Before FormShow the form is not running, so the posted request changes nothing.
    RunPosted(); // not running yet
    EXPECT_EQ(WindowMode, 1);
    form->FormShow();
    // 1 is the mode already in use; 2 and -1 are not window or full screen, and none of them
    // changes the mode.
    for (int request : {1, 2, -1}) {
        form->RequestDisplayMode(request);
        RunPosted();
        EXPECT_EQ(WindowMode, 1) << request;
        EXPECT_FALSE(form->Display()->FullScreen()) << request;
    }
    form->RequestDisplayMode(0);
    EXPECT_EQ(WindowMode, 1) << "the request runs later, on the UI thread";
    RunPosted();
    EXPECT_EQ(WindowMode, 0);
    EXPECT_TRUE(form->Display()->FullScreen());
    HideWithin(std::chrono::seconds(20));
}

TEST_F(TGameFormShowTest, CloseQuery)
{
    // The trailing spaces belong to the expected text and must be kept.
    const std::string question = "确定要结束游戏？      ";
    struct Case {
        const char* name;
        bool thread;
        int window;
        int answer;
        bool asked;
        bool terminated;
        bool mayClose;
    } cases[] = {
        {"full screen", true, 0, idOK, false, true, false},
        {"window, OK", true, 1, idOK, true, true, false},
        {"window, Cancel", true, 1, idCancel, true, false, false},
        {"no thread", false, 1, idOK, false, false, true},
    };
    // One form serves every case; the state, mode, answer and thread are set again at each case's
    // start.
    Make();
    Application().Title = "Varunel Quindle";
    for (const Case& c : cases) {
        boxes.clear();
        form->SetState(fsRunning);
        WindowMode = static_cast<std::uint8_t>(c.window);
        answer = c.answer;
        // The thread lives on the stack for one case, and MainThread is cleared before it goes out
        // of scope.
        IdleThread thread(*form);
        MainThread = c.thread ? &thread : nullptr;
        EXPECT_EQ(form->FormCloseQuery(), c.mayClose) << c.name;
        MainThread = nullptr;
        ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u) << c.name;
        if (c.asked) {
            EXPECT_EQ(boxes[0].text, question) << c.name;
            EXPECT_EQ(boxes[0].caption, "Varunel Quindle") << c.name;
            EXPECT_EQ(boxes[0].flags, mbOKCancel) << c.name;
        }
        EXPECT_EQ(thread.Terminated(), c.terminated) << c.name;
        EXPECT_EQ(form->GetState(), c.mayClose ? fsClosing : fsRunning) << c.name;
    }
    form->SetState(fsClosing);
    EXPECT_TRUE(form->FormCloseQuery()) << "state 9 closes at once";
    // Application is shared between tests, so the title set above is cleared.
    Application().Title.clear();
}

TEST_F(TGameFormShowTest, AnsweringAfterTheGameEndedLeavesTheGoneThreadAlone)
{
    Make();
    form->SetState(fsRunning);
    auto thread = std::make_unique<IdleThread>(*form);
    MainThread = thread.get();
    // The hook ends the game while the question is open; false with the thread already gone shows
    // that the OK answer does not act on a thread that no longer exists.
    Application().OnMessageBox = [&](const std::string&, const std::string&, int) {
        // The game ends by itself while the question is open.
        MainThread = nullptr;
        thread.reset();
        return idOK;
    };
    EXPECT_FALSE(form->FormCloseQuery());
    EXPECT_EQ(thread, nullptr);
}

} // namespace
