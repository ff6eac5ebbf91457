// DisplayLoss: the end of the process when its connection to the X server breaks.
//
// Xlib hands a broken connection (an X server that crashed or was stopped, a remote session that
// dropped) to its I/O error handler on the thread whose call found it, and ends the process with
// exit() once the handler returns. exit()'s clean-up would then run SDL's and Xlib's own on the
// dead connection, where they hang or crash while the game's threads run on. The handler installed
// here never returns to Xlib, and neither SDL nor Xlib runs again:
// - its first call says so in one line on stderr, makes DisplayLost true (so that the other
//   threads stop handing SDL work that would reach the X server) and gives the process
//   kDisplayLossGrace to end;
// - on the UI thread (which waits on the connection, so it finds a break first or soon after) it
//   runs the work set with SetDisplayLossWork, which ends the game without the loop or the window,
//   then ends the process with _exit(1);
// - on any other thread it waits for that end.
// When the grace runs out first (the UI thread never got there, or the work hangs), the process
// ends with _exit(1) all the same. A process that SDL forked (its message boxes) ends at once.
//
// Threads: WatchXDisplayLoss and SetDisplayLossWork on the UI thread; DisplayLost from any thread.
#pragma once

#include <chrono>
#include <functional>

namespace video {

// How long the process may take to end once its connection has broken.
constexpr std::chrono::seconds kDisplayLossGrace{4};

// Installs the handler for every X connection of the process, with the calling thread as the UI
// thread; later calls do nothing. A write to a dead connection is from then on an error that Xlib
// reports, never a SIGPIPE that kills the process.
void WatchXDisplayLoss();
// What the UI thread runs when the connection breaks (empty: nothing); replaces the one before.
void SetDisplayLossWork(std::function<void()> work);
// Whether a connection has broken: SDL must not be called any more.
bool DisplayLost();

} // namespace video
