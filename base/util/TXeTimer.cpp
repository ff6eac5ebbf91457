// TXeTimer: a component that calls its OnTimer event periodically on a timer of the timer service.
#include "base/util/TXeTimer.h"

#include "platform/classes/Application.h"
#include "platform/classes/Exception.h"
#include "platform/codepage/CodePage.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <system_error>

namespace {

// "ﾏﾙﾁﾒﾃﾞｨｱﾀｲﾏｰを取得できません" (the multimedia timer cannot be obtained), in Shift_JIS.
const char kNoTimer[] = "\xcf\xd9\xc1\xd2\xc3\xde\xa8\xb1\xc0\xb2\xcf\xb0\x82\xf0\x8e\xe6"
                        "\x93\xbe\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";

// The coarsest resolution asked for, in ms; SetInterval asks for the interval itself when it is
// shorter.
constexpr unsigned kMaxResolution = 100;

// The wanted resolution held to the back end's period caps; for example, caps of 1..10 turn a
// wanted 100 into 10.
unsigned Resolution(const timer::BackEnd& timers, unsigned wanted)
{
    const timer::Caps caps = timers.PeriodCaps();
    return std::clamp(wanted, caps.periodMin, caps.periodMax);
}

} // namespace

// A null back end falls back to the default one, and the resolution starts from 100 held to the
// caps before any interval is set.
TXeTimer::TXeTimer(TComponent* owner, std::shared_ptr<timer::BackEnd> timers)
    : TComponent(owner), timers_(timers ? std::move(timers) : timer::DefaultBackEnd()),
      resolution_(Resolution(*timers_, kMaxResolution))
{
}

// Under the lock it stops the running timer and gathers every parked one, and it sets destroying_
// so that an UpdateTimer running meanwhile starts no new timer.
TXeTimer::~TXeTimer()
{
    std::vector<std::unique_ptr<timer::Timer>> finished;
    {
        const std::lock_guard lock(control_);
        enabled_ = false;
        destroying_ = true;
        if (running_) {
            running_->Stop();
            finished.push_back(std::move(running_));
        }
        std::move(stopped_.begin(), stopped_.end(), std::back_inserter(finished));
        stopped_.clear();
    }
    // `finished` joins its threads here, outside the lock.
}

bool TXeTimer::GetEnabled() const
{
    const std::lock_guard lock(control_);
    return enabled_;
}

// Only a real change restarts the timer, and UpdateTimer is called after the lock is released
// because it takes the lock itself.
void TXeTimer::SetEnabled(bool enabled)
{
    {
        const std::lock_guard lock(control_);
        if (enabled == enabled_)
            return;
        enabled_ = enabled;
    }
    UpdateTimer();
}

unsigned TXeTimer::GetInterval() const
{
    const std::lock_guard lock(control_);
    return interval_;
}

void TXeTimer::SetInterval(unsigned ms)
{
    {
        const std::lock_guard lock(control_);
        if (ms == interval_)
            return;
        interval_ = ms;
        // For example, a 16 ms interval asks for a resolution of 16 and a 500 ms interval asks for
        // 100, each then held to the caps.
        resolution_ = Resolution(*timers_, std::min(ms, kMaxResolution));
    }
    UpdateTimer();
}

TNotifyEvent TXeTimer::GetOnTimer() const
{
    const std::lock_guard lock(control_);
    return onTimer_;
}

void TXeTimer::SetOnTimer(TNotifyEvent event)
{
    {
        const std::lock_guard lock(control_);
        onTimer_ = std::move(event);
    }
    // Unlike the other setters, this one restarts the timer even when the same event is set again.
    UpdateTimer();
}

unsigned TXeTimer::GetResolution() const
{
    const std::lock_guard lock(control_);
    return resolution_;
}

// Each change restarts the timer: the running one is stopped and parked in stopped_, so a timer
// whose own OnTimer made this call is never joined from its own thread.
void TXeTimer::UpdateTimer()
{
    std::vector<std::unique_ptr<timer::Timer>> finished;
    {
        const std::lock_guard lock(control_);
        if (running_) {
            running_->Stop();
            stopped_.push_back(std::move(running_));
        }
        // Every stopped timer but the one whose OnTimer is calling this can be joined now.
        for (auto& stopped : stopped_)
            if (!stopped->OnTimerThread())
                finished.push_back(std::move(stopped));
        // Drops the slots whose timers were moved into finished.
        std::erase(stopped_, nullptr);
        // A new timer starts only when the component is enabled, has a non-zero interval and is
        // not being destroyed; each tick passes on how many ticks it missed.
        if (interval_ != 0 && enabled_ && !destroying_) {
            try {
                running_ = timers_->Start(std::chrono::milliseconds(interval_), [this](unsigned missed) { Tick(missed); });
            } catch (const std::system_error&) {
                // When the start fails, this exception is raised and running_ stays empty.
                throw EOutOfResources(kNoTimer, CodePage::ShiftJis);
            }
        }
    }
    // `finished` joins its threads here, outside the lock their OnTimer may be waiting for.
}

// Adds to Count by compare-exchange and saturates at INT_MAX so the count never wraps; for
// example, INT_MAX-1 plus 5 gives INT_MAX.
void TXeTimer::AddCount(unsigned ticks)
{
    int count = Count.load();
    while (!Count.compare_exchange_weak(count, static_cast<int>(std::min<long long>(static_cast<long long>(count) + ticks, INT_MAX)))) {
    }
}

void TXeTimer::CountInc() { AddCount(1); }

// Takes one from Count but never goes below 0; at 0 the count is left as it is.
void TXeTimer::CountDec()
{
    int count = Count.load();
    while (count > 0 && !Count.compare_exchange_weak(count, count - 1)) {
    }
}

// Counts the tick and then runs OnTimer unless an earlier call is still running; busy_ is cleared
// on both paths, so a throwing handler does not block later ticks.
void TXeTimer::Timer()
{
    CountInc();
    if (busy_.exchange(true))
        return; // OnTimer is still running: this tick is dropped
    const TNotifyEvent event = GetOnTimer();
    try {
        if (event)
            event(this);
    } catch (...) {
        busy_ = false;
        // Anything OnTimer throws is replaced by this single Exception.
        throw Exception("Timer Call Error");
    }
    busy_ = false;
}

// Entry point on the timer thread: Count grows by missed plus one (for example, 3 when 2 ticks
// were missed), and errors go to the application's handler instead of escaping into the thread.
void TXeTimer::Tick(unsigned missed)
{
    AddCount(missed);
    try {
        Timer();
    } catch (const std::exception& error) {
        Application().HandleException(this, error);
    }
}
