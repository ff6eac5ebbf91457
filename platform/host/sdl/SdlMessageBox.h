// SDL message boxes on the application's hooks (message box and exception display).
//
// Each box is asked through the process's boxes (ProcessBoxes): SDL shows it on a thread of its own
// while the caller waits, so that a stop request abandons it. The buttons carry the game's words
// (BoxButtons). While the UI thread waits for an answer it keeps presenting the window, so the
// game's picture behind the box stays current.
//
// Placement: SDL places a box with a parent over the parent's place on the screen plus the
// parent's position within its own parent, which a window without a window manager's frame has
// on the screen too: the box lands half outside. The boxes' parent is therefore an anchor, a
// window that is never shown, of the window's size at half the window's place on the screen, so
// that SDL's sum centres the box on the window.
//
// SDL shows an X11 box from a child process it forks; that child ends with the process, so an
// abandoned box never outlives the game.
//
// Threads: construction, destruction and Follow on the UI thread; the hooks from any thread.
#pragma once

#include "platform/classes/Application.h"
#include "platform/video/VideoBackEnd.h"

#include <memory>
#include <string>
#include <thread>

struct SDL_Window;

namespace video {
class SdlWindow;
}

namespace host {

class SdlMessageBoxes {
public:
    // Replaces Application()'s message-box and show-exception hooks with SDL message boxes over
    // `window`; where SDL cannot show a box, the hooks that were installed before answer instead.
    // Call before other threads run; the destructor puts those hooks back.
    explicit SdlMessageBoxes(video::SdlWindow& window);
    ~SdlMessageBoxes();
    SdlMessageBoxes(const SdlMessageBoxes&) = delete;
    SdlMessageBoxes& operator=(const SdlMessageBoxes&) = delete;

    // Keeps the boxes' anchor at the window's place and size (after a move or a display switch).
    void Follow();

private:
    // The box's answer; 0 when SDL could not show it.
    int Ask(const std::string& text, const std::string& caption, int flags);

    struct WindowCloser {
        void operator()(SDL_Window* window) const;
    };

    video::SdlWindow& window_;
    std::thread::id uiThread_;
    std::unique_ptr<SDL_Window, WindowCloser> anchor_;
    video::Point anchorPlace_{};
    video::Size anchorSize_{};
    TApplication::MessageBoxHook savedBox_;
    TApplication::ShowExceptionHook savedShow_;
};

} // namespace host
