// DisplayLoss: the end of the process when its connection to the X server breaks or its window
// is destroyed.
#include "platform/video/sdl/DisplayLoss.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <unistd.h>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace video {

namespace {

std::atomic<bool> lost{false};
std::atomic<bool> installed{false};
// Set before the handler is installed, read by the handler on any thread.
std::atomic<pid_t> owner{0};
// Set on the UI thread before any other thread reaches the X server; read by the handler.
std::function<void()> work;
// The game's window (0: none); set and read on the UI thread.
std::atomic<XID> watched{0};
// Whether the watched window was destroyed by another client; UI thread.
bool destroyed = false;
// The request error handler before ours; set once, before ours is installed.
XErrorHandler previous = nullptr;

void Ignore(int) {}

// A handled SIGPIPE leaves a failed write to Xlib, which reports it as a broken connection; unlike
// an ignored one it is back to its default in the programs the game starts.
void CatchBrokenPipes()
{
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
        return;
    struct sigaction action {};
    action.sa_handler = Ignore;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

void EndAfterGrace()
{
    std::thread([] {
        std::this_thread::sleep_for(kDisplayLossGrace);
        _exit(kDisplayLossStatus);
    }).detach();
}

// Says `why` (the first time), starts the end and stands still for good: Xlib holds its lock on the
// connection in its handlers, so any other thread that calls Xlib there stands still too.
[[noreturn]] void EndTheGame(const std::string& why)
{
    if (!lost.exchange(true)) {
        std::fprintf(stderr, "%s: %s; the game ends\n", program_invocation_short_name, why.c_str());
        EndAfterGrace();
        if (work)
            work();
    }
    for (;;)
        pause();
}

// Xlib's handler must not return.
int OnBrokenConnection(Display* display)
{
    if (getpid() != owner)
        _exit(kDisplayLossStatus);
    EndTheGame("the connection to the display " + std::string(DisplayString(display)) + " was lost");
}

[[noreturn]] void EndForTheLostWindow()
{
    EndTheGame("the game's window was destroyed by another program");
}

// A request on the game's window after another client destroyed it: the game has nothing left to
// show in. Every other error goes to the handler that was there before (SDL's).
int OnRequestError(Display* display, XErrorEvent* error)
{
    const XID window = watched.load();
    if (window != 0 && error->resourceid == window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable))
        EndForTheLostWindow();
    return previous != nullptr ? previous(display, error) : 0;
}

} // namespace

void WatchXDisplayLoss()
{
    if (installed.exchange(true))
        return;
    owner = getpid();
    CatchBrokenPipes();
    XSetIOErrorHandler(OnBrokenConnection);
    previous = XSetErrorHandler(OnRequestError);
}

void WatchXWindow(unsigned long window)
{
    watched = window;
    destroyed = false;
}

void NoteWindowDestroyed(unsigned long window)
{
    destroyed = destroyed || (window != 0 && window == watched.load());
}

void EndIfWindowDestroyed()
{
    if (destroyed)
        EndForTheLostWindow();
}

void SetDisplayLossWork(std::function<void()> finish)
{
    work = std::move(finish);
}

bool DisplayLost()
{
    return lost.load();
}

} // namespace video
