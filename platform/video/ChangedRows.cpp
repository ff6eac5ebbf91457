// ChangedRows: copies a rectangle of rows between two pictures of one layout, writing only what differs.
#include "platform/video/ChangedRows.h"

#include "platform/video/RowPrefetch.h"

#include <bit>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace video {

namespace {

// The first byte from the start, and the last byte from the end, at which two rows differ;
// the rows must differ somewhere. Sixteen bytes a step: these scans run on every changed row
// a present copies.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    std::size_t i = 0;
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
        const __m128i equal = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(equal)) ^ 0xFFFFu;
        if (mask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    while (a[i] == b[i])
        ++i;
    return i;
}

std::size_t LastDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    std::size_t end = n;
#ifdef __SSE2__
    for (; end >= 16; end -= 16) {
        const __m128i equal = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + end - 16)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + end - 16)));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(equal)) ^ 0xFFFFu;
        if (mask != 0)
            return end - 16 + 31 - static_cast<std::size_t>(std::countl_zero(mask));
    }
#endif
    while (a[end - 1] == b[end - 1])
        --end;
    return end - 1;
}

// The byte range [first, last) in which two rows differ; first == last when they are equal.
std::pair<std::size_t, std::size_t> ChangedBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    if (std::memcmp(a, b, n) == 0)
        return {0, 0};
    return {FirstDifference(a, b, n), LastDifference(a, b, n) + 1};
}

} // namespace

Rect CopyChangedRows(const Rect& rect, int bytes, std::uint8_t* dst, std::ptrdiff_t dstPitch, const std::uint8_t* src,
                     std::ptrdiff_t srcPitch)
{
    const std::size_t rowBytes = static_cast<std::size_t>(rect.Width()) * bytes;
    // The destination's rows are asked for ahead: where the source differs they are read and
    // written, and a small rectangle's rows are far apart.
    const bool prefetch = rowBytes <= kPrefetchRowBytes;
    Rect changed;
    for (int y = rect.top; y < rect.bottom; ++y, dst += dstPitch, src += srcPitch) {
        if (prefetch && y + kPrefetchRows < rect.bottom)
            PrefetchRow(dst + kPrefetchRows * dstPitch, rowBytes, true);
        const auto [first, last] = ChangedBytes(dst, src, rowBytes);
        if (first == last)
            continue;
        std::memcpy(dst + first, src + first, last - first);
        const int x0 = rect.left + static_cast<int>(first / bytes);
        const int x1 = rect.left + static_cast<int>((last + bytes - 1) / bytes);
        changed = Bound(changed, Rect{x0, y, x1, y + 1});
    }
    return changed;
}

} // namespace video
