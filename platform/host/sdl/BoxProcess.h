// BoxProcess: a message box shown by a process of its own, the game's executable started again.
//
// SDL shows a message box only from the main thread or the thread that made the box's parent
// window, and around the box it changes the pointer, the keyboard focus and the mouse capture of
// the process's windows. The game's UI thread must keep pumping and presenting while a box waits,
// so the box runs where SDL allows it and touches nothing of the game: the main thread of a new
// process (the game's own executable, told by its environment to show one box), which writes the
// answer back through a pipe. Nothing of SDL or of the game's X connection runs on the thread that
// waits for the answer.
//
// The box lies centred on the game's window both ways: the box process moves the box's X window
// there once it is mapped, on a connection of its own, and marks it as the game window's dialog.
// The process ends with the game: it reads its request pipe to its end, which comes when the game
// closes it or ends itself (an abandoned box).
//
// Threads: Show from any thread (it blocks until the answer); ServeBoxRequest on the main thread
// at the very start of the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct BoxRequest {
    struct Button {
        int id = 0;
        std::string text; // UTF-8
        bool enter = false;
        bool escape = false;
    };
    std::uint32_t sdlFlags = 0; // SDL's icon flags
    std::string caption;        // UTF-8
    std::string text;           // UTF-8
    std::vector<Button> buttons;
    std::uint64_t window = 0; // the X window the box is centred on; 0: SDL's own place
};

// The id of the button chosen; -1 when the box was closed without one, 0 when no box could be
// shown (no process, no display).
int ShowInBoxProcess(const BoxRequest& request);

// In a process started to show a box: shows it, hands the answer back and ends the process.
// Anywhere else: returns at once.
void ServeBoxRequest();

} // namespace host
