// The sample game's title menu and the game's cursor as the end-to-end tests see them on the screen.
#include "tests/e2e/TitleScreen.h"

#include "tools/samplegen/Canvas.h"
#include "tools/samplegen/PictureStyle.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace e2e {

namespace {

// The title's picture, as the sample generator draws it.
const samplegen::Canvas& TitlePicture()
{
    static const samplegen::Canvas picture = ShellPicture("TitleBase.png");
    return picture;
}

std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFF; }

// The points of the cursor's arrow, from its hot spot: of its fill, each at least a pixel inside
// it, and of its outline, both sides of the head and the tail (the cursor picture's polygons,
// sampled at pixel centres as they are drawn). The arrow is the same in each pointing kind.
constexpr std::array<std::pair<int, int>, 8> kArrowFill = {{
    {4, 7}, {4, 9}, {6, 9}, {4, 11}, {7, 11}, {10, 12}, {4, 13}, {6, 13},
}};
constexpr std::array<std::pair<int, int>, 12> kArrowOutline = {{
    {2, 4}, {2, 10}, {2, 16}, {2, 21}, {5, 5}, {8, 8}, {11, 11}, {14, 13}, {16, 15}, {8, 20}, {12, 20}, {13, 26},
}};

// How many of the points, placed from (x, y), show a colour within `tolerance` of `colour(x, y)`.
template <std::size_t N, typename Colour>
int Matching(const At& at, const std::array<std::pair<int, int>, N>& points, int x, int y, Colour colour, int tolerance)
{
    int matching = 0;
    for (const auto& [dx, dy] : points)
        matching += Near(at(x + dx, y + dy), colour(x + dx, y + dy), tolerance) ? 1 : 0;
    return matching;
}

} // namespace

samplegen::Canvas ShellPicture(std::string_view name)
{
    samplegen::Canvas c(640, 480);
    for (const samplegen::PictureDrawer& d : samplegen::ShellPictures())
        if (d.name == name)
            d.draw(c);
    return c;
}

bool Near(std::uint32_t rgb, std::uint32_t expected, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(rgb >> shift & 0xFF) - static_cast<int>(expected >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

bool TitleShown(const At& at)
{
    // A 12-pixel grid, without the buttons' column (a button lights up under the pointer) and the
    // corner of the frame counter (-fps). A 32-pixel cursor covers at most 3 x 3 of its points.
    constexpr int kStep = 12, kButtonsLeft = 60, kButtonsRight = 230, kCounterLeft = 544, kCounterBottom = 26;
    constexpr int kCursorPoints = 9;
    const samplegen::Canvas& title = TitlePicture();
    int off = 0;
    for (int y = kStep / 2; y < 480; y += kStep)
        for (int x = kStep / 2; x < 640; x += kStep) {
            const bool leftOut = (x >= kButtonsLeft && x < kButtonsRight) || (x >= kCounterLeft && y < kCounterBottom);
            off += !leftOut && !Near(at(x, y), Rgb(title.At(x, y)), 24) ? 1 : 0;
        }
    return off <= kCursorPoints && Near(at(75, 63), kButtonTop, 24);
}

bool CursorAt(const At& at, int x, int y)
{
    // All but one point of each, which a blend on the way to the screen may have moved. The
    // outline's ink is as dark as the title's hills: the fill tells the arrow from a plain dark
    // place, the outline tells it from a pale area.
    const auto paper = [](int, int) { return Rgb(samplegen::kPaper); };
    const auto ink = [](int, int) { return Rgb(samplegen::kInk); };
    return Matching(at, kArrowFill, x, y, paper, 24) >= static_cast<int>(kArrowFill.size()) - 1 &&
           Matching(at, kArrowOutline, x, y, ink, 24) >= static_cast<int>(kArrowOutline.size()) - 1;
}

bool TitleUnderCursor(const At& at, int x, int y)
{
    // Every point, closer than the outline's ink comes to the title's dark hills (16 in red): the
    // title's picture is drawn unchanged where no button stands.
    const auto title = [](int px, int py) { return Rgb(TitlePicture().At(px, py)); };
    constexpr int kTolerance = 8;
    return Matching(at, kArrowFill, x, y, title, kTolerance) == static_cast<int>(kArrowFill.size()) &&
           Matching(at, kArrowOutline, x, y, title, kTolerance) == static_cast<int>(kArrowOutline.size());
}

} // namespace e2e
