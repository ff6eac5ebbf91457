// FullWidthSigns: the sign table and the checks of a rendered line's cells.
#include "support/FullWidthSigns.h"

#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace TestSupport {

namespace {

// Coverage from which a pixel counts as ink: the faint edge of a smoothed glyph does not.
constexpr int kInk = 32;

// An ideograph as wide as every sign, to stand in the sign's cell.
constexpr const char* kStandIn = "中";

const SignCase kCases[] = {
    {"啦", "—", "啦", SignPlace::Fill},
    {"啦—", "—", "」", SignPlace::Fill},
    {"不过…", "…", "天", SignPlace::Spread},
    {"说", "“", "好", SignPlace::Right},
    {"“好", "”", "了", SignPlace::Left},
    {"说", "‘", "好", SignPlace::Right},
    {"‘好", "’", "了", SignPlace::Left},
    {"小雨：", "「", "啦", SignPlace::Right},
    {"啦", "」", "她", SignPlace::Left},
    {"说", "『", "好", SignPlace::Right},
    {"好", "』", "了", SignPlace::Left},
    {"说", "【", "好", SignPlace::Right},
    {"好", "】", "了", SignPlace::Left},
    {"说", "（", "好", SignPlace::Right},
    {"好", "）", "了", SignPlace::Left},
    {"林", "·", "雨", SignPlace::Centre},
    {"冬天", "，", "雪", SignPlace::Left},
    {"半", "。", "放", SignPlace::Left},
    {"一", "、", "二", SignPlace::Left},
    {"雷了", "！", "」", SignPlace::Centre},
    {"台吗", "？", "」", SignPlace::Centre},
    {"小雨", "：", "「", SignPlace::Centre},
    {"好", "；", "了", SignPlace::Centre},
    {"好", "～", "了", SignPlace::Centre},
    {"好", "　", "了", SignPlace::Blank},
    // Single-byte text takes half a cell a byte: the signs stand half a cell off the grid of
    // the ideographs, and the letters and digits keep their places.
    {"A1", "—", "b2", SignPlace::Fill},
    {"9", "“", "z", SignPlace::Right},
    {"x", "”", "%", SignPlace::Left},
    {"7", "…", "0", SignPlace::Spread},
};

// The first and last ink columns of the plane between `left` and `right` (excluded), and
// whether every column between them has ink; first > last when there is none.
struct InkSpan {
    int first = 0;
    int last = -1;
    bool gapless = true;
};

InkSpan InkColumns(const CoveragePlane& plane, int left, int right)
{
    InkSpan span{right, left - 1, true};
    std::vector<bool> inked;
    for (int x = left; x < right; ++x) {
        bool ink = false;
        for (int y = 0; y < plane.height && !ink; ++y)
            ink = plane.At(x, y) >= kInk;
        inked.push_back(ink);
        if (ink) {
            span.first = std::min(span.first, x);
            span.last = std::max(span.last, x);
        }
    }
    for (int x = span.first; x <= span.last; ++x)
        span.gapless = span.gapless && inked[static_cast<std::size_t>(x - left)];
    return span;
}

const char* Name(SignPlace place)
{
    switch (place) {
    case SignPlace::Fill: return "filling its cell";
    case SignPlace::Spread: return "spread over its cell";
    case SignPlace::Centre: return "centred";
    case SignPlace::Right: return "in the right half";
    case SignPlace::Left: return "in the left half";
    case SignPlace::Blank: return "blank";
    }
    return "?";
}

// Whether the ink, in columns counted from the cell's left edge, stands as `place` says.
bool InPlace(SignPlace place, const InkSpan& ink, int cell)
{
    const bool any = ink.first <= ink.last;
    switch (place) {
    case SignPlace::Fill: return any && ink.gapless && ink.first <= cell / 8 && ink.last >= cell - 1 - cell / 8;
    case SignPlace::Spread: return any && ink.first < cell / 4 && ink.last >= cell - cell / 4;
    case SignPlace::Centre: return any && std::abs(ink.first + ink.last + 1 - cell) <= 3;
    case SignPlace::Right: return any && ink.first >= cell / 2 - 1;
    case SignPlace::Left: return any && ink.last <= cell / 2;
    case SignPlace::Blank: return !any;
    }
    return false;
}

} // namespace

std::span<const SignCase> FullWidthSignCases() { return kCases; }

void ExpectSignInItsCell(const SignCase& c, const LineRenderer& render, int cell)
{
    const std::string before = CodePage::FromUtf8(c.before, CodePage::Gbk);
    const std::string sign = CodePage::FromUtf8(c.sign, CodePage::Gbk);
    const std::string after = CodePage::FromUtf8(c.after, CodePage::Gbk);
    const std::string standIn = CodePage::FromUtf8(kStandIn, CodePage::Gbk);
    ASSERT_EQ(sign.size(), 2u) << c.sign << " is not one double-byte character";
    const CoveragePlane line = render(before + sign + after);
    const CoveragePlane reference = render(before + standIn + after);
    ASSERT_EQ(line.width, reference.width);
    ASSERT_EQ(line.height, reference.height);

    const std::string what = std::string(c.before) + "[" + c.sign + "]" + c.after;
    const int left = static_cast<int>(before.size()) * cell / 2;
    const int right = left + cell;
    int moved = 0;
    int firstX = 0, firstY = 0;
    for (int x = 0; x < line.width; ++x)
        for (int y = 0; y < line.height; ++y)
            if ((x < left || x >= right) && line.At(x, y) != reference.At(x, y) && moved++ == 0)
                firstX = x, firstY = y;
    EXPECT_EQ(moved, 0) << what << ": pixels outside the sign's cell (columns " << left << " to " << right - 1
                        << ") differ from the cell layout, the first at (" << firstX << ", " << firstY << "): "
                        << line.At(firstX, firstY) << " where it gives " << reference.At(firstX, firstY);
    InkSpan ink = InkColumns(line, left, right);
    ink.first -= left;
    ink.last -= left;
    EXPECT_TRUE(InPlace(c.place, ink, cell)) << what << ": ink from column " << ink.first << " to " << ink.last
                                             << (ink.gapless ? "" : " with gaps") << " of a cell of " << cell
                                             << ", not " << Name(c.place);
}

bool UnbrokenLine(const CoveragePlane& plane, int left, int right)
{
    int bestRow = -1;
    long bestInk = 0;
    for (int y = 0; y < plane.height; ++y) {
        long ink = 0;
        for (int x = left; x < right; ++x)
            ink += plane.At(x, y);
        if (ink > bestInk)
            bestInk = ink, bestRow = y;
    }
    if (bestRow < 0)
        return false;
    for (int x = left; x < right; ++x) {
        int most = 0;
        for (int y = bestRow - 1; y <= bestRow + 1; ++y)
            most = std::max(most, plane.At(x, y));
        if (most < kInk)
            return false;
    }
    return true;
}

} // namespace TestSupport
