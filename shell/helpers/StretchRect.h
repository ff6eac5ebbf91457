// Nearest-neighbour stretch copies of raw pixel rectangles, and the two 3:1 blending stretches that
// leave the trails of the zoom transitions.
//
// Each takes the source's first pixel, width, height and pitch (bytes from one row to the next,
// negative for bottom-up rows), then the same of the destination. Sizes <= 0 on either side draw
// nothing. Stepping: a row makes max(source width, destination width) steps, each visiting the pair
// (source x, destination x) and then advancing either x when its accumulator (plus its own width a
// step) reaches the step count; rows pair up the same way with the heights. Enlarging repeats
// source pixels, reducing skips them; a blending member blends a destination pixel once for every
// source pixel that maps onto it. Integer accumulators only, no division per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// 1-byte pixels copied.
void StretchRect8(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst, int dstWidth,
                  int dstHeight, int dstPitch);
// 3-byte pixels copied.
void StretchRect16(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst,
                   int dstWidth, int dstHeight, int dstPitch);
// 4-byte pixels copied.
void StretchRect32(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst,
                   int dstWidth, int dstHeight, int dstPitch);
// 3-byte pixels: each byte becomes (3 x destination + source) >> 2.
void StretchBlendRect24(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst,
                        int dstWidth, int dstHeight, int dstPitch);
// 4-byte pixels: the first three bytes as StretchBlendRect24, the fourth becomes 0.
void StretchBlendRect32(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst,
                        int dstWidth, int dstHeight, int dstPitch);

// The source indices a destination index meets, in step order: they are consecutive, from `first`.
struct TStretchSpan {
    int first = 0;
    int count = 0;
};

// Destination pixels from `dst` on whose source pixels follow each other from `src` on.
struct TStretchRun {
    int dst;
    int src;
    int count;
};

// The AVX2 form of a stretch: the whole blocks of 8 destination pixels pick their source pixels from
// windows of source pixels starting at their bases, one window per block in a copy or a blend of one
// pass, one per half block in a blend of two passes; `picks` holds each window's picks of every pass
// in turn, and `takes` says whether any of a block's pixels takes part in a blend's second pass.
struct TStretchWindows {
    std::vector<int> bases;
    std::vector<std::int32_t> picks;
    std::vector<std::uint8_t> takes;
};

// One stretch of 4-byte pixels worked out once, for callers that walk the destination rows
// themselves (and so may interleave other work on each row): the source rows each destination row
// meets, and the blending or copying of one row. Sizes must be positive.
class TStretchRows32 {
public:
    TStretchRows32(int srcWidth, int srcHeight, int dstWidth, int dstHeight);

    // The source rows destination row y meets, in order.
    TStretchSpan Rows(int y) const { return rows_[static_cast<std::size_t>(y)]; }
    // Blends destination pixels `first` to `last` - 1 of a row with `count` source rows in order,
    // from `src` on, `pitch` bytes apart, as StretchBlendRect32 does.
    void BlendRows(std::uint8_t* dst, const std::uint8_t* src, int pitch, int count, int first, int last) const;
    // The whole row with one source row.
    void BlendRow(std::uint8_t* dst, const std::uint8_t* src) const { BlendRows(dst, src, 0, 1, 0, width_); }
    // The whole row, each pixel first blended a quarter of the way toward `under`'s (d + floor((u - d) / 4)
    // in each byte), then with `count` (at least 1) source rows as BlendRows does; the result goes into
    // `copy` as well, which must not be one of the source rows.
    void BlendRowsOver(std::uint8_t* dst, const std::uint8_t* under, std::uint8_t* copy, const std::uint8_t* src,
                       int pitch, int count) const;
    // Copies into the destination row the last source pixel each destination pixel meets.
    void CopyRow(std::uint8_t* dst, const std::uint8_t* src) const;

private:
    // The second pass's `takes` words, or null for a blend of one pass.
    const std::uint32_t* SecondTakes() const { return takes_.size() == 2 ? takes_[1].data() : nullptr; }
    // BlendRows pixel by pixel.
    void BlendColumns(std::uint8_t* dst, const std::uint8_t* src, int pitch, int count, int first, int last) const;

    std::vector<TStretchSpan> rows_;
    int width_;
    // Pass j blends each destination pixel with the (j + 1)-th source column it meets; after the
    // first pass only where the pass's `takes` word is all ones.
    std::vector<std::vector<int>> columns_;
    std::vector<std::vector<std::uint32_t>> takes_;
    std::vector<int> lasts_;
    // The first pass as runs of consecutive source columns, when they are long enough to pay.
    std::vector<TStretchRun> runs_;
    bool byRuns_;
    // The windows of the blend and of the copy, and their size in source pixels (0 when the columns
    // do not fit).
    TStretchWindows windows_;
    int windowSize_;
    TStretchWindows copyWindows_;
    int copyWindowSize_;
};
