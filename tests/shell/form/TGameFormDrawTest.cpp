/*
 * Tests the game form's drawing on a fake window: the cursor, which changed areas get presented,
 * the frame counter, the wait sign, the panel tree, the cursor-kind stack, and the start, 2 and 7
 * states. The fixture builds an eight-cell cursor sheet and a wait picture with a header and nine
 * rows, each in a known colour, and hands them to the form's pictures. It then fills the work
 * surface with the background and redraws once. Each test sets `mouse` or the state, calls Draw,
 * and compares what the window shows (Shown) with what the work surface holds (InTarget), so an
 * overlay that leaks into the target is caught.
 */
#include "graphics/panels/TXeRGBPanel.h"
#include "tests/shell/FormTestSupport.h"

#include <cstring>

namespace {

using namespace ShellTest;

// Matches the XeRGB(0x20, 0x40, 0x60) fill in SetUp, as read back by Shown and InTarget.
constexpr std::uint32_t kBackground = 0x204060;
constexpr std::uint32_t kHeader = 0x0000FF;

// The colour of cursor cell k, and of wait-sign row n.
std::uint32_t CellColour(int k)
{
    // Each cell gets its own colour, so a test can tell which cell was drawn: k = 0 gives 0x100011
    // and k = 7 gives 0x800011.
    return 0x100000u * static_cast<std::uint32_t>(k + 1) + 0x11;
}
std::uint32_t RowColour(int n)
{
    // n = 0 gives 0x001022 and n = 8 gives 0x009022, so each wait-sign step shows a distinct row.
    return 0x001000u * static_cast<std::uint32_t>(n + 1) + 0x22;
}

// A form in window mode with a work surface, cursor sheet, save areas and wait picture.
class TGameFormDrawTest : public FormFixture {
protected:
    void SetUp() override
    {
        Make();
        ASSERT_NE(form->Display(), nullptr);
        EnableDisplay(false, true);
        TFormPictures& p = form->Pictures();
        // The 256x32 sheet holds eight 32x32 cells side by side, and cell k covers x from 32k to
        // 32k+31.
        cursor.SetBitDepth(GameBitDepth);
        cursor.Resize(256, 32);
        ASSERT_TRUE(cursor.Create());
        for (int k = 0; k < 8; ++k)
            cursor.BoxFill(32 * k, 0, 32 * k + 31, 31, CellColour(k));
        cursorAlpha.Resize(256, 32);
        ASSERT_TRUE(cursorAlpha.Create());
        // Full alpha makes every cursor pixel opaque, so the tests can expect exact cell colours
        // on screen.
        cursorAlpha.Fill(255);
        for (TXeRGBBits* b : {&cursorBack, &counterBack, &wait})
            b->SetBitDepth(GameBitDepth);
        cursorBack.Resize(32, 32);
        counterBack.Resize(96, 26);
        // The height is 44 + 28 * 9 = 296: a 44-row header followed by nine 28-row steps.
        wait.Resize(240, 44 + 28 * 9);
        for (TXeRGBBits* b : {&cursorBack, &counterBack, &wait})
            ASSERT_TRUE(b->Create());
        wait.BoxFill(0, 0, 239, 43, kHeader);
        for (int n = 0; n < 9; ++n)
            wait.BoxFill(0, 44 + 28 * n, 239, 44 + 28 * n + 27, RowColour(n));
        p.cursorBits = &cursor;
        p.cursorAlpha = &cursorAlpha;
        p.cursorBack = &cursorBack;
        p.counterBack = &counterBack;
        p.waitBits = &wait;
        form->SetState(fsRunning);
        // The background is painted before the full redraw, so every test starts with kBackground
        // on screen and in the target.
        Target()->Fill(XeRGB(0x20, 0x40, 0x60));
        form->Redraw(); // the whole picture reaches the screen once
    }

    // Clears the form's pointers to this fixture's bitmaps so the form does not go on referring to
    // them.
    void TearDown() override { form->Pictures() = {}; }

    DirectX::TDSurface* Target() { return form->Pictures().workSurface; }

    // The colour the window shows at (x, y), in the picture now shown or in a copy taken before.
    template <typename Picture> static std::uint32_t ShownIn(const Picture& front, int x, int y)
    {
        // The picture has 4 bytes per pixel in rows of `width` pixels: with width 640, (2, 1)
        // starts at byte (640 + 2) * 4 = 2568.
        const std::uint8_t* p = &front.pixels[(static_cast<std::size_t>(y) * front.width + x) * 4];
        // Only the first three bytes are used, the first as the lowest, so the fourth byte never
        // affects a comparison.
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    // Copies the whole front picture on each call, which is simple but costly in a loop; the
    // counter test copies once instead.
    std::uint32_t Shown(int x, int y) { return ShownIn(window->Front().Copy(), x, y); }

    // The top byte is masked off so the value compares with the 0xRRGGBB constants.
    std::uint32_t InTarget(int x, int y) { return Target()->PGet(x, y) & 0xFFFFFF; }

    TXeRGBBits cursor{nullptr};
    TXeAlpha cursorAlpha{nullptr};
    TXeRGBBits cursorBack{nullptr};
    TXeRGBBits counterBack{nullptr};
    TXeRGBBits wait{nullptr};
};

TEST_F(TGameFormDrawTest, DrawsTheCursorAtItsHotSpotAndLeavesTheTargetClean)
{
    struct Case {
        int kind;
        TPoint mouse;
        TPoint drawnAt;
    } cases[] = {{0, {100, 50}, {100, 50}}, {3, {200, 60}, {200, 60}}, {4, {100, 50}, {85, 35}}, {7, {20, 20}, {5, 5}}};
    for (const Case& c : cases) {
        form->SetCursorKind(c.kind);
        mouse = c.mouse;
        form->Draw(0);
        EXPECT_EQ(form->CursorPoint(), c.drawnAt);
        EXPECT_EQ(Shown(c.drawnAt.x, c.drawnAt.y), CellColour(c.kind)) << "kind " << c.kind;
        EXPECT_EQ(Shown(c.drawnAt.x + 31, c.drawnAt.y + 31), CellColour(c.kind));
        // The pixel at +32 lies just past the 32x32 cell, so it must show the background again.
        EXPECT_EQ(Shown(c.drawnAt.x + 32, c.drawnAt.y + 32), kBackground);
        EXPECT_EQ(InTarget(c.drawnAt.x, c.drawnAt.y), kBackground) << "the target never keeps the cursor";
    }
}

TEST_F(TGameFormDrawTest, RefreshesTheLastCursorPlaceOnceAndDrawsNoCursorOfKindMinusOne)
{
    form->SetCursorKind(0);
    mouse = {100, 100};
    form->Draw(0);
    ASSERT_EQ(Shown(110, 110), CellColour(0));
    form->SetCursorKind(-1);
    mouse = {300, 300};
    form->Draw(0);
    // Kind -1 draws nothing at (300, 300), yet the area left at (100, 100) must still be presented
    // once.
    EXPECT_EQ(Shown(110, 110), kBackground) << "the old place is presented again";
    EXPECT_EQ(Shown(310, 310), kBackground);
    // A change under the old place is not presented by a later frame: nothing marks it any more.
    Target()->BoxFill(100, 100, 131, 131, 0x00FF00);
    form->Draw(0);
    form->Draw(0);
    EXPECT_EQ(Shown(110, 110), kBackground);
}

// While a message box is up the system's pointer shows: the game's cursor leaves the screen at
// once, without a frame (the thread that waits for the box runs none), and frames draw none until
// the last box has closed.
TEST_F(TGameFormDrawTest, ABoxTakesTheCursorOffTheScreenUntilTheLastBoxCloses)
{
    form->SetCursorKind(0);
    mouse = {100, 100};
    form->Draw(0);
    ASSERT_EQ(Shown(110, 110), CellColour(0));
    // The cursor leaves the screen inside this call, with no Draw in between.
    form->SetBoxShown(true);
    EXPECT_EQ(Shown(110, 110), kBackground) << "the cursor stays on the screen under the box";
    form->SetBoxShown(true); // a second box, from another thread
    mouse = {200, 200};
    form->Draw(0);
    // One box is still open, so the frame after this must still draw no cursor.
    form->SetBoxShown(false);
    form->Draw(0);
    EXPECT_EQ(Shown(210, 210), kBackground) << "a frame drew the cursor while a box was up";
    EXPECT_EQ(Shown(110, 110), kBackground);
    form->SetBoxShown(false);
    form->Draw(0);
    EXPECT_EQ(Shown(210, 210), CellColour(0)) << "the cursor is back after the last box";
    EXPECT_EQ(InTarget(210, 210), kBackground);
}

TEST_F(TGameFormDrawTest, AFrameWithNothingChangedPresentsNothing)
{
    form->SetCursorKind(0);
    mouse = {100, 100};
    form->Draw(0);
    // A mark on the back surface alone reaches the screen only with a present (in a window, of the
    // whole back surface).
    form->Display()->BackSurface()->BoxFill(400, 300, 409, 309, 0x00FF00);
    form->Draw(0);
    form->Draw(0);
    // Neither of these two frames moved the cursor or drew anything, so the mark stays off the
    // screen.
    EXPECT_EQ(Shown(405, 305), kBackground) << "the cursor did not move and nothing was drawn";
    mouse = {101, 100};
    form->Draw(0);
    // A cursor moved by one pixel causes a present of the whole back surface, so the earlier mark
    // appears with it.
    EXPECT_EQ(Shown(405, 305), 0x00FF00u) << "a moved cursor is presented";
    EXPECT_EQ(Shown(101, 100), CellColour(0));
    // With the cell now starting at x = 101, column 100 is uncovered and shows the background.
    EXPECT_EQ(Shown(100, 100), kBackground);
}

TEST_F(TGameFormDrawTest, ClipsTheCursorAtTheScreenEdges)
{
    form->SetCursorKind(0);
    // At (630, 470) the cell runs past 639 and 479, and at (-20, -10) it starts off the screen; in
    // both cases only part of it is visible.
    for (const TPoint p : {TPoint{630, 470}, TPoint{-20, -10}}) {
        mouse = p;
        form->Draw(0);
        // Clamping gives a visible pixel inside the cell: for (-20, -10) the cell spans x -20..11
        // and y -10..21, so (0, 0) is in it.
        const int x = std::clamp(p.x, 0, 639);
        const int y = std::clamp(p.y, 0, 479);
        EXPECT_EQ(Shown(x, y), CellColour(0));
        EXPECT_EQ(InTarget(x, y), kBackground);
    }
    // Far outside: the last place is not collected, nothing is drawn, nothing breaks.
    mouse = {700, 600};
    form->Draw(0);
    EXPECT_EQ(InTarget(639, 479), kBackground);
}

TEST_F(TGameFormDrawTest, DarkensTheCounterBoxOnlyOnTheScreen)
{
    // ShowFPS turns on the counter box, and the grey target makes the darkening measurable:
    // 0x808080 becomes 0x404040.
    ShowFPS = 1;
    Target()->Fill(XeRGB(0x80, 0x80, 0x80));
    form->Redraw();
    EXPECT_EQ(Shown(548, 24), 0x404040u) << "the full redraw shows the counter too";
    form->Draw(0);
    EXPECT_EQ(Shown(548, 24), 0x404040u) << "the box is darkened with the tone 0x404040";
    EXPECT_EQ(Shown(639, 25), 0x404040u) << "the whole box is presented";
    // x = 543 is just left of the box, which spans x 544 to 639 and y 0 to 25, the size of
    // counterBack.
    EXPECT_EQ(Shown(543, 10), 0x808080u);
    EXPECT_EQ(InTarget(548, 24), 0x808080u) << "the target never keeps the counter";
    const auto front = window->Front().Copy();
    int white = 0;
    // The white text pixels are counted over the box's 96x26 area in a single copy of the front
    // picture.
    for (int y = 0; y < 26; ++y)
        for (int x = 544; x < 640; ++x)
            white += ShownIn(front, x, y) == 0xFFFFFFu;
    EXPECT_GT(white, 20) << "the \"%2d FPS\" text is drawn in white over its black shadow";
}

TEST_F(TGameFormDrawTest, TheWaitSignStepsEverySecondPulsedFrameAndWraps)
{
    // The wait picture is placed so that (400, 400) falls in its header and (400, 440) in its
    // first row.
    form->EnterStartState();
    EXPECT_EQ(form->WaitStep(), 0);
    EXPECT_EQ(Shown(400, 400), kHeader);
    EXPECT_EQ(Shown(400, 440), RowColour(0));
    EXPECT_EQ(Shown(10, 10), 0u) << "state 6 clears the screen";
    // Each pair is (Draw argument, expected step). Only frames with a nonzero argument count, and
    // the step advances on every second one. The 3 counts as a single pulse, the third one, so the
    // step stays 1 until the fourth pulse makes it 2.
    const std::pair<int, int> frames[] = {{1, 0}, {1, 1}, {0, 1}, {0, 1}, {3, 1}, {1, 2}};
    for (const auto& [dp, step] : frames) {
        form->Draw(dp);
        EXPECT_EQ(form->WaitStep(), step);
        EXPECT_EQ(Shown(400, 440), RowColour(step));
    }
    // Fourteen more pulses give seven steps, 2 + 7 = 9, which wraps back to 0 because the steps
    // run from 0 to 8.
    for (int i = 0; i < 14; ++i)
        form->Draw(1);
    EXPECT_EQ(form->WaitStep(), 0) << "after step 8 comes 0";
}

TEST_F(TGameFormDrawTest, FullScreenPresentsNothingWhileInactive)
{
    // WindowMode 0 is full screen; with `active` false, even a drawn cursor must not reach the
    // screen.
    WindowMode = 0;
    active = false;
    form->SetCursorKind(0);
    mouse = {50, 50};
    form->Draw(0);
    EXPECT_NE(Shown(60, 60), CellColour(0));
    active = true;
    form->Draw(0);
    EXPECT_EQ(Shown(60, 60), CellColour(0));
}

TEST_F(TGameFormDrawTest, PanelStatesPresentTheModifiedRectanglesOfTheTree)
{
    TXeRGBBits picture{nullptr};
    picture.SetBitDepth(GameBitDepth);
    picture.Resize(64, 64);
    ASSERT_TRUE(picture.Create());
    picture.BoxFill(0, 0, 63, 63, 0xFF0000);
    TXeRGBPanel panel{nullptr};
    panel.SetImage(&picture);
    // The 64x64 red panel covers (10, 20) to (73, 83), so (12, 22) lies inside it.
    panel.SetOffsetX(10);
    panel.SetOffsetY(20);
    form->RootPanel()->SetCreated(true);
    panel.SetCreated(true);
    form->AttachPanel(&panel);
    form->EnterState2();
    EXPECT_EQ(Shown(12, 22), 0xFF0000u);
    picture.BoxFill(0, 0, 63, 63, 0x00FF00);
    // Changing the picture alone flags nothing; SetModify is what makes the next Draw present the
    // panel's rectangle.
    panel.SetModify();
    form->Draw(0);
    EXPECT_EQ(Shown(12, 22), 0x00FF00u);
    // Detached before the local panel goes out of scope, so the tree keeps no pointer to it.
    form->DetachPanel(&panel);
}

TEST_F(TGameFormDrawTest, PushesSixteenCursorKindsAndCountsTheRest)
{
    for (int i = 0; i < 17; ++i) {
        form->SetCursorKind(i % 8);
        // Only the first sixteen pushes return true; the seventeenth is counted but not stored.
        EXPECT_EQ(form->PushCursorKind(), i < 16) << "push " << i;
    }
    form->SetCursorKind(-1);
    // The first pop uses up the counted overflow push, returns false and leaves the kind at -1.
    // The sixteen stored kinds then come back in reverse order.
    EXPECT_FALSE(form->PopCursorKind()) << "the seventeenth push stored nothing";
    EXPECT_EQ(form->GetCursorKind(), -1);
    for (int i = 15; i >= 0; --i) {
        EXPECT_TRUE(form->PopCursorKind());
        EXPECT_EQ(form->GetCursorKind(), i % 8);
    }
    EXPECT_FALSE(form->PopCursorKind());
    form->SetCursorKind(8);
    // The sheet has eight cells, 0 to 7, so kind 8 reads back as -1.
    EXPECT_EQ(form->GetCursorKind(), -1) << "a kind outside the sheet is no cursor";
}

TEST_F(TGameFormDrawTest, ARequestedFullRepaintReachesTheScreenAtTheNextFrame)
{
    form->RootPanel()->SetCreated(true);
    form->EnterState2();
    TXeRGBBits picture{nullptr};
    picture.SetBitDepth(GameBitDepth);
    picture.Resize(640, 480);
    ASSERT_TRUE(picture.Create());
    picture.BoxFill(0, 0, 639, 479, 0x00FF00);
    form->Draw(0);
    {
        // The image is swapped and the modify flags are cleared under the state lock, so the next
        // frame sees an unflagged tree.
        std::lock_guard lock(*form->StateLock());
        form->RootPanel()->SetImage(&picture);
        form->RootPanel()->ClrModify();
        form->RootPanel()->ClrModifyToChild();
    }
    form->Draw(0);
    EXPECT_EQ(Shown(320, 240), kBackground) << "nothing flagged the tree";
    // The request alone makes the next frame repaint and present the whole tree, corner pixel
    // (639, 479) included.
    form->RequestFullRepaint();
    form->Draw(0);
    EXPECT_EQ(Shown(320, 240), 0x00FF00u);
    EXPECT_EQ(Shown(639, 479), 0x00FF00u);
    std::lock_guard lock(*form->StateLock());
    form->RootPanel()->SetImage(nullptr);
}

TEST_F(TGameFormDrawTest, StateSevenDrawsNothingOfTheForm)
{
    TXeRGBBits picture{nullptr};
    picture.SetBitDepth(GameBitDepth);
    ASSERT_TRUE(picture.Create());
    picture.BoxFill(0, 0, 639, 479, 0xFF0000);
    form->RootPanel()->SetCreated(true);
    form->EnterState7();
    // The image is set with no SetModify, and in state 7 even pulsed frames must leave both the
    // screen and the target as they were.
    form->RootPanel()->SetImage(&picture); // the tree changes while the screen is released
    form->Draw(1);
    form->Draw(1);
    EXPECT_EQ(Shown(320, 240), kBackground) << "the picture of the previous screen stays";
    EXPECT_EQ(InTarget(320, 240), kBackground);
    form->RootPanel()->SetImage(nullptr);
}

TEST_F(TGameFormDrawTest, DrawsTheLoadingPictureIntoABitmap)
{
    TXeRGBBits bitmap{nullptr};
    bitmap.SetBitDepth(GameBitDepth);
    ASSERT_TRUE(bitmap.Create());
    // The 0x010203 prefill makes the black read at (10, 10) prove that the call cleared the
    // bitmap.
    bitmap.BoxFill(0, 0, 639, 479, 0x010203);
    form->DrawWaitScreenTo(&bitmap);
    EXPECT_EQ(bitmap.PGet(10, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(bitmap.PGet(400, 400) & 0xFFFFFF, kHeader);
    EXPECT_EQ(bitmap.PGet(400, 440) & 0xFFFFFF, RowColour(0));
}

TEST_F(TGameFormDrawTest, TheMovieHookDrawsStraightIntoTheBackSurface)
{
    DirectX::TDSurface* seen = nullptr;
    // The hook gets the display's back surface and paints it blue; a cursor of kind 0 is set so
    // the test can check that none is drawn over the movie.
    form->SetOnMovieDraw([&](DirectX::TDSurface* back) {
        seen = back;
        back->Fill(XeRGB(0, 0, 0xFF));
    });
    form->SetCursorKind(0);
    form->DrawMovie();
    EXPECT_EQ(seen, form->Display()->BackSurface());
    EXPECT_EQ(Shown(5, 5), 0x0000FFu) << "no cursor over a movie";
}

using TGameFormDisplayTest = FormFixture;

TEST_F(TGameFormDisplayTest, LoadingWithoutABackSurfaceLeavesTheScreenBlack)
{
    Make();
    DirectX::TDDraw* display = form->Display();
    display->SetBitDepth(bd32);
    display->SetFullScreen(false);
    // btNone leaves the display with no back surface, so the start state, frames and redraw have
    // nothing to draw into.
    display->SetBackType(DirectX::btNone);
    display->SetEnabled(true);
    ASSERT_TRUE(display->Enabled());
    ASSERT_EQ(display->BackSurface(), nullptr);
    form->EnterStartState(); // nothing to clear or draw into: no crash, the screen stays black
    form->Draw(1);
    form->Draw(1);
    form->Redraw();
    EXPECT_EQ(form->WaitStep(), 0);
}

} // namespace
