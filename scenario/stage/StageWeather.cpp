/*
 * Keeps all weather state in the block's X, Y and Drift arrays and its WeatherCounter, and reads
 * them differently for each kind. For streaks they hold start points. For snow they hold flake
 * positions plus four drift values shared by groups. For scratches they hold x positions plus a
 * wobble per scratch. InitWeather must run once the kind is set and before any update or drawing.
 * UpdateWeather then changes the state and reports which layer changed; for snow, a caller can
 * take ParticlePlaces before an update and pass it to SnowPlacesRects afterwards to get the areas
 * to redraw.
 */
#include "scenario/stage/StageWeather.h"

#include "base/util/TRandom.h"
#include "graphics/bitmaps/TXeAlpha.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "scenario/stage/LineDrawers.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr int kStreakLength = 240;
constexpr int kScratchCount = 4;
// A flake below this row starts again above the screen.
constexpr int kSnowBottom = 494;
constexpr int kSnowRestartY = -14;

// A flake group: its particles, fall per step, drift index and factor, extra random fall mask,
// and its flake in "Snow.bmp" (square of `size` at sheet x).
struct TFlakeGroup {
    int first, last;
    int fall, drift, driftFactor, randomFall;
    int size, sheetX;
};
// The groups cover particles 0 to 127 without gaps. Later groups have larger flakes and fall
// faster, and the last two groups (from particle 78) draw in front. A randomFall of 3 or 7 adds 0
// to 3 or 0 to 7 extra rows per step.
constexpr TFlakeGroup kFlakes[] = {
    {0, 41, 4, 0, 1, 0, 8, 36},
    {42, 77, 5, 1, 1, 0, 10, 26},
    {78, 105, 6, 2, 2, 3, 12, 14},
    {106, 127, 6, 3, 2, 7, 14, 0},
};

// The group of particle 0..127.
const TFlakeGroup& GroupOf(int particle)
{
    // Any index past the last group falls through to the last group.
    for (const TFlakeGroup& g : kFlakes)
        if (particle <= g.last)
            return g;
    return kFlakes[std::size(kFlakes) - 1];
}

// Adds the group's flake with its top-left corner at (x, y) of dst, inside `area` only.
void AddFlake(const TFlakeGroup& g, int x, int y, TXeRGBBits* dst, const TXeRect& area, TXeRGBBits* snow)
{
    TXeRect part;
    // Clipping shifts the source by the same amount: a flake at x -3 against an area starting at 0
    // reads its sheet from sheetX + 3.
    if (part.IntersectRect(XeRect(x, y, x + g.size, y + g.size), area))
        dst->SaturationAdd(part.left, part.top, snow, g.sheetX + part.left - x, part.top - y, part.right - part.left,
                           part.bottom - part.top);
}

// Positions are stored in 16-bit arrays, so values are truncated to that width.
std::int16_t Short(long long v) { return static_cast<std::int16_t>(v); }

void PlaceStreaks(TBGStat& block, TRandom& random)
{
    for (int i = 0; i < kParticleCount; ++i) {
        block.X[static_cast<std::size_t>(i)] = Short(random.Random(kScreenW));
        block.Y[static_cast<std::size_t>(i)] = Short(random.Random(kScreenH) - 120);
    }
}

void DriftSnow(TBGStat& block)
{
    // DriftSnow is called only when the counter modulo 8 is 1, so j steps 0, 1, 2, 3 every eighth
    // update. Starting from {0,1,2,1}, the updates give {1,1,2,1}, then {1,2,2,1}, then {1,2,1,1},
    // then last += 1 - 2, giving {1,2,1,0}.
    const int j = block.WeatherCounter / 8 % 4;
    if (j < 3) {
        block.Drift[static_cast<std::size_t>(j)] = block.Drift[static_cast<std::size_t>(j) + 1];
        return;
    }
    int& last = block.Drift[3];
    last += block.Drift[2] - block.Drift[1];
    if (last == -3)
        last = -1;
    else if (last == 3)
        last = 1;
}

void FallSnow(TBGStat& block, TRandom& random)
{
    for (const TFlakeGroup& g : kFlakes)
        for (int i = g.first; i <= g.last; ++i) {
            const auto k = static_cast<std::size_t>(i);
            block.X[k] = Short(block.X[k] + g.driftFactor * block.Drift[static_cast<std::size_t>(g.drift)]);
            block.Y[k] = Short(block.Y[k] + g.fall + static_cast<int>(g.randomFall != 0 ? random.Rnd() & static_cast<unsigned>(g.randomFall) : 0));
        }
    // Restarts are checked only after every flake has moved, so a flake that restarts this step
    // keeps its new place until the next fall.
    for (std::size_t k = 0; k < kParticleCount; ++k)
        if (block.Y[k] > kSnowBottom) {
            block.X[k] = Short(random.Random(704) - 32);
            block.Y[k] = kSnowRestartY;
        }
}

void MoveScratches(TBGStat& block, TRandom& random)
{
    for (std::size_t k = 0; k < kScratchCount; ++k) {
        // A scratch whose Random(60) is 0 jumps to a new x and loses its wobble. The others only
        // get a new offset, Random(5) - 2, which is added to x when drawn.
        if (random.Random(60) == 0) {
            block.X[k] = Short(random.Random(kScreenW));
            block.Drift[k] = 0;
        } else {
            block.Drift[k] = random.Random(5) - 2;
        }
    }
}

// x of a streak end, (320 + (x - 320) x num / den) rounded toward zero; x itself for den 0.
int Converge(int x, int num, int den)
{
    if (den == 0)
        return x;
    // Computed in long long. Example: x 400 and y 0 while spreading give 320 + 80 × 720 / 480 =
    // 440; while narrowing they give 320 + 80 × -960 / -720 = 426.
    return static_cast<int>(kScreenW / 2 + static_cast<long long>(x - kScreenW / 2) * num / den);
}

void DrawStreaks(const TBGStat& block, TXeRGBBits* dst, const TXeRect& area, int ox, int oy)
{
    const bool masked = block.Alpha != nullptr && block.Alpha->Created();
    const int count = StreakCount(block.WeatherLevel);
    for (int i = 0; i < count; ++i) {
        const int x = block.X[static_cast<std::size_t>(i)], y = block.Y[static_cast<std::size_t>(i)];
        int x1 = x, x2 = x;
        // Spreading moves the bottom end away from the centre, and narrowing moves the top end
        // away from it.
        if (block.WeatherKind == kWeatherSpreading)
            x2 = Converge(x, y + 720, y + 480);
        else if (block.WeatherKind == kWeatherNarrowing)
            x1 = Converge(x, y - 960, y - 720);
        if (masked)
            DrawLineAddMasked(dst, x1 + ox, y + oy, x2 + ox, y + kStreakLength + oy, kWeatherLineColour, area, block.Alpha);
        else
            DrawLineAdd(dst, x1 + ox, y + oy, x2 + ox, y + kStreakLength + oy, kWeatherLineColour, area);
    }
}

void DrawFlakes(const TBGStat& block, TXeRGBBits* dst, const TXeRect& area, int ox, int oy, TXeRGBBits* snow,
                bool front)
{
    if (snow == nullptr || !snow->Created())
        return;
    for (const TFlakeGroup& g : kFlakes) {
        // Groups are assigned to a layer by their first particle, so kSnowFrontFirst must fall on
        // a group boundary; 78 does.
        if ((g.first >= kSnowFrontFirst) != front)
            continue;
        for (int i = g.first; i <= g.last; ++i)
            AddFlake(g, block.X[static_cast<std::size_t>(i)] + ox, block.Y[static_cast<std::size_t>(i)] + oy, dst, area,
                     snow);
    }
}

void DrawScratches(const TBGStat& block, TXeRGBBits* dst, const TXeRect& area, int ox, int oy)
{
    for (std::size_t k = 0; k < kScratchCount; ++k) {
        // Each scratch is drawn as two adjacent subtracted columns spanning the full screen
        // height, at its x plus its current wobble.
        const int x = block.X[k] + block.Drift[k] + ox;
        DrawLineSub(dst, x, oy, x, kScreenH - 1 + oy, kWeatherLineColour, area);
        DrawLineSub(dst, x + 1, oy, x + 1, kScreenH - 1 + oy, kWeatherLineColour, area);
    }
}

bool IsStreaks(int kind) { return kind >= kWeatherStreaks && kind <= kWeatherNarrowing; }

} // namespace

bool WeatherShowsBack(int kind) { return kind == kWeatherSnow || IsStreaks(kind); }

bool WeatherShowsFront(int kind) { return kind == kWeatherSnow || kind == kWeatherScratches; }

// Level 0 draws 128 / 5 = 25 streaks, and level 4 draws 640 / 5 = 128.
int StreakCount(int level) { return (kParticleCount * level + kParticleCount) / 5; }

void InitWeather(TBGStat& block, TRandom& random)
{
    block.WeatherCounter = 0;
    if (IsStreaks(block.WeatherKind)) {
        PlaceStreaks(block, random);
    } else if (block.WeatherKind == kWeatherSnow) {
        for (std::size_t k = 0; k < kParticleCount; ++k) {
            block.X[k] = Short(random.Random(704) - 32);
            block.Y[k] = Short(random.Random(kScreenH) - kScreenH);
        }
        // These starting drift values feed the shifting sequence in DriftSnow.
        block.Drift = {0, 1, 2, 1};
    } else if (block.WeatherKind == kWeatherScratches) {
        for (std::size_t k = 0; k < kScratchCount; ++k) {
            block.X[k] = Short(random.Random(kScreenW));
            block.Drift[k] = 0;
        }
    }
}

TWeatherChange UpdateWeather(TBGStat& block, int frames, TRandom& random)
{
    if (IsStreaks(block.WeatherKind)) {
        // Streaks and scratches count frames and redo their work once two have passed. Snow
        // ignores `frames` and counts calls instead.
        block.WeatherCounter += frames;
        if (block.WeatherCounter < 2)
            return {};
        block.WeatherCounter = 0;
        PlaceStreaks(block, random);
        return {true, false};
    }
    if (block.WeatherKind == kWeatherSnow) {
        // Snow moves on odd counts only: 1 moves, 2 skips, 3 moves. It changes its drift at counts
        // 1, 9, 17 and so on.
        if (++block.WeatherCounter % 2 == 0)
            return {};
        if (block.WeatherCounter % 8 == 1)
            DriftSnow(block);
        FallSnow(block, random);
        return {true, true};
    }
    if (block.WeatherKind == kWeatherScratches) {
        block.WeatherCounter += frames;
        if (block.WeatherCounter < 2)
            return {};
        block.WeatherCounter = 0;
        MoveScratches(block, random);
        return {false, true};
    }
    return {};
}

TParticlePlaces ParticlePlaces(const TBGStat& block) { return {block.X, block.Y}; }

void SnowPlacesRects(const TParticlePlaces& before, const TBGStat& block, std::vector<TXeRect>& out)
{
    const TXeRect screen = XeRect(0, 0, kScreenW, kScreenH);
    auto add = [&out, &screen](const TXeRect& r) {
        TXeRect part;
        if (part.IntersectRect(r, screen))
            out.push_back(part);
    };
    for (const TFlakeGroup& g : kFlakes)
        for (int i = g.first; i <= g.last; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const int x0 = before.X[k], y0 = before.Y[k], x1 = block.X[k], y1 = block.Y[k];
            const TXeRect was = XeRect(x0, y0, x0 + g.size, y0 + g.size);
            const TXeRect now = XeRect(x1, y1, x1 + g.size, y1 + g.size);
            // A flake that moved no more than its size on both axes gets one rectangle around both
            // squares. A flake that restarted from the bottom to the top gets its two squares
            // separately instead of one tall strip.
            if (std::abs(x1 - x0) <= g.size && std::abs(y1 - y0) <= g.size) {
                TXeRect both;
                both.UnionRect(was, now);
                add(both);
            } else {
                add(was);
                add(now);
            }
        }
}

TXeRect SnowFlakeSquare(const TBGStat& block, int particle)
{
    // The square is not clipped to the screen.
    const int size = GroupOf(particle).size;
    const int x = block.X[static_cast<std::size_t>(particle)], y = block.Y[static_cast<std::size_t>(particle)];
    return XeRect(x, y, x + size, y + size);
}

void DrawSnowFlake(const TBGStat& block, int particle, TXeRGBBits* dst, const TXeRect& area, int originX, int originY,
                   TXeRGBBits* snow)
{
    const auto k = static_cast<std::size_t>(particle);
    if (snow != nullptr && snow->Created())
        AddFlake(GroupOf(particle), block.X[k] + originX, block.Y[k] + originY, dst, area, snow);
}

void DrawWeatherBack(const TBGStat& block, TXeRGBBits* dst, const TXeRect& area, int originX, int originY,
                     TXeRGBBits* snow)
{
    // Kinds None and Quiet draw nothing in either layer.
    if (IsStreaks(block.WeatherKind))
        DrawStreaks(block, dst, area, originX, originY);
    else if (block.WeatherKind == kWeatherSnow)
        DrawFlakes(block, dst, area, originX, originY, snow, false);
}

void DrawWeatherFront(const TBGStat& block, TXeRGBBits* dst, const TXeRect& area, int originX, int originY,
                      TXeRGBBits* snow)
{
    if (block.WeatherKind == kWeatherSnow)
        DrawFlakes(block, dst, area, originX, originY, snow, true);
    else if (block.WeatherKind == kWeatherScratches)
        DrawScratches(block, dst, area, originX, originY);
}
