// BoxLayout: the message-box helper's box grows with its text and its buttons, keeps its parts
// apart and inside it, stays on the screen, and goes to the middle of the game's window.
#include "platform/host/x11/BoxLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

using host::BoxLayout;
using host::BoxMeasures;
using host::LayOutBox;
using host::PlaceBox;

// The screen used for every layout and placement here unless a case gives a smaller one.
constexpr video::Size kScreen{1280, 1024};

// A close question: one line, two buttons, an icon.
BoxMeasures Question()
{
    return {.lineHeight = 18, .lineWidths = {120}, .labelWidths = {30, 30}, .icon = true};
}

// The box as a rectangle at the origin; the layout's parts are measured from the box's top left.
video::Rect Whole(const BoxLayout& layout)
{
    return {0, 0, layout.size.width, layout.size.height};
}

// What every layout keeps: its parts inside it and apart, the buttons in a row along the bottom,
// left to right, the text above them and right of the icon.
void ExpectTidy(const BoxMeasures& measures, const BoxLayout& layout)
{
    const video::Rect box = Whole(layout);
    ASSERT_EQ(layout.buttons.size(), measures.labelWidths.size());
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const video::Rect& button = layout.buttons[i];
        EXPECT_TRUE(box.Contains(button)) << "button " << i;
        EXPECT_GE(button.Width(), measures.labelWidths[i]) << "button " << i << " holds its label";
        EXPECT_GE(button.Height(), measures.lineHeight) << "button " << i;
        EXPECT_EQ(button.top, layout.buttons.front().top) << "button " << i << " is in the row";
        // The gap under a button is less than its height. This checks that the row sits at the
        // bottom without fixing a margin.
        EXPECT_LT(box.bottom - button.bottom, button.Height()) << "button " << i << " is at the bottom";
        if (i > 0) {
            EXPECT_GT(button.left, layout.buttons[i - 1].right) << "button " << i << " is right of the one before";
        }
    }
    const int lines = static_cast<int>(measures.lineWidths.size());
    // The text's outline is built from the widest line and the line step. For example, four lines
    // of height 18 at a step of 20 make 3 * 20 + 18 = 78. With no lines, the width is 0.
    const int widest = lines > 0 ? *std::ranges::max_element(measures.lineWidths) : 0;
    const video::Rect text{layout.text.x, layout.text.y, layout.text.x + widest,
                           layout.text.y + (lines - 1) * layout.lineStep + measures.lineHeight};
    EXPECT_GE(layout.lineStep, measures.lineHeight);
    EXPECT_TRUE(box.Contains(text));
    if (!layout.buttons.empty()) {
        EXPECT_LT(text.bottom, layout.buttons.front().top) << "the text stands above the buttons";
    }
    // An icon's rectangle is empty exactly when the measures ask for no icon.
    EXPECT_EQ(layout.icon.Empty(), !measures.icon);
    if (measures.icon) {
        EXPECT_TRUE(box.Contains(layout.icon));
        EXPECT_LT(layout.icon.right, text.left) << "the icon stands left of the text";
        EXPECT_LT(layout.icon.bottom, layout.buttons.front().top);
    }
}

TEST(BoxLayout, AQuestionsPartsLieApartInsideTheBox)
{
    // A question with and without an icon, then one with a single button.
    for (const bool icon : {true, false}) {
        BoxMeasures measures = Question();
        measures.icon = icon;
        ExpectTidy(measures, LayOutBox(measures, kScreen));
    }
    BoxMeasures one = Question();
    one.labelWidths = {30};
    ExpectTidy(one, LayOutBox(one, kScreen));
}

TEST(BoxLayout, TheRowOfButtonsStandsInTheMiddle)
{
    const BoxLayout layout = LayOutBox(Question(), kScreen);
    const int left = layout.buttons.front().left;
    const int right = layout.size.width - layout.buttons.back().right;
    // An odd pixel left over may fall on either side, so the two margins may differ by one.
    EXPECT_LE(std::abs(left - right), 1);
}

TEST(BoxLayout, TheBoxGrowsWithItsTextAndItsButtons)
{
    const BoxLayout base = LayOutBox(Question(), kScreen);
    const struct {
        const char* what;
        BoxMeasures measures;
        bool wider;
        bool taller;
    } cases[] = {
        {"a longer line", {18, {600}, {30, 30}, true}, true, false},
        {"more lines", {18, {120, 100, 80, 120}, {30, 30}, true}, false, true},
        {"a larger font", {30, {120}, {30, 30}, true}, false, true},
        {"more buttons", {18, {120}, {30, 30, 30, 30, 30}, true}, true, false},
        {"longer labels", {18, {120}, {200, 200}, true}, true, false},
    };
    // Each case changes one measure from the base question. Neither side may shrink, and only the
    // expected side may grow: a 600 line widens the box but must not make it taller.
    for (const auto& c : cases) {
        const BoxLayout grown = LayOutBox(c.measures, kScreen);
        ExpectTidy(c.measures, grown);
        EXPECT_EQ(grown.size.width > base.size.width, c.wider) << c.what << ": " << grown.size.width;
        EXPECT_EQ(grown.size.width < base.size.width, false) << c.what;
        EXPECT_EQ(grown.size.height > base.size.height, c.taller) << c.what << ": " << grown.size.height;
        EXPECT_EQ(grown.size.height < base.size.height, false) << c.what;
    }
}

// Text that the screen cannot hold is cut at the screen's edges; the buttons stay at the bottom.
TEST(BoxLayout, ABoxLargerThanTheScreenIsCutToIt)
{
    constexpr video::Size kSmall{320, 240};
    BoxMeasures measures = Question();
    // Forty lines each 1000 wide are far beyond 320 x 240, so both sides are cut to the screen,
    // and the buttons must still lie inside the box, below its middle.
    measures.lineWidths.assign(40, 1000);
    const BoxLayout layout = LayOutBox(measures, kSmall);
    EXPECT_EQ(layout.size.width, kSmall.width);
    EXPECT_EQ(layout.size.height, kSmall.height);
    for (const video::Rect& button : layout.buttons) {
        EXPECT_TRUE(Whole(layout).Contains(button));
        EXPECT_GT(button.top, kSmall.height / 2);
    }
}

TEST(BoxLayout, TheBoxGoesToTheMiddleOfItsWindowAndStaysOnTheScreen)
{
    constexpr video::Size kBox{300, 120};
    const struct {
        const char* what;
        std::optional<video::Rect> owner;
        video::Size box;
        video::Point place;
    } cases[] = {
        {"a window in the middle", video::Rect{320, 272, 960, 752}, kBox, {490, 452}},
        {"a window at the top left", video::Rect{0, 0, 640, 480}, kBox, {170, 180}},
        {"a window of odd size", video::Rect{11, 21, 652, 502}, kBox, {181, 201}},
        {"no window: the screen's middle", std::nullopt, kBox, {490, 452}},
        {"a window hanging off the left and top", video::Rect{-600, -400, 40, 80}, kBox, {0, 0}},
        {"a window hanging off the right and bottom", video::Rect{1200, 1000, 1840, 1480}, kBox, {980, 904}},
        {"a window smaller than the box", video::Rect{100, 100, 200, 150}, kBox, {0, 65}},
        {"a box as large as the screen", video::Rect{320, 272, 960, 752}, kScreen, {0, 0}},
    };
    // The box is centred on the window and then clamped to the screen. Window 320..960 x 272..752
    // has its middle at (640, 512), so the place is (640 - 150, 512 - 60) = (490, 452). Middles at
    // a half pixel round down: 331.5 gives 331 - 150 = 181. The window off the right edge gives
    // 1370, clamped to 1280 - 300 = 980. The small window gives 0, since its middle at 150 minus
    // 150 is 0, and 125 - 60 = 65. Without a window the screen's middle is used.
    for (const auto& c : cases) {
        const video::Point place = PlaceBox(c.box, c.owner, kScreen);
        EXPECT_EQ(place.x, c.place.x) << c.what;
        EXPECT_EQ(place.y, c.place.y) << c.what;
    }
}

} // namespace
