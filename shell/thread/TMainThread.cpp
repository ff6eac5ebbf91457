/*
 * Implements the logic thread's lock discipline: game code holds the form's state lock for all of
 * Execute, and every wait, sound call and state entry goes through Unlocked, which releases the
 * lock around one step and takes it back however the step ends. The wait methods drive the form's
 * frame steps on this thread until a result, the voice's end or termination, then turn termination
 * into EGameEnd, which Execute catches before it closes the form.
 */
#include "shell/thread/TMainThread.h"

#include "shell/GameExceptions.h"
#include "shell/GameGlobals.h"
#include "shell/form/TGameForm.h"
#include "shell/sound/GameSoundChannels.h"

#include <cassert>

std::atomic<TMainThread*> MainThread{nullptr};

namespace {

constexpr std::uint32_t kRandomStepMask = 4095;
constexpr unsigned kVoiceSleepMs = 100;

} // namespace

void SetThreadResult(int value)
{
    if (TMainThread* thread = MainThread)
        thread->SetResult(value);
}

void RaiseGameEnd()
{
    throw EGameEnd();
}

TMainThread::TMainThread(TGameForm& form) : form_(form)
{
    // Example: a tick count of 10000 gives 10000 & 4095 = 1808 steps, so the step count always
    // lies in 0..4095.
    StepSharedRandom(form_.Services().tickCount() & kRandomStepMask);
}

void TMainThread::SetResult(int value)
{
    resultValue_ = value;
    resultReady_ = true;
}

void TMainThread::Unlocked(const std::function<void()>& step)
{
    TCriticalSection& lock = *form_.StateLock();
    lock.Release();
    // The flag tells WaitForBox that the lock is already released, so a box shown from inside a
    // step waits directly instead of releasing a lock this thread no longer holds.
    unlocked_ = true;
    try {
        step();
    } catch (...) {
        // The flag is cleared and the lock re-acquired before rethrowing, so the TGameCodeHold's
        // lock_guard later releases a lock that is held.
        unlocked_ = false;
        lock.Acquire();
        throw;
    }
    unlocked_ = false;
    lock.Acquire();
}

TMainThread::TGameCodeHold::TGameCodeHold(TMainThread& thread)
    : lock_(*thread.form_.StateLock()),
      boxes_([&thread](int flags, const std::function<int()>& ask) { return thread.WaitForBox(flags, ask); })
{
}

int TMainThread::WaitForBox(int flags, const std::function<int()>& ask)
{
    if (unlocked_)
        return ask();
    int answer = 0;
    Unlocked([&] { answer = ask(); });
    return Terminated() ? EscapeAnswer(flags) : answer;
}

void TMainThread::WaitFrame()
{
    if (form_.InFrame()) {
        // Debug builds stop at the assert; otherwise the call returns at once without waiting or
        // clearing the result.
        assert(!"WaitFrame called from inside a frame");
        return;
    }
    // Cleared while the lock is still held, so only a SetResult made during this wait ends it; a
    // result left from an earlier frame does not.
    resultReady_ = false;
    Unlocked([&] {
        while (!Terminated() && !resultReady_)
            form_.FrameStep();
    });
    CheckTerminated();
}

void TMainThread::WaitVoice()
{
    Unlocked([&] {
        while (!Terminated() && VoicePlaying())
            form_.FrameStep();
    });
    CheckTerminated();
}

void TMainThread::SleepWhileVoice()
{
    Unlocked([&] {
        while (!Terminated() && VoicePlaying())
            form_.Services().sleep(kVoiceSleepMs);
    });
    CheckTerminated();
}

bool TMainThread::VoicePlaying() const
{
    GameSoundChannels* channels = form_.SoundChannels();
    // No sound channels counts as no voice playing, so both voice waits end at once.
    return channels != nullptr && channels->IsVoicePlaying();
}

bool TMainThread::PlayBGM(std::int32_t track, bool loop, bool fade)
{
    bool played = false;
    Unlocked([&] { played = form_.SoundChannels()->PlayBGM(track, loop, fade); });
    return played;
}

void TMainThread::StopBGM(bool fade)
{
    Unlocked([&] { form_.SoundChannels()->StopBGM(fade); });
}

void TMainThread::CheckTerminated()
{
    if (Terminated())
        RaiseGameEnd();
}

void TMainThread::Abort()
{
    Terminate();
    RaiseGameEnd();
}

void TMainThread::AbortGame()
{
    Abort();
}

void TMainThread::EnterStartState()
{
    Unlocked([&] { form_.EnterStartState(); });
}

void TMainThread::EnterState7()
{
    Unlocked([&] { form_.EnterState7(); });
}

void TMainThread::EnterState2()
{
    Unlocked([&] { form_.EnterState2(); });
}

void TMainThread::EnterMusicState()
{
    Unlocked([&] { form_.EnterMusicState(); });
}

void TMainThread::EnterAdventureState()
{
    Unlocked([&] { form_.EnterAdventureState(); });
}

void TMainThread::Execute()
{
    // The hold is destroyed only when Execute returns, so CloseGame below still runs with the
    // state lock held.
    const TGameCodeHold hold(*this);
    resultValue_ = 0;
    try {
        EnterStartState();
        while (!Terminated())
            WaitFrame();
    } catch (const EGameEnd&) {
        // The termination request reached the frame wait: the game code has unwound.
    }
    // Reached after termination whether the loop ended or EGameEnd unwound it; any other exception
    // leaves Execute without closing the form.
    form_.CloseGame();
}
