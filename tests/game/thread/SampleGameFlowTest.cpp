// The game's main program on its real screens and the sample game, run frame by frame on the test's
// thread: the story from New Game through its song, played by a perfect player at the keys, back
// to the title, with the song's best gauge kept in the system save; free play of the song with the
// new best score's name entered, the song scores shown, the exit, and the score read back by the
// next run; a story whose script fails, told and back to the title.
#include "game/thread/FormScreenMaker.h"
#include "game/thread/TGameThread.h"
#include "graphics/bitmaps/TXeAlpha.h"
#include "graphics/panels/TXeRGBPanel.h"
#include "platform/audio/headless/ManualAudio.h"
#include "platform/host/VirtualKeys.h"
#include "platform/input/headless/ScriptedSongInput.h"
#include "scenario/adventure/TAvgUnit.h"
#include "scenario/records/TReadMesTable.h"
#include "scenario/records/TSystemState.h"
#include "scenario/saves/SystemSave.h"
#include "scenario/script/ScriptAssembler.h"
#include "scenario/script/ScriptFile.h"
#include "scenario/windows/TSubWinUnit.h"
#include "songgame/menus/TSongScoreMenu.h"
#include "songgame/run/PlayState.h"
#include "songgame/screen/MusicRun.h"
#include "songgame/screen/TMusicUnit.h"
#include "tests/game/thread/SampleGameThreadFixture.h"
#include "tests/songgame/SongPlayer.h"

#include <algorithm>
#include <fstream>

namespace {

using namespace GameTest;

class SampleGameFlowTest : public SampleGameThreadFixture {
protected:
    void PrepareFolder() override
    {
        SampleGameThreadFixture::PrepareFolder();
        // The song's clock is the frame timer's; leaving the title asks nothing.
        std::ofstream(folder.Path() / "Tvqe.ini") << "[Game]\r\nMusicTimingMode=Timer\r\nExitConfirm=OFF\r\n";
    }
    void Type(char c)
    {
        form->FormKeyPress(nullptr, c);
    }

    // A reader of the story: Enter, a click on the picture (which also skips a movie), Down (which
    // moves a choice's cursor), in turn every few frames.
    void Read(int frame)
    {
        switch (frame % 18) {
        case 0: form->FormKeyDown(nullptr, key = VK_RETURN, 0); break;
        case 6: Click(320, 200); break;
        case 12: form->FormKeyDown(nullptr, key = VK_DOWN, 0); break;
        default: break;
        }
    }

    // Taps the keys of the notes due by the clock the coming frame reads, as a perfect player.
    void PlayTheKeys()
    {
        TMusicUnit* music = screens->Music();
        if (music == nullptr || music->Phase() != kPhasePerform || music->Run() == nullptr)
            return;
        const auto notes = music->Chart().notes.first(static_cast<std::size_t>(music->Chart().count));
        const MusicRun& run = *music->Run();
        for (const std::uint8_t key : songtest::KeysDue(notes, run.Clock().clock, run.Now().clock)) {
            keys.Tap(key);
            ++taps;
        }
    }

    // Runs the thread to its end: `menus` in order, each once the form has entered the menu state
    // anew; `adventure` in every frame of the adventure screen; the keys while a song plays.
    void Play(GameThread& thread, const std::vector<std::function<void()>>& menus,
              const std::function<void()>& adventure = {})
    {
        std::size_t next = 0;
        std::uint8_t last = fsNone;
        onFrame = [&] {
            audioBack->Advance(1470);
            const std::uint8_t state = form->GetState();
            sang = sang || state == fsMusic;
            if (state == fsMenu && last != fsMenu && next < menus.size())
                menus[next++]();
            if (state == fsAdventure && adventure)
                adventure();
            last = state;
            if (TMusicUnit* music = screens->Music())
                songGauge = music->GetGauge();
            PlayTheKeys();
        };
        thread.Execute();
        EXPECT_EQ(next, menus.size()) << "the game waited in every menu";
    }

    static constexpr int kPhasePerform = 3;
    input::ScriptedSongInput keys{input::ProcessSongInput()};
    std::uint16_t key = 0;
    int taps = 0;
    bool sang = false;
    int songGauge = -1;
};

TEST_F(SampleGameFlowTest, TheStoryPlaysItsSongAtTheKeysAndEndsOnTheTitle)
{
    auto thread = MakeGameThread();
    int frame = 0;
    int handedBack = -1; // the record's result value when the adventure first runs after the song
    Play(*thread,
         {
             [&] { Click(320, 240); }, // the title call: cut short
             [&] { Click(75, 35); },   // the title: start
             [&] { Click(75, 365); },  // the title again after the story: exit
         },
         [&] {
             if (sang && handedBack < 0)
                 handedBack = thread->Records().scenario.current.GetResultValue();
             Read(++frame);
         });
    EXPECT_TRUE(sang);
    EXPECT_GT(taps, 10) << "the song was played at the keys";
    EXPECT_EQ(songGauge, std::min(PlayState::MaxGauge, PlayState::StartGauge + taps)) << "every note best";
    EXPECT_EQ(handedBack, songGauge) << "the gauge went to the scenario";
    EXPECT_EQ(log.back(), "save settings") << "the game ended by the title's exit";

    // The story keeps the song's best gauge in a system value, which the system save holds.
    TSystemState system;
    TReadMesTable readMes;
    ASSERT_TRUE(LoadSystemData(folder.GameName(), system, readMes));
    EXPECT_EQ(system.GetSystemValue(0), songGauge) << "the best gauge read back";
}

// The ink on the message window's text layer in the cell of `column` in `row`.
int Ink(const TAvgUnit& adventure, int column, int row)
{
    const TXeAlpha* layer = adventure.Windows().Panel("MesText")->Alpha();
    const int cell = adventure.Windows().MesWin().CellWidth();
    int sum = 0;
    for (int y = TextWindow::RowPitch * row; y < TextWindow::RowPitch * row + cell; ++y)
        for (int x = cell * column; x < cell * column + cell; ++x)
            sum += layer->PGet(x, y);
    return sum;
}

// At the default text speed the lines after the song print character by character into the rows
// the window held before the song; once the page waits for the player, every character it holds
// is drawn in its cell.
TEST_F(SampleGameFlowTest, ThePageAfterTheSongShowsEveryCharacterItHolds)
{
    auto thread = MakeGameThread();
    int frame = 0;
    bool read = false;
    std::vector<std::string> blank; // the cells of characters drawn without ink, as "row:column"
    Play(*thread,
         {
             [&] { Click(320, 240); }, // the title call: cut short
             [&] { Click(75, 35); },   // the title: start
             [&] { Click(75, 365); },  // the title again after the story: exit
         },
         [&] {
             const TAvgUnit* adventure = screens->Adventure();
             ASSERT_NE(adventure, nullptr);
             const TextWindow& window = adventure->Windows().MesWin();
             if (window.State() == wsPrinting)
                 return; // the reader lets every line print by itself
             if (sang && !read && adventure->GetWaitState() == WaitState::Click) {
                 read = true;
                 const TextRows& rows = window.Rows();
                 for (int row = 0; row <= rows.Row() && row < rows.RowCount(); ++row)
                     for (int column = 0; column < static_cast<int>(rows.Text(row).size()) / 2; ++column)
                         if (Ink(*adventure, column, row) == 0)
                             blank.push_back(std::to_string(row) + ":" + std::to_string(column));
             }
             Read(++frame);
         });
    EXPECT_EQ(thread->Records().config.UserTextSpeed, 100);
    EXPECT_TRUE(read) << "the story waited for a click after its song";
    EXPECT_EQ(blank, std::vector<std::string>{});
}

TEST_F(SampleGameFlowTest, AFreePlayBestIsNamedShownAndReadBackByTheNextRun)
{
    auto thread = MakeGameThread();
    TListedSong listed;
    bool nameShown = false;
    Play(*thread, {
                      [&] { Click(320, 240); }, // the title call: cut short
                      [&] { Click(75, 190); },  // the title: free play
                      [&] {                     // the name entry: "ABCD", then the end button
                          for (char c : std::string("ABCD"))
                              Type(c);
                          Click(575, 344);
                      },
                      [&] { Click(75, 240); },  // the title: the song scores
                      [&] {                     // the score screen: the best listed, then its exit button
                          TSongScoreMenu::TPageRows rows;
                          ASSERT_NE(screens->Scores(), nullptr);
                          ASSERT_TRUE(screens->Scores()->GetListedSong(0, rows));
                          listed = rows[0];
                          nameShown = screens->Scores()->FindPanel("PanelName0")->Visible();
                          Click(570, 432);
                      },
                      [&] { Click(75, 365); },  // the title: exit
                  });
    EXPECT_TRUE(sang);
    EXPECT_GT(taps, 10) << "the song was played at the keys";
    const TSongID code = StringToTag4("TV07");
    const TSystemState& system = thread->Records().system;
    EXPECT_GT(system.GetScoreValue(0, code), 0u);
    EXPECT_EQ(system.GetScoreName(0, code), "ABCD");
    const std::uint32_t best = system.GetScoreValue(0, code);
    EXPECT_EQ(SongIdCode(listed.code), "TV07") << "the score screen lists the song";
    EXPECT_EQ(listed.score, best);
    EXPECT_TRUE(nameShown);

    // The next run reads the best back from the system save.
    auto nextRun = MakeGameThread();
    EXPECT_EQ(nextRun->Records().system.GetScoreValue(0, code), best);
    EXPECT_EQ(nextRun->Records().system.GetScoreName(0, code), "ABCD");
}

// The sample game with its story replaced by a first scene that jumps out of its code after its
// first page, its scripts in the folder "Script_Pak".
class HostileScriptFlowTest : public SampleGameFlowTest {
protected:
    void PrepareFolder() override
    {
        SampleGameFlowTest::PrepareFolder();
        const ScriptAssembler::Source story{"hostile", ".script 1\n.scene \"GameStart\" main\nmain:\n"
                                                       "message \"The first page.\"\nclickwait\npush 1\njmp 5000\n"};
        const ScriptAssembler::Scenario scenario = ScriptAssembler::Assemble({&story, 1});
        std::filesystem::remove(folder.Path() / "Script.pak");
        const std::filesystem::path scripts = folder.Path() / "Script_Pak";
        std::filesystem::create_directories(scripts);
        const auto write = [](const std::filesystem::path& path, const ScriptAssembler::Bytes& bytes) {
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        };
        for (const auto& [number, bytes] : scenario.scripts)
            write(scripts / ScriptFile::FileName(number), bytes);
        write(scripts / "Scene.tbl", scenario.sceneTable);
    }
};

// The player reads the first page, clicks, is told in a box which script failed where and why,
// and is back on the title, from which the game ends as usual.
TEST_F(HostileScriptFlowTest, AScriptThatJumpsOutOfItsCodeIsToldAndTheGameGoesBackToTheTitle)
{
    auto thread = MakeGameThread();
    int frame = 0;
    Play(*thread,
         {
             [&] { Click(320, 240); }, // the title call: cut short
             [&] { Click(75, 35); },   // the title: start
             [&] { Click(75, 365); },  // the title again after the failure: exit
         },
         [&] {
             if (++frame % 18 == 6)
                 Click(320, 200);
         });
    ASSERT_EQ(boxes.size(), 1u) << "told once";
    EXPECT_EQ(boxes[0].caption, "Game Error");
    EXPECT_EQ(boxes[0].flags, mbOK | mbIconStop);
    // Its lines joined: the box breaks them to fit the screen.
    std::string text = boxes[0].text;
    std::replace(text.begin(), text.end(), '\n', ' ');
    const std::string where =
        "The script \"scr00001.dvo\" in \"" + (folder.Path() / "Script_Pak").string() + "\" failed at offset ";
    EXPECT_EQ(text.rfind(where, 0), 0u) << text;
    EXPECT_NE(text.find(": the jump leads to "), std::string::npos) << text;
    EXPECT_NE(text.find(", outside the code. The story ends here."), std::string::npos) << text;
    EXPECT_EQ(log.back(), "save settings") << "the game ended by the title's exit";
}

} // namespace
