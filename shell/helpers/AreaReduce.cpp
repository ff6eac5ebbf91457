#include "shell/helpers/AreaReduce.h"

#include "graphics/kernels/VectorLoops.h"

#include <emmintrin.h>
#if defined(XE_HAVE_AVX2)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <memory>
#include <numeric>
#include <span>
#include <type_traits>
#include <vector>

namespace {

// A source index and the part of it that one destination index covers, in units of gcd / dstSize
// of a source pixel (so that every destination index covers srcSize / gcd units in all).
struct Share {
    int index;
    std::uint32_t weight;
};

// The shares of every destination index j, listed from first[j] to first[j + 1]. In units, each
// destination index covers srcSize / gcd and each source index dstSize / gcd, so destination j
// covers [j x total, (j + 1) x total) and the overlaps are whole numbers without any division.
struct Shares {
    std::vector<Share> list;
    std::vector<std::size_t> first;
    std::uint32_t total = 0; // units one destination index covers

    Shares(int srcSize, int dstSize)
    {
        const std::int64_t unit = std::gcd(srcSize, dstSize), src = srcSize / unit, dst = dstSize / unit;
        total = static_cast<std::uint32_t>(src);
        // Each source index is listed once, and again for each destination boundary inside it.
        list.reserve(static_cast<std::size_t>(srcSize) + static_cast<std::size_t>(dstSize));
        first.reserve(static_cast<std::size_t>(dstSize) + 1);
        first.push_back(0);
        std::int64_t i = 0; // the first source index that destination j meets
        for (std::int64_t j = 0; j < dstSize; ++j) {
            const std::int64_t begin = j * src, end = begin + src;
            while ((i + 1) * dst <= begin)
                ++i;
            for (std::int64_t k = i; k * dst < end; ++k) {
                const std::int64_t covered = std::min(end, (k + 1) * dst) - std::max(begin, k * dst);
                list.push_back({static_cast<int>(k), static_cast<std::uint32_t>(covered)});
            }
            first.push_back(list.size());
        }
    }
};

// Rounded division by a fixed divisor through a 64-bit reciprocal: the product's high half is
// the quotient or one short of it, which one comparison mends.
class RoundedDivision {
public:
    explicit RoundedDivision(std::uint64_t divisor) : divisor_(divisor), reciprocal_(~std::uint64_t{0} / divisor) {}
    std::uint8_t operator()(std::int64_t sum) const
    {
        const std::uint64_t n = static_cast<std::uint64_t>(sum) + divisor_ / 2;
        std::uint64_t q = static_cast<std::uint64_t>((static_cast<unsigned __int128>(n) * reciprocal_) >> 64);
        if ((q + 1) * divisor_ <= n)
            ++q;
        return static_cast<std::uint8_t>(q);
    }

private:
    std::uint64_t divisor_;
    std::uint64_t reciprocal_;
};

// Sets (the first row) or adds weight x row into sums; whole rows of bytes at once, loops the
// compiler vectorises, run in their AVX2 form where the processor has it.
template <typename Sum>
XE_VECTOR_BODY void SetRow(Sum* __restrict sums, const std::uint8_t* __restrict row, std::size_t bytes, Sum weight)
{
    for (std::size_t i = 0; i < bytes; ++i)
        sums[i] = static_cast<Sum>(weight * row[i]);
}

template <typename Sum>
XE_VECTOR_BODY void AddRow(Sum* __restrict sums, const std::uint8_t* __restrict row, std::size_t bytes, Sum weight)
{
    for (std::size_t i = 0; i < bytes; ++i)
        sums[i] = static_cast<Sum>(sums[i] + weight * row[i]);
}

// The column pass of one row of sums: per destination pixel, its blue, green and red sums
// weighted by the column shares.
template <typename Sum>
void Columns(const Sum* sums, const Shares& columns, int pixelBytes, int dstWidth, std::int64_t* out)
{
    for (int x = 0; x < dstWidth; ++x) {
        std::int64_t blue = 0, green = 0, red = 0;
        for (std::size_t k = columns.first[static_cast<std::size_t>(x)]; k < columns.first[static_cast<std::size_t>(x) + 1]; ++k) {
            const Sum* s = sums + static_cast<std::size_t>(columns.list[k].index) * static_cast<std::size_t>(pixelBytes);
            const std::int64_t weight = columns.list[k].weight;
            blue += weight * s[0];
            green += weight * s[1];
            red += weight * s[2];
        }
        out[x * 3] = blue;
        out[x * 3 + 1] = green;
        out[x * 3 + 2] = red;
    }
}

// Division in doubles: (sum + divisor / 2) / divisor is a whole number or lies at least 1 / divisor
// below the next one, so adding 0.5 / divisor (the 0.5 in half) and cutting off the fraction gives
// its floor in both cases; the product's error (quotients below 256) is below 2^-44, far under that
// margin (divisors below 2^31).
struct DoubleDivision {
    explicit DoubleDivision(std::uint64_t divisor)
        : half(static_cast<double>(divisor / 2) + 0.5), reciprocal(1.0 / static_cast<double>(divisor))
    {
    }
    double half;
    double reciprocal;
};

// The column pass for sums and weights below 2^15 and results below 2^31 (the usual sizes), straight
// to bytes: every destination pixel takes the same number of shares (the most any takes, the rest
// padded with weight 0), each multiplying a source pixel's four sums at once (one past the pixel is
// read, so the row has a spare sum).
class PackedColumns {
public:
    PackedColumns(const Shares& columns, int pixelBytes, std::uint64_t divisor) : division_(divisor)
    {
        for (std::size_t x = 0; x + 1 < columns.first.size(); ++x)
            count_ = std::max(count_, columns.first[x + 1] - columns.first[x]);
        for (std::size_t x = 0; x + 1 < columns.first.size(); ++x)
            for (std::size_t k = 0; k < count_; ++k) {
                const std::size_t share = std::min(columns.first[x] + k, columns.first[x + 1] - 1);
                const bool real = columns.first[x] + k < columns.first[x + 1];
                offset_.push_back(static_cast<std::size_t>(columns.list[share].index) * static_cast<std::size_t>(pixelBytes));
                const auto weight = real ? static_cast<std::int32_t>(columns.list[share].weight) : 0;
                weight_.push_back({{weight, weight, weight, weight}});
            }
    }

    void Run(const std::uint16_t* sums, std::uint8_t* out) const
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128d half = _mm_set1_pd(division_.half), reciprocal = _mm_set1_pd(division_.reciprocal);
        for (std::size_t first = 0; first < offset_.size(); first += count_, out += 3) {
            __m128i total = zero;
            for (std::size_t k = first; k < first + count_; ++k) {
                const __m128i four = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(sums + offset_[k])), zero);
                const __m128i weight = _mm_load_si128(reinterpret_cast<const __m128i*>(weight_[k].lanes));
                total = _mm_add_epi32(total, _mm_madd_epi16(four, weight));
            }
            const __m128d lo = _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(total), half), reciprocal);
            const __m128d hi = _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(_mm_srli_si128(total, 8)), half), reciprocal);
            const __m128i quotients = _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
            alignas(16) std::int32_t lanes[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), quotients);
            out[0] = static_cast<std::uint8_t>(lanes[0]);
            out[1] = static_cast<std::uint8_t>(lanes[1]);
            out[2] = static_cast<std::uint8_t>(lanes[2]);
        }
    }

private:
    struct Lanes {
        alignas(16) std::int32_t lanes[4];
    };
    std::size_t count_ = 0;
    std::vector<std::size_t> offset_;
    std::vector<Lanes> weight_;
    DoubleDivision division_;
};

#if defined(XE_HAVE_AVX2)

// The AVX2 reduction of the packed sizes, one destination row at a time with its sums in a work
// row that stays in the first-level cache.
//
// Rows: the source rows of one destination row taken two at a time. The byte multiply-add of two
// interleaved rows weighs and adds both in one step: a packed size has at most 128 units a row and
// a share of all 128 would make the sizes equal (a total of 1), so every weight fits a signed byte
// and every sum stays below 2^15. Each 32-byte column of sums is finished in registers and stored once.
struct RowPair {
    const std::uint8_t* a;
    const std::uint8_t* b;
    alignas(32) std::uint8_t weights[32]; // a's weight, b's weight, repeated
};

// Sums the 32-byte columns at each of Offsets; more than one column a pass loads each pair's
// pointers and weights once for all of them.
template <std::size_t... Offsets>
XE_AVX2 inline void SumRowPairs(std::span<const RowPair> pairs, std::size_t i, std::uint16_t* sums)
{
    constexpr std::size_t columns = sizeof...(Offsets);
    __m256i lo[columns] = {}, hi[columns] = {};
    for (const RowPair& pair : pairs) {
        const __m256i weights = _mm256_load_si256(reinterpret_cast<const __m256i*>(pair.weights));
        std::size_t c = 0;
        for (const std::size_t offset : {Offsets...}) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pair.a + i + offset));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pair.b + i + offset));
            lo[c] = _mm256_add_epi16(lo[c], _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weights));
            hi[c] = _mm256_add_epi16(hi[c], _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weights));
            ++c;
        }
    }
    // The unpacks work within 128-bit halves: lo holds bytes 0-7 and 16-23, hi bytes 8-15 and 24-31.
    std::size_t c = 0;
    for (const std::size_t offset : {Offsets...}) {
        __m256i* to = reinterpret_cast<__m256i*>(sums + i + offset);
        _mm256_storeu_si256(to, _mm256_permute2x128_si256(lo[c], hi[c], 0x20));
        _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(lo[c], hi[c], 0x31));
        ++c;
    }
}

// The weighted sums of bytes bytes of the pairs' rows, two 32-byte columns a pass; a row not a
// multiple of 32 bytes ends with a column that overlaps the one before (the same sums again), one
// shorter than 32 goes byte by byte.
XE_AVX2 void SumRows(std::span<const RowPair> pairs, std::size_t bytes, std::uint16_t* sums)
{
    std::size_t i = 0;
    for (; i + 64 <= bytes; i += 64)
        SumRowPairs<0, 32>(pairs, i, sums);
    if (i + 32 <= bytes) {
        SumRowPairs<0>(pairs, i, sums);
        i += 32;
    }
    if (i < bytes && bytes >= 32)
        SumRowPairs<0>(pairs, bytes - 32, sums);
    else
        for (; i < bytes; ++i) {
            int sum = 0;
            for (const RowPair& pair : pairs)
                sum += pair.weights[0] * pair.a[i] + pair.weights[1] * pair.b[i];
            sums[i] = static_cast<std::uint16_t>(sum);
        }
}

// Columns: each destination pixel takes its source pixels two at a time (padded with weight 0 to
// the most any pixel takes). A shuffle puts the pair's blue, green and red sums side by side and
// one 16-bit multiply-add weighs both; a 256-bit step does this for two destination pixels, one in
// each half. Sums, weights and totals are within the packed bounds, so nothing overflows.
class Avx2Columns {
public:
    Avx2Columns(const Shares& columns, int pixelBytes, std::uint64_t divisor)
        : division_(divisor)
    {
        std::size_t most = 0;
        for (std::size_t x = 0; x + 1 < columns.first.size(); ++x)
            most = std::max(most, columns.first[x + 1] - columns.first[x]);
        pairs_ = (most + 1) / 2;
        pixels_ = columns.first.size() - 1;
        // Two pixels a step and four a store: the pixels past the last have weight 0.
        const std::size_t padded = (pixels_ + 3) / 4 * 4;
        steps_.reserve(padded / 2 * pairs_);
        for (std::size_t x = 0; x < padded; x += 2)
            for (std::size_t p = 0; p < pairs_; ++p) {
                Step step{};
                for (std::size_t half = 0; half < 2; ++half)
                    Fill(step, half, columns, x + half, p, pixelBytes);
                steps_.push_back(step);
            }
        // Pair member m's channel c is the 16-bit sum m x pixelBytes + c; the fourth lane is 0.
        for (int c = 0; c < 3; ++c)
            for (int m = 0; m < 2; ++m) {
                const int word = m * pixelBytes + c;
                shuffle_[4 * c + 2 * m] = static_cast<std::int8_t>(2 * word);
                shuffle_[4 * c + 2 * m + 1] = static_cast<std::int8_t>(2 * word + 1);
            }
        std::fill(shuffle_ + 12, shuffle_ + 16, std::int8_t{-1});
    }

    // Reads 8 sums from each pair's first pixel: the row needs 8 spare sums, set to 0.
    XE_AVX2 void Run(const std::uint16_t* sums, std::uint8_t* out) const
    {
        const __m256i shuffle =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffle_)));
        // Blue, green and red of four pixels from their 32-bit lanes.
        const __m128i pick = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const Step* step = steps_.data();
        for (std::size_t x = 0; x < pixels_; x += 4, out += 12) {
            const __m128i first = Divide(Totals(sums, step, shuffle));
            const __m128i second = Divide(Totals(sums, step + pairs_, shuffle));
            step += 2 * pairs_;
            Store(_mm_shuffle_epi8(_mm_packus_epi16(first, second), pick), out, std::min<std::size_t>(4, pixels_ - x));
        }
    }

private:
    struct Step {
        std::uint32_t offset[2]; // of the pair's first sum, for each of the two pixels
        alignas(32) std::int16_t weights[16];
    };

    void Fill(Step& step, std::size_t half, const Shares& columns, std::size_t x, std::size_t pair,
              int pixelBytes) const
    {
        if (x >= pixels_)
            return;
        const std::size_t begin = columns.first[x], end = columns.first[x + 1];
        const std::size_t k = begin + 2 * pair;
        // A pair wholly past the pixel's shares reads its first pixel with weight 0.
        const int index = columns.list[k < end ? k : begin].index;
        step.offset[half] = static_cast<std::uint32_t>(index * pixelBytes);
        const auto weight = [&](std::size_t share) {
            return share < end ? static_cast<std::int16_t>(columns.list[share].weight) : std::int16_t{0};
        };
        for (std::size_t lane = 0; lane < 3; ++lane) {
            step.weights[8 * half + 2 * lane] = weight(k);
            step.weights[8 * half + 2 * lane + 1] = weight(k + 1);
        }
    }

    // Stores the first 3 x count bytes of pixels: 8 and 4 bytes for a whole four.
    XE_AVX2 static void Store(__m128i pixels, std::uint8_t* out, std::size_t count)
    {
        if (count == 4) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), pixels);
            const std::uint32_t last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(pixels, 8)));
            std::memcpy(out + 8, &last, 4);
            return;
        }
        alignas(16) std::uint8_t bytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes), pixels);
        std::memcpy(out, bytes, 3 * count);
    }

    XE_AVX2 __m256i Totals(const std::uint16_t* sums, const Step* step, __m256i shuffle) const
    {
        __m256i total = _mm256_setzero_si256();
        for (std::size_t p = 0; p < pairs_; ++p, ++step) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + step->offset[0]));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + step->offset[1]));
            const __m256i both = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1), shuffle);
            const __m256i weights = _mm256_load_si256(reinterpret_cast<const __m256i*>(step->weights));
            total = _mm256_add_epi32(total, _mm256_madd_epi16(both, weights));
        }
        return total;
    }

    // The two pixels' quotients as 16-bit lanes.
    XE_AVX2 __m128i Divide(__m256i totals) const
    {
        return _mm_packs_epi32(Quotients(_mm256_castsi256_si128(totals)),
                               Quotients(_mm256_extracti128_si256(totals, 1)));
    }

    XE_AVX2 __m128i Quotients(__m128i totals) const
    {
        const __m256d half = _mm256_set1_pd(division_.half), reciprocal = _mm256_set1_pd(division_.reciprocal);
        return _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(_mm256_cvtepi32_pd(totals), half), reciprocal));
    }

    std::size_t pairs_ = 0;
    std::size_t pixels_ = 0;
    std::vector<Step> steps_;
    std::int8_t shuffle_[16] = {};
    DoubleDivision division_;
};

// The pairs of source rows of destination row y (an odd one out paired with itself at weight 0).
void PairRows(const std::uint8_t* src, int srcPitch, const Shares& rows, std::size_t y, std::vector<RowPair>& pairs)
{
    pairs.clear();
    const std::size_t end = rows.first[y + 1];
    for (std::size_t r = rows.first[y]; r < end; r += 2) {
        RowPair pair{};
        pair.a = src + static_cast<std::ptrdiff_t>(srcPitch) * rows.list[r].index;
        pair.b = r + 1 < end ? src + static_cast<std::ptrdiff_t>(srcPitch) * rows.list[r + 1].index : pair.a;
        const std::uint32_t weightB = r + 1 < end ? rows.list[r + 1].weight : 0;
        for (std::size_t i = 0; i < 32; i += 2) {
            pair.weights[i] = static_cast<std::uint8_t>(rows.list[r].weight);
            pair.weights[i + 1] = static_cast<std::uint8_t>(weightB);
        }
        pairs.push_back(pair);
    }
}

XE_AVX2 void ReduceRowsAvx2(const std::uint8_t* src, std::size_t rowBytes, int srcPitch, std::uint8_t* dst,
                            int dstHeight, int dstPitch, const Shares& rows, const Avx2Columns& columns,
                            std::vector<RowPair>& pairs, std::uint16_t* sums)
{
    for (int y = 0; y < dstHeight; ++y) {
        PairRows(src, srcPitch, rows, static_cast<std::size_t>(y), pairs);
        SumRows(pairs, rowBytes, sums);
        columns.Run(sums, dst + static_cast<std::ptrdiff_t>(dstPitch) * y);
    }
}

// The packed sizes on AVX2; the work memory is all taken before anything is drawn.
bool ReducePackedAvx2(const std::uint8_t* src, int srcWidth, int srcPitch, int pixelBytes, std::uint8_t* dst,
                      int dstHeight, int dstPitch, const Shares& columns, const Shares& rows, std::uint64_t divisor)
{
    const std::size_t rowBytes = static_cast<std::size_t>(srcWidth) * static_cast<std::size_t>(pixelBytes);
    std::vector<std::uint16_t> sums;
    std::unique_ptr<Avx2Columns> columnPass;
    std::vector<RowPair> pairs;
    try {
        sums.resize(rowBytes + 8);
        columnPass = std::make_unique<Avx2Columns>(columns, pixelBytes, divisor);
        std::size_t most = 0;
        for (std::size_t y = 0; y + 1 < rows.first.size(); ++y)
            most = std::max(most, rows.first[y + 1] - rows.first[y]);
        pairs.reserve((most + 1) / 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ReduceRowsAvx2(src, rowBytes, srcPitch, dst, dstHeight, dstPitch, rows, *columnPass, pairs, sums.data());
    return true;
}

#endif

template <typename Sum>
bool Reduce(const std::uint8_t* src, int srcWidth, int srcPitch, int pixelBytes, std::uint8_t* dst, int dstWidth,
            int dstHeight, int dstPitch, const Shares& columns, const Shares& rows)
{
    const std::size_t rowBytes = static_cast<std::size_t>(srcWidth) * static_cast<std::size_t>(pixelBytes);
    const std::uint64_t largest = 255u * static_cast<std::uint64_t>(rows.total);
    const bool packed = std::is_same_v<Sum, std::uint16_t> && largest < 0x8000 && columns.total < 0x8000 &&
                        largest * columns.total < 0x80000000u;
    const std::uint64_t divisor = static_cast<std::uint64_t>(columns.total) * rows.total;
#if defined(XE_HAVE_AVX2)
    if (packed && XeHasAvx2())
        return ReducePackedAvx2(src, srcWidth, srcPitch, pixelBytes, dst, dstHeight, dstPitch, columns, rows, divisor);
#endif
    std::vector<Sum> sums;
    std::vector<std::int64_t> channels;
    std::unique_ptr<PackedColumns> packedColumns;
    try {
        sums.resize(rowBytes + 4);
        if (packed)
            packedColumns = std::make_unique<PackedColumns>(columns, pixelBytes, divisor);
        else
            channels.resize(static_cast<std::size_t>(dstWidth) * 3);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const RoundedDivision divide(divisor);
    for (int y = 0; y < dstHeight; ++y) {
        // Rows first: the source rows one destination row covers into per-byte sums.
        const std::size_t firstRow = rows.first[static_cast<std::size_t>(y)];
        for (std::size_t r = firstRow; r < rows.first[static_cast<std::size_t>(y) + 1]; ++r) {
            const std::uint8_t* row = src + static_cast<std::ptrdiff_t>(srcPitch) * rows.list[r].index;
            const Sum weight = static_cast<Sum>(rows.list[r].weight);
            if (r == firstRow)
                XeVectorRun<&SetRow<Sum>>(sums.data(), row, rowBytes, weight);
            else
                XeVectorRun<&AddRow<Sum>>(sums.data(), row, rowBytes, weight);
        }
        // Then the columns of that one row.
        std::uint8_t* to = dst + static_cast<std::ptrdiff_t>(dstPitch) * y;
        if constexpr (std::is_same_v<Sum, std::uint16_t>) {
            if (packedColumns) {
                packedColumns->Run(sums.data(), to);
                continue;
            }
        }
        Columns<Sum>(sums.data(), columns, pixelBytes, dstWidth, channels.data());
        for (std::size_t i = 0; i < channels.size(); ++i)
            to[i] = divide(channels[i]);
    }
    return true;
}

bool ReduceFrom(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, int pixelBytes, std::uint8_t* dst,
                int dstWidth, int dstHeight, int dstPitch)
{
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return false;
    if (dstWidth > srcWidth || dstHeight > srcHeight)
        return false;
    try {
        const Shares columns(srcWidth, dstWidth);
        const Shares rows(srcHeight, dstHeight);
        // The row sums of a byte reach 255 x rows.total: 16 bits hold them for common sizes.
        if (255u * static_cast<std::uint64_t>(rows.total) <= 0xFFFF)
            return Reduce<std::uint16_t>(src, srcWidth, srcPitch, pixelBytes, dst, dstWidth, dstHeight, dstPitch,
                                         columns, rows);
        return Reduce<std::uint32_t>(src, srcWidth, srcPitch, pixelBytes, dst, dstWidth, dstHeight, dstPitch, columns,
                                     rows);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

bool ReduceRect24(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst,
                  int dstWidth, int dstHeight, int dstPitch)
{
    return ReduceFrom(src, srcWidth, srcHeight, srcPitch, 3, dst, dstWidth, dstHeight, dstPitch);
}

bool ReduceRect32To24(const std::uint8_t* src, int srcWidth, int srcHeight, int srcPitch, std::uint8_t* dst,
                      int dstWidth, int dstHeight, int dstPitch)
{
    return ReduceFrom(src, srcWidth, srcHeight, srcPitch, 4, dst, dstWidth, dstHeight, dstPitch);
}
