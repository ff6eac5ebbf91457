// SdlHost on SDL's dummy video driver: the system pointer hidden over the game's window, text
// input off, and a key reaching the listener with its character while an input method is named.
#include "platform/host/sdl/SdlHost.h"

#include "platform/host/VirtualKeys.h"
#include "platform/video/sdl/SdlVideo.h"

#include <SDL.h>

#include <gtest/gtest.h>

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

} // namespace
