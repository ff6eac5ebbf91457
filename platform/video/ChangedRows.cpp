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

#ifdef __SSE2__
// All ones in the bytes at which 16 bytes of two rows agree.
__m128i Equal16(const std::uint8_t* a, const std::uint8_t* b)
{
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
}

// The bytes at which 16 bytes of two rows differ, one bit each.
unsigned Differing16(const std::uint8_t* a, const std::uint8_t* b)
{
    return static_cast<unsigned>(_mm_movemask_epi8(Equal16(a, b))) ^ 0xFFFFu;
}

// Whether 64 bytes of two rows agree.
bool Agree64(const std::uint8_t* a, const std::uint8_t* b)
{
    __m128i equal = Equal16(a, b);
    for (int k = 16; k < 64; k += 16)
        equal = _mm_and_si128(equal, Equal16(a + k, b + k));
    return _mm_movemask_epi8(equal) == 0xFFFF;
}
#endif

// The first byte at which two rows of `n` bytes differ, `n` when they agree. These scans run on
// every row a present copies, so they go 64 bytes a step while the rows agree and each row is read
// once to find its first difference (an equal row costs one pass).
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    std::size_t i = 0;
#ifdef __SSE2__
    while (i + 64 <= n && Agree64(a + i, b + i))
        i += 64;
    for (; i + 16 <= n; i += 16)
        if (const unsigned mask = Differing16(a + i, b + i); mask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(mask));
#endif
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// The last byte at which two rows of `n` bytes differ, given that they differ at `first`: the scan
// from the end stops there at the latest.
std::size_t LastDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t first, std::size_t n)
{
    std::size_t end = n;
#ifdef __SSE2__
    while (end >= first + 64 && Agree64(a + end - 64, b + end - 64))
        end -= 64;
    for (; end >= first + 16; end -= 16)
        if (const unsigned mask = Differing16(a + end - 16, b + end - 16); mask != 0)
            return end - 16 + 31 - static_cast<std::size_t>(std::countl_zero(mask));
#endif
    while (a[end - 1] == b[end - 1])
        --end;
    return end - 1;
}

// The byte range [first, last) in which two rows differ; first == last when they are equal.
std::pair<std::size_t, std::size_t> ChangedBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    const std::size_t first = FirstDifference(a, b, n);
    if (first == n)
        return {0, 0};
    return {first, LastDifference(a, b, first, n) + 1};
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
