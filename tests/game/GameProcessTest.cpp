// The built game as a process, headless (SDL's dummy drivers), from a copy of the sample game: the
// stop signals of a session's end, a Ctrl+C and a closed terminal end it without a question, with
// the saves written, and a start clears what an interrupted settings write left.
#include "platform/fs/FileSystem.h"
#include "scenario/records/TReadMesTable.h"
#include "scenario/records/TSystemState.h"
#include "scenario/saves/SystemSave.h"
#include "support/Tools.h"
#include "tests/game/SampleGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

    void Start()
    {
        // The game's lock goes into the test's folder, which goes with the test.
        std::vector<std::string> environment{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                             "XDG_RUNTIME_DIR=" + folder.Path().string()};
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::strncmp(*entry, "SDL_VIDEODRIVER=", 16) != 0 && std::strncmp(*entry, "SDL_AUDIODRIVER=", 16) != 0 &&
                std::strncmp(*entry, "XDG_RUNTIME_DIR=", 16) != 0)
                environment.emplace_back(*entry);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = (folder.Path() / "tvqe").string();
        char* argv[] = {program.data(), nullptr};
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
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
    }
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
