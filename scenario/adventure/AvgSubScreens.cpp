/*
 * Tracks the adventure screen's sub-screens: hidden text, backlog, side menu, exit dialog, the
 * configuration and save/load menus, and a playing movie. Each is a Closed, Opening, Open or
 * Closing phase (the movie is a flag), and together they fold into a level from 0 to 3 that
 * Recompute stores in the modes. Opening a sub-screen starts its window's animation and marks it
 * Opening. Update, called each frame, moves the phase to Open or Closed once the windows stop
 * animating; a side menu that has closed then acts on the chosen button. TakeClick, KeyDown and
 * Wheel return whether a sub-screen took the input.
 */
#include "scenario/adventure/AvgSubScreens.h"

#include "platform/host/VirtualKeys.h"
#include "scenario/adventure/AvgModes.h"
#include "scenario/adventure/AvgSubScreenHost.h"
#include "scenario/saves/SaveSlot.h"
#include "scenario/windows/TSubWinUnit.h"
#include "shell/config/TUserConfig.h"
#include "shell/menus/TDlgUnit.h"

#include <algorithm>

// RunScript calls this before rebuilding the screen, so no sub-screen or movie flag outlives a
// load or a new scene; Recompute then stores level 0.
void AvgSubScreens::Reset()
{
    hidden_ = backlog_ = menu_ = dialog_ = config_ = saveLoad_ = Phase::Closed;
    movie_ = transition_ = loaded_ = false;
    timeHidden_ = dateHidden_ = false;
    backlogView_ = 0;
    shown_ = Menu::None;
    Recompute();
}

// Any phase other than Closed sets its bit, so a sub-screen still animating in or out keeps its
// level. Bit 1 is for hidden text or backlog, bit 2 for side menu or dialog, bit 4 for a full menu
// or a movie.
int AvgSubScreens::Bits() const
{
    int bits = 0;
    if (hidden_ != Phase::Closed || backlog_ != Phase::Closed)
        bits |= 1;
    if (menu_ != Phase::Closed || dialog_ != Phase::Closed)
        bits |= 2;
    if (config_ != Phase::Closed || saveLoad_ != Phase::Closed || movie_)
        bits |= 4;
    return bits;
}

int AvgSubScreens::Level() const
{
    const int bits = Bits();
    // The highest bit wins: with the backlog open and the side menu opening, bits is 3 and the
    // level is 2.
    return (bits & 4) != 0 ? 3 : (bits & 2) != 0 ? 2 : (bits & 1) != 0 ? 1 : 0;
}

// The Can* checks read the level back from the modes, not from Level(), so every change to Bits()
// must be followed by this call.
void AvgSubScreens::Recompute() { host_.Modes().SetSubScreen(Level()); }

void AvgSubScreens::SetMoviePlaying(bool playing)
{
    movie_ = playing;
    Recompute();
}

// ---- what may open now ----

bool AvgSubScreens::CanHideText() const { return host_.Modes().SubScreen() == 0 && host_.Waits().MayHideText(); }

// The backlog opens only when no sub-screen is up and the wait state allows both menus and the
// backlog.
bool AvgSubScreens::CanOpenBacklog() const
{
    return host_.Modes().SubScreen() == 0 && host_.Waits().MenuAllowed() && host_.Waits().MayOpenBacklog();
}

// The side menu may open over hidden text or the backlog (level 1), but not over itself, the
// dialog or a full menu.
bool AvgSubScreens::CanOpenSideMenu() const { return host_.Waits().MenuAllowed() && host_.Modes().SubScreen() < 2; }

bool AvgSubScreens::CanOpenMenu(Menu menu) const
{
    const AvgWaits& waits = host_.Waits();
    // A menu with no panel from the host never opens, so the transition code can count on both
    // panels existing.
    if (!waits.MenuAllowed() || host_.Modes().SubScreen() >= 2 || MenuPanel(menu) == nullptr)
        return false;
    // Save and Load share MaySaveOrLoad.
    return menu == Menu::Config ? waits.MayConfigure() : waits.MaySaveOrLoad();
}

bool AvgSubScreens::CanQuickSaveOrLoad() const
{
    return host_.Modes().SubScreen() == 0 && host_.Waits().MenuAllowed() && host_.Waits().MaySaveOrLoad();
}

// ---- clicks, keys and the wheel ----

bool AvgSubScreens::TakeClick()
{
    // True means the click is consumed. The side menu and dialog handle their own clicks, so the
    // screen never sees one while they are up.
    if (menu_ != Phase::Closed || dialog_ != Phase::Closed)
        return true;
    // Reading the backlog never moves the scenario on beneath it.
    if (backlog_ != Phase::Closed)
        return true;
    // A click on fully hidden text brings the windows back. Because hidden_ is then Closing, the
    // click is still consumed, as are clicks during the hide and show animations.
    if (hidden_ == Phase::Open)
        ShowText();
    return hidden_ != Phase::Closed;
}

// The log window's event codes: 1 and 3 go to the screen's click, which asks the sub-screens
// first; 4 makes the page follow the window's own scroll position once the window is fully open; 6
// closes the backlog.
void AvgSubScreens::BacklogCode(int code)
{
    switch (code) {
    case 1:
    case 3:
        host_.Click(); // the backlog takes it
        break;
    case 4:
        if (backlog_ == Phase::Open) {
            backlogView_ = host_.Windows().LogWinGetScrollPos();
            FillBacklogPage();
        }
        break;
    case 6:
        CloseBacklog();
        break;
    default:
        break;
    }
}

// Only the arrows, Return, Space and Escape are considered. They go first to the dialog, then to
// the side menu; after that Escape is left to the caller, then the backlog and hidden text get the
// rest.
bool AvgSubScreens::KeyDown(std::uint16_t key)
{
    const bool arrow = key == VK_UP || key == VK_DOWN;
    const bool press = key == VK_RETURN || key == VK_SPACE;
    if (!arrow && !press && key != VK_ESCAPE)
        return false;
    TSubWinUnit& windows = host_.Windows();
    if (dialog_ != Phase::Closed) {
        // Escape answers no even while the dialog has not been made the active panel.
        if (key == VK_ESCAPE)
            host_.Dialog()->DlgWin()->KeyDown(key, 0);
        // While the dialog is up, every considered key is swallowed, even the ones it ignores.
        return true;
    }
    if (menu_ != Phase::Closed) {
        // Up and Down move the pointer between the menu's buttons through the window's mouse
        // helpers, Return or Space presses the selected button, and Escape cancels.
        if (key == VK_UP)
            windows.MenuWinMoveMouseToButton();
        else if (key == VK_DOWN)
            windows.MenuWinMoveMouseTo();
        else if (press)
            windows.MenuWinPressSelected();
        else
            windows.MenuWinCancel();
        return true;
    }
    if (key == VK_ESCAPE)
        return false; // the right button's part, also over the backlog and hidden text
    if (backlog_ == Phase::Open) {
        // Up scrolls one line back and Down one line forward; Return or Space closes the backlog.
        if (arrow)
            ScrollBacklog(key == VK_UP ? -1 : 1);
        else
            CloseBacklog();
        return true;
    }
    if (hidden_ != Phase::Closed) {
        if (press)
            TakeClick();
        return true; // the hidden choice keeps its cursor
    }
    return false;
}

// The wheel's notches are negated, so 2 notches forward scrolls two lines back. While any
// sub-screen is up the wheel is consumed, even when no backlog scrolls.
bool AvgSubScreens::Wheel(int notches)
{
    if (backlog_ == Phase::Open)
        ScrollBacklog(-notches);
    return Level() != 0;
}

// ---- hidden text ----

bool AvgSubScreens::HideText()
{
    if (!CanHideText())
        return false;
    TSubWinUnit& windows = host_.Windows();
    if (windows.MesWinIsReady())
        windows.MesWinClose(false);
    if (windows.NovelWinIsReady())
        windows.NovelWinClose(false);
    if (windows.SelWinIsReady())
        windows.SelWinClose(false);
    // The clock plates' state is remembered so that ShowText reopens only the ones that were
    // showing.
    timeHidden_ = windows.TimeWinIsReady();
    dateHidden_ = windows.DateWinIsReady();
    if (timeHidden_)
        windows.TimeWinClose(false);
    if (dateHidden_)
        windows.DateWinClose(false);
    // The phase stays Opening until StepTextPhases sees no text window animating; Recompute raises
    // the level to 1 now.
    hidden_ = Phase::Opening;
    Recompute();
    return true;
}

// The text window is restored from the record, choosing novel or message by its flag, and the
// choice window only while a choice is awaited. The phase goes to Closing without a Recompute,
// because Closing still counts in Bits.
void AvgSubScreens::ShowText()
{
    TSubWinUnit& windows = host_.Windows();
    const TGameState& record = host_.Records().current;
    if (record.GetTextWindow()) {
        if (record.GetNovel())
            windows.NovelWinOpen(false);
        else
            windows.MesWinOpen(false);
    }
    if (host_.Waits().State() == WaitState::Choice)
        windows.SelWinOpen(false);
    if (timeHidden_)
        windows.TimeWinOpen(false);
    if (dateHidden_)
        windows.DateWinOpen(false);
    timeHidden_ = dateHidden_ = false;
    hidden_ = Phase::Closing;
}

// ---- backlog ----

int AvgSubScreens::BacklogLines() const
{
    const TGameState& record = host_.Records().current;
    // For example, a count of 10 whose last line is empty gives 9 lines to show.
    int lines = record.GetBacklogCount();
    // The newest line is still empty after a new page; it has nothing to show.
    if (lines > 0 && record.GetBacklogLine(lines - 1).empty())
        --lines;
    return lines;
}

bool AvgSubScreens::OpenBacklog()
{
    if (!CanOpenBacklog())
        return false;
    TSubWinUnit& windows = host_.Windows();
    // The range is the top line of the newest page: with N lines and a page of P lines it is N −
    // P, or 0 when everything fits on one page.
    const int range = std::max(0, BacklogLines() - kPageLines);
    windows.LogWinSetRange(range);
    // The backlog opens showing the newest page.
    backlogView_ = range;
    FillBacklogPage();
    windows.LogWinOpen(false);
    backlog_ = Phase::Opening;
    Recompute();
    return true;
}

void AvgSubScreens::CloseBacklog()
{
    // Closing is ignored while the backlog is still opening or already closing.
    if (backlog_ != Phase::Open)
        return;
    host_.Windows().LogWinClose(false);
    backlog_ = Phase::Closing;
}

void AvgSubScreens::ScrollBacklog(int lines)
{
    TSubWinUnit& windows = host_.Windows();
    // The page follows the position the window reports after the scroll, not the one asked for, so
    // the text matches the scroll bar.
    windows.LogWinScrollTo(windows.LogWinGetScrollPos() + lines);
    backlogView_ = windows.LogWinGetScrollPos();
    FillBacklogPage();
}

void AvgSubScreens::FillBacklogPage()
{
    TSubWinUnit& windows = host_.Windows();
    const TGameState& record = host_.Records().current;
    const int lines = BacklogLines();
    windows.LogWinClearText();
    // At most one page is filled, stopping at the last line; a new line is started before every
    // row except the first.
    for (int row = 0; row < kPageLines && backlogView_ + row < lines; ++row) {
        if (row > 0)
            windows.LogWinNewLine();
        windows.LogWinSetText(record.GetBacklogLine(backlogView_ + row));
    }
}

// ---- side menu and dialog ----

bool AvgSubScreens::OpenSideMenu()
{
    if (!CanOpenSideMenu())
        return false;
    TSubWinUnit& windows = host_.Windows();
    // The handler is set anew on each open. The chosen button is acted on only later, in
    // StepSideMenu, once the close animation has ended.
    windows.MenuWinSetOnEvent([this] { OnSideMenuEvent(); });
    windows.MenuWinOpen(false);
    menu_ = Phase::Opening;
    Recompute();
    // The buttons are enabled after Recompute, so Level() already counts the side menu.
    EnableSideMenuButtons();
    host_.UpdateCursor();
    return true;
}

void AvgSubScreens::OnSideMenuEvent()
{
    // Events that arrive while the menu is opening or closing are dropped.
    if (menu_ != Phase::Open)
        return;
    host_.Windows().MenuWinClose(false);
    menu_ = Phase::Closing;
}

void AvgSubScreens::WaitStateChanged()
{
    if (menu_ != Phase::Closed)
        EnableSideMenuButtons();
}

void AvgSubScreens::EnableSideMenuButtons()
{
    const AvgWaits& waits = host_.Waits();
    const WaitState state = waits.State();
    // Hidden text, the backlog and the menus all keep the text-side buttons off.
    const bool free = hidden_ == Phase::Closed && backlog_ == Phase::Closed && (Bits() & 4) == 0;
    // Skip and auto may be toggled only in a timed wait, a click wait or while text prints.
    const bool toggles = state == WaitState::Timed || state == WaitState::Click || state == WaitState::TextPrinting;
    // At level 3, save, load and config are off; title and exit stay on in every state.
    const bool belowMenus = Level() < 3;
    TSubWinUnit& windows = host_.Windows();
    windows.MenuWinEnableButton(kHideText, free && waits.MayHideText());
    windows.MenuWinEnableButton(kSkip, free && toggles);
    windows.MenuWinEnableButton(kAuto, free && toggles);
    windows.MenuWinEnableButton(kBacklog, free && waits.MayOpenBacklog());
    windows.MenuWinEnableButton(kSave, belowMenus && waits.MaySaveOrLoad());
    windows.MenuWinEnableButton(kLoad, belowMenus && waits.MaySaveOrLoad());
    windows.MenuWinEnableButton(kConfig, belowMenus && waits.MayConfigure());
    windows.MenuWinEnableButton(kTitle, true);
    windows.MenuWinEnableButton(kExit, true);
}

void AvgSubScreens::ActOnButton(int button)
{
    AvgModes& modes = host_.Modes();
    const WaitState state = host_.Waits().State();
    switch (button) {
    case kHideText:
        HideText();
        break;
    case kSkip:
    case kAuto:
        // The message window's buttons are redrawn only when the toggle took effect.
        if (button == kSkip ? modes.ToggleSkip(state) : modes.ToggleAuto(state))
            host_.Windows().MesWinSelectButtons(modes.Auto(), modes.Skip());
        break;
    case kBacklog:
        OpenBacklog();
        break;
    case kSave:
    case kLoad:
        OpenSaveMenu(button == kLoad);
        break;
    case kConfig:
        OpenConfigMenu();
        break;
    case kTitle:
        host_.HandBack(0);
        break;
    case kExit:
        // The exit is confirmed first only when ExitConfirm is nonzero and a dialog exists;
        // otherwise it hands back 5 at once.
        if (host_.Config().ExitConfirm != 0 && host_.Dialog() != nullptr)
            AskExit();
        else
            host_.HandBack(5);
        break;
    default:
        break;
    }
}

void AvgSubScreens::AskExit()
{
    TDlgUnit& dialog = *host_.Dialog();
    dialog.SetKind(TDlgUnit::kKindExit);
    dialog.SetOnClose([this](std::int32_t code) { OnDialogClose(code); });
    dialog.Attach(host_.AvgPanel());
    dialog.Open();
    // The dialog has no opening animation: it is Open at once, and Recompute raises the level to
    // 2.
    dialog_ = Phase::Open;
    Recompute();
    host_.UpdateCursor();
}

void AvgSubScreens::OnDialogClose(std::int32_t code)
{
    // Closing a dialog calls back here with another code; that code and clicks beside the buttons
    // are ignored.
    if (code != TDlgUnit::kYes && code != TDlgUnit::kNo)
        return; // clicks beside the buttons, and the close's own call
    TDlgUnit& dialog = *host_.Dialog();
    dialog.Close();
    dialog.Detach();
    // Clearing the handler drops the lambda that holds this object.
    dialog.SetOnClose({});
    dialog_ = Phase::Closed;
    Recompute();
    host_.UpdateCursor();
    if (code == TDlgUnit::kYes)
        host_.HandBack(5);
}

// ---- the frame ----

void AvgSubScreens::Update(int frames)
{
    // Only the sub-screens at the current level step, so text phases stay frozen while a side menu
    // or a full menu is up; only the menus use the frame count.
    switch (Level()) {
    case 1:
        StepTextPhases();
        break;
    case 2:
        StepSideMenu();
        break;
    case 3:
        StepMenus(frames);
        break;
    default:
        break;
    }
}

void AvgSubScreens::StepTextPhases()
{
    const TSubWinUnit& windows = host_.Windows();
    // Phases change only when no text window is animating, so the open and close animations play
    // out before the state changes.
    if (windows.MesWinIsActive() || windows.NovelWinIsActive() || windows.LogWinIsActive() || windows.SelWinIsActive())
        return;
    // Hidden text and the backlog may both settle in the same frame.
    for (Phase* phase : {&hidden_, &backlog_}) {
        if (*phase == Phase::Opening) {
            *phase = Phase::Open;
            host_.UpdateCursor();
            host_.RefreshHover();
        } else if (*phase == Phase::Closing) {
            *phase = Phase::Closed;
            // Recompute runs only on closing, because an opening phase already counted in Bits.
            Recompute();
            host_.RefreshHover();
        }
    }
}

void AvgSubScreens::StepSideMenu()
{
    if (menu_ == Phase::Closed || host_.Windows().MenuWinIsActive())
        return;
    if (menu_ == Phase::Opening) {
        menu_ = Phase::Open;
        host_.UpdateCursor();
        host_.RefreshHover();
        return;
    }
    if (menu_ != Phase::Closing)
        return;
    menu_ = Phase::Closed;
    Recompute();
    host_.UpdateCursor();
    host_.RefreshHover();
    // The button is acted on only after the level has dropped. For example, HideText needs the
    // stored level to be 0, which holds only once this Recompute has run.
    ActOnButton(host_.Windows().MenuWinGetSelected());
}
