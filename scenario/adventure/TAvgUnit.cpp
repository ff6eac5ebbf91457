/*
 * Runs the adventure screen on the logic thread. Initialize builds the script engine, a 640 × 480
 * panel and the stage, extra-selection and sub-window parts on it; any failure finalizes what was
 * built and rethrows. StartScenario, LoadResume and Resume each bring the engine to a starting
 * point and then call RunScript. RunScript rebuilds the screen, windows and sound from the current
 * record, then waits or runs the engine according to the record's game mode. HandBack hands a
 * result to the host and stops running.
 */
#include "scenario/adventure/TAvgUnit.h"

#include "base/packs/TFileMan.h"
#include "graphics/panels/TXeRGBPanel.h"
#include "platform/classes/Format.h"
#include "scenario/adventure/AvgHost.h"
#include "scenario/adventure/VoiceBank.h"
#include "scenario/choice/TExSelUnit.h"
#include "scenario/movie/TMovieUnit.h"
#include "scenario/records/TGameState.h"
#include "scenario/saves/SaveSlot.h"
#include "scenario/script/TScriptEngine.h"
#include "scenario/stage/TStageUnit.h"
#include "scenario/windows/TSubWinUnit.h"
#include "shell/GameExceptions.h"
#include "shell/helpers/GameErrorBox.h"
#include "shell/helpers/MissingFiles.h"
#include "shell/config/TUserConfig.h"
#include "shell/sound/GameSoundChannels.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

} // namespace

TAvgUnit::TAvgUnit(const Context& context) : context_(context) {}

// A failed Initialize has already finalized, and then initialized_ is still false.
TAvgUnit::~TAvgUnit()
{
    if (initialized_)
        Finalize();
}

TGameState& TAvgUnit::State() const { return context_.records.current; }

bool TAvgUnit::Initialize(TFileMan* dataFiles)
{
    dataFiles_ = dataFiles;
    seFiles_ = std::make_unique<TFileMan>(nullptr);
    voices_ = std::make_unique<VoiceBank>();
    // The sound-effect files come from the pack, or from the folder when the pack cannot be
    // opened.
    if (!seFiles_->InitPack("EvSE.pak"))
        seFiles_->InitDir("EvSE_Pak");
    try {
        engine_ = std::make_unique<TScriptEngine>(TScriptEngine::Context{context_.scripts, *dataFiles, State(),
                                                                         context_.records.snapshot, context_.system,
                                                                         context_.readMes, *this});
        // A scene table that will not load throws, so it takes the same teardown path as a part
        // that fails.
        if (!engine_->LoadSceneTable())
            throw EGameErr();
        BuildPanel();
        CreateParts();
    } catch (...) {
        // Finalize copes with parts that were never made, and the rethrow passes the original
        // error to the caller.
        Finalize();
        throw;
    }
    initialized_ = true;
    return true;
}

void TAvgUnit::BuildPanel()
{
    // The panel, stage and extra selection are created with owner_ as their owner; Finalize nulls
    // those pointers after resetting it.
    owner_ = std::make_unique<TComponent>(nullptr);
    avgPanel_ = new TXeRGBPanel(owner_.get());
    avgPanel_->Name = "AvgPanel";
    avgPanel_->SetSizeX(kScreenWidth);
    avgPanel_->SetSizeY(kScreenHeight);
    avgPanel_->SetKeyControl(true);
    avgPanel_->OnKeyDown = [this](TObject* sender, std::uint16_t& key, TShiftState shift) { AvgPanelKeyDown(sender, key, shift); };
    avgPanel_->OnKeyUp = [this](TObject* sender, std::uint16_t& key, TShiftState shift) { AvgPanelKeyUp(sender, key, shift); };
    avgPanel_->OnMouseWheel = [this](TObject* sender, TShiftState shift, int delta, TPoint at, bool& handled) {
        AvgPanelMouseWheel(sender, shift, delta, at, handled);
    };
    avgPanel_->SetCreated(true);
}

void TAvgUnit::CreateParts()
{
    // A part that cannot be set up ends the game naming the file that stopped it.
    const FileFaultWatch faults;
    // The stage and the message, novel and choice windows share this one event handler.
    auto onEvent = [this](int code) { OnEvent(code); };
    stage_ = new TStageUnit(owner_.get(), context_.random, context_.config, context_.system);
    if (!stage_->Initialize(dataFiles_))
        throw EGameErr(faults.Last());
    stage_->Reset();
    stage_->Attach(avgPanel_);
    stage_->SetOwner(onEvent);

    exSel_ = new TExSelUnit(owner_.get());
    if (!exSel_->Initialize(dataFiles_))
        throw EGameErr(faults.Last());
    exSel_->Attach(avgPanel_);
    exSel_->SetCallback([this](int code) { OnExSelEvent(code); });

    // The windows get the host for their sounds and mouse moves.
    windows_ = std::make_unique<TSubWinUnit>(State(), context_.host);
    if (!windows_->Initialize(dataFiles_))
        throw EGameErr(faults.Last());
    // Later ones lie in front.
    windows_->ClockWinAttach(avgPanel_);
    windows_->PlaceWinAttach(avgPanel_);
    windows_->MesWinAttach(avgPanel_);
    windows_->MesWinSetTransparency(context_.config.MesBoxTrans);
    windows_->NovelWinAttach(avgPanel_);
    windows_->LogWinAttach(avgPanel_);
    windows_->SelWinAttach(avgPanel_);
    // The menu window is attached last, so it lies in front of every other window.
    windows_->MenuWinAttach(avgPanel_);
    windows_->MesWinSetOnEvent(onEvent);
    windows_->NovelWinSetOnEvent(onEvent);
    // The log window's events go to the sub-screens' backlog handling instead of the shared
    // handler.
    windows_->LogWinSetOnEvent([this](int code) { BacklogEvent(code); });
    windows_->SelWinSetOnEvent(onEvent);
    CreateSubScreens();
}

void TAvgUnit::Finalize()
{
    // A playing movie's panel is taken off its parent and the movie is closed before the parts go.
    if (subs_ != nullptr && subs_->MoviePlaying()) {
        if (context_.movie != nullptr) {
            if (TXeRGBPanel* panel = context_.movie->MoviePanel(); panel != nullptr)
                panel->SetParent(nullptr);
            context_.movie->Close();
        }
        subs_->SetMoviePlaying(false);
    }
    if (windows_ != nullptr) {
        windows_->MesWinDetach();
        windows_->NovelWinDetach();
        windows_->LogWinDetach();
        windows_->SelWinDetach();
        windows_->ClockWinDetach();
        windows_->PlaceWinDetach();
        windows_->MenuWinDetach();
        windows_->Finalize();
        windows_.reset();
    }
    if (exSel_ != nullptr) {
        exSel_->Detach();
        exSel_->Finalize();
    }
    if (stage_ != nullptr) {
        stage_->Detach();
        stage_->Finalize();
    }
    // owner_ is reset only after every part has been detached and finalized.
    owner_.reset();
    avgPanel_ = nullptr;
    stage_ = nullptr;
    exSel_ = nullptr;
    engine_.reset();
    voices_.reset();
    seFiles_.reset();
    running_ = false;
    initialized_ = false;
}

void TAvgUnit::StartScenario(std::string_view scene)
{
    // A scene that cannot start ends the scenario at once; the player hears why: the scene the
    // table lacks, or the script file that failed, where it was looked for and what is wrong.
    if (!engine_->StartScene(scene))
        ShowGameError(Format("The scene \"%.*s\" cannot start: %s.", static_cast<int>(scene.size()), scene.data(),
                             engine_->LoadFault().c_str()));
    RunScript();
}

void TAvgUnit::LoadResume()
{
    if (!engine_->RestoreState())
        TellStoryCannotGoOn();
    RunScript();
}

void TAvgUnit::Resume()
{
    if (!engine_->Resume())
        TellStoryCannotGoOn();
    RunScript();
}

void TAvgUnit::TellStoryCannotGoOn() const
{
    // A script that halted before the save or the song is no failure; a script file that went
    // missing or was damaged since is.
    if (!engine_->LoadFault().empty())
        ShowGameError(Format("The story cannot go on: %s.", engine_->LoadFault().c_str()));
}

void TAvgUnit::HandBack(int result)
{
    context_.host.SetThreadResult(result);
    // Clearing running_ marks the scenario as stopped.
    running_ = false;
}

void TAvgUnit::RunScript()
{
    TGameState& s = State();
    talking_ = AvgTalking();
    // Talking, modes, waits and sub-screens all start afresh, so nothing open before a load
    // carries over.
    modes_.Reset();
    waits_.Reset();
    subs_->Reset();
    RebuildScreen();

    // Game mode 2 reopens the choice window with the record's choice texts; mode 3 shows the extra
    // selection at the record's item.
    if (s.GetGameMode() == 2) {
        windows_->SelWinClearText();
        for (int i = 0; i < TGameState::ChoiceCount; ++i)
            windows_->SelWinSetText(i, s.GetChoiceText(i).c_str());
        windows_->SelWinOpen(true);
    } else {
        windows_->SelWinClose(true);
    }
    if (s.GetGameMode() == 3) {
        exSel_->SetIndex(s.GetExtraItem());
        exSel_->Show(true);
    } else {
        exSel_->Hide(true);
    }
    windows_->PlaceWinClose();
    windows_->MenuWinClose(true);
    RestoreSound();

    // Mode 4 hands the record's result value to the engine. A stopped record in any mode except 2
    // and 3 gets choice 0.
    if (s.GetGameMode() == 4)
        engine_->SetChoice(s.GetResultValue());
    else if (s.GetStop() && s.GetGameMode() != 2 && s.GetGameMode() != 3)
        engine_->SetChoice(0);

    running_ = true;
    // Mode 1 waits for a click, mode 2 for a choice, mode 3 for the extra selection; any other
    // mode runs the engine at once.
    switch (s.GetGameMode()) {
    case 1:
        SetPageWaitSign(true);
        waits_.StartClick(context_.config.AutoSkipWait);
        SetWaitState(WaitState::Click);
        break;
    case 2:
        SetWaitState(WaitState::Choice);
        break;
    case 3:
        SetWaitState(WaitState::ExSel);
        break;
    default:
        SetWaitState(WaitState::Run);
        RunEngine();
        break;
    }
}

void TAvgUnit::RebuildFromRecord()
{
    RebuildScreen();
    RestoreSound();
}

void TAvgUnit::RebuildScreen()
{
    // The stage inputs are set before the stage is shown and remembered afterwards. The cursor is
    // updated only once the windows are rebuilt.
    SetStageInputs();
    stage_->ShowStage(0);
    RememberStageInputs();
    // All three talking slots are cleared.
    for (int slot = 0; slot < 3; ++slot)
        stage_->SetTalking(slot, false);
    RebuildWindows();
    SelectButtons();
    windows_->SetClock();
    ShowClockWindows();
    UpdateCursor();
    avgPanel_->SetModify();
}

void TAvgUnit::RebuildWindows()
{
    const TGameState& s = State();
    SetPageWaitSign(false);
    // Mode 3 or a record without a text window closes both text windows.
    if (s.GetGameMode() == 3 || !s.GetTextWindow()) {
        windows_->MesWinClose(true);
        windows_->NovelWinClose(true);
    } else if (s.GetNovel()) {
        windows_->MesWinClose(true);
        windows_->NovelWinOpen(true);
    } else {
        windows_->NovelWinClose(true);
        windows_->MesWinOpen(true);
    }
    windows_->LogWinClose(true);
    TextReprint();
}

void TAvgUnit::ShowClockWindows()
{
    // The plates stand over the stage beside the message window; the full-screen novel window and
    // the extra selection cover them.
    if (State().GetNovel() || State().GetGameMode() == 3) {
        windows_->TimeWinClose(true);
        windows_->DateWinClose(true);
    }
}

void TAvgUnit::RestoreSound()
{
    GameSoundChannels* sound = context_.host.Sound();
    if (sound == nullptr)
        return;
    const TGameState& s = State();
    sound->SetBGMLevel(s.GetBgmLevel());
    // A negative BGM or ambient index stops that channel instead of playing it.
    if (s.GetBgm() >= 0)
        sound->PlayBGM(s.GetBgm(), true, false);
    else
        sound->StopBGM(true);
    sound->SetVoiceLevel(s.GetVoiceLevel());
    sound->SetSELevel(s.GetSeLevel());
    sound->SetRearLevel(s.GetAmbientLevel());
    if (s.GetAmbient() >= 0) {
        const TGameState::PlayParams params = s.GetAmbientParams();
        // The ambient sound is named from its index: ambient 7 plays "se007" from the sound-effect
        // files.
        sound->PlayRear(Format("se%03d", s.GetAmbient()), seFiles_.get(), false, params.a, params.b);
    } else {
        sound->StopRear(true);
    }
    SoundSetLevel();
    SoundQuery();
}

void TAvgUnit::SetWaitState(WaitState state)
{
    waits_.Set(state);
    // The side menu's buttons follow the new wait state when the menu window is animating or the
    // level is 2.
    if (windows_->MenuWinIsActive() || modes_.SubScreen() == 2)
        UpdateSideMenuButtons();
    UpdateCursor();
}

void TAvgUnit::UpdateCursor()
{
    const WaitState state = waits_.State();
    // The cursor is shown when the record asks for it, when any sub-screen is up, or during a
    // choice or extra-selection wait; otherwise it is hidden.
    const bool shown = State().GetCursor() || modes_.SubScreen() != 0 || state == WaitState::Choice || state == WaitState::ExSel;
    context_.host.SetCursorKind(shown ? 0 : -1);
}

TRandom& TAvgUnit::Random() { return context_.random; }

void TAvgUnit::SetMusicRankMode(std::int32_t mode)
{
    // Only modes 0 to 2 are stored; any other value leaves the setting as it was.
    if (mode >= 0 && mode <= 2)
        context_.config.MusicRankMode = static_cast<std::uint8_t>(mode);
}
