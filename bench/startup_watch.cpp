// startup_watch: starts a program and grabs the X screen ($DISPLAY's root window, through shared
// memory) in a loop until the screen has rested on one picture for a while, then ends the program,
// waits for the screen to be blank again and prints the moments of its start-up in ms from its
// start: the first picture, the first frame of the fade into the picture it rests on, and that
// picture in full. A moment is the end of the first grab that saw it. One process grabs every
// frame, so the resolution is a grab's time and the pause (a few milliseconds), not a process
// start's.
//
//   startup_watch [--rest MS] [--limit MS] [--period MS] PROGRAM [ARGUMENTS...]
//
// --period is the pause between grabs (2 ms by default): each grab keeps the X server from the
// program for the grab's time, so a longer pause disturbs the start-up less and sees it less
// sharply. Prints "first_frame=MS rest_first=MS rest_shown=MS failed_grabs=N grabs=N grab_ms=MS
// longest_gap=MS" (grab_ms: a grab's mean time) and
// exits 0; exits 1 with a message when the program ends or the screen does not rest within the
// limit, 2 when it cannot watch the screen.
#include "StartupFrames.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Every grab's picture is every fourth pixel of every fourth row: enough to see any window and
// every step of a fade, and small enough to keep each change of the screen for the whole run.
constexpr int kSampleStep = 4;

int xErrors = 0;

int CountError(Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

[[noreturn]] void Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "startup_watch: %s\n", message.c_str());
    std::exit(status);
}

// The root window of $DISPLAY grabbed into one shared-memory image, again and again.
class RootGrabber {
public:
    RootGrabber() : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr)
            Fail(2, "no X display");
        XSetErrorHandler(CountError);
        if (!XShmQueryExtension(display_))
            Fail(2, "the X server has no shared-memory extension");
        const int screen = DefaultScreen(display_);
        root_ = RootWindow(display_, screen);
        image_ = XShmCreateImage(display_, DefaultVisual(display_, screen), static_cast<unsigned>(DefaultDepth(display_, screen)),
                                 ZPixmap, nullptr, &shm_, static_cast<unsigned>(DisplayWidth(display_, screen)),
                                 static_cast<unsigned>(DisplayHeight(display_, screen)));
        if (image_ == nullptr || image_->bits_per_pixel != 32)
            Fail(2, "the screen is not 32 bits a pixel");
        shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height),
                            IPC_CREAT | 0600);
        if (shm_.shmid < 0)
            Fail(2, "no shared memory for the screen");
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        // Marked for removal at once: it goes when both sides have let go, even if this process dies.
        shmctl(shm_.shmid, IPC_RMID, nullptr);
        shm_.readOnly = False;
        if (shm_.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(display_, &shm_))
            Fail(2, "cannot share memory with the X server");
        XSync(display_, False);
    }
    ~RootGrabber()
    {
        XShmDetach(display_, &shm_);
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
        XCloseDisplay(display_);
    }
    RootGrabber(const RootGrabber&) = delete;
    RootGrabber& operator=(const RootGrabber&) = delete;

    // The sampled picture of the screen, or nothing when the grab failed (the server refuses a
    // grab now and then while windows come and go).
    std::optional<StartupFrames::Picture> Grab()
    {
        const int errorsBefore = xErrors;
        if (!XShmGetImage(display_, root_, image_, 0, 0, AllPlanes) || xErrors != errorsBefore)
            return std::nullopt;
        StartupFrames::Picture picture;
        picture.reserve(static_cast<std::size_t>(image_->width / kSampleStep + 1) * static_cast<std::size_t>(image_->height / kSampleStep + 1));
        for (int y = 0; y < image_->height; y += kSampleStep) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line);
            for (int x = 0; x < image_->width; x += kSampleStep)
                picture.push_back(row[x] & 0xFFFFFF);
        }
        return picture;
    }

private:
    Display* display_;
    Window root_ = 0;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
};

struct Options {
    double restMs = 3000;
    double limitMs = 30000;
    double periodMs = 2; // the pause between grabs, which leaves the X server to the program
    std::vector<char*> program; // ends with nullptr
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        const std::string name = argv[i];
        char* end = nullptr;
        const double value = std::strtod(argv[i + 1], &end);
        if (*end != '\0' || value <= 0)
            Fail(2, "bad value for " + name + ": " + argv[i + 1]);
        if (name == "--rest")
            options.restMs = value;
        else if (name == "--limit")
            options.limitMs = value;
        else if (name == "--period")
            options.periodMs = value;
        else
            Fail(2, "unknown option " + name);
    }
    if (i >= argc)
        Fail(2, "usage: startup_watch [--rest MS] [--limit MS] [--period MS] PROGRAM [ARGUMENTS...]");
    options.program.assign(argv + i, argv + argc);
    options.program.push_back(nullptr);
    return options;
}

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Ends the program at once: SDL turns SIGTERM into a close request, which may ask a question in a
// window.
void End(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The server takes the windows down a moment after their program: the next run must start on the
// blank screen.
void WaitForBlank(RootGrabber& grabber, const StartupFrames::Picture& blank)
{
    for (const Clock::time_point end = Clock::now() + std::chrono::seconds(5); grabber.Grab() != blank && Clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    RootGrabber grabber;
    std::optional<StartupFrames::Picture> blank;
    for (int tries = 0; !blank && tries < 100; ++tries)
        blank = grabber.Grab();
    if (!blank)
        Fail(2, "the screen cannot be grabbed");
    StartupFrames frames(*blank);

    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    if (posix_spawnp(&pid, options.program[0], nullptr, nullptr, options.program.data(), environ) != 0)
        Fail(2, std::string("cannot start ") + options.program[0]);
    int grabs = 0;
    double lastGrab = 0, longestGap = 0, grabbing = 0;
    std::string failure;
    while (failure.empty()) {
        const double before = MsSince(start);
        std::optional<StartupFrames::Picture> picture = grabber.Grab();
        const double now = MsSince(start);
        grabbing += now - before;
        ++grabs;
        if (picture) {
            longestGap = std::max(longestGap, now - lastGrab);
            lastGrab = now;
        }
        frames.Add({now, std::move(picture)});
        if (frames.RestingFor(now).value_or(0) >= options.restMs)
            break;
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = 0;
            failure = "the program ended before its screen rested";
        } else if (now > options.limitMs) {
            failure = "the screen did not rest within " + std::to_string(static_cast<int>(options.limitMs)) + " ms";
        }
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(options.periodMs));
    }
    if (pid != 0)
        End(pid);
    WaitForBlank(grabber, *blank);
    if (!failure.empty())
        Fail(1, failure);
    const StartupFrames::Moments moments = *frames.Find();
    std::printf("first_frame=%.1f rest_first=%.1f rest_shown=%.1f failed_grabs=%d grabs=%d grab_ms=%.2f longest_gap=%.1f\n",
                moments.firstFrame, moments.restFirst, moments.restShown, frames.FailedGrabs(), grabs, grabbing / grabs, longestGap);
    return 0;
}
