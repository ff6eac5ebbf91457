// BoxThreads: message boxes that a stop request abandons.
#include "platform/host/BoxThreads.h"

#include <optional>
#include <system_error>
#include <thread>

namespace host {

// Each box thread holds its own copy of `shared_`, so these flags outlive the object for as long
// as an abandoned box still runs.
BoxThreads::BoxThreads() : shared_(std::make_shared<Shared>()) {}

int BoxThreads::Ask(std::function<int()> show, int stopAnswer, const std::function<void()>& waiting,
                    std::chrono::milliseconds period)
{
    // The box's answer, shared with its thread, which may outlive this call.
    auto answer = std::make_shared<std::optional<int>>();
    // The lock is held from before the box thread starts until the first wait, so that thread
    // cannot reach its decrement until `running` has been raised here.
    std::unique_lock lock(shared_->lock);
    if (shared_->stopped)
        return stopAnswer;
    try {
        std::thread([shared = shared_, answer, show = std::move(show)] {
            const int given = show();
            const std::lock_guard guard(shared->lock);
            *answer = given;
            --shared->running;
            shared->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return stopAnswer;
    }
    ++shared_->running;
    // Checked under the lock. When a stop and an answer both arrive, the stop wins at the return.
    const auto done = [&] { return answer->has_value() || shared_->stopped; };
    while (!done()) {
        if (!waiting) {
            shared_->changed.wait(lock, done);
            break;
        }
        // The lock is released while `waiting` runs, so box threads and Stop are not held up by
        // it.
        if (!shared_->changed.wait_for(lock, period, done)) {
            lock.unlock();
            waiting();
            lock.lock();
        }
    }
    // The answer is dereferenced only when no stop came, and then `done` has proved it is set.
    return shared_->stopped ? stopAnswer : **answer;
}

void BoxThreads::Stop()
{
    const std::lock_guard guard(shared_->lock);
    shared_->stopped = true;
    shared_->changed.notify_all();
}

bool BoxThreads::Stopped() const
{
    const std::lock_guard guard(shared_->lock);
    return shared_->stopped;
}

int BoxThreads::Running() const
{
    const std::lock_guard guard(shared_->lock);
    return shared_->running;
}

BoxThreads& ProcessBoxes()
{
    // Made on the first call, then shared by every later caller.
    static BoxThreads boxes;
    return boxes;
}

} // namespace host
