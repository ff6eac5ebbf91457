// The game executable as a process of an end-to-end test: its copy of the built game folder, its
// start with the words, environment and output files the test chooses, its watching until it
// ends, and the waits and file reads that the tests check it with.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// Polls `done` every 50 ms until it holds or `limit` passes.
bool Eventually(const std::function<bool()>& done, std::chrono::steady_clock::duration limit);

// The whole file at `path`, empty when there is none.
std::string ReadText(const std::filesystem::path& path);

// Copies the built game folder `built` (its data, the executable and its box helper) into a fresh
// `folder`: the program folder is the executable's, so that the game's saves and settings stay out
// of the build. False when the game data could not be copied.
bool CopyGame(const std::filesystem::path& built, const std::filesystem::path& folder);

// How to start a program.
struct Launch {
    // The program (looked up on PATH when it names no folder) and its arguments.
    std::vector<std::string> words{};
    // The environment's entries ("NAME=value"); empty for the test's own.
    std::vector<std::string> environment{};
    // A file for stdout and stderr both, when one is given.
    std::filesystem::path output{};
    // A file for stderr alone, when one is given.
    std::filesystem::path errors{};
};

// Starts the program; its process id, -1 when it could not start.
pid_t Spawn(Launch launch);

// A started program that the test watches until it ends; killed by Kill (and on destruction)
// when it is still running.
class GameProcess {
public:
    GameProcess() = default;
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    ~GameProcess() { Kill(); }

    // Starts the program (a running one is killed first); false when it could not start.
    bool Start(Launch launch);
    // Whether it still runs; once it has ended, WaitStatus holds how it ended.
    bool Alive();
    // Whether it ended within `limit`.
    bool Ends(std::chrono::steady_clock::duration limit);
    // Ends it with SIGKILL unless it ended first, and waits for it.
    void Kill();
    // Whether it holds the file `name` open (any letter case).
    bool HoldsOpen(const std::string& name) const;

    pid_t Pid() const { return pid_; }
    int WaitStatus() const { return status_; }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

} // namespace e2e
