/*
 * Tests how the joystick button table is parsed, read and used. ParseJoystickButtons turns a text
 * of eight comma-separated values into an input::ButtonTable. ReadJoystickButtons takes that text
 * from the JoystickButtons key of the [Game] section in a settings file. GameFormSongDevices gives
 * the settings file's path only while a game form is set. Malformed text, a missing file and an
 * empty path all give input::DefaultButtonTable. The last test runs a whole song screen with a
 * scripted joystick, so each physical button must strike the lane the table maps to it.
 */
#include "songgame/screen/JoystickButtons.h"

#include "songgame/MusicScreen.h"

#include "songgame/screen/SongDevices.h"

#include "platform/input/headless/ScriptedSongInput.h"
#include "shell/GameGlobals.h"
#include "tests/shell/FormTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

using songtest::MusicScreen;

TEST(JoystickButtons, KeyValues)
{
    // Every refused value expects this whole table, never a partly filled one.
    const input::ButtonTable fallback = input::DefaultButtonTable;
    struct Case {
        const char* value;
        input::ButtonTable want;
    };
    // The accepted cases show that blanks and tabs around a value are skipped, values 0 to 31 pass
    // and repeated values are allowed. The refused cases cover too few or too many values, 32, a
    // negative, an empty field, a trailing comma, trailing characters and letters.
    const Case cases[] = {
        {"0,1,2,3,4,5,6,7", {0, 1, 2, 3, 4, 5, 6, 7}},
        {" 31, 30 ,29,28,27,26,25,\t24 ", {31, 30, 29, 28, 27, 26, 25, 24}},
        {"0,0,0,0,0,0,0,0", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"", fallback},
        {"1,2,3", fallback},
        {"1,2,3,4,5,6,7,8,9", fallback},
        {"1,2,3,4,5,6,7,32", fallback},
        {"1,2,3,4,5,6,7,-1", fallback},
        {"1,2,3,4,,6,7,8", fallback},
        {"1,2,3,4,5,6,7,8,", fallback},
        {"1,2,3,4,5,6,7,8x", fallback},
        {"A,B,C,D,E,F,G,H", fallback},
    };
    // The value is streamed in quotes so that leading and trailing whitespace shows in a failure
    // message.
    for (const Case& c : cases)
        EXPECT_EQ(ParseJoystickButtons(c.value), c.want) << '"' << c.value << '"';
}

TEST(JoystickButtons, ReadFromTheSettingsFile)
{
    MusicScreen s;
    // The key follows another key in the same section and every line ends in CRLF, so the reader
    // must look past the first entry and drop the carriage return.
    s.tree.WriteText("Tvqe.ini", "[Game]\r\nMusicRankMode=Normal\r\nJoystickButtons=7,6,5,4,3,2,1,0\r\n");
    EXPECT_EQ(ReadJoystickButtons(s.tree.Native("Tvqe.ini").string()), (input::ButtonTable{7, 6, 5, 4, 3, 2, 1, 0}));
    // A file that does not exist and an empty path both give the default table.
    EXPECT_EQ(ReadJoystickButtons(s.tree.Native("none.ini").string()), input::DefaultButtonTable);
    EXPECT_EQ(ReadJoystickButtons(""), input::DefaultButtonTable);
}

// In the game the table comes from the form's settings file, the one the logic thread reads and
// writes, wherever the executable lies; without a form, the default table.
class JoystickButtonsInTheGame : public ShellTest::FormFixture {};

TEST_F(JoystickButtonsInTheGame, ComeFromTheFormsSettingsFile)
{
    // The settings file exists before any form is made, so the first read shows that it is not
    // used while there is no form.
    std::ofstream(folder.Path() / "Tvqe.ini") << "[Game]\r\nJoystickButtons=7,6,5,4,3,2,1,0\r\n";
    std::unique_ptr<SongSoundDevice> owned;
    EXPECT_EQ(ReadJoystickButtons(GameFormSongDevices(owned).settingsFile), input::DefaultButtonTable);
    form = std::make_unique<TGameForm>(nullptr, "Script", "Game", Services(), window.get());
    // GameForm is set only around the call and cleared at once, so the devices are taken from this
    // form and no global points at it afterwards.
    GameForm = form.get();
    const SongDevices devices = GameFormSongDevices(owned);
    GameForm = nullptr;
    EXPECT_EQ(ReadJoystickButtons(devices.settingsFile), (input::ButtonTable{7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST(JoystickButtons, ButtonsStrikeTheirLanesOnEveryDifficulty)
{
    // Lane 2 (D) and lane 0 (A) at one second; the table puts lane i on physical button 7 - i. On
    // easy lane 0 plays itself (+1), yet its button still strikes lane 0: a press with no note to
    // strike, a miss (-1), like a press on any lane without a note.
    struct Case {
        std::uint8_t rank;
        std::vector<int> lanes;
        int gauge;
        int score;
    };
    // The gauge starts at 20, a best strike adds 1 and 35 points, and a miss takes 1. Rank 0 with
    // both lanes gives 22 and 90. On rank 2, lane 2 adds 1, lane 0 plays itself for 1 and its
    // press misses for −1, giving 21. With lanes 0, 1, 6 and 7, lane 0 plays itself for 1 and all
    // four presses miss, giving 20 + 1 − 4 = 17 and a score of 0.
    const Case cases[] = {
        {0, {2}, 21, 35},
        {0, {0, 2}, 22, 35 + 55},
        {2, {0, 2}, 21, 35},
        {2, {0, 1, 6, 7}, 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rank " << int(c.rank) << ", " << c.lanes.size() << " lanes");
        MusicScreen s;
        // Both notes are at 88200, which the screen's clock reaches at ms 1000, the moment the
        // buttons go down.
        s.WriteChart("88200,1,CLAP,d\r\n88200,1,DRUM,a\r\n");
        s.tree.WriteText("Tvqe.ini", "[Game]\r\nJoystickButtons=7,6,5,4,3,2,1,0\r\n");
        s.devices.settingsFile = s.tree.Native("Tvqe.ini").string();
        std::uint32_t ms = 0;
        s.devices.musicMs = [&ms] { return ms; };
        input::ScriptedSongInput pad(s.input);
        pad.AttachJoystick(true);
        auto unit = s.Unit();
        unit->SetTimingMode(0);
        unit->SetRankMode(c.rank);
        ASSERT_TRUE(s.SetupOnce(*unit));
        EXPECT_TRUE(unit->HasJoystick());
        unit->Start();
        // These steps carry the screen through phases 1 and 2 into the performance, phase 3.
        for (int i = 0; i < 60 + 21 + 2; ++i)
            unit->Step(1);
        ASSERT_EQ(unit->Phase(), 3);
        ms = 1000;
        for (const int lane : c.lanes)
            pad.Button(7 - lane, true);
        unit->Step(1);
        EXPECT_EQ(unit->GetGauge(), c.gauge);
        EXPECT_EQ(unit->GetScore(), c.score);
        // A second frame with the buttons still down must change neither gauge nor score.
        unit->Step(1);
        EXPECT_EQ(unit->GetGauge(), c.gauge) << "a button held down strikes once";
        EXPECT_EQ(unit->GetScore(), c.score);
    }
}
