// DisplayLoss: the end of the process when its connection to the X server breaks, or when another
// client destroys the game's window.
//
// Xlib hands a broken connection (an X server that crashed or was stopped, a remote session that
// dropped) to its I/O error handler on the thread whose call found it, and ends the process with
// exit() once the handler returns. exit()'s clean-up would then run SDL's and Xlib's own on the
// dead connection, where they hang or crash while the game's threads run on. The handler installed
// here never returns to Xlib, and neither SDL nor Xlib runs again:
// - its first call says so in one line on stderr, makes DisplayLost true, gives the process
//   kDisplayLossGrace to end and runs the work set with SetDisplayLossWork, which must hand the
//   end of the game to a thread of its own and return (the SDL host's DisplayLost);
// - then, on every thread that meets the break, it stands still for good, holding Xlib's lock on
//   the connection, so that any other thread that calls Xlib there stands still too.
// The game keeps every call that reaches the X server on the UI thread, outside the game's locks,
// so the thread that ends the game finds every lock it needs free. When the grace runs out first
// (the end hangs), the process ends with _exit(1) all the same. A process forked from the game
// ends at once.
//
// A window destroyed by another client (a script, a window manager's "destroy") leaves the
// connection whole. Its destruction itself (the window system's DestroyNotify, of which
// NoteWindowDestroyed is told) ends the game the same way as a lost display, with its own line, at
// the UI thread's next EndIfWindowDestroyed: at once in every state, also while a box is up and
// nothing is drawn.
// A request on the window that comes before that meets an error, which Xlib's default handler
// would answer by ending the process at once, saves unwritten: the error handler installed here
// ends the game the same way instead for an error on the watched window; every other error goes on
// to the handler that was there before.
//
// Threads: WatchXDisplayLoss, WatchXWindow, SetDisplayLossWork, NoteWindowDestroyed and
// EndIfWindowDestroyed on the UI thread (the first three before other threads reach the X server);
// DisplayLost from any thread.
#pragma once

#include <chrono>
#include <functional>

namespace video {

// How long the process may take to end once its connection has broken.
constexpr std::chrono::seconds kDisplayLossGrace{4};
// The process's status when it ends that way.
constexpr int kDisplayLossStatus = 1;

// Installs the handlers for every X connection of the process, with the calling thread as the UI
// thread; later calls do nothing. A write to a dead connection is from then on an error that Xlib
// reports, never a SIGPIPE that kills the process.
void WatchXDisplayLoss();
// The game's X window, whose destruction by another client ends the game (0: none, before the
// game destroys its own).
void WatchXWindow(unsigned long window);
// An X window destroyed, as the window system reports it; the game's own is kept for
// EndIfWindowDestroyed, any other is no concern of the game's.
void NoteWindowDestroyed(unsigned long window);
// Outside the window system's calls: ends the game as a lost display does, and never returns, once
// the game's window was destroyed; returns at once otherwise.
void EndIfWindowDestroyed();
// What the first thread to meet a broken connection or the lost window runs (empty: nothing);
// replaces the one before.
void SetDisplayLossWork(std::function<void()> work);
// Whether a connection has broken or the window was lost: SDL must not be called any more.
bool DisplayLost();

} // namespace video
