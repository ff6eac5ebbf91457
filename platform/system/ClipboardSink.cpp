// The clipboard sink: a PNG picture piped to the desktop's clipboard tool, which is given a limit.
#include "platform/system/ClipboardSink.h"

#include "platform/system/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::mutex sinkMutex;
ClipboardSink customSink;

// The tool's command line for the desktop in use; empty without one.
std::vector<std::string> ClipboardCommand()
{
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland != nullptr && *wayland != '\0')
        return {"wl-copy", "--type", "image/png"};
    if (const char* x = std::getenv("DISPLAY"); x != nullptr && *x != '\0')
        return {"xclip", "-selection", "clipboard", "-t", "image/png", "-i"};
    return {};
}

// The milliseconds left until `deadline`, for poll; 0 once it has passed.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// Sends everything to the tool's input, a non-blocking socket (rather than a pipe, so that a tool
// that ends early gives an error instead of SIGPIPE), until the deadline; false when the tool
// stopped reading or the deadline passed first.
bool SendAll(int fd, std::span<const std::uint8_t> data, Clock::time_point deadline)
{
    while (!data.empty()) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0)
            return false;
        pollfd ready{fd, POLLOUT, 0};
        const int polled = poll(&ready, 1, left);
        if (polled < 0 && errno != EINTR)
            return false;
        if (polled <= 0)
            continue;
        const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            return false;
        data = data.subspan(static_cast<std::size_t>(sent));
    }
    return true;
}

// Starts the tool in a process group of its own, its input the socket `input`, its output
// discarded; its process id, or -1 when it could not start.
pid_t SpawnTool(std::vector<std::string> command, int input)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

} // namespace

// The tool of one call: started in a process group of its own and noted in the closer from its
// start until it is reaped, so that the closer can end it from another thread. The calling thread
// alone reaps it.
class ClipboardTool {
public:
    explicit ClipboardTool(ClipboardCloser& closer) : closer_(closer) {}
    ClipboardTool(const ClipboardTool&) = delete;
    ClipboardTool& operator=(const ClipboardTool&) = delete;

    // Starts the tool, its input the socket `input`; false when it could not start or the closer
    // is closed.
    bool Start(std::vector<std::string> command, int input)
    {
        const std::lock_guard guard(closer_.lock_);
        if (closer_.closed_)
            return false;
        pid_ = SpawnTool(std::move(command), input);
        closer_.tool_ = pid_;
        return pid_ > 0;
    }

    // Waits until the tool ends or the deadline passes: its wait status once it has ended (and is
    // reaped), nullopt while it still runs. A process descriptor tells the end without polling;
    // where the kernel gives none, the end is looked for every few milliseconds.
    std::optional<int> WaitForEnd(Clock::time_point deadline)
    {
        // Through syscall: the C library's declaration lacks C linkage in some versions.
        const FileDescriptor ended(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
        for (;;) {
            if (const std::optional<int> status = Reap())
                return status;
            const int left = MillisecondsLeft(deadline);
            if (left == 0)
                return std::nullopt;
            if (ended.Get() >= 0) {
                pollfd ready{ended.Get(), POLLIN, 0};
                poll(&ready, 1, left);
            } else {
                std::this_thread::sleep_for(std::min(std::chrono::milliseconds(5), std::chrono::milliseconds(left)));
            }
        }
    }

    // Kills the tool with all it started, its process group, and reaps it.
    void End()
    {
        {
            const std::lock_guard guard(closer_.lock_);
            closer_.tool_ = -1;
        }
        // Not reaped yet, so the id is still the tool's.
        kill(-pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

private:
    // The tool's wait status when it has ended, reaping it; under the closer's lock, so that the
    // closer never signals an id reaped and perhaps given to another process.
    std::optional<int> Reap()
    {
        const std::lock_guard guard(closer_.lock_);
        int status = 0;
        const pid_t waited = waitpid(pid_, &status, WNOHANG);
        if (waited != pid_ && !(waited < 0 && errno == ECHILD))
            return std::nullopt;
        if (waited < 0)
            status = 0; // reaped already (SIGCHLD ignored): it ended, and how is not known
        closer_.tool_ = -1;
        pid_ = -1;
        return status;
    }

    ClipboardCloser& closer_;
    pid_t pid_ = -1;
};

namespace {

ClipboardCopy PipeToTool(std::span<const std::uint8_t> png, std::chrono::milliseconds limit, ClipboardCloser& closer)
{
    const Clock::time_point deadline = Clock::now() + limit;
    std::vector<std::string> command = ClipboardCommand();
    if (command.empty())
        return ClipboardCopy::Refused;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return ClipboardCopy::Refused;
    FileDescriptor ours(fds[0]);
    FileDescriptor theirs(fds[1]);
    // Only our end waits no longer than the deadline; the tool reads its end as usual.
    fcntl(ours.Get(), F_SETFL, fcntl(ours.Get(), F_GETFL) | O_NONBLOCK);
    ClipboardTool tool(closer);
    const bool started = tool.Start(std::move(command), theirs.Get());
    theirs.Reset();
    // A tool that the closer ended stops reading and ends: the calls below return at once.
    const auto failed = [&closer](ClipboardCopy otherwise) {
        return closer.Closed() ? ClipboardCopy::Closed : otherwise;
    };
    if (!started)
        return failed(ClipboardCopy::Refused);
    const bool sent = SendAll(ours.Get(), png, deadline);
    shutdown(ours.Get(), SHUT_WR);
    ours.Reset();
    // Both tools leave a child behind to serve the clipboard and end once they have read it all.
    const std::optional<int> status = tool.WaitForEnd(deadline);
    if (!status) {
        tool.End();
        return failed(ClipboardCopy::TimedOut);
    }
    if (sent && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        return ClipboardCopy::Taken;
    return failed(ClipboardCopy::Refused);
}

} // namespace

void ClipboardCloser::Close()
{
    const std::lock_guard guard(lock_);
    closed_ = true;
    // The call reaps its tool and answers Closed.
    if (tool_ > 0)
        kill(-tool_, SIGKILL);
}

bool ClipboardCloser::Closed() const
{
    const std::lock_guard guard(lock_);
    return closed_;
}

ClipboardCopy CopyPngToClipboard(std::span<const std::uint8_t> png, std::chrono::milliseconds limit,
                                 ClipboardCloser* closer)
{
    if (closer != nullptr && closer->Closed())
        return ClipboardCopy::Closed;
    ClipboardSink sink;
    {
        std::lock_guard lock(sinkMutex);
        sink = customSink;
    }
    if (!sink) {
        ClipboardCloser unclosed; // nobody else ends this call's tool
        return PipeToTool(png, limit, closer != nullptr ? *closer : unclosed);
    }
    return sink(png) ? ClipboardCopy::Taken : ClipboardCopy::Refused;
}

void SetClipboardSink(ClipboardSink sink)
{
    std::lock_guard lock(sinkMutex);
    customSink = std::move(sink);
}
