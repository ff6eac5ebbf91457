// The X server's top-level windows as the end-to-end tests look at them: which are viewable and
// how they are named, where a window's client area lies on the screen, a window manager's close
// request, the player's mouse (xdotool), the pointer's picture, and the errors of asking about a
// window that has just gone.
#pragma once

#include <utility>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break headers included after it.
#include <X11/Xlib.h>

namespace e2e {

// A window can go between the listing of the screen's windows and a question about it (the
// start-up window, a message box), and the game's window is briefly unmapped while it switches to
// or from full screen; the request then fails with BadWindow, or BadMatch for the focus or for a
// window's picture, which Xlib's default handler makes the end of the test program. Installs a
// handler under which such a window counts as gone or unfocusable for that moment: the calls that
// asked report failure, and the steps that need them try again. Any other error still goes to the
// handler that was in place before.
void IgnoreGoneWindows();

// Whether the window's name (WM_NAME) is `name`.
bool Named(Display* display, Window window, const char* name);

// The viewable top-level windows, only those named `name` when one is given (the game's message
// boxes carry their title only as a UTF-8 property, which WM_NAME does not hold).
std::vector<Window> ViewableWindows(Display* display, const char* name);

// Where the point (`x`, `y`) of the window's client area lies on the screen.
std::pair<int, int> OnScreen(Display* display, Window window, int x = 0, int y = 0);

// The close button of a window manager: WM_DELETE_WINDOW sent to the window.
void RequestClose(Display* display, Window window);

// The visible pixels of the pointer's picture where it stands now (XFixes); -1 without the
// extension.
int VisiblePointerPixels(Display* display);

// Moves the pointer to the screen point (x, y) as the player's mouse does (xdotool, through XTEST),
// returning once it is there; false when xdotool failed.
bool MovePointer(Display* display, int x, int y);

// Moves the pointer to the screen point (x, y) and clicks the left button there; false when xdotool
// failed. SDL places a press at the last pointer motion it saw, so the click comes after the move.
bool ClickAt(Display* display, int x, int y);

} // namespace e2e
