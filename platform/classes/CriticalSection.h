// TCriticalSection: the class library's re-entrant lock (a thread that holds it may take it again).
#pragma once

#include <mutex>

// Acquire/Release in the class library's names; lock/unlock so that std::lock_guard and
// std::unique_lock hold it for a scope. Any thread; a thread gives back one level per Release.
// Each thread counts its holds on all of them: code that must never run with one held (a call
// that may stop its thread for good, as a lost X server does) asks HeldByThisThread.
class TCriticalSection {
public:
    void Acquire()
    {
        mutex_.lock();
        ++held_;
    }
    void Release()
    {
        --held_;
        mutex_.unlock();
    }
    bool TryEnter()
    {
        if (!mutex_.try_lock())
            return false;
        ++held_;
        return true;
    }

    void lock() { Acquire(); }
    void unlock() { Release(); }
    bool try_lock() { return TryEnter(); }

    // The levels the calling thread holds, over every critical section.
    static int HeldByThisThread() { return held_; }

private:
    std::recursive_mutex mutex_;
    static inline thread_local int held_ = 0;
};
