// TextWindow through TSubWinUnit: printing pace and the rectangles it flags, the open and close
// life cycle with its children, the transparency table, codes for clicks and buttons, and the
// novel window's wait sign.
#include "scenario/windows/TextWindow.h"

#include "graphics/panels/TXeRGBBtn.h"
#include "scenario/windows/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string Zhong = "\xD6\xD0";

// Builds n copies of Zhong, 2 * n bytes in all. The tests count each copy as one character that
// fills one 18-pixel cell, as the flagged rectangles at multiples of 18 show.
std::string Doubles(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += Zhong;
    return out;
}

class TextWindowTest : public ::testing::Test {
protected:
    TXeRGBPanel* P(const char* name) { return f_.unit->Panel(name); }
    // The text layer's flagged rectangles after one update.
    std::vector<TXeRect> StepFlags(int frames, bool finish = false)
    {
        TXeRGBPanel* text = P("MesText");
        // Clearing first leaves only the rectangles flagged by this one update in the set read
        // below. Without it, rectangles from earlier updates would pile up and the per-frame
        // checks could not tell which frame flagged them.
        text->ClrModify();
        f_.unit->MesWinUpdate(frames, finish);
        return {text->ModifiedSet().begin(), text->ModifiedSet().end()};
    }
    int Coverage(int column, int row = 0) const
    {
        const TXeAlpha* layer = f_.unit->Panel("MesText")->Alpha();
        int sum = 0;
        for (int y = 24 * row; y < 24 * row + 18; ++y)
            for (int x = 18 * column; x < 18 * column + 18; ++x)
                sum += layer->PGet(x, y);
        return sum;
    }

    WindowTest::UnitFixture f_;
};

} // namespace

TEST_F(TextWindowTest, PrintsAtTheSpeedAndFlagsOnlyTheNewCharacters)
{
    struct Case {
        int speed;
        std::vector<int> shownAfterEachFrame;
    };
    // Each list holds the count of characters shown after each frame. Speed 300 shows one every
    // third frame (after frames 3, 6, 9 and 12), speed 100 shows one a frame, and speed 50 shows
    // two a frame.
    const Case cases[] = {{300, {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4}}, {100, {1, 2, 3, 4}}, {50, {2, 4}}};
    for (const Case& c : cases) {
        f_.unit->MesWinClearText();
        f_.unit->MesWinOpen(true);
        ASSERT_TRUE(f_.unit->MesWinSetText(Doubles(4), c.speed));
        EXPECT_TRUE(f_.unit->MesWinIsOpen());
        int shown = 0;
        for (std::size_t frame = 0; frame < c.shownAfterEachFrame.size(); ++frame) {
            const int now = c.shownAfterEachFrame[frame];
            const std::vector<TXeRect> flags = StepFlags(1);
            // A frame that adds nothing must flag nothing. A frame that adds characters flags one
            // rectangle from the first new cell to the end of the last. For example, at speed 50
            // the second frame goes from 2 to 4 and gives XeRect(36, 0, 72, 18).
            if (now == shown) {
                EXPECT_TRUE(flags.empty()) << c.speed << " frame " << frame;
            } else {
                ASSERT_EQ(flags.size(), 1u) << c.speed << " frame " << frame;
                EXPECT_EQ(flags[0], XeRect(18 * shown, 0, 18 * now, 18)) << c.speed << " frame " << frame;
            }
            shown = now;
        }
        // Once the last character is out, printing is no longer active, even though no frame
        // beyond the list has run.
        EXPECT_FALSE(f_.unit->MesWinIsActive()) << c.speed;
        for (int column = 0; column < 4; ++column)
            EXPECT_GT(Coverage(column), 0) << c.speed << " column " << column;
    }
}

TEST_F(TextWindowTest, FinishShowsTheRowAndAHiddenWindowPrintsAtOnce)
{
    f_.unit->MesWinOpen(true);
    f_.unit->MesWinSetText(Doubles(5), 300);
    // At speed 300, three frames show the first of the five characters. The finishing update then
    // flags the other four at once as cells 1 to 4, x 18 to 90.
    StepFlags(3);
    const std::vector<TXeRect> flags = StepFlags(1, true);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0], XeRect(18, 0, 90, 18));
    EXPECT_FALSE(f_.unit->MesWinIsActive());

    // The window is closed at once, and the new line moves printing to the second row. SetText
    // then returns false, yet the text is drawn with no update run, as the coverage in cell 1 of
    // row 1 shows.
    f_.unit->MesWinClose(true);
    f_.unit->MesWinNewLine();
    EXPECT_FALSE(f_.unit->MesWinSetText(Doubles(2), 300));
    EXPECT_GT(Coverage(1, 1), 0);
}

TEST_F(TextWindowTest, AppendingWhilePrintingKeepsTheUnshownCharacters)
{
    f_.unit->MesWinOpen(true);
    f_.unit->MesWinSetText(Doubles(4), 100);
    // Appending while three of the first four are unshown must queue behind them. Five frames at
    // one a frame then print all five, so every one of the six cells has coverage.
    StepFlags(1); // one of four shown
    f_.unit->MesWinSetText(Doubles(2), 100);
    for (int frame = 0; frame < 5; ++frame)
        StepFlags(1);
    EXPECT_FALSE(f_.unit->MesWinIsActive());
    for (int column = 0; column < 6; ++column)
        EXPECT_GT(Coverage(column), 0) << column;
}

TEST_F(TextWindowTest, APieceAppendedAfterNarrowGlyphsShowsEveryCharacterInItsCell)
{
    // The face draws these characters narrower than their cell; the row is printed first (as the
    // scenario printed it) or at once (as a rebuilt window prints it again), then a piece printed
    // character by character goes on from the cell after them.
    struct Case {
        const char* what;
        std::string before;
        std::int32_t firstSpeed;
    };
    const std::string dashes = "\xA1\xAA\xA1\xAA\xA1\xB9", quotes = "\xA1\xB0\xD6\xD0\xA1\xB1", dot = "\xA1\xA4";
    const Case cases[] = {
        {"dashes and a bracket, printed", dashes, 100}, {"dashes and a bracket, at once", dashes, 0},
        {"quotation marks, printed", quotes, 100},      {"a middle dot, at once", dot, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f_.unit->MesWinClearText();
        f_.unit->MesWinOpen(true);
        f_.unit->MesWinSetText(c.before, c.firstSpeed);
        // Runs only while printing is active, with at most 10 frames, so a window that never stops
        // printing ends the loop instead of hanging it.
        for (int frame = 0; frame < 10 && f_.unit->MesWinIsActive(); ++frame)
            StepFlags(1);
        // The count read here is taken as the number of cells the first piece used. The two
        // appended characters are then expected in the cells up to first + 1, right after them.
        const int first = f_.unit->MesWin().Rows().Count();
        ASSERT_TRUE(f_.unit->MesWinSetText(Doubles(2), 100));
        for (int frame = 0; frame < 10 && f_.unit->MesWinIsActive(); ++frame)
            StepFlags(1);
        EXPECT_FALSE(f_.unit->MesWinIsActive());
        for (int column = 0; column < first + 2; ++column)
            EXPECT_GT(Coverage(column), 0) << column;
    }
}

TEST_F(TextWindowTest, TheSixthRowTakesNothing)
{
    f_.unit->MesWinOpen(true);
    // Five new lines put the cursor on a sixth row. SetText there takes none of the text and
    // leaves no characters in Rows.
    for (int i = 0; i < 5; ++i)
        f_.unit->MesWinNewLine();
    EXPECT_FALSE(f_.unit->MesWinSetText(Doubles(3), 100));
    EXPECT_EQ(f_.unit->MesWin().Rows().Count(), 0);
}

TEST_F(TextWindowTest, OpensAndClosesInFiveStepsWithTheChildrenHidden)
{
    const char* children[] = {"MesText", "MesLook", "MesAuto", "MesSkip"};
    const char* kept[] = {"MesLog", "MesSave", "MesLoad", "MesConfig"};
    // The wait sign is asked for before opening. It must stay hidden through every step of the
    // opening and appear only when the opening ends.
    f_.unit->MesWinSetWaitSign(true);
    f_.unit->MesWinOpen(false);
    EXPECT_TRUE(P("MesWin")->Visible());
    int steps = 0;
    // With finish false, MesWinUpdate returns true while the opening has steps left, so the loop
    // counts the drawn steps.
    while (f_.unit->MesWinUpdate(1, false)) {
        ++steps;
        for (const char* child : children)
            EXPECT_FALSE(P(child)->Visible()) << child << " at step " << steps;
        EXPECT_FALSE(P("MesWait")->Visible());
    }
    EXPECT_EQ(steps, 5); // five drawn steps, then the one that finishes
    for (const char* child : children)
        EXPECT_TRUE(P(child)->Visible()) << child;
    for (const char* child : kept)
        EXPECT_FALSE(P(child)->Visible()) << child;
    EXPECT_TRUE(P("MesWait")->Visible());

    f_.unit->MesWinClose(false);
    // Closing takes steps as well: the first update still runs and the window is not ready.
    EXPECT_TRUE(f_.unit->MesWinUpdate(1, false));
    EXPECT_FALSE(f_.unit->MesWinIsReady());
    EXPECT_FALSE(f_.unit->MesWinUpdate(1, true)); // finish ends it at the next step
    EXPECT_FALSE(P("MesWin")->Visible());
    EXPECT_TRUE(P("MesText")->Visible());
    EXPECT_FALSE(P("MesWait")->Visible());
}

TEST_F(TextWindowTest, TransparencyGivesTheBackgroundLevel)
{
    // Pairs of percent and level. The percent is held to 0..100, so -5 acts as 0 and 150 as 100,
    // and the level falls from 128 as the percent rises. For example, 25 gives 96 and 50 gives 64.
    const std::pair<int, int> cases[] = {{25, 96}, {0, 128}, {100, 0}, {-5, 128}, {150, 0}, {50, 64}};
    for (const auto& [percent, level] : cases) {
        f_.unit->MesWinSetTransparency(percent);
        EXPECT_EQ(f_.unit->BackgroundLevel(), level) << percent;
    }
}

TEST_F(TextWindowTest, ClicksAndButtonsHandTheirCodes)
{
    f_.unit->MesWinOpen(true);
    // Screen points are the frame's origin (25, 303) plus a point inside it. The right click, the
    // left click in the text, the MesAuto button and the middle press over the novel window must
    // hand 2, 1, 15 and 3, in that order.
    f_.screen->MouseDown(mbRight, 0, 25 + 10, 303 + 10);
    f_.screen->MouseUp(mbRight, 0, 25 + 10, 303 + 10);
    f_.screen->MouseDown(mbLeft, 0, 25 + 300, 303 + 100);
    f_.screen->MouseUp(mbLeft, 0, 25 + 300, 303 + 100);
    // MesAuto at (552, 91) in the frame.
    f_.screen->MouseMove(0, 25 + 555, 303 + 95);
    f_.screen->MouseDown(mbLeft, 0, 25 + 555, 303 + 95);
    f_.screen->MouseUp(mbLeft, 0, 25 + 555, 303 + 95);
    f_.unit->NovelWinOpen(true); // the full-screen novel window lies above
    f_.screen->MouseDown(mbMiddle, 0, 300, 100);
    EXPECT_EQ(f_.codes, (std::vector<int>{2, 1, 15, 3}));
}

TEST_F(TextWindowTest, NovelWaitSignFollowsTheLastCharacter)
{
    f_.unit->NovelWinOpen(true);
    f_.unit->NovelWinNewLine();
    f_.unit->NovelWinNewLine();
    // Speed 0 prints the three characters at once, on the third row reached by the two new lines,
    // so the sign is placed after the last of them as soon as it is asked for.
    f_.unit->NovelWinSetText(Doubles(3), 0);
    f_.unit->NovelWinSetWaitSign(true);
    const TXeRGBPanel* sign = P("NovelWait");
    EXPECT_EQ(sign->OffsetX(), 60 + 60);
    EXPECT_EQ(sign->OffsetY(), 48 + 48);
    EXPECT_TRUE(sign->Visible());
    f_.unit->NovelWinSetWaitSign(false);
    EXPECT_FALSE(sign->Visible());
}

TEST_F(TextWindowTest, ClosingOrOpeningDoesNotLoseText)
{
    f_.unit->MesWinOpen(true);
    f_.unit->MesWinSetText(Doubles(4), 300);
    f_.unit->MesWinClose(false); // the row still printing is shown whole first
    for (int column = 0; column < 4; ++column)
        EXPECT_GT(Coverage(column), 0) << column;
    // Runs the close to its end before reopening.
    while (f_.unit->MesWinUpdate(1, false)) {
    }
    f_.unit->MesWinOpen(false);
    f_.unit->MesWinSetText(Doubles(2), 100); // ends the fade so that the text can be seen
    // Reopening shows the text layer and the buttons again, and the window counts as open.
    EXPECT_TRUE(P("MesText")->Visible());
    EXPECT_TRUE(P("MesAuto")->Visible());
    EXPECT_TRUE(f_.unit->MesWinIsOpen());
}
