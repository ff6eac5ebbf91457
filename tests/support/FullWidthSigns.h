// FullWidthSigns: the double-byte signs of the game's Chinese texts, where a reader expects each in
// its full-width cell, and the checks that a fixed-pitch rendering puts them there and leaves every
// other character in the cell its bytes give it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace TestSupport {

// A rendered line's coverage, 0 (none) to 255; outside the plane counts as none.
struct CoveragePlane {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;

    int At(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : coverage[static_cast<std::size_t>(y) * width + x];
    }
};

// Where a sign's ink stands in its cell.
enum class SignPlace {
    Fill,   // across the whole cell, without a gap (a dash, which meets the next one)
    Spread, // over both halves of the cell (an ellipsis)
    Centre, // about the middle
    Right,  // in the right half, next to the text it opens
    Left,   // in the left half, after the text it closes
    Blank,  // no ink (the full-width space)
};

// One sign between the text before and after it, all UTF-8.
struct SignCase {
    const char* before;
    const char* sign;
    const char* after;
    SignPlace place;
};

// Dashes, ellipses, quotation marks, corner and other brackets, the middle dot, full-width
// punctuation and the full-width space, between ideographs and between Latin letters and digits.
std::span<const SignCase> FullWidthSignCases();

// Renders GBK text, one line, into a plane.
using LineRenderer = std::function<CoveragePlane(const std::string& gbk)>;

// Renders the case's line and the same line with an ideograph in place of the sign, whose cells
// are `cell` pixels wide for two bytes: every column outside the sign's cell is the same in both,
// and the sign's ink stands in its cell as its place says. Failures are reported with the case.
void ExpectSignInItsCell(const SignCase& c, const LineRenderer& render, int cell);

// Whether the plane shows one unbroken horizontal line from column `left` to column `right`
// (excluded): along the row with the most ink there, every column has ink on it or a row next to it.
bool UnbrokenLine(const CoveragePlane& plane, int left, int right);

} // namespace TestSupport
