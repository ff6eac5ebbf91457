// Print Screen while the song screen is up: the form's hot keys and the song screen's keyboard both
// hear the key, and one press must make one snapshot file whatever the song screen shows.
#include "songgame/screen/MusicRun.h"
#include "songgame/screen/TMusicUnit.h"

#include "songgame/MusicScreen.h"

#include "tests/shell/FormTestSupport.h"
#include "support/HeldClipboard.h"

#include "shell/form/SnapshotWriter.h"

#include "graphics/bitmaps/TXeRGBBits.h"
#include "platform/audio/headless/ManualAudio.h"
#include "platform/classes/Stream.h"
#include "platform/host/VirtualKeys.h"
#include "platform/host/WindowEvent.h"
#include "platform/input/DikCodes.h"
#include "platform/input/SongInput.h"
#include "platform/input/headless/ScriptedSongInput.h"
#include "platform/timer/headless/ManualTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

namespace {

using songtest::MusicScreen;

// A form made (not shown) that writes its snapshots as files into its program folder.
class SongSnapshotTest : public ShellTest::FormFixture {
protected:
    SongSnapshotTest()
    {
        audio::SetDefaultBackEnd(audioBack);
        timer::SetDefaultBackEnd(timerBack);
        CapEnable = 1;
    }
    ~SongSnapshotTest() override
    {
        form.reset();
        CapEnable = 0;
        timer::SetDefaultBackEnd(nullptr);
        audio::SetDefaultBackEnd(nullptr);
    }

    // A press and release of Print Screen as the SDL host hands each event out: to the song
    // keyboard first, then to the form's hot keys.
    void PressPrintScreen(TShiftState shift)
    {
        for (const bool down : {true, false}) {
            input::ProcessSongInput().KeyEvent(input::dik::SysRq, down, 0);
            host::WindowEvent e;
            e.kind = down ? host::WindowEvent::Kind::KeyDown : host::WindowEvent::Kind::KeyUp;
            e.key = VK_SNAPSHOT;
            e.shift = shift;
            form->HandleHotKey(e);
        }
    }

    // The screen's devices: the song keyboard, the form's snapshot, the test's clock and results.
    void Connect(MusicScreen& s)
    {
        s.devices.input = &input::ProcessSongInput();
        s.devices.takeSnapshot = [this] { form->TakeSnapshot(false); };
        s.devices.setResult = [this](int result) { results.push_back(result); };
        s.devices.musicMs = [this] { return ms; };
    }

    // Steps the screen until it reaches the phase.
    static void StepTo(TMusicUnit& unit, int phase)
    {
        for (int i = 0; i < 200 && unit.Phase() != phase; ++i)
            unit.Step(1);
        ASSERT_EQ(unit.Phase(), phase);
    }

    int SnapshotFiles() const
    {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            files += entry.path().filename().string().starts_with("Snap") ? 1 : 0;
        return files;
    }

    std::shared_ptr<audio::ManualAudio> audioBack = std::make_shared<audio::ManualAudio>();
    std::shared_ptr<timer::ManualTimer> timerBack = std::make_shared<timer::ManualTimer>();
    std::vector<int> results;
    std::uint32_t ms = 0;
};

TEST_F(SongSnapshotTest, OnePressMakesOneFileWhateverTheSongScreenShows)
{
    Make();
    MusicScreen s;
    Connect(s);
    input::ScriptedSongInput keys(input::ProcessSongInput());
    auto unit = s.Unit();
    unit->SetTimingMode(0);
    int files = 0;
    // Each press, then the screen's next frame when it runs.
    const auto press = [&](const char* when, TShiftState shift = 0) {
        PressPrintScreen(shift);
        if (unit->Run() != nullptr)
            unit->Step(1);
        ASSERT_TRUE(form->Snapshots().WaitIdle(std::chrono::seconds(10)));
        EXPECT_EQ(SnapshotFiles(), ++files) << when;
    };
    const auto stepTo = [&](int phase) { StepTo(*unit, phase); };

    press("before the song screen is set up");
    ASSERT_TRUE(s.SetupOnce(*unit));
    unit->Start();
    press("the title");
    stepTo(3);
    ms = 100;
    press("the performance");
    press("the performance, with Alt", ssAlt);
    s.Music()->ended = true;
    stepTo(6);
    press("the continue prompt");
    keys.Tap(0x31); // N: the curtain closes
    stepTo(5);
    press("the closing curtain");
    stepTo(0);
    EXPECT_EQ(results, std::vector<int>{1});
    unit->Stop();
    unit->Release();
    press("after the song screen is released");
}

// Print Screen during the performance: the frame that sees the key copies the screen and goes on;
// the picture reaches the clipboard tool, which here reads it only when the test lets it, after the
// frames have run, and arrives whole.
TEST_F(SongSnapshotTest, TheFramesGoOnWhileTheClipboardToolReadsThePicture)
{
    CapEnable = 0;
    TestSupport::HeldClipboard clipboard;
    Make();
    MusicScreen s;
    Connect(s);
    auto unit = s.Unit();
    unit->SetTimingMode(0);
    ASSERT_TRUE(s.SetupOnce(*unit));
    unit->Start();
    StepTo(*unit, 3);
    ms = 100;
    clipboard.Hold();
    PressPrintScreen(0);
    // The frames on a thread of their own, so that one that waits for the tool fails the test
    // instead of hanging it.
    const bool returned = clipboard.Returns(
        [&] {
            for (int i = 0; i < 5; ++i)
                unit->Step(1);
        },
        std::chrono::seconds(10));
    const bool withTheTool = clipboard.WaitForHandOffs(1, std::chrono::seconds(10)) && clipboard.Pictures().empty();
    clipboard.Release();
    EXPECT_TRUE(returned) << "a frame waited for the clipboard tool";
    EXPECT_TRUE(withTheTool) << "the tool had the picture while the frames ran";
    ASSERT_TRUE(form->Snapshots().WaitIdle(std::chrono::seconds(10)));
    const auto pictures = clipboard.Pictures();
    ASSERT_EQ(pictures.size(), 1u) << "one press, one picture";
    TMemoryStream png;
    png.Write(pictures[0].data(), static_cast<int>(pictures[0].size()));
    png.Seek(0, soBeginning);
    TXeRGBBits picture(nullptr);
    picture.SetBitDepth(bd24);
    ASSERT_TRUE(picture.DrawPngStream(&png, 0, 0)) << "the picture is whole";
    EXPECT_EQ(picture.Width(), 640);
    EXPECT_EQ(picture.Height(), 480);
    EXPECT_EQ(SnapshotFiles(), 0);
    unit->Stop();
    unit->Release();
}

} // namespace
