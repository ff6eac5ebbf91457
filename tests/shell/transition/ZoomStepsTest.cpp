// The zoom kinds 7 to 10 step by step against a plain model of their drawing: every byte of the
// destination and of the source (their work picture) after every step, on noisy pictures at 24 and
// 32 bits, with and without a target, and which pictures each step reports as changed.
#include "shell/transition/TScreenTransition.h"

#include "tests/shell/transition/TransitionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace transitiontest;

constexpr int kW = 640;
constexpr int kH = 480;

// A picture's pixels as plain bytes, row after row.
struct Frame {
    int bytes = 0;
    Bytes pixels;

    std::uint8_t* At(int x, int y) { return &pixels[static_cast<std::size_t>((y * kW + x) * bytes)]; }
    const std::uint8_t* At(int x, int y) const { return &pixels[static_cast<std::size_t>((y * kW + x) * bytes)]; }
};

// Reads the picture into the frame, whose storage is kept from one read to the next.
void Read(TXeRGBBits& bits, Frame& frame)
{
    frame.bytes = PixFormatBytes(bits.PixFormat());
    frame.pixels.resize(static_cast<std::size_t>(kW * kH * frame.bytes));
    ASSERT_TRUE(bits.Lock());
    for (int y = 0; y < kH; ++y) {
        const std::uint8_t* row = bits.Bits() + static_cast<std::ptrdiff_t>(y) * bits.Pitch();
        std::copy_n(row, kW * frame.bytes, frame.At(0, y));
    }
    bits.Unlock();
}

// Every byte of the picture (the fourth of a 32-bit pixel included) from byte(x, y, index).
template <typename Byte> void Fill(TXeRGBBits& bits, Byte byte)
{
    ASSERT_TRUE(bits.Lock());
    const int bytes = PixFormatBytes(bits.PixFormat());
    for (int y = 0; y < kH; ++y)
        for (int i = 0; i < kW * bytes; ++i)
            bits.Bits()[static_cast<std::ptrdiff_t>(y) * bits.Pitch() + i] = byte(i / bytes, y, i % bytes);
    bits.Unlock();
}

// "First difference at pixel (x, y) byte b: a vs b", or "" when the frames agree.
std::string FirstDifference(const Frame& actual, const Frame& expected)
{
    if (actual.pixels == expected.pixels)
        return "";
    const auto [a, e] = std::mismatch(actual.pixels.begin(), actual.pixels.end(), expected.pixels.begin());
    const auto at = static_cast<int>(a - actual.pixels.begin());
    const int pixel = at / actual.bytes;
    return "pixel (" + std::to_string(pixel % kW) + ", " + std::to_string(pixel / kW) + ") byte " +
           std::to_string(at % actual.bytes) + ": " + std::to_string(*a) + " instead of " + std::to_string(*e);
}

struct Rect {
    int x, y, w, h;
};

Rect InsetOf(int n)
{
    return {4 * n, 3 * n, kW - 8 * n, kH - 6 * n};
}

constexpr Rect kWhole = {0, 0, kW, kH};

// The source indices each destination index meets, in order: max(src, dst) steps, each visiting the
// pair and then advancing either index when its accumulator reaches the step count.
std::vector<std::vector<int>> Meets(int src, int dst)
{
    std::vector<std::vector<int>> meets(static_cast<std::size_t>(dst));
    const int steps = std::max(src, dst);
    int s = 0, d = 0, sa = 0, da = 0;
    for (int i = 0; i < steps; ++i) {
        meets[static_cast<std::size_t>(d)].push_back(s);
        if ((sa += src) >= steps) {
            sa -= steps;
            ++s;
        }
        if ((da += dst) >= steps) {
            da -= steps;
            ++d;
        }
    }
    return meets;
}

// The trail: each destination pixel takes (3 x itself + source) / 4 in its colour bytes once for
// every source pixel that meets it, its fourth byte then 0.
void StretchBlend(const Frame& from, Rect fr, Frame& to, Rect tr)
{
    const auto rows = Meets(fr.h, tr.h);
    const auto columns = Meets(fr.w, tr.w);
    for (int y = 0; y < tr.h; ++y)
        for (const int r : rows[static_cast<std::size_t>(y)]) {
            std::uint8_t* d = to.At(tr.x, tr.y + y);
            const std::uint8_t* row = from.At(fr.x, fr.y + r);
            for (int x = 0; x < tr.w; ++x, d += to.bytes)
                for (const int c : columns[static_cast<std::size_t>(x)]) {
                    const std::uint8_t* s = row + c * from.bytes;
                    for (int b = 0; b < 3; ++b)
                        d[b] = static_cast<std::uint8_t>((3 * d[b] + s[b]) >> 2);
                    if (to.bytes == 4)
                        d[3] = 0;
                }
        }
}

// A copy keeps the last source pixel that meets each destination pixel.
void StretchCopy(const Frame& from, Frame& to, Rect tr)
{
    const auto rows = Meets(kH, tr.h);
    const auto columns = Meets(kW, tr.w);
    for (int y = 0; y < tr.h; ++y)
        for (int x = 0; x < tr.w; ++x)
            std::copy_n(from.At(columns[static_cast<std::size_t>(x)].back(), rows[static_cast<std::size_t>(y)].back()),
                        from.bytes, to.At(tr.x + x, tr.y + y));
}

// Every byte of a moved toward b by level / 128, rounding down; out may be a.
void Blend(Frame& out, const Frame& a, const Frame& b, int level)
{
    for (std::size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = static_cast<std::uint8_t>(a.pixels[i] + (((b.pixels[i] - a.pixels[i]) * level) >> 7));
}

// The pictures of a transition and the changes each one reported.
struct Pictures {
    Frame source, target, dest;
    bool hasTarget = true;
    int sourceChanges = 0;
    int destChanges = 0;
};

// Step n of the kind as the model draws it.
void ModelStep(int kind, int n, Pictures& p)
{
    Frame& s = p.source;
    Frame& d = p.dest;
    switch (kind) {
    case 7:
        StretchBlend(s, InsetOf(n), d, kWhole);
        if (!p.hasTarget)
            s = d;
        else if (4 * n <= 128)
            Blend(s, d, p.target, 4 * n);
        else
            break;
        ++p.sourceChanges;
        break;
    case 8:
        StretchBlend(d, InsetOf(n), s, kWhole);
        if (p.hasTarget)
            StretchCopy(p.target, s, InsetOf(20 - n));
        Blend(d, d, s, std::max(16, 8 * n - 32));
        ++p.destChanges;
        break;
    case 9:
        if (p.hasTarget) {
            Blend(d, d, p.target, 32);
            ++p.destChanges;
        }
        StretchBlend(s, kWhole, d, InsetOf(n));
        s = d;
        ++p.sourceChanges;
        break;
    default:
        if (n < 16) {
            if (p.hasTarget)
                StretchBlend(p.target, InsetOf(16 - n), s, kWhole);
            Blend(d, d, s, 32);
            s = d;
            ++p.destChanges;
            ++p.sourceChanges;
        } else if (p.hasTarget) {
            Blend(d, d, p.target, 32);
            ++p.destChanges;
        }
        break;
    }
}

// The depth and the kind.
class ZoomStepsTest : public ::testing::TestWithParam<std::tuple<TBitDepth, int>> {
protected:
    std::unique_ptr<TXeRGBBits> Picture()
    {
        return MakePicture(Depth(), [](int, int) { return 0u; });
    }
    static TBitDepth Depth() { return std::get<0>(GetParam()); }
    static int Kind() { return std::get<1>(GetParam()); }

    shelltest::ScopedGlobals globals{Depth()};
};

} // namespace

TEST_P(ZoomStepsTest, EveryStepDrawsWhatTheModelDraws)
{
    const int kind = Kind();
    const int steps = kind == 7 || kind == 9 ? 36 : 20;
    for (const bool withTarget : {true, false}) {
        SCOPED_TRACE(withTarget ? "with a target" : "without a target");
        auto source = Picture();
        auto target = Picture();
        auto dest = Picture();
        // Noise in every byte, and a target of gradients with noise in their low bits.
        std::mt19937 rng(static_cast<unsigned>(kind));
        Fill(*source, [&](int, int, int) { return static_cast<std::uint8_t>(rng()); });
        Fill(*dest, [&](int, int, int) { return static_cast<std::uint8_t>(rng()); });
        Fill(*target, [&](int x, int y, int b) {
            return static_cast<std::uint8_t>((b == 0 ? x : b == 1 ? y : x + y) ^ (rng() & 7));
        });
        TScreenTransition t;
        ASSERT_TRUE(t.Start(kind, source.get(), target.get(), 100));
        t.Draw(dest.get(), nullptr);
        Pictures model;
        Read(*source, model.source);
        Read(*target, model.target);
        Read(*dest, model.dest);
        Frame drawn;
        if (!withTarget) {
            target->Release();
            model.hasTarget = false;
        }
        int sourceChanges = 0;
        int destChanges = 0;
        source->OnChange = [&](TObject*) { ++sourceChanges; };
        dest->OnChange = [&](TObject*) { ++destChanges; };
        for (int n = 1; n < steps; ++n) {
            t.Advance(1);
            t.Draw(dest.get(), nullptr);
            ModelStep(kind, n, model);
            Read(*dest, drawn);
            ASSERT_EQ(FirstDifference(drawn, model.dest), "") << "destination after step " << n;
            Read(*source, drawn);
            ASSERT_EQ(FirstDifference(drawn, model.source), "") << "source after step " << n;
            ASSERT_EQ(destChanges, model.destChanges) << "after step " << n;
            ASSERT_EQ(sourceChanges, model.sourceChanges) << "after step " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DepthsAndKinds, ZoomStepsTest,
                         ::testing::Combine(::testing::Values(bd24, bd32), ::testing::Values(7, 8, 9, 10)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == bd24 ? "Bits24" : "Bits32") + "Kind" +
                                    std::to_string(std::get<1>(info.param));
                         });
