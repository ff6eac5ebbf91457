// AvgSubScreens with the configuration and save/load menus on the headless form: the mask
// transitions in and out, the menus' close codes, and quick save with its thumbnail and quick load.
#include "scenario/adventure/AvgSubScreens.h"

#include "graphics/bitmaps/TXeRGBBits.h"
#include "platform/fs/FileSystem.h"
#include "scenario/adventure/AvgSubScreensFixture.h"
#include "scenario/adventure/QuickSave.h"
#include "shell/helpers/SaveThumbnail.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using AvgSubTest::AvgSubScreensFixture;
using Calls = std::vector<std::string>;
using Phase = AvgSubScreens::Phase;

// The stage is filled with this colour, and the quick-save thumbnail is expected to hold its bytes
// in reverse order: 0xC0, then 0x40, then 0x20.
constexpr std::uint32_t kStageColour = 0x2040C0;

class AvgSubScreensMenusTest : public AvgSubScreensFixture {
protected:
    // Runs frames until the phase read through the member pointer reaches Open, so one helper
    // serves both SaveLoadMenu and ConfigMenu.
    bool MenuOpen(Phase (AvgSubScreens::*phase)() const)
    {
        return FramesUntil([this, phase] { return (subs.get()->*phase)() == Phase::Open; });
    }
    // Sub-screen 0 is the state with no sub-screen open, which a menu reaches again only after its
    // closing transition has run.
    bool BackOnTheScreen()
    {
        return FramesUntil([this] { return host.modes.SubScreen() == 0; });
    }
    // True while the form's transition is still in progress, which is how these tests tell that a
    // mask effect is playing.
    bool Running() { return !form->IsTransitionDone(); }

    // Fills the whole stage picture, corners 0,0 to 639,479, with kStageColour, first converted to
    // the picture's own pixel format.
    void PaintStage()
    {
        TXeRGBBits* picture = stage->StagePanel()->Image();
        picture->BoxFill(0, 0, 639, 479, picture->TXeRGBtoPixel(TXeRGB(kStageColour)));
    }
    // The quick-save slot's thumbnail; empty when the slot has none or cannot be read.
    std::vector<unsigned char> StoredThumbnail()
    {
        // The buffer starts at MaxExtraLength so any stored extra fits; ReadSaveSlot reports the
        // real size in length, and the resize trims the rest.
        std::vector<unsigned char> extra(MaxExtraLength);
        std::size_t length = 0;
        if (!ReadSaveSlot(saves.Name(), kQuickSaveSlot, nullptr, nullptr, length, extra))
            return {};
        extra.resize(length);
        return extra;
    }
};

// Opening puts the menu's window on the root in place of the adventure panel at once, while the
// transition still plays; closing swaps them back on the click, and the phase reads Closed only
// once the transition has ended.
TEST_F(AvgSubScreensMenusTest, TheSaveMenuComesInBehindTheSwirlAndGoesBackToTheScreen)
{
    Enter(WaitState::Click);
    ASSERT_TRUE(subs->OpenSaveMenu(false));
    EXPECT_TRUE(OnRoot(save->SaveMenuWin()));
    EXPECT_FALSE(OnRoot(host.avgPanel));
    EXPECT_EQ(save->Mode(), TSaveMenu::kModeSave);
    // The transition kind and its loaded mask are already set when the menu opens, before any
    // frame has run.
    EXPECT_EQ(form->Transition().Kind(), 14);
    EXPECT_TRUE(form->Transition().MaskEffect().Loaded());
    EXPECT_EQ(subs->SaveLoadMenu(), Phase::Opening);
    // The save menu shows as sub-screen 3 from the moment it starts opening.
    EXPECT_EQ(host.modes.SubScreen(), 3);

    ASSERT_TRUE(MenuOpen(&AvgSubScreens::SaveLoadMenu));
    EXPECT_FALSE(Running());
    EXPECT_FALSE(form->Transition().MaskEffect().Loaded()) << "the mask lives for one transition";

    save->FindPanel("CloseButton")->CallOnClick();
    EXPECT_EQ(subs->SaveLoadMenu(), Phase::Closing);
    EXPECT_TRUE(Running());
    EXPECT_TRUE(OnRoot(host.avgPanel));
    EXPECT_FALSE(OnRoot(save->SaveMenuWin()));
    ASSERT_TRUE(BackOnTheScreen());
    EXPECT_FALSE(Running());
    EXPECT_EQ(subs->SaveLoadMenu(), Phase::Closed);
    EXPECT_EQ(host.calls, Calls{}) << "closing hands nothing back";
}

// The setting is changed while the menu is open; the exit button then saves the configuration and
// applies the new value to the windows.
TEST_F(AvgSubScreensMenusTest, TheConfigurationMenuSavesTheSettingsAndAppliesThemOnClosing)
{
    Enter(WaitState::Click);
    windows->PlaceWinOpen(3);
    ASSERT_TRUE(subs->OpenConfigMenu());
    EXPECT_TRUE(OnRoot(config->ConfigPanel()));
    ASSERT_TRUE(MenuOpen(&AvgSubScreens::ConfigMenu));
    host.userConfig.MesBoxTrans = 60;

    config->FindPanel("BtnExit")->CallOnClick();
    EXPECT_EQ(host.calls, Calls{"save config"});
    // With MesBoxTrans set to 60, the expected background level is 40 * 128 / 100, which integer
    // division makes 51.
    EXPECT_EQ(windows->BackgroundLevel(), 40 * 128 / 100);
    EXPECT_FALSE(windows->PlaceWinIsReady());
    ASSERT_TRUE(BackOnTheScreen());
    EXPECT_TRUE(OnRoot(host.avgPanel));
}

// A load copies the slot into the current record on the spot, but result 4 reaches the host only
// after the closing transition.
TEST_F(AvgSubScreensMenusTest, ALoadInTheLoadMenuHandsBack4OnceTheWayBackHasBeenShown)
{
    // Slot 3 is written directly and then reported to FileSystem, as these tests do after every
    // file they write or remove.
    TGameState saved = ScenarioTest::FilledGameState(7);
    ASSERT_TRUE(WriteSaveSlot(saves.Name(), 3, saved, saved, {}));
    FileSystem::NoteChanged(saves / SaveSlotName(3).c_str());
    Enter(WaitState::ExSel);
    ASSERT_TRUE(subs->OpenSaveMenu(true));
    ASSERT_TRUE(MenuOpen(&AvgSubScreens::SaveLoadMenu));

    // Row 2 is the one whose load brings back the slot 3 record, as the month check below
    // confirms.
    save->Select(2);
    save->DoSaveLoad();
    EXPECT_EQ(host.records.current.GetMonth(), saved.GetMonth());
    EXPECT_EQ(subs->SaveLoadMenu(), Phase::Closing);
    EXPECT_TRUE(Running());
    EXPECT_EQ(host.calls, Calls{}) << "not before the way back";
    ASSERT_TRUE(BackOnTheScreen());
    EXPECT_EQ(host.calls, Calls{"result 4"});
}

// Without the mask file, the configuration menu opens with no transition: the phase is Open and
// its panel is on the root before any frame runs.
TEST_F(AvgSubScreensMenusTest, WithoutItsMaskAMenuAppearsAtOnce)
{
    std::filesystem::remove(folder.Path() / "Game_Pak" / "FadeMask11_Star.bmp");
    FileSystem::NoteChanged(folder.Path() / "Game_Pak" / "FadeMask11_Star.bmp");
    Enter(WaitState::Click);
    subs->OpenConfigMenu();
    EXPECT_EQ(subs->ConfigMenu(), Phase::Open);
    EXPECT_FALSE(Running());
    EXPECT_TRUE(OnRoot(config->ConfigPanel()));
    // Calling the close handler directly with kClosed returns to sub-screen 0 and the adventure
    // panel without any frames.
    subs->OnConfigMenuClose(TConfigMenu::kClosed);
    EXPECT_EQ(host.modes.SubScreen(), 0);
    EXPECT_TRUE(OnRoot(host.avgPanel));
}

// Timed and Run waits refuse the configuration menu even after a click wait has allowed menus;
// Choice and ExSel accept it.
TEST_F(AvgSubScreensMenusTest, MenusOpenOnlyWhereTheWaitAllowsThem)
{
    struct Case {
        WaitState state;
        bool opens;
    };
    for (const Case c : {Case{WaitState::Timed, false}, Case{WaitState::Run, false}, Case{WaitState::Choice, true},
                         Case{WaitState::ExSel, true}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        ResetScreen();
        Enter(WaitState::Click); // the menu allowed from here on
        Enter(c.state);
        EXPECT_EQ(subs->OpenConfigMenu(), c.opens);
        EXPECT_EQ(subs->ConfigMenu() != Phase::Closed, c.opens);
        // This is only a refusal check: while the configuration menu is open, the save menu must
        // not open too; when the first menu was refused, the save menu's result is not asserted.
        EXPECT_FALSE(subs->OpenSaveMenu(false) && c.opens) << "one menu at a time";
    }
    ResetScreen();
    Enter(WaitState::Click);
    host.modes.SetSubScreen(3); // a movie plays
    // With sub-screen 3 set by hand, both the load menu and the side menu are refused.
    EXPECT_FALSE(subs->OpenSaveMenu(true));
    EXPECT_FALSE(subs->OpenSideMenu());
}

// Quick save plays SysSEOK and stores the stage as the slot's thumbnail; quick load then restores
// the record, plays SysSEOK again and hands back result 4.
TEST_F(AvgSubScreensMenusTest, QuickSaveWritesSlot0WithAThumbnailOfTheStage)
{
    PaintStage();
    host.records.current = ScenarioTest::FilledGameState(3);
    Enter(WaitState::Click);
    ASSERT_TRUE(subs->QuickSave());
    EXPECT_EQ(host.calls, Calls{"se SysSEOK"});
    const std::vector<unsigned char> thumbnail = StoredThumbnail();
    ASSERT_EQ(thumbnail.size(), 40200u);
    EXPECT_EQ(thumbnail[0], 0xC0); // blue, green, red
    EXPECT_EQ(thumbnail[1], 0x40);
    EXPECT_EQ(thumbnail[2], 0x20);
    // Index 40199 is the last byte, and 40199 mod 3 is 2, so it is the red byte of the last pixel:
    // the stage colour reaches the end of the thumbnail too.
    EXPECT_EQ(thumbnail[40199], 0x20);

    // Clears the calls recorded so far, so the expectation below holds only the load's own calls.
    TakeCalls();
    const int month = host.records.current.GetMonth();
    // Blanking the record leaves the slot as the only place the compared month can come from.
    host.records.current = TGameState();
    ASSERT_TRUE(subs->QuickLoad());
    EXPECT_EQ(host.calls, (Calls{"se SysSEOK", "result 4"}));
    EXPECT_EQ(host.records.current.GetMonth(), month);
}

TEST_F(AvgSubScreensMenusTest, QuickSaveInTheExtraSelectionTakesTheScreenAsShown)
{
    PaintStage();
    Enter(WaitState::ExSel);
    EXPECT_TRUE(subs->QuickSave());
    EXPECT_EQ(host.calls, Calls{"se SysSEOK"});
    const std::vector<unsigned char> thumbnail = StoredThumbnail();
    ASSERT_EQ(thumbnail.size(), 40200u);
    // In the extra selection, the thumbnail still starts with the stage colour's blue byte.
    EXPECT_EQ(thumbnail[0], 0xC0) << "the screen's panel drawn, the stage on it";
}

// Three failures are checked in turn, each playing SysSEErr: no slot 0 file, a slot 0 file of 300
// bytes of 0x5A that does not read as a save, and a save folder that does not exist.
TEST_F(AvgSubScreensMenusTest, FailedQuickSavesAndLoadsPlayTheErrorAndKeepRunning)
{
    Enter(WaitState::Click);
    EXPECT_TRUE(subs->QuickLoad());
    EXPECT_EQ(host.calls, Calls{"se SysSEErr"}) << "no slot 0";

    const std::filesystem::path slot = saves / SaveSlotName(kQuickSaveSlot).c_str();
    ScenarioTest::WriteBytes(slot, ScenarioTest::Bytes(300, 0x5A));
    FileSystem::NoteChanged(slot);
    TakeCalls();
    subs->QuickLoad();
    EXPECT_EQ(host.calls, Calls{"se SysSEErr"}) << "a broken slot 0";

    // Points the save folder at a subfolder that was never made, so writing slot 0 fails.
    host.saveFolder = saves.Name() + "missing\\";
    TakeCalls();
    testing::internal::CaptureStderr();
    subs->QuickSave();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(host.calls, Calls{"se SysSEErr"}) << "a folder that cannot be written";
    EXPECT_EQ(host.modes.SubScreen(), 0);
    const std::filesystem::path file = saves.Path() / "missing" / SaveSlotName(kQuickSaveSlot).c_str();
    // The message names the full slot path and ends with the system's error text for the missing
    // folder.
    EXPECT_EQ(told, "tvqe: the quick save \"" + file.string() + "\" could not be written (No such file or directory)\n");
}

// Quick save and quick load are refused before any wait, in a timed wait, and while the text is
// hidden; a refusal records no call and writes no slot file.
TEST_F(AvgSubScreensMenusTest, QuickSaveAndLoadNeedTheScreenFree)
{
    EXPECT_FALSE(subs->QuickSave()) << "before the first wait";
    EXPECT_FALSE(subs->QuickLoad());
    Enter(WaitState::Timed);
    EXPECT_FALSE(subs->QuickSave());
    Enter(WaitState::Click);
    subs->HideText();
    EXPECT_FALSE(subs->QuickSave());
    EXPECT_FALSE(subs->QuickLoad());
    EXPECT_EQ(host.calls, Calls{});
    EXPECT_FALSE(std::filesystem::exists(saves / SaveSlotName(kQuickSaveSlot).c_str()));
}

// The top half is filled with 0x102030 and the bottom half with 0xA0B0C0, so the first three bytes
// come from the top row and the last three from the bottom row, each pixel written low byte first.
TEST(QuickSave, ThumbnailBytesAreTheRowsTopFirstInBlueGreenRed)
{
    WindowTest::ScopedRegistry registry;
    TXeRGBBits screen(nullptr);
    screen.SetBitDepth(bd32);
    ASSERT_TRUE(screen.Create());
    screen.BoxFill(0, 0, 639, 239, 0x102030);
    screen.BoxFill(0, 240, 639, 479, 0xA0B0C0);
    const std::vector<unsigned char> bytes = ThumbnailBytes(&screen);
    ASSERT_EQ(bytes.size(), 40200u);
    EXPECT_EQ((std::vector<unsigned char>(bytes.begin(), bytes.begin() + 3)), (std::vector<unsigned char>{0x30, 0x20, 0x10}));
    EXPECT_EQ((std::vector<unsigned char>(bytes.end() - 3, bytes.end())), (std::vector<unsigned char>{0xC0, 0xB0, 0xA0}));
    EXPECT_EQ(registry.Listed(), 0u) << "the thumbnail bitmap is freed";
    // A null screen gives an empty vector.
    EXPECT_TRUE(ThumbnailBytes(nullptr).empty());
}

} // namespace
