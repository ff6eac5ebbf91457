// SdlHost on SDL's dummy video driver: the system pointer hidden over the game's window, text
// input off, a key reaching the listener with its character while an input method is named, and a
// pad's presses reaching the song input while the loop waits.
#include "platform/host/sdl/SdlHost.h"

#include "platform/host/VirtualKeys.h"
#include "platform/input/SongInput.h"
#include "platform/video/sdl/SdlVideo.h"
#include "support/Eventually.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using host::WindowEvent;
using Kind = WindowEvent::Kind;

TEST(SdlHost, HidesThePointerAndTakesKeysWithoutTextInput)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The input method a Chinese desktop names; with text input off it never sees the keys.
    setenv("SDL_IM_MODULE", "fcitx", 1);
    video::SdlVideo video;
    if (!video.Start())
        GTEST_SKIP() << "SDL video cannot start";
    std::unique_ptr<host::SdlHost> host = host::SdlHost::Create(video, "test", {640, 480});
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "the game draws its own cursor";
    EXPECT_FALSE(SDL_IsTextInputActive()) << "text input goes through the input method";

    std::vector<WindowEvent> keys;
    host->SetListener([&](const WindowEvent& e) {
        if (e.kind == Kind::KeyDown || e.kind == Kind::KeyPress)
            keys.push_back(e);
        if (e.kind == Kind::KeyPress)
            host->Quit(0);
    });
    host->Post([] {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.state = SDL_PRESSED;
        key.key.keysym.scancode = SDL_SCANCODE_Y;
        key.key.keysym.sym = SDLK_y;
        SDL_PushEvent(&key);
    });
    // A loop the key never reaches ends after the time-out with another exit code.
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock guard(lock);
        if (!ended.wait_for(guard, std::chrono::seconds(30), [&] { return done; }))
            host->Quit(1);
    });
    const int exitCode = host->Run();
    {
        const std::lock_guard guard(lock);
        done = true;
    }
    ended.notify_all();
    watchdog.join();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(keys, (std::vector<WindowEvent>{{.kind = Kind::KeyDown, .key = 'Y'}, {.kind = Kind::KeyPress, .key = 'y'}}));
    host.reset();
    unsetenv("SDL_IM_MODULE");
}

// SDL reads a joystick only inside its event pump and gives no descriptor to wait on, so a waiting
// loop must pump while a pad is open. Each press and release is made while the loop sleeps in its
// wait (the window says when it begins to), whose longest is made a minute here: a press that
// arrives within seconds was brought by the wait's own reading, not by its safety time-out nor by
// the pump of a turn that began after the press.
TEST(SdlHost, APadPressReachesTheSongInputWhileTheLoopWaits)
{
    using namespace std::chrono_literals;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    video::SdlVideo video;
    if (!video.Start())
        GTEST_SKIP() << "SDL video cannot start";
    std::unique_ptr<host::SdlHost> host = host::SdlHost::Create(video, "test", {640, 480});
    ASSERT_NE(host, nullptr);
    host->SetLongestWait(60s);
    std::atomic<bool> sleeping{false};
    static_cast<video::SdlWindow&>(host->Window()).SetWaitWatch([&](bool now) { sleeping = now; });
    // The dummy driver never gives its window the keyboard focus, without which SDL drops presses.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, input::PhysicalButtons, 0);
    if (device < 0)
        GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
    const SDL_JoystickID pad = SDL_JoystickGetDeviceInstanceID(device);
    input::SongInput& song = input::ProcessSongInput();
    const int button = song.GetButtonTable()[0];
    // The press's state as the song game polls it from its own thread: lane 0 down or up.
    const auto laneIs = [&song](bool down) {
        std::array<std::uint8_t, input::LaneButtons> lanes{};
        return song.PollJoystick(lanes) && (lanes[0] != 0) == down;
    };
    constexpr auto kBound = 10s; // far below the minute a missed wake-up waits
    constexpr int kPresses = 3;
    int taken = 0; // the presses and releases that reached the song input in time
    std::thread player([&] {
        // The host opens the pad when SDL reports it, at the loop's first turn.
        SDL_Joystick* joystick = nullptr;
        if (TestSupport::Eventually([&] { return (joystick = SDL_JoystickFromInstanceID(pad)) != nullptr; })) {
            for (int press = 0; press < kPresses * 2; ++press) {
                const bool down = press % 2 == 0;
                // A press made before the loop sleeps again would be taken by the wait's first
                // pump and prove nothing.
                if (!TestSupport::Eventually([&] { return sleeping.load(); }, kBound))
                    break;
                SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
                if (!TestSupport::Eventually([&] { return laneIs(down); }, kBound))
                    break;
                ++taken;
            }
        }
        host->Quit(0);
    });
    host->Run();
    player.join();
    SDL_JoystickDetachVirtual(device);
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    EXPECT_EQ(taken, kPresses * 2) << "a press or release did not reach the song input within " << kBound.count()
                                   << " s";
}

} // namespace
