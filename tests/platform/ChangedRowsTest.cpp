// The row copy that writes only what differs, checked against a plain byte-by-byte model.
#include "platform/video/ChangedRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace video;

// Byte offsets in a row where the scans change step: the edges of their 64- and 16-byte steps and
// of the bytes left over, counted from either end.
std::vector<std::size_t> StepEdges(std::size_t rowBytes)
{
    std::vector<std::size_t> edges;
    for (const std::size_t k : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 79, 80, 81})
        if (k < rowBytes) {
            edges.push_back(k);
            edges.push_back(rowBytes - 1 - k);
        }
    return edges;
}

// Rows of every length up to many scan steps, at each pixel size and at shifted starts, with
// differences at the step edges and at random: afterwards the rectangle holds the source, the bytes
// around it are untouched, and the rectangle returned bounds exactly the pixels that differed. Some
// rows differ nowhere and some rectangles not at all.
TEST(ChangedRows, CopiesAndReportsExactlyWhatDiffers)
{
    constexpr int kRows = 5;
    constexpr int kMaxWidth = 150;
    std::mt19937 random(23);
    for (const int bytes : {1, 2, 3, 4})
        for (int width = 1; width <= kMaxWidth; ++width) {
            const int left = static_cast<int>(random() % 3);
            const std::ptrdiff_t pitch = static_cast<std::ptrdiff_t>(left + width + 2) * bytes;
            const std::size_t rowBytes = static_cast<std::size_t>(width) * bytes;
            std::vector<std::uint8_t> dst(static_cast<std::size_t>(pitch) * kRows);
            for (std::uint8_t& b : dst)
                b = static_cast<std::uint8_t>(random());
            std::vector<std::uint8_t> src = dst;
            const std::vector<std::size_t> edges = StepEdges(rowBytes);
            const std::size_t start = static_cast<std::size_t>(left) * bytes;
            for (int y = 0; y < kRows; ++y) {
                const int changes = static_cast<int>(random() % 4); // 0: an equal row
                for (int c = 0; c < changes; ++c) {
                    const std::size_t at = random() % 2 != 0 ? edges[random() % edges.size()] : random() % rowBytes;
                    std::uint8_t& b = src[static_cast<std::size_t>(y * pitch) + start + at];
                    b = static_cast<std::uint8_t>(b ^ (1 + random() % 255));
                }
            }
            Rect expected;
            for (int y = 0; y < kRows; ++y)
                for (std::size_t at = 0; at < rowBytes; ++at) {
                    const std::size_t i = static_cast<std::size_t>(y * pitch) + start + at;
                    const int x = left + static_cast<int>(at) / bytes;
                    if (src[i] != dst[i])
                        expected = Bound(expected, Rect{x, y, x + 1, y + 1});
                }
            const std::vector<std::uint8_t> before = dst;
            const Rect rect{left, 0, left + width, kRows};
            const Rect changed = CopyChangedRows(rect, bytes, dst.data() + start, pitch, src.data() + start, pitch);
            ASSERT_EQ(changed, expected) << bytes << " bytes a pixel, width " << width;
            for (std::size_t i = 0; i < dst.size(); ++i) {
                const std::size_t column = i % static_cast<std::size_t>(pitch);
                const bool inside = column >= start && column < start + rowBytes;
                ASSERT_EQ(dst[i], inside ? src[i] : before[i])
                    << bytes << " bytes a pixel, width " << width << ", row " << i / pitch << " byte " << column;
            }
        }
}

} // namespace
