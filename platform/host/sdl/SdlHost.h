// The SDL2 host: the UI thread's loop over the video service's SDL window, with its input translated.
//
// Each turn takes SDL's queued events: the window handles its own (presenting, exposure), the
// input translator (SdlInput) turns input, focus, enter/leave and close into window events for the
// listener. Then the window presents what the drawing thread changed. While a message box is up
// the game takes no new input: presses, typing and motion aimed at its window are dropped (a click
// beside the box must not act once the box is gone), releases still come so that nothing stays
// held. A box asked on the UI thread keeps the loop's window work going while it waits
// (WhileBoxUp): exposed parts are drawn again and input is dropped, the other events wait for the
// loop. A waiting turn wakes at once for every input SDL reads: the window system's descriptor (X
// or Wayland) wakes it, and while a pad is open the wait reads the joysticks every millisecond,
// since SDL reads one only when asked (SdlWindow::WaitForInput). Posted work and presents wake it
// through the window's wake descriptor, never through SDL, so that only the UI thread talks to the
// window system. The close button is only reported (CloseRequest): the listener decides and calls
// Quit. The system's pointer is hidden over the host's windows: the game draws its own cursor.
// Text input is off, so that an input method never takes the keys.
//
// Threads: as Host; Create and the destructor on the UI thread.
#pragma once

#include "platform/host/Host.h"
#include "platform/host/sdl/SdlInput.h"
#include "platform/host/sdl/SdlMessageBox.h"
#include "platform/input/sdl/SdlSongInput.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace video {
class SdlVideo;
class SdlWindow;
} // namespace video

namespace host {

class SdlHost final : public Host {
public:
    // A host showing a new window of `client` pixels made on `video`; null when SDL cannot make one.
    static std::unique_ptr<SdlHost> Create(video::SdlVideo& video, const std::string& utf8Title, video::Size client);
    explicit SdlHost(std::unique_ptr<video::SdlWindow> window);
    ~SdlHost() override;

    const char* Name() const override { return "sdl"; }
    video::VideoWindow& Window() override;
    // UI thread: the longest a waiting turn sleeps when nothing wakes it (100 ms; tests make it long
    // to show what wakes it).
    void SetLongestWait(std::chrono::milliseconds wait) { longestWait_ = wait; }
    // Message boxes centred on the window, drawn by the box helper (SdlMessageBox.h), until the host
    // ends.
    void InstallMessageBoxes() override;
    // A second SDL window, redrawn when exposed; while it is up the game's window is hidden (the
    // devices are set up on it meanwhile), and HideSplash shows the game's window first.
    void ShowSplash(video::Size size, std::span<const std::uint32_t> pixels) override;
    void HideSplash() override;

private:
    void PumpEvents(bool wait) override;
    void Wake() override;
    // Ends the process with the lost display's status, without SDL's or Xlib's clean-up.
    void EndAfterDisplayLoss() override;
    // Warps on the UI thread, through the picture's place in the window (scaled in full screen).
    void MovePointer(int x, int y) override;
    // UI thread, while a box asked on it waits: takes the window's events, draws what was exposed
    // and what changed, drops new input and keeps the rest for the loop.
    void WhileBoxUp();
    // An event seen for the first time: the start-up window's or the game window's own work, then,
    // unless a box drops it, the listener.
    void Take(const SDL_Event& event);
    // Hands an event on to the song input and, translated, to the listener.
    void Pass(const SDL_Event& event);
    // Handles the start-up window's own events (exposure); false for every other event.
    bool SplashEvent(const SDL_Event& event);
    void DrawSplash();

    struct WindowCloser {
        void operator()(SDL_Window* window) const;
    };

    std::unique_ptr<video::SdlWindow> window_;
    // A safety net: posted work, presents and input wake a waiting turn anyway.
    std::chrono::milliseconds longestWait_{100};
    std::unique_ptr<SdlMessageBoxes> boxes_; // ends before the window
    // UI thread: events taken while a box asked on the UI thread waited, for the loop after it.
    std::vector<SDL_Event> held_;
    SdlInput input_;
    // The song game's keyboard and joystick, fed from the same events.
    input::SdlSongInput songInput_{input::ProcessSongInput()};
    // The start-up window and its picture; destroyed before the game's window.
    std::unique_ptr<SDL_Window, WindowCloser> splash_;
    std::vector<std::uint32_t> splashPixels_;
    video::Size splashSize_{};
};

} // namespace host
