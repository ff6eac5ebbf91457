// Message boxes over the SDL window on the application's hooks (message box and exception display).
//
// Each box is asked through the process's boxes (ProcessBoxes): the box helper (BoxProcess) draws
// it in a process of its own, centred on the game's window, while a box thread waits for its
// answer and the caller for the box thread, so that a stop request abandons it. Neither thread
// calls SDL or X: only the UI thread talks to the game's X connection, since a connection that
// breaks stops the thread that meets it for good. The buttons carry the game's words
// (BoxButtons). While the UI thread waits for an answer it keeps doing the window's work the host
// gives (drawing what was exposed and what changed, dropping new input), so the game's picture
// behind the box stays whole and current.
//
// The game's window hides the system's pointer (the game draws its own); while a box is up the
// system's pointer shows over it instead, set by the UI thread before the box process starts when
// the UI thread asks, else at the UI thread's next turn (ShowPointer).
//
// Threads: construction, destruction and ShowPointer on the UI thread; the hooks from any thread.
#pragma once

#include "platform/classes/Application.h"
#include "platform/video/VideoBackEnd.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace video {
class SdlWindow;
}

namespace host {

class SdlMessageBoxes {
public:
    // Replaces Application()'s message-box and show-exception hooks with message boxes over
    // `window`; where no box can be shown (no helper, no X display), the hooks that were installed
    // before answer instead. Call before other threads run; the destructor puts those hooks back.
    // `whileUp` runs on the UI thread, about every 20 ms, while a box asked on it waits.
    SdlMessageBoxes(video::SdlWindow& window, std::function<void()> whileUp);
    ~SdlMessageBoxes();
    SdlMessageBoxes(const SdlMessageBoxes&) = delete;
    SdlMessageBoxes& operator=(const SdlMessageBoxes&) = delete;

    // Shows the system's pointer over the window while a box is up, hides it otherwise.
    void ShowPointer();
    // Any thread: whether a box is up.
    bool Up() const { return open_ > 0; }

private:
    // The box's answer; 0 when it could not be shown.
    int Ask(const std::string& text, const std::string& caption, int flags);

    video::SdlWindow& window_;
    std::function<void()> whileUp_;
    std::thread::id uiThread_;
    std::uint64_t xWindow_; // the window's X window, which the boxes are centred on; 0: none
    std::atomic<int> open_{0}; // the boxes up
    bool pointerShown_ = false; // UI thread
    TApplication::MessageBoxHook savedBox_;
    TApplication::ShowExceptionHook savedShow_;
};

} // namespace host
