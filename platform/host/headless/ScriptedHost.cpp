// The scripted host: a headless window whose events a test queues and whose loop a test steps.
#include "platform/host/headless/ScriptedHost.h"

namespace host {

ScriptedHost::ScriptedHost(std::unique_ptr<video::VideoWindow> window) : window_(std::move(window)) {}

ScriptedHost::~ScriptedHost()
{
    // Waits for the loss-end thread first, because its EndAfterDisplayLoss takes `lock_` and
    // signals `arrived_`.
    JoinDisplayLossEnd();
}

void ScriptedHost::ShowSplash(video::Size size, std::span<const std::uint32_t> /*pixels*/)
{
    splashSize_ = size;
    splashShown_ = true;
}

void ScriptedHost::Queue(const WindowEvent& event)
{
    {
        const std::lock_guard guard(lock_);
        events_.push_back(event);
    }
    arrived_.notify_all();
}

void ScriptedHost::PumpEvents(bool wait)
{
    std::deque<WindowEvent> events;
    {
        std::unique_lock guard(lock_);
        // Clearing `woken_` means one Wake frees one wait. For example, a Post's Wake ends the
        // next waiting turn at once, and the turn after that waits again.
        if (wait)
            arrived_.wait(guard, [&] { return woken_ || !events_.empty(); });
        woken_ = false;
        // Events are taken out under the lock and delivered without it, so a listener may Queue
        // more; those wait for the next turn.
        events.swap(events_);
    }
    for (const WindowEvent& event : events)
        Deliver(event);
    window_->ShowPending();
}

void ScriptedHost::Wake()
{
    {
        const std::lock_guard guard(lock_);
        woken_ = true;
    }
    arrived_.notify_all();
}

void ScriptedHost::EndAfterDisplayLoss()
{
    {
        const std::lock_guard guard(lock_);
        lossEnded_ = true;
    }
    arrived_.notify_all();
}

bool ScriptedHost::WaitForDisplayLossEnd(std::chrono::milliseconds limit)
{
    std::unique_lock guard(lock_);
    // True at once when the end came before the call; false after `limit` without it.
    return arrived_.wait_for(guard, limit, [this] { return lossEnded_; });
}

} // namespace host
