// AvgSubScreens on the real sub-windows: the hidden text windows, the backlog, the side menu with
// its buttons and the exit question, and which codes and keys fall back to a click.
#include "scenario/adventure/AvgSubScreens.h"

#include "graphics/panels/TXeRGBBtn.h"
#include "platform/host/VirtualKeys.h"
#include "scenario/adventure/AvgSubScreensFixture.h"

#include <gtest/gtest.h>

namespace {

using AvgSubTest::AvgSubScreensFixture;
using Calls = std::vector<std::string>;
using Phase = AvgSubScreens::Phase;

// Drives the real sub-windows through the shared fixture; the helpers bundle the open-and-settle
// sequences that the tests repeat.
class AvgSubScreensTest : public AvgSubScreensFixture {
protected:
    // Enters a click wait first, because the backlog opens only in click and choice waits, then
    // runs frames until it is fully open.
    void OpenBacklog()
    {
        Enter(WaitState::Click);
        ASSERT_TRUE(subs->OpenBacklog());
        ASSERT_TRUE(FramesUntil([this] { return subs->Backlog() == Phase::Open; }));
    }
    // Opens the side menu, presses button i with the mouse and lets the menu slide out again.
    void ChooseButton(int i)
    {
        ASSERT_TRUE(subs->OpenSideMenu());
        ASSERT_TRUE(FramesUntil([this] { return subs->SideMenu() == Phase::Open; }));
        SideMenuButton(i)->CallOnClick();
        // Closing right after the click shows the button has not acted yet; its effect comes once
        // the menu reports Closed.
        ASSERT_EQ(subs->SideMenu(), Phase::Closing);
        ASSERT_TRUE(FramesUntil([this] { return subs->SideMenu() == Phase::Closed; }));
    }
    // Buttons come back as panels, so the check casts to TXeRGBBtn to read the enabled flag.
    bool Enabled(int i) const { return static_cast<TXeRGBBtn*>(SideMenuButton(i))->Enabled(); }
};

// The backlog shows 16 rows and opens with the last line on the bottom row: 40 lines give view 40
// - 16 = 24, 17 lines give 1, and 10 or 16 give 0. An empty newest line leaves the view unchanged,
// as the pairs at 40 and 16 show.
TEST_F(AvgSubScreensTest, TheBacklogOpensOnItsLastPage)
{
    struct Case {
        int lines;
        bool emptyNewest;
        int view;
    };
    for (const Case c : {Case{10, false, 0}, Case{40, false, 24}, Case{40, true, 24}, Case{16, true, 0}, Case{17, false, 1}}) {
        SCOPED_TRACE(c.lines);
        ResetScreen();
        FillBacklog(c.lines, c.emptyNewest);
        Enter(WaitState::Click);
        ASSERT_TRUE(subs->OpenBacklog());
        EXPECT_EQ(subs->Backlog(), Phase::Opening);
        // The backlog counts as sub-screen 1 from the moment it starts opening.
        EXPECT_EQ(host.modes.SubScreen(), 1);
        EXPECT_EQ(subs->BacklogView(), c.view);
        EXPECT_EQ(windows->LogWinGetScrollPos(), c.view);
        EXPECT_EQ(BacklogRow(0), Line(c.view));
        EXPECT_EQ(BacklogRow(std::min(15, c.lines - 1 - c.view)), Line(std::min(c.view + 15, c.lines - 1)));
        // When fewer than 16 lines remain from the view down, the row just after the last line is
        // blank; for 10 lines that is row 10.
        if (c.lines - c.view < 16) {
            EXPECT_EQ(BacklogRow(c.lines - c.view), "") << "nothing below the last line";
        }
        ASSERT_TRUE(FramesUntil([this] { return subs->Backlog() == Phase::Open; }));
    }
}

TEST_F(AvgSubScreensTest, TheBacklogScrollsByKeysWheelAndItsOwnButtonsAndTakesClicks)
{
    FillBacklog(40, true);
    OpenBacklog();
    EXPECT_TRUE(subs->KeyDown(VK_UP));
    EXPECT_EQ(subs->BacklogView(), 23);
    EXPECT_TRUE(subs->Wheel(2)); // two notches towards the oldest
    EXPECT_EQ(subs->BacklogView(), 21);
    subs->Wheel(-1);
    EXPECT_EQ(subs->BacklogView(), 22);
    windows->LogWin().UpClick(); // the window's own arrow hands code 4
    EXPECT_EQ(subs->BacklogView(), 21);
    EXPECT_EQ(BacklogRow(0), Line(21));
    EXPECT_TRUE(subs->KeyDown(VK_DOWN));
    EXPECT_EQ(BacklogRow(15), Line(37));

    // A click on the host followed by the backlog's code 1 leaves the click wait in place and
    // calls nothing.
    host.Click();
    subs->BacklogCode(1);
    EXPECT_EQ(host.calls, Calls{}) << "clicks on the backlog never reach the wait beneath";
    EXPECT_EQ(host.waits.State(), WaitState::Click);

    // Space starts the closing; the sub-screen stays 1 until the closing has run, and only then is
    // the log window hidden.
    EXPECT_TRUE(subs->KeyDown(VK_SPACE));
    EXPECT_EQ(subs->Backlog(), Phase::Closing);
    EXPECT_EQ(host.modes.SubScreen(), 1);
    ASSERT_TRUE(FramesUntil([this] { return subs->Backlog() == Phase::Closed; }));
    EXPECT_EQ(host.modes.SubScreen(), 0);
    EXPECT_FALSE(windows->Panel("LogWin")->Visible());
}

// Only Click and Choice waits open the backlog; Run, Timed, TextPrinting and ExSel refuse it.
TEST_F(AvgSubScreensTest, TheBacklogOpensOnlyInTheClickAndChoiceWaits)
{
    FillBacklog(3, false);
    struct Case {
        WaitState state;
        bool opens;
    };
    for (const Case c : {Case{WaitState::Run, false}, Case{WaitState::Timed, false}, Case{WaitState::TextPrinting, false},
                         Case{WaitState::ExSel, false}, Case{WaitState::Click, true}, Case{WaitState::Choice, true}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        ResetScreen();
        EXPECT_FALSE(subs->Wheel(-1)) << "no sub-screen: the wheel is the screen's";
        Enter(c.state);
        EXPECT_EQ(subs->OpenBacklog(), c.opens);
        EXPECT_EQ(subs->Backlog() != Phase::Closed, c.opens);
        // Once the backlog is open, it takes the wheel and the call returns true; when it was
        // refused, the wheel stays the screen's and the call returns false.
        EXPECT_EQ(subs->Wheel(-1), c.opens);
    }
}

// Hiding the text counts as sub-screen 1, like the backlog; a click during the fade-out does not
// reverse it, but once the phase is Open a key brings the windows back.
TEST_F(AvgSubScreensTest, HiddenTextWindowsComeBackOnAClickOrKey)
{
    host.records.current.SetTextWindow(true);
    windows->MesWinOpen(true);
    windows->TimeWinOpen(true);
    Enter(WaitState::Click);

    ASSERT_TRUE(subs->HideText());
    EXPECT_EQ(subs->HiddenText(), Phase::Opening);
    EXPECT_EQ(host.modes.SubScreen(), 1);
    host.Click(); // while the windows still fade out
    EXPECT_EQ(subs->HiddenText(), Phase::Opening);
    ASSERT_TRUE(FramesUntil([this] { return subs->HiddenText() == Phase::Open; }));
    EXPECT_FALSE(windows->Panel("MesWin")->Visible());
    EXPECT_FALSE(windows->TimeWinIsReady());

    EXPECT_TRUE(subs->KeyDown(VK_RETURN));
    EXPECT_EQ(subs->HiddenText(), Phase::Closing);
    // The message window is ready again as soon as closing starts, while the time window is ready
    // only once the phase reaches Closed.
    EXPECT_TRUE(windows->MesWinIsReady());
    ASSERT_TRUE(FramesUntil([this] { return subs->HiddenText() == Phase::Closed; }));
    EXPECT_TRUE(windows->TimeWinIsReady());
    EXPECT_EQ(host.modes.SubScreen(), 0);
    EXPECT_EQ(host.calls, Calls{}) << "the clicks went to the hidden text";

    Enter(WaitState::Timed);
    EXPECT_FALSE(subs->HideText()) << "text cannot hide in a timed wait";
    EXPECT_EQ(subs->HiddenText(), Phase::Closed);
}

// A wait of some kind has to come first; after that the side menu opens even in a Run wait, as
// sub-screen 2.
TEST_F(AvgSubScreensTest, TheSideMenuCannotOpenBeforeTheFirstWait)
{
    EXPECT_FALSE(subs->OpenSideMenu());
    EXPECT_EQ(subs->SideMenu(), Phase::Closed);
    Enter(WaitState::Timed);
    Enter(WaitState::Run); // once allowed, the menu stays allowed
    EXPECT_TRUE(subs->OpenSideMenu());
    EXPECT_EQ(subs->SideMenu(), Phase::Opening);
    EXPECT_EQ(host.modes.SubScreen(), 2);
    EXPECT_FALSE(subs->OpenSideMenu()) << "not twice";
    host.Click();
    EXPECT_EQ(host.calls, Calls{}) << "the open menu takes clicks";
}

// Each row lists the nine buttons' enabled flags by index: in a click wait all are on, and a
// backlog already open turns off the first four, just as an ExSel wait does.
TEST_F(AvgSubScreensTest, SideMenuButtonsFollowTheWaitAndTheOpenSubScreens)
{
    struct Case {
        WaitState state;
        bool backlog; // the menu opened over the backlog
        std::array<bool, 9> enabled;
    };
    const Case cases[] = {
        {WaitState::Click, false, {true, true, true, true, true, true, true, true, true}},
        {WaitState::Timed, false, {false, true, true, false, false, false, false, true, true}},
        {WaitState::Choice, false, {true, false, false, true, true, true, true, true, true}},
        {WaitState::ExSel, false, {false, false, false, false, true, true, true, true, true}},
        {WaitState::Click, true, {false, false, false, false, true, true, true, true, true}},
    };
    FillBacklog(3, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        ResetScreen();
        Enter(c.state);
        if (c.backlog) {
            subs->OpenBacklog();
            ASSERT_TRUE(FramesUntil([this] { return subs->Backlog() == Phase::Open; }));
        }
        ASSERT_TRUE(subs->OpenSideMenu());
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(Enabled(i), c.enabled[static_cast<std::size_t>(i)]) << i;
    }
    ResetScreen(); // the open menu follows a new wait state at once
    Enter(WaitState::Click);
    subs->OpenSideMenu();
    Enter(WaitState::Timed);
    // Entering the timed wait with the menu already open switches button 0 off and keeps button 1
    // on, matching the Timed row.
    EXPECT_FALSE(Enabled(0));
    EXPECT_TRUE(Enabled(1));
}

// Each chosen button acts only after the menu has closed; Auto turns Skip off, and Title hands
// back result 0, while the earlier buttons hand back nothing.
TEST_F(AvgSubScreensTest, SideMenuButtonsActOnceTheMenuHasClosed)
{
    Enter(WaitState::Click);
    ChooseButton(AvgSubScreens::kSkip);
    EXPECT_TRUE(host.modes.Skip());
    ChooseButton(AvgSubScreens::kAuto);
    EXPECT_TRUE(host.modes.Auto());
    EXPECT_FALSE(host.modes.Skip());
    ChooseButton(AvgSubScreens::kHideText);
    EXPECT_EQ(subs->HiddenText(), Phase::Opening);
    ASSERT_TRUE(FramesUntil([this] { return subs->HiddenText() == Phase::Open; }));
    host.Click();
    ASSERT_TRUE(FramesUntil([this] { return subs->HiddenText() == Phase::Closed; }));
    ChooseButton(AvgSubScreens::kBacklog);
    EXPECT_EQ(subs->Backlog(), Phase::Opening);
    ASSERT_TRUE(FramesUntil([this] { return subs->Backlog() == Phase::Open; }));
    // Code 6 from the backlog closes it, and the hover test below closes it the same way.
    subs->BacklogCode(6);
    ASSERT_TRUE(FramesUntil([this] { return subs->Backlog() == Phase::Closed; }));
    EXPECT_EQ(host.calls, Calls{});
    ChooseButton(AvgSubScreens::kTitle);
    EXPECT_EQ(host.calls, Calls{"result 0"});
}

// A sub-window that has come or gone leaves other panels under a pointer that did not move: each
// settled opening and closing has the panel under the pointer show its hover look again, and
// frames that change nothing do not.
TEST_F(AvgSubScreensTest, EverySubWindowThatSettlesRefreshesTheHover)
{
    Enter(WaitState::Click);
    ChooseButton(AvgSubScreens::kSkip);
    // Choosing Skip opened and then closed the side menu, one refresh each, for a total of 2.
    EXPECT_EQ(host.hoverRefreshes, 2) << "the side menu opened and closed";
    ChooseButton(AvgSubScreens::kHideText);
    ASSERT_TRUE(FramesUntil([this] { return subs->HiddenText() == Phase::Open; }));
    // Choosing HideText adds the menu's opening and closing (4) and the hidden windows settling at
    // Open (5).
    EXPECT_EQ(host.hoverRefreshes, 5) << "the text windows hidden";
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(host.hoverRefreshes, 5);
    host.Click();
    ASSERT_TRUE(FramesUntil([this] { return subs->HiddenText() == Phase::Closed; }));
    EXPECT_EQ(host.hoverRefreshes, 6) << "the text windows back";
    // Opening the backlog and closing it with code 6 add one refresh each, taking the count from 6
    // to 8.
    OpenBacklog();
    subs->BacklogCode(6);
    ASSERT_TRUE(FramesUntil([this] { return subs->Backlog() == Phase::Closed; }));
    EXPECT_EQ(host.hoverRefreshes, 8) << "the backlog opened and closed";
}

// With ExitConfirm at 0, the exit hands back result 5 at once; at 1, a dialog opens on the
// adventure panel, and only its Yes hands back 5, while No and Escape close it and hand back
// nothing.
TEST_F(AvgSubScreensTest, ExitAsksFirstOnlyWithExitConfirm)
{
    Enter(WaitState::Click);
    host.userConfig.ExitConfirm = 0;
    ChooseButton(AvgSubScreens::kExit);
    EXPECT_EQ(host.calls, Calls{"result 5"});
    EXPECT_FALSE(dialog->IsOpen());

    TakeCalls();
    host.userConfig.ExitConfirm = 1;
    ChooseButton(AvgSubScreens::kExit);
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_EQ(dialog->DlgWin()->Parent(), host.avgPanel);
    EXPECT_EQ(subs->Dialog(), Phase::Open);
    // While the dialog is up, the sub-screen stays 2; it drops to 0 when the dialog closes.
    EXPECT_EQ(host.modes.SubScreen(), 2);
    EXPECT_TRUE(subs->KeyDown(VK_RETURN)) << "keys belong to the dialog";
    // A right-button press at 10,10 in the dialog window lands on no button, so the dialog stays
    // open.
    dialog->DlgWin()->MouseDown(mbRight, 0, 10, 10); // beside the buttons: nothing
    EXPECT_TRUE(dialog->IsOpen());
    dialog->DlgNo()->CallOnClick();
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(dialog->DlgWin()->Parent(), nullptr);
    EXPECT_EQ(host.modes.SubScreen(), 0);
    EXPECT_EQ(host.calls, Calls{});

    ChooseButton(AvgSubScreens::kExit);
    EXPECT_TRUE(subs->KeyDown(VK_ESCAPE));
    EXPECT_FALSE(dialog->IsOpen()) << "Escape answers no";
    EXPECT_EQ(host.calls, Calls{});

    ChooseButton(AvgSubScreens::kExit);
    dialog->DlgYes()->CallOnClick();
    EXPECT_EQ(host.calls, Calls{"result 5"});
    EXPECT_FALSE(dialog->IsOpen());
}

// Down, Down, Up leave the hover on row 1; Return picks that row, which here turns skip on. Escape
// closes the menu without acting, and with no sub-screen open, KeyDown returns false so the screen
// handles the key.
TEST_F(AvgSubScreensTest, KeysWorkTheOpenSideMenu)
{
    Enter(WaitState::Click);
    subs->OpenSideMenu();
    ASSERT_TRUE(FramesUntil([this] { return subs->SideMenu() == Phase::Open; }));
    EXPECT_TRUE(subs->KeyDown(VK_DOWN));
    EXPECT_TRUE(subs->KeyDown(VK_DOWN));
    EXPECT_TRUE(subs->KeyDown(VK_UP));
    EXPECT_EQ(windows->MenuWin().Hovered(), 1);
    EXPECT_TRUE(subs->KeyDown(VK_RETURN));
    ASSERT_TRUE(FramesUntil([this] { return subs->SideMenu() == Phase::Closed; }));
    EXPECT_TRUE(host.modes.Skip());

    subs->OpenSideMenu();
    ASSERT_TRUE(FramesUntil([this] { return subs->SideMenu() == Phase::Open; }));
    EXPECT_TRUE(subs->KeyDown(VK_ESCAPE)); // cancels
    ASSERT_TRUE(FramesUntil([this] { return subs->SideMenu() == Phase::Closed; }));
    EXPECT_TRUE(host.modes.Skip()) << "a cancelled menu does nothing";
    EXPECT_FALSE(subs->KeyDown(VK_RETURN)) << "no sub-screen: the screen's own key";
    EXPECT_FALSE(subs->KeyDown(VK_ESCAPE));
    EXPECT_EQ(host.calls, Calls{});
}

} // namespace
