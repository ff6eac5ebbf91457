// The sample game's opening movie as a player meets it after New Game, on the manual clocks: the
// script starts the movie before the fade into the adventure, and the screen then shows every one
// of its pictures in order, each for its own length, in step with its sound. The movie is the
// counting movie put in the opening's place, so that each picture on the screen tells its number.
#include "graphics/bitmaps/TXeRGBBits.h"
#include "scenario/movie/TMovieUnit.h"
#include "support/Eventually.h"
#include "support/TestMovies.h"
#include "tests/game/thread/SampleGameThreadFixture.h"

#include <map>
#include <vector>

namespace {

using namespace GameTest;
using TestSupport::kCountingPictures;
using TestSupport::kMovieFrameMs;

class OpeningMovieTest : public SampleGameThreadFixture {
protected:
    // The counting movie's picture at the centre of the screen, -1 for anything else.
    int PictureOnScreen() const
    {
        TXeRGBBits* screen = form->Pictures().workSurface;
        const TXeRGB c = screen->PixeltoTXeRGB(screen->PGet(320, 240));
        return TestSupport::CountingPicture(std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue);
    }
};

TEST_F(OpeningMovieTest, StartedUnderTheFadeItShowsEveryPictureInOrderAtItsRate)
{
    const auto counting = TestSupport::CountingMovie();
    if (!counting)
        GTEST_SKIP() << "ffmpeg is not installed";
    std::filesystem::copy_file(*counting, folder.Path() / "Movie" / "TVOP.mpg",
                               std::filesystem::copy_options::overwrite_existing);
    auto thread = MakeGameThread();
    const std::uint64_t samplesPerSleep = audioBack->Format().samplesPerSec / 100; // a sleep is 10 ms
    std::uint8_t lastState = fsNone;
    int menus = 0;
    bool faded = false;          // the fade into the adventure ran with the movie open
    std::uint32_t firstStep = 0; // the time of the adventure's first frame
    int shown = -1;              // the last picture on the screen
    std::vector<int> order;      // the pictures the adventure's frames showed, each change once
    std::map<int, std::uint32_t> firstSeen;
    onFrame = [&] {
        const std::uint8_t state = form->GetState();
        if (state == fsMenu && lastState != fsMenu) {
            // The title call, cut short; then the title's New Game.
            if (menus++ == 0)
                Click(320, 240);
            else
                Click(75, 35);
        }
        lastState = state;
        TMovieUnit* movie = screens != nullptr ? screens->Movie() : nullptr;
        const bool playing = movie != nullptr && movie->Running();
        faded = faded || (playing && state == fsTransition);
        if (playing && state == fsAdventure) {
            if (firstStep == 0)
                firstStep = clock;
            const int picture = PictureOnScreen();
            if (picture != shown) {
                order.push_back(picture);
                firstSeen.emplace(picture, clock.load());
                shown = picture;
            }
            // The worker decodes at the machine's pace, the frames run at the manual clocks': the
            // next picture is decoded before the clocks move on, so that none is skipped for lag.
            EXPECT_TRUE(TestSupport::Eventually([&] {
                return shown == kCountingPictures - 1 || movie->QueuedPictures() > 0 || !movie->Running();
            })) << "the movie's next picture is not decoded";
        }
        if (firstStep != 0 && !playing)
            MainThread.load()->Terminate(); // the movie is over
        audioBack->Advance(samplesPerSleep);
    };
    thread->Execute();

    ASSERT_TRUE(faded) << "the movie did not start before the fade into the adventure";
    std::vector<int> every(kCountingPictures);
    for (int i = 0; i < kCountingPictures; ++i)
        every[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(order, every) << "each picture once, in order, none skipped";
    // The first picture stands from the first step for at least its own length (the sound heard
    // starts an output period after it is played), and each one after it for its own length.
    ASSERT_EQ(firstSeen.size(), static_cast<std::size_t>(kCountingPictures));
    EXPECT_EQ(firstSeen[0], firstStep);
    EXPECT_GE(firstSeen[1] - firstStep, static_cast<std::uint32_t>(kMovieFrameMs));
    EXPECT_LE(firstSeen[1] - firstStep, static_cast<std::uint32_t>(2 * kMovieFrameMs));
    for (int picture = 2; picture < kCountingPictures; ++picture)
        EXPECT_NEAR(firstSeen[picture] - firstSeen[picture - 1], kMovieFrameMs, 10) << "picture " << picture;
}

} // namespace
