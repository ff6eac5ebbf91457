// ZoomSteps: one step of each zoom kind on 640 x 480 pictures of 4-byte pixels, drawn in one pass
// over the rows so that each row is stretched, blended and written back while it is in the cache.
//
// The kinds read one picture stretched and write it back in the same step. Enlarging the inset maps
// destination row y onto a source row at or below y in the top part of the screen and at or above
// it in the bottom part, and shrinking the other way round, so the rows are visited in an order in
// which no row is read after it was written: the result equals that of the whole-picture passes.
// "Trail" is StretchBlendRect32's 3:1 blend; "blend a toward b at L" is a + (b - a) x L / 128 in
// every byte, as the pictures' AlphaBlend does.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZoomSteps {

// A 640 x 480 picture of 4-byte pixels: its top row and the bytes from one row to the next.
struct TRows {
    std::uint8_t* top;
    int pitch;

    std::uint8_t* Row(int y) const { return top + static_cast<std::ptrdiff_t>(y) * pitch; }
};

struct TRect {
    int x, y, w, h;
};

// The source's inset enlarged over the destination's trail; then, when `writeBack`, the source
// becomes the destination, or the destination blended toward the target at `level` when there is one.
void ZoomIn(TRows source, TRect inset, TRows dest, const TRows* target, bool writeBack, int level);
// The destination's inset enlarged over the source's trail, the target (when there is one) copied
// reduced into the source's `grow` rectangle, then the destination blended toward the source at `level`.
void ZoomInGrowing(TRows source, TRows dest, TRect inset, const TRows* target, TRect grow, int level);
// The destination blended a quarter of the way toward the target (when there is one), the whole
// source reduced over the destination's inset as a trail, then the source becomes the destination.
void Shrink(TRows source, TRows dest, TRect inset, const TRows* target);
// The target's inset (when there is a target) enlarged over the source's trail, the destination
// blended toward the source at `level`, then the source becomes the destination.
void ZoomOut(TRows source, TRows dest, const TRows* target, TRect inset, int level);

} // namespace ZoomSteps
