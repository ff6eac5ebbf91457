// The built game as a process, headless (SDL's dummy drivers), from a copy of the sample game: the
// stop signals of a session's end, a Ctrl+C and a closed terminal end it without a question, with
// the saves written, and a start clears what an interrupted settings write left; a machine without
// a font for the game's text or without a sound device is told so at start.
#include "platform/fs/FileSystem.h"
#include "scenario/records/TReadMesTable.h"
#include "scenario/records/TSystemState.h"
#include "scenario/saves/SystemSave.h"
#include "support/Tools.h"
#include "tests/game/SampleGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a stop signal may take to end the game, saves included.
constexpr auto kStopLimit = std::chrono::seconds(5);
// How long the game may take to start its logic thread on a busy machine (both runs stay within
// the test's time-out).
constexpr auto kStartLimit = std::chrono::seconds(25);

class GameProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GameTest::CopySampleGame(folder.Path()));
        fs::copy_file(fs::path(XE_GAME_PROGRAM), folder.Path() / "tvqe");
    }

    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    AnsiString GameName() const { return FileSystem::FromNative(folder.Path()) + "\\"; }

    // Starts the game with its stderr in the file Stderr reads; `settings` ("NAME=value") replace
    // the test's own and the inherited variables of those names.
    void Start(const std::vector<std::string>& settings = {})
    {
        // The game's lock goes into the test's folder, which goes with the test.
        std::vector<std::string> environment{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                             "XDG_RUNTIME_DIR=" + folder.Path().string()};
        const auto name = [](std::string_view entry) { return entry.substr(0, entry.find('=') + 1); };
        for (const std::string& setting : settings) {
            std::erase_if(environment, [&](const std::string& entry) { return name(entry) == name(setting); });
            environment.push_back(setting);
        }
        const std::size_t own = environment.size();
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::none_of(environment.begin(), environment.begin() + static_cast<std::ptrdiff_t>(own),
                             [&](const std::string& set) { return name(set) == name(*entry); }))
                environment.emplace_back(*entry);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = (folder.Path() / "tvqe").string();
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, StderrPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
    }

    fs::path StderrPath() const { return folder.Path() / "stderr.txt"; }
    // What the game wrote on stderr so far.
    std::string Stderr() const
    {
        std::ifstream in(StderrPath());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The exit status once the game has ended within `limit`; nullopt while it still runs.
    std::optional<int> WaitForExit(std::chrono::seconds limit)
    {
        const auto deadline = Clock::now() + limit;
        for (;;) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            if (Clock::now() > deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    const TestSupport::TempFolder folder;
    pid_t pid = -1;
};

ino_t Inode(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Waits until a file in the watched folder whose name `matches` is opened; false after `limit`.
bool WaitForOpen(int watch, const std::function<bool(std::string_view)>& matches, std::chrono::seconds limit)
{
    const auto deadline = Clock::now() + limit;
    alignas(inotify_event) char buffer[4096];
    while (Clock::now() < deadline) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        const ssize_t n = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && matches(event->name))
                return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

TEST_F(GameProcess, StopSignalsEndTheGameWithItsSavesWritten)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        // A system save of the test's making: the game reads it once its logic thread runs, which
        // tells the test that the game is under way.
        const fs::path save = folder.Path() / SystemSaveName;
        ASSERT_TRUE(SaveSystemData(GameName(), TSystemState(), TReadMesTable()));
        // What a settings write cut short by a killed copy leaves behind.
        const fs::path leftOver = folder.Path() / "Tvqe.ini.k1LLed";
        std::ofstream(leftOver) << "[Game]\r\n";
        const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, folder.Path().c_str(), IN_OPEN), 0);
        Start();
        const bool running =
            WaitForOpen(watch, [](std::string_view name) { return name == SystemSaveName; }, kStartLimit);
        close(watch);
        ASSERT_TRUE(running) << "the game never read its system save";
        const ino_t before = Inode(save);

        ASSERT_EQ(kill(pid, signal), 0);
        const std::optional<int> status = WaitForExit(kStopLimit);
        ASSERT_TRUE(status.has_value()) << "still running after the stop signal";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
        EXPECT_NE(Inode(save), before) << "the system save was not written again";
        TSystemState system;
        TReadMesTable readMes;
        EXPECT_TRUE(LoadSystemData(GameName(), system, readMes));
        EXPECT_TRUE(fs::exists(folder.Path() / "Tvqe.ini")) << "the settings were not written";
        EXPECT_FALSE(fs::exists(leftOver)) << "a stale temporary of the settings stays";
        const std::string told = Stderr();
        EXPECT_EQ(told.find("fonts-wqy-zenhei"), std::string::npos) << told;
        EXPECT_EQ(told.find("no sound device"), std::string::npos) << "the dummy driver was chosen: " << told;
    }
}

// Without a font for its text (fontconfig finds no faces at all) and without a sound device (SDL
// has no driver by the name asked for), the game tells each once at start, the font also in a
// box, naming what to install; it still runs, and ends normally.
TEST_F(GameProcess, NoFontAndNoSoundDeviceAreToldAtStart)
{
    const fs::path config = folder.Path() / "no-fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    ASSERT_TRUE(SaveSystemData(GameName(), TSystemState(), TReadMesTable()));
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder.Path().c_str(), IN_OPEN), 0);
    Start({"FONTCONFIG_FILE=" + config.string(), "SDL_AUDIODRIVER=no-such-driver"});
    const bool running = WaitForOpen(watch, [](std::string_view name) { return name == SystemSaveName; }, kStartLimit);
    close(watch);
    ASSERT_TRUE(running) << "the game never read its system save: " << Stderr();
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const std::optional<int> status = WaitForExit(kStopLimit);
    ASSERT_TRUE(status.has_value()) << "still running after the stop signal";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;

    const std::string told = Stderr();
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = told.find(text); at != std::string::npos; at = told.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("[Game Error] No font that shows the game's text is installed"), 1u) << told;
    EXPECT_EQ(count("Install the package fonts-wqy-zenhei"), 1u) << told;
    EXPECT_EQ(count("tvqe: no sound device could be opened ("), 1u) << told;
    EXPECT_NE(told.find("no-such-driver"), std::string::npos) << "SDL's reason: " << told;
    EXPECT_EQ(count("the game plays silent"), 1u) << told;
}

// A stop signal that comes while the game starts, once it has taken its single-instance lock and
// before its loop runs, ends it as well: with status 0, not by the signal.
TEST_F(GameProcess, AStopSignalDuringTheStartEndsTheGame)
{
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // The lock file lies in the game's runtime folder, the test's folder.
    ASSERT_GE(inotify_add_watch(watch, folder.Path().c_str(), IN_OPEN), 0);
    Start();
    const bool locked = WaitForOpen(watch, [](std::string_view name) { return name.ends_with(".lock"); }, kStartLimit);
    close(watch);
    ASSERT_TRUE(locked) << "the game never took its lock";

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const std::optional<int> status = WaitForExit(kStartLimit);
    ASSERT_TRUE(status.has_value()) << "still running after the stop signal";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
}

} // namespace
