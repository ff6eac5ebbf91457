// The game executable on a virtual X server with a file it cannot use, as a player or a game's
// maker meets it, run from a copy of the built game folder: a script cut in half in the unpacked
// "Script_Pak" folder ends the story at New Game with a box narrower than the game's window and one
// line on stderr that name the file, its folder and what is wrong with it; a script or background
// pack cut in half is named as that pack with what is wrong with it, and a data pack of random
// bytes is told once, by its box; a system save of random bytes is told on stderr by its path and
// kept as "TVQESys.sav.bad", a second one beside it without replacing it; and in a folder the
// player may not write, each save the game fails to write is told with the system's reason. Run
// under Xvfb (no window manager); xdotool plays the player's clicks.
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/TitleScreen.h"
#include "tests/e2e/XwdCapture.h"

#include "base/packs/TXePack.h"
#include "platform/fs/FileSystem.h"
#include "scenario/records/TReadMesTable.h"
#include "scenario/records/TSystemState.h"
#include "scenario/saves/SystemSave.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include "tests/e2e/XWindows.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using e2e::ReadText;

// How long the game may take to end once a stop signal came.
constexpr auto kEndLimit = std::chrono::seconds(5);

// Polls `done` until it holds or `limit` passes; the game's steps here come within a minute.
bool Eventually(const std::function<bool()>& done, Clock::duration limit = std::chrono::seconds(60))
{
    return e2e::Eventually(done, limit);
}

// The lines of `text` that hold `word`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& word)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (const std::string line = text.substr(start, end - start); line.find(word) != std::string::npos)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A window's place on the X screen.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

class GameFaultEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display";
        e2e::IgnoreGoneWindows();
        folder = fs::temp_directory_path() / ("game-fault-e2e-" + std::to_string(getpid()));
        ASSERT_TRUE(e2e::CopyGame(XE_GAME_FOLDER, folder)) << "no game data in " << XE_GAME_FOLDER;
        ASSERT_TRUE(fs::exists(folder / "tvqe") && fs::exists(folder / "Script.pak")) << "no game in " << XE_GAME_FOLDER;
        // The game names its files by the program folder's path on disk.
        folder = fs::canonical(folder);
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
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }

    // Starts the game in a window, its stderr in a file beside its folder (GameStderr reads it),
    // as the user `asPlayer` names when given (setpriv's words).
    void Start(const std::vector<std::string>& asPlayer = {})
    {
        std::vector<std::string> words = asPlayer;
        words.push_back((folder / "tvqe").string());
        words.push_back("-window");
        ASSERT_TRUE(process.Start({.words = words, .errors = StderrFile()}));
    }

    fs::path StderrFile() const { return folder.string() + ".stderr"; }
    std::string GameStderr() const { return ReadText(StderrFile()); }

    // The game's window once it is viewable, 0 when the game ended first.
    Window WaitForWindow()
    {
        Window game = 0;
        Eventually([&] {
            const std::vector<Window> windows = e2e::ViewableWindows(display, e2e::kWindowTitle);
            game = windows.empty() ? 0 : windows.front();
            return game != 0 || !process.Alive();
        });
        return game;
    }

    // Whether the screen shows the title menu in the game's window.
    bool TitleOnScreen(Window game)
    {
        const std::optional<e2e::ScreenCapture> capture = e2e::CaptureScreen();
        const auto origin = e2e::OnScreen(display, game);
        return capture && e2e::TitleShown([&](int x, int y) { return capture->At(origin.first + x, origin.second + y); });
    }

    // Waits for the title menu in the game's window; false when the game ended first.
    bool WaitForTitle(Window& game)
    {
        game = WaitForWindow();
        return game != 0 && Eventually([&] { return TitleOnScreen(game) || !process.Alive(); }) && process.Alive();
    }

    // A viewable window beside the game's own and its start-up picture: a box; 0 when none shows.
    Window Box(Window game)
    {
        for (Window w : e2e::ViewableWindows(display, nullptr))
            if (w != game && !e2e::Named(display, w, "Splash"))
                return w;
        return 0;
    }

    Area Place(Window window)
    {
        XWindowAttributes a{};
        XGetWindowAttributes(display, window, &a);
        const auto [x, y] = e2e::OnScreen(display, window);
        return {x, y, a.width, a.height};
    }

    // Sends SIGTERM: the game ends within seconds with status 0, a box it shows abandoned.
    void StopAndExpectANormalEnd() { StopAndExpectStatus(0); }

    // Sends SIGTERM: the game ends within seconds with `status` (1 for a game that stopped on a
    // failure, whose box is abandoned).
    void StopAndExpectStatus(int status)
    {
        ASSERT_EQ(kill(process.Pid(), SIGTERM), 0);
        ASSERT_TRUE(process.Ends(kEndLimit)) << "still running after SIGTERM";
        EXPECT_TRUE(WIFEXITED(process.WaitStatus()) && WEXITSTATUS(process.WaitStatus()) == status)
            << "status " << process.WaitStatus();
    }

    // Clicks New Game while the title shows (again every few seconds: a click during its fade-in
    // is dropped) until `done` holds; false when the game ended or a minute passed first.
    bool NewGameUntil(Window game, const std::function<bool()>& done)
    {
        auto lastClick = Clock::now() - std::chrono::seconds(10);
        return Eventually([&] {
            if (done() || !process.Alive())
                return true;
            if (Clock::now() - lastClick > std::chrono::seconds(3) && TitleOnScreen(game)) {
                const auto [x, y] = e2e::OnScreen(display, game, e2e::kStartX, e2e::kStartY);
                e2e::ClickAt(display, x, y);
                lastClick = Clock::now();
            }
            return false;
        }) && done();
    }

    // The game's pack `name` cut in half; what is wrong with it, as the player is told.
    std::string PackCutInHalf(const std::string& name) const
    {
        const fs::path pack = folder / name;
        fs::resize_file(pack, fs::file_size(pack) / 2);
        TXePack probe(nullptr);
        EXPECT_FALSE(probe.OpenPack(FileSystem::FromNative(pack)));
        return "the pack \"" + name + "\" " + probe.LoadFault();
    }

    // The script pack unpacked into the folder "Script_Pak", as a game's maker keeps it while
    // working; the game reads the folder when there is no pack.
    void UnpackScripts() const
    {
        TXePack pack(nullptr);
        ASSERT_TRUE(pack.OpenPack(FileSystem::FromNative(folder / "Script.pak")));
        fs::create_directory(folder / "Script_Pak");
        char name[XePackFullNameSize];
        for (int i = 0; i < pack.GetFileNum(); ++i) {
            ASSERT_TRUE(pack.GetFileName(i, name));
            if (name[0] == '\0')
                continue;
            ASSERT_TRUE(pack.GetFile(FileSystem::FromNative(folder / "Script_Pak" / name).c_str(), name)) << name;
        }
        pack.ClosePack();
        fs::remove(folder / "Script.pak");
    }

    Display* display = nullptr;
    fs::path folder;
    e2e::GameProcess process;
};

// New Game on a script cut in half: the box says which scene cannot start, which file in which
// folder and what is wrong with it, in lines that keep it narrower than the game's window; stderr
// holds the same as one line; the game goes on until SIGTERM ends it.
TEST_F(GameFaultEndToEnd, AScriptCutInHalfIsNamedWithItsFolderAndItsFault)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    ASSERT_NO_FATAL_FAILURE(UnpackScripts());
    const fs::path script = folder / "Script_Pak" / "scr00001.dvo";
    ASSERT_TRUE(fs::exists(script));
    const std::uintmax_t half = fs::file_size(script) / 2;
    fs::resize_file(script, half);

    ASSERT_NO_FATAL_FAILURE(Start());
    Window game = 0;
    ASSERT_TRUE(WaitForTitle(game)) << "no title menu: " << GameStderr();
    Window box = 0;
    ASSERT_TRUE(NewGameUntil(game, [&] { return (box = Box(game)) != 0; })) << "no box: " << GameStderr();

    const Area window = Place(game);
    const Area shown = Place(box);
    EXPECT_LT(shown.width, window.width) << "the box's lines are broken to fit the game's window";
    EXPECT_GE(shown.x, window.x);
    EXPECT_LE(shown.x + shown.width, window.x + window.width);

    const std::vector<std::string> told = LinesWith(GameStderr(), "scr00001.dvo");
    ASSERT_EQ(told.size(), 1u) << GameStderr();
    const std::string said = "[Game Error] The scene \"GameStart\" cannot start: the script \"scr00001.dvo\" in \"Script_Pak\" "
                             "is damaged (";
    EXPECT_EQ(told[0].rfind(said, 0), 0u) << told[0];
    EXPECT_TRUE(told[0].ends_with(" runs past the end of the " + std::to_string(half) + "-byte file).")) << told[0];

    ASSERT_NO_FATAL_FAILURE(StopAndExpectANormalEnd());
}

// Packs cut in half, with no folder in their place, as a broken download leaves them: at New Game
// the script pack stops the game with a box, and the background pack lets the story play on
// without its pictures; each is named once, as that pack with what is wrong with it, and no folder
// the game looked in is blamed.
TEST_F(GameFaultEndToEnd, PacksCutInHalfAreNamedAsThosePacks)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const struct {
        std::string pack;
        bool stops;       // with a box, and status 1 at the end
        std::string said; // the line on stderr, before the pack's fault
    } cases[] = {
        {"Script.pak", true, "[Game Error] the game stopped: the scene table \"Scene.tbl\" cannot be read: "},
        {"EvBG.pak", false, "tvqe: the background \"bg001 (.bmp, .jpg, .png or .lzh)\" cannot be read: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pack);
        const std::string whole = ReadText(folder / c.pack);
        const std::string fault = PackCutInHalf(c.pack);
        ASSERT_NO_FATAL_FAILURE(Start());
        Window game = 0;
        ASSERT_TRUE(WaitForTitle(game)) << "no title menu: " << GameStderr();
        ASSERT_TRUE(NewGameUntil(game, [&] { return !LinesWith(GameStderr(), c.pack).empty(); }))
            << "nothing named " << c.pack << ": " << GameStderr();
        if (c.stops)
            EXPECT_TRUE(Eventually([&] { return Box(game) != 0; })) << "no box";
        else
            EXPECT_EQ(Box(game), 0u) << "a box";
        ASSERT_TRUE(process.Alive()) << "the game waits at its box or plays on";
        ASSERT_NO_FATAL_FAILURE(StopAndExpectStatus(c.stops ? 1 : 0));
        const std::string stem = c.pack.substr(0, c.pack.find('.'));
        EXPECT_EQ(LinesWith(GameStderr(), c.pack), std::vector<std::string>{c.said + fault});
        EXPECT_EQ(LinesWith(GameStderr(), stem + "_Pak"), std::vector<std::string>{});
        std::ofstream(folder / c.pack, std::ios::binary) << whole;
    }
}

// A data pack of random bytes, with no folder in its place: the game stops as it starts with a box
// that names the pack and what is wrong with it, and that is the only line about it on stderr.
TEST_F(GameFaultEndToEnd, ADamagedDataPackIsToldOnce)
{
    std::mt19937 random(11);
    std::string bytes(5000, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    std::ofstream(folder / "Game.pak", std::ios::binary) << bytes;

    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Eventually([&] { return !LinesWith(GameStderr(), "Game.pak").empty() || !process.Alive(); }))
        << GameStderr();
    ASSERT_TRUE(process.Alive()) << "the game waits at its box: " << GameStderr();
    ASSERT_NO_FATAL_FAILURE(StopAndExpectStatus(1));
    const std::vector<std::string> told = LinesWith(GameStderr(), "Game.pak");
    ASSERT_EQ(told.size(), 1u) << GameStderr();
    EXPECT_EQ(told[0].rfind("[Game Error] ", 0), 0u) << told[0];
    EXPECT_TRUE(told[0].ends_with(" could not be set up: the pack \"Game.pak\" is damaged (it does not begin with a pack's "
                                  "header)")) << told[0];
    EXPECT_EQ(LinesWith(GameStderr(), "Game_Pak"), std::vector<std::string>{});
}

// A system save of random bytes: stderr names it and the file it is kept as, both by their paths
// on disk, with what is wrong, as the game starts; the kept file holds the bytes, and the game's
// end writes a new system save it can read. A second one, from another build, is kept beside the
// first without replacing it, and the line names the file it is really kept as.
TEST_F(GameFaultEndToEnd, ADamagedSystemSaveIsToldByItsPathAndKept)
{
    std::mt19937 random(7);
    std::vector<std::string> saves;
    for (const char* kept : {"TVQESys.sav.bad", "TVQESys.sav.bad1"}) {
        SCOPED_TRACE(kept);
        std::string bytes(3000, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random() & 0xFF);
        saves.push_back(bytes);
        std::ofstream(folder / "TVQESys.sav", std::ios::binary) << bytes;

        ASSERT_NO_FATAL_FAILURE(Start());
        const std::string line = "tvqe: the system save \"" + (folder / "TVQESys.sav").string() +
                                 "\" cannot be read (it does not begin with a save's header), so its scores and read marks "
                                 "are not used; it is kept as \"" + (folder / kept).string() + "\"";
        ASSERT_TRUE(Eventually([&] { return !LinesWith(GameStderr(), "TVQESys.sav").empty() || !process.Alive(); }));
        EXPECT_EQ(LinesWith(GameStderr(), "TVQESys.sav"), std::vector<std::string>{line});
        EXPECT_EQ(ReadText(folder / kept), bytes);
        ASSERT_NE(WaitForWindow(), 0u) << "the game ended before it showed a window: " << GameStderr();

        ASSERT_NO_FATAL_FAILURE(StopAndExpectANormalEnd());
        auto system = std::make_unique<TSystemState>();
        TReadMesTable readMes;
        EXPECT_TRUE(LoadSystemData(FileSystem::FromNative(folder), *system, readMes)) << "the game's own save is written";
    }
    EXPECT_EQ(ReadText(folder / "TVQESys.sav.bad"), saves.front()) << "the first one set aside stays";
}

// A folder the player may not write (a system-wide install): the game plays, and at its end each
// save it cannot write is told with the system's reason; run as an unprivileged user when the test
// runs as root, who may write anywhere.
TEST_F(GameFaultEndToEnd, ASaveThatCannotBeWrittenIsToldWithTheSystemsReason)
{
    std::vector<std::string> asPlayer;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "running as root without setpriv to become an unprivileged user";
        asPlayer = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    }
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    ASSERT_NO_FATAL_FAILURE(Start(asPlayer));
    Window game = 0;
    ASSERT_TRUE(WaitForTitle(game)) << "no title menu: " << GameStderr();
    ASSERT_NO_FATAL_FAILURE(StopAndExpectANormalEnd());
    const std::string told = GameStderr();
    for (const std::string& what : {"system save \"" + (folder / "TVQESys.sav").string(), "settings \"" + (folder / "Tvqe.ini").string()})
        EXPECT_EQ(LinesWith(told, "tvqe: the " + what + "\" could not be written (Permission denied)").size(), 1u)
            << what << " in:\n" << told;
}

} // namespace
