// The game executable as a process of an end-to-end test.
#include "tests/e2e/GameProcess.h"

#include "tools/samplegen/SampleGenerator.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

bool Eventually(const std::function<bool()>& done, std::chrono::steady_clock::duration limit)
{
    // The deadline is fixed once, and `done` runs again after each 50 ms sleep before the deadline
    // is checked. For example, with a 120 ms limit, `done` is tried at about 0, 50, 100 and 150
    // ms, and false comes only after the 150 ms try fails.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string ReadText(const fs::path& path)
{
    // A missing or unreadable file leaves the stream unopened, so the iterator range is empty and
    // the result is "".
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool CopyGame(const fs::path& built, const fs::path& folder)
{
    // Clearing the folder first keeps files from an earlier run out of the copy; copy_file throws,
    // not returns false, when an executable is missing.
    fs::remove_all(folder);
    if (!samplegen::CopyGameData(built, folder))
        return false;
    fs::copy_file(built / "tvqe", folder / "tvqe");
    fs::copy_file(built / "tvqe-box", folder / "tvqe-box");
    return true;
}

namespace {

// The pointers to each string's characters, ending with a null pointer, as exec takes them.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    // The pointers aim into the strings' own buffers, so `strings` must outlive them and stay
    // unresized until exec.
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

pid_t Spawn(Launch launch)
{
    std::vector<char*> argv = Pointers(launch.words);
    std::vector<char*> envp = Pointers(launch.environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!launch.output.empty()) {
        // The file is opened as stdout and then duplicated onto stderr, so both write at one
        // shared offset; a later `errors` open replaces that stderr, since file actions run in
        // order.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, launch.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    if (!launch.errors.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, launch.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    pid_t pid = -1;
    // posix_spawnp looks argv[0] up on PATH when it holds no slash; an empty `environment` hands
    // the child the test's own `environ`.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(),
                                launch.environment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

bool GameProcess::Start(Launch launch)
{
    // Killing and reaping an earlier child first leaves no zombie, and the resets stop its status
    // from showing through.
    Kill();
    exited_ = false;
    status_ = 0;
    pid_ = Spawn(std::move(launch));
    return pid_ > 0;
}

bool GameProcess::Alive()
{
    if (exited_ || pid_ <= 0)
        return false;
    int s = 0;
    // WNOHANG returns 0 while the child runs; only a return of pid_ records how it ended.
    if (waitpid(pid_, &s, WNOHANG) == pid_) {
        exited_ = true;
        status_ = s;
    }
    return !exited_;
}

bool GameProcess::Ends(std::chrono::steady_clock::duration limit)
{
    return Eventually([this] { return !Alive(); }, limit);
}

void GameProcess::Kill()
{
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

bool GameProcess::HoldsOpen(const std::string& name) const
{
    std::error_code error;
    for (const auto& fd : fs::directory_iterator(fs::path("/proc") / std::to_string(pid_) / "fd", error)) {
        std::string target = fs::read_symlink(fd.path(), error).filename().string();
        // Only the link's target is lowercased, so `name` matches only when given in lowercase.
        std::transform(target.begin(), target.end(), target.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!error && target == name)
            return true;
    }
    return false;
}

} // namespace e2e
