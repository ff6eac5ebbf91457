// DisplayLoss: the end of the process when its connection to the X server breaks.
#include "platform/video/sdl/DisplayLoss.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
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

int OnBrokenConnection(Display* display)
{
    if (getpid() != owner)
        _exit(kDisplayLossStatus);
    if (!lost.exchange(true)) {
        std::fprintf(stderr, "%s: the connection to the display %s was lost; the game ends\n",
                     program_invocation_short_name, DisplayString(display));
        EndAfterGrace();
        if (work)
            work();
    }
    // Xlib's handler must not return, and Xlib holds its lock on the connection here: this thread
    // stands still for good, and so does any other that calls Xlib on the connection.
    for (;;)
        pause();
}

} // namespace

void WatchXDisplayLoss()
{
    if (installed.exchange(true))
        return;
    owner = getpid();
    CatchBrokenPipes();
    XSetIOErrorHandler(OnBrokenConnection);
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
