/*
 * Tests CommonThread through ThreadFixture's fake screen maker. Each test makes a thread with
 * MakeThread, gives it a body and runs Execute. It then checks the fixture's log of dialog and
 * screen calls, the files left in the test folder, the form's state and failure text, the message
 * boxes and captured stderr. The maker's missing and failing sets choose which fake screens cannot
 * be made or cannot be set up. Its musicSetup, musicResult and adventureStep settings steer the
 * song and adventure screens.
 */
#include "game/thread/TCommonThread.h"

#include "shell/GameExceptions.h"
#include "shell/GameGlobals.h"
#include "scenario/records/TReadMesTable.h"
#include "scenario/records/TSystemState.h"
#include "scenario/saves/SystemSave.h"
#include "tests/game/thread/ThreadFixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace GameTest;

class TCommonThreadTest : public ThreadFixture {
protected:
    // Only the file's existence is checked; its contents are read back through LoadSystemData
    // where they matter.
    bool SystemSaveWritten() const { return std::filesystem::exists(folder.Path() / "TVQESys.sav"); }
    bool SettingsWritten() const { return std::filesystem::exists(folder.Path() / "Tvqe.ini"); }
};

TEST_F(TCommonThreadTest, TheEndOfTheGameReleasesTheDialogThenWritesTheSystemSaveAndTheSettings)
{
    auto thread = MakeThread<CommonThread>();
    thread->body = [](CommonThread& t) { t.AbortGame(); };
    thread->Execute();
    // The dialog is finalized and deleted before anything is saved, and the system save is written
    // before the settings.
    EXPECT_EQ(log, (Log{"dialog Initialize", "dialog Finalize", "dialog delete", "save system", "save settings"}));
    EXPECT_TRUE(SystemSaveWritten());
    EXPECT_TRUE(SettingsWritten());
    // closes counts the form's close requests: an ended game asks exactly once.
    EXPECT_EQ(form->GetState(), fsClosing);
    EXPECT_EQ(closes, 1);
}

// A system save the game cannot read (damaged, or from a newer build) still holds the player's
// scores: the end of the game sets it aside before writing its own, as "TVQESys.sav.bad", or, when
// an earlier one was set aside there, under the first free "TVQESys.sav.bad1", "TVQESys.sav.bad2"
// ..., never over one of them; stderr names the file it is kept as and what is wrong. A readable
// one is simply replaced.
TEST_F(TCommonThreadTest, ASystemSaveTheGameCouldNotReadIsKeptBeforeItIsWrittenOver)
{
    const auto save = folder.Path() / "TVQESys.sav";
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Writes `bytes` as the system save, then runs a whole game end over it and returns what it
    // wrote to stderr.
    const auto endWith = [&](const std::string& bytes) {
        std::ofstream(save, std::ios::binary) << bytes;
        auto thread = MakeThread<CommonThread>();
        thread->body = [](CommonThread& t) { t.AbortGame(); };
        testing::internal::CaptureStderr();
        thread->Execute();
        return testing::internal::GetCapturedStderr();
    };
    // The exact stderr line for a header-less save set aside as `kept`.
    const auto told = [&](const char* kept) {
        return "tvqe: the system save \"" + save.string() + "\" cannot be read (it does not begin with a save's header), "
               "so its scores and read marks are not used; it is kept as \"" + (folder.Path() / kept).string() + "\"\n";
    };
    // A name taken in advance, so the third case must skip past it.
    std::ofstream(folder.Path() / "TVQESys.sav.bad2", std::ios::binary) << "a gap's neighbour";
    const struct {
        const char* bytes;
        const char* kept;
    } cases[] = {
        {"scores from one build", "TVQESys.sav.bad"},
        {"scores from another", "TVQESys.sav.bad1"},
        {"scores from a third", "TVQESys.sav.bad3"}, // .bad2 is taken
    };
    // The cases run in order over one folder, so each finds the names before it taken: the first
    // gets ".bad", the second ".bad1", and the third finds ".bad2" taken and gets ".bad3".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        EXPECT_EQ(endWith(c.bytes), told(c.kept));
        EXPECT_EQ(read(folder.Path() / c.kept), c.bytes);
        TSystemState system;
        TReadMesTable readMes;
        // Each run leaves its own readable save behind, which the next case then overwrites with
        // its bytes.
        EXPECT_TRUE(LoadSystemData(folder.GameName(), system, readMes)) << "the game's own save is written";
    }
    EXPECT_EQ(read(folder.Path() / "TVQESys.sav.bad"), "scores from one build") << "the first one set aside stays";
    EXPECT_EQ(read(folder.Path() / "TVQESys.sav.bad2"), "a gap's neighbour");

    // With the kept files gone, the save on disk is the game's own from the last case, so this run
    // has nothing to set aside.
    for (const auto& c : cases)
        std::filesystem::remove(folder.Path() / c.kept);
    auto again = MakeThread<CommonThread>();
    again->body = [](CommonThread& t) { t.AbortGame(); };
    again->Execute();
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "TVQESys.sav.bad")) << "a save the game can read is not kept aside";
}

// A system save that cannot be written (here a folder stands in its place) is told on stderr by
// its path on disk and the system's reason; the game still ends normally and writes its settings.
TEST_F(TCommonThreadTest, AFailedSystemSaveIsTold)
{
    // Writing a file where a directory stands fails, and "(Is a directory)" is the system's text
    // for that error.
    std::filesystem::create_directory(folder.Path() / "TVQESys.sav");
    auto thread = MakeThread<CommonThread>();
    thread->body = [](CommonThread& t) { t.AbortGame(); };
    testing::internal::CaptureStderr();
    thread->Execute();
    const std::string told = testing::internal::GetCapturedStderr();
    // The write failure is only reported; it does not turn the ended game into a failure.
    EXPECT_EQ(form->GameFailure(), "") << "a game that ends as asked is no failure";
    const std::string file = (folder.Path() / "TVQESys.sav").string();
    EXPECT_NE(told.find("tvqe: the system save \"" + file + "\" could not be written (Is a directory)\n"), std::string::npos)
        << told;
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "TVQESys.sav")) << "a folder is no save to keep";
    EXPECT_TRUE(SettingsWritten());
    EXPECT_EQ(closes, 1);
}

// Settings that cannot be written (here a folder stands in their place) are told on stderr by
// their path on disk, not by the game's own name for the file, and why.
TEST_F(TCommonThreadTest, FailedSettingsAreToldByTheirPathOnDisk)
{
    std::filesystem::create_directory(folder.Path() / "Tvqe.ini");
    auto thread = MakeThread<CommonThread>();
    thread->body = [](CommonThread& t) { t.AbortGame(); };
    testing::internal::CaptureStderr();
    thread->Execute();
    const std::string told = testing::internal::GetCapturedStderr();
    const std::string file = (folder.Path() / "Tvqe.ini").string();
    EXPECT_NE(told.find("tvqe: the settings \"" + file + "\" could not be written (Is a directory)\n"), std::string::npos) << told;
    // A failure to write the settings does not stop the system save, which is written before them.
    EXPECT_TRUE(SystemSaveWritten());
}

// A close request that comes while the thread sets up (a stop signal at start-up) is seen by the
// main program's own loop, which then returns without a frame wait: the game still saves.
TEST_F(TCommonThreadTest, AMainProgramThatReturnsOnTerminationStillSaves)
{
    auto thread = MakeThread<CommonThread>();
    // A thread that is terminated and returns gives the same log as AbortGame.
    thread->body = [](CommonThread& t) { t.Terminate(); };
    thread->Execute();
    EXPECT_EQ(log, (Log{"dialog Initialize", "dialog Finalize", "dialog delete", "save system", "save settings"}));
    EXPECT_TRUE(SystemSaveWritten());
    EXPECT_TRUE(SettingsWritten());
    EXPECT_EQ(closes, 1);
}

TEST_F(TCommonThreadTest, ABrokenGameClosesWithoutSaving)
{
    auto thread = MakeThread<CommonThread>();
    // An exception other than the game's end still releases the dialog, but both saves are
    // skipped.
    thread->body = [](CommonThread&) { throw EGameErr(); };
    thread->Execute();
    EXPECT_EQ(log, (Log{"dialog Initialize", "dialog Finalize", "dialog delete"}));
    EXPECT_FALSE(SystemSaveWritten());
    EXPECT_FALSE(SettingsWritten());
    EXPECT_EQ(closes, 1);
    EXPECT_NE(form->GameFailure().find("GameErr"), std::string::npos) << "the main program tells why: "
                                                                        << form->GameFailure();
}

TEST_F(TCommonThreadTest, ADialogThatCannotBeMadeOrSetUpEndsTheGameBeforeTheMainProgram)
{
    // "missing" makes the maker fail to create the dialog; "failing" creates it, but its
    // Initialize fails.
    for (const char* how : {"missing", "failing"}) {
        log.clear();
        auto thread = MakeThread<CommonThread>();
        (std::string(how) == "missing" ? maker->missing : maker->failing).insert("dialog");
        bool ran = false;
        thread->body = [&](CommonThread&) { ran = true; };
        thread->Execute();
        EXPECT_FALSE(ran) << how;
        EXPECT_NE(form->GameFailure().find("the yes/no dialog could not be set up"), std::string::npos)
            << how << ": " << form->GameFailure();
        // Even this early end writes the settings last.
        EXPECT_EQ(log.back(), "save settings") << how;
        // Finalize runs only on a dialog that was made; a missing one has nothing to finalize.
        EXPECT_EQ(Count("dialog Finalize"), std::string(how) == "missing" ? 0u : 1u) << how;
    }
}

TEST_F(TCommonThreadTest, EndAdventureTurnsTheResultIntoTheNextRequest)
{
    auto thread = MakeThread<CommonThread>();
    const struct {
        int result;
        std::int8_t request;
        bool finished;
    } cases[] = {{0, 0, true}, {1, 1, false}, {2, 2, false}, {3, 3, false}, {4, 4, false}, {6, 0, true}, {-1, 0, true}};
    for (const auto& c : cases) {
        // One thread serves every case, so the finished flag is reset before each.
        thread->SetAdventureFinished(false);
        thread->SetResultValue(c.result);
        thread->EndAdventure();
        EXPECT_EQ(thread->Request(), c.request) << c.result;
        EXPECT_EQ(thread->AdventureFinished(), c.finished) << c.result;
    }
    // Result 5 does not become a request: EndAdventure throws EGameEnd and marks the thread
    // terminated.
    thread->SetResultValue(5);
    EXPECT_THROW(thread->EndAdventure(), EGameEnd) << "5 ends the game";
    EXPECT_TRUE(thread->Terminated());
}

TEST_F(TCommonThreadTest, EndAdventureWithTheScreenStillRunningRunsTheLoopAgain)
{
    auto thread = MakeThread<CommonThread>();
    thread->CreateScreens();
    // While the adventure screen still runs, its result is ignored: no request is made and the
    // loop is not finished.
    maker->adventure->running = true;
    thread->SetResultValue(1);
    thread->EndAdventure();
    EXPECT_EQ(thread->Request(), 0);
    EXPECT_FALSE(thread->AdventureFinished());
    thread->ReleaseScreens();
}

TEST_F(TCommonThreadTest, ScreensAreMadeAndSetUpInOrderAndAFailureReleasesThemAll)
{
    auto thread = MakeThread<CommonThread>();
    thread->CreateScreens();
    // A second CreateScreens finds the screens made and logs nothing more.
    thread->CreateScreens(); // made already: nothing
    EXPECT_TRUE(thread->ScreensMade());
    thread->ReleaseScreens();
    // Screens are set up, finalized and deleted in one fixed order: adventure, config, save,
    // movie.
    EXPECT_EQ(log, (Log{"adventure Initialize", "config Initialize", "save Initialize", "movie Initialize",
                        "adventure Finalize", "config Finalize", "save Finalize", "movie Finalize", "adventure delete",
                        "config delete", "save delete", "movie delete"}));

    log.clear();
    // The save screen's Initialize fails, so set-up stops before the movie screen.
    maker->failing.insert("save");
    EXPECT_THROW(thread->CreateScreens(), EGameEnd);
    EXPECT_FALSE(thread->ScreensMade());
    EXPECT_EQ(Count("movie Initialize"), 0u) << "set-up stops at the first failure";
    // Release finalizes every screen that was made, even ones never initialized.
    EXPECT_EQ(Count("movie Finalize"), 1u) << "what was made is released";
    EXPECT_EQ(maker->adventure, nullptr);
}

TEST_F(TCommonThreadTest, AScreenThatCannotBeMadeDeletesTheOthersUnprepared)
{
    auto thread = MakeThread<CommonThread>();
    // When any screen cannot be made, no screen is initialized, and those already made are still
    // deleted.
    maker->missing.insert("movie");
    EXPECT_THROW(thread->CreateScreens(), EGameEnd);
    EXPECT_EQ(Count("adventure Initialize"), 0u);
    EXPECT_EQ(Count("adventure delete"), 1u);
}

// The song's results by its thread result and the auto mode it was asked for.
TEST_F(TCommonThreadTest, RunMusicResultTable)
{
    // setup and result drive the fake song screen, autoMode is asked for, and forced is put in
    // MusicForceAuto. gauge and score are the values written back, and playedAuto is the auto mode
    // the screen received.
    const struct {
        bool setup;
        int result;
        std::uint8_t autoMode;
        std::uint8_t forced;
        int gauge;
        int score;
        std::uint8_t playedAuto;
    } cases[] = {
        {true, 0, 0, 0, 40, 1234, 0}, // cleared
        {true, 1, 0, 0, 40, 0, 0},    // failed
        {true, 2, 0, 0, 0, 0, 0},     // aborted
        {true, 2, 1, 0, 59, 0, 1},    // aborted in auto mode: the full gauge
        {true, 2, 2, 0, 0, 0, 2},     // the demo
        {true, 0, 0, 1, 40, 1234, 1}, // forced auto plays itself; the results are the argument's
        {true, 2, 0, 1, 0, 0, 1},
        {false, 0, 0, 0, 40, 0, 0},   // no set-up: result 1, the screen's gauge
    };
    for (const auto& c : cases) {
        log.clear();
        MusicForceAuto = c.forced;
        auto thread = MakeThread<CommonThread>();
        maker->musicSetup = c.setup;
        maker->musicResult = c.result;
        std::int32_t gauge = -1;
        std::int32_t score = -1;
        // By the options test below, the first argument becomes rankMode and the fifth becomes the
        // song pack.
        thread->body = [&](CommonThread& t) { t.RunMusic(0, c.autoMode, &gauge, &score, 0, StringToTag4("TV07")); };
        boxes.clear();
        thread->Execute();
        const bool told = std::any_of(boxes.begin(), boxes.end(), [](const ShellTest::MessageBoxCall& box) {
            return box.text.find("The song \"TV07\"") != std::string::npos;
        });
        // The global is cleared before any assertion, so a failing ASSERT cannot leave it set for
        // later tests.
        MusicForceAuto = 0;
        const std::string row = std::to_string(c.result) + "/" + std::to_string(c.autoMode) + (c.setup ? "" : " no set-up");
        EXPECT_EQ(gauge, c.gauge) << row;
        EXPECT_EQ(score, c.score) << row;
        EXPECT_EQ(maker->options.autoMode, c.playedAuto) << row;
        EXPECT_EQ(Count("music Start"), c.setup ? 1u : 0u) << row;
        // Only a song that failed set-up puts up a box naming it, and it is then never started.
        EXPECT_EQ(told, !c.setup) << row << ": a song not loaded is told";
        const std::size_t stop = Find("music Stop");
        ASSERT_NE(stop, std::string::npos) << row;
        // Whatever the case, the song screen is stopped, released and deleted, in consecutive log
        // entries.
        EXPECT_EQ(log[stop + 1], "music Release") << row;
        EXPECT_EQ(log[stop + 2], "music delete") << row;
    }
}

// The thread's Game Error boxes, a song's that cannot be loaded and a story's that failed, break
// their text at spaces into lines that keep the box narrower than the screen, keeping the lines the
// text has of its own.
TEST_F(TCommonThreadTest, ItsGameErrorBoxesBreakTheirTextIntoLines)
{
    auto thread = MakeThread<CommonThread>();
    // The song fails to load, which gives the first box; the adventure step sets a script failure,
    // which gives the second.
    maker->musicSetup = false;
    maker->adventureStep = [&](FakeAdventure& adventure) {
        adventure.running = false;
        adventure.failure = "The script \"scr00001.dvo\" in \"/a/folder/Script_Pak\" failed at offset 12:\n"
                            "the jump leads to 5012, outside the code.\nThe story ends here.";
        SetThreadResult(0);
    };
    thread->body = [](CommonThread& t) {
        t.RunMusic(0, 0, nullptr, nullptr, 0, StringToTag4("TV07"));
        t.CreateScreens();
        t.Adventure()->StartScenario("GameStart");
        t.EndAdventure();
        t.RunAdventure();
        t.ReleaseScreens();
    };
    thread->Execute();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Game Error");
    // The break falls at the space before "missing", the last one that keeps the line narrow
    // enough.
    EXPECT_EQ(boxes[0].text, "The song \"TV07\" of song pack 0 cannot be loaded: its files are\nmissing or damaged.");
    EXPECT_EQ(boxes[1].caption, "Game Error");
    // The text's own line breaks stay, and a too-long first line is broken once more at a space.
    EXPECT_EQ(boxes[1].text, "The script \"scr00001.dvo\" in \"/a/folder/Script_Pak\" failed at\noffset 12:\n"
                             "the jump leads to 5012, outside the code.\nThe story ends here.");
}

TEST_F(TCommonThreadTest, RunMusicHandsTheSettingsToTheSongScreen)
{
    auto thread = MakeThread<CommonThread>();
    TUserConfig& config = thread->Records().config;
    // Each setting is copied to its field of the options the song screen receives, as `expected`
    // lists.
    config.MusicTimingMode = 0;
    config.VolumeMainPlay = 80;
    config.VolumeKeyboard = 60;
    config.MusicWordMode = 2;
    config.MusicAnime = 0;
    // MusicMemorySave is a global, reset right after the run; it arrives as memorySave.
    MusicMemorySave = 1;
    thread->body = [](CommonThread& t) { t.RunMusic(1, 0, nullptr, nullptr, 3, StringToTag4("TV12")); };
    thread->Execute();
    MusicMemorySave = 0;
    MusicOptions expected;
    expected.timingMode = 0;
    expected.musicVolume = 80;
    expected.keyVolume = 60;
    expected.rankMode = 1;
    expected.wordMode = 2;
    expected.anime = 0;
    expected.autoMode = 0;
    expected.memorySave = 1;
    expected.pack = 3;
    EXPECT_EQ(maker->options, expected);
    EXPECT_TRUE(Logged_("music Setup TV12 pack 3"));
}

// The scenario's song by number: its code and pack, the gauge stored for the scenario, and the
// adventure screens released before it and made again after it.
TEST_F(TCommonThreadTest, RunMusicByNumberTable)
{
    // The number's hundreds digit plus one is the pack, and its last two digits are the song. For
    // example, 212 gives pack 3 and song "TV12". A negative number plays no song and stores gauge
    // 0.
    const struct {
        std::int32_t number;
        const char* setup; // empty: no song
        std::int32_t gauge;
    } cases[] = {{7, "music Setup TV07 pack 1", 40}, {105, "music Setup TV05 pack 2", 40},
                 {212, "music Setup TV12 pack 3", 40}, {-5, "", 0}};
    for (const auto& c : cases) {
        log.clear();
        auto thread = MakeThread<CommonThread>();
        thread->Records().config.AvgAutoMode = 1;
        thread->Records().scenario.current.SetMovie(c.number);
        // -1 is set first, so the stored gauge, whether 40 or 0, is seen to be written by
        // RunMusicByNumber.
        thread->Records().scenario.current.SetResultValue(-1);
        thread->body = [](CommonThread& t) {
            t.CreateScreens();
            t.RunMusicByNumber();
            t.ReleaseScreens();
        };
        thread->Execute();
        const std::string row = std::to_string(c.number);
        EXPECT_EQ(thread->Records().scenario.current.GetResultValue(), c.gauge) << row;
        if (*c.setup != 0) {
            EXPECT_TRUE(Logged_(c.setup)) << row;
            // The adventure's auto mode setting is what the song plays with.
            EXPECT_EQ(maker->options.autoMode, 1) << row << ": the adventure's auto mode";
            // The adventure screens are deleted before the song screen gets its options.
            EXPECT_LT(Find("adventure delete"), Find("music SetOptions")) << row;
        } else {
            EXPECT_EQ(Count("music SetOptions"), 0u) << row << ": no song has a negative number";
        }
        const std::size_t resumed = Find("adventure Resume");
        ASSERT_NE(resumed, std::string::npos) << row;
        // The screens are made once by the body and made again after the song, which then resumes
        // the adventure.
        EXPECT_EQ(Count("adventure Initialize"), 2u) << row;
        EXPECT_EQ(thread->Request(), 0) << row;
    }
}

// A scenario that asks for a rebuild through black, then a loaded game, then halts.
TEST_F(TCommonThreadTest, RunAdventureActsOnEachRequestUntilTheScenarioEnds)
{
    auto thread = MakeThread<CommonThread>();
    // One result is taken per adventure loop. 2 rebuilds the screens and resumes, 4 resumes from a
    // loaded game, and 0 ends the scenario.
    std::deque<int> results{2, 4, 0};
    maker->adventureStep = [&](FakeAdventure& adventure) {
        adventure.running = false;
        SetThreadResult(results.front());
        results.pop_front();
    };
    thread->body = [](CommonThread& t) {
        t.CreateScreens();
        t.Adventure()->StartScenario("GameStart");
        t.EndAdventure();
        t.RunAdventure();
        t.ReleaseScreens();
    };
    thread->Execute();
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(thread->AdventureFinished());
    const std::size_t rebuilt = Find("adventure Resume");
    ASSERT_NE(rebuilt, std::string::npos);
    EXPECT_NE(Find("adventure delete"), std::string::npos);
    EXPECT_LT(Find("adventure delete"), rebuilt) << "the screens are made again for the rebuild";
    EXPECT_NE(Find("adventure LoadResume", rebuilt), std::string::npos);
    // Three loops, so three system saves.
    EXPECT_EQ(Count("save system"), 3u) << "after every adventure loop";
    // No menu was closed, so the adventure hears of no config menu closing.
    EXPECT_EQ(Count("adventure OnConfigMenuClose 6"), 0u);
}

TEST_F(TCommonThreadTest, TheAdventureLoopLendsTheMenusTheAdventuresCloseMethodsWhileItRuns)
{
    auto thread = MakeThread<CommonThread>();
    bool lent = false;
    maker->adventureStep = [&](FakeAdventure& adventure) {
        // Checked while the loop runs: both menus then hold a close method.
        lent = maker->config->HasOnClose() && maker->save->HasOnClose();
        // Closing the config menu with 6 reaches the adventure as OnConfigMenuClose 6.
        maker->config->CloseWith(6);
        adventure.running = false;
        SetThreadResult(0);
    };
    thread->body = [&](CommonThread& t) {
        t.CreateScreens();
        t.Adventure()->StartScenario("GameStart");
        t.EndAdventure();
        t.RunAdventure();
        // When the loop returns, the lent close method is taken back, and the form stays in the
        // adventure state.
        EXPECT_FALSE(maker->config->HasOnClose());
        EXPECT_EQ(form->GetState(), fsAdventure);
        t.ReleaseScreens();
    };
    thread->Execute();
    EXPECT_TRUE(lent);
    EXPECT_TRUE(Logged_("adventure OnConfigMenuClose 6"));
}

TEST_F(TCommonThreadTest, MakeTag4)
{
    // SongText turns the number into text, and MakeTag4 packs that text into the four bytes of a
    // song code: 7 gives "TV07".
    EXPECT_EQ(std::string(TCommonThread::MakeTag4(TCommonThread::SongText(7)).FCode, 4), "TV07");
    EXPECT_EQ(std::string(TCommonThread::MakeTag4(TCommonThread::SongText(123)).FCode, 4), std::string(4, '\0'));
}

} // namespace
