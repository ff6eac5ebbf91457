// TAvgUnit: the per-frame step with its wait states, the end of the script with its failure, the
// click and the click wait.
#include "scenario/adventure/TAvgUnit.h"

#include "base/packs/TFileMan.h"
#include "base/packs/TXePack.h"
#include "graphics/panels/TXeRGBPanel.h"
#include "platform/classes/Format.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/FileSystem.h"
#include "scenario/adventure/AvgHost.h"
#include "scenario/choice/TExSelUnit.h"
#include "scenario/records/TGameState.h"
#include "scenario/script/TScriptEngine.h"
#include "scenario/stage/TStageUnit.h"
#include "scenario/windows/TSubWinUnit.h"
#include "shell/config/TUserConfig.h"
#include "shell/sound/GameSoundChannels.h"

#include <filesystem>
#include <system_error>
#include <utility>

bool TAvgUnit::Skipping() const { return modes_.Skipping(State().GetNoSkip()); }

bool TAvgUnit::Fast() const { return modes_.Fast(State().GetNoSkip()); }

void TAvgUnit::Update(int frames)
{
    if (frames <= 0 || !initialized_)
        return;
    const bool fast = Fast();
    if (GameSoundChannels* sound = context_.host.Sound(); sound != nullptr && Skipping()) {
        sound->StopVoice();
        sound->StopSE();
    }
    if (modes_.SubScreen() < 3) {
        talking_.Count(frames);
        UpdateTalking();
        StepParts(frames, fast);
    }
    if (modes_.SubScreen() == 0)
        StepWaitState(frames, fast);
    else if (subs_->MoviePlaying())
        StepMovie();
    else
        StepSubScreens(frames);
}

void TAvgUnit::StepParts(int frames, bool fast)
{
    stage_->Update(frames, fast && context_.config.EffectCanSkip != 0);
    windows_->MesWinUpdate(frames, fast);
    windows_->NovelWinUpdate(frames, fast);
    windows_->LogWinUpdate(frames, fast);
    windows_->ClockUpdate(frames, fast);
    windows_->SelWinUpdate(frames, fast);
    windows_->PlaceWinUpdate(frames, fast);
    windows_->MenuWinUpdate();
    exSel_->Update(fast);
}

bool TAvgUnit::WindowsIdle() const { return !windows_->MesWinIsActive() && !windows_->NovelWinIsActive(); }

void TAvgUnit::StepWaitState(int frames, bool fast)
{
    switch (waits_.State()) {
    case WaitState::Run:
        RunEngine();
        break;
    case WaitState::Timed:
        if (waits_.StepTimed(frames, fast))
            SetWaitState(WaitState::Run);
        break;
    case WaitState::Click:
        if (fast || (modes_.Auto() && waits_.StepAuto(frames, context_.host.Sound() != nullptr && context_.host.Sound()->IsVoicePlaying())))
            FinishClickWait();
        break;
    case WaitState::StageChange:
        if (!stage_->IsChanging()) {
            modes_.SetHurry(false);
            SetWaitState(WaitState::Run);
        }
        break;
    case WaitState::TextPrinting:
        if (WindowsIdle() && !stage_->IsChanging())
            SetWaitState(WaitState::Run);
        break;
    case WaitState::ChoiceOpening:
        if (!windows_->SelWinIsActive())
            SetWaitState(WaitState::Choice);
        break;
    case WaitState::ChoiceClosing:
        if (!windows_->SelWinIsActive())
            SetWaitState(WaitState::Run);
        break;
    case WaitState::ExSelOpening:
        if (WindowsIdle() && !stage_->IsChanging() && exSel_->IsShown())
            SetWaitState(WaitState::ExSel);
        break;
    case WaitState::ExSelClosing:
        if (WindowsIdle() && !stage_->IsChanging() && !exSel_->IsBusy())
            SetWaitState(WaitState::Run);
        break;
    case WaitState::Choice:
    case WaitState::ExSel:
    case WaitState::ExSelDecided:
    case WaitState::Movie:
        break;
    }
}

void TAvgUnit::RunEngine()
{
    TGameState& s = State();
    // Each run goes on to the next yield; a run that ends without one (the script stopped, or the
    // step bound was reached) gives the frame back. Commands that yield without starting a wait
    // leave the state at 1, so the runs of one frame share the engine's step bound and are
    // counted too: a script looping over such commands still gives the frame back, and the
    // player's menu and keys get their turn.
    int budget = TScriptEngine::StepBound;
    for (int runs = 0; runs < kRunsPerFrame && budget > 0 && running_ && waits_.State() == WaitState::Run && !s.GetStop(); ++runs) {
        if (engine_->Run(budget)) {
            NoteFailure();
            HandBack(kResultHalted);
            return;
        }
        if (!engine_->Yielded())
            return;
        budget -= engine_->StepsTaken();
    }
}

void TAvgUnit::NoteFailure()
{
    const auto& failure = engine_->GetFailure();
    failure_.clear();
    if (!failure)
        return;
    // The pack or folder as the player finds it on disk; the text is in the game's code page.
    const TFileMan& scripts = context_.scripts;
    std::error_code error;
    const AnsiString name = scripts.ChkIsPack() ? scripts.Pack()->PackName() : scripts.Directory();
    const std::filesystem::path native = FileSystem::NativePath(name);
    const std::string source = CodePage::FromUtf8(std::filesystem::absolute(native, error).string());
    // Three lines, so that the box stays narrower than the screen.
    failure_ = Format("The script \"%s\" in \"%s\" failed at offset %u:\n%s.\nThe story ends here.",
                      ScriptFile::FileName(failure->script).c_str(), source.c_str(), failure->pc, failure->what.c_str());
}

AnsiString TAvgUnit::TakeFailure() { return std::exchange(failure_, AnsiString()); }

void TAvgUnit::Click()
{
    if (SubScreenClick())
        return;
    const WaitState state = waits_.State();
    modes_.Click(state);
    SelectButtons();
    if (state == WaitState::Click)
        FinishClickWait();
}

void TAvgUnit::WaitClick()
{
    modes_.SetHurry(false);
    if (Skipping()) {
        waits_.StartTimed(0, true);
        SetWaitState(WaitState::Timed);
        return;
    }
    SetPageWaitSign(true);
    waits_.StartClick(context_.config.AutoSkipWait);
    SetWaitState(WaitState::Click);
}

void TAvgUnit::FinishClickWait()
{
    // The click that ended this wait must not rush the next page.
    modes_.SetHurry(false);
    windows_->SetClock();
    if (GameSoundChannels* sound = context_.host.Sound())
        sound->StopVoice();
    SetPageWaitSign(false);
    if (StageInputsChanged()) {
        SetStageInputs();
        stage_->ChangeStage(0, State().GetStageSpeed());
        RememberStageInputs();
        SetWaitState(WaitState::StageChange);
    } else {
        SetWaitState(WaitState::Run);
    }
}
