// XBox: the message-box helper's box, an X window of its own drawn with Xlib and Xft.
//
// The box is made at its final place, centred on the game's window (BoxLayout.h), and marked as
// that window's dialog before it is mapped, so its first picture is already where it stays, and a
// window manager keeps it there (the position is the user's choice in its size hints). Its text is
// drawn in a CJK face that fontconfig picks; its buttons stand in a row at the bottom, the Enter
// button marked as the default. A click (press and release on one button) answers that button,
// Return and the keypad's Enter the Enter button, Escape the Escape button, the window's close
// button kClosedAnswer. Keys answer only when pressed while the box has the keyboard: one held from
// before (a player hurrying through the game's text with Return held), also one pressed for another
// window after the box came, answers nothing, its auto-repeats included, until it is released and
// pressed again. It takes the keyboard focus once it is viewable, so keys reach it without a window
// manager, and gives it back to the window that had it when it goes.
//
// A lost X connection ends the process at once (Xlib's I/O error handler), without a word: the
// game tells the loss itself.
#pragma once

#include "platform/host/BoxProtocol.h"

namespace host {

// Shows the request's box on the X display DISPLAY names and waits for the player's answer. The
// box goes without one, not shown, once the descriptor `abandon` reaches its end (the game took
// the box away, or ended). Not shown either: no X display, no font.
BoxAnswer ShowXBox(const BoxRequest& request, int abandon);

} // namespace host
