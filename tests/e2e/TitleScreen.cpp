// The sample game's title menu as the end-to-end tests see it on the screen.
#include "tests/e2e/TitleScreen.h"

#include "tools/samplegen/Canvas.h"
#include "tools/samplegen/PictureStyle.h"

#include <cstdlib>

namespace e2e {

namespace {

// The title's picture, as the sample generator draws it.
const samplegen::Canvas& TitlePicture()
{
    static const samplegen::Canvas picture = [] {
        samplegen::Canvas c(640, 480);
        for (const samplegen::PictureDrawer& d : samplegen::ShellPictures())
            if (d.name == "TitleBase.png")
                d.draw(c);
        return c;
    }();
    return picture;
}

std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFF; }

} // namespace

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

} // namespace e2e
