// TAvgUnit: the choice window, the extra selection, movies and the end of the game.
#include "scenario/adventure/TAvgUnit.h"

#include "graphics/panels/TXeRGBPanel.h"
#include "platform/classes/Format.h"
#include "scenario/adventure/AvgHost.h"
#include "scenario/choice/TExSelUnit.h"
#include "scenario/movie/TMovieUnit.h"
#include "scenario/records/TGameState.h"
#include "scenario/script/TScriptEngine.h"
#include "scenario/stage/TStageUnit.h"
#include "scenario/windows/TSubWinUnit.h"

// Fills every one of the TGameState::ChoiceCount slots from the record, then opens the selection
// window; while it is still animating it reports active, so the wait is ChoiceOpening, which
// StepWaitState turns into Choice once the window is at rest.
void TAvgUnit::ChoiceShow()
{
    windows_->SelWinClearText();
    for (int i = 0; i < TGameState::ChoiceCount; ++i)
        windows_->SelWinSetText(i, State().GetChoiceText(i).c_str());
    windows_->SelWinOpen(false);
    SetWaitState(windows_->SelWinIsActive() ? WaitState::ChoiceOpening : WaitState::Choice);
}

// The cursor goes to the engine before the window closes, so the script has the choice at once;
// ChoiceClosing holds the script until the window stops, then Run.
void TAvgUnit::ChoiceDecide()
{
    engine_->SetChoice(windows_->SelWinGetCursor());
    windows_->SelWinClose(false);
    SetWaitState(windows_->SelWinIsActive() ? WaitState::ChoiceClosing : WaitState::Run);
}

bool TAvgUnit::AllIdle() const { return WindowsIdle() && !stage_->IsChanging() && !exSel_->IsBusy(); }

// Ready text windows are closed so the extra selection stands alone; ExSelOpening, with the host's
// frame counters reset, is used only when the selection is not yet shown and some part is still
// moving, otherwise the wait is ExSel at once.
void TAvgUnit::ExSelShow()
{
    exSel_->SetIndex(State().GetExtraItem());
    if (windows_->MesWin().IsReady())
        windows_->MesWinClose(false);
    if (windows_->NovelWin().IsReady())
        windows_->NovelWinClose(false);
    exSel_->Show(false);
    if (!exSel_->IsShown() && !AllIdle()) {
        context_.host.ResetFrameCounters();
        SetWaitState(WaitState::ExSelOpening);
    } else {
        SetWaitState(WaitState::ExSel);
    }
    avgPanel_->SetModify();
}

// StepWaitState leaves ExSelDecided as it is, so the script stays held until ExSelClosed moves the
// wait on.
void TAvgUnit::ExSelDecide()
{
    engine_->SetChoice(exSel_->GetSelected());
    SetWaitState(WaitState::ExSelDecided);
}

// A text window is reopened only when the record's text-window flag is set, the novel flag
// choosing which; the script resumes now if all is at rest, or later through ExSelClosing.
void TAvgUnit::ExSelClosed()
{
    modes_.SetHurry(false);
    exSel_->Hide(false);
    if (State().GetTextWindow())
        State().GetNovel() ? windows_->NovelWinOpen(false) : windows_->MesWinOpen(false);
    if (AllIdle()) {
        SetWaitState(WaitState::Run);
    } else {
        context_.host.ResetFrameCounters();
        SetWaitState(WaitState::ExSelClosing);
    }
    avgPanel_->SetModify();
}

void TAvgUnit::PlayOpeningMovie() { StartMovie("TVOP.mpg"); }

// The record's movie number is widened before one is added, so 0 gives TVED1.mpg.
void TAvgUnit::PlayEndingMovie() { StartMovie(Format("TVED%lld.mpg", static_cast<long long>(State().GetMovie()) + 1)); }

// At least two digits: 7 gives TV07.mpg, 123 gives TV123.mpg.
void TAvgUnit::PlayMovie(std::int32_t number) { StartMovie(Format("TV%02d.mpg", number)); }

// False, with nothing changed, when there is no player, the sub-screen number is 3 or more, or the
// file does not play; on success the Movie wait holds the script while StepMovie drives the
// player.
bool TAvgUnit::StartMovie(const AnsiString& fileName)
{
    TMovieUnit* movie = context_.movie;
    if (movie == nullptr || modes_.SubScreen() >= 3 || !movie->Play(fileName))
        return false;
    // The movie lies over everything the adventure shows, inside the adventure's own panel: it is
    // on the screen whenever that panel is, also when the script starts it before the panel has
    // been put on the screen (the opening, before the adventure's first frame).
    movie->MoviePanel()->SetParent(avgPanel_);
    context_.host.ResetFrameCounters();
    movie->Start();
    subs_->SetMoviePlaying(true);
    SetWaitState(WaitState::Movie);
    return true;
}

// Called each frame while the movie plays; once it stops running, its panel is detached before it
// is closed, and the script resumes with Run.
void TAvgUnit::StepMovie()
{
    TMovieUnit* movie = context_.movie;
    movie->Update();
    if (movie->Running())
        return;
    movie->MoviePanel()->SetParent(nullptr);
    movie->Close();
    subs_->SetMoviePlaying(false);
    SetWaitState(WaitState::Run);
}

void TAvgUnit::EndGame() { HandBack(kResultEndGame); }
