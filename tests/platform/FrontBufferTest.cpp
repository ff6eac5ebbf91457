// The front buffer and the rectangle list that feed a window's presenter.
#include "platform/video/FrontBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace video;

// TakePending hands over the pending rectangles through a callback, and this helper copies them
// out and ignores the view. As the next test shows, taking them leaves none pending, so each call
// uses them up.
std::vector<Rect> Pending(FrontBuffer& front)
{
    std::vector<Rect> taken;
    front.TakePending([&](const FrontBuffer::View&, std::span<const Rect> rects) {
        taken.assign(rects.begin(), rects.end());
    });
    return taken;
}

TEST(FrontBuffer, ResetMakesEverythingPendingOnce)
{
    FrontBuffer front;
    front.Reset(8, 4, kLayout565);
    // Reset leaves the whole picture pending as a single rectangle.
    EXPECT_EQ(Pending(front), (std::vector<Rect>{{0, 0, 8, 4}}));
    EXPECT_TRUE(Pending(front).empty());
    front.MarkAllPending();
    EXPECT_EQ(Pending(front).size(), 1u);
}

TEST(FrontBuffer, PublishMarksOnlyWhatChanged)
{
    FrontBuffer front;
    front.Reset(16, 8, kLayoutX888);
    // Takes the full-picture rectangle from Reset so that only Publish's changes remain.
    Pending(front);
    std::vector<std::uint32_t> src(16 * 8, 0);
    src[3 * 16 + 5] = 0x123456;
    src[4 * 16 + 9] = 0x654321;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(src.data());
    const auto before = front.Generation();
    front.Publish({0, 0, 16, 8}, bytes, 16 * 4);
    // The changed pixels are (5,3) and (9,4), and their bound is left 5, top 3, right 9+1=10,
    // bottom 4+1=5.
    EXPECT_EQ(Pending(front), (std::vector<Rect>{{5, 3, 10, 5}}));
    EXPECT_EQ(front.Copy().Pixel(5, 3), 0x123456u);
    EXPECT_EQ(front.Copy().Pixel(9, 4), 0x654321u);
    front.Publish({0, 0, 16, 8}, bytes, 16 * 4);
    EXPECT_TRUE(Pending(front).empty()) << "an unchanged picture presents nothing";
    // Only the first Publish changed pixels, so only it moved the generation on.
    EXPECT_EQ(front.Generation(), before + 1);
    front.Publish({10, 0, 17, 8}, bytes, 16 * 4);
    EXPECT_TRUE(Pending(front).empty()) << "a rectangle outside the picture is ignored";
}

// Publishing random rectangles of a changing source leaves exactly the source's pixels there and
// reports the bounding rectangle of the pixels that differed. Rows run from one pixel to the
// whole picture and reach every edge.
TEST(FrontBuffer, PublishCopiesAndReportsExactlyWhatDiffers)
{
    constexpr int kWidth = 300;
    constexpr int kHeight = 40;
    FrontBuffer front;
    front.Reset(kWidth, kHeight, kLayoutX888);
    // model mirrors the picture. It starts all zero, because the full comparison at step 0
    // requires the picture after Reset to match it.
    std::vector<std::uint32_t> model(kWidth * kHeight, 0);
    std::vector<std::uint32_t> src(kWidth * kHeight, 0);
    std::mt19937 random(5);
    for (int step = 0; step < 300; ++step) {
        // A few scattered source pixels change, so changes start and end anywhere in a row.
        for (int i = 0; i < 6; ++i)
            src[random() % src.size()] = random() & 3;
        const int left = static_cast<int>(random() % kWidth);
        const int top = static_cast<int>(random() % kHeight);
        // The right and bottom edges are at least one past left and top and can reach kWidth and
        // kHeight, so rectangles are never empty.
        const Rect r{left, top, left + 1 + static_cast<int>(random() % (kWidth - left)),
                     top + 1 + static_cast<int>(random() % (kHeight - top))};
        Rect expected;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                std::uint32_t& shown = model[static_cast<std::size_t>(y) * kWidth + x];
                const std::uint32_t wanted = src[static_cast<std::size_t>(y) * kWidth + x];
                if (shown != wanted)
                    expected = Bound(expected, Rect{x, y, x + 1, y + 1});
                shown = wanted;
            }
        // at points to the rectangle's top-left pixel in src, and the pitch stays one full source
        // row of kWidth*4 bytes.
        const auto* at = reinterpret_cast<const std::uint8_t*>(src.data() + static_cast<std::size_t>(r.top) * kWidth + r.left);
        ASSERT_EQ(front.Publish(r, at, kWidth * 4), expected) << "step " << step;
        const auto picture = front.Copy();
        // The byte comparison relies on X888 pixels being four bytes each, laid out like the
        // uint32 model.
        ASSERT_EQ(std::memcmp(picture.pixels.data(), model.data(), picture.pixels.size()), 0) << "step " << step;
    }
}

TEST(FrontBuffer, PixelToRgbWidensEachChannel)
{
    // Red's five bits, all ones, widen to 0xFF.
    EXPECT_EQ(PixelToRgb(0xF800, kLayout565), 0xFF0000u);
    // A channel value of 1 in five bits widens to 0x08 in eight.
    EXPECT_EQ(PixelToRgb(0x0421, kLayout555), 0x080808u);
    EXPECT_EQ(PixelToRgb(0x07E0, kLayout565), 0x00FF00u);
    // In the 8-bit layout the value is copied into all three channels.
    EXPECT_EQ(PixelToRgb(0x7F, kLayout8), 0x7F7F7Fu);
    const PixelLayout l4444{16, 0x0F00, 0x00F0, 0x000F, 0xF000};
    // Each 4-bit channel is repeated into 8 bits, so 0xA becomes 0xAA and 0x5 becomes 0x55, and
    // the alpha mask plays no part.
    EXPECT_EQ(PixelToRgb(0x0A50, l4444), 0xAA5500u);
}

TEST(RectList, DropsCoveredRectanglesAndCollapsesPastTheCap)
{
    RectList list;
    list.Add({0, 0, 10, 10});
    // A rectangle inside one already listed is dropped, and so is an empty one.
    list.Add({2, 2, 5, 5});
    list.Add(Rect{});
    EXPECT_EQ(list.Rects().size(), 1u);
    // A rectangle that covers the listed one replaces it.
    list.Add({-1, -1, 11, 11});
    ASSERT_EQ(list.Rects().size(), 1u);
    EXPECT_EQ(list.Rects()[0], (Rect{-1, -1, 11, 11}));
    list.Clear();
    // Adding kMaxRects+1 disjoint rectangles goes past the cap, so the list collapses into one
    // bounding rectangle.
    for (int i = 0; i <= static_cast<int>(RectList::kMaxRects); ++i)
        list.Add({i * 10, 0, i * 10 + 5, 5});
    ASSERT_EQ(list.Rects().size(), 1u);
    EXPECT_EQ(list.Rects()[0], (Rect{0, 0, static_cast<int>(RectList::kMaxRects) * 10 + 5, 5}));
}

} // namespace
