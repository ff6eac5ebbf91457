/*
 * Runs the game's logic thread through its title loop on recording screens, which write each
 * screen step and save into the fixture's log. The tests then check the order and counts of those
 * lines. Each test gives Run a queue of title choices and may change the recording maker or the
 * thread's records before Execute. Execute runs to the end on the test's own thread, so every
 * assertion reads a finished log. Find fixes the order of two events, and Count fixes how many
 * times one happened.
 */
#include "game/thread/TGameThread.h"

#include "scenario/saves/SystemSave.h"
#include "shell/GameGlobals.h"
#include "tests/game/thread/ThreadFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace GameTest;

class TGameThreadTest : public ThreadFixture {
protected:
    // The game's thread on the recording screens, the title answering `choices` and then exit.
    std::unique_ptr<GameThread> Run(std::deque<int> choices, const std::function<void(GameThread&)>& prepare = {})
    {
        auto thread = MakeThread<GameThread>();
        // The maker is written only after MakeThread, since it is the thread being made that
        // creates it.
        maker->titleChoices = std::move(choices);
        if (prepare)
            prepare(*thread);
        // Execute returns only once the game has ended, so the returned thread's records hold the
        // state after the exit saves.
        thread->Execute();
        return thread;
    }
};

TEST_F(TGameThreadTest, TheTitleCallRunsOnlyOnTheFirstPassAndEveryPassEndsWithOneSystemSave)
{
    // Once the three choices are used up the title answers with exit (choice 10), so the run has
    // four title passes.
    const auto thread = Run({5, 6, 7});
    EXPECT_EQ(Count("title TitleCallStart"), 1u);
    EXPECT_LT(Find("title TitleCallStep"), Find("title Release"));
    EXPECT_LT(Find("title Release"), Find("title Show"));
    EXPECT_FALSE(thread->FirstTitle());
    // Four shows are the first title plus one fresh title after each of the choices 5, 6 and 7.
    EXPECT_EQ(Count("title Show"), 4u) << "the hidden buttons lead back to a fresh title";
    // Each pass: the title's screens released, then one system save before the next title.
    for (const char* choice : {"choice 5", "choice 6", "choice 7"}) {
        const std::size_t chosen = Find(choice);
        // Searching from the choice's own index ties each deletion, save and next Initialize to
        // that pass and not to an earlier one.
        const std::size_t deleted = Find("title delete", chosen);
        const std::size_t next = Find("title Initialize", chosen);
        ASSERT_NE(next, std::string::npos) << choice;
        EXPECT_LT(deleted, Find("save system", chosen)) << choice;
        // Counting only between the choice and the next title's Initialize gives exactly one
        // system save per pass, not just at least one.
        EXPECT_EQ(std::count(log.begin() + static_cast<std::ptrdiff_t>(chosen), log.begin() + static_cast<std::ptrdiff_t>(next),
                             "save system"),
                  1)
            << choice;
    }
    // Exit: the system save, then the end of the game with its own saves.
    const std::size_t exit = Find("choice 10");
    // Three passes each save once, and exit adds two more: its pass's save and the end of the
    // game's own save.
    EXPECT_EQ(Count("save system"), 3u + 2u);
    // The game ends with the dialog deleted, then the system save, then the settings save as the
    // very last line.
    EXPECT_EQ(log.back(), "save settings");
    EXPECT_EQ(log[log.size() - 2], "save system");
    EXPECT_EQ(log[log.size() - 3], "dialog delete");
    EXPECT_LT(exit, Find("title Finalize", exit));
    EXPECT_EQ(form->GetState(), fsClosing);
}

// A system save the game cannot read is found as the game thread is made, which reads it: it is
// kept as "TVQESys.sav.bad" at once and told on stderr with both files' paths and what is wrong, so
// that the player knows why the scores are gone before any of the run's saves.
TEST_F(TGameThreadTest, ADamagedSystemSaveIsToldAndKeptWhenTheGameStarts)
{
    const auto save = folder.Path() / "TVQESys.sav";
    const auto bad = folder.Path() / "TVQESys.sav.bad";
    // 3000 identical bytes are not a save header, which is the reason the expected message names.
    const std::string damaged(3000, '\x5A');
    std::ofstream(save, std::ios::binary) << damaged;
    // The message is written while the thread is constructed, so capture must start before
    // MakeThread and end before anything else runs.
    testing::internal::CaptureStderr();
    const auto thread = MakeThread<GameThread>();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tvqe: the system save \"" + save.string() + "\" cannot be read (it does not begin with a save's header), "
              "so its scores and read marks are not used; it is kept as \"" + bad.string() + "\"\n");
    // The unreadable file is renamed and not copied, so the next start will not report it again.
    EXPECT_FALSE(std::filesystem::exists(save));
    std::ifstream kept(bad, std::ios::binary);
    // The kept file must be byte for byte the damaged one.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), damaged);
}

TEST_F(TGameThreadTest, NewGameRunsTheScenarioOnItsOwnScreensAndComesBackToTheTitle)
{
    auto thread = Run({1, 1}, [&](GameThread&) {
        // Each adventure ends on its first step with thread result 0, so each new game returns at
        // once to the title.
        maker->adventureStep = [](FakeAdventure& adventure) {
            adventure.running = false;
            SetThreadResult(0);
        };
    });
    // The choices {1, 1} start two games, and each must reach StartScenario.
    EXPECT_EQ(Count("adventure StartScenario GameStart"), 2u) << "a second game runs too";
    const std::size_t start = Find("adventure StartScenario GameStart");
    EXPECT_LT(Find("title delete"), start) << "the title is gone before the game";
    EXPECT_LT(start, Find("adventure Finalize", start));
    // Coming back from a game does not repeat the title call.
    EXPECT_EQ(Count("title TitleCallStart"), 1u);
    EXPECT_EQ(form->GetCursorKind(), 0);
}

TEST_F(TGameThreadTest, ClosingTheLoadMenuKeepsTheTitleWaitingAndALoadedSlotResumesTheGame)
{
    auto thread = Run({2, 2}, [&](GameThread&) {
        // The first load menu is closed with code 6 and nothing loaded. The second loads a slot
        // with code 5, which resumes the game.
        maker->loadCodes = {6, 5};
        maker->adventureStep = [](FakeAdventure& adventure) {
            adventure.running = false;
            SetThreadResult(0);
        };
    });
    const std::size_t firstOpen = Find("save Open 1");
    const std::size_t secondOpen = Find("save Open 1", firstOpen + 1);
    ASSERT_NE(secondOpen, std::string::npos);
    // Both opens are followed by the same title Finalize, so closing the first menu did not end
    // the title pass.
    EXPECT_EQ(Find("title Finalize", firstOpen), Find("title Finalize", secondOpen)) << "one title pass for both";
    EXPECT_EQ(Count("save Close"), 2u);
    EXPECT_NE(Find("adventure LoadResume", secondOpen), std::string::npos);
    // A loaded slot resumes through LoadResume and never starts the scenario from its beginning.
    EXPECT_EQ(Count("adventure StartScenario GameStart"), 0u);
}

// Free play: the score is recorded only when strictly higher than the stored best, the song was
// cleared, and it did not play itself.
TEST_F(TGameThreadTest, FreePlayScoreRecordingTable)
{
    const struct {
        std::uint32_t best;
        int score;
        int result;
        std::uint8_t autoMode;
        std::uint8_t forced;
        bool recorded;
    } cases[] = {
        {0, 100, 0, 0, 0, true},   {99, 100, 0, 0, 0, true},  {100, 100, 0, 0, 0, false},
        {200, 100, 0, 0, 0, false}, {0, 100, 1, 0, 0, false},  {0, 100, 2, 0, 0, false},
        {0, 100, 0, 1, 0, false},  {0, 100, 0, 0, 1, false},
    };
    const TSongID code = StringToTag4("TV07");
    for (const auto& c : cases) {
        log.clear();
        // Without this, the previous row's exit save would be read by the next thread and carry
        // its score into this row.
        std::filesystem::remove(folder.Path() / "TVQESys.sav"); // the last row's exit wrote one
        // MusicForceAuto is a global, so it is reset right after the run and cannot reach later
        // rows or tests.
        MusicForceAuto = c.forced;
        auto thread = Run({3}, [&](GameThread& t) {
            // Rank mode 1 makes the score go to table 1, the one read back below.
            t.Records().config.MusicRankMode = 1;
            t.Records().config.MusicAutoMode = c.autoMode;
            // A best of 0 means no entry at all. The unrecorded rows then expect 0 from
            // GetScoreValue.
            if (c.best > 0)
                t.Records().system.SetScoreEntry(1, code, c.best, "OLD");
            maker->score = c.score;
            maker->musicResult = c.result;
        });
        MusicForceAuto = 0;
        const std::string row = std::to_string(c.best) + " vs " + std::to_string(c.score) + " result " +
                                std::to_string(c.result) + " auto " + std::to_string(c.autoMode) + "/" +
                                std::to_string(c.forced);
        EXPECT_TRUE(Logged_("music Setup TV07 pack 0")) << row;
        // Name entry begins only for a recorded score, with the score itself in the log line.
        EXPECT_EQ(Count("name Begin " + std::to_string(c.score)), c.recorded ? 1u : 0u) << row;
        const TSystemState& system = thread->Records().system;
        // A recorded row holds the new 100, and any other row keeps the best it started with.
        EXPECT_EQ(system.GetScoreValue(1, code), c.recorded ? 100u : c.best) << row;
        if (c.recorded) {
            // The name is the one the recording name entry returns.
            EXPECT_EQ(system.GetScoreName(1, code), "ABCD") << row;
            EXPECT_LT(Find("name delete"), Find("save system")) << row << ": saved after the free play";
        }
    }
}

TEST_F(TGameThreadTest, ANameEntryThatDoesNotBeginStoresTheScoreWithoutAName)
{
    const TSongID code = StringToTag4("TV07");
    // No rank mode is set, so the score goes to table 0. 1234 is the score the recording maker
    // gives when the test sets none.
    auto thread = Run({3}, [&](GameThread&) { maker->nameBegins = false; });
    EXPECT_EQ(thread->Records().system.GetScoreValue(0, code), 1234u);
    EXPECT_EQ(thread->Records().system.GetScoreName(0, code), "    ") << "the record's blanks for no name";
    // The name screen is finalized even though its entry never began.
    EXPECT_EQ(Count("name Finalize"), 1u);
}

TEST_F(TGameThreadTest, TheScoresTheDemoAndTheConfigurationMenu)
{
    // The choices open the scores (4), then the demo (9), then the configuration menu (8). Rank
    // mode 2 is the table the scores screen must open.
    auto thread = Run({4, 9, 8}, [&](GameThread& t) { t.Records().config.MusicRankMode = 2; });
    EXPECT_TRUE(Logged_("scores Open 2"));
    EXPECT_EQ(Count("scores Finalize"), 1u);
    EXPECT_TRUE(Logged_("music Setup TV07 pack 0"));
    EXPECT_EQ(maker->options.autoMode, 2) << "the demo plays itself";
    // The demo runs with rank mode 0 whatever the configuration's rank mode is.
    EXPECT_EQ(maker->options.rankMode, 0);
    const std::size_t refresh = Find("config Refresh");
    ASSERT_NE(refresh, std::string::npos);
    // The menu's Refresh, the settings save and the next title wait follow each other with nothing
    // in between.
    EXPECT_EQ(log[refresh + 1], "save settings") << "written when the menu closes";
    EXPECT_EQ(log[refresh + 2], "choice 10") << "the title waits again after the menu";
}

TEST_F(TGameThreadTest, TheTitleMenusThatCannotBeMadeOrSetUpEndTheGame)
{
    // One round leaves the config screen out of the maker and the other makes its setup fail. In
    // both rounds the title cannot be built, so no choice is ever asked for.
    for (const char* what : {"missing", "failing"}) {
        log.clear();
        auto thread = Run({}, [&](GameThread&) {
            (std::string(what) == "missing" ? maker->missing : maker->failing).insert("config");
        });
        EXPECT_EQ(Count("title TitleCallStart"), 0u) << what;
        // A screen that was never made is not finalized, while one whose setup failed is finalized
        // once.
        EXPECT_EQ(Count("title Finalize"), std::string(what) == "missing" ? 0u : 1u)
            << what << ": what was never prepared is not finalized";
        // The title object is deleted in both cases, and the run still ends with the settings
        // save.
        EXPECT_EQ(Count("title delete"), 1u) << what;
        EXPECT_EQ(log.back(), "save settings") << what;
    }
}

// Terminated during a scenario song: the song screen goes, then (the adventure screens having gone
// before the song) the dialog, then the saves.
TEST_F(TGameThreadTest, TerminationDuringAScenarioSongUnwindsInOrder)
{
    auto thread = Run({1}, [&](GameThread& t) {
        maker->adventureStep = [&t](FakeAdventure& adventure) {
            // Setting movie 3 and result 1 makes the scenario go on to the song logged as "music
            // Setup TV03 pack 1".
            t.Records().scenario.current.SetMovie(3);
            adventure.running = false;
            SetThreadResult(1);
        };
        // Terminating on the song's step ends the game while the song screen is still open.
        maker->musicStep = [&t] { t.Terminate(); };
    });
    const std::size_t song = Find("music Setup TV03 pack 1");
    ASSERT_NE(song, std::string::npos);
    // The adventure screens are deleted before the song is set up, so they do not appear in the
    // unwinding below.
    EXPECT_LT(Find("adventure delete"), song);
    // From the song's Stop to the end of the log, the lines must match this list exactly, with no
    // extra screen or save.
    const Log tail(log.begin() + static_cast<std::ptrdiff_t>(Find("music Stop")), log.end());
    EXPECT_EQ(tail, (Log{"music Stop", "music Release", "music delete", "dialog Finalize", "dialog delete",
                         "save system", "save settings"}));
}

// A stop signal can come while the thread is made and started, before its first frame wait.
TEST_F(TGameThreadTest, AStopBeforeTheFirstFrameStillEndsWithTheSaves)
{
    // Terminate is called before Execute has run a single frame.
    auto thread = Run({}, [](GameThread& t) { t.Terminate(); });
    // Even a run stopped at once writes one system save and ends with the settings save.
    EXPECT_EQ(Count("save system"), 1u);
    EXPECT_EQ(log.back(), "save settings");
    EXPECT_EQ(form->GetState(), fsClosing);
}

TEST_F(TGameThreadTest, TheGameEndingDuringTheTitleCallTakesTheTitlesDrawingHooksAway)
{
    bool drawn = false;
    auto thread = Run({}, [&](GameThread& t) {
        // The step installs draw hooks on the form that read the test's local flag, then ends the
        // game inside the title call.
        maker->titleCallStep = [&] {
            form->SetOnRedraw([&](TXeRGBBits*) { drawn = true; });
            form->SetOnDraw([&](TXeRGBBits*, TXeRectSet*) { drawn = true; });
            t.Terminate();
        };
    });
    EXPECT_LT(Find("title Release"), Find("title Finalize")) << "the call released before the title";
    // The frame that ended the call could still draw through the hooks, so the flag is cleared
    // before the check.
    drawn = false; // the frame that ended the call drew through them
    // A redraw in the running state would call the hooks if they were still installed. Drawn
    // staying false shows they were removed.
    form->SetState(fsRunning);
    form->Redraw();
    EXPECT_FALSE(drawn);
}

TEST_F(TGameThreadTest, TheTitleCallStartsOnlyOnceTheFormHasLeftTheLoadingState)
{
    // The wait thread runs the frames of the loading state the title is made in: the call's
    // transition hooks and step come once the form has left it.
    std::uint8_t stateAtStart = fsNone;
    // The state is recorded at the moment the title call starts, and it must be the menu state and
    // not the loading state.
    Run({}, [&](GameThread&) { maker->titleCallStart = [&] { stateAtStart = form->GetState(); }; });
    EXPECT_EQ(stateAtStart, fsMenu);
}

TEST_F(TGameThreadTest, TheSystemSaveIsReadWhenTheThreadIsMade)
{
    const TSongID code = StringToTag4("TV07");
    {
        GameRecords records;
        records.system.SetScoreEntry(0, code, 777, "ZED");
        ASSERT_TRUE(SaveSystemData(folder.GameName(), records.system, records.readMes));
    }
    auto thread = MakeThread<GameThread>();
    EXPECT_EQ(thread->Records().system.GetScoreValue(0, code), 777u);
    // Reading the save at construction does not end the first title: FirstTitle is still true
    // before Execute.
    EXPECT_TRUE(thread->FirstTitle());
}

} // namespace
