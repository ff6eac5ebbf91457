// StopSignals: SIGTERM, SIGINT and SIGHUP turned into a call on an ordinary thread.
#include "platform/host/StopSignals.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

// The newest object's pipe write end, for the handler; -1 while no object lives.
std::atomic<int> signalPipe{-1};

// The byte a signal writes, and the one the destructor writes to end the watcher.
constexpr char kSignalled = 's';
constexpr char kStop = 'x';

void OnStopSignal(int)
{
    const int saved = errno;
    if (const int fd = signalPipe.load(); fd >= 0)
        [[maybe_unused]] const ssize_t ignored = ::write(fd, &kSignalled, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal))
{
    if (::pipe2(pipe_, O_CLOEXEC) != 0)
        return;
    previousPipe_ = signalPipe.exchange(pipe_[1]);
    watcher_ = std::thread([this, readEnd = pipe_[0]] { Watch(readEnd); });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &action, &previous_[i]);
}

StopSignals::~StopSignals()
{
    if (!watcher_.joinable())
        return;
    signalPipe = previousPipe_;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &previous_[i], nullptr);
    [[maybe_unused]] const ssize_t ignored = ::write(pipe_[1], &kStop, 1);
    watcher_.join();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void StopSignals::Watch(int readEnd)
{
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(readEnd, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || byte == kStop)
            return;
        onSignal_();
    }
}

} // namespace host
