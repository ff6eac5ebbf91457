// The movie player on the shown form across window and full-screen switches, from two real
// threads as in the game: a logic thread plays a movie with sound and steps it in its frames, as
// the adventure screen does, while the test's thread plays the UI thread's part and switches the
// display. The movie's host records every call the UI thread makes to it besides the movie
// surface's, which only the logic thread may make.
#include "scenario/movie/GameFormMovieHost.h"
#include "scenario/movie/TMovieUnit.h"

#include "platform/audio/headless/ManualAudio.h"
#include "platform/fs/FileSystem.h"
#include "platform/timer/headless/ManualTimer.h"
#include "shell/GameExceptions.h"
#include "support/Eventually.h"
#include "support/TestMovies.h"
#include "tests/shell/FormTestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

using TestSupport::Eventually;

// The form's movie host, counting the calls made on the UI thread and the movies opened.
class ThreadCheckedHost final : public MovieHost {
public:
    ThreadCheckedHost(TGameForm& form, std::thread::id uiThread) : form_(form), uiThread_(uiThread) {}

    // Any thread: the display listener makes and deletes the surface inside the switch.
    TXeRGBBits* CreateMovieSurface() override { return form_.CreateMovieSurface(); }
    void DeleteMovieSurface(TXeRGBBits* surface) override { form_.DeleteMovieSurface(surface); }
    // The logic thread only.
    DirectX::TDSound* SoundDevice() override
    {
        Check("SoundDevice");
        ++opens; // asked once by each opening of a movie
        return form_.SoundDevice();
    }
    int BgmVolume() override
    {
        Check("BgmVolume");
        return form_.BgmVolume();
    }
    void PlayMute() override
    {
        Check("PlayMute");
        form_.PlayMute();
    }
    bool TryLockFrame() override
    {
        Check("TryLockFrame");
        return form_.TryLockFrame();
    }
    void UnlockFrame() override
    {
        Check("UnlockFrame");
        form_.UnlockFrame();
    }
    void SetOnMovieDraw(MovieDraw hook) override
    {
        Check("SetOnMovieDraw");
        form_.SetOnMovieDraw(std::move(hook));
    }
    void DrawMovie() override
    {
        Check("DrawMovie");
        form_.DrawMovie();
    }
    void SetThreadResult(int value) override
    {
        Check("SetThreadResult");
        form_.SetThreadResult(value);
    }
    void SetDisplayListener(DisplayListener listener) override
    {
        Check("SetDisplayListener");
        form_.SetDisplayListener(std::move(listener));
    }
    std::uint32_t TickCount() override
    {
        Check("TickCount");
        return form_.TickCount();
    }

    std::atomic<int> uiThreadCalls{0};
    std::atomic<int> opens{0};
    std::string firstUiCall; // written once, before uiThreadCalls counts it

private:
    void Check(const char* call)
    {
        if (std::this_thread::get_id() != uiThread_)
            return;
        if (uiThreadCalls == 0)
            firstUiCall = call;
        ++uiThreadCalls;
    }

    GameFormMovieHost form_;
    std::thread::id uiThread_;
};

// The logic thread's part: the adventure state, a movie in surface mode with no result of its own
// (as the game plays it) started on MoviePanel and stepped in every frame until the game ends.
class MovieThread : public TMainThread {
public:
    MovieThread(TGameForm& form, MovieHost& host, std::atomic<int>& steps) : TMainThread(form), host_(host), steps_(steps) {}

protected:
    void Execute() override
    {
        TGameForm& form = Form();
        std::lock_guard lock(*form.StateLock());
        TMovieUnit movie(nullptr);
        try {
            movie.Initialize(host_, nullptr, true, -1);
            EnterAdventureState();
            form.AttachPanel(movie.MoviePanel());
            if (movie.Play("TVOP.mpg")) {
                movie.Start();
                form.SetOnUpdate([&](int) {
                    movie.Update();
                    ++steps_;
                });
            }
            while (!Terminated())
                WaitFrame();
        } catch (const EGameEnd&) {
            // The test hides the form.
        }
        form.SetOnUpdate({});
        form.DetachPanel(movie.MoviePanel());
        movie.Finalize();
        form.CloseGame();
    }

private:
    MovieHost& host_;
    std::atomic<int>& steps_;
};

class MovieDisplaySwitchTest : public ShellTest::ManualClockFormFixture {
protected:
    MovieDisplaySwitchTest() { FileSystem::SetCurrentFolder(FileSystem::FromNative(folder.Path())); }
};

TEST_F(MovieDisplaySwitchTest, TheMoviePlaysOnThroughSwitchesWithItsPlayerLeftToTheLogicThread)
{
    const auto movie = TestSupport::ColourMovie(true);
    if (!movie)
        GTEST_SKIP() << "ffmpeg is not installed";
    std::filesystem::create_directories(folder.Path() / "Movie");
    std::filesystem::copy_file(*movie, folder.Path() / "Movie" / "TVOP.mpg");
    Make();
    ThreadCheckedHost host(*form, std::this_thread::get_id());
    std::atomic<int> steps{0};
    form->SetLogicThreadFactory([&](TGameForm& f) { return std::make_unique<MovieThread>(f, host, steps); });
    form->FormShow();
    ASSERT_TRUE(Eventually([&] { return steps > 0; })) << "the movie is not stepped";
    const int opened = host.opens;
    ASSERT_EQ(opened, 1);

    // Each switch while the movie plays, its sound heard on; the logic thread steps between them.
    constexpr int kSwitches = 10;
    const std::uint64_t tenMs = audioBack->Format().samplesPerSec / 100;
    for (int i = 0; i < kSwitches; ++i) {
        ASSERT_TRUE(form->ChangeDisplayMode(WindowMode == 0)) << i;
        const int seen = steps;
        audioBack->Advance(tenMs);
        ASSERT_TRUE(Eventually([&] { return steps > seen; })) << "no step after switch " << i;
    }
    HideWithin(std::chrono::seconds(20));
    EXPECT_EQ(host.uiThreadCalls, 0) << "first on the UI thread: " << host.firstUiCall;
    EXPECT_EQ(host.opens, opened + kSwitches) << "each switch opens the movie again once, on the logic thread";
    EXPECT_TRUE(boxes.empty());
}

} // namespace
