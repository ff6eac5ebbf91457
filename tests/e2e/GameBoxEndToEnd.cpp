// The game's close question on a real X server: the game started in a window from a copy of the
// built game folder, its window asked to close as a window manager would (WM_DELETE_WINDOW), the
// question's box checked for its place on the game's window, from its first map on, and for the
// game's cursor gone from under it, then SIGTERM sent while the box is up: the game ends within
// seconds with status 0, its saves and settings written and its box gone. The box's answers as a
// player gives them: Escape on the keyboard and a click on Cancel keep the game, a click on OK ends
// it. Run under Xvfb (no window manager).
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/TitleScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include "tests/e2e/XWindows.h"

#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using e2e::Eventually;
using e2e::Named;
using e2e::ReadText;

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
        e2e::IgnoreGoneWindows();
        folder = fs::temp_directory_path() / ("game-box-e2e-" + std::to_string(getpid()));
        ASSERT_TRUE(e2e::CopyGame(XE_GAME_FOLDER, folder)) << "no game data in " << XE_GAME_FOLDER;
        std::ofstream(folder / "Tvqe.ini") << "[Game]\r\nFPSMode=30fps\r\n";
    }

    void TearDown() override
    {
        process.Kill();
        if (watcher != nullptr)
            XCloseDisplay(watcher);
        if (display != nullptr)
            XCloseDisplay(display);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void Start() { ASSERT_TRUE(process.Start({.words = {(folder / "tvqe").string(), "-window"}})); }

    // Starts the game and waits for its title menu; its window.
    Window StartAtTheTitle()
    {
        Start();
        // The game runs once its window shows the game's pictures.
        Window game = 0;
        EXPECT_TRUE(Eventually(
            [&] {
                const std::vector<Window> windows = Viewable(true);
                game = windows.size() == 1 && ShowsAPicture(windows.front()) ? windows.front() : 0;
                return game != 0 || !process.Alive();
            },
            std::chrono::seconds(60)));
        if (game == 0) {
            ADD_FAILURE() << "the game ended before it showed a window";
            return 0;
        }
        EXPECT_TRUE(Eventually([&] { return TitleShown(game) || !process.Alive(); }, std::chrono::seconds(60)));
        if (!process.Alive()) {
            ADD_FAILURE() << "the game ended before its title menu";
            return 0;
        }
        return game;
    }

    // A viewable window beside the game's own and its start-up picture: a box; 0 when none shows.
    Window Box(Window game)
    {
        for (Window w : Viewable(false))
            if (w != game && !Named(display, w, "Splash"))
                return w;
        return 0;
    }

    // Asks the game to close, as a window manager's close button does; its question's box, 0 when
    // none came.
    Window Ask(Window game)
    {
        e2e::RequestClose(display, game);
        Window box = 0;
        Eventually([&] { return (box = Box(game)) != 0 || !process.Alive(); }, std::chrono::seconds(30));
        return box;
    }

    // Where the box's buttons are on the screen, left to right: a point inside each. They are what
    // differs from the box's background along a row just above the box's lowest drawn row.
    std::vector<std::pair<int, int>> Buttons(Window box)
    {
        XWindowAttributes a{};
        std::vector<std::pair<int, int>> found;
        if (XGetWindowAttributes(display, box, &a) == 0)
            return found;
        XImage* image = XGetImage(display, box, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return found;
        const unsigned long background = XGetPixel(image, 2, 2);
        const auto drawn = [&](int x, int y) { return XGetPixel(image, x, y) != background; };
        const auto rowDrawn = [&](int y) {
            for (int x = 0; x < a.width; ++x)
                if (drawn(x, y))
                    return true;
            return false;
        };
        int lowest = a.height - 1;
        while (lowest > 0 && !rowDrawn(lowest))
            --lowest;
        const int row = lowest - 4;
        for (int x = 0; x < a.width && row > 0;) {
            if (!drawn(x, row)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < a.width && drawn(x, row))
                ++x;
            constexpr int kNarrowest = 20; // a button, not a stroke of its label
            if (x - start >= kNarrowest)
                found.push_back(e2e::OnScreen(display, box, (start + x) / 2, row));
        }
        XDestroyImage(image);
        return found;
    }

    // Moves the pointer to the client point (x, y) of the game's window.
    void PointAt(Window game, int x, int y)
    {
        XWarpPointer(display, 0, game, 0, 0, 0, 0, x, y);
        XFlush(display);
    }

    // A click of the left button at a point of the screen, as the player's mouse makes it.
    bool Click(std::pair<int, int> at) { return e2e::ClickAt(display, at.first, at.second); }

    // Watches the top-level windows from now on through a connection of its own (the root
    // window's SubstructureNotify): where each new window was when it was first mapped, and its
    // moves and resizes after that.
    void WatchNewWindows()
    {
        watcher = XOpenDisplay(nullptr);
        ASSERT_NE(watcher, nullptr);
        XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
        XSync(watcher, False);
    }

    struct History {
        Area now;                    // its latest place
        std::optional<Area> mapped;  // its place at its first map
        int changesAfterMap = 0;     // moves and resizes after it
    };

    // What the watcher saw of `window` up to now.
    History Seen(Window window)
    {
        XSync(watcher, False);
        while (XPending(watcher) > 0) {
            XEvent e{};
            XNextEvent(watcher, &e);
            if (e.type == CreateNotify) {
                const XCreateWindowEvent& c = e.xcreatewindow;
                seen[c.window].now = {c.x, c.y, c.width, c.height};
            } else if (e.type == ConfigureNotify && seen.count(e.xconfigure.window) != 0) {
                const XConfigureEvent& c = e.xconfigure;
                History& h = seen[c.window];
                const Area place{c.x, c.y, c.width, c.height};
                if (h.mapped && (place.x != h.now.x || place.y != h.now.y || place.width != h.now.width ||
                                 place.height != h.now.height))
                    ++h.changesAfterMap;
                h.now = place;
            } else if (e.type == MapNotify && seen.count(e.xmap.window) != 0) {
                History& h = seen[e.xmap.window];
                if (!h.mapped)
                    h.mapped = h.now;
            }
        }
        return seen[window];
    }

    // The viewable top-level windows, only those titled like the game when asked (the message
    // boxes carry their title as a UTF-8 property alone, which XFetchName does not read).
    std::vector<Window> Viewable(bool titled)
    {
        return e2e::ViewableWindows(display, titled ? e2e::kWindowTitle : nullptr);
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

    // Whether `look` holds for the game's client area as it shows now, its pixels read by client
    // coordinates; false when the window's picture cannot be read.
    bool Shows(Window game, const std::function<bool(const e2e::At&)>& look)
    {
        XImage* image = XGetImage(display, game, 0, 0, 640, 480, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        const bool shown =
            look([image](int x, int y) { return static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF); });
        XDestroyImage(image);
        return shown;
    }

    bool TitleShown(Window game) { return Shows(game, e2e::TitleShown); }

    // Whether the game's cursor stands at the client point (x, y), told by its arrow's shape.
    bool CursorAt(Window game, int x, int y)
    {
        return Shows(game, [x, y](const e2e::At& at) { return e2e::CursorAt(at, x, y); });
    }

    // Whether the title's own picture shows where the cursor would stand at (x, y): no cursor there.
    bool TitleUnderCursor(Window game, int x, int y)
    {
        return Shows(game, [x, y](const e2e::At& at) { return e2e::TitleUnderCursor(at, x, y); });
    }

    Area Place(Window window)
    {
        XWindowAttributes a{};
        XGetWindowAttributes(display, window, &a);
        const auto [x, y] = e2e::OnScreen(display, window);
        return {x, y, a.width, a.height};
    }

    Display* display = nullptr;
    Display* watcher = nullptr;
    std::map<Window, History> seen;
    fs::path folder;
    e2e::GameProcess process;
};

// Whether `inner`'s middle is on `outer`'s, within 2 pixels both ways.
bool Centred(const Area& inner, const Area& outer)
{
    return std::abs(inner.x + inner.width / 2 - (outer.x + outer.width / 2)) <= 2 &&
           std::abs(inner.y + inner.height / 2 - (outer.y + outer.height / 2)) <= 2;
}

std::ostream& operator<<(std::ostream& out, const Area& a)
{
    return out << a.width << "x" << a.height << " at " << a.x << "," << a.y;
}

TEST_F(GameBoxEndToEnd, TheCloseQuestionSitsOnTheWindowAndGivesWayToSigterm)
{
    const Window game = StartAtTheTitle();
    ASSERT_NE(game, 0u);

    // At the title menu, the pointer over its hills, where the title's picture is plain and holds
    // still: first the title there without the cursor (the pointer elsewhere), then the game's
    // cursor drawn at the pointer.
    constexpr int kPointerX = 560, kPointerY = 440;
    PointAt(game, 320, 240);
    ASSERT_TRUE(Eventually([&] { return TitleUnderCursor(game, kPointerX, kPointerY) || !process.Alive(); },
                           std::chrono::seconds(60)))
        << "the title's picture does not show where the pointer goes";
    ASSERT_TRUE(process.Alive()) << "the game ended at its title";
    PointAt(game, kPointerX, kPointerY);
    ASSERT_TRUE(Eventually([&] { return CursorAt(game, kPointerX, kPointerY) || !process.Alive(); },
                           std::chrono::seconds(60)))
        << "the game's cursor is not drawn at the pointer";
    ASSERT_TRUE(process.Alive()) << "the game ended before it drew its cursor";

    ASSERT_NO_FATAL_FAILURE(WatchNewWindows());
    const Window box = Ask(game);
    ASSERT_NE(box, 0u) << (process.Alive() ? "no close question" : "the game ended instead of asking");
    // Only the system's pointer while the box is up: the game's cursor went before the box came,
    // and the title's picture shows where it stood.
    const auto instead = [&] {
        return CursorAt(game, kPointerX, kPointerY) ? "the game's cursor" : "neither the title nor the game's cursor";
    };
    EXPECT_TRUE(TitleUnderCursor(game, kPointerX, kPointerY)) << instead() << " shows under the box as it comes";

    // The question lies on the game's window, centred both ways, from its first picture on: it was
    // mapped there and has not moved since.
    const Area window = Place(game);
    const Area question = Place(box);
    EXPECT_GE(question.x, window.x);
    EXPECT_GE(question.y, window.y);
    EXPECT_LE(question.x + question.width, window.x + window.width);
    EXPECT_LE(question.y + question.height, window.y + window.height);
    EXPECT_TRUE(Centred(question, window)) << "box " << question << ", window " << window;
    EXPECT_TRUE(TitleUnderCursor(game, kPointerX, kPointerY)) << instead() << " shows under the box later";
    const History history = Seen(box);
    ASSERT_TRUE(history.mapped.has_value()) << "the box's first map was not seen";
    EXPECT_TRUE(Centred(*history.mapped, window)) << "first mapped " << *history.mapped << ", window " << window;
    EXPECT_EQ(history.changesAfterMap, 0) << "moved or resized after its first map, now " << history.now;

    // A session ends while nobody answers: the game ends with its saves, and its box goes with it.
    std::error_code ignored;
    fs::remove(folder / "TVQESys.sav", ignored);
    fs::remove(folder / "Tvqe.ini", ignored);
    ASSERT_EQ(kill(process.Pid(), SIGTERM), 0);
    EXPECT_TRUE(process.Ends(std::chrono::seconds(5))) << "still running 5 s after SIGTERM";
    EXPECT_TRUE(WIFEXITED(process.WaitStatus()) && WEXITSTATUS(process.WaitStatus()) == 0) << "status " << process.WaitStatus();
    EXPECT_TRUE(fs::exists(folder / "TVQESys.sav")) << "no system save";
    EXPECT_NE(ReadText(folder / "Tvqe.ini").find("WindowMode=ON"), std::string::npos) << "no settings";
    EXPECT_TRUE(Eventually([&] { return Viewable(false).empty(); }, std::chrono::seconds(5))) << "a box outlived the game";
}

// The player's answers: Escape on the keyboard (the box has the focus without a window manager) and
// a click on Cancel each take the box away and keep the game, which asks again at the next close
// request; a click on OK ends it with status 0.
TEST_F(GameBoxEndToEnd, EscapeAndCancelKeepTheGameAndOkEndsIt)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const Window game = StartAtTheTitle();
    ASSERT_NE(game, 0u);
    const auto gone = [&] { return Box(game) == 0 || !process.Alive(); };

    Window box = Ask(game);
    ASSERT_NE(box, 0u) << "no close question";
    std::system("xdotool key Escape");
    ASSERT_TRUE(Eventually(gone, std::chrono::seconds(10))) << "Escape left the box up";
    ASSERT_TRUE(process.Alive()) << "Escape ended the game";

    box = Ask(game);
    ASSERT_NE(box, 0u) << "no second question: the game ended after Escape";
    std::vector<std::pair<int, int>> buttons;
    ASSERT_TRUE(Eventually([&] { return (buttons = Buttons(box)).size() == 2; }, std::chrono::seconds(10)))
        << "not two buttons (OK and Cancel) but " << buttons.size();
    ASSERT_TRUE(Click(buttons[1]));
    ASSERT_TRUE(Eventually(gone, std::chrono::seconds(10))) << "a click on Cancel left the box up";

    box = Ask(game);
    ASSERT_NE(box, 0u) << "no third question: the game ended after Cancel";
    ASSERT_TRUE(Eventually([&] { return (buttons = Buttons(box)).size() == 2; }, std::chrono::seconds(10)))
        << "not two buttons (OK and Cancel) but " << buttons.size();
    ASSERT_TRUE(Click(buttons[0]));
    EXPECT_TRUE(process.Ends(std::chrono::seconds(10))) << "still running after OK";
    EXPECT_TRUE(WIFEXITED(process.WaitStatus()) && WEXITSTATUS(process.WaitStatus()) == 0) << "status " << process.WaitStatus();
    EXPECT_TRUE(Eventually([&] { return Viewable(false).empty(); }, std::chrono::seconds(5))) << "a box outlived the game";
}

} // namespace
