// BoxProcess: a message box shown by a process of its own, the helper program tvqe-box beside the
// game's executable.
//
// The box is drawn by the helper on an X connection of its own (platform/host/x11/XBox.h), so that
// no thread of the game but its UI thread ever talks to the X server: a broken X connection stops
// the calling thread for good inside Xlib, maybe with game locks held, and the thread that waits
// for a box must stay free to give way to a stop. The helper places the box centred on the game's
// window before it maps it, and is small, so the box comes quickly.
//
// The helper gets the request (BoxProtocol.h) on its descriptor 3 and writes the answer to its
// descriptor 4. It ends with the game: once the game has the answer it closes the request pipe,
// and an abandoned box (a stop while it waits) stays up until the game ends, which closes the
// pipe too; the helper also dies with the thread that started it. Not shown: no helper beside the
// executable, no X display (a Wayland-only session), a helper that ended without an answer.
//
// Threads: ShowInBoxProcess from any thread; it blocks until the answer.
#pragma once

#include "platform/host/BoxProtocol.h"

namespace host {

// The id of the button chosen; kClosedAnswer (-1) when the box was closed without one, 0 when no
// box could be shown.
int ShowInBoxProcess(const BoxRequest& request);

} // namespace host
