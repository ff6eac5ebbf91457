// The game executable on a real X server, run from a copy of the built game folder (build/game/):
// started with -window -fps it shows its pictures, writes Snap000.png on Print Screen, survives two
// Alt+Enter switches, and ends with status 0 when its window is closed, leaving WindowMode in
// "Tvqe.ini" and the system save. A second run plays from the title through New Game, the opening
// movie (switching the display twice while it plays, then its pictures on the screen), the first
// scene's pages and the automatic save to the exit question, driven by xdotool as a player would;
// a third opens the configuration menu (every button part drawn) besides its pointer and snapshot
// checks.
// Keys and the close request of the first run are sent to the window as X events. Run under Xvfb.
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/TitleScreen.h"
#include "tests/e2e/XwdCapture.h"

#include "scenario/records/TGameState.h"
#include "scenario/records/TReadMesTable.h"
#include "scenario/records/TSystemState.h"
#include "scenario/saves/SaveSlot.h"
#include "scenario/saves/SystemSave.h"
#include "shell/config/TUserConfig.h"
#include "shell/startup/StartupSettings.h"
#include "tools/samplegen/Canvas.h"
#include "tools/samplegen/PictureStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include "tests/e2e/XWindows.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using e2e::At;
using e2e::kButtonTop;
using e2e::kStartX;
using e2e::kStartY;
using e2e::Near;
using e2e::ReadText;
using e2e::TitleShown;

// Polls `done` until it holds or `limit` passes; the game's steps come within seconds, and a minute
// leaves room for a loaded machine.
bool Eventually(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60))
{
    return e2e::Eventually(done, limit);
}

bool Light(std::uint32_t rgb, int floor)
{
    return (rgb >> 16 & 0xFF) >= static_cast<unsigned>(floor) && (rgb >> 8 & 0xFF) >= static_cast<unsigned>(floor) &&
           (rgb & 0xFF) >= static_cast<unsigned>(floor);
}

// A movie picture or the window reduced to 4 x 3 cells of grey.
using MovieCells = std::array<int, 12>;

class GameEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display";
        e2e::IgnoreGoneWindows();
        folder = fs::temp_directory_path() / ("game-e2e-" + std::to_string(getpid()));
        ASSERT_TRUE(e2e::CopyGame(XE_GAME_FOLDER, folder)) << "no game data in " << XE_GAME_FOLDER;
        ASSERT_TRUE(fs::exists(folder / "tvqe") && fs::exists(folder / "Script.pak")) << "no game in " << XE_GAME_FOLDER;
        std::ofstream(folder / "Tvqe.ini") << "[Game]\r\nFPSMode=30fps\r\nUserTextSpeed=150\r\n"
                                              "[Game Debug]\r\nCapEnable=ON\r\n";
    }

    void TearDown() override
    {
        process.Kill();
        if (display != nullptr)
            XCloseDisplay(display);
        std::error_code ignored;
        if (fs::exists(StderrFile(), ignored)) {
            std::fputs(GameStderr().c_str(), stderr);
            fs::remove(StderrFile(), ignored);
        }
        fs::remove_all(folder, ignored);
    }

    // Starts the game with its stderr in a file beside its folder (GameStderr reads it; the
    // test's own stderr gets it at the end).
    void Start()
    {
        ASSERT_TRUE(process.Start({.words = {(folder / "tvqe").string(), "-window", "-fps"}, .errors = StderrFile()}));
    }

    fs::path StderrFile() const { return folder.string() + ".stderr"; }
    std::string GameStderr() const { return ReadText(StderrFile()); }

    // The viewable top-level windows, only those named `name` when one is given.
    std::vector<Window> ViewableWindows(const char* name) { return e2e::ViewableWindows(display, name); }

    void SendKey(Window target, KeySym sym, unsigned state, bool press)
    {
        XKeyEvent e{};
        e.type = press ? KeyPress : KeyRelease;
        e.display = display;
        e.window = target;
        e.root = DefaultRootWindow(display);
        e.time = CurrentTime;
        e.same_screen = True;
        e.keycode = XKeysymToKeycode(display, sym);
        e.state = state;
        XEvent event{};
        event.xkey = e;
        XSendEvent(display, target, True, press ? KeyPressMask : KeyReleaseMask, &event);
        XFlush(display);
    }

    void Tap(Window target, KeySym sym, bool alt = false)
    {
        if (alt)
            SendKey(target, XK_Alt_L, 0, true);
        SendKey(target, sym, alt ? Mod1Mask : 0, true);
        SendKey(target, sym, alt ? Mod1Mask : 0, false);
        if (alt)
            SendKey(target, XK_Alt_L, Mod1Mask, false);
    }

    // The game's window once it is viewable, 0 when the game ended first.
    Window WaitForWindow()
    {
        Window game = 0;
        Eventually([&] {
            const auto windows = ViewableWindows(e2e::kWindowTitle);
            game = windows.empty() ? 0 : windows.front();
            return game != 0 || !process.Alive();
        });
        return game;
    }

    std::pair<int, int> ClientOrigin(Window game) { return e2e::OnScreen(display, game); }

    int Width(Window game)
    {
        XWindowAttributes a{};
        XGetWindowAttributes(display, game, &a);
        return a.width;
    }

    // Captures the screen until `shows` holds for the game's 640 x 480 client area (its pixels
    // read by client coordinates) in two captures running, or `limit` passes; on failure the last
    // capture is saved and `evidence` says where. The second capture comes frames after the
    // first: the game takes input only once a transition's last frame has given way to the
    // screen's own state, and drops what comes before.
    bool ScreenShows(Window game, const std::function<bool(const std::function<std::uint32_t(int, int)>&)>& shows,
                     std::chrono::seconds limit = std::chrono::seconds(60))
    {
        std::optional<e2e::ScreenCapture> capture;
        int running = 0;
        const bool shown = Eventually(
            [&] {
                capture = e2e::CaptureScreen();
                if (!capture || !process.Alive())
                    return !process.Alive();
                const auto [ox, oy] = ClientOrigin(game);
                running = shows([&, ox = ox, oy = oy](int x, int y) { return capture->At(ox + x, oy + y); }) ? running + 1 : 0;
                return running >= 2;
            },
            limit);
        if (shown && process.Alive())
            return true;
        evidence = !process.Alive() ? "(the game ended)" : capture ? e2e::SaveCapture(*capture).string() : "(no capture)";
        return false;
    }

    // Runs xdotool with `arguments`.
    bool Xdo(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

    // Moves the pointer onto the client point and clicks the left button, as the player's mouse
    // does (XTEST): a click sent to the window as an X event would land wherever the pointer last
    // was, where SDL places a press.
    bool ClickAt(Window game, int x, int y)
    {
        const auto [ox, oy] = ClientOrigin(game);
        return e2e::ClickAt(display, ox + x, oy + y);
    }

    // Types a key combination (xdotool's names) into the game's window. Without a window manager
    // the keyboard focus follows the pointer (SDL reports no focus from that), so the test gives
    // the window the focus: the keys reach it wherever the pointer is.
    bool Press(Window game, const std::string& keys)
    {
        XSetInputFocus(display, game, RevertToParent, CurrentTime);
        XSync(display, False);
        return Xdo("key " + keys);
    }

    // Steps of the flow test, defined beside it.
    void ConfigurationMenuDrawsEveryButton(Window game);
    void OpeningMovieShowsItsPictures(Window game, const std::vector<MovieCells>& frames, Clock::time_point& lastClick);

    Display* display = nullptr;
    std::string evidence;
    fs::path folder;
    e2e::GameProcess process;
};

TEST_F(GameEndToEnd, StartsSnapsSwitchesAndCloses)
{
    Start();
    const Window game = WaitForWindow();
    ASSERT_NE(game, 0u) << "the game ended before it showed a window";
    XSetInputFocus(display, game, RevertToParent, CurrentTime);
    XFlush(display);

    // The game's pictures: the screen is no longer all black.
    ASSERT_TRUE(ScreenShows(game, [](const auto& at) {
        for (int py = 40; py < 480; py += 80)
            for (int px = 40; px < 640; px += 80)
                if (at(px, py) != 0)
                    return true;
        return false;
    })) << "the screen is in " << evidence;
    // The window found is the game's, and the start-up picture has gone once the game shows.
    EXPECT_EQ(Width(game), 640);
    EXPECT_TRUE(ViewableWindows("Splash").empty()) << "the start-up window is still on the screen";

    Tap(game, XK_Print);
    ASSERT_TRUE(Eventually([&] { return fs::exists(folder / "Snap000.png"); })) << "Print Screen wrote no snapshot";

    Tap(game, XK_Return, true);
    EXPECT_TRUE(Eventually([&] { return Width(game) > 640; })) << "Alt+Enter did not go full screen";
    Tap(game, XK_Return, true);
    EXPECT_TRUE(Eventually([&] { return Width(game) == 640; })) << "the second Alt+Enter did not come back";
    ASSERT_TRUE(process.Alive());

    // Closing in a window asks first: the question's box is answered with Enter.
    e2e::RequestClose(display, game);
    ASSERT_TRUE(Eventually([&] {
        for (Window w : ViewableWindows(nullptr))
            if (w != game)
                Tap(w, XK_Return);
        return !process.Alive();
    })) << "the game did not end";
    EXPECT_TRUE(WIFEXITED(process.WaitStatus()) && WEXITSTATUS(process.WaitStatus()) == 0) << "status " << process.WaitStatus();
    EXPECT_NE(ReadText(folder / "Tvqe.ini").find("WindowMode=ON"), std::string::npos) << ReadText(folder / "Tvqe.ini");
    EXPECT_TRUE(fs::exists(folder / "TVQESys.sav")) << "the game saves on its way out";
}

// Where known colours stand: the sample generator's drawing (tools/samplegen) placed by the
// screens' layouts, all in the 640 x 480 client area (the title's in TitleScreen.h).
constexpr std::uint32_t kGold = 0xF0B848;      // the message frame's corner studs
constexpr int kTextLeft = 81, kTextTop = 334, kTextRight = 549, kTextBottom = 448; // the message text
constexpr int kExitX = 360, kExitY = 368;      // the side menu's last button (end the game), settled
constexpr int kDialogTop = 186;                // the exit question's frame, centred on the screen
constexpr int kYesX = 317, kYesY = 255;        // its yes button

bool MessageWindowShown(const At& at)
{
    for (const auto& [x, y] : {std::pair{35, 313}, {615, 313}, {35, 469}, {615, 469}})
        if (!Near(at(x, y), kGold, 32))
            return false;
    return true;
}

// The message window's wait sign, a gold star beside the text: the page waits for a click.
bool Waiting(const At& at)
{
    if (!MessageWindowShown(at))
        return false;
    for (int y = 405; y < 425; ++y)
        for (int x = 552; x < 572; ++x)
            if (const std::uint32_t c = at(x, y); (c >> 16) > 0xD0 && (c >> 8 & 0xFF) > 0x90 && (c & 0xFF) < 0x90)
                return true;
    return false;
}

// The text's light pixels on the window's dark plate.
std::vector<bool> Ink(const At& at)
{
    std::vector<bool> ink;
    for (int y = kTextTop; y < kTextBottom; ++y)
        for (int x = kTextLeft; x < kTextRight; ++x)
            ink.push_back(Light(at(x, y), 0xC8));
    return ink;
}

std::size_t Count(const std::vector<bool>& ink) { return static_cast<std::size_t>(std::count(ink.begin(), ink.end(), true)); }

std::size_t Differences(const std::vector<bool>& a, const std::vector<bool>& b)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

// A light rim along `y` (antialiased over a few rows) from `left` to `right`, over a dark plate.
bool RimAlong(const At& at, int y, int left, int right, int floor)
{
    for (int x = left; x < right; ++x) {
        bool rim = false;
        for (int dy = -2; dy <= 2 && !rim; ++dy)
            rim = Light(at(x, y + dy), floor);
        if (!rim)
            return false;
    }
    return true;
}

int Grey(std::uint32_t rgb) { return static_cast<int>((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3; }

// The second page begins "小雨：「啦——啦啦——」": each pair of dashes, in the first row's cells 5
// and 6 and 9 and 10, is one line across its two cells, lighter than the plate above and below it
// all along, without the gap of two short strokes.
bool DashesJoined(const At& at)
{
    constexpr int kCell = 18, kAside = 4, kLighter = 40;
    for (const int first : {5, 9}) {
        const int left = kTextLeft + first * kCell + kCell / 4, right = kTextLeft + (first + 2) * kCell - kCell / 4;
        bool line = false;
        for (int y = kTextTop + kAside; y < kTextTop + kCell - kAside && !line; ++y) {
            line = true;
            for (int x = left; x < right && line; ++x)
                line = Grey(at(x, y)) >= std::max(Grey(at(x, y - kAside)), Grey(at(x, y + kAside))) + kLighter;
        }
        if (!line)
            return false;
    }
    return true;
}

// ---- the configuration menu: every button part drawn ----

constexpr int kConfigX = 145, kConfigY = 321;         // the title's configuration button, its middle
constexpr int kConfigExitX = 606, kConfigExitY = 450; // the configuration menu's return button
constexpr int kPartWidth = 69, kPartHeight = 28;

// One button of the configuration menu for each of the 15 button parts of its sheet, by the
// part's number: where the button stands.
constexpr std::array<std::pair<int, int>, 15> kConfigButtons = {{
    {143, 160}, {214, 160}, {112, 188}, {247, 188}, {146, 407}, {219, 407}, {472, 141}, {545, 141},
    {406, 228}, {552, 228}, {480, 287}, {452, 372}, {525, 372}, {250, 53}, {572, 436},
}};

// The configuration menu's background as the sample generator draws it.
const samplegen::Canvas& ConfigBackground()
{
    static const samplegen::Canvas background = e2e::ShellPicture("CfgBack.png");
    return background;
}

// The share of the area's pixels that differ from the configuration background, in percent.
int PercentOffBackground(const At& at, int left, int top, int width, int height)
{
    const samplegen::Canvas& back = ConfigBackground();
    int off = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            off += Near(at(x, y), back.At(x, y) & 0xFFFFFF, 24) ? 0 : 1;
    return off * 100 / (width * height);
}

// The configuration menu is on the screen: its background stands between the controls.
bool ConfigMenuShown(const At& at)
{
    return PercentOffBackground(at, 24, 40, 80, 110) < 20 && PercentOffBackground(at, 340, 404, 200, 12) < 20;
}

// The parts that show no button where the menu places one: the area is the background.
std::string MissingConfigButtons(const At& at)
{
    std::string missing;
    for (std::size_t part = 0; part < kConfigButtons.size(); ++part) {
        const auto [x, y] = kConfigButtons[part];
        if (PercentOffBackground(at, x, y, kPartWidth, kPartHeight) < 30)
            missing += " " + std::to_string(part);
    }
    return missing;
}

// ---- the opening movie: what the window shows while it plays ----

// The movie's pictures as cells, ten a second from its start, decoded by the ffmpeg program;
// empty without it.
std::vector<MovieCells> MovieFrames(const fs::path& movie)
{
    std::vector<MovieCells> frames;
    const std::string command = "ffmpeg -v error -i '" + movie.string() +
                                "' -vf fps=10,scale=4:3:flags=area -f rawvideo -pix_fmt rgb24 - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return frames;
    std::array<unsigned char, 36> rgb{};
    while (std::fread(rgb.data(), 1, rgb.size(), pipe) == rgb.size()) {
        MovieCells cells{};
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = (rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2]) / 3;
        frames.push_back(cells);
    }
    pclose(pipe);
    return frames;
}

// The window's 4 x 3 cells of grey.
MovieCells WindowCells(const At& at)
{
    MovieCells cells{};
    for (int cy = 0; cy < 3; ++cy)
        for (int cx = 0; cx < 4; ++cx) {
            long sum = 0;
            for (int y = cy * 160 + 2; y < cy * 160 + 160; y += 4)
                for (int x = cx * 160 + 2; x < cx * 160 + 160; x += 4) {
                    const std::uint32_t c = at(x, y);
                    sum += ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3;
                }
            cells[static_cast<std::size_t>(cy * 4 + cx)] = static_cast<int>(sum / (40 * 40));
        }
    return cells;
}

// Whether the window shows one of the movie's pictures of the first `shownFrames` (what it can
// have reached by now), each cell within `tolerance` of the picture's; the closest distance
// goes to `closest`.
bool ShowsMovieFrame(const MovieCells& window, const std::vector<MovieCells>& frames, std::size_t shownFrames,
                     int tolerance, int& closest)
{
    closest = 255;
    for (std::size_t f = 0; f < frames.size() && f < shownFrames; ++f) {
        int worst = 0;
        for (std::size_t i = 0; i < window.size(); ++i)
            worst = std::max(worst, std::abs(window[i] - frames[f][i]));
        closest = std::min(closest, worst);
    }
    return closest <= tolerance;
}

// The title's configuration button opens the menu; each of the 15 button parts of its sheet
// shows where the menu places it (the area is not the background); its return button goes
// back to the title.
void GameEndToEnd::ConfigurationMenuDrawsEveryButton(Window game)
{
    auto lastClick = Clock::now();
    ASSERT_TRUE(ClickAt(game, kConfigX, kConfigY));
    ASSERT_TRUE(ScreenShows(game, [&](const At& at) {
        if (TitleShown(at) && Clock::now() - lastClick > std::chrono::seconds(3)) {
            ClickAt(game, kConfigX, kConfigY);
            lastClick = Clock::now();
        }
        return ConfigMenuShown(at);
    })) << "no configuration menu; the screen is in " << evidence;
    std::string missing;
    EXPECT_TRUE(ScreenShows(game, [&](const At& at) {
        missing = MissingConfigButtons(at);
        return ConfigMenuShown(at) && missing.empty();
    })) << "the configuration menu draws no button for the parts" << missing
                                  << "; the screen is in " << evidence;
    ASSERT_TRUE(ClickAt(game, kConfigExitX, kConfigExitY));
    ASSERT_TRUE(ScreenShows(game, TitleShown)) << "the configuration menu did not go back to the title; the screen is in "
                                               << evidence;
}

// While the opening movie plays the window shows its pictures: a capture's 4 x 3 cells of grey
// match one of the movie's own pictures (decoded by ffmpeg) that it can have reached since
// New Game was clicked. A black window, or one left on the title, does not.
void GameEndToEnd::OpeningMovieShowsItsPictures(Window game, const std::vector<MovieCells>& frames, Clock::time_point& lastClick)
{
    if (frames.empty()) {
        std::printf("the ffmpeg program is missing: the opening movie's pictures are not checked\n");
        return;
    }
    const auto clicked = lastClick;
    std::string seen;
    // One capture is enough: the movie lasts seconds, and a capture of the screen can take one on
    // a loaded machine.
    std::optional<e2e::ScreenCapture> capture;
    const bool shown = Eventually([&] {
        capture = e2e::CaptureScreen();
        if (!capture || !process.Alive())
            return !process.Alive();
        const auto [ox, oy] = ClientOrigin(game);
        const At at = [&, ox = ox, oy = oy](int x, int y) { return capture->At(ox + x, oy + y); };
        const bool title = TitleShown(at);
        if (title && Clock::now() - lastClick > std::chrono::seconds(3)) {
            ClickAt(game, kStartX, kStartY);
            lastClick = Clock::now();
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clicked).count();
        const MovieCells window = WindowCells(at);
        int closest = 255;
        const bool match = !title && ShowsMovieFrame(window, frames, static_cast<std::size_t>(ms / 100) + 5, 16, closest);
        seen += "\n  at " + std::to_string(ms) + " ms:";
        for (int cell : window)
            seen += " " + std::to_string(cell);
        seen += title ? " (the title)" : ", " + std::to_string(closest) + " from the closest picture";
        return match;
    }, std::chrono::seconds(30));
    EXPECT_TRUE(shown && process.Alive()) << "the window does not show the opening movie; its cells of grey after New Game:"
                                  << seen << "\nthe screen is in "
                                  << (capture ? e2e::SaveCapture(*capture).string() : "(no capture)");
}

TEST_F(GameEndToEnd, PlaysFromTheTitleToTheExitQuestion)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    Start();
    const Window game = WaitForWindow();
    ASSERT_NE(game, 0u) << "the game ended before it showed a window";

    // The title call gives way to the title menu.
    ASSERT_TRUE(ScreenShows(game, TitleShown)) << "no title menu; the screen is in " << evidence;

    // New Game: the opening movie, then the first scene's first page, complete and waiting. The
    // title's fade-in can still be ending, its last frame on the screen, when the click comes (on
    // a loaded machine the game may stall there), and the game drops input until the fade has
    // ended: like a player, the test clicks again while the title stays, a few seconds after its
    // last click.
    const std::vector<MovieCells> opening = MovieFrames(folder / "Movie" / "TVOP.mpg");
    ASSERT_TRUE(ClickAt(game, kStartX, kStartY));
    auto lastClick = Clock::now();

    // Alt+Enter twice while the opening movie plays (its file open in the game): the display is
    // made again under the movie, which goes on, and the game reaches the first page below. The
    // click is given again while the title stays, as below; a click on the movie would skip it.
    ASSERT_TRUE(Eventually(
        [&] {
            if (process.HoldsOpen("tvop.mpg") || !process.Alive())
                return true;
            const auto capture = e2e::CaptureScreen();
            const auto [ox, oy] = ClientOrigin(game);
            if (capture && Clock::now() - lastClick > std::chrono::seconds(3) &&
                TitleShown([&, ox = ox, oy = oy](int x, int y) { return capture->At(ox + x, oy + y); })) {
                ClickAt(game, kStartX, kStartY);
                lastClick = Clock::now();
            }
            return false;
        },
        std::chrono::seconds(60)))
        << "the opening movie did not start";
    ASSERT_TRUE(process.Alive()) << "the game ended before its opening movie";
    ASSERT_TRUE(Press(game, "alt+Return"));
    EXPECT_TRUE(Eventually([&] { return Width(game) > 640 || !process.Alive(); }) && process.Alive())
        << "Alt+Enter during the movie did not go full screen";
    ASSERT_TRUE(Press(game, "alt+Return"));
    ASSERT_TRUE(Eventually([&] { return Width(game) == 640 || !process.Alive(); }) && process.Alive())
        << "the second Alt+Enter during the movie did not come back";
    ASSERT_NO_FATAL_FAILURE(OpeningMovieShowsItsPictures(game, opening, lastClick));
    std::vector<bool> first;
    std::string seen; // what the last capture showed, for the failure message
    ASSERT_TRUE(ScreenShows(game, [&](const At& at) {
        const bool title = TitleShown(at);
        if (title && Clock::now() - lastClick > std::chrono::seconds(3)) {
            ClickAt(game, kStartX, kStartY);
            lastClick = Clock::now();
        }
        first = Ink(at);
        seen = std::string("title ") + (title ? "shown" : "not shown") + ", message window " +
               (MessageWindowShown(at) ? "shown" : "not shown") + ", wait sign " + (Waiting(at) ? "shown" : "not shown") +
               ", " + std::to_string(Count(first)) + " light pixels in the text";
        return Waiting(at) && Count(first) > 100;
    })) << "no text waiting in the message window (last seen: " << seen << "); the screen is in " << evidence;

    // A click below the text (the pointer's own picture stays off it) turns the page, where the
    // dashes of the song are drawn as lines.
    ASSERT_TRUE(ClickAt(game, 300, 462));
    bool dashesJoined = false;
    ASSERT_TRUE(ScreenShows(game, [&](const At& at) {
        const std::vector<bool> next = Ink(at);
        dashesJoined = DashesJoined(at);
        return Waiting(at) && Count(next) > 100 && Differences(first, next) > 100;
    })) << "the click did not turn the page; the screen is in " << evidence;
    if (!dashesJoined) {
        const auto capture = e2e::CaptureScreen();
        ADD_FAILURE() << "the dashes of the second page are not unbroken lines; the screen is in "
                      << (capture ? e2e::SaveCapture(*capture).string() : "(no capture)");
    }

    // Enter plays on, through the choice (its first way), until the script's automatic save
    // writes slot 0. Enter goes only to a waiting page, or every 1.5 s for the choice and the
    // transitions, so that no queued key runs past the save into the song.
    const fs::path slot0 = folder / "TVQE00.sav";
    auto lastPress = Clock::now() - std::chrono::seconds(10);
    const bool saved = Eventually(
        [&] {
            if (fs::exists(slot0) || !process.Alive())
                return true;
            const auto capture = e2e::CaptureScreen();
            const auto [ox, oy] = ClientOrigin(game);
            const bool waiting = capture && Waiting([&, ox = ox, oy = oy](int x, int y) { return capture->At(ox + x, oy + y); });
            if (waiting || Clock::now() - lastPress > std::chrono::milliseconds(1500)) {
                Press(game, "Return");
                lastPress = Clock::now();
            }
            return false;
        },
        std::chrono::seconds(180));
    ASSERT_TRUE(saved && process.Alive()) << "no automatic save in slot 0";
    ASSERT_TRUE(ScreenShows(game, Waiting)) << "the next scene does not wait; the screen is in " << evidence;

    // Alt+Enter: full screen over the whole X screen, then the window again.
    ASSERT_TRUE(Press(game, "alt+Return"));
    EXPECT_TRUE(Eventually([&] { return Width(game) > 640; })) << "Alt+Enter did not go full screen";
    ASSERT_TRUE(Press(game, "alt+Return"));
    ASSERT_TRUE(Eventually([&] { return Width(game) == 640; })) << "the second Alt+Enter did not come back";

    // Escape opens the side menu; its last button asks whether to end, and yes ends the game.
    ASSERT_TRUE(Press(game, "Escape"));
    ASSERT_TRUE(ScreenShows(game, [](const At& at) {
        return RimAlong(at, kExitY - 11, kExitX - 75, kExitX + 75, 0x78) && Near(at(kExitX - 80, kExitY - 6), kButtonTop, 32);
    })) << "no side menu; the screen is in " << evidence;
    ASSERT_TRUE(ClickAt(game, kExitX, kExitY));
    ASSERT_TRUE(ScreenShows(game, [](const At& at) { return RimAlong(at, kDialogTop + 1, 232, 400, 0xB0); }))
        << "no exit question; the screen is in " << evidence;
    ASSERT_TRUE(ClickAt(game, kYesX, kYesY));
    ASSERT_TRUE(Eventually([&] { return !process.Alive(); }, std::chrono::seconds(60))) << "the game did not end";
    EXPECT_TRUE(WIFEXITED(process.WaitStatus()) && WEXITSTATUS(process.WaitStatus()) == 0) << "status " << process.WaitStatus();
    // The movie was opened again after each switch, inside its sound, without a word from FFmpeg.
    const std::string said = GameStderr();
    EXPECT_EQ(said.find("FFmpeg"), std::string::npos) << said;
    EXPECT_EQ(said.find(" @ 0x"), std::string::npos) << said;

    // What the game left on disk reads back: the settings it was given, the system save and the
    // automatic save.
    const std::string programFolder = folder.string() + "/";
    TUserConfig config;
    LoadUserConfig(config, Startup::SettingsFile(programFolder));
    EXPECT_EQ(config.UserTextSpeed, 150);
    EXPECT_EQ(config.ExitConfirm, 1);
    EXPECT_NE(ReadText(folder / "Tvqe.ini").find("WindowMode=ON"), std::string::npos) << ReadText(folder / "Tvqe.ini");
    TSystemState system;
    TReadMesTable readMes;
    EXPECT_TRUE(LoadSystemData(programFolder, system, readMes));
    TGameState current;
    std::size_t extraLength = 0;
    EXPECT_TRUE(ReadSaveSlot(programFolder, 0, &current, nullptr, extraLength, {}));
    EXPECT_EQ(current.GetScriptNumber(), 1) << "the save the first script makes before the song's scene";
}

// ---- the game on the player's desktop: its pointer, its snapshots, its folder ----

// What the X clipboard holds as a PNG picture, read with xclip; empty when nothing is there.
std::string ClipboardPng(const fs::path& scratch)
{
    const std::string command = "xclip -o -selection clipboard -t image/png > '" + scratch.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    return ReadText(scratch);
}

bool IsPng(const std::string& bytes) { return bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0; }

// Over the game's window only the game's own cursor shows: the system's pointer is hidden there.
// Print Screen without CapEnable puts the picture on the X clipboard, or, without xclip, into the
// first snapshot file. SIGTERM then ends the game.
TEST_F(GameEndToEnd, ThePointerIsTheGamesOwnAndASnapshotArrives)
{
    std::ofstream(folder / "Tvqe.ini") << "[Game]\r\nFPSMode=30fps\r\n";
    Start();
    const Window game = WaitForWindow();
    ASSERT_NE(game, 0u) << "the game ended before it showed a window";
    ASSERT_TRUE(ScreenShows(game, TitleShown)) << "no title menu; the screen is in " << evidence;

    const auto [ox, oy] = ClientOrigin(game);
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, ox + 320, oy + 240);
    XSync(display, False);
    int visible = -1;
    Eventually([&] {
        visible = e2e::VisiblePointerPixels(display);
        return visible <= 0;
    });
    if (visible < 0)
        GTEST_SKIP() << "the X server has no XFixes cursor images";
    EXPECT_EQ(visible, 0) << "the system pointer shows over the game's window";

    XSetInputFocus(display, game, RevertToParent, CurrentTime);
    XFlush(display);
    Tap(game, XK_Print);
    const bool haveXclip = std::system("command -v xclip >/dev/null 2>&1") == 0;
    std::string picture;
    ASSERT_TRUE(Eventually([&] {
        picture = haveXclip ? ClipboardPng(folder.parent_path() / (folder.filename().string() + ".clip"))
                            : ReadText(folder / "Snap000.png");
        return IsPng(picture);
    })) << (haveXclip ? "no picture on the clipboard" : "no Snap000.png without a clipboard tool");
    std::error_code ignored;
    fs::remove(folder.parent_path() / (folder.filename().string() + ".clip"), ignored);
    ASSERT_TRUE(process.Alive());

    ASSERT_NO_FATAL_FAILURE(ConfigurationMenuDrawsEveryButton(game));

    // A session's end: SIGTERM ends the game in its window without the close question, which
    // nobody would answer, and with the system save written.
    fs::remove(folder / "TVQESys.sav", ignored);
    ASSERT_EQ(kill(process.Pid(), SIGTERM), 0);
    EXPECT_TRUE(Eventually([&] { return !process.Alive(); })) << "still running after SIGTERM";
    EXPECT_TRUE(WIFEXITED(process.WaitStatus()) && WEXITSTATUS(process.WaitStatus()) == 0) << "status " << process.WaitStatus();
    EXPECT_TRUE(fs::exists(folder / "TVQESys.sav"));
}

// A folder the player cannot write (a system-wide install, a read-only mount): the game still
// reaches its title, run as an unprivileged user when the test runs as root, and a second copy of
// the same folder is still refused while the first runs.
TEST_F(GameEndToEnd, StartsFromAFolderItCannotWrite)
{
    std::vector<std::string> asPlayer;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "running as root without setpriv to become an unprivileged user";
        asPlayer = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    }
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    struct Restore {
        fs::path folder;
        ~Restore() { fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add); }
    } restore{folder};

    std::vector<std::string> words = asPlayer;
    words.push_back((folder / "tvqe").string());
    words.push_back("-window");
    ASSERT_TRUE(process.Start({.words = words}));
    const Window game = WaitForWindow();
    ASSERT_NE(game, 0u) << "the game ended before it showed a window (status " << process.WaitStatus() << ")";
    ASSERT_TRUE(ScreenShows(game, TitleShown)) << "no title menu; the screen is in " << evidence;

    e2e::GameProcess second;
    ASSERT_TRUE(second.Start({.words = words}));
    const bool ended = Eventually([&] { return !second.Alive(); });
    if (!ended)
        second.Kill();
    EXPECT_TRUE(ended) << "a second copy of the same folder runs beside the first";
    EXPECT_TRUE(WIFEXITED(second.WaitStatus()) && WEXITSTATUS(second.WaitStatus()) == 0) << "status " << second.WaitStatus();
    EXPECT_TRUE(process.Alive()) << "the first copy goes on";
}

// ---- the close question over a story page ----

// A rectangle of the X screen.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;

    bool Holds(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// The pixels of the game's client area, outside the areas left out, where two captures differ.
int ChangedOutside(const e2e::ScreenCapture& before, const e2e::ScreenCapture& now, std::pair<int, int> origin,
                   std::initializer_list<ScreenArea> leftOut)
{
    const auto out = [&](int x, int y) {
        return std::none_of(leftOut.begin(), leftOut.end(), [&](const ScreenArea& a) { return a.Holds(x, y); });
    };
    int changed = 0;
    for (int y = origin.second; y < origin.second + 480; ++y)
        for (int x = origin.first; x < origin.first + 640; ++x)
            changed += out(x, y) && before.At(x, y) != now.At(x, y) ? 1 : 0;
    return changed;
}

// The close question over a still story page: the page around the box stays as it was (no second,
// dead picture of the box, however the box came to its place), a window that passes over the game
// under the box leaves the game's picture whole, and a click on the game beside the box is not
// acted on once the box is answered with no. A click after the box then turns the page.
TEST_F(GameEndToEnd, TheCloseQuestionKeepsTheStoryPageWholeAndTakesNoClick)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    // Without the frame-rate counter: nothing on a waiting page moves but the wait sign.
    ASSERT_TRUE(process.Start({.words = {(folder / "tvqe").string(), "-window"}, .errors = StderrFile()}));
    const Window game = WaitForWindow();
    ASSERT_NE(game, 0u) << "the game ended before it showed a window";
    ASSERT_TRUE(ScreenShows(game, TitleShown)) << "no title menu; the screen is in " << evidence;

    // New Game, the opening movie skipped with a click, to the first page waiting.
    ASSERT_TRUE(ClickAt(game, kStartX, kStartY));
    auto lastClick = Clock::now();
    std::vector<bool> first;
    ASSERT_TRUE(ScreenShows(game, [&](const At& at) {
        const bool due = Clock::now() - lastClick > std::chrono::seconds(3);
        if (due && TitleShown(at)) {
            ClickAt(game, kStartX, kStartY);
            lastClick = Clock::now();
        } else if (due && process.HoldsOpen("tvop.mpg")) {
            ClickAt(game, 300, 462);
            lastClick = Clock::now();
        }
        first = Ink(at);
        return Waiting(at) && Count(first) > 100;
    })) << "no text waiting in the message window; the screen is in " << evidence;

    // The page as it stands, but for the wait sign's square (it blinks) and the game's cursor's
    // (the system's pointer takes its place while a box is up).
    const auto origin = ClientOrigin(game);
    ASSERT_TRUE(e2e::MovePointer(display, origin.first + 600, origin.second + 40));
    const ScreenArea waitSign{origin.first + 540, origin.second + 395, 44, 40};
    const ScreenArea cursor{origin.first + 590, origin.second + 30, 50, 50};
    std::optional<e2e::ScreenCapture> page;
    ASSERT_TRUE(Eventually([&] {
        page = e2e::CaptureScreen();
        const auto again = e2e::CaptureScreen();
        return page && again && ChangedOutside(*page, *again, origin, {waitSign, cursor}) == 0;
    })) << "the story page does not hold still";

    e2e::RequestClose(display, game);
    Window box = 0;
    ASSERT_TRUE(Eventually([&] {
        for (Window w : ViewableWindows(nullptr))
            if (w != game && !e2e::Named(display, w, "Splash"))
                box = w;
        return box != 0 || !process.Alive();
    })) << "no close question";
    ASSERT_NE(box, 0u) << "the game ended instead of asking";
    XWindowAttributes boxSize{};
    ASSERT_NE(XGetWindowAttributes(display, box, &boxSize), 0);
    const auto [boxX, boxY] = e2e::OnScreen(display, box);
    // The page around the box.
    const ScreenArea question{boxX, boxY, boxSize.width, boxSize.height};
    const auto around = [&](const e2e::ScreenCapture& now) { return ChangedOutside(*page, now, origin, {waitSign, cursor, question}); };
    for (int grab = 0; grab < 3; ++grab) {
        const auto now = e2e::CaptureScreen();
        ASSERT_TRUE(now);
        EXPECT_EQ(around(*now), 0) << "the page around the box changed; the screen is in " << e2e::SaveCapture(*now)
                                   << ", before the box in " << e2e::SaveCapture(*page);
    }

    // A window passes over the game beside the box, and goes.
    const int coverX = origin.first + 20, coverY = origin.second + 20;
    XSetWindowAttributes plain{};
    plain.override_redirect = True;
    plain.background_pixel = 0x20C040;
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), coverX, coverY, 200, 150, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &plain);
    XMapRaised(display, cover);
    XSync(display, False);
    ASSERT_TRUE(Eventually([&] {
        const auto now = e2e::CaptureScreen();
        return now && now->At(coverX + 100, coverY + 75) == 0x20C040;
    })) << "the passing window did not show";
    XDestroyWindow(display, cover);
    XSync(display, False);
    std::optional<e2e::ScreenCapture> after;
    EXPECT_TRUE(Eventually([&] {
        after = e2e::CaptureScreen();
        return after && around(*after) == 0;
    })) << "the game's picture under the passing window was not drawn again; the screen is in "
        << (after ? e2e::SaveCapture(*after).string() : "(no capture)");

    // A click on the story beside the box, then no to the question.
    ASSERT_TRUE(ClickAt(game, 300, 462));
    XSetInputFocus(display, box, RevertToParent, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(Xdo("key Escape"));
    ASSERT_TRUE(Eventually([&] {
        const std::vector<Window> windows = ViewableWindows(nullptr);
        return std::find(windows.begin(), windows.end(), box) == windows.end() || !process.Alive();
    })) << "the box did not go on Escape";
    ASSERT_TRUE(process.Alive()) << "no ended the game";
    // The page stays for seconds of frames; a click now turns it.
    const auto answered = Clock::now();
    bool kept = true;
    Eventually([&] {
        const auto now = e2e::CaptureScreen();
        if (now) {
            const auto [ox, oy] = ClientOrigin(game);
            kept = kept && Differences(first, Ink([&, ox = ox, oy = oy](int x, int y) { return now->At(ox + x, oy + y); })) < 100;
        }
        return !kept || Clock::now() - answered > std::chrono::seconds(3);
    });
    EXPECT_TRUE(kept) << "the click beside the box turned the page after the box";
    ASSERT_TRUE(ClickAt(game, 300, 462));
    EXPECT_TRUE(ScreenShows(game, [&](const At& at) { return Differences(first, Ink(at)) > 100; }))
        << "a click after the box did not turn the page; the screen is in " << evidence;
}

} // namespace
