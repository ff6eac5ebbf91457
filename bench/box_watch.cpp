// box_watch: how long a message box takes to come on the X screen ($DISPLAY), from the moment it
// is asked for to its window's first map, which the root window's SubstructureNotify reports.
//
//   box_watch game RUNS SETTLE_MS GAME [ARGUMENTS...]
//       starts the game, waits for its window and SETTLE_MS more (its title call), then RUNS times
//       asks it to close as a window manager does (WM_DELETE_WINDOW), times the request to its
//       question's map, answers Escape and waits for the box to go; then ends the game (SIGTERM).
//   box_watch spawn RUNS PROGRAM [ARGUMENTS...]
//       RUNS times starts the program (one that shows a box at once), times its start to its
//       window's map, and ends it.
//
// Prints "run N: MS ms" for each run and, last, "median=MS"; exits 1 with a message when a box
// does not come within 30 seconds or the program ends first, 2 when it cannot watch the screen.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLimit = std::chrono::seconds(30);
constexpr pid_t kNoProcess = -1;

// The program started, which a failure ends too.
pid_t started = kNoProcess;

[[noreturn]] void Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "box_watch: %s\n", message.c_str());
    if (started != kNoProcess)
        kill(-started, SIGKILL);
    std::exit(status);
}

// Windows go between a listing and a question about them; such a question only fails.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Starts the program in a process group of its own, which End ends whole: SDL shows its box in a
// process it forks.
pid_t Spawn(char** argv)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    const int rc = posix_spawn(&started, argv[0], nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0)
        Fail(1, std::string("cannot start ") + argv[0]);
    return started;
}

bool Running(pid_t pid)
{
    return pid == kNoProcess || waitpid(pid, nullptr, WNOHANG) == 0;
}

// Ends the program with `signal`: SIGTERM for the game, which then ends as a session's end asks
// (its box helper goes with it); SIGKILL for the yardstick's whole group, whose box takes SIGTERM
// for a request to close.
void End(pid_t pid, int signal)
{
    kill(signal == SIGKILL ? -pid : pid, signal);
    waitpid(pid, nullptr, 0);
    started = kNoProcess;
}

class Screen {
public:
    Screen() : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr)
            Fail(2, "no X display");
        XSetErrorHandler(IgnoreErrors);
        root_ = DefaultRootWindow(display_);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XSync(display_, False);
    }
    ~Screen() { XCloseDisplay(display_); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // The first window mapped from now on that is not in `known`; fails when `pid` (unless it is
    // kNoProcess) ends first or none comes within the limit.
    Window NextMap(const std::set<Window>& known, pid_t pid)
    {
        Window found = 0;
        Wait([&](const XEvent& e) {
            if (e.type == MapNotify && known.count(e.xmap.window) == 0)
                found = e.xmap.window;
            return found != 0;
        }, pid, "no window was mapped");
        return found;
    }

    // Waits until `window` is destroyed.
    void Destroyed(Window window, pid_t pid)
    {
        Wait([&](const XEvent& e) { return e.type == DestroyNotify && e.xdestroywindow.window == window; }, pid,
             "the box did not go");
    }

    // The viewable top-level windows, after the events reported so far are dropped: what comes
    // next happens from now on.
    std::set<Window> Viewable()
    {
        XSync(display_, True);
        std::set<Window> found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, root_, &root, &parent, &children, &count) == 0)
            return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display_, children[i], &a) != 0 && a.map_state == IsViewable)
                found.insert(children[i]);
        }
        XFree(children);
        return found;
    }

    // The largest viewable top-level window: the game's own once its start-up picture has gone.
    Window Largest()
    {
        Window largest = 0;
        long area = 0;
        for (Window w : Viewable()) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display_, w, &a) != 0 && static_cast<long>(a.width) * a.height > area) {
                area = static_cast<long>(a.width) * a.height;
                largest = w;
            }
        }
        return largest;
    }

    void RequestClose(Window window)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &e);
        XFlush(display_);
    }

    // Escape pressed and released in `window`.
    void Escape(Window window)
    {
        for (const int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.xkey.type = type;
            e.xkey.display = display_;
            e.xkey.window = window;
            e.xkey.root = root_;
            e.xkey.same_screen = True;
            e.xkey.keycode = XKeysymToKeycode(display_, XK_Escape);
            XSendEvent(display_, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
        }
        XFlush(display_);
    }

private:
    template <typename Done> void Wait(Done done, pid_t pid, const char* failure)
    {
        const auto deadline = Clock::now() + kLimit;
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent e{};
                XNextEvent(display_, &e);
                if (done(e))
                    return;
            }
            if (Clock::now() > deadline || !Running(pid))
                Fail(1, failure);
            pollfd wait{ConnectionNumber(display_), POLLIN, 0};
            poll(&wait, 1, 20);
        }
    }

    Display* display_;
    Window root_ = 0;
};

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void Report(int run, Clock::duration took, std::vector<double>& times)
{
    times.push_back(Milliseconds(took));
    std::printf("run %d: %.1f ms\n", run, times.back());
    std::fflush(stdout);
}

std::vector<double> WatchGame(int runs, int settleMs, char** game)
{
    Screen screen;
    const pid_t pid = Spawn(game);
    screen.NextMap({}, pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const Window window = screen.Largest();
    std::vector<double> times;
    for (int run = 1; run <= runs; ++run) {
        const std::set<Window> known = screen.Viewable();
        const auto asked = Clock::now();
        screen.RequestClose(window);
        const Window box = screen.NextMap(known, pid);
        Report(run, Clock::now() - asked, times);
        screen.Escape(box);
        screen.Destroyed(box, pid);
        // The game repaints behind the box and takes up its frames again before the next request.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    End(pid, SIGTERM);
    return times;
}

std::vector<double> WatchSpawns(int runs, char** program)
{
    Screen screen;
    std::vector<double> times;
    for (int run = 1; run <= runs; ++run) {
        const std::set<Window> known = screen.Viewable();
        const auto started = Clock::now();
        const pid_t pid = Spawn(program);
        const Window box = screen.NextMap(known, pid);
        Report(run, Clock::now() - started, times);
        End(pid, SIGKILL);
        screen.Destroyed(box, kNoProcess);
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    std::vector<double> times;
    if (mode == "game" && argc > 4)
        times = WatchGame(std::atoi(argv[2]), std::atoi(argv[3]), argv + 4);
    else if (mode == "spawn" && argc > 3)
        times = WatchSpawns(std::atoi(argv[2]), argv + 3);
    else
        Fail(2, "usage: box_watch game RUNS SETTLE_MS GAME [ARGUMENTS...] | box_watch spawn RUNS PROGRAM [ARGUMENTS...]");
    if (times.empty())
        Fail(2, "no runs");
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 != 0 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    std::printf("median=%.1f\n", median);
    return 0;
}
