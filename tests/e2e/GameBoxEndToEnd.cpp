// The game's close question on a real X server: the game started in a window from a copy of the
// built game folder, its window asked to close as a window manager would (WM_DELETE_WINDOW), the
// question's box checked for its place on the game's window, then SIGTERM sent while the box is
// up: the game ends within seconds with status 0, its saves and settings written and its box gone.
// Run under Xvfb (no window manager).
#include "tools/samplegen/SampleGenerator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The game window's title, which its message boxes carry too.
constexpr const char* kTitle = "Varunel Quindle";

// Polls `done` every 50 ms until it holds or `limit` passes.
bool Eventually(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A window the test looked at can go before the next question about it; the question then fails
// and the test asks again later, instead of Xlib's default handler ending the program.
int IgnoreGoneWindows(Display*, XErrorEvent* error)
{
    if (error->error_code != BadWindow)
        std::fprintf(stderr, "X error %d\n", error->error_code);
    return 0;
}

// A place on the X screen.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

class GameBoxEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display";
        XSetErrorHandler(IgnoreGoneWindows);
        folder = fs::temp_directory_path() / ("game-box-e2e-" + std::to_string(getpid()));
        fs::remove_all(folder);
        ASSERT_TRUE(samplegen::CopyGameData(XE_GAME_FOLDER, folder)) << "no game data in " << XE_GAME_FOLDER;
        fs::copy_file(fs::path(XE_GAME_FOLDER) / "tvqe", folder / "tvqe");
        std::ofstream(folder / "Tvqe.ini") << "[Game]\r\nFPSMode=30fps\r\n";
    }

    void TearDown() override
    {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (display != nullptr)
            XCloseDisplay(display);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void Start()
    {
        std::string program = (folder / "tvqe").string();
        std::string window = "-window";
        char* argv[] = {program.data(), window.data(), nullptr};
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    }

    bool Alive()
    {
        int s = 0;
        if (!exited && waitpid(pid, &s, WNOHANG) == pid) {
            exited = true;
            status = s;
        }
        return !exited;
    }

    bool Named(Window window, const char* name)
    {
        char* title = nullptr;
        if (XFetchName(display, window, &title) == 0 || title == nullptr)
            return false;
        const bool same = std::strcmp(title, name) == 0;
        XFree(title);
        return same;
    }

    // The viewable top-level windows, only those titled like the game when asked (the message
    // boxes carry their title as a UTF-8 property alone, which XFetchName does not read).
    std::vector<Window> Viewable(bool titled)
    {
        std::vector<Window> found;
        Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, root, &root, &parent, &children, &count) == 0)
            return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            if (!titled || Named(children[i], kTitle))
                found.push_back(children[i]);
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    // Whether the window shows a picture: a pixel of its grid that is not black. The game's window
    // is up, black, for a moment before the start-up picture, and shows the game's pictures once
    // the game runs.
    bool ShowsAPicture(Window window)
    {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, window, &a) == 0 || a.map_state != IsViewable)
            return false;
        XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        bool lit = false;
        for (int y = 20; y < a.height && !lit; y += 40)
            for (int x = 20; x < a.width && !lit; x += 40)
                lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
        XDestroyImage(image);
        return lit;
    }

    Area Place(Window window)
    {
        XWindowAttributes a{};
        XGetWindowAttributes(display, window, &a);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }

    // The close button of a window manager: WM_DELETE_WINDOW sent to the window.
    void RequestClose(Window target)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, target, False, NoEventMask, &e);
        XFlush(display);
    }

    Display* display = nullptr;
    fs::path folder;
    pid_t pid = -1;
    bool exited = false;
    int status = 0;
};

TEST_F(GameBoxEndToEnd, TheCloseQuestionSitsOnTheWindowAndGivesWayToSigterm)
{
    Start();
    // The game runs once its window shows the game's pictures.
    Window game = 0;
    ASSERT_TRUE(Eventually(
        [&] {
            const std::vector<Window> windows = Viewable(true);
            game = windows.size() == 1 && ShowsAPicture(windows.front()) ? windows.front() : 0;
            return game != 0 || !Alive();
        },
        std::chrono::seconds(60)));
    ASSERT_NE(game, 0u) << "the game ended before it showed a window";

    RequestClose(game);
    Window box = 0;
    ASSERT_TRUE(Eventually(
        [&] {
            for (Window w : Viewable(false))
                if (w != game && !Named(w, "Splash"))
                    box = w;
            return box != 0 || !Alive();
        },
        std::chrono::seconds(30)))
        << "no close question";
    ASSERT_NE(box, 0u) << "the game ended instead of asking";

    // The question lies on the game's window, centred across it.
    const Area window = Place(game);
    const Area question = Place(box);
    EXPECT_GE(question.x, window.x);
    EXPECT_GE(question.y, window.y);
    EXPECT_LE(question.x + question.width, window.x + window.width);
    EXPECT_LE(question.y + question.height, window.y + window.height);
    EXPECT_NEAR(question.x + question.width / 2, window.x + window.width / 2, 2)
        << "box at " << question.x << "," << question.y << ", window at " << window.x << "," << window.y;

    // A session ends while nobody answers: the game ends with its saves, and its box goes with it.
    std::error_code ignored;
    fs::remove(folder / "TVQESys.sav", ignored);
    fs::remove(folder / "Tvqe.ini", ignored);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_TRUE(Eventually([&] { return !Alive(); }, std::chrono::seconds(5))) << "still running 5 s after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(fs::exists(folder / "TVQESys.sav")) << "no system save";
    EXPECT_NE(ReadText(folder / "Tvqe.ini").find("WindowMode=ON"), std::string::npos) << "no settings";
    EXPECT_TRUE(Eventually([&] { return Viewable(false).empty(); }, std::chrono::seconds(5))) << "a box outlived the game";
}

} // namespace
