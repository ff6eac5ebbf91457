#include "shell/transition/ZoomSteps.h"

#include "graphics/kernels/VectorLoops.h"
#include "shell/helpers/StretchRect.h"

#include <cstring>
#include <optional>
#if defined(XE_HAVE_AVX2)
#include <immintrin.h>
#endif

namespace ZoomSteps {

namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kRowBytes = 4 * kW;
// The shrinking zoom's blend toward the target: a quarter of the way.
constexpr int kQuarterLevel = 32;

// a + floor((b - a) x level / 128) in every byte, worked in 16-bit lanes (the product fits, the
// arithmetic shift floors); out may be the row a or b.
XE_VECTOR_BODY void BlendBytes(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, int count, int level)
{
    const auto lv = static_cast<std::int16_t>(level);
    XE_INDEPENDENT_ROWS
    for (int i = 0; i < count; ++i) {
        const auto product = static_cast<std::int16_t>((b[i] - a[i]) * lv);
        out[i] = static_cast<std::uint8_t>(a[i] + static_cast<std::int16_t>(product >> 7));
    }
}

#if defined(XE_HAVE_AVX2)

// The same for a level of 1 to 127 as (a x (128 - level) + b x level) >> 7, which equals it: one
// multiply-add of the interleaved bytes by the two weights (each fits a signed byte, the sum 15 bits).
XE_AVX2 void BlendRowAvx2(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, int level)
{
    const __m256i weights = _mm256_set1_epi16(static_cast<short>(level << 8 | (128 - level)));
    for (int i = 0; i < kRowBytes; i += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(va, vb), weights);
        const __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(va, vb), weights);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_packus_epi16(_mm256_srli_epi16(lo, 7), _mm256_srli_epi16(hi, 7)));
    }
}

// The blend at a quarter, a + floor((b - a) / 4) = floor((3a + b) / 4), of `bytes` (a multiple of 32)
// into both a and copy: an average rounding down is the complement of pavgb's of the complements, so
// the blend is the complement of avg(~a, avg(~a, ~b)).
XE_AVX2 void QuarterRowAvx2(std::uint8_t* a, std::uint8_t* copy, const std::uint8_t* b, int bytes)
{
    const __m256i ones = _mm256_set1_epi8(-1);
    for (int i = 0; i < bytes; i += 32) {
        const __m256i na = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)), ones);
        const __m256i nb = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)), ones);
        const __m256i blend = _mm256_xor_si256(_mm256_avg_epu8(na, _mm256_avg_epu8(na, nb)), ones);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + i), blend);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy + i), blend);
    }
}

#endif

void BlendRow(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, int level)
{
#if defined(XE_HAVE_AVX2)
    if (level > 0 && level < 128 && XeHasAvx2()) {
        BlendRowAvx2(out, a, b, level);
        return;
    }
#endif
    XeVectorRun<&BlendBytes>(out, a, b, kRowBytes, level);
}

// `bytes` of the destination's row blended a quarter of the way toward the target's, and copied into
// the source's.
void QuarterSpan(std::uint8_t* d, const std::uint8_t* t, std::uint8_t* s, int bytes)
{
    int done = 0;
#if defined(XE_HAVE_AVX2)
    if (XeHasAvx2()) {
        done = bytes / 32 * 32;
        QuarterRowAvx2(d, s, t, done);
    }
#endif
    XeVectorRun<&BlendBytes>(d + done, d + done, t + done, bytes - done, kQuarterLevel);
    std::memcpy(s + done, d + done, static_cast<std::size_t>(bytes - done));
}

// The source row an enlarging stretch reads for destination row y.
int GrowingRead(const TStretchRows32& stretch, TRect inset, int y)
{
    return inset.y + stretch.Rows(y).first;
}

// An enlarging stretch from the picture it writes: rows top-down up to the first that reads no row
// below itself, then the others bottom-up. Each row reads at or below itself before the split and
// at or above itself (never above the split) after it, so it reads no row already written.
template <typename Visit> void GrowingOrder(const TStretchRows32& stretch, TRect inset, Visit visit)
{
    int split = 0;
    while (split < kH && GrowingRead(stretch, inset, split) > split)
        ++split;
    for (int y = 0; y < split; ++y)
        visit(y);
    for (int y = kH - 1; y >= split; --y)
        visit(y);
}

// A reducing stretch of the whole picture it writes into its inset: rows from the first inset row
// that reads no row above itself upwards, then the others downwards. Rows above the split read at
// or above themselves, the others at or below (never above the split), and the rows outside the
// inset read nothing and come after the inset rows next to them.
template <typename Visit> void ShrinkingOrder(const TStretchRows32& stretch, TRect inset, Visit visit)
{
    int split = inset.y;
    while (split < inset.y + inset.h && stretch.Rows(split - inset.y).first < split)
        ++split;
    for (int y = split - 1; y >= 0; --y)
        visit(y);
    for (int y = split; y < kH; ++y)
        visit(y);
}

} // namespace

void ZoomIn(TRows source, TRect inset, TRows dest, const TRows* target, bool writeBack, int level)
{
    const TStretchRows32 stretch(inset.w, inset.h, kW, kH);
    GrowingOrder(stretch, inset, [&](int y) {
        std::uint8_t* d = dest.Row(y);
        stretch.BlendRow(d, source.Row(GrowingRead(stretch, inset, y)) + 4 * inset.x);
        if (!writeBack)
            return;
        if (target != nullptr)
            BlendRow(source.Row(y), d, target->Row(y), level);
        else
            std::memcpy(source.Row(y), d, kRowBytes);
    });
}

void ZoomInGrowing(TRows source, TRows dest, TRect inset, const TRows* target, TRect grow, int level)
{
    const TStretchRows32 stretch(inset.w, inset.h, kW, kH);
    std::optional<TStretchRows32> reduce;
    if (target != nullptr)
        reduce.emplace(kW, kH, grow.w, grow.h);
    GrowingOrder(stretch, inset, [&](int y) {
        std::uint8_t* s = source.Row(y);
        const std::uint8_t* from = dest.Row(GrowingRead(stretch, inset, y)) + 4 * inset.x;
        if (reduce && y >= grow.y && y < grow.y + grow.h) {
            // The trail under the target's copy would be overwritten: only its sides are drawn.
            stretch.BlendRows(s, from, 0, 1, 0, grow.x);
            stretch.BlendRows(s, from, 0, 1, grow.x + grow.w, kW);
            const TStretchSpan rows = reduce->Rows(y - grow.y);
            reduce->CopyRow(s + 4 * grow.x, target->Row(rows.first + rows.count - 1));
        } else {
            stretch.BlendRow(s, from);
        }
        BlendRow(dest.Row(y), dest.Row(y), s, level);
    });
}

void Shrink(TRows source, TRows dest, TRect inset, const TRows* target)
{
    const TStretchRows32 stretch(kW, kH, inset.w, inset.h);
    const int left = 4 * inset.x;
    const int right = 4 * (inset.x + inset.w);
    ShrinkingOrder(stretch, inset, [&](int y) {
        std::uint8_t* d = dest.Row(y);
        std::uint8_t* s = source.Row(y);
        const std::uint8_t* t = target != nullptr ? target->Row(y) : nullptr;
        if (y < inset.y || y >= inset.y + inset.h) {
            if (t != nullptr)
                QuarterSpan(d, t, s, kRowBytes);
            else
                std::memcpy(s, d, kRowBytes);
            return;
        }
        // The row is blended toward the target, stretched over the inset and copied back in one pass,
        // unless the stretch reads the row itself: then the row is copied back after it.
        const TStretchSpan rows = stretch.Rows(y - inset.y);
        const std::uint8_t* from = source.Row(rows.first);
        if (t != nullptr && (y < rows.first || y >= rows.first + rows.count)) {
            // In the order of the addresses, which the processor's prefetcher follows.
            QuarterSpan(d, t, s, left);
            stretch.BlendRowsOver(d + left, t + left, s + left, from, source.pitch, rows.count);
            QuarterSpan(d + right, t + right, s + right, kRowBytes - right);
            return;
        }
        if (t != nullptr)
            BlendRow(d, d, t, kQuarterLevel);
        stretch.BlendRows(d + left, from, source.pitch, rows.count, 0, inset.w);
        std::memcpy(s, d, kRowBytes);
    });
}

void ZoomOut(TRows source, TRows dest, const TRows* target, TRect inset, int level)
{
    std::optional<TStretchRows32> stretch;
    if (target != nullptr)
        stretch.emplace(inset.w, inset.h, kW, kH);
    for (int y = 0; y < kH; ++y) {
        std::uint8_t* s = source.Row(y);
        std::uint8_t* d = dest.Row(y);
        if (stretch)
            stretch->BlendRow(s, target->Row(GrowingRead(*stretch, inset, y)) + 4 * inset.x);
        BlendRow(d, d, s, level);
        std::memcpy(s, d, kRowBytes);
    }
}

} // namespace ZoomSteps
