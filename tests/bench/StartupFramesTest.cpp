// The start-up moments found from sequences of screen grabs: failed grabs, repeated pictures, and
// fades into the picture the screen rests on from a blank, a white or another picture.
#include "bench/StartupFrames.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Picture = StartupFrames::Picture;
using Grab = StartupFrames::Grab;

// Four pixels stand for a screen: the root is black; the title has a dark sky, a light letter
// and the root's black beside the window in its last pixel.
const Picture kBlank{0, 0, 0, 0};
const Picture kTitle{0x161E3C, 0xF6EEDC, 0x101428, 0};
const Picture kSplash{0x1018A0, 0x1018A0, 0xB04030, 0};
const Picture kLogo{0x080A18, 0xF0B848, 0x080A18, 0};
const Picture kWhite{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0};
const Picture kLogoToWhite{0x8084A0, 0xF8DCA0, 0x8084A0, 0};
// A noise mask's steps from white into the title: a pixel at a time.
const Picture kMaskStep1{0x161E3C, 0xFFFFFF, 0xFFFFFF, 0};
const Picture kMaskStep2{0x161E3C, 0xF6EEDC, 0xFFFFFF, 0};
// Plain fades into the title, halfway: from the blank screen, and from white.
const Picture kHalfFromBlank{0x0B0F1E, 0x7B776E, 0x080A14, 0};
const Picture kHalfFromWhite{0x8A8E9D, 0xFAF6ED, 0x878A93, 0};

struct Case {
    const char* name;
    std::vector<Grab> grabs;
    double firstFrame, restFirst, restShown;
    int failed;
};

class StartupFramesMoments : public ::testing::TestWithParam<Case> {};

TEST_P(StartupFramesMoments, AreTheOnesAPlayerSees)
{
    const Case& c = GetParam();
    StartupFrames frames(kBlank);
    for (const Grab& grab : c.grabs)
        frames.Add(grab);
    const std::optional<StartupFrames::Moments> moments = frames.Find();
    ASSERT_TRUE(moments.has_value());
    EXPECT_EQ(moments->firstFrame, c.firstFrame);
    EXPECT_EQ(moments->restFirst, c.restFirst);
    EXPECT_EQ(moments->restShown, c.restShown);
    EXPECT_EQ(frames.FailedGrabs(), c.failed);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, StartupFramesMoments,
    ::testing::Values(
        // A grab that failed is no frame: the title's own time is the first frame's.
        Case{"FailedGrabThenBlankThenTitle", {{10, std::nullopt}, {20, kBlank}, {30, kTitle}}, 30, 30, 30, 1},
        Case{"FailedGrabsAmongFrames",
             {{5, kBlank}, {10, std::nullopt}, {15, std::nullopt}, {20, kSplash}, {25, std::nullopt}, {40, kTitle}},
             20, 40, 40, 3},
        // A picture grabbed again is no change: the moments are when it first showed.
        Case{"RepeatedPicturesKeepTheirFirstTime", {{10, kSplash}, {20, kSplash}, {30, kTitle}, {40, kTitle}, {50, kTitle}}, 10, 30, 30, 0},
        // The start-up picture, a logo fading to white, white held, then the mask fade into the title.
        Case{"MaskFadeFromWhite",
             {{10, kSplash}, {100, kBlank}, {200, kLogo}, {300, kLogoToWhite}, {330, kWhite}, {400, kWhite}, {430, kMaskStep1},
              {460, kMaskStep2}, {490, kTitle}},
             10, 430, 490, 0},
        Case{"PlainFadeFromWhite", {{100, kLogoToWhite}, {200, kWhite}, {230, kHalfFromWhite}, {260, kTitle}}, 100, 230, 260, 0},
        Case{"PlainFadeFromTheBlankScreen", {{50, kHalfFromBlank}, {80, kTitle}}, 50, 50, 80, 0},
        // A cut from the start-up picture: the title shows whole in its first frame.
        Case{"CutFromAnotherPicture", {{10, kSplash}, {30, kTitle}}, 10, 30, 30, 0},
        // The screen went blank again before the title came.
        Case{"BlankAgainBeforeTheTitle", {{10, kSplash}, {20, kBlank}, {30, kTitle}}, 10, 30, 30, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A pixel `step` steps of `steps` from `from` to `to`, rounded as a blend is.
std::uint32_t Blend(std::uint32_t from, std::uint32_t to, int step, int steps)
{
    std::uint32_t pixel = 0;
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>(from >> shift & 0xFF), b = static_cast<int>(to >> shift & 0xFF);
        pixel |= static_cast<std::uint32_t>(a + (b - a) * step / steps) << shift;
    }
    return pixel;
}

Picture Blend(const Picture& from, const Picture& to, int step, int steps)
{
    Picture picture(from.size());
    for (std::size_t i = 0; i < from.size(); ++i)
        picture[i] = Blend(from[i], to[i], step, steps);
    return picture;
}

// Fades of 64 frames move a pixel by a few levels a frame, no more than a blend's rounding: the
// fade into the title is still told from the logo's fade to white before it.
TEST(StartupFrames, FollowsSlowFadesFrameByFrame)
{
    constexpr int kSteps = 64;
    StartupFrames frames(kBlank);
    double ms = 0;
    for (int step = 0; step <= kSteps; ++step)
        frames.Add({ms += 33, Blend(kLogo, kWhite, step, kSteps)});
    frames.Add({ms += 33, kWhite});
    const double titleFirst = ms + 33;
    for (int step = 1; step <= kSteps; ++step)
        frames.Add({ms += 33, Blend(kWhite, kTitle, step, kSteps)});

    const std::optional<StartupFrames::Moments> moments = frames.Find();
    ASSERT_TRUE(moments.has_value());
    EXPECT_EQ(moments->firstFrame, 33);
    EXPECT_EQ(moments->restFirst, titleFirst);
    EXPECT_EQ(moments->restShown, ms);
}

TEST(StartupFrames, RestsOnlyOnAPictureThatIsNotBlank)
{
    StartupFrames frames(kBlank);
    frames.Add({10, std::nullopt});
    frames.Add({20, kBlank});
    EXPECT_FALSE(frames.RestingFor(100).has_value()) << "nothing but the blank screen";
    EXPECT_FALSE(frames.Find().has_value());

    frames.Add({30, kSplash});
    frames.Add({60, kSplash});
    EXPECT_EQ(frames.RestingFor(100), 70) << "the picture stands from its first grab";
    frames.Add({110, std::nullopt});
    EXPECT_EQ(frames.RestingFor(120), 90) << "a failed grab is no change";

    frames.Add({130, kBlank});
    EXPECT_FALSE(frames.RestingFor(200).has_value()) << "the window went away";
    EXPECT_FALSE(frames.Find().has_value());
}

} // namespace
