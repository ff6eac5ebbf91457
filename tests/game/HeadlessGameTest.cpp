// The whole game headless on its real screens: the sample game the build made, copied into the
// program folder, played through the game's window and its own logic thread, with the test as the
// UI thread and the player.
#include "game/thread/TGameThread.h"

#include "platform/host/VirtualKeys.h"
#include "scenario/records/TReadMesTable.h"
#include "scenario/records/TSystemState.h"
#include "scenario/saves/SystemSave.h"
#include "shell/thread/TMainThread.h"
#include "support/Eventually.h"
#include "support/StandInClipboardTool.h"
#include "support/Tools.h"
#include "tests/game/GameWindowFixture.h"
#include "tests/game/SampleGame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace {

using host::WindowEvent;

class HeadlessGameTest : public GameTest::GameWindowFixture {
protected:
    void Start() { Open(TGameThread::Start); }

    // Waits for the menu state (2) after `left` (a fade or a loading state) was entered.
    bool NextMenu()
    {
        return RunUntil([this] { return State() != fsMenu; }) && RunUntil([this] { return State() == fsMenu; });
    }
};

// Start, the title call cut short by a click, the title, New Game into the sample scenario on the
// adventure screen, then the window closed: the game saves on its way out.
TEST_F(HeadlessGameTest, StartTitleNewGameAndCloseOnTheSampleGame)
{
    ASSERT_TRUE(GameTest::CopySampleGame(folder.Path()));
    Start();
    ASSERT_TRUE(RunUntil([this] { return State() == fsMenu; })) << "the title call";
    Click(320, 240);
    ASSERT_TRUE(NextMenu()) << "the title menu after the call";
    Click(70, 34); // BtnStart
    ASSERT_TRUE(RunUntil([this] { return State() == fsAdventure; })) << "the scenario runs";

    Queue(WindowEvent::Kind::CloseRequest);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(questions.size(), 1u) << "in a window the close asks first";
    EXPECT_EQ(MainThread.load(), nullptr);
    TSystemState system;
    TReadMesTable readMes;
    EXPECT_TRUE(LoadSystemData(folder.GameName(), system, readMes)) << "the system save written at the end";
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Tvqe.ini"));
}

// Alt+Enter at the title, and the X server goes while the window switches: the connection breaks
// where the window system is reached for the switch, and the thread that met it (the UI thread)
// stands still there for good, as Xlib leaves it, holding the form's frame, state and display
// locks. The game ends all the same.
class DisplayLossGameTest : public HeadlessGameTest {
protected:
    // Starts the sample game; false when its title menu did not come.
    bool StartAtTheTitle()
    {
        if (!GameTest::CopySampleGame(folder.Path()))
            return false;
        Start();
        if (!RunUntil([this] { return State() == fsMenu; }))
            return false;
        Click(320, 240); // cuts the title call short
        return NextMenu();
    }

    // Alt+Enter, with the UI thread's turns on a thread of their own that stands still in the
    // switch; true when the end after the lost display came. `broken` tells whether the switch
    // reached the window system.
    bool LoseTheDisplayInAWindowSwitch(bool& broken)
    {
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> met{false};
        video.settings.onModeShown = [&](bool) {
            if (met.exchange(true))
                return;
            host.LoseDisplay();
            released.wait(); // until the test has looked
        };
        std::thread ui([&] {
            while (!met && Turn()) {
            }
        });
        Queue(WindowEvent::Kind::KeyDown, VK_RETURN, ssAlt);
        const bool ended = host.WaitForDisplayLossEnd(std::chrono::seconds(60));
        release.set_value();
        ui.join();
        video.settings.onModeShown = {};
        broken = met;
        return ended;
    }
};

TEST_F(DisplayLossGameTest, ADisplayLostInAWindowSwitchEndsTheGameWithItsSaves)
{
    ASSERT_TRUE(StartAtTheTitle()) << "no title menu";
    for (const char* file : {"TVQESys.sav", "Tvqe.ini"})
        std::filesystem::remove(folder.Path() / file);
    bool broken = false;
    const bool ended = LoseTheDisplayInAWindowSwitch(broken);
    ASSERT_TRUE(broken) << "the switch never reached the window system";
    ASSERT_TRUE(ended) << "the game did not end after its display was lost";
    TSystemState system;
    TReadMesTable readMes;
    EXPECT_TRUE(LoadSystemData(folder.GameName(), system, readMes)) << "no system save";
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Tvqe.ini")) << "no settings";
}

// Print Screen at the title hands the snapshot to a clipboard tool that never ends, and then the
// display is lost in a window switch: the end, which may not wait for a lock the UI thread holds,
// ends the tool with all it started, and the picture is in "Snap000.png", as stderr says.
TEST_F(DisplayLossGameTest, ADisplayLostWhileAClipboardToolHasASnapshotEndsTheToolAndFilesThePicture)
{
    using Tool = TestSupport::StandInClipboardTool;
    const TestSupport::TempFolder toolFolder;
    const Tool tool(toolFolder.Path(), Tool::Behaviour::StaysAfterReading);
    ASSERT_TRUE(StartAtTheTitle()) << "no title menu";
    Key(VK_SNAPSHOT);
    ASSERT_TRUE(RunUntil([&] { return !tool.Running().empty(); })) << "the clipboard tool did not start";
    const pid_t group = tool.Running().front(); // the tool leads its process group
    testing::internal::CaptureStderr();
    bool broken = false;
    const bool ended = LoseTheDisplayInAWindowSwitch(broken);
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(broken) << "the switch never reached the window system";
    ASSERT_TRUE(ended) << "the game did not end after its display was lost";
    // Where the SDL host ends the process: the picture must be in place by now.
    std::ifstream snap(folder.Path() / "Snap000.png", std::ios::binary);
    char signature[8] = {};
    snap.read(signature, sizeof signature);
    EXPECT_EQ(std::string(signature, sizeof signature), std::string("\x89PNG\r\n\x1A\n", 8)) << "no Snap000.png";
    EXPECT_NE(told.find("the clipboard can no longer be reached"), std::string::npos) << told;
    EXPECT_NE(told.find("Snap000.png"), std::string::npos) << told;
    EXPECT_TRUE(TestSupport::Eventually([&] { return kill(-group, 0) != 0 && errno == ESRCH; }))
        << "the clipboard tool's process group is left";
}

// The sample story from New Game to its end, read by a player; its song plays itself (the
// adventure's auto mode). Then back at the title, Exit.
TEST_F(HeadlessGameTest, TheSampleStoryRunsThroughItsSongBackToTheTitle)
{
    ASSERT_TRUE(GameTest::CopySampleGame(folder.Path()));
    std::ofstream(folder.Path() / "Tvqe.ini") << "[Game]\r\nExitConfirm=OFF\r\nAvgAutoMode=Auto\r\n";
    Start();
    ASSERT_TRUE(RunUntil([this] { return State() == fsMenu; })) << "the title call";
    Click(320, 240);
    ASSERT_TRUE(NextMenu()) << "the title menu after the call";
    Click(70, 34); // BtnStart
    ASSERT_TRUE(RunUntil([this] { return State() == fsAdventure; })) << "the scenario runs";

    bool sang = false;
    const bool backAtTitle = ReadStoryToTheTitle([&](std::uint8_t state) { sang = sang || state == fsMusic; });
    ASSERT_TRUE(sang) << "the scenario's song was played";
    ASSERT_TRUE(backAtTitle) << "the story ended on the title";

    TSystemState system;
    TReadMesTable readMes;
    ASSERT_TRUE(LoadSystemData(folder.GameName(), system, readMes)) << "saved after the adventure";
    const auto readIn = [&](std::uint32_t script) {
        for (std::uint32_t message = 0; message < 256; ++message)
            if (readMes.IsTextRead(script * 65536 + message))
                return true;
        return false;
    };
    EXPECT_TRUE(readIn(1) && readIn(2)) << "the text of both scripts, before and after the song, was read";
    Click(70, 364); // BtnExit, without a question
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(questions.empty());
}

} // namespace
