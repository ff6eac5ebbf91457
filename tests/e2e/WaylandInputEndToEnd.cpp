// SdlHost on SDL's Wayland driver, in a compositor of the test's own: weston shown on the virtual X
// server through its X11 back end, which passes the server's keys and clicks on to its clients.
// xdotool types at the X server while the host's loop waits; the key and the click must wake it,
// and a held key must repeat.
// Skipped without weston or xdotool.
#include "platform/host/sdl/SdlHost.h"
#include "platform/video/sdl/SdlVideo.h"
#include "support/Eventually.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <stop_token>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using host::WindowEvent;
using Kind = WindowEvent::Kind;
using namespace std::chrono_literals;

// A program the test started, with its output in `log`; killed and reaped when it goes.
class Started {
public:
    Started(std::vector<std::string> words, const fs::path& log)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Started()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

private:
    pid_t pid_ = -1;
};

std::string Contents(const fs::path& file)
{
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WaylandInput, AKeyAndAClickWakeTheWaitingLoop)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X server (run through run_display_e2e.sh)";
    if (!TestSupport::HaveTool("weston") || !TestSupport::HaveTool("xdotool"))
        GTEST_SKIP() << "weston or xdotool is not installed";
    const TestSupport::TempFolder runtime;
    fs::permissions(runtime.Path(), fs::perms::owner_all, fs::perm_options::replace);
    const fs::path log = runtime.Path() / "weston.log";
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    // The kiosk shell gives the one window the whole output and the keyboard focus.
    const Started weston({"weston", "--backend=x11-backend.so", "--use-pixman", "--shell=kiosk-shell.so",
                          "--socket=tvqe-e2e", "--width=640", "--height=480", "--idle-time=0"},
                         log);
    ASSERT_TRUE(TestSupport::Eventually([&] { return fs::exists(runtime.Path() / "tvqe-e2e.lock") &&
                                                     fs::exists(runtime.Path() / "tvqe-e2e"); },
                                        30s))
        << "weston did not start:\n" << Contents(log);
    setenv("WAYLAND_DISPLAY", "tvqe-e2e", 1);
    setenv("SDL_VIDEODRIVER", "wayland", 1);

    video::SdlVideo video;
    ASSERT_TRUE(video.Start()) << video.Failure() << "\n" << Contents(log);
    ASSERT_EQ(video.DriverName(), "wayland");
    std::unique_ptr<host::SdlHost> host = host::SdlHost::Create(video, "test", {640, 480});
    ASSERT_NE(host, nullptr) << video.Failure();
    // Nothing else wakes the loop here (no frames, no posted work, no time-out within the test): a
    // key or a click that reaches the listener before the give-up below woke the wait itself.
    host->SetLongestWait(std::chrono::hours(1));

    // Each step's input is typed by xdotool once the loop sleeps in its wait again (the window says
    // when it begins to): input that came before would be taken by the wait's first pump.
    std::vector<std::unique_ptr<Started>> typists;
    std::vector<std::string> next; // the step to type at the wait's next sleep
    const auto type = [&](std::vector<std::string> words) { next = std::move(words); };
    static_cast<video::SdlWindow&>(host->Window()).SetWaitWatch([&](bool sleeping) {
        if (!sleeping || next.empty())
            return;
        next.insert(next.begin(), "xdotool");
        typists.push_back(std::make_unique<Started>(std::exchange(next, {}), runtime.Path() / "xdotool.log"));
    });
    std::atomic<bool> gaveUp{false};
    std::optional<bool> keyWoke, clickWoke;      // whether each came before the give-up
    std::vector<Clock::time_point> heldKeyDowns; // when the held key's press and its repeats came
    int repeatedWhileHeld = -1;                  // those that came well before its release
    host->SetListener([&](const WindowEvent& e) {
        if (e.kind == Kind::Activate && typists.empty() && next.empty()) {
            // The pointer goes over weston's window first: the X server gives keys to the window
            // under it.
            type({"mousemove", "320", "240", "sleep", "0.3", "key", "y"});
        } else if (e.kind == Kind::KeyDown && e.key == 'Y' && !keyWoke) {
            keyWoke = !gaveUp;
            type({"click", "1"});
        } else if (e.kind == Kind::MouseDown && keyWoke && !clickWoke) {
            clickWoke = !gaveUp;
            // SDL repeats a held key itself on Wayland, with nothing from the compositor meanwhile.
            type({"keydown", "y", "sleep", "3", "keyup", "y"});
        } else if (e.kind == Kind::KeyDown && e.key == 'Y' && clickWoke) {
            heldKeyDowns.push_back(Clock::now());
        } else if (e.kind == Kind::KeyUp && e.key == 'Y' && clickWoke) {
            // Repeats that SDL makes only when the release wakes the loop all come at once with it.
            repeatedWhileHeld = static_cast<int>(std::count_if(heldKeyDowns.begin(), heldKeyDowns.end(),
                [released = Clock::now()](Clock::time_point t) { return t < released - 300ms; }));
            host->Quit(0);
        }
    });
    // A loop whose input never woke it is woken and ended by the give-up, far later than any
    // machine needs; what was typed meanwhile comes only then.
    std::jthread giveUp([&](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        never.wait_for(lock, stop, 120s, [] { return false; });
        if (!stop.stop_requested()) {
            gaveUp = true;
            host->Quit(1);
        }
    });
    host->Run();
    giveUp.request_stop();
    giveUp.join();
    EXPECT_FALSE(gaveUp) << "the loop went on waiting; weston's log:\n" << Contents(log);
    ASSERT_TRUE(keyWoke.has_value()) << "the key never came";
    EXPECT_TRUE(*keyWoke) << "the key came only when the give-up woke the loop";
    ASSERT_TRUE(clickWoke.has_value()) << "the click never came";
    EXPECT_TRUE(*clickWoke) << "the click came only when the give-up woke the loop";
    // The compositor asks for repeats after 0.4 s, 40 a second: dozens while the key is held.
    EXPECT_GE(repeatedWhileHeld, 5) << "a key held for 3 s was repeated only when released, "
                                    << heldKeyDowns.size() << " presses at once";
    host.reset();
    unsetenv("WAYLAND_DISPLAY");
}

} // namespace
