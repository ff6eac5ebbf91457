// The game's close question on a real X server: the game started in a window from a copy of the
// built game folder, its window asked to close as a window manager would (WM_DELETE_WINDOW), the
// question's box checked for its place on the game's window and for the game's cursor gone from
// under it, then SIGTERM sent while the box is up: the game ends within seconds with status 0, its
// saves and settings written and its box gone. Run under Xvfb (no window manager).
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/TitleScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        if (display != nullptr)
            XCloseDisplay(display);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void Start() { ASSERT_TRUE(process.Start({.words = {(folder / "tvqe").string(), "-window"}})); }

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

    // Whether the game's window shows its title menu.
    bool TitleShown(Window game)
    {
        XImage* image = XGetImage(display, game, 0, 0, 640, 480, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        const bool shown =
            e2e::TitleShown([image](int x, int y) { return static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF); });
        XDestroyImage(image);
        return shown;
    }

    // Whether the game's cursor is drawn in the square of the game's client area around (x, y): the
    // pale fill of its arrow. Whatever else shows there for a moment (dots of a picture the title is
    // still wiping in, which a box would freeze there) is a few pixels each and darker.
    bool CursorDrawn(Window game, int x, int y)
    {
        constexpr int kReach = 36;
        constexpr int kArrowFill = 20; // of about 60 pixels the arrow's fill covers
        XImage* image = XGetImage(display, game, x - kReach, y - kReach, 2 * kReach, 2 * kReach, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        int fill = 0;
        for (int row = 0; row < image->height; ++row)
            for (int column = 0; column < image->width; ++column)
                fill += e2e::Near(XGetPixel(image, column, row) & 0xFFFFFF, e2e::kPaper, 24) ? 1 : 0;
        XDestroyImage(image);
        return fill >= kArrowFill;
    }

    Area Place(Window window)
    {
        XWindowAttributes a{};
        XGetWindowAttributes(display, window, &a);
        const auto [x, y] = e2e::OnScreen(display, window);
        return {x, y, a.width, a.height};
    }

    Display* display = nullptr;
    fs::path folder;
    e2e::GameProcess process;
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
            return game != 0 || !process.Alive();
        },
        std::chrono::seconds(60)));
    ASSERT_NE(game, 0u) << "the game ended before it showed a window";

    // At the title menu, the pointer over its hills, where the game draws its cursor.
    ASSERT_TRUE(Eventually([&] { return TitleShown(game) || !process.Alive(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(process.Alive()) << "the game ended before its title menu";
    constexpr int kPointerX = 560, kPointerY = 440;
    XWarpPointer(display, 0, game, 0, 0, 0, 0, kPointerX, kPointerY);
    XFlush(display);
    ASSERT_TRUE(Eventually([&] { return CursorDrawn(game, kPointerX, kPointerY) || !process.Alive(); },
                           std::chrono::seconds(60)));
    ASSERT_TRUE(process.Alive()) << "the game ended before it drew its cursor";

    e2e::RequestClose(display, game);
    Window box = 0;
    ASSERT_TRUE(Eventually(
        [&] {
            for (Window w : Viewable(false))
                if (w != game && !Named(display, w, "Splash"))
                    box = w;
            return box != 0 || !process.Alive();
        },
        std::chrono::seconds(30)))
        << "no close question";
    ASSERT_NE(box, 0u) << "the game ended instead of asking";
    // Only the system's pointer while the box is up: the game's cursor went before the box came.
    EXPECT_FALSE(CursorDrawn(game, kPointerX, kPointerY)) << "the game's cursor is drawn under the box";

    // The question lies on the game's window, centred both ways (the box may be moved there just
    // after it is mapped).
    const Area window = Place(game);
    const auto centred = [&] {
        const Area question = Place(box);
        return std::abs(question.x + question.width / 2 - (window.x + window.width / 2)) <= 2 &&
               std::abs(question.y + question.height / 2 - (window.y + window.height / 2)) <= 2;
    };
    EXPECT_TRUE(Eventually(centred, std::chrono::seconds(5)));
    const Area question = Place(box);
    EXPECT_GE(question.x, window.x);
    EXPECT_GE(question.y, window.y);
    EXPECT_LE(question.x + question.width, window.x + window.width);
    EXPECT_LE(question.y + question.height, window.y + window.height);
    EXPECT_TRUE(centred()) << "box " << question.width << "x" << question.height << " at " << question.x << ","
                           << question.y << ", window " << window.width << "x" << window.height << " at " << window.x
                           << "," << window.y;
    EXPECT_FALSE(CursorDrawn(game, kPointerX, kPointerY)) << "the game's cursor came back under the box";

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

} // namespace
