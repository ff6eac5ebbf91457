// StopSignals: SIGTERM, SIGINT and SIGHUP turned into a call on an ordinary thread, for as long as
// the object lives.
//
// The handler only writes a byte to a pipe (all a signal handler may safely do); a watcher thread
// reads it and calls `onSignal` once per signal. Objects nest: the newest one takes the signals,
// and when it is destroyed the handlers and the object the process had before it take them again
// (the game keeps one from its start, the host's loop one while it runs).
//
// Threads: construct and destroy on one thread, newest first; `onSignal` runs on the watcher thread.
#pragma once

#include <array>
#include <csignal>
#include <functional>
#include <thread>

namespace host {

class StopSignals {
public:
    // The signals that ask the game to stop: a session's end, Ctrl+C, a terminal's hang-up.
    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

    explicit StopSignals(std::function<void()> onSignal);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void Watch(int readEnd);

    std::function<void()> onSignal_;
    int pipe_[2] = {-1, -1};
    int previousPipe_ = -1; // the write end of the object this one nests in
    std::array<struct sigaction, kSignals.size()> previous_{};
    std::thread watcher_;
};

} // namespace host
