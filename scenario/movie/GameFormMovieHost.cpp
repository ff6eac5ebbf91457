// GameFormMovieHost: the movie player's host over the main form.
#include "scenario/movie/GameFormMovieHost.h"

#include "base/memory/TMemMan.h"
#include "base/util/TXeCriticalSection.h"
#include "graphics/display/TDDraw.h"
#include "graphics/display/TDSurface.h"
#include "shell/GameGlobals.h"
#include "shell/form/TGameForm.h"
#include "shell/sound/GameSoundChannels.h"
#include "shell/thread/TMainThread.h"

#include <memory>
#include <mutex>

TXeRGBBits* GameFormMovieHost::CreateMovieSurface()
{
    std::lock_guard lock(*form_.DisplayLock());
    DirectX::TDDraw* display = form_.Display();
    // No display, or a disabled one, gives null.
    if (display == nullptr || !display->Enabled())
        return nullptr;
    const bool deep = display->BitDepth() == bd32;
    DirectX::TDSurface* surface = display->CreateSurface(deep ? bd32 : bd24, deep ? pf32_888 : pf24_888,
                                                         TGameForm::kScreenWidth, TGameForm::kScreenHeight, false);
    // A surface that was made goes on the memory registry when there is one.
    if (surface != nullptr && MemMan != nullptr)
        MemMan->AddPtr(surface);
    return surface;
}

void GameFormMovieHost::DeleteMovieSurface(TXeRGBBits* surface)
{
    std::lock_guard lock(*form_.DisplayLock());
    auto* owned = static_cast<DirectX::TDSurface*>(surface);
    // Without a registry, the unique_ptr deletes the surface as the else branch ends.
    if (MemMan != nullptr)
        MemMan->Delete(owned);
    else
        std::unique_ptr<DirectX::TDSurface> unregistered(owned); // owned by the display as a component
}

DirectX::TDSound* GameFormMovieHost::SoundDevice() { return form_.SoundDevice(); }

int GameFormMovieHost::BgmVolume()
{
    const GameSoundChannels* channels = form_.SoundChannels();
    // The channels' volume is used when the form has channels; otherwise the form's own volume
    // serves.
    return channels != nullptr ? channels->GetBGMVolume() : form_.BgmVolume();
}

void GameFormMovieHost::PlayMute()
{
    if (GameSoundChannels* channels = form_.SoundChannels())
        channels->PlayMute();
}

bool GameFormMovieHost::TryLockFrame()
{
    TXeCriticalSection* guard = form_.DrawGuard();
    // Failing the guard, the display lock is never touched.
    if (guard == nullptr || !guard->Check())
        return false;
    form_.DisplayLock()->Acquire();
    return true;
}

void GameFormMovieHost::UnlockFrame()
{
    // Releases in the reverse order of TryLockFrame, so it belongs only after a true TryLockFrame.
    form_.DisplayLock()->Release();
    form_.DrawGuard()->Release();
}

void GameFormMovieHost::SetOnMovieDraw(MovieDraw hook)
{
    if (!hook) {
        // An empty hook clears the form's hook rather than wrapping an empty function.
        form_.SetOnMovieDraw(nullptr);
        return;
    }
    // The wrapper hands the form's TDSurface to the hook as TXeRGBBits.
    form_.SetOnMovieDraw([hook = std::move(hook)](DirectX::TDSurface* back) { hook(back); });
}

void GameFormMovieHost::DrawMovie() { form_.DrawMovie(); }

void GameFormMovieHost::SetThreadResult(int value) { ::SetThreadResult(value); }

GameFormMovieHost::~GameFormMovieHost()
{
    form_.RemoveDisplayListener(this);
}

void GameFormMovieHost::SetDisplayListener(DisplayListener listener)
{
    listener_ = std::move(listener);
    // Removing first keeps at most one listener for this host; the form's before flag is inverted,
    // so before the switch the listener hears false.
    form_.RemoveDisplayListener(this);
    if (listener_)
        form_.AddDisplayListener(this, [listener = listener_](DirectX::TDDraw*, bool before) { listener(!before); });
}

std::uint32_t GameFormMovieHost::TickCount() { return form_.Services().tickCount(); }
