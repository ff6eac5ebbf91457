/*
 * Each hand-off goes through one State shared by the sink and this object, under a single lock and
 * condition variable. A hand-off counts itself as begun and wakes anyone in WaitForHandOffs. While
 * held it then blocks until Release, then stores its picture and answers with the current `takes`.
 * Returns runs a call on its own thread and releases a hand-off it may be stuck behind.
 */
#include "support/HeldClipboard.h"

#include "platform/system/ClipboardSink.h"

#include <condition_variable>
#include <future>
#include <mutex>

namespace TestSupport {

struct HeldClipboard::State {
    bool takes = true;
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    bool held = false;
    std::size_t begun = 0;
    std::vector<std::vector<std::uint8_t>> pictures;

    bool HandOff(std::span<const std::uint8_t> png)
    {
        std::unique_lock guard(lock);
        ++begun;
        // Notifying before waiting lets WaitForHandOffs count a hand-off that is still held.
        changed.notify_all();
        changed.wait(guard, [this] { return !held; });
        pictures.emplace_back(png.begin(), png.end());
        return takes;
    }
};

HeldClipboard::HeldClipboard(bool takes) : state_(std::make_shared<State>())
{
    state_->takes = takes;
    // The lambda keeps its own copy of the shared pointer, so State stays alive for a hand-off
    // still running after destruction.
    SetClipboardSink([state = state_](std::span<const std::uint8_t> png) { return state->HandOff(png); });
}

HeldClipboard::~HeldClipboard()
{
    Release();
    SetClipboardSink({});
}

void HeldClipboard::SetTakes(bool takes)
{
    std::lock_guard guard(state_->lock);
    state_->takes = takes;
}

void HeldClipboard::Hold()
{
    std::lock_guard guard(state_->lock);
    state_->held = true;
}

void HeldClipboard::Release()
{
    {
        std::lock_guard guard(state_->lock);
        state_->held = false;
    }
    // notify_all, because the one condition variable wakes both held hand-offs and counters.
    state_->changed.notify_all();
}

bool HeldClipboard::WaitForHandOffs(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock guard(state_->lock);
    return state_->changed.wait_for(guard, limit, [&] { return state_->begun >= count; });
}

std::vector<std::vector<std::uint8_t>> HeldClipboard::Pictures() const
{
    std::lock_guard guard(state_->lock);
    return state_->pictures;
}

bool HeldClipboard::Returns(const std::function<void()>& call, std::chrono::milliseconds limit)
{
    auto done = std::async(std::launch::async, call);
    const bool returned = done.wait_for(limit) == std::future_status::ready;
    if (!returned)
        Release();
    // Blocks until the call ends, even after a time-out, and rethrows what it threw.
    done.get();
    return returned;
}

} // namespace TestSupport
