// TGameForm: the hot keys (Print Screen, Alt+Print Screen, Alt+Enter) taken from the window's key
// path before queueing, and the snapshots' pictures, copied from the screen and handed to the
// snapshot writer, which puts them in numbered PNG files or on the clipboard.
#include "shell/form/TGameForm.h"

#include "graphics/display/TDDraw.h"
#include "platform/host/VirtualKeys.h"
#include "platform/host/WindowEvent.h"
#include "platform/input/SongInput.h"
#include "shell/GameGlobals.h"
#include "shell/form/SnapshotWriter.h"

#include <memory>
#include <tuple>

namespace {

constexpr int kLogoX = 8;

} // namespace

bool TGameForm::HandleHotKey(const host::WindowEvent& e)
{
    using Kind = host::WindowEvent::Kind;
    if (e.kind != Kind::KeyDown && e.kind != Kind::KeyUp)
        return false;
    const TShiftState modifiers = e.shift & (ssShift | ssAlt | ssCtrl);
    const bool snapshot = e.key == VK_SNAPSHOT && (modifiers == 0 || modifiers == ssAlt);
    const bool switchMode = e.key == VK_RETURN && modifiers == ssAlt;
    if (!snapshot && !switchMode)
        return false;
    if (e.kind == Kind::KeyUp)
        return true;
    // The song keyboard records Print Screen too while it is acquired, and the song screen takes
    // that snapshot: one press, one picture.
    if (snapshot && input::ProcessSongInput().KeyboardAcquired())
        return true;
    if (snapshot)
        TakeSnapshot(modifiers == ssAlt);
    else if (Running() && !ChangeDisplayMode(WindowMode == 0))
        RequestQuit();
    return true;
}

void TGameForm::TakeSnapshot(bool withCursor)
{
    auto shot = std::make_unique<TXeRGBBits>(nullptr);
    shot->SetBitDepth(bd24);
    shot->Resize(kScreenWidth, kScreenHeight);
    if (!shot->Create())
        return;
    {
        std::lock_guard lock(*FDisplayLock);
        TXeRGBBits* source = DrawTarget();
        if (source != nullptr && source->Lock()) {
            const bool cursor = withCursor && FCursorKind >= 0 && FPictures.cursorBits != nullptr &&
                                FPictures.cursorBack != nullptr && DrawCursor(source, nullptr);
            shot->ConvertCopy(0, 0, source, 0, 0, kScreenWidth, kScreenHeight);
            if (cursor)
                source->Draw(FCursorX, FCursorY, FPictures.cursorBack, 0, 0, kCursorSize, kCursorSize);
            source->Unlock();
        }
    }
    const bool toClipboard = CapEnable == 0;
    if (toClipboard) {
        const TFormPictures& p = FPictures;
        for (auto [bits, alpha, x] : {std::tuple{p.capLogoBits, p.capLogoAlpha, kLogoX},
                                      std::tuple{p.capCopyBits, p.capCopyAlpha, -1}})
            if (bits != nullptr && alpha != nullptr && bits->Width() > 0)
                shot->DrawAlphaMask(x >= 0 ? x : kScreenWidth - bits->Width(), kScreenHeight - bits->Height(), bits,
                                    0, 0, bits->Width(), bits->Height(), alpha);
    }
    // Encoding and the clipboard tool take far longer than a frame: the writer's thread does them.
    FSnapshots->Write(std::move(shot), toClipboard);
}
