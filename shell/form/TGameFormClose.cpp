// TGameForm: the window and full-screen switch, the close query with its quit question, the quit
// request from inside a frame, the end without a display, the close at the end of the game code,
// and the end of the message loop.
#include "shell/form/TGameForm.h"

#include "base/memory/TMemMan.h"
#include "graphics/display/TDDraw.h"
#include "graphics/panels/TXeRGBPanel.h"
#include "platform/classes/Application.h"
#include "platform/codepage/CodePage.h"
#include "shell/GameGlobals.h"
#include "shell/form/SnapshotWriter.h"
#include "shell/thread/TMainThread.h"

#include <algorithm>

namespace {

// The quit question (GBK, six trailing spaces included), asked in a window only.
constexpr const char* kQuitQuestion = "确定要结束游戏？      ";

} // namespace

bool TGameForm::ChangeDisplayMode(bool window)
{
    bool result = false;
    SetRunning(false);
    {
        // Neither a frame nor game code runs while the display is made again and the listeners are
        // told: frames run under the frame lock, and the logic thread holds the state lock outside
        // its frame waits. The frame lock comes first, in the frame step's order.
        const auto frameLock = LockBetweenFrames();
        std::lock_guard stateLock(*FStateLock);
        std::lock_guard displayLock(*FDisplayLock);
        if (FDisplay->Enabled()) {
            NotifyDisplayListeners(true);
            MemMan->Delete(FPictures.workSurface);
            FDisplay->SetEnabled(false);
            const std::uint8_t previous = WindowMode;
            if (InitDisplay(window)) {
                FRootPanel->SetModify();
                FDisplay->SetModifyRect(XeRect(0, 0, kScreenWidth, kScreenHeight));
                result = true;
            } else {
                // The game ends now: the settings keep the mode that last worked.
                WindowMode = previous;
            }
            NotifyDisplayListeners(false);
        }
    }
    SetRunning(true);
    return result;
}

void TGameForm::RequestDisplayMode(int window)
{
    FServices.post([this, window] {
        if ((window != 0 && window != 1) || !Running() || window == WindowMode)
            return;
        if (!ChangeDisplayMode(window == 1))
            RequestQuit();
    });
}

bool TGameForm::FormCloseQuery()
{
    if (FState == fsClosing)
        return true;
    if (MainThread == nullptr) {
        SetState(fsClosing);
        return true;
    }
    if (WindowMode == 1) {
        const AnsiString& title = Application().Title;
        const int answer = Application().MessageBox(CodePage::FromUtf8(kQuitQuestion, CodePage::Gbk), title, mbOKCancel,
                                                    CodePage::Gbk);
        if (answer != idOK)
            return false;
    }
    // The game may have ended by itself while the question was open: ask only a thread that still runs.
    if (TMainThread* thread = MainThread)
        thread->Terminate();
    return false;
}

void TGameForm::RequestQuit()
{
    if (TMainThread* thread = MainThread) {
        thread->Terminate();
        return;
    }
    SetState(fsClosing);
    FServices.postClose();
}

void TGameForm::EndWithoutDisplay(std::chrono::milliseconds saveLimit, std::chrono::milliseconds endLimit)
{
    const auto endBy = std::chrono::steady_clock::now() + endLimit;
    // The clipboard went with the window system: the snapshots go to files while the game saves.
    FSnapshots->LoseClipboard();
    if (FShown) {
        RequestQuit();
        if (FLogicThread != nullptr)
            FLogicThread->WaitFor(saveLimit);
    }
    SaveIni();
    FSnapshots->WaitBeforeEnd(
        std::max(std::chrono::ceil<std::chrono::milliseconds>(endBy - std::chrono::steady_clock::now()),
                 std::chrono::milliseconds::zero()));
}

void TGameForm::CloseGame(const AnsiString& failure)
{
    if (!failure.empty()) {
        std::lock_guard lock(FFailureLock);
        FFailure = failure;
    }
    SetState(fsClosing);
    FServices.postClose();
}

AnsiString TGameForm::GameFailure() const
{
    std::lock_guard lock(FFailureLock);
    return FFailure;
}

void TGameForm::QuitMessageLoop()
{
    FServices.postQuit();
}
