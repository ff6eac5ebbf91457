// StartupFrames: the moments of a start-up from grabs of the screen.
#include "StartupFrames.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

StartupFrames::StartupFrames(Picture blank) { frames_.push_back({0, std::move(blank)}); }

void StartupFrames::Add(Grab grab)
{
    if (!grab.picture)
        ++failed_;
    else if (*grab.picture != frames_.back().picture)
        frames_.push_back({grab.ms, std::move(*grab.picture)});
}

std::optional<double> StartupFrames::RestingFor(double nowMs) const
{
    if (ShowsBlank())
        return std::nullopt;
    return nowMs - frames_.back().ms;
}

int StartupFrames::Distance(std::uint32_t a, std::uint32_t b)
{
    int sum = 0;
    for (int shift : {0, 8, 16})
        sum += std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
    return sum;
}

std::size_t StartupFrames::FadeOrigin() const
{
    // A fade into the resting picture brings every pixel closer to it, frame after frame, however
    // slowly. Walking back from the rest, each pixel must be as far from it as in every later
    // frame; the walk stops at the picture the fade came from (a blank or white screen, a picture
    // fading out or cut away). A cut to the rest is a fade of one frame.
    constexpr int kRounding = 6; // a blend's rounding may take a pixel back by a level or two
    const Picture& rest = frames_.back().picture;
    std::vector<int> farthest(rest.size(), 0);
    std::size_t origin = frames_.size() - 1;
    while (origin > 0) {
        const Picture& earlier = frames_[origin - 1].picture;
        bool fading = earlier.size() == rest.size();
        for (std::size_t i = 0; fading && i < rest.size(); ++i)
            fading = Distance(earlier[i], rest[i]) + kRounding >= farthest[i];
        if (!fading)
            return origin;
        for (std::size_t i = 0; i < rest.size(); ++i)
            farthest[i] = std::max(farthest[i], Distance(earlier[i], rest[i]));
        --origin;
    }
    return origin;
}

std::optional<StartupFrames::Moments> StartupFrames::Find() const
{
    if (ShowsBlank())
        return std::nullopt;
    const std::size_t last = frames_.size() - 1;
    return Moments{frames_[1].ms, frames_[std::min(FadeOrigin() + 1, last)].ms, frames_[last].ms};
}
