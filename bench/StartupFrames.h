// StartupFrames: what the screen showed while a program started, from grabs of the screen taken
// in a loop, reduced to the moments a player sees: the first picture, the first frame of the
// picture the screen comes to rest on (the title menu, which fades in), and that picture in full.
//
// A grab that failed shows nothing: it is counted and ignored, never taken for a change of the
// screen. Pictures are compared whole; the caller may hand in every pixel or a regular sample of
// them, the same pixels for every grab. Times are in ms since the program was started.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class StartupFrames {
public:
    using Picture = std::vector<std::uint32_t>; // 0xRRGGBB pixels

    struct Moments {
        double firstFrame;  // the first grab that differed from the blank screen
        double restFirst;   // the first frame of the fade into the resting picture
        double restShown;   // the resting picture in full
    };

    // A grab of the screen at `ms`; without a picture when it failed.
    struct Grab {
        double ms;
        std::optional<Picture> picture;
    };

    explicit StartupFrames(Picture blank);

    void Add(Grab grab);

    // How long the screen has shown its last picture at `nowMs`, or nothing while it is blank.
    std::optional<double> RestingFor(double nowMs) const;
    // The moments, taking the last picture as the resting one; nothing while the screen is blank.
    std::optional<Moments> Find() const;
    int FailedGrabs() const { return failed_; }

private:
    struct Frame {
        double ms;
        Picture picture;
    };
    // The sum of the channels' differences between two pixels.
    static int Distance(std::uint32_t a, std::uint32_t b);
    bool ShowsBlank() const { return frames_.back().picture == frames_.front().picture; }
    // The frame the fade into the last picture started from: its first frame is the next one.
    std::size_t FadeOrigin() const;

    std::vector<Frame> frames_; // the blank screen at 0 ms, then each change of the screen
    int failed_ = 0;
};
