// BoxProcess: a message box shown by a process of its own, the helper program tvqe-box.
#include "platform/host/BoxProcess.h"

#include "platform/system/FileDescriptor.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace host {

namespace {

// The helper's name beside the game's executable, and the descriptors it finds its request on and
// writes its answer to.
constexpr const char* kHelperName = "tvqe-box";
constexpr int kRequestFd = 3;
constexpr int kAnswerFd = 4;
// Where the pipes' ends are copied before they become 3 and 4, so that neither is overwritten by
// the other's move when one of them is already 3 or 4.
constexpr int kAboveTheChildsDescriptors = 5;

std::filesystem::path HelperPath()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path() / kHelperName;
}

// The helper, its request pipe's read end as descriptor 3 and its answer pipe's write end as
// descriptor 4; -1 when it could not start. It starts with no signal blocked (the calling thread's
// mask is not its business) and in a process group of its own, so that a terminal's Ctrl+C or
// hang-up reaches the game alone, which gives its boxes up as it stops.
pid_t StartHelper(int requestRead, int answerWrite)
{
    const std::filesystem::path program = HelperPath();
    FileDescriptor request(fcntl(requestRead, F_DUPFD_CLOEXEC, kAboveTheChildsDescriptors));
    FileDescriptor answer(fcntl(answerWrite, F_DUPFD_CLOEXEC, kAboveTheChildsDescriptors));
    if (program.empty() || request.Get() < 0 || answer.Get() < 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, request.Get(), kRequestFd);
    posix_spawn_file_actions_adddup2(&actions, answer.Get(), kAnswerFd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    std::string name = kHelperName;
    char* argv[] = {name.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Writes the request; a helper that ended early must not end the game through SIGPIPE, so the
// signal is held back for the write and the one it raised is taken off this thread.
bool Send(int fd, const BoxRequest& request)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    const bool sent = WriteAll(fd, EncodeBoxRequest(request));
    const timespec now{};
    while (sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return sent;
}

} // namespace

int ShowInBoxProcess(const BoxRequest& request)
{
    int requestPipe[2];
    int answerPipe[2];
    if (::pipe2(requestPipe, O_CLOEXEC) != 0)
        return 0;
    FileDescriptor requestRead(requestPipe[0]);
    FileDescriptor requestWrite(requestPipe[1]);
    if (::pipe2(answerPipe, O_CLOEXEC) != 0)
        return 0;
    FileDescriptor answerRead(answerPipe[0]);
    FileDescriptor answerWrite(answerPipe[1]);
    const pid_t pid = StartHelper(requestRead.Get(), answerWrite.Get());
    if (pid < 0)
        return 0;
    requestRead.Reset();
    answerWrite.Reset();
    const std::optional<BoxAnswer> answer =
        Send(requestWrite.Get(), request) ? ReadBoxAnswer(answerRead.Get()) : std::nullopt;
    requestWrite.Reset();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return answer && answer->shown ? answer->button : 0;
}

} // namespace host
