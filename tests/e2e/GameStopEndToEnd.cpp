// The game executable when its X server goes away, when its terminal hangs up, and without any X
// server, run from a copy of the built game folder (build/game/) on virtual X servers of the
// test's own (Xvfb), which it kills as a crash or a dropped remote session would. A lost display
// (at the title, in the story, under the close question) ends the game within seconds with status
// 1, one line on stderr and its saves written, and the next start in the same folder on a new
// server opens its window; its window destroyed by another program (at the title, under the close
// question) ends it the same way; SIGHUP ends it with its saves; without a server the game says so
// and ends with status 1; a clipboard tool that never ends does not hold the end that SIGTERM asks
// for, and is ended when the display goes, its picture filed.
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/TitleScreen.h"
#include "tests/e2e/XwdCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include "tests/e2e/XWindows.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using e2e::ReadText;

// How long the game may take to end once its display or its window is gone or a stop signal came:
// a fraction of a second here, with room for a machine many times slower.
constexpr auto kEndLimit = std::chrono::seconds(15);
// How long the game may take to end when it finds no display at its start.
constexpr auto kNoDisplayLimit = std::chrono::seconds(15);

// Polls `done` until it holds or `limit` passes; the game's steps here come within a minute.
bool Eventually(const std::function<bool()>& done, Clock::duration limit = std::chrono::seconds(60))
{
    return e2e::Eventually(done, limit);
}

bool IsPng(const std::string& bytes) { return bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0; }

// How many lines of `text` hold `word`.
int LinesWith(const std::string& text, const std::string& word)
{
    int lines = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines += text.substr(start, end - start).find(word) != std::string::npos ? 1 : 0;
        start = end + 1;
    }
    return lines;
}

bool HaveTool(const char* tool)
{
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// The test's environment with `changes` ("NAME=value" sets, "NAME" alone removes).
std::vector<std::string> Environment(const std::vector<std::string>& changes)
{
    std::vector<std::string> environment;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string e = *entry;
        if (std::none_of(changes.begin(), changes.end(), [&](const std::string& c) { return nameOf(c) == nameOf(e); }))
            environment.push_back(e);
    }
    for (const std::string& c : changes)
        if (c.find('=') != std::string::npos)
            environment.push_back(c);
    return environment;
}

// A virtual X server of the test's own: it picks a free display itself (-displayfd), and the test
// kills it as a crashed server or a dropped session would go.
class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() { Kill(); }

    // Starts the server; false when it did not come up within the time-out.
    bool Start()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> words{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                       "-noreset"};
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            pid_ = -1;
            close(fds[0]);
            return false;
        }
        // The server writes its display number once it listens.
        std::string number;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd ready{fds[0], POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (number.empty() || !std::isdigit(static_cast<unsigned char>(number[0])))
            return false;
        name_ = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    void Kill()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The processes listed in a file, one id a line, as a stand-in tool notes those it starts; those
// still running are killed when the guard goes, so that a failed test leaves none behind.
class NotedProcesses {
public:
    explicit NotedProcesses(fs::path list) : list_(std::move(list)) {}
    ~NotedProcesses()
    {
        for (const pid_t pid : Running())
            kill(pid, SIGKILL);
    }
    NotedProcesses(const NotedProcesses&) = delete;
    NotedProcesses& operator=(const NotedProcesses&) = delete;

    int Noted() const { return LinesWith(ReadText(list_), ""); }
    // The first noted, 0 before any: a tool that notes itself first leads its process group.
    pid_t First() const
    {
        pid_t pid = 0;
        std::istringstream(ReadText(list_)) >> pid;
        return pid;
    }

    // Those that still run; one that has ended but is not reaped yet (a zombie) counts as ended.
    std::vector<pid_t> Running() const
    {
        std::vector<pid_t> running;
        std::istringstream ids(ReadText(list_));
        for (pid_t pid = 0; ids >> pid;) {
            const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
            const std::size_t name = stat.rfind(')'); // the command's name may hold spaces and brackets
            if (name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'Z' && stat[name + 2] != 'X')
                running.push_back(pid);
        }
        return running;
    }

private:
    fs::path list_;
};

class GameStopEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveTool("Xvfb") || !HaveTool("xwd"))
            GTEST_SKIP() << "Xvfb or xwd is not installed";
        // A window that goes between the listing and a question about it is simply not found.
        e2e::IgnoreGoneWindows();
        folder = fs::temp_directory_path() / ("game-stop-e2e-" + std::to_string(getpid()));
        ASSERT_TRUE(e2e::CopyGame(XE_GAME_FOLDER, folder)) << "no game data in " << XE_GAME_FOLDER;
    }

    void TearDown() override
    {
        process.Kill();
        server.Kill();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Starts the game in a window on `display` (SDL on X11; "" with SDL's choice of driver), its
    // output into "output.txt" in its folder, with the environment's `extra` changes.
    void StartGame(const std::string& display, const std::string& driver = "x11",
                   const std::vector<std::string>& extra = {})
    {
        // The X and D-Bus libraries that SDL loads keep a few allocations past their unloading,
        // where no suppression can name them: the unit tests check our own code for leaks.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::vector<std::string> changes{"DISPLAY=" + display, "WAYLAND_DISPLAY", "SDL_AUDIODRIVER=dummy",
                                         "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"};
        changes.push_back(driver.empty() ? "SDL_VIDEODRIVER" : "SDL_VIDEODRIVER=" + driver);
        changes.insert(changes.end(), extra.begin(), extra.end());
        ASSERT_TRUE(process.Start(
            {.words = {(folder / "tvqe").string(), "-window"}, .environment = Environment(changes), .output = Output()}));
    }

    fs::path Output() const { return folder / "output.txt"; }

    // Runs `look` with a connection to the server, closed again before the server can go: the
    // test's own connection must not meet a server that the test kills.
    template <typename Look> auto WithDisplay(Look look)
    {
        Display* display = XOpenDisplay(server.Name().c_str());
        decltype(look(display)) result{};
        if (display != nullptr) {
            result = look(display);
            XCloseDisplay(display);
        }
        return result;
    }

    // The game's window once it is viewable, 0 when the game ended first.
    Window WaitForWindow()
    {
        Window game = 0;
        Eventually([&] {
            game = WithDisplay([](Display* display) {
                const std::vector<Window> windows = e2e::ViewableWindows(display, e2e::kWindowTitle);
                return windows.empty() ? 0 : windows.front();
            });
            return game != 0 || !process.Alive();
        });
        return game;
    }

    // Whether the screen shows the title menu in the game's window.
    bool TitleOnScreen(Window game)
    {
        setenv("DISPLAY", server.Name().c_str(), 1);
        const std::optional<e2e::ScreenCapture> capture = e2e::CaptureScreen();
        const auto origin = WithDisplay([game](Display* display) { return e2e::OnScreen(display, game); });
        return capture && e2e::TitleShown([&](int x, int y) { return capture->At(origin.first + x, origin.second + y); });
    }

    // Starts the game on a new server, with the environment's `extra` changes, and waits until it
    // shows its title menu.
    void StartAtTheTitle(Window& game, const std::vector<std::string>& extra = {})
    {
        ASSERT_TRUE(server.Start()) << "Xvfb did not start";
        StartGame(server.Name(), "x11", extra);
        game = WaitForWindow();
        ASSERT_NE(game, 0u) << "the game ended before it showed a window: " << ReadText(Output());
        ASSERT_TRUE(Eventually([&] { return TitleOnScreen(game) || !process.Alive(); }) && process.Alive())
            << "no title menu: " << ReadText(Output());
    }

    // Does `end` to the running game, its saves removed first: the game ends within seconds with
    // status 1 and one line on stderr naming `what` went, never by a signal, with its system save
    // and its settings written again.
    void EndsWithItsSaves(const std::function<void()>& end, const std::string& what)
    {
        for (const char* file : {"TVQESys.sav", "Tvqe.ini"})
            fs::remove(folder / file);
        end();
        ASSERT_TRUE(process.Ends(kEndLimit)) << "still running after its " << what << " went";
        EXPECT_TRUE(WIFEXITED(process.WaitStatus()) && WEXITSTATUS(process.WaitStatus()) == 1) << "status " << process.WaitStatus();
        EXPECT_EQ(LinesWith(ReadText(Output()), what), 1) << "not one line about the " << what << ": " << ReadText(Output());
        EXPECT_TRUE(fs::exists(folder / "TVQESys.sav")) << "no system save";
        EXPECT_NE(ReadText(folder / "Tvqe.ini").find("WindowMode=ON"), std::string::npos) << "no settings";
    }

    // Asks the game to close, as a window manager's close button does, and waits for its question.
    void AskToClose(Window game)
    {
        WithDisplay([game](Display* display) {
            e2e::RequestClose(display, game);
            return 0;
        });
        ASSERT_TRUE(Eventually([&] { return BoxShown(game) || !process.Alive(); }) && process.Alive())
            << "no close question: " << ReadText(Output());
    }

    // Whether a window beside the game's own and its start-up picture shows: a box.
    bool BoxShown(Window game)
    {
        return WithDisplay([game](Display* display) {
            for (Window w : e2e::ViewableWindows(display, nullptr))
                if (w != game && !e2e::Named(display, w, "Splash"))
                    return true;
            return false;
        });
    }

    // Whether the window's picture, looked at once a second, comes out the same twice in a row
    // within a minute: the game has stopped drawing.
    bool PictureStill(Window game)
    {
        std::string before;
        return Eventually([&] {
            std::string now = WithDisplay([game](Display* display) { return Picture(display, game); });
            const bool same = !now.empty() && now == before;
            before = std::move(now);
            if (!same)
                std::this_thread::sleep_for(std::chrono::seconds(1));
            return same;
        });
    }

    // The window's pixels; empty when it cannot be read.
    static std::string Picture(Display* display, Window window)
    {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, window, &a) == 0)
            return {};
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width),
                                  static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};
        std::string pixels(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
        XDestroyImage(image);
        return pixels;
    }

    // Another program destroys the game's window, as a script or a window manager's "destroy"
    // does: the game ends with its saves, and a box it had up goes with it.
    void DestroyTheWindow(Window game)
    {
        ASSERT_NO_FATAL_FAILURE(EndsWithItsSaves(
            [&] {
                WithDisplay([game](Display* display) {
                    XDestroyWindow(display, game);
                    XSync(display, False);
                    return 0;
                });
            },
            "window"));
        EXPECT_TRUE(Eventually([&] { return !BoxShown(game); }, kEndLimit)) << "a box outlived the game";
    }

    // Kills the X server under the running game: it ends with its saves. Then the next start in the
    // same folder, on a new server, shows its window: the first copy let its single-instance lock go.
    void LoseTheDisplay()
    {
        ASSERT_NO_FATAL_FAILURE(EndsWithItsSaves([this] { server.Kill(); }, "display"));
        ASSERT_TRUE(server.Start()) << "the second Xvfb did not start";
        StartGame(server.Name());
        EXPECT_NE(WaitForWindow(), 0u) << "the next start shows no window: " << ReadText(Output());
    }

    // Where the stand-in clipboard tool notes its processes.
    fs::path ToolPids() const { return folder / "xclip.pids"; }

    // Makes the stand-in "xclip" and returns the environment's change that puts it first on the
    // game's PATH. It notes its process, reads the picture into "xclip.png", notes a child that
    // never ends and waits for it.
    std::string StandInClipboardTool() const
    {
        const fs::path bin = folder / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "xclip") << "#!/bin/sh\necho $$ >> '" << ToolPids().string() << "'\ncat > '"
                                     << (folder / "xclip.png").string() << "'\nsleep 100000 &\necho $! >> '"
                                     << ToolPids().string() << "'\nwait\n";
        fs::permissions(bin / "xclip", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        return "PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    }

    // Print Screen in the game's window, sent as the keyboard's would be; returns once the
    // stand-in clipboard tool has read the picture and started its child.
    void TakeASnapshot(Window game, const NotedProcesses& tool)
    {
        WithDisplay([game](Display* display) {
            XSetInputFocus(display, game, RevertToParent, CurrentTime);
            for (const bool press : {true, false}) {
                XEvent event{};
                event.xkey.type = press ? KeyPress : KeyRelease;
                event.xkey.display = display;
                event.xkey.window = game;
                event.xkey.root = DefaultRootWindow(display);
                event.xkey.time = CurrentTime;
                event.xkey.keycode = XKeysymToKeycode(display, XK_Print);
                event.xkey.same_screen = True;
                XSendEvent(display, game, True, press ? KeyPressMask : KeyReleaseMask, &event);
            }
            XSync(display, False);
            return true;
        });
        ASSERT_TRUE(Eventually([&] { return tool.Noted() >= 2 || !process.Alive(); }) && process.Alive())
            << "the clipboard tool did not read the picture: " << ReadText(Output());
        EXPECT_TRUE(IsPng(ReadText(folder / "xclip.png")));
    }

    fs::path folder;
    XServer server;
    e2e::GameProcess process;
};

TEST_F(GameStopEndToEnd, LosingTheDisplayAtTheTitleEndsTheGameWithItsSaves)
{
    Window game = 0;
    ASSERT_NO_FATAL_FAILURE(StartAtTheTitle(game));
    LoseTheDisplay();
}

// During the story: New Game clicked (again while the title stays: a click during its fade-in is
// dropped) until the opening movie plays.
TEST_F(GameStopEndToEnd, LosingTheDisplayDuringTheStoryEndsTheGameWithItsSaves)
{
    if (!HaveTool("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    Window game = 0;
    ASSERT_NO_FATAL_FAILURE(StartAtTheTitle(game));
    auto lastClick = Clock::now() - std::chrono::seconds(10);
    ASSERT_TRUE(Eventually([&] {
        if (process.HoldsOpen("tvop.mpg") || !process.Alive())
            return true;
        if (Clock::now() - lastClick > std::chrono::seconds(3) && TitleOnScreen(game)) {
            WithDisplay([game](Display* display) {
                const auto [x, y] = e2e::OnScreen(display, game, e2e::kStartX, e2e::kStartY);
                return e2e::ClickAt(display, x, y);
            });
            lastClick = Clock::now();
        }
        return false;
    }) && process.Alive()) << "the opening movie did not start: " << ReadText(Output());
    LoseTheDisplay();
}

// The window's close button at the title, and the X server goes while the close question waits
// for the player: the question gives way and the game ends with its saves as anywhere else.
TEST_F(GameStopEndToEnd, LosingTheDisplayUnderTheCloseQuestionEndsTheGameWithItsSaves)
{
    Window game = 0;
    ASSERT_NO_FATAL_FAILURE(StartAtTheTitle(game));
    ASSERT_NO_FATAL_FAILURE(AskToClose(game));
    LoseTheDisplay();
}

// Another program destroys the game's window at the title (as a script or a window manager's
// "destroy" does): the game has nothing left to show in and ends as at a lost display, where
// Xlib's own handler of the next request's error would end it at once, saves unwritten.
TEST_F(GameStopEndToEnd, AnotherProgramDestroyingTheWindowEndsTheGameWithItsSaves)
{
    Window game = 0;
    ASSERT_NO_FATAL_FAILURE(StartAtTheTitle(game));
    DestroyTheWindow(game);
}

// The same under the close question, where the game draws nothing and makes no request on its
// window that an error could answer: the window's destruction itself ends the game, where it ran on
// over no window for half a minute, the question standing.
TEST_F(GameStopEndToEnd, AnotherProgramDestroyingTheWindowUnderTheCloseQuestionEndsTheGameWithItsSaves)
{
    Window game = 0;
    ASSERT_NO_FATAL_FAILURE(StartAtTheTitle(game));
    ASSERT_NO_FATAL_FAILURE(AskToClose(game));
    // The game is settled under the box once the system's pointer shows over its window (its last
    // change there, after its picture without its own cursor) and the title's fade-in, which goes
    // on under a box, is over: its picture stays the same. The pointer then leaves the window,
    // whose crossing the game would otherwise answer on the window after its destruction.
    const int pointer = WithDisplay([game](Display* display) {
        XWarpPointer(display, 0, game, 0, 0, 0, 0, 8, 8);
        int visible = -1;
        Eventually([&] { return (visible = e2e::VisiblePointerPixels(display)) != 0; });
        XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, 0, 0);
        XSync(display, False);
        return visible;
    });
    ASSERT_NE(pointer, 0) << "the system's pointer does not show over the window under the box";
    ASSERT_TRUE(PictureStill(game)) << "the game's picture keeps changing under the box";
    DestroyTheWindow(game);
}

// A closed terminal (SIGHUP) ends the game in its window without the close question, with its
// saves written, as a session's end does.
TEST_F(GameStopEndToEnd, AHangUpAtTheTitleEndsTheGameWithItsSaves)
{
    Window game = 0;
    ASSERT_NO_FATAL_FAILURE(StartAtTheTitle(game));
    for (const char* file : {"TVQESys.sav", "Tvqe.ini"})
        fs::remove(folder / file);
    ASSERT_EQ(kill(process.Pid(), SIGHUP), 0);
    ASSERT_TRUE(process.Ends(kEndLimit)) << "still running after SIGHUP";
    EXPECT_TRUE(WIFEXITED(process.WaitStatus()) && WEXITSTATUS(process.WaitStatus()) == 0) << "status " << process.WaitStatus();
    EXPECT_TRUE(fs::exists(folder / "TVQESys.sav")) << "no system save";
    EXPECT_TRUE(fs::exists(folder / "Tvqe.ini")) << "no settings";
}

// DISPLAY names a display no server serves, with SDL left to choose its driver as on a machine
// without a desktop, or told to take X11: the game says on stderr that it has no window, on which
// display and SDL's reason, and ends with status 1, instead of playing where nobody sees it.
TEST_F(GameStopEndToEnd, WithoutADisplayTheGameSaysSoAndEnds)
{
    int number = 900;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) || fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    const std::string display = ":" + std::to_string(number);
    for (const char* driver : {"", "x11"}) {
        SCOPED_TRACE(*driver != '\0' ? driver : "SDL's choice");
        StartGame(display, driver);
        ASSERT_TRUE(process.Ends(kNoDisplayLimit)) << "still running without a display";
        EXPECT_TRUE(WIFEXITED(process.WaitStatus()) && WEXITSTATUS(process.WaitStatus()) == 1) << "status " << process.WaitStatus();
        const std::string output = ReadText(Output());
        EXPECT_EQ(LinesWith(output, "[Game Error] no window could be made for the game on the X display \"" + display +
                                        "\" (SDL: x11 not available)"),
                  1)
            << output;
    }
}

// A clipboard tool that takes the picture and never ends (a frozen X server, a tool or a wrapper
// that stays in the foreground) does not hold the game's end: after Print Screen, SIGTERM ends the
// game within seconds, with its settings written, the tool ended with all it started, and the
// picture in "Snap000.png" instead, as stderr says.
TEST_F(GameStopEndToEnd, AClipboardToolThatNeverEndsDoesNotHoldTheEnd)
{
    const NotedProcesses tool(ToolPids());
    Window game = 0;
    ASSERT_NO_FATAL_FAILURE(StartAtTheTitle(game, {StandInClipboardTool()}));
    fs::remove(folder / "Tvqe.ini");
    ASSERT_NO_FATAL_FAILURE(TakeASnapshot(game, tool));

    ASSERT_EQ(kill(process.Pid(), SIGTERM), 0);
    ASSERT_TRUE(process.Ends(kEndLimit)) << "still running after SIGTERM while the clipboard tool runs";
    EXPECT_TRUE(WIFEXITED(process.WaitStatus()) && WEXITSTATUS(process.WaitStatus()) == 0) << "status " << process.WaitStatus();
    const std::string settings = ReadText(folder / "Tvqe.ini");
    EXPECT_NE(settings.find("WindowMode=ON"), std::string::npos) << settings;
    EXPECT_NE(settings.find("FPSMode="), std::string::npos) << "the form's settings were not written: " << settings;
    EXPECT_TRUE(Eventually([&] { return tool.Running().empty(); }, kEndLimit)) << "the clipboard tool is left";
    EXPECT_TRUE(IsPng(ReadText(folder / "Snap000.png"))) << "the picture is not in Snap000.png";
    const std::string output = ReadText(Output());
    EXPECT_EQ(LinesWith(output, "clipboard tool"), 1) << output;
    EXPECT_EQ(LinesWith(output, "Snap000.png"), 1) << output;
}

// The X server goes while a clipboard tool that never ends has a snapshot, as a tool serving
// another desktop (wl-copy under XWayland) outlives the X server: the game ends as after any lost
// display, with status 1 and its saves, the tool is ended with all it started, and the picture is
// in "Snap000.png" instead, as stderr says.
TEST_F(GameStopEndToEnd, LosingTheDisplayWhileAClipboardToolHasASnapshotEndsTheToolAndFilesThePicture)
{
    const NotedProcesses tool(ToolPids());
    Window game = 0;
    ASSERT_NO_FATAL_FAILURE(StartAtTheTitle(game, {StandInClipboardTool()}));
    ASSERT_NO_FATAL_FAILURE(TakeASnapshot(game, tool));
    for (const char* file : {"TVQESys.sav", "Tvqe.ini"})
        fs::remove(folder / file);

    server.Kill();
    ASSERT_TRUE(process.Ends(kEndLimit)) << "still running after its X server went";
    EXPECT_TRUE(WIFEXITED(process.WaitStatus()) && WEXITSTATUS(process.WaitStatus()) == 1) << "status " << process.WaitStatus();
    EXPECT_TRUE(fs::exists(folder / "TVQESys.sav")) << "no system save";
    EXPECT_TRUE(fs::exists(folder / "Tvqe.ini")) << "no settings";
    EXPECT_TRUE(Eventually([&] { return tool.Running().empty(); }, kEndLimit)) << "the clipboard tool is left";
    const pid_t group = tool.First();
    EXPECT_TRUE(Eventually([&] { return kill(-group, 0) != 0 && errno == ESRCH; }))
        << "the tool's process group is left";
    EXPECT_TRUE(IsPng(ReadText(folder / "Snap000.png"))) << "the picture is not in Snap000.png";
    const std::string output = ReadText(Output());
    EXPECT_EQ(LinesWith(output, "display"), 1) << output;
    EXPECT_EQ(LinesWith(output, "the clipboard can no longer be reached"), 1) << output;
    EXPECT_EQ(LinesWith(output, "Snap000.png"), 1) << output;
}

} // namespace
