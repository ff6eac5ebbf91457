/*
 * Runs the logic thread's shared work: the top of the thread, the adventure loop and single songs.
 * Execute makes the yes/no dialog, runs GameMain, and turns how it ended into saves or a stop text
 * for the form. The adventure part makes four screens together, then loops on request_, which
 * EndAdventure sets from the thread result after each stretch of play. Songs get a fresh song
 * screen each time, which is released before the adventure screens are made again. RunStep is the
 * frame hook, which reads the step that SetStep installs, under stepLock_.
 */
#include "game/thread/TCommonThread.h"

#include "game/thread/Finally.h"
#include "platform/classes/Format.h"
#include "platform/fs/FileSystem.h"
#include "scenario/records/TReadMesTable.h"
#include "scenario/records/TSystemState.h"
#include "scenario/saves/SaveFile.h"
#include "scenario/saves/SystemSave.h"
#include "shell/GameExceptions.h"
#include "shell/GameGlobals.h"
#include "shell/form/TGameForm.h"
#include "shell/helpers/GameErrorBox.h"
#include "shell/helpers/MissingFiles.h"
#include "shell/menus/ShellServices.h"
#include "shell/sound/GameSoundChannels.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// The plain cross-fade, and the fade into the song screen.
constexpr std::int8_t kPlainFade = 0;
constexpr std::int8_t kSongFade = 20;
constexpr int kFullGauge = 59;
constexpr std::int32_t kFullLevel = 100;
// The save menu's failure sound, which every failed save plays.
constexpr const char* kSaveErrorSound = "SysSEErr";
// What a system save the game could not read becomes before it is written over: the first free of
// "TVQESys.sav.bad", "TVQESys.sav.bad1", "TVQESys.sav.bad2" ...
constexpr const char* kUnreadSuffix = ".bad";

} // namespace

// Every int fits the 16-byte buffer ("TV" plus at most 11 characters plus the terminator). For
// example, 7 gives "TV07" and 42 gives "TV42".
AnsiString TCommonThread::SongText(std::int32_t number)
{
    char text[16];
    std::snprintf(text, sizeof text, "TV%02d", static_cast<int>(number));
    return text;
}

TCommonThread::TCommonThread(TGameForm& form, const MakerFactory& makeScreens)
    : TMainThread(form), records_(std::make_unique<GameRecords>())
{
    // The settings are read before the maker factory runs, because the records must exist and be
    // filled first: the factory receives *records_.
    LoadUserConfig(records_->config, form.SettingsPath());
    screens_ = makeScreens(form, *records_);
}

TCommonThread::~TCommonThread() = default;

void TCommonThread::SetStep(THandler step)
{
    // The lock matters because frames on other threads read the handler in RunStep.
    std::lock_guard lock(stepLock_);
    SetHandler(std::move(step));
}

void TCommonThread::RunStep(int dp)
{
    // The handler is copied under the lock and called outside it, so a step never runs with
    // stepLock_ held. A step that calls SetStep therefore cannot deadlock on the non-recursive
    // mutex.
    THandler step;
    {
        std::lock_guard lock(stepLock_);
        step = GetHandler();
    }
    if (step)
        step(dp);
}

void TCommonThread::SaveSettings()
{
    std::string why;
    if (!SaveUserConfig(records_->config, Form().SettingsPath(), &why))
        TellUnsaved("settings", Form().SettingsPath(), why);
}

void TCommonThread::LoadSystem()
{
    ReadSystemSave(records_->system, records_->readMes);
}

void TCommonThread::SaveSystem()
{
    const AnsiString& folder = Form().Services().programFolder;
    // Reads the disk file into throwaway records when LoadSystem never ran. This gives
    // ReadSystemSave its chance to move an unreadable save aside before SaveSystemData writes over
    // it.
    if (!systemSaveChecked_) {
        auto system = std::make_unique<TSystemState>();
        TReadMesTable readMes;
        ReadSystemSave(*system, readMes);
    }
    std::string why;
    if (SaveSystemData(folder, records_->system, records_->readMes, &why))
        return;
    TellUnsaved("system save", SaveFilePath(folder, SystemSaveName), why);
    FormShellServices(Form()).PlaySystemSE(kSaveErrorSound);
}

void TCommonThread::ReadSystemSave(TSystemState& system, TReadMesTable& readMes)
{
    systemSaveChecked_ = true;
    const AnsiString& folder = Form().Services().programFolder;
    // An empty `why` with a failed load is not treated as damage, so nothing is moved.
    if (std::string why; !LoadSystemData(folder, system, readMes, &why) && !why.empty())
        KeepUnreadSystemSave(folder, why);
}

void TCommonThread::KeepUnreadSystemSave(const AnsiString& folder, const std::string& why)
{
    // A damaged save, or one from a newer build, holds the player's scores: the next save would
    // destroy them, so the file moves aside first, to a name of its own: a player who goes back and
    // forth between builds keeps every one. The player hears of it.
    const AnsiString file = SaveFilePath(folder, SystemSaveName);
    AnsiString kept = file + kUnreadSuffix;
    // The rename never replaces a file. While it fails with EEXIST the number grows. For example,
    // with ".bad" and ".bad1" taken, the save ends up as "TVQESys.sav.bad2". Any other error ends
    // the loop.
    bool moved = FileSystem::RenameFileNoReplace(file, kept);
    for (int number = 1; !moved && errno == EEXIST; ++number) {
        kept = file + kUnreadSuffix + std::to_string(number);
        moved = FileSystem::RenameFileNoReplace(file, kept);
    }
    // errno is captured before the NativePath calls, which could overwrite it, so the message
    // reports the rename's own error.
    const int error = errno;
    const std::filesystem::path shown = FileSystem::NativePath(file);
    const std::filesystem::path keptShown = FileSystem::NativePath(kept);
    if (moved)
        std::fprintf(stderr,
                     "tvqe: the system save \"%s\" cannot be read (%s), so its scores and read marks are not used; it "
                     "is kept as \"%s\"\n",
                     shown.c_str(), why.c_str(), keptShown.c_str());
    else
        std::fprintf(stderr,
                     "tvqe: the system save \"%s\" cannot be read (%s), so its scores and read marks are not used; it "
                     "could not be kept as \"%s\" (%s)\n",
                     shown.c_str(), why.c_str(), keptShown.c_str(), std::strerror(error));
}

// ---- the top of the thread ----

void TCommonThread::Execute()
{
    const TGameCodeHold hold(*this);
    try {
        // From here every frame calls RunStep, which runs whatever step the logic thread last
        // installed.
        Form().SetOnUpdate([this](int dp) { RunStep(dp); });
        // The release guard is built before the dialog is made, so a Fail thrown during its set-up
        // still finalizes a dialog that exists.
        const Finally releaseDialog([this] { ReleaseDialog(); });
        dialog_ = screens_->MakeDialog();
        {
            // The watch is scoped to the dialog's set-up, so Fail can name the file this set-up
            // tripped on.
            const FileFaultWatch faults;
            if (dialog_ == nullptr || !dialog_->Initialize(DataFileMan))
                Fail("the yes/no dialog");
        }
        GameMain();
        // A termination the game code's own loop saw (before its first frame wait, say) ends the
        // game as one seen at a frame wait does: with the saves.
        CheckTerminated();
    } catch (const EGameEnd&) {
        // Only a normal end (EGameEnd) writes the system save and the settings.
        SaveSystem();
        SaveSettings();
    } catch (const EGameErr& error) {
        // A broken game ends without saving what it may have damaged, but never in silence.
        failure_ = StopText(Format("an error (%s)", error.what()), error.FileFault());
    } catch (const std::exception& error) {
        failure_ = StopText(Format("an error (%s)", error.what()), "");
    } catch (...) {
        failure_ = StopText("an unknown error", "");
    }
    // The frame hook is cleared before the form closes, so no later frame reaches RunStep on this
    // thread.
    Form().SetOnUpdate({});
    Form().CloseGame(failure_);
}

AnsiString TCommonThread::StopText(const AnsiString& error, const AnsiString& fileFault) const
{
    // Picks in order: the error's own file fault, then the form's data fault, then a generic text
    // naming the data source.
    if (!fileFault.empty())
        return "the game stopped: " + fileFault;
    if (!Form().DataFault().empty())
        return "the game stopped: " + Form().DataFault();
    return Format("the game stopped on %s in its data \"%s\"", error.c_str(), Form().DataSource().c_str());
}

void TCommonThread::Fail(const AnsiString& what)
{
    // Same order as StopText: the form's data fault wins, then the last file seen by the innermost
    // FileFaultWatch, else a generic line. The text is kept in failure_ for Execute to pass to
    // CloseGame.
    const FileFaultWatch* faults = FileFaultWatch::Current();
    const AnsiString fault = !Form().DataFault().empty() ? Form().DataFault()
                             : faults != nullptr       ? AnsiString(faults->Last())
                                                       : AnsiString();
    if (fault.empty())
        failure_ = Format("%s could not be set up from the game data \"%s\"", what.c_str(), Form().DataSource().c_str());
    else
        failure_ = what + " could not be set up: " + fault;
    Abort();
}

void TCommonThread::ReleaseDialog()
{
    if (dialog_ == nullptr)
        return;
    dialog_->Finalize();
    dialog_.reset();
}

// ---- the adventure part ----

void TCommonThread::CreateScreens()
{
    // Calling this twice is harmless: once all four screens are made, later calls return at once.
    if (screensMade_)
        return;
    // If any Fail below throws, the guard sees screensMade_ still false and finalizes whatever was
    // already made.
    const Finally unlessMade([this] {
        if (!screensMade_)
            ReleaseScreens();
    });
    const FileFaultWatch faults;
    // All four screens are made before any is initialized, so one missing screen fails the set
    // before any data is loaded.
    adventure_ = screens_->MakeAdventure();
    config_ = screens_->MakeConfigMenu();
    save_ = screens_->MakeSaveMenu();
    movie_ = screens_->MakeMovie();
    if (adventure_ == nullptr || config_ == nullptr || save_ == nullptr || movie_ == nullptr)
        Fail("the adventure screens");
    if (!adventure_->Initialize(DataFileMan))
        Fail("the adventure screen");
    if (!config_->Initialize(DataFileMan))
        Fail("the configuration menu");
    if (!save_->Initialize(DataFileMan))
        Fail("the save menu");
    if (!movie_->Initialize(DataFileMan))
        Fail("the movie player");
    screensMade_ = true;
}

void TCommonThread::ReleaseScreens()
{
    // The flag is cleared first. This method also serves the partial sets left by a failed
    // CreateScreens, which is why each screen is checked for null.
    screensMade_ = false;
    for (GameScreen* screen : {static_cast<GameScreen*>(adventure_.get()), static_cast<GameScreen*>(config_.get()),
                               static_cast<GameScreen*>(save_.get()), static_cast<GameScreen*>(movie_.get())})
        if (screen != nullptr)
            screen->Finalize();
    adventure_.reset();
    config_.reset();
    save_.reset();
    movie_.reset();
}

void TCommonThread::RunAdventure()
{
    // Each pass acts on one request. AdventureLoop, RebuildScreens and ResumeAdventure all end in
    // EndAdventure, which sets the next request or marks the adventure finished.
    while (!Terminated() && !adventureFinished_) {
        switch (request_) {
        case arRun:
            AdventureLoop();
            StopAllSounds();
            break;
        case arSong: RunMusicByNumber(); break;
        case arRebuildBlack: RebuildScreens(false); break;
        case arRebuildWhite: RebuildScreens(true); break;
        case arLoaded:
            FadeToBlack(kPlainFade);
            // A slot loaded from the save menu is taken up behind black, and the fade returns to
            // the adventure panel.
            adventure_->LoadResume();
            EndAdventure();
            FadeToPanel(kPlainFade, adventure_->Panel());
            break;
        default: adventureFinished_ = true; break;
        }
    }
}

void TCommonThread::RebuildScreens(bool white)
{
    EnterState7();
    // The screens are released before the fade, so the fade runs without them. ResumeAdventure
    // makes them again afterwards.
    ReleaseScreens();
    if (white)
        FadeToWhite(kPlainFade);
    else
        FadeToBlack(kPlainFade);
    StopBGM(true);
    FadeToScreen(kPlainFade);
    EnterStartState();
    ResumeAdventure();
}

void TCommonThread::ResumeAdventure()
{
    CreateScreens();
    adventure_->Resume();
    EndAdventure();
}

void TCommonThread::AdventureLoop()
{
    AdventureScreen* adventure = adventure_.get();
    // The close handlers capture the raw screen pointer. The clearHandlers guard removes them
    // before this method returns, so they never outlive a later ReleaseScreens.
    config_->SetOnClose([adventure](std::int32_t code) { adventure->OnConfigMenuClose(code); });
    save_->SetOnClose([adventure](std::int32_t code) { adventure->OnSaveMenuClose(code); });
    TGameForm& form = Form();
    {
        const Finally clearHandlers([&] {
            config_->SetOnClose({});
            save_->SetOnClose({});
        });
        // The fade is skipped when the form is already in the adventure state, for example on a
        // loop pass right after a resume.
        if (form.GetState() != fsAdventure)
            FadeToPanel(kPlainFade, adventure->Panel());
        const Finally takeDown([&] {
            SetStep({});
            form.DetachPanel(adventure->Panel());
            form.PopCursorKind();
        });
        // The guard registered just above undoes these steps in reverse on any exit, including a
        // throw from the wait.
        form.PushCursorKind();
        form.AttachPanel(adventure->Panel());
        SetStep([adventure](int dp) { adventure->Update(dp); });
        EnterAdventureState();
        form.ResetFrameCounters();
        // The frame wait only happens while the scenario runs. A scenario that has already ended
        // goes straight to EndAdventure.
        if (adventure->IsRunning())
            WaitFrame();
    }
    EndAdventure();
    SaveSystem();
}

void TCommonThread::EndAdventure()
{
    // The request resets to arRun, so a still-running adventure keeps the loop in AdventureLoop.
    request_ = arRun;
    if (adventure_ != nullptr && adventure_->IsRunning())
        return;
    // A script that failed ends the story as one that ended does, but the player is told why:
    // between frames, once.
    if (const AnsiString failure = adventure_ != nullptr ? adventure_->TakeFailure() : AnsiString(); !failure.empty())
        ShowGameError(failure);
    // Results 1 to 4 become the next request; for example, 3 gives arRebuildWhite, which rebuilds
    // through white. A result of 5 aborts the game. Anything else ends the adventure.
    const int result = ResultValue();
    if (result >= arSong && result <= arLoaded)
        request_ = static_cast<std::int8_t>(result);
    else if (result == 5)
        AbortGame();
    else
        adventureFinished_ = true;
}

void TCommonThread::StopAllSounds()
{
    GameSoundChannels* channels = Form().SoundChannels();
    if (channels == nullptr)
        return;
    if (channels->IsBGMPlaying())
        StopBGM(true);
    channels->StopVoice();
    channels->StopSE();
    if (channels->IsRearPlaying())
        channels->StopRear(true);
    if (channels->IsRear2Playing())
        channels->StopRear2();
    // Every level goes back to full after the stops, so the next scene or song starts at 100 on
    // all five channels.
    channels->SetBGMLevel(kFullLevel);
    channels->SetVoiceLevel(kFullLevel);
    channels->SetSELevel(kFullLevel);
    channels->SetRearLevel(kFullLevel);
    channels->SetRear2Level(kFullLevel);
}

// ---- the song part ----

void TCommonThread::RunMusic(std::uint8_t rankMode, std::uint8_t autoMode, std::int32_t* gauge, std::int32_t* score,
                             std::int32_t pack, const TSongID& code)
{
    StopBGM(true);
    FadeToScreen(kPlainFade);
    EnterStartState();
    // Each song gets a new screen. The release guard below stops and frees it on every exit after
    // this check.
    music_ = screens_->MakeMusic();
    if (music_ == nullptr)
        Fail("the song screen");
    const Finally release([this] { ReleaseMusic(); });
    const TUserConfig& config = records_->config;
    MusicOptions options;
    options.timingMode = config.MusicTimingMode;
    options.musicVolume = config.VolumeMainPlay;
    options.keyVolume = config.VolumeKeyboard;
    options.rankMode = rankMode;
    options.wordMode = config.MusicWordMode;
    options.anime = config.MusicAnime;
    // The start-up switch MusicForceAuto overrides the caller and forces auto mode 1.
    options.autoMode = MusicForceAuto != 0 ? 1 : autoMode;
    options.memorySave = MusicMemorySave;
    options.pack = pack;
    music_->SetOptions(options);
    // The outputs start at 0 before set-up, for the case where no value is assigned later.
    if (gauge != nullptr)
        *gauge = 0;
    if (score != nullptr)
        *score = 0;
    const FileFaultWatch faults;
    if (music_->Setup(DataFileMan, code)) {
        SleepWhileVoice();
        MusicScreen* music = music_.get();
        FadeToPanel(kSongFade, music->Panel());
        TGameForm& form = Form();
        const Finally takeDown([&] {
            SetStep({});
            form.DetachPanel(music->Panel());
            form.PopCursorKind();
        });
        form.PushCursorKind();
        form.SetCursorKind(-1);
        form.AttachPanel(music->Panel());
        // The step runs the song screen each frame until the wait returns. The takeDown guard then
        // removes it before the panel is detached.
        SetStep([music](int dp) { music->Step(dp); });
        EnterMusicState();
        form.ResetFrameCounters();
        music->Start();
        WaitFrame();
    } else {
        // The result stays the failed set-up's (the scenario's branches rely on it); the player
        // hears that the song was not played.
        const AnsiString why = faults.Last().empty() ? AnsiString("its files are missing or damaged") : faults.Last();
        ShowGameError(Format("The song \"%s\" of song pack %d cannot be loaded: %s.", SongIdCode(code).c_str(),
                             static_cast<int>(pack), why.c_str()));
        // Result 1 marks a song that was not played. The gauge below then reads the screen's
        // gauge, as for a song that failed while playing.
        SetResultValue(1);
    }
    const int result = ResultValue();
    // Results 0 and 1 take the screen's gauge (0 to 59). Any other result gives 59 in auto mode 1,
    // otherwise 0. The score counts only for result 0.
    if (gauge != nullptr)
        *gauge = result == 0 || result == 1 ? music_->GetGauge() : autoMode == 1 ? kFullGauge : 0;
    if (score != nullptr)
        *score = result == 0 ? music_->GetScore() : 0;
}

void TCommonThread::ReleaseMusic()
{
    if (music_ == nullptr)
        return;
    music_->Stop();
    music_->Release();
    music_.reset();
}

void TCommonThread::RunMusicByNumber()
{
    TGameState& scenario = records_->scenario.current;
    const std::int32_t number = scenario.GetMovie();
    EnterState7();
    ReleaseScreens();
    std::int32_t gauge = 0;
    if (number >= 0) {
        // The number carries both pack and song. For example, 207 gives pack 3 and song "TV07"; 5
        // gives pack 1 and "TV05".
        RunMusic(records_->config.MusicRankMode, records_->config.AvgAutoMode, &gauge, nullptr, number / 100 + 1,
                 MakeTag4(SongText(number % 100)));
    } else {
        // A number no song can have (a broken save) fails like a song that cannot be set up.
        SetResultValue(1);
    }
    // The gauge goes back to the scenario as its result value. It stays 0 when the number was
    // negative.
    scenario.SetResultValue(gauge);
    StopBGM(true);
    FadeToScreen(kPlainFade);
    EnterStartState();
    ResumeAdventure();
}
