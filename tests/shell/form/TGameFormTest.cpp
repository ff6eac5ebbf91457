/*
 * Tests the game form's creation, failure handling and settings. Make builds the form, which makes
 * the memory and file managers, frame timer, sound device, display, root panel, locks and fonts,
 * and FormDestroy takes them down again. A creation failure shows its message boxes, quits once
 * and leaves later steps undone. Settings come from Tvqe.ini, with defaults and fallbacks for bad
 * values, and are written back at destruction or when the FPS mode changes. FormFixture provides
 * `boxes`, `quits`, `mmx`, `back`, `folder` and `window`, which a test sets or clears before
 * building a form.
 */
#include "base/memory/TMemMan.h"
#include "base/packs/TFileMan.h"
#include "base/util/TXeTimer.h"
#include "graphics/panels/TXeRGBPanel.h"
#include "platform/classes/IniFile.h"
#include "platform/font/LogicalFont.h"
#include "shell/sound/GameSoundChannels.h"
#include "sound/TDSound.h"
#include "support/RenameWatch.h"
#include "tests/shell/FormTestSupport.h"

#include <fstream>

namespace {

using namespace ShellTest;
using TGameFormTest = FormFixture;

// Both display failures show this as a second box under "Game Error", after their own message
// under "Error". The MMX failure shows only its own box.
const std::string kInitFailed = "初期化に失敗しました。";

TEST_F(TGameFormTest, CreatesEveryDeviceAndFreesThemAtDestruction)
{
    // With the fixture's defaults (MMX present, a display that starts, the standard modes),
    // creation runs to the end without a box or a quit.
    Make();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(quits, 0);
    ASSERT_NE(MemMan, nullptr);
    ASSERT_NE(DataFileMan, nullptr);
    EXPECT_NE(BGMFileMan, nullptr);
    EXPECT_NE(ScriptFileMan, nullptr);
    EXPECT_NE(form->FrameTimer(), nullptr);
    // The timer, sound device and display all exist after creation but are not yet enabled.
    EXPECT_EQ(form->FrameTimer()->GetInterval(), 10u);
    EXPECT_FALSE(form->FrameTimer()->GetEnabled());
    ASSERT_NE(form->SoundDevice(), nullptr);
    EXPECT_EQ(form->SoundDevice()->SamplesPerSec(), 44100u);
    EXPECT_EQ(form->SoundDevice()->BitsPerSample(), 16);
    EXPECT_TRUE(form->SoundDevice()->Use3D());
    EXPECT_FALSE(form->SoundDevice()->Enabled());
    ASSERT_NE(form->Display(), nullptr);
    EXPECT_FALSE(form->Display()->Enabled());
    EXPECT_EQ(DisplayBitDepth, bd32) << "the headless machine offers 640 x 480 at 32 bits";
    EXPECT_EQ(GameBitDepth, bd32);
    ASSERT_NE(form->RootPanel(), nullptr);
    EXPECT_EQ(form->RootPanel()->SizeX(), 640);
    EXPECT_EQ(form->RootPanel()->SizeY(), 480);
    EXPECT_NE(form->SoundChannels(), nullptr);
    for (auto* lock : {form->StateLock(), form->DisplayLock(), form->FrameLock()})
        EXPECT_NE(lock, nullptr);
    EXPECT_NE(form->DrawGuard(), nullptr);
    ASSERT_NE(form->SmallFont(), nullptr);
    // The fonts keep the heights they were given, negative values included.
    EXPECT_EQ(form->SmallFont()->Height, -16);
    EXPECT_EQ(form->LargeFont()->Height, -24);
    EXPECT_EQ(form->LargeFont()->Charset, SHIFTJIS_CHARSET);
    // Creation moves the current folder to the game's folder; the settings tests below find
    // Tvqe.ini through folder.GameName().
    EXPECT_EQ(FileSystem::CurrentFolder(), folder.GameName());

    form->FormDestroy();
    EXPECT_EQ(MemMan, nullptr);
    EXPECT_EQ(DataFileMan, nullptr);
    EXPECT_EQ(form->Display(), nullptr);
    EXPECT_EQ(form->RootPanel(), nullptr);
}

TEST_F(TGameFormTest, DataComesFromThePackFolderWhenThePackIsMissing)
{
    // Only the Game_Pak folder exists, with no pack file, so the data manager serves that folder.
    // Asking for "cursor.png" must find "Cursor.png".
    std::filesystem::create_directories(folder.Path() / "Game_Pak");
    std::ofstream(folder.Path() / "Game_Pak" / "Cursor.png") << "x";
    Make();
    EXPECT_FALSE(DataFileMan->ChkIsPack());
    EXPECT_TRUE(DataFileMan->FileIsExist("cursor.png"));
}

TEST_F(TGameFormTest, CreationFailuresShowTheirMessagesAndQuit)
{
    struct Case {
        const char* name;
        bool mmx;
        bool displayStarts;
        bool modes;
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {"no MMX", false, true, true, {{"CPUがMMXに対応していません。", "Game Error"}}},
        {"no display", true, false, true, {{"DirectX7以上が必要です。", "Error"}, {kInitFailed, "Game Error"}}},
        {"no 640 x 480 mode of 16 bits or more",
         true,
         true,
         false,
         {{"640x480,16bitカラー以上の環境が必要です。", "Error"}, {kInitFailed, "Game Error"}}},
    };
    // Each case starts from an empty box list and a zero quit count. It sets the fixture's MMX
    // flag and the backend's start result and mode list, then builds a new form.
    for (const Case& c : cases) {
        boxes.clear();
        quits = 0;
        mmx = c.mmx;
        back.settings.startFails = !c.displayStarts;
        back.settings.modes = video::HeadlessVideo::StandardModes();
        // Only modes that meet the 640 x 480, 16-bit requirement are removed, so the form must
        // test size and depth together, not just whether any mode exists.
        if (!c.modes)
            std::erase_if(back.settings.modes, [](const video::DisplayModeDesc& m) {
                return m.width == 640 && m.height == 480 && m.layout.bitCount >= 16;
            });
        Make();
        std::vector<std::pair<std::string, std::string>> shown;
        // The boxes are compared as a list, so their order is part of the check; each one must be
        // a plain OK box.
        for (const MessageBoxCall& box : boxes) {
            shown.emplace_back(box.text, box.caption);
            EXPECT_EQ(box.flags, mbOK);
        }
        EXPECT_EQ(shown, c.expected) << c.name;
        EXPECT_EQ(quits, 1) << c.name;
        EXPECT_EQ(form->RootPanel(), nullptr) << c.name << ": the rest is left undone";
        EXPECT_EQ(form->StateLock(), nullptr) << c.name;
        // For every case MemMan must read null afterwards, however far creation got before it
        // failed.
        form.reset(); // destroying after a failed creation skips what was never made
        EXPECT_EQ(MemMan, nullptr);
    }
}

TEST_F(TGameFormTest, SettingsDefaultWithoutAFileAndRoundTrip)
{
    // The form is built without Make, with no Tvqe.ini in the folder yet, so each getter shows its
    // default.
    form = std::make_unique<TGameForm>(nullptr, "Script", "Game", Services(), window.get());
    EXPECT_EQ(form->GetFPSMode(), fpsFull);
    EXPECT_EQ(form->BgmVolume(), 70);
    EXPECT_EQ(form->VoiceVolume(), 100);
    EXPECT_EQ(form->SeVolume(), 100);
    EXPECT_EQ(form->AmbientVolume(), 90);
    form->SetFPSMode(fps30);
    // Saved as "OFF" for WindowMode 0 and "30fps" for fps30. The ambient volume is saved under the
    // key VolumeRear.
    WindowMode = 0;
    form.reset(); // destruction writes the settings
    const TIniFile ini(folder.GameName() + "Tvqe.ini");
    EXPECT_EQ(ini.ReadString("Game", "FPSMode", ""), "30fps");
    EXPECT_EQ(ini.ReadString("Game", "WindowMode", ""), "OFF");
    EXPECT_EQ(ini.ReadString("Game", "VolumeRear", ""), "90");
    // A second form reads back the file the first one wrote at destruction.
    form = std::make_unique<TGameForm>(nullptr, "Script", "Game", Services(), window.get());
    EXPECT_EQ(form->GetFPSMode(), fps30);
}

TEST_F(TGameFormTest, TheSoundChannelsKeepTheVolumesOnceCreated)
{
    // The file holds only VolumeBGM, so every other volume keeps its default; rear stays at 90.
    std::ofstream(folder.Path() / "Tvqe.ini") << "[Game]\nVolumeBGM=40\n";
    Make();
    EXPECT_EQ(form->SoundChannels()->GetBGMVolume(), 40);
    EXPECT_EQ(form->SoundChannels()->GetRearVolume(), 90);
    // The SE volume changed on the channels object reaches the file as 25, and the BGM value of 40
    // read at start is written back unchanged.
    form->SoundChannels()->SetSEVolume(25);
    form.reset();
    const TIniFile ini(folder.GameName() + "Tvqe.ini");
    EXPECT_EQ(ini.ReadString("Game", "VolumeBGM", ""), "40");
    EXPECT_EQ(ini.ReadString("Game", "VolumeSE", ""), "25");
}

TEST_F(TGameFormTest, SettingsOutOfRangeFallBackAndEmptyValuesKeepTheDefaults)
{
    // Lower-case section and key names and CRLF line endings are still read. "nosync" selects
    // fpsNoSync. 150 is out of range, so BGM falls back to 70. "abc" leaves voice at 100. 0 is
    // accepted, so the range includes it. An empty rear value keeps 90.
    std::ofstream(folder.Path() / "Tvqe.ini") << "[game]\r\nfpsmode=nosync\r\nVolumeBGM=150\r\nVolumeVoice=abc\r\n"
                                                 "VolumeSE=0\r\nVolumeRear=\r\n";
    form = std::make_unique<TGameForm>(nullptr, "Script", "Game", Services(), window.get());
    EXPECT_EQ(form->GetFPSMode(), fpsNoSync);
    EXPECT_EQ(form->BgmVolume(), 70);
    EXPECT_EQ(form->VoiceVolume(), 100);
    EXPECT_EQ(form->SeVolume(), 0);
    EXPECT_EQ(form->AmbientVolume(), 90);
}

// The mode changes inside a frame: its settings reach the file in one write.
TEST_F(TGameFormTest, AnFPSModeChangeWritesTheSettingsOnceAndTheSameModeNever)
{
    form = std::make_unique<TGameForm>(nullptr, "Script", "Game", Services(), window.get());
    // Take is expected to return 1 both times, so each call counts only the renames since the
    // previous one.
    TestSupport::RenameWatch renames(folder.Path(), "Tvqe.ini");
    // fpsFull is already the mode in force, so nothing is written and no file appears yet.
    form->SetFPSMode(fpsFull);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Tvqe.ini"));
    form->SetFPSMode(fps15);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Tvqe.ini"));
    EXPECT_EQ(renames.Take(), 1);
    form->SetFPSMode(fpsNoSync);
    EXPECT_EQ(renames.Take(), 1);
}

} // namespace
