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

constexpr int kLostStatus = 1;

std::atomic<bool> lost{false};
std::atomic<bool> installed{false};
// Set before the handler is installed, read by the handler on any thread.
std::atomic<std::thread::id> uiThread;
std::atomic<pid_t> owner{0};
std::function<void()> work; // UI thread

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
        _exit(kLostStatus);
    }).detach();
}

int OnBrokenConnection(Display* display)
{
    if (getpid() != owner)
        _exit(kLostStatus);
    if (!lost.exchange(true)) {
        std::fprintf(stderr, "%s: the connection to the display %s was lost; the game ends\n",
                     program_invocation_short_name, DisplayString(display));
        EndAfterGrace();
    }
    if (std::this_thread::get_id() == uiThread) {
        // Once: should the work itself meet the dead connection, the process ends here.
        if (const std::function<void()> finish = std::exchange(work, {}))
            finish();
        _exit(kLostStatus);
    }
    for (;;)
        pause();
}

} // namespace

void WatchXDisplayLoss()
{
    if (installed.exchange(true))
        return;
    uiThread = std::this_thread::get_id();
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
