// StopSignals: SIGTERM and SIGINT turned into a call on an ordinary thread, for as long as the
// object lives.
//
// The handler only writes a byte to a pipe (all a signal handler may safely do); a watcher thread
// reads it and calls `onSignal` once per signal. The handlers the process had before are put back
// when the object is destroyed. One object at a time per process.
//
// Threads: construct and destroy on one thread; `onSignal` runs on the watcher thread.
#pragma once

#include <csignal>
#include <functional>
#include <thread>

namespace host {

class StopSignals {
public:
    explicit StopSignals(std::function<void()> onSignal);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void Watch(int readEnd);

    std::function<void()> onSignal_;
    int pipe_[2] = {-1, -1};
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};
    std::thread watcher_;
};

} // namespace host
