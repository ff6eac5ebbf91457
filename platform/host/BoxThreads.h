// BoxThreads: message boxes that a stop request abandons. Each box's blocking call runs on a thread
// of its own while its caller waits for the answer or for a stop.
//
// A box waits for the player, who may never answer: the session ends, a terminal's Ctrl+C comes.
// After Stop the waiting callers get their stop answer at once and every later box answers with it
// without being shown; an abandoned box stays up, its thread blocked, until the process ends.
//
// Threads: Ask from any thread (several may wait at once), Stop and the queries from any thread.
// lock_ guards the stop flag and each box's answer; box threads share them through shared_ptr, so
// an abandoned box may outlive its BoxThreads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace host {

class BoxThreads {
public:
    BoxThreads();

    // Runs `show` (a box; returns its answer) on a thread of its own and returns the answer, or
    // `stopAnswer` once Stop has been called, before or during the wait. Meanwhile `waiting` (when
    // set) runs on the caller's thread every `period`: the UI thread keeps its window presented.
    // A box thread that cannot start gives the stop answer.
    int Ask(std::function<int()> show, int stopAnswer, const std::function<void()>& waiting = {},
            std::chrono::milliseconds period = std::chrono::milliseconds(20));
    // Abandons every box that is waiting and every later one.
    void Stop();
    bool Stopped() const;
    // The box threads that have not ended, abandoned ones included.
    int Running() const;

private:
    struct Shared {
        std::mutex lock;
        std::condition_variable changed;
        bool stopped = false;
        int running = 0;
    };
    std::shared_ptr<Shared> shared_;
};

// The process's boxes: the window's message boxes are asked here and a stop signal stops them.
BoxThreads& ProcessBoxes();

} // namespace host
