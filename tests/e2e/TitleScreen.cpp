// The sample game's title menu as the end-to-end tests see it on the screen.
#include "tests/e2e/TitleScreen.h"

#include <cstdlib>

namespace e2e {

bool Near(std::uint32_t rgb, std::uint32_t expected, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(rgb >> shift & 0xFF) - static_cast<int>(expected >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

bool TitleShown(const At& at)
{
    for (int x : {20, 320, 600})
        if (!Near(at(x, 470), kHills, 16))
            return false;
    if (!Near(at(75, 63), kButtonTop, 24))
        return false;
    int lettering = 0;
    for (int y = 300; y < 360; ++y)
        for (int x = 330; x < 570; ++x)
            lettering += Near(at(x, y), kPaper, 24) ? 1 : 0;
    return lettering > 400;
}

} // namespace e2e
