// ChangedRows: copies a rectangle of rows between two pictures of one layout, writing only what differs.
#pragma once

#include "platform/video/VideoTypes.h"

#include <cstddef>
#include <cstdint>

namespace video {

// Copies `rect`'s rows: `dst` and `src` address its top-left pixel in two pictures whose rows are
// `dstPitch` and `srcPitch` bytes apart, `bytes` bytes a pixel; the pictures must not overlap.
// Only the bytes that differ are written. Returns the bounding rectangle of the pixels that
// changed, in rect's coordinates (empty: nothing changed).
Rect CopyChangedRows(const Rect& rect, int bytes, std::uint8_t* dst, std::ptrdiff_t dstPitch, const std::uint8_t* src,
                     std::ptrdiff_t srcPitch);

} // namespace video
