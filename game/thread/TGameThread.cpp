/*
 * Runs the game's main program on top of TCommonThread. GameMain loops over the title menu and
 * acts on the choice the player made there: a new or loaded game, a free song, the score screen,
 * the demo or the exit. RunTitleMenu builds its own title, configuration and save screens for each
 * visit, runs the once-per-run title call and greeting, and waits until a menu sets a result other
 * than trNothing. Adventures go through PlayAdventure, which makes the four adventure screens and
 * hands them to RunAdventure. Free-play scores are compared with the system save and may lead to
 * name entry.
 */
#include "game/thread/TGameThread.h"

#include "game/thread/Finally.h"
#include "game/thread/FormScreenMaker.h"
#include "shell/GameGlobals.h"
#include "shell/form/TGameForm.h"
#include "shell/helpers/MissingFiles.h"
#include "shell/menus/ShellServices.h"

#include <utility>

namespace {

// The fades of the title flow, by the masks they wipe through.
constexpr std::int8_t kPlainFade = 0;
constexpr std::int8_t kLoadMenuFade = 1;
constexpr std::int8_t kScoreFade = 23;   // "FadeMask10_StripesN.bmp"
constexpr std::int8_t kConfigFade = 24;  // "FadeMask11_Star.bmp"
constexpr std::int8_t kNameFade = 27;    // "FadeMask14_Windmill.bmp"
constexpr std::int8_t kTitleFade = 29;   // "FadeMask16_Noise.bmp"
constexpr std::int32_t kTitleTrack = 1;
constexpr const char* kGreeting = "TitleVoice03";
constexpr const char* kFirstScene = "GameStart";
constexpr const char* kFreePlaySong = "TV07";
constexpr std::int32_t kDemoSong = 7;
constexpr std::uint8_t kDemoAuto = 2; // any key ends it, nothing is scored
constexpr std::int32_t kMenuClosed = 6;
constexpr std::int32_t kSlotLoaded = 5;

} // namespace

TGameThread::TGameThread(TGameForm& form, const MakerFactory& makeScreens) : TCommonThread(form, makeScreens)
{
    // The system save is read at construction, so SaveSystem finds it already checked and never
    // reads the file again.
    LoadSystem();
}

void TGameThread::GameMain()
{
    SetResultValue(trNothing);
    while (!Terminated()) {
        RunTitleMenu();
        switch (ResultValue()) {
        case trStart: NewGame(kFirstScene); break;
        case trLoad: LoadGame(); break;
        case trFreePlay: PlayFreeSong(StringToTag4(kFreePlaySong)); break;
        case trScores: RunSongScoreMenu(); break;
        case trDemo: MakeSongID(kDemoSong, 0, kDemoAuto); break;
        case trExit:
            SaveSystem();
            StopBGM(false);
            AbortGame();
        default: break; // the hidden buttons lead back to the title
        }
        // The system save is written after every title choice, so scores and read marks survive
        // whatever comes next.
        SaveSystem();
    }
    StopBGM(false);
}

// ---- the title flow ----

void TGameThread::RunTitleMenu()
{
    FadeToScreen(kPlainFade);
    EnterStartState();
    const FileFaultWatch faults;
    std::unique_ptr<TitleScreen> title = Screens().MakeTitle();
    std::unique_ptr<ConfigScreen> config = Screens().MakeConfigMenu();
    std::unique_ptr<SaveScreen> save = Screens().MakeSaveMenu();
    // Fail never returns, so the release guard below is only built once all three screens exist.
    if (title == nullptr || config == nullptr || save == nullptr)
        Fail("the title menus"); // what was made goes unprepared
    const Finally release([&] {
        title->Finalize();
        config->Finalize();
        save->Finalize();
    });
    if (!title->Initialize(DataFileMan))
        Fail("the title menu");
    if (!config->Initialize(DataFileMan))
        Fail("the configuration menu");
    if (!save->Initialize(DataFileMan))
        Fail("the save menu");
    // Close code 6 (closed) puts the result back to trNothing, so the title loop keeps running.
    config->SetOnClose([this](std::int32_t code) {
        if (code == kMenuClosed)
            SetResult(trNothing);
    });
    // A loaded slot (5) sets trLoad, which ends the title loop; GameMain then calls LoadGame.
    // Closing the menu (6) keeps the title running.
    save->SetOnClose([this](std::int32_t code) {
        if (code == kSlotLoaded)
            SetResult(trLoad);
        else if (code == kMenuClosed)
            SetResult(trNothing);
    });
    TGameForm& form = Form();
    const Finally takeDown([&] {
        form.DetachPanel(title->Panel());
        config->SetOnClose({});
        save->SetOnClose({});
    });
    // Only the first title of the run plays the title call. std::exchange also limits the greeting
    // voice to that first visit.
    if (firstTitle_)
        TitleCall(*title);
    title->Show();
    PlayBGM(kTitleTrack, true, true);
    if (std::exchange(firstTitle_, false))
        FormShellServices(form).PlaySystemSE(kGreeting);
    FadeToPanel(kTitleFade, title->Panel());
    form.AttachPanel(title->Panel());
    SetResultValue(trNothing);
    // The title's buttons set the result during the wait. Results that open a menu return here
    // when that menu's close handler sets trNothing again.
    while (ResultValue() == trNothing) {
        title->StartIdle();
        EnterState2();
        WaitFrame();
        title->StopIdle();
        switch (ResultValue()) {
        case trConfig: VisitConfigMenu(*title, *config); break;
        case trLoad: VisitLoadMenu(*save); break;
        case trExit: WaitVoice(); break;
        case trStart: ClearGameState(); break;
        default: break;
        }
    }
}

void TGameThread::TitleCall(TitleScreen& title)
{
    TGameForm& form = Form();
    form.SetCursorKind(-1);
    {
        // Runs even when the wait throws, so the call's resources and hooks are gone before the
        // cursor is restored.
        const Finally end([&] {
            title.Release();
            SetStep({});
            form.DetachPanel(title.TitleCallPanel());
            // The title's drawing hooks must not outlive it when the game ends during the call.
            form.SetOnRedraw({});
            form.SetOnDraw({});
        });
        // State 2 first: the wait thread runs frames in the loading state the title was made in,
        // and must not step the call or draw its transition. The loading screen stays until the
        // transition's first picture, drawn at once.
        EnterState2();
        title.TitleCallStart();
        form.AttachPanel(title.TitleCallPanel());
        SetStep([&title](int dp) { title.TitleCallStep(dp); });
        form.Redraw();
        WaitFrame();
    }
    form.SetCursorKind(0);
}

void TGameThread::VisitConfigMenu(TitleScreen& title, ConfigScreen& config)
{
    TGameForm& form = Form();
    // The config panel replaces the title's for the visit, and the title's panel is attached again
    // afterwards.
    form.DetachPanel(title.Panel());
    config.Refresh();
    {
        const Finally detach([&] { form.DetachPanel(config.Panel()); });
        form.AttachPanel(config.Panel());
        FadeToPanel(kConfigFade, form.RootPanel());
        EnterState2();
        WaitFrame();
        // The settings are written after each visit, once the menu has closed.
        SaveSettings();
    }
    form.AttachPanel(title.Panel());
    // The fade back to the title only runs when the menu left the result at trNothing.
    if (ResultValue() == trNothing)
        FadeToPanel(kConfigFade, form.RootPanel());
}

void TGameThread::VisitLoadMenu(SaveScreen& save)
{
    TGameForm& form = Form();
    // The current game state is cleared before the load menu opens.
    ClearGameState();
    save.Open(SaveScreen::kModeLoad);
    {
        const Finally detach([&] { form.DetachPanel(save.Panel()); });
        form.AttachPanel(save.Panel());
        FadeToPanel(kLoadMenuFade, form.RootPanel());
        EnterState2();
        WaitFrame();
    }
    if (ResultValue() == trNothing)
        FadeToPanel(kLoadMenuFade, form.RootPanel());
    save.Close();
}

void TGameThread::ClearGameState()
{
    TGameState& current = Records().scenario.current;
    // A cleared state starts from the flags and values held in the system save.
    current.Clear();
    current.CopySystemFlagsFrom(Records().system);
    current.CopySystemValuesFrom(Records().system);
}

// ---- the adventure ----

template <typename Opening> void TGameThread::PlayAdventure(Opening open)
{
    TGameForm& form = Form();
    form.PushCursorKind();
    // Screens are released and the cursor kind is popped on every exit, including a Fail or a game
    // end thrown from inside the adventure.
    const Finally release([&] {
        ReleaseScreens();
        form.PopCursorKind();
    });
    form.SetCursorKind(0);
    StopBGM(true);
    FadeToScreen(kPlainFade);
    EnterStartState();
    CreateScreens();
    // Each game runs to its own end, also after an earlier one in the same run.
    SetAdventureFinished(false);
    // The opening either starts a scene or resumes a loaded slot. EndAdventure then turns the
    // thread result into RunAdventure's first request.
    open(*Adventure());
    EndAdventure();
    RunAdventure();
}

void TGameThread::NewGame(const AnsiString& scene)
{
    PlayAdventure([&](AdventureScreen& adventure) {
        adventure.StartScenario(scene);
        SleepWhileVoice();
    });
}

void TGameThread::LoadGame()
{
    PlayAdventure([](AdventureScreen& adventure) { adventure.LoadResume(); });
}

// ---- songs ----

void TGameThread::PlayFreeSong(const TSongID& code)
{
    const TUserConfig& config = Records().config;
    std::int32_t score = 0;
    RunMusic(config.MusicRankMode, config.MusicAutoMode, nullptr, &score, 0, code);
    // A song that played itself (by the setting or the start-up switch) records nothing.
    if (ResultValue() == 0 && config.MusicAutoMode == 0 && MusicForceAuto == 0)
        RecordFreePlayScore(score, code);
}

void TGameThread::RecordFreePlayScore(std::int32_t score, const TSongID& code)
{
    const std::uint8_t rankMode = Records().config.MusicRankMode;
    // Only a score strictly above the stored best is recorded. For example, with a best of 900, a
    // score of 900 does nothing and 901 opens name entry.
    const auto best = static_cast<std::int32_t>(Records().system.GetScoreValue(rankMode, code));
    if (score <= best)
        return;
    AnsiString name;
    RunNameEntry(score, name);
    // The score is stored even when name entry could not be shown, with the name left empty.
    Records().system.SetScoreEntry(rankMode, code, static_cast<std::uint32_t>(score), name);
}

void TGameThread::RunNameEntry(std::int32_t score, AnsiString& name)
{
    std::unique_ptr<NameEntryScreen> entry = Screens().MakeNameEntry();
    if (entry == nullptr)
        Fail("the name entry");
    const Finally release([&] { entry->Finalize(); });
    if (!entry->Initialize(DataFileMan))
        Fail("the name entry");
    // When Begin fails, the method returns without waiting and the caller's name is not touched.
    if (!entry->Begin(score))
        return;
    PlayBGM(kTitleTrack, true, true);
    FadeToPanel(kNameFade, entry->Panel());
    TGameForm& form = Form();
    const Finally detach([&] { form.DetachPanel(entry->Panel()); });
    form.AttachPanel(entry->Panel());
    EnterState2();
    WaitFrame();
    name = entry->Name();
}

void TGameThread::RunSongScoreMenu()
{
    std::unique_ptr<ScoreScreen> scores = Screens().MakeScoreMenu();
    if (scores == nullptr)
        Fail("the song score screen");
    const Finally release([&] { scores->Finalize(); });
    // A score screen that cannot initialize or open returns to the title without an error, unlike
    // the name entry.
    if (!scores->Initialize(DataFileMan))
        return;
    PlayBGM(kTitleTrack, true, true);
    if (!scores->Open(Records().config.MusicRankMode))
        return;
    FadeToPanel(kScoreFade, scores->Panel());
    TGameForm& form = Form();
    const Finally detach([&] { form.DetachPanel(scores->Panel()); });
    form.AttachPanel(scores->Panel());
    EnterState2();
    WaitFrame();
}

void TGameThread::MakeSongID(std::int32_t number, std::uint8_t rankMode, std::uint8_t autoMode)
{
    // The demo passes 7, which becomes "TV07", played from pack 0.
    RunSong(SongText(number), rankMode, autoMode);
}

void TGameThread::RunSong(const AnsiString& code, std::uint8_t rankMode, std::uint8_t autoMode)
{
    RunMusic(rankMode, autoMode, nullptr, nullptr, 0, MakeTag4(code));
    // The title music resumes after the song, for the title menu that follows.
    PlayBGM(kTitleTrack, true, true);
}

std::unique_ptr<TMainThread> TGameThread::Start(TGameForm& form)
{
    // The real game hands FormScreenMaker the form and the records that TCommonThread's
    // constructor already created.
    return std::make_unique<TGameThread>(
        form, [](TGameForm& f, GameRecords& records) { return std::make_unique<FormScreenMaker>(f, records); });
}
