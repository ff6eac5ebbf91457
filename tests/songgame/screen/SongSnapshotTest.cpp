// Print Screen while the song screen is up: the form's hot keys and the song screen's keyboard both
// hear the key, and one press must make one snapshot file whatever the song screen shows.
#include "songgame/screen/MusicRun.h"
#include "songgame/screen/TMusicUnit.h"

#include "songgame/MusicScreen.h"

#include "tests/shell/FormTestSupport.h"

#include "platform/audio/headless/ManualAudio.h"
#include "platform/host/VirtualKeys.h"
#include "platform/host/WindowEvent.h"
#include "platform/input/DikCodes.h"
#include "platform/input/SongInput.h"
#include "platform/input/headless/ScriptedSongInput.h"
#include "platform/timer/headless/ManualTimer.h"

#include <gtest/gtest.h>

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

    int SnapshotFiles() const
    {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            files += entry.path().filename().string().starts_with("Snap") ? 1 : 0;
        return files;
    }

    std::shared_ptr<audio::ManualAudio> audioBack = std::make_shared<audio::ManualAudio>();
    std::shared_ptr<timer::ManualTimer> timerBack = std::make_shared<timer::ManualTimer>();
};

TEST_F(SongSnapshotTest, OnePressMakesOneFileWhateverTheSongScreenShows)
{
    Make();
    MusicScreen s;
    std::vector<int> results;
    std::uint32_t ms = 0;
    s.devices.input = &input::ProcessSongInput();
    s.devices.takeSnapshot = [this] { form->TakeSnapshot(false); };
    s.devices.setResult = [&results](int result) { results.push_back(result); };
    s.devices.musicMs = [&ms] { return ms; };
    input::ScriptedSongInput keys(input::ProcessSongInput());
    auto unit = s.Unit();
    unit->SetTimingMode(0);
    int files = 0;
    // Each press, then the screen's next frame when it runs.
    const auto press = [&](const char* when, TShiftState shift = 0) {
        PressPrintScreen(shift);
        if (unit->Run() != nullptr)
            unit->Step(1);
        EXPECT_EQ(SnapshotFiles(), ++files) << when;
    };
    const auto stepTo = [&](int phase) {
        for (int i = 0; i < 200 && unit->Phase() != phase; ++i)
            unit->Step(1);
        ASSERT_EQ(unit->Phase(), phase);
    };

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

} // namespace
