// TAvgUnit: message pieces, the text windows' operations and the skip and auto buttons.
#include "scenario/adventure/TAvgUnit.h"

#include "scenario/adventure/AvgHost.h"
#include "scenario/records/TGameState.h"
#include "scenario/saves/SaveFile.h"
#include "scenario/saves/SaveSlot.h"
#include "scenario/script/TScriptEngine.h"
#include "scenario/text/MessagePieces.h"
#include "scenario/text/TextPrint.h"
#include "scenario/windows/TSubWinUnit.h"
#include "shell/config/TUserConfig.h"

// The message window or novel window the record's pieces go to.
class TAvgUnit::MessageSink final : public MessageWindowSink {
public:
    // Holds only a reference to the unit, so it lives just for one PrintMessagePiece call, on that
    // call's stack.
    explicit MessageSink(TAvgUnit& unit) : unit_(unit) {}
    void NewLine() override { unit_.TextNewLine(); }
    void ClearText() override { unit_.TextClear(); }
    void PrintPiece(const AnsiString& piece, std::int32_t speed) override { unit_.PrintPiece(piece, speed); }

private:
    TAvgUnit& unit_;
};

// An empty current message counts as no text.
bool TAvgUnit::HasMessageText() { return !State().GetCurrentMessage().empty(); }

bool TAvgUnit::PrintMessagePiece(TScriptEngine& engine)
{
    MessageSink sink(*this);
    // The sink routes new lines, clears and pieces back into this unit, where TextNewLine,
    // TextClear and PrintPiece pick the novel or message window by the state's novel flag.
    const PieceResult result = HandMessagePiece(State(), sink);
    // The engine yields only when something was printed; the returned value is whether the message
    // is used up, which does not depend on printing.
    if (result.printed)
        engine.Yield();
    return result.usedUp;
}

void TAvgUnit::MarkMessageRead() { State().SetMessageRead(context_.readMes); }

// A failed automatic save is told as a failed save in the save menu is, and the game plays on.
void TAvgUnit::WriteAutoSave()
{
    // Slot 0 is the automatic save's file, the same one TSaveMenu::FileNumber gives its automatic
    // entry.
    constexpr int kAutoSaveSlot = 0;
    std::string why;
    // On success nothing is shown or played; on failure `why` holds SaveGameSlot's reason for the
    // message, and the error sound follows it.
    if (SaveGameSlot(context_.host.SaveFolder(), kAutoSaveSlot, context_.records, &why))
        return;
    TellUnsaved("automatic save", SaveFilePath(context_.host.SaveFolder(), SaveSlotName(kAutoSaveSlot)), why);
    context_.host.PlaySystemSE("SysSEErr", dataFiles_);
}

void TAvgUnit::PrintPiece(const AnsiString& piece, std::int32_t speed)
{
    const TGameState& s = State();
    const TextPrintInput input{speed,
                               modes_.Skip(),
                               modes_.Ctrl(),
                               s.GetNoSkip(),
                               context_.config.AllTextSkip != 0,
                               s.GetReadFlag(),
                               context_.config.UserTextSpeed};
    const TextPrintResult result = TextPrint(*windows_, s.GetNovel(), piece, input);
    // Turning skip off also redraws the message window's auto and skip buttons through
    // SelectButtons, so they match modes_.
    if (result.stopSkipButton) {
        modes_.StopSkip();
        SelectButtons();
    }
    // The unit waits in TextPrinting only while TextPrint reports the piece still printing.
    if (result.printing)
        SetWaitState(WaitState::TextPrinting);
}

void TAvgUnit::SelectButtons() { windows_->MesWinSelectButtons(modes_.Auto(), modes_.Skip()); }

void TAvgUnit::SetPageWaitSign(bool on)
{
    if (State().GetNovel())
        windows_->NovelWinSetWaitSign(on);
    else
        windows_->MesWinSetWaitSign(on);
}

// Either window being active counts, whichever one the state currently uses.
bool TAvgUnit::TextWindowBusy() const { return windows_->MesWinIsActive() || windows_->NovelWinIsActive(); }

void TAvgUnit::TextNewLine()
{
    if (State().GetNovel())
        windows_->NovelWinNewLine();
    else
        windows_->MesWinNewLine();
}

void TAvgUnit::TextClear()
{
    if (State().GetNovel())
        windows_->NovelWinClearText();
    else
        windows_->MesWinClearText();
}

void TAvgUnit::WaitText()
{
    // While skipping, the window is opened or closed with atOnce set.
    const bool atOnce = Skipping();
    const bool novel = State().GetNovel();
    const bool shown = novel ? windows_->NovelWin().IsReady() : windows_->MesWin().IsReady();
    // Only the window of the current kind is brought in line with the state's text-window flag;
    // when the two already agree, nothing is opened or closed.
    if (State().GetTextWindow() && !shown)
        novel ? windows_->NovelWinOpen(atOnce) : windows_->MesWinOpen(atOnce);
    else if (!State().GetTextWindow() && shown)
        novel ? windows_->NovelWinClose(atOnce) : windows_->MesWinClose(atOnce);
    if (TextWindowBusy())
        SetWaitState(WaitState::TextPrinting);
}

void TAvgUnit::TextReprint()
{
    const TGameState& s = State();
    const bool novel = s.GetNovel();
    TextClear();
    const int last = s.GetCurrentWindowLine();
    for (int i = 0; i <= last; ++i) {
        const AnsiString line = s.GetWindowLine(i);
        novel ? windows_->NovelWinSetText(line, 0) : windows_->MesWinSetText(line, 0);
        if (i < last)
            TextNewLine();
    }
}

void TAvgUnit::TextReset()
{
    const bool atOnce = Skipping();
    windows_->MesWinClearText();
    windows_->NovelWinClearText();
    // Both windows are cleared first; when the text window is off, neither is opened or closed,
    // and the clock windows are shown either way.
    if (State().GetTextWindow()) {
        if (State().GetNovel()) {
            windows_->MesWinClose(atOnce);
            windows_->NovelWinOpen(atOnce);
        } else {
            windows_->NovelWinClose(atOnce);
            windows_->MesWinOpen(atOnce);
        }
        if (TextWindowBusy())
            SetWaitState(WaitState::TextPrinting);
    }
    ShowClockWindows();
}

void TAvgUnit::Wait(std::int64_t milliseconds)
{
    // The wait state becomes Timed even while skipping; only SetClock and StartTimed are told of
    // the skip.
    const bool skipping = Skipping();
    if (skipping)
        windows_->SetClock();
    waits_.StartTimed(milliseconds, skipping);
    SetWaitState(WaitState::Timed);
}
