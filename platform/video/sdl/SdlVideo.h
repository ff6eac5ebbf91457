// The SDL2 video back end: a real window, presented by the UI thread from the front buffer the drawing thread fills.
//
// The window shows a 640 x 480 (or any) picture in its client area, or in full screen on the
// desktop's own mode with the picture scaled to fit and kept in proportion (black bars around);
// full screen is the window without border over the whole desktop.
// Its primary surface covers the client area (the client area's origin is (0, 0) of the window's
// screen). The display modes offered are the seven screen sizes from 320 x 240 to 1280 x 1024 at
// 16, 24 and 32 bits whatever the desktop has, since full screen scales the picture anyway.
//
// Threads: SdlVideo::Start, CreateWindow and every SdlWindow member marked "UI thread" run on the
// thread that owns the window (the main thread), which alone talks to the window system. The
// drawing thread fills the front buffer through the device and calls FrontChanged and
// SetFullScreen, which only record the work and wake the UI thread through a descriptor of the
// window's own: SDL's wake-up event would reach the X server from the calling thread, which a
// broken connection would then stop for good with the game's locks held (DisplayLoss). A full-
// screen switch is shown at the UI thread's next Present, never inside the switch's call, which
// the display switch makes with the game's locks held.
// Presenting copies the pending rectangles of the front buffer into the window surface (scaled in
// full screen) and updates only those rectangles of the window.
#pragma once

#include "platform/video/VideoBackEnd.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;
struct wl_display;

namespace video {

class SdlWindow;
class RowConverter;

class SdlVideo : public BackEnd {
public:
    static constexpr std::uint64_t kVideoMemoryBytes = std::uint64_t{256} << 20;

    SdlVideo() = default;
    ~SdlVideo() override;

    const char* Name() const override { return "sdl"; }
    // Opens SDL's video subsystem (UI thread, the first time). False without a display: SDL's
    // stand-in drivers count only when SDL_VIDEODRIVER names them.
    bool Start() override;
    std::vector<DisplayModeDesc> DisplayModes() const override;
    PixelLayout DesktopLayout() const override;
    std::uint64_t VideoMemoryBytes() const override { return kVideoMemoryBytes; }
    int MaxBackBuffers() const override { return 2; }

    // UI thread: a shown window with a client area of `client` pixels; null when SDL cannot make one.
    std::unique_ptr<SdlWindow> CreateWindow(const std::string& utf8Title, Size client);
    // UI thread: why the last Start or CreateWindow failed: the display it tried and SDL's reason,
    // as in `on the X display ":1" (SDL: x11 not available)`; empty when neither failed.
    const std::string& Failure() const { return failure_; }
    // The displays that the environment's DISPLAY (`x11`) and WAYLAND_DISPLAY (`wayland`) name,
    // null or empty for none: `on the Wayland display "wayland-0" or the X display ":0"`, or
    // `without a display: neither DISPLAY nor WAYLAND_DISPLAY is set`.
    static std::string DisplaysNamed(const char* x11, const char* wayland);

    // The name of SDL's video driver in use ("x11", "wayland", "dummy" ...); empty before Start.
    std::string DriverName() const;
    // Whether the driver is one of SDL's stand-ins, which show nothing (offscreen, dummy).
    static bool IsStandInDriver(const std::string& driver);

private:
    // Keeps the displays of the environment with SDL's reason `why` as the failure.
    void Fail(const std::string& why);

    bool tried_ = false;
    bool started_ = false;
    std::string failure_;
};

class SdlWindow : public VideoWindow {
public:
    SdlWindow(SdlVideo& owner, SDL_Window* window, Size client);
    ~SdlWindow() override;

    BackEnd& Back() const override;
    Size ScreenSize() const override { return client_; }
    Point ClientOrigin() const override { return {}; }
    Size ClientSize() const override { return client_; }
    // The desktop's current mode (the client size when SDL cannot say).
    Size DesktopSize() const override;
    // Any thread: the switch happens on the UI thread at its next Present.
    void SetFullScreen(bool on, int width, int height) override;
    bool FullScreen() const override;
    // Any thread: wakes the UI thread to present.
    void FrontChanged() override;
    // Any thread: makes a waiting WaitForInput return.
    void Wake();
    // UI thread: waits up to `timeoutMs` until SDL has an event, the window system has input for
    // it (the X connection's or the Wayland display's descriptor) or Wake is called. SDL reads an
    // open joystick only when asked, and on Wayland repeats a held key only in its pump: meanwhile
    // the wait reads the joysticks (or pumps SDL) every millisecond, as SDL's own wait does, so that
    // a pad's press is taken at once.
    void WaitForInput(int timeoutMs);
    // UI thread (tests): told true when a wait for input has taken what SDL had and begins to sleep,
    // and false when it ends, so that a test can make its input while the wait sleeps.
    void SetWaitWatch(std::function<void(bool sleeping)> watch) { waitWatch_ = std::move(watch); }

    // UI thread: handles a window event of this window; true when the event was one of ours.
    bool HandleEvent(const SDL_Event& event);
    // UI thread: applies a pending full-screen switch and shows the pending rectangles.
    // True when something was shown.
    bool Present();
    // UI thread: waits up to `timeoutMs` for an event, handles every queued one, then presents.
    // False once the window was asked to close.
    bool ProcessEvents(int timeoutMs);

    bool CloseRequested() const { return closeRequested_; }
    SDL_Window* Native() const { return window_; }
    // Presents that showed something (tests and benchmarks).
    std::uint64_t PresentedFrames() const { return presented_.load(); }
    // UI thread: the colour 0x00RRGGBB the window shows at (x, y) of its client area (tests).
    std::uint32_t ShownPixel(int x, int y) const;
    // UI thread: the size of what the window shows (the desktop in full screen).
    Size ShownSize() const;
    // UI thread: where the window's client area lies on the X screen (or the desktop).
    Point ScreenPosition() const;

private:
    void ApplyFullScreen();
    bool Draw(SDL_Surface* target);
    // Sleeps up to `timeoutMs` until the window system's descriptor has input or Wake is called;
    // true when one of them ended it.
    bool WaitReady(int timeoutMs);
    // The waiting part of WaitForInput, after its first pump.
    void SleepUntilInput(std::chrono::steady_clock::time_point end);

    SdlVideo& owner_;
    SDL_Window* window_;
    std::uint32_t windowId_; // read by the drawing thread too: SDL's window is the UI thread's
    Size client_;
    std::thread::id uiThread_;
    int wakeFd_;            // an eventfd that Wake counts up
    int connectionFd_ = -1; // the X connection's or the Wayland display's socket; -1 on another system
    wl_display* display_ = nullptr; // the Wayland display, null on another window system
    std::function<void(bool)> waitWatch_;     // UI thread
    std::unique_ptr<RowConverter> converter_; // UI thread
    SDL_Surface* staging_ = nullptr;          // UI thread: the picture in the window's format, for scaling
    bool repaint_ = true;            // UI thread: the whole window must be drawn again
    bool closeRequested_ = false;    // UI thread
    Point windowed_;                 // UI thread: where the window was before full screen
    std::atomic<bool> wakePosted_{false};
    std::atomic<std::uint64_t> presented_{0};

    mutable std::mutex modeLock_; // guards the three fields below
    bool fullScreen_ = false;      // what the device asked for
    bool fullScreenShown_ = false; // what the window shows
    bool modePending_ = false;
};

} // namespace video
