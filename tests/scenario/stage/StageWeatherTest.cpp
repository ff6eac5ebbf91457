/*
 * Checks the stage weather functions one kind at a time: which layers each kind shows, how streaks
 * are placed, counted and aimed, how snow falls, drifts, restarts and is drawn, which rectangles a
 * snow step flags, how scratches darken and wobble, and that the quiet kinds do nothing. Each test
 * builds a loaded TBGStat with Block, fills its particles either with InitWeather and a TRandom or
 * by hand, then calls UpdateWeather or a draw function. Pictures are measured with BlueSum over
 * freshly created pictures, so every unit of blue comes from the weather.
 */
#include "scenario/stage/StageWeather.h"

#include "base/util/TRandom.h"
#include "graphics/bitmaps/TXeAlpha.h"
#include "graphics/bitmaps/TXeRGBBits.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks that creation succeeds; the quiet-kinds test expects a blue sum of 0 from such a picture,
// so a new picture reads zero everywhere.
std::unique_ptr<TXeRGBBits> Black(int w = 640, int h = 480, TBitDepth depth = bd24)
{
    auto bits = std::make_unique<TXeRGBBits>(nullptr);
    bits->SetBitDepth(depth);
    bits->Resize(w, h);
    EXPECT_TRUE(bits->Create());
    return bits;
}

// The sum of the blue bytes of the area.
long long BlueSum(TXeRGBBits& bits, const TXeRect& r = XeRect(0, 0, 640, 480))
{
    // The low byte of PGet is taken as blue; the rectangle is half-open, so right and bottom are
    // left out.
    long long sum = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            sum += bits.PGet(x, y) & 0xFF;
    return sum;
}

// Only Loaded, the kind and the level are set; the particles, Drift and the counter keep the
// values TBGStat starts with.
TBGStat Block(int kind, int level = 4)
{
    TBGStat b;
    b.Loaded = true;
    b.WeatherKind = kind;
    b.WeatherLevel = level;
    return b;
}

const TXeRect kScreen = XeRect(0, 0, 640, 480);

} // namespace

TEST(StageWeather, KindsShowTheirLayers)
{
    struct Case {
        int kind;
        bool back, front;
    };
    // Kind 2 shows both layers, kind 3 only the front, kinds 5 to 7 only the back, and kinds 0, 1
    // and 4 neither.
    const Case cases[] = {{0, false, false}, {1, false, false}, {2, true, true},  {3, false, true},
                          {4, false, false}, {5, true, false},  {6, true, false}, {7, true, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(WeatherShowsBack(c.kind), c.back) << c.kind;
        EXPECT_EQ(WeatherShowsFront(c.kind), c.front) << c.kind;
    }
}

TEST(StageWeather, StreaksDrawTheirLevelsCountOfLinesThroughThePlaneWhenThereIsOne)
{
    // Each count is 128 * (level + 1) / 5 truncated; for level 1 that is 256 / 5 = 51.
    const int counts[] = {25, 51, 76, 102, 128};
    for (int level = 0; level < 5; ++level) {
        EXPECT_EQ(StreakCount(level), counts[level]);
        TRandom random;
        TBGStat b = Block(kWeatherStreaks, level);
        InitWeather(b, random);
        long long rows = 0;
        for (int i = 0; i < 128; ++i) {
            ASSERT_GE(b.X[i], 0);
            ASSERT_LT(b.X[i], 640);
            // Streak tops lie in [-120, 360), so every streak reaches the screen for some of its
            // length.
            ASSERT_GE(b.Y[i], -120);
            ASSERT_LT(b.Y[i], 360);
            // Only the first StreakCount(level) particles are drawn; the rest are still placed
            // inside the bounds above.
            if (i < counts[level])
                rows += std::min(b.Y[i] + 240, 479) - std::max<int>(b.Y[i], 0) + 1;
        }
        auto bits = Black();
        DrawWeatherBack(b, bits.get(), kScreen, 0, 0, nullptr);
        // One pixel per row, each adding 0x20 of blue, so the sum is the row count times 0x20.
        EXPECT_EQ(BlueSum(*bits), rows * 0x20) << "level " << level;

        auto masked = Black();
        TXeAlpha plane(nullptr);
        plane.Resize(640, 480);
        ASSERT_TRUE(plane.Create());
        // A plane filled with 128 halves each streak pixel, 0x20 * 128 / 256 = 0x10.
        plane.Fill(128);
        b.Alpha = &plane;
        DrawWeatherBack(b, masked.get(), kScreen, 0, 0, nullptr);
        EXPECT_EQ(BlueSum(*masked), rows * 0x10) << "level " << level << " through a plane of 128";
    }
}

TEST(StageWeather, SpreadingAndNarrowingStreaksAimAtTheirPoints)
{
    struct Case {
        int kind;
        int topX, bottomX; // of the streak placed at (480, 0), at rows 0 and 240
    };
    // Spreading: from a point 480 above the top centre; narrowing: toward one 960 below it.
    const Case cases[] = {{kWeatherStreaks, 480, 480}, {kWeatherSpreading, 480, 560}, {kWeatherNarrowing, 533, 480}};
    for (const Case& c : cases) {
        TBGStat b = Block(c.kind);
        // Every other particle is pushed far below the screen, so only particle 3 draws.
        b.X.fill(0);
        b.Y.fill(20000); // far below the screen
        b.X[3] = 480;
        b.Y[3] = 0;
        auto bits = Black();
        DrawWeatherBack(b, bits.get(), kScreen, 0, 0, nullptr);
        // Spreading aims from (320, -480) through (480, 0), so row 240 is at 480 + 160 * 240 / 480
        // = 560; narrowing aims at (320, 960) through (480, 240), so row 0 is at 480 + 160 * 240 /
        // 720 = 533.
        EXPECT_EQ(bits->PGet(c.topX, 0), 0x202020u) << c.kind;
        EXPECT_EQ(bits->PGet(c.bottomX, 240), 0x202020u) << c.kind;
        EXPECT_EQ(BlueSum(*bits), 241 * 0x20) << c.kind << ": one line of 241 rows";
    }
}

TEST(StageWeather, StreaksAreReplacedEverySecondFrame)
{
    TRandom random;
    TBGStat b = Block(kWeatherSpreading);
    InitWeather(b, random);
    const auto first = b.X;
    // With count 1, the first update leaves the streaks where they are, and the second places them
    // anew.
    EXPECT_FALSE(UpdateWeather(b, 1, random).back);
    EXPECT_EQ(b.X, first);
    const TWeatherChange change = UpdateWeather(b, 1, random);
    EXPECT_TRUE(change.back);
    EXPECT_FALSE(change.front);
    EXPECT_NE(b.X, first);
    // A count of 3 covers more than one frame at once, so the streaks are placed anew in that
    // update.
    EXPECT_TRUE(UpdateWeather(b, 3, random).back) << "two frames at once";
}

TEST(StageWeather, SnowStartsAboveTheScreenFallsWithItsDriftAndRestartsBelow494)
{
    TRandom random;
    TBGStat b = Block(kWeatherSnow);
    InitWeather(b, random);
    // New flakes start above the screen, in x from 32 left of it to 32 right of it.
    for (int i = 0; i < 128; ++i) {
        ASSERT_GE(b.X[i], -32);
        ASSERT_LT(b.X[i], 672);
        ASSERT_GE(b.Y[i], -480);
        ASSERT_LT(b.Y[i], 0);
    }
    // Snow starts with this drift table.
    EXPECT_EQ(b.Drift, (std::array<int, 4>{0, 1, 2, 1}));
    b.X[0] = 100, b.Y[0] = 490;   // falls 4 to 494: stays
    b.X[1] = 100, b.Y[1] = 491;   // falls to 495: restarts
    // Particles 0, 42 and 80 fall 4, 5 and 6 to 9 rows, and move sideways by 1, 1 and 4.
    b.X[42] = 200, b.Y[42] = 100; // falls 5 with drift 1
    b.X[80] = 300, b.Y[80] = 100; // falls 6..9 with twice drift 2
    const TWeatherChange change = UpdateWeather(b, 1, random);
    EXPECT_TRUE(change.back && change.front);
    EXPECT_EQ(b.Drift, (std::array<int, 4>{1, 1, 2, 1})) << "count 1: drift 0 takes drift 1";
    EXPECT_EQ(b.X[0], 101);
    EXPECT_EQ(b.Y[0], 494);
    // A restarted flake comes back at y -14 with a fresh x in the start range.
    EXPECT_EQ(b.Y[1], -14);
    EXPECT_GE(b.X[1], -32);
    EXPECT_LT(b.X[1], 672);
    EXPECT_EQ(b.X[42], 201);
    EXPECT_EQ(b.Y[42], 105);
    EXPECT_EQ(b.X[80], 304);
    EXPECT_GE(b.Y[80], 106);
    EXPECT_LE(b.Y[80], 109);
    const auto y = b.Y;
    // The counter is now even, so this update moves nothing and reports no change.
    const TWeatherChange even = UpdateWeather(b, 1, random);
    EXPECT_FALSE(even.back || even.front) << "nothing on even counts";
    EXPECT_EQ(b.Y, y);

    // The drift rotates every eight counts; the fourth takes the change of the others, -3 and 3 become -1 and 1.
    const std::array<int, 4> expected[] = {{1, 2, 2, 1}, {1, 2, 1, 1}, {1, 2, 1, 0}};
    for (const auto& drift : expected) {
        for (int i = 0; i < 8; ++i)
            UpdateWeather(b, 1, random);
        EXPECT_EQ(b.Drift, drift);
    }
    // Counter 24 makes the next update one that rotates the drift.
    b.Drift = {0, -1, 1, 1};
    b.WeatherCounter = 24;
    UpdateWeather(b, 1, random);
    EXPECT_EQ(b.Drift[3], 1) << "1 + 2 = 3 becomes 1";
}

TEST(StageWeather, SnowFlakesAddTheirSheetSquaresBehindAndInFront)
{
    auto snow = Black(50, 14);
    // Every sheet pixel carries blue 1, so the blue sum counts the pixels drawn.
    snow->BoxFill(0, 0, 49, 13, 0x030201);
    TBGStat b = Block(kWeatherSnow);
    b.Y.fill(-100);
    b.X[0] = 10, b.Y[0] = 10;     // 8 x 8, behind
    b.X[50] = -4, b.Y[50] = 0;    // 10 x 10, behind, 6 columns on the screen
    b.X[100] = 630, b.Y[100] = 470; // 12 x 12, in front, 10 x 10 on the screen
    b.X[120] = 300, b.Y[120] = 300; // 14 x 14, in front
    auto back = Black();
    DrawWeatherBack(b, back.get(), kScreen, 0, 0, snow.get());
    // 64 for the 8 x 8 flake, plus 6 columns x 10 rows = 60 for the flake cut at the left edge.
    EXPECT_EQ(BlueSum(*back), 64 + 60);
    auto front = Black();
    DrawWeatherFront(b, front.get(), kScreen, 0, 0, snow.get());
    // 10 x 10 = 100 of the 12 x 12 flake cut at the right and bottom, plus 14 x 14 = 196.
    EXPECT_EQ(BlueSum(*front), 100 + 196);
    auto part = Black();
    DrawWeatherFront(b, part.get(), XeRect(305, 305, 310, 400), 0, 0, snow.get());
    // The area 305..310 x 305..400 meets the 14 x 14 flake at 300..313 in 5 columns and rows 305
    // to 313, 9 rows.
    EXPECT_EQ(BlueSum(*part), 5 * 9) << "clipped to the area";
}

TEST(StageWeather, SnowPlacesRectsCoverWhereEachFlakeWasAndIsOnTheScreen)
{
    struct Case {
        int particle, x0, y0, x1, y1;
        std::vector<TXeRect> rects;
    };
    const Case cases[] = {
        {0, 10, 10, 10, 10, {XeRect(10, 10, 18, 18)}},                 // unmoved: its square
        {0, 10, 10, 11, 14, {XeRect(10, 10, 19, 22)}},                 // 8 x 8: one rectangle round both
        {120, 300, 300, 286, 314, {XeRect(286, 300, 314, 328)}},       // 14 x 14, moved by its size
        {120, 300, 300, 300, 315, {XeRect(300, 300, 314, 314), XeRect(300, 315, 314, 329)}}, // one more
        {50, 100, 475, 40, -5, {XeRect(100, 475, 110, 480), XeRect(40, 0, 50, 5)}}, // restarted, cut
        {50, 100, 490, 40, -14, {}},                                   // below and above the screen
        {100, -20, 100, -10, 104, {XeRect(0, 100, 2, 116)}},           // 12 x 12 at the left edge
        {100, 630, 470, 632, 476, {XeRect(630, 470, 640, 480)}},       // at the right and bottom edges
    };
    for (const Case& c : cases) {
        TBGStat b = Block(kWeatherSnow);
        b.Y.fill(-100);
        // The snapshot and the block start equal; each case then moves one flake in both, so only
        // that flake differs between them.
        TParticlePlaces before = ParticlePlaces(b);
        before.X[c.particle] = static_cast<std::int16_t>(c.x0), before.Y[c.particle] = static_cast<std::int16_t>(c.y0);
        b.X[c.particle] = static_cast<std::int16_t>(c.x1), b.Y[c.particle] = static_cast<std::int16_t>(c.y1);
        std::vector<TXeRect> rects;
        SnowPlacesRects(before, b, rects);
        EXPECT_EQ(rects, c.rects) << "flake " << c.particle << " from " << c.x0 << "," << c.y0 << " to " << c.x1 << ","
                                  << c.y1;
    }
}

TEST(StageWeather, ScratchesDarkenTwoColumnsAndWobble)
{
    TRandom random;
    TBGStat b = Block(kWeatherScratches);
    InitWeather(b, random);
    for (int k = 0; k < 4; ++k) {
        // Only the first four particles are scratches, and their drift starts at 0.
        EXPECT_GE(b.X[k], 0);
        EXPECT_LT(b.X[k], 640);
        EXPECT_EQ(b.Drift[k], 0);
    }
    b.X = {};
    b.X[0] = 100, b.X[1] = 200, b.X[2] = 300, b.X[3] = 638;
    // Drift -2 moves the scratch at 300 to columns 298 and 299, leaving 300 untouched.
    b.Drift[2] = -2;
    auto bits = Black();
    bits->BoxFill(0, 0, 639, 479, 0x808080);
    DrawWeatherFront(b, bits.get(), kScreen, 0, 0, nullptr);
    for (int x : {100, 101, 200, 201, 298, 299, 638, 639})
        EXPECT_EQ(bits->PGet(x, 240), 0x606060u) << x;
    EXPECT_EQ(bits->PGet(300, 240), 0x808080u);
    // Eight darkened columns of 480 rows, each pixel 0x20 darker.
    EXPECT_EQ(BlueSum(*bits), 640LL * 480 * 0x80 - 8 * 480 * 0x20);

    // Like the streaks, the scratches change on every second update, and their drift stays within
    // -2 to 2.
    EXPECT_FALSE(UpdateWeather(b, 1, random).front);
    EXPECT_TRUE(UpdateWeather(b, 1, random).front);
    for (int k = 0; k < 4; ++k) {
        EXPECT_GE(b.Drift[k], -2);
        EXPECT_LE(b.Drift[k], 2);
    }
}

TEST(StageWeather, QuietKindsPlaceNothingAndDrawNothing)
{
    for (int kind : {0, 1, 4}) {
        TRandom random;
        TBGStat b = Block(kind);
        // A stale counter checks that InitWeather resets it even for kinds that place nothing.
        b.WeatherCounter = 9;
        InitWeather(b, random);
        EXPECT_EQ(b.WeatherCounter, 0);
        EXPECT_EQ(b.X, (std::array<std::int16_t, 128>{}));
        const TWeatherChange change = UpdateWeather(b, 2, random);
        EXPECT_FALSE(change.back || change.front);
        auto bits = Black();
        DrawWeatherBack(b, bits.get(), kScreen, 0, 0, nullptr);
        DrawWeatherFront(b, bits.get(), kScreen, 0, 0, nullptr);
        EXPECT_EQ(BlueSum(*bits), 0);
    }
}
