#include "shell/helpers/StretchRect.h"

#include "graphics/kernels/VectorLoops.h"

#if defined(XE_HAVE_AVX2)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Pixels of 4 bytes read and written in place, whatever the bytes' declared type.
using Pixel32 [[gnu::may_alias]] = std::uint32_t;

using Span = TStretchSpan;
using Run = TStretchRun;

// Walks max(source, destination) steps; each visits the pair (source index, destination index) and
// then advances either index when its accumulator reaches the step count. Enlarging meets each
// destination index once; reducing meets it with a run of consecutive source indices.
std::vector<Span> Spans(int srcSize, int dstSize)
{
    const int steps = std::max(srcSize, dstSize);
    std::vector<Span> spans(static_cast<std::size_t>(dstSize));
    int s = 0, d = 0, srcAcc = 0, dstAcc = 0;
    for (int i = 0; i < steps; ++i) {
        Span& span = spans[static_cast<std::size_t>(d)];
        if (span.count++ == 0)
            span.first = s;
        srcAcc += srcSize;
        if (srcAcc >= steps) {
            srcAcc -= steps;
            ++s;
        }
        dstAcc += dstSize;
        if (dstAcc >= steps) {
            dstAcc -= steps;
            ++d;
        }
    }
    return spans;
}

// The last source index each destination index meets: the one a copy keeps.
std::vector<int> Lasts(const std::vector<Span>& spans)
{
    std::vector<int> lasts(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i)
        lasts[i] = spans[i].first + spans[i].count - 1;
    return lasts;
}

// Stretches close to 1:1 pick long runs of consecutive source columns; such a row is worked run by
// run with plain loads, which beats gathering pixel by pixel once runs average this many pixels.
constexpr int kRunWorthwhile = 8;

std::vector<Run> RunsOf(const std::vector<int>& columns)
{
    std::vector<Run> runs;
    for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
        const int s = columns[static_cast<std::size_t>(x)];
        if (!runs.empty() && runs.back().src + runs.back().count == s)
            ++runs.back().count;
        else
            runs.push_back({x, s, 1});
    }
    return runs;
}

const std::uint8_t* Row(const std::uint8_t* first, int pitch, int y)
{
    return first + static_cast<std::ptrdiff_t>(pitch) * y;
}

std::uint8_t* Row(std::uint8_t* first, int pitch, int y)
{
    return first + static_cast<std::ptrdiff_t>(pitch) * y;
}

bool Empty(int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    return srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0;
}

// (3 x d + s) >> 2 in each byte of a 4-byte pixel, the fourth byte made 0: the even and the odd
// bytes are worked in 16-bit lanes, which cannot carry into each other.
inline std::uint32_t Quarter32(std::uint32_t d, std::uint32_t s)
{
    constexpr std::uint32_t kLanes = 0x00FF00FF;
    const std::uint32_t even = ((d & kLanes) * 3 + (s & kLanes)) >> 2 & kLanes;
    const std::uint32_t odd = (((d >> 8) & kLanes) * 3 + ((s >> 8) & kLanes)) >> 2 & kLanes;
    return (even | odd << 8) & 0x00FFFFFF;
}

// One destination row of 4-byte pixels blended with the source pixels the indices pick.
XE_VECTOR_BODY void QuarterGatherRow32(Pixel32* __restrict dst, const Pixel32* __restrict src,
                                       const int* __restrict columns, int count)
{
    for (int x = 0; x < count; ++x)
        dst[x] = Quarter32(dst[x], src[columns[x]]);
}

// The same for a later pass, in which only the columns whose `takes` word is all ones take part.
XE_VECTOR_BODY void QuarterGatherPassRow32(Pixel32* __restrict dst, const Pixel32* __restrict src,
                                           const int* __restrict columns, const std::uint32_t* __restrict takes,
                                           int count)
{
    for (int x = 0; x < count; ++x)
        dst[x] = (Quarter32(dst[x], src[columns[x]]) & takes[x]) | (dst[x] & ~takes[x]);
}

// A run of destination pixels whose source pixels follow each other: blended with plain loads.
XE_VECTOR_BODY void QuarterRunRow32(Pixel32* __restrict dst, const Pixel32* __restrict src, int count)
{
    for (int x = 0; x < count; ++x)
        dst[x] = Quarter32(dst[x], src[x]);
}

XE_VECTOR_BODY void CopyGatherRow32(Pixel32* __restrict dst, const Pixel32* __restrict src,
                                    const int* __restrict columns, int count)
{
    for (int x = 0; x < count; ++x)
        dst[x] = src[columns[x]];
}

// 3-byte pixels: the source pixels gathered into a row first, then blended byte by byte.
XE_VECTOR_BODY void QuarterRow(std::uint8_t* __restrict dst, const std::uint8_t* __restrict src, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        dst[i] = static_cast<std::uint8_t>((3 * dst[i] + src[i]) >> 2);
}

void Quarter24(std::uint8_t* d, const std::uint8_t* s)
{
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<std::uint8_t>((3 * d[c] + s[c]) >> 2);
}

template <int Bytes>
void StretchCopy(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst, int dstWidth,
                 int dstHeight, int dstPitch)
{
    if (Empty(srcWidth, srcHeight, dstWidth, dstHeight))
        return;
    const std::vector<int> columns = Lasts(Spans(srcWidth, dstWidth));
    const std::vector<int> rows = Lasts(Spans(srcHeight, dstHeight));
    for (int y = 0; y < dstHeight; ++y) {
        const std::uint8_t* from = Row(src, srcPitch, rows[static_cast<std::size_t>(y)]);
        std::uint8_t* to = Row(dst, dstPitch, y);
        if constexpr (Bytes == 4) {
            XeVectorRun<&CopyGatherRow32>(reinterpret_cast<Pixel32*>(to), reinterpret_cast<const Pixel32*>(from),
                                           columns.data(), dstWidth);
        } else {
            for (int x = 0; x < dstWidth; ++x)
                std::memcpy(to + x * Bytes, from + columns[static_cast<std::size_t>(x)] * Bytes, Bytes);
        }
    }
}

// The source columns of a blend in passes: pass j blends each destination column with the (j + 1)-th
// source column it meets, so that every pixel takes its source pixels in their order. The first pass
// takes every column; a later one only those whose `takes` word is all ones (the others read their
// last source column and leave the pixel as it was).
struct ColumnPasses {
    std::vector<std::vector<int>> columns;
    std::vector<std::vector<std::uint32_t>> takes;
};

ColumnPasses PassesOf(const std::vector<Span>& spans)
{
    int passes = 0;
    for (const Span& span : spans)
        passes = std::max(passes, span.count);
    ColumnPasses out;
    for (int j = 0; j < passes; ++j) {
        std::vector<int> columns;
        std::vector<std::uint32_t> takes;
        for (const Span& span : spans) {
            columns.push_back(span.first + std::min(j, span.count - 1));
            takes.push_back(j < span.count ? ~0u : 0u);
        }
        out.columns.push_back(std::move(columns));
        out.takes.push_back(std::move(takes));
    }
    return out;
}

// The AVX2 forms work blocks of 8 destination pixels. A blend of one pass or a copy picks each
// block's source pixels from a window of 8 (enlarging) or of 16 (reducing by less than 2); a blend of
// two passes picks each half block's from a window of 8, those of both passes at once.
constexpr int kBlock = 8;
constexpr int kHalfBlock = kBlock / 2;

// The windows of the sets of columns' groups of `span` destination pixels (in whole blocks), each of
// `size` source pixels from its base, with each group's picks of every set in turn; none when some
// group's columns do not fit one.
std::optional<TStretchWindows> WindowsOf(const std::vector<std::vector<int>>& sets, int srcWidth, int span,
                                         int size)
{
    if (srcWidth < size)
        return std::nullopt;
    TStretchWindows windows;
    const std::size_t whole = sets[0].size() / kBlock * kBlock;
    for (std::size_t x = 0; x < whole; x += static_cast<std::size_t>(span)) {
        const auto begin = static_cast<std::ptrdiff_t>(x);
        const auto end = begin + span;
        int lo = srcWidth;
        int hi = 0;
        for (const std::vector<int>& columns : sets) {
            const auto [min, max] = std::minmax_element(columns.begin() + begin, columns.begin() + end);
            lo = std::min(lo, *min);
            hi = std::max(hi, *max);
        }
        // Kept inside the row: a group near its end reads the row's last pixels.
        const int base = std::min(lo, srcWidth - size);
        if (hi - base >= size)
            return std::nullopt;
        windows.bases.push_back(base);
        for (const std::vector<int>& columns : sets)
            for (auto i = begin; i < end; ++i)
                windows.picks.push_back(columns[static_cast<std::size_t>(i)] - base);
    }
    return windows;
}

// The windows of one set of columns per block, of the narrower size that fits (0 when none does).
int BlockWindowsOf(const std::vector<int>& columns, int srcWidth, TStretchWindows& out)
{
    for (const int size : {kBlock, 2 * kBlock}) {
        if (std::optional<TStretchWindows> windows = WindowsOf({columns}, srcWidth, kBlock, size)) {
            out = std::move(*windows);
            return size;
        }
    }
    return 0;
}

#if defined(XE_HAVE_AVX2)

// floor((3d + s) / 4) in every byte is floor((d + floor((d + s) / 2)) / 2), and an average rounding
// down is the complement of pavgb's (which rounds up) of the complements. So on complemented bytes
// the blend is two pavgb: ~Q(d, s) = avg(~d, avg(~d, ~s)). The blends keep each block complemented
// through all its steps, and complement it back and make the fourth bytes 0 once when they store it.
XE_AVX2 inline __m256i QuarterOfComplementsAvx2(__m256i nd, __m256i ns)
{
    return _mm256_avg_epu8(nd, _mm256_avg_epu8(nd, ns));
}

XE_AVX2 inline __m256i LoadBlock(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

// The windows as plain pointers, which the loops keep in registers; `takes` and `blockTakes` are
// the second pass's, per pixel and per block.
struct TWindowView {
    const int* bases;
    const std::int32_t* picks;
    const std::uint32_t* takes;
    const std::uint8_t* blockTakes;
};

// The 8 pixels `picks` choose from a window's first 8 pixels `lo` and, in a wide window, its next 8 `hi`.
template <bool Wide> XE_AVX2 inline __m256i PickAvx2(__m256i lo, __m256i hi, __m256i picks)
{
    if constexpr (!Wide)
        return _mm256_permutevar8x32_epi32(lo, picks);
    return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, picks), _mm256_permutevar8x32_epi32(hi, picks),
                              _mm256_cmpgt_epi32(picks, _mm256_set1_epi32(kBlock - 1)));
}

// The rows a blend draws on: the destination, and optionally a row it first blends a quarter of the
// way toward and a row that takes a copy of the result.
struct TBlendRows {
    Pixel32* dst;
    const Pixel32* under;
    Pixel32* copy;
};

// The complemented block b of the destination row, blended first toward `under` when `Over`.
template <bool Over> XE_AVX2 inline __m256i LoadComplemented(TBlendRows rows, std::size_t b, __m256i ones)
{
    const __m256i nd = _mm256_xor_si256(LoadBlock(rows.dst + b * kBlock), ones);
    if constexpr (!Over)
        return nd;
    return QuarterOfComplementsAvx2(nd, _mm256_xor_si256(LoadBlock(rows.under + b * kBlock), ones));
}

// Complements block b back with its fourth bytes 0, into the destination row and, when `Over`, the copy.
template <bool Over> XE_AVX2 inline void StoreComplemented(TBlendRows rows, std::size_t b, __m256i nd)
{
    const __m256i out = _mm256_andnot_si256(nd, _mm256_set1_epi32(0x00FFFFFF));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows.dst + b * kBlock), out);
    if constexpr (Over)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows.copy + b * kBlock), out);
}

// Blocks `from` to `to` - 1 of a destination row blended with `count` source rows, `pitch` bytes
// apart, in order, in one pass, with each block loaded and stored once; `Over` when the rows'
// `under` and `copy` are given; `Rows` when `count` is known to be 1 or 2, which unrolls the loop over
// the source rows (a block meets few of them).
template <bool Wide, bool Over, int Rows>
XE_AVX2 void QuarterBlocksAvx2(TBlendRows rows, const std::uint8_t* src, std::ptrdiff_t pitch, int count,
                               TWindowView w, std::size_t from, std::size_t to)
{
    if constexpr (Rows != 0)
        count = Rows;
    const __m256i ones = _mm256_set1_epi8(-1);
    for (std::size_t b = from; b < to; ++b) {
        const __m256i picks = LoadBlock(w.picks + b * kBlock);
        __m256i nd = LoadComplemented<Over>(rows, b, ones);
        for (int r = 0; r < count; ++r) {
            const Pixel32* window = reinterpret_cast<const Pixel32*>(src + r * pitch) + w.bases[b];
            const __m256i hi = Wide ? LoadBlock(window + kBlock) : ones;
            nd = QuarterOfComplementsAvx2(nd, _mm256_xor_si256(PickAvx2<Wide>(LoadBlock(window), hi, picks), ones));
        }
        StoreComplemented<Over>(rows, b, nd);
    }
}

// The same in two passes (the second keeps the pixels its `takes` words leave out): each half block
// picks the source pixels of both passes from its window into its low and high 4 lanes, and two lane
// exchanges gather the halves' first and second passes.
template <bool Over, int Rows>
XE_AVX2 void QuarterPairBlocksAvx2(TBlendRows rows, const std::uint8_t* src, std::ptrdiff_t pitch, int count,
                                   TWindowView w, std::size_t from, std::size_t to)
{
    if constexpr (Rows != 0)
        count = Rows;
    const __m256i ones = _mm256_set1_epi8(-1);
    for (std::size_t b = from; b < to; ++b) {
        const __m256i lowPicks = LoadBlock(w.picks + 2 * b * kBlock);
        const __m256i highPicks = LoadBlock(w.picks + (2 * b + 1) * kBlock);
        const int lowBase = w.bases[2 * b];
        const int highBase = w.bases[2 * b + 1];
        const bool both = w.blockTakes[b] != 0;
        const __m256i takes = both ? LoadBlock(w.takes + b * kBlock) : ones;
        __m256i nd = LoadComplemented<Over>(rows, b, ones);
        for (int r = 0; r < count; ++r) {
            const auto* row = reinterpret_cast<const Pixel32*>(src + r * pitch);
            const __m256i low = _mm256_permutevar8x32_epi32(LoadBlock(row + lowBase), lowPicks);
            const __m256i high = _mm256_permutevar8x32_epi32(LoadBlock(row + highBase), highPicks);
            const __m256i first = _mm256_xor_si256(_mm256_permute2x128_si256(low, high, 0x20), ones);
            nd = QuarterOfComplementsAvx2(nd, first);
            if (both) {
                const __m256i second = _mm256_xor_si256(_mm256_permute2x128_si256(low, high, 0x31), ones);
                nd = _mm256_blendv_epi8(nd, QuarterOfComplementsAvx2(nd, second), takes);
            }
        }
        StoreComplemented<Over>(rows, b, nd);
    }
}

template <bool Wide>
XE_AVX2 void CopyBlocksAvx2(Pixel32* dst, const Pixel32* src, const int* bases, const std::int32_t* picks,
                            std::size_t blocks)
{
    for (std::size_t b = 0; b < blocks; ++b) {
        const Pixel32* window = src + bases[b];
        const __m256i hi = Wide ? LoadBlock(window + kBlock) : _mm256_setzero_si256();
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + b * kBlock),
                            PickAvx2<Wide>(LoadBlock(window), hi, LoadBlock(picks + b * kBlock)));
    }
}

// The whole blocks `from` to `to` - 1 of a row: in one pass by windows of `size`, or in two when
// there are the second pass's `takes` words.
template <bool Over, int Rows>
void QuarterBlocks(const TStretchWindows& windows, int size, const std::uint32_t* takes, TBlendRows rows,
                   const std::uint8_t* src, std::ptrdiff_t pitch, int count, std::size_t from, std::size_t to)
{
    const TWindowView w = {windows.bases.data(), windows.picks.data(), takes, windows.takes.data()};
    if (takes != nullptr)
        QuarterPairBlocksAvx2<Over, Rows>(rows, src, pitch, count, w, from, to);
    else if (size == kBlock)
        QuarterBlocksAvx2<false, Over, Rows>(rows, src, pitch, count, w, from, to);
    else
        QuarterBlocksAvx2<true, Over, Rows>(rows, src, pitch, count, w, from, to);
}

// The same with the loops unrolled for the usual counts of source rows.
template <bool Over>
void QuarterBlocks(const TStretchWindows& windows, int size, const std::uint32_t* takes, TBlendRows rows,
                   const std::uint8_t* src, std::ptrdiff_t pitch, int count, std::size_t from, std::size_t to)
{
    if (count == 1)
        QuarterBlocks<Over, 1>(windows, size, takes, rows, src, pitch, count, from, to);
    else if (count == 2)
        QuarterBlocks<Over, 2>(windows, size, takes, rows, src, pitch, count, from, to);
    else
        QuarterBlocks<Over, 0>(windows, size, takes, rows, src, pitch, count, from, to);
}

#endif

} // namespace

TStretchRows32::TStretchRows32(int srcWidth, int srcHeight, int dstWidth, int dstHeight)
    : rows_(Spans(srcHeight, dstHeight)), width_(dstWidth)
{
    const std::vector<Span> columnSpans = Spans(srcWidth, dstWidth);
    ColumnPasses passes = PassesOf(columnSpans);
    columns_ = std::move(passes.columns);
    takes_ = std::move(passes.takes);
    lasts_ = Lasts(columnSpans);
    runs_ = RunsOf(columns_[0]);
    byRuns_ = static_cast<int>(runs_.size()) * kRunWorthwhile <= dstWidth;
    // The AVX2 blend takes one or two passes (reductions by less than 2).
    if (columns_.size() == 1) {
        windowSize_ = BlockWindowsOf(columns_[0], srcWidth, windows_);
    } else if (std::optional<TStretchWindows> pairs;
               columns_.size() == 2 && (pairs = WindowsOf(columns_, srcWidth, kHalfBlock, kBlock))) {
        windows_ = std::move(*pairs);
        windowSize_ = kBlock;
        for (std::size_t x = 0; x + kBlock <= takes_[1].size(); x += kBlock)
            windows_.takes.push_back(std::any_of(takes_[1].begin() + static_cast<std::ptrdiff_t>(x),
                                                 takes_[1].begin() + static_cast<std::ptrdiff_t>(x + kBlock),
                                                 [](std::uint32_t t) { return t != 0; }));
    } else {
        windowSize_ = 0;
    }
    copyWindowSize_ = BlockWindowsOf(lasts_, srcWidth, copyWindows_);
}

void TStretchRows32::BlendRows(std::uint8_t* dst, const std::uint8_t* src, int pitch, int count, int first,
                               int last) const
{
    auto* to = reinterpret_cast<Pixel32*>(dst);
#if defined(XE_HAVE_AVX2)
    if (windowSize_ != 0 && XeHasAvx2()) {
        // Whole blocks inside the columns; the pixels at either side each take their rows and passes in order.
        const std::size_t firstBlock = static_cast<std::size_t>((first + kBlock - 1) / kBlock);
        const std::size_t lastBlock = std::max(firstBlock, static_cast<std::size_t>(last / kBlock));
        QuarterBlocks<false>(windows_, windowSize_, SecondTakes(), {to, nullptr, nullptr}, src, pitch, count,
                             firstBlock, lastBlock);
        const int left = std::min(last, static_cast<int>(firstBlock) * kBlock);
        const int right = std::max(left, static_cast<int>(lastBlock) * kBlock);
        BlendColumns(dst, src, pitch, count, first, left);
        BlendColumns(dst, src, pitch, count, right, last);
        return;
    }
#endif
    if (first != 0 || last != width_ || !byRuns_) {
        BlendColumns(dst, src, pitch, count, first, last);
        return;
    }
    for (int r = 0; r < count; ++r) {
        const auto* from = reinterpret_cast<const Pixel32*>(src + static_cast<std::ptrdiff_t>(r) * pitch);
        for (const Run& run : runs_)
            XeVectorRun<&QuarterRunRow32>(to + run.dst, from + run.src, run.count);
        for (std::size_t j = 1; j < columns_.size(); ++j)
            XeVectorRun<&QuarterGatherPassRow32>(to, from, columns_[j].data(), takes_[j].data(), width_);
    }
}

void TStretchRows32::BlendRowsOver(std::uint8_t* dst, const std::uint8_t* under, std::uint8_t* copy,
                                   const std::uint8_t* src, int pitch, int count) const
{
    auto* to = reinterpret_cast<Pixel32*>(dst);
    const auto* toward = reinterpret_cast<const Pixel32*>(under);
    int done = 0;
#if defined(XE_HAVE_AVX2)
    if (windowSize_ != 0 && XeHasAvx2()) {
        const auto blocks = static_cast<std::size_t>(width_ / kBlock);
        const TBlendRows rows = {to, toward, reinterpret_cast<Pixel32*>(copy)};
        QuarterBlocks<true>(windows_, windowSize_, SecondTakes(), rows, src, pitch, count, 0, blocks);
        done = static_cast<int>(blocks) * kBlock;
    }
#endif
    // The pixels after the whole blocks, or all of them. Quarter32 makes the fourth bytes 0 instead of
    // blending them, which the stretch's blend makes them after it in any case.
    XeVectorRun<&QuarterRunRow32>(to + done, toward + done, width_ - done);
    BlendRows(dst, src, pitch, count, done, width_);
    std::memcpy(copy + 4 * done, dst + 4 * done, static_cast<std::size_t>(4 * (width_ - done)));
}

void TStretchRows32::BlendColumns(std::uint8_t* dst, const std::uint8_t* src, int pitch, int count, int first,
                                  int last) const
{
    if (first >= last)
        return;
    auto* to = reinterpret_cast<Pixel32*>(dst);
    for (int r = 0; r < count; ++r) {
        const auto* from = reinterpret_cast<const Pixel32*>(src + static_cast<std::ptrdiff_t>(r) * pitch);
        XeVectorRun<&QuarterGatherRow32>(to + first, from, columns_[0].data() + first, last - first);
        for (std::size_t j = 1; j < columns_.size(); ++j)
            XeVectorRun<&QuarterGatherPassRow32>(to + first, from, columns_[j].data() + first,
                                                 takes_[j].data() + first, last - first);
    }
}

void TStretchRows32::CopyRow(std::uint8_t* dst, const std::uint8_t* src) const
{
    auto* to = reinterpret_cast<Pixel32*>(dst);
    const auto* from = reinterpret_cast<const Pixel32*>(src);
    int done = 0;
#if defined(XE_HAVE_AVX2)
    if (copyWindowSize_ != 0 && XeHasAvx2()) {
        const TStretchWindows& w = copyWindows_;
        if (copyWindowSize_ == kBlock)
            CopyBlocksAvx2<false>(to, from, w.bases.data(), w.picks.data(), w.bases.size());
        else
            CopyBlocksAvx2<true>(to, from, w.bases.data(), w.picks.data(), w.bases.size());
        done = static_cast<int>(w.bases.size()) * kBlock;
    }
#endif
    XeVectorRun<&CopyGatherRow32>(to + done, from, lasts_.data() + done, width_ - done);
}

namespace {

// Every destination row is blended with each source row it meets, in order, a whole row at a time.
void StretchBlend32(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst,
                    int dstWidth, int dstHeight, int dstPitch)
{
    const TStretchRows32 rows(srcWidth, srcHeight, dstWidth, dstHeight);
    for (int y = 0; y < dstHeight; ++y)
        rows.BlendRows(Row(dst, dstPitch, y), Row(src, srcPitch, rows.Rows(y).first), srcPitch, rows.Rows(y).count, 0,
                       dstWidth);
}

// 3-byte pixels: each source row's first source pixels are gathered into a row and blended in one
// run; the few destination pixels that meet more (reductions) then take the others, in their order.
void StretchBlend24(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst,
                    int dstWidth, int dstHeight, int dstPitch)
{
    const std::vector<Span> columnSpans = Spans(srcWidth, dstWidth);
    std::vector<int> repeated;
    for (int x = 0; x < dstWidth; ++x)
        if (columnSpans[static_cast<std::size_t>(x)].count > 1)
            repeated.push_back(x);
    std::vector<std::uint8_t> gathered(static_cast<std::size_t>(dstWidth) * 3);
    const std::vector<Span> rowSpans = Spans(srcHeight, dstHeight);
    for (int y = 0; y < dstHeight; ++y) {
        std::uint8_t* to = Row(dst, dstPitch, y);
        const Span rows = rowSpans[static_cast<std::size_t>(y)];
        for (int r = rows.first; r < rows.first + rows.count; ++r) {
            const std::uint8_t* from = Row(src, srcPitch, r);
            for (int x = 0; x < dstWidth; ++x)
                std::memcpy(&gathered[static_cast<std::size_t>(x) * 3],
                            from + columnSpans[static_cast<std::size_t>(x)].first * 3, 3);
            XeVectorRun<&QuarterRow>(to, gathered.data(), dstWidth * 3);
            for (const int x : repeated) {
                const Span span = columnSpans[static_cast<std::size_t>(x)];
                for (int s = span.first + 1; s < span.first + span.count; ++s)
                    Quarter24(to + x * 3, from + s * 3);
            }
        }
    }
}

} // namespace

void StretchRect8(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst, int dstWidth,
                  int dstHeight, int dstPitch)
{
    StretchCopy<1>(src, srcWidth, srcHeight, srcPitch, dst, dstWidth, dstHeight, dstPitch);
}

void StretchRect16(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst,
                   int dstWidth, int dstHeight, int dstPitch)
{
    StretchCopy<3>(src, srcWidth, srcHeight, srcPitch, dst, dstWidth, dstHeight, dstPitch);
}

void StretchRect32(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst,
                   int dstWidth, int dstHeight, int dstPitch)
{
    StretchCopy<4>(src, srcWidth, srcHeight, srcPitch, dst, dstWidth, dstHeight, dstPitch);
}

void StretchBlendRect24(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst,
                        int dstWidth, int dstHeight, int dstPitch)
{
    if (!Empty(srcWidth, srcHeight, dstWidth, dstHeight))
        StretchBlend24(src, srcWidth, srcHeight, srcPitch, dst, dstWidth, dstHeight, dstPitch);
}

void StretchBlendRect32(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst,
                        int dstWidth, int dstHeight, int dstPitch)
{
    if (!Empty(srcWidth, srcHeight, dstWidth, dstHeight))
        StretchBlend32(src, srcWidth, srcHeight, srcPitch, dst, dstWidth, dstHeight, dstPitch);
}
