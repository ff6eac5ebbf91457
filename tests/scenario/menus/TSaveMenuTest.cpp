/*
 * Drives the save and load menu through a screen panel with simulated presses, drags and wheel
 * turns, over slot files written into a temporary program folder. The fixture builds the menu on
 * recording shell services that point at that folder and hang its window under the screen panel,
 * so mouse events sent to the screen reach the menu's panels. Each close code the menu reports is
 * kept in codes_, and Open scrolls to the top and clears the recorded calls, so a case sees only
 * its own sounds. Captions, dates, scroll limits, selection, saving, loading, failures and the
 * kept top entry are checked against the files on disk.
 */
#include "scenario/menus/TSaveMenu.h"

#include "platform/fs/FileSystem.h"
#include "scenario/ScenarioTestSupport.h"
#include "graphics/panels/TXeRGBBtn.h"
#include "scenario/saves/SaveSlot.h"
#include "shell/menus/RecordingShellServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using ScenarioTest::TempFolder;

// The caption of a slot whose script has no scene caption, as the row of the script 50 file
// expects.
const std::string kHyphens(23, '-');

// The menu on a screen panel, without pictures, over a temporary program folder; the close method's
// codes are listed.
class TSaveMenuTest : public ::testing::Test {
protected:
    // Set in the constructor, before SetUp makes the menu, so the menu reads and writes its slots
    // in the temporary folder.
    TSaveMenuTest() { services_.folder = folder_.Name(); }

    void SetUp() override
    {
        screen_.SetCreated(true);
        menu_ = MakeMenu();
    }

    std::unique_ptr<TSaveMenu> MakeMenu()
    {
        // The menu shares the fixture's services and records, so a test can set records_->current
        // before saving and see a load replace it.
        auto menu = std::make_unique<TSaveMenu>(nullptr, services_, *records_);
        EXPECT_TRUE(menu->Initialize(nullptr));
        // A test may replace this callback, as the empty-slot save test does.
        menu->SetOnClose([this](std::int32_t code) { codes_.push_back(code); });
        menu->SaveMenuWin()->SetParent(&screen_);
        return menu;
    }

    // Opens the menu scrolled to the top.
    void Open(std::int32_t mode)
    {
        menu_->Open(mode);
        // A press at y 0 of the track scrolls to entry 0; see the drag cases below.
        Drag("ScrollBack", 0);
        screen_.MouseUp(mbLeft, 0, 0, 0);
        services_.calls.clear();
    }

    void WriteSlot(int file, int script)
    {
        TGameState state = ScenarioTest::FilledGameState(file + 1);
        // The script number picks the caption: 3 shows Quindle Scene03, 0 Gamestart and 50 the
        // hyphens.
        state.SetScript(script, 1);
        ASSERT_TRUE(WriteSaveSlot(folder_.Name(), file, state, state, {}));
        // Every write or damage of a slot file in these tests is followed by this note.
        FileSystem::NoteChanged(Path(file));
    }
    // File 0 is the automatic save; file n is shown with the number n, so row r normally holds
    // file r + 1.
    std::filesystem::path Path(int file) const { return folder_ / SaveSlotName(file).c_str(); }

    TXeRGBPanel* Panel(const std::string& name)
    {
        TXeRGBPanel* panel = menu_->FindPanel(name);
        EXPECT_NE(panel, nullptr) << name;
        return panel;
    }
    // The panels are numbered from 1, so row r is SaveInfo r + 1 and FileInfo r + 1.
    std::string Caption(int row) { return Panel("SaveInfo" + std::to_string(row + 1))->GetText(); }
    TXeRGBPanel* Date(int row) { return Panel("FileInfo" + std::to_string(row + 1)); }

    TPoint At(const std::string& name, int x, int y)
    {
        Panel(name)->ClientToScreen(x, y);
        return {x, y};
    }
    void Click(const std::string& name)
    {
        // Presses and releases 4 pixels inside the panel, in screen coordinates.
        const TPoint p = At(name, 4, 4);
        screen_.MouseDown(mbLeft, ssLeft, p.x, p.y);
        screen_.MouseUp(mbLeft, 0, p.x, p.y);
    }
    void ClickRow(int row) { Click("SaveData" + std::to_string(row + 1)); }
    // A mouse-down at y of the named scroll panel (the button stays down).
    void Drag(const std::string& name, int y)
    {
        const TPoint p = At(name, 8, y);
        // Only the press is sent, so a later MouseMove with ssLeft drags.
        screen_.MouseDown(mbLeft, ssLeft, p.x, p.y);
    }
    void Wheel(int delta)
    {
        bool handled = false;
        // Any negative delta moves down one entry: Wheel(-1) moves the top from 0 to 1, as
        // Wheel(-120) does.
        screen_.MouseWheel(0, delta, TPoint{300, 200}, handled);
        EXPECT_TRUE(handled);
    }

    TempFolder folder_;
    menutest::RecordingShellServices services_;
    std::unique_ptr<TScenarioRecords> records_ = std::make_unique<TScenarioRecords>();
    TXeRGBPanel screen_{nullptr};
    std::unique_ptr<TSaveMenu> menu_;
    std::vector<std::int32_t> codes_;
};

TEST_F(TSaveMenuTest, CaptionsComeFromTheSlotFiles)
{
    WriteSlot(0, 3);  // the automatic save
    WriteSlot(2, 3);  // a known scene
    WriteSlot(5, 50); // a scene without a caption
    WriteSlot(6, 0);
    ScenarioTest::WriteBytes(Path(7), {'T', 'V', 'Q', 'X', 0, 1, 0, 0, 1, 2, 3}); // a broken header
    FileSystem::NoteChanged(Path(7));

    struct Case {
        std::int32_t mode;
        int row;
        std::string caption;
        bool dated;
    };
    // A caption is the number in two columns and the scene name; rows with no file or a broken one
    // show no date. In load mode the tenth row shows the automatic save as "--", while in save
    // mode it shows slot 10.
    const Case cases[] = {
        {TSaveMenu::kModeLoad, 0, " 1", false},
        {TSaveMenu::kModeLoad, 1, " 2 Quindle Scene03", true},
        {TSaveMenu::kModeLoad, 4, " 5 " + kHyphens, true},
        {TSaveMenu::kModeLoad, 5, " 6 Gamestart", true},
        {TSaveMenu::kModeLoad, 6, " 7", false},
        {TSaveMenu::kModeLoad, 8, " 9", false},
        {TSaveMenu::kModeLoad, 9, "-- Quindle Scene03", true},
        {TSaveMenu::kModeSave, 1, " 2 Quindle Scene03", true},
        {TSaveMenu::kModeSave, 9, "10", false},
    };
    for (const Case& c : cases) {
        Open(c.mode);
        EXPECT_EQ(Caption(c.row), c.caption) << "mode " << c.mode << " row " << c.row;
        EXPECT_EQ(Date(c.row)->Visible(), c.dated) << "mode " << c.mode << " row " << c.row;
    }
    // Entries are indexed by file − 1, so entry 6 is the broken file 7: read, but not counted as
    // existing.
    EXPECT_EQ(menu_->SlotInfo(6).read, 1) << "the broken file's entry";
    EXPECT_EQ(menu_->SlotInfo(6).exists, 0);
    EXPECT_EQ(menu_->SlotInfo(50).read, 0) << "only the rows on screen are read";
}

TEST_F(TSaveMenuTest, DatesAreTheFilesLastWriteTimesInLocalTime)
{
    struct Case {
        int file;
        int year, month, day, hour, minute;
    };
    const Case cases[] = {{1, 2024, 3, 7, 9, 5}, {2, 1975, 12, 31, 23, 59}, {3, 2003, 1, 1, 0, 0}};
    for (const Case& c : cases) {
        WriteSlot(c.file, 3);
        std::tm local{};
        local.tm_year = c.year - 1900, local.tm_mon = c.month - 1, local.tm_mday = c.day;
        local.tm_hour = c.hour, local.tm_min = c.minute, local.tm_isdst = -1;
        // With tm_isdst at -1, mktime reads the fields as local time and chooses daylight saving
        // itself.
        const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
        std::filesystem::last_write_time(Path(c.file), std::chrono::file_clock::from_sys(when));
    }
    Open(TSaveMenu::kModeSave);
    for (const Case& c : cases) {
        const TSaveSlotInfo& slot = menu_->SlotInfo(c.file - 1);
        EXPECT_EQ(slot.year, c.year);
        EXPECT_EQ(slot.month, c.month);
        EXPECT_EQ(slot.day, c.day);
        char text[32];
        // For instance 3/7 9:05 is expected as " 3/ 7  9:05".
        std::snprintf(text, sizeof text, "%2d/%2d %2d:%02d", c.month, c.day, c.hour, c.minute);
        EXPECT_EQ(Date(c.file - 1)->GetText(), text);
    }
}

TEST_F(TSaveMenuTest, ScrollingStopsWhereTheLastRowShowsSlot99)
{
    struct Case {
        std::int32_t mode;
        int maxTop;
        int lastScrollingRow;
    };
    // Load mode scrolls nine rows and keeps the tenth for the automatic save, so top 90 + row 8 =
    // 98 shows slot 99; save mode scrolls ten rows, so top 89 + row 9 = 98 shows it too.
    const Case cases[] = {{TSaveMenu::kModeLoad, 90, 8}, {TSaveMenu::kModeSave, 89, 9}};
    for (const Case& c : cases) {
        Open(c.mode);
        for (int i = 0; i < 120; ++i)
            Click("DownButton");
        EXPECT_EQ(menu_->Top(), c.maxTop);
        EXPECT_EQ(Caption(c.lastScrollingRow), "99");
        // The bar's track is 91 pixels long; at the last top the bar sits at its end.
        EXPECT_EQ(Panel("ScrollBar")->OffsetY(), 91);
        Wheel(-120);
        EXPECT_EQ(menu_->Top(), c.maxTop);
        Wheel(120);
        EXPECT_EQ(menu_->Top(), c.maxTop - 1);
        // The bar follows (top × 91) / maxTop, so in load mode top 89 gives 8099 / 90 = 89.
        EXPECT_EQ(Panel("ScrollBar")->OffsetY(), (c.maxTop - 1) * 91 / c.maxTop);
        for (int i = 0; i < 120; ++i)
            Click("UpButton");
        EXPECT_EQ(menu_->Top(), 0);
        Wheel(120);
        EXPECT_EQ(menu_->Top(), 0);
        Wheel(-1);
        EXPECT_EQ(menu_->Top(), 1);
    }
}

TEST_F(TSaveMenuTest, DraggingFollowsTheBarRuleOnlyWhileTheLeftButtonIsHeld)
{
    Open(TSaveMenu::kModeLoad); // 90 steps
    struct Case {
        int y;
        int top;
    };
    // A press on the track sets the top to (y − 45) × 90 / 91, kept within 0 and 90: y 47 gives 2
    // × 90 / 91 = 1, y 90 gives 44, y 136 gives 90.
    const Case cases[] = {{0, 0}, {44, 0}, {45, 0}, {46, 0}, {47, 1}, {90, 44}, {135, 89}, {136, 90}, {180, 90}};
    for (const Case& c : cases) {
        // Each case starts with the bar back at the top, so the bar's offset is the same for every
        // press.
        Drag("ScrollBack", 0);
        screen_.MouseUp(mbLeft, 0, 0, 0);
        const TPoint p = At("ScrollBack", 8, c.y);
        // Under the bar, the bar takes the press and adds its own offset.
        screen_.MouseDown(mbLeft, ssLeft, p.x, p.y);
        screen_.MouseUp(mbLeft, 0, p.x, p.y);
        EXPECT_EQ(menu_->Top(), c.top) << "y " << c.y;
    }

    Drag("ScrollBack", 0);
    screen_.MouseUp(mbLeft, 0, 0, 0);
    Drag("ScrollBar", 10); // over the bar at the top: y 10 of ScrollBack
    EXPECT_EQ(menu_->Top(), 0);
    TPoint p = At("ScrollBack", 8, 100);
    screen_.MouseMove(ssLeft, p.x, p.y);
    EXPECT_EQ(menu_->Top(), 54) << "(100 - 45) x 90 / 91";
    p = At("ScrollBack", 8, 300);
    screen_.MouseMove(ssLeft, p.x, p.y);
    EXPECT_EQ(menu_->Top(), 90) << "the bar holds the mouse past its track";
    // Releasing ends the drag, so the move after it leaves the top as it was.
    screen_.MouseUp(mbLeft, 0, p.x, p.y);
    p = At("ScrollBack", 8, 20);
    screen_.MouseMove(0, p.x, p.y);
    EXPECT_EQ(menu_->Top(), 90) << "no button held";
}

TEST_F(TSaveMenuTest, SelectionPlacesTheHighlightAndEnablesTheAction)
{
    WriteSlot(3, 3);
    WriteSlot(0, 3);
    Open(TSaveMenu::kModeLoad);
    TXeRGBPanel* light = Panel("MenuLight");
    auto* load = static_cast<TXeRGBBtn*>(Panel("LoadButton"));
    EXPECT_FALSE(load->Enabled());
    EXPECT_FALSE(Panel("SaveButton")->Visible());

    // Slot 1 has no file: the press plays the click but selects nothing.
    ClickRow(0); // slot 1: no file
    EXPECT_EQ(menu_->Selected(), -1);
    EXPECT_EQ(services_.calls, Calls{"se SysSEClick04"});
    ClickRow(2); // slot 3
    EXPECT_EQ(menu_->Selected(), 2);
    EXPECT_TRUE(light->Visible());
    // The highlight sits at 103 plus 22 per row, so row 2 is at 147; after two rows of scrolling
    // slot 3 is in row 0, at 103.
    EXPECT_EQ(light->OffsetY(), 2 * 22 + 103);
    EXPECT_TRUE(load->Enabled());
    Wheel(-120);
    Wheel(-120);
    EXPECT_EQ(light->OffsetY(), 103);
    Wheel(-120);
    EXPECT_FALSE(light->Visible()) << "scrolled out of view";
    EXPECT_EQ(menu_->Selected(), 2);
    ClickRow(9); // the automatic save
    EXPECT_EQ(menu_->Selected(), TSaveMenu::kAutoEntry);
    // The automatic save's row is at 310, not at 103 + 9 × 22 = 301.
    EXPECT_EQ(light->OffsetY(), 310);

    for (const int outside : {-1, -7, 100, 1000}) {
        ClickRow(9);
        // Any index outside the slots clears the selection, the highlight and the action button,
        // whatever was chosen before.
        menu_->Select(outside);
        EXPECT_EQ(menu_->Selected(), -1) << outside;
        EXPECT_FALSE(light->Visible()) << outside;
        EXPECT_FALSE(load->Enabled()) << outside;
    }
    services_.calls.clear();
    menu_->DoSaveLoad();
    EXPECT_TRUE(services_.calls.empty()) << "nothing to do without a selection";
    EXPECT_TRUE(codes_.empty());
}

TEST_F(TSaveMenuTest, SavingIntoAnEmptySlotShowsItAtOnceBeforeTheOpenerHears)
{
    records_->current = ScenarioTest::FilledGameState(9);
    // Script 3, so the saved slot's caption becomes Quindle Scene03.
    records_->current.SetScript(3, 1);
    Open(TSaveMenu::kModeSave);
    EXPECT_EQ(Caption(3), " 4");
    menu_->SetOnClose([this](std::int32_t code) {
        codes_.push_back(code);
        EXPECT_EQ(Caption(3), " 4 Quindle Scene03") << "the row is shown anew first";
    });
    ClickRow(3);
    Click("SaveButton");
    // The row press, the Save button press, then the success sound; row 3 writes file 4 and the
    // menu closes with code 5.
    EXPECT_EQ(services_.calls, (Calls{"se SysSEClick04", "se SysSEClick05", "se SysSEOk"}));
    EXPECT_EQ(codes_, std::vector<std::int32_t>{5});
    EXPECT_TRUE(std::filesystem::exists(Path(4)));
    EXPECT_TRUE(Date(3)->Visible());
    TGameState back;
    std::size_t extra = 0;
    ASSERT_TRUE(ReadSaveSlot(folder_.Name(), 4, &back, nullptr, extra, {}));
    EXPECT_EQ(back.GetScriptNumber(), 3);
}

TEST_F(TSaveMenuTest, AFailedSaveOrLoadPlaysTheErrorAndKeepsTheSelection)
{
    // Writing fails because a directory takes the file's name.
    std::filesystem::create_directory(Path(4)); // a folder where the file would go
    FileSystem::NoteChanged(Path(4));
    Open(TSaveMenu::kModeSave);
    ClickRow(3);
    Click("SaveButton");
    EXPECT_EQ(services_.calls.back(), "se SysSEErr");
    EXPECT_TRUE(codes_.empty());
    EXPECT_EQ(menu_->Selected(), 3);
    EXPECT_TRUE(static_cast<TXeRGBBtn*>(Panel("SaveButton"))->Enabled());
    EXPECT_EQ(Caption(3), " 4");

    WriteSlot(2, 3);
    Open(TSaveMenu::kModeLoad);
    ClickRow(1);
    // The slot was already listed as valid, so the failure comes only when the load reads it
    // again; the current record must stay byte for byte as it was.
    ScenarioTest::WriteBytes(Path(2), {1, 2, 3}); // damaged after it was listed
    const TGameState before = records_->current;
    Click("LoadButton");
    EXPECT_EQ(services_.calls.back(), "se SysSEErr");
    EXPECT_TRUE(codes_.empty());
    EXPECT_EQ(menu_->Selected(), 1);
    EXPECT_TRUE(records_->current.Bytes().size() == before.Bytes().size() &&
                std::equal(before.Bytes().begin(), before.Bytes().end(), records_->current.Bytes().begin()));
}

// A save that cannot be written, and one that cannot be loaded, is told on stderr like every other
// failed save, naming the slot's file by its path on disk and why it failed.
TEST_F(TSaveMenuTest, AFailedSaveOrLoadIsToldByItsPathOnDisk)
{
    std::filesystem::create_directory(Path(4)); // a folder where the file would go
    FileSystem::NoteChanged(Path(4));
    Open(TSaveMenu::kModeSave);
    ClickRow(3);
    testing::internal::CaptureStderr();
    Click("SaveButton");
    // The reason in brackets is the system's error text for the failed write.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tvqe: the save \"" + Path(4).string() + "\" could not be written (Is a directory)\n");

    WriteSlot(2, 3);
    Open(TSaveMenu::kModeLoad);
    ClickRow(1);
    ScenarioTest::WriteBytes(Path(2), {1, 2, 3}); // damaged after it was listed
    testing::internal::CaptureStderr();
    Click("LoadButton");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tvqe: the save \"" + Path(2).string() + "\" could not be loaded (its 3 bytes are too few for such a file)\n");
    EXPECT_EQ(services_.calls.back(), "se SysSEErr");
}

TEST_F(TSaveMenuTest, LoadingReplacesTheRecordsAndReportsFive)
{
    WriteSlot(2, 3);
    Open(TSaveMenu::kModeLoad);
    ClickRow(1);
    Click("LoadButton");
    // A successful load closes with code 5, like a successful save.
    EXPECT_EQ(codes_, std::vector<std::int32_t>{5});
    EXPECT_EQ(services_.calls.back(), "se SysSEOk");
    EXPECT_EQ(records_->current.GetScriptNumber(), 3);
}

TEST_F(TSaveMenuTest, CloseClearsTheSelectionAndReportsSix)
{
    Open(TSaveMenu::kModeSave);
    ClickRow(0);
    Click("CloseButton");
    EXPECT_EQ(menu_->Selected(), -1);
    EXPECT_EQ(services_.calls.back(), "se SysSEClick05");
    // Closing plays Click05, drops the selection and closes with code 6.
    EXPECT_EQ(codes_, std::vector<std::int32_t>{6});
}

TEST_F(TSaveMenuTest, TheTopEntryIsKeptForTheNextMenuOfTheProcess)
{
    Open(TSaveMenu::kModeLoad);
    // By the track rule (90 − 45) × 90 / 91 = 44.
    Drag("ScrollBack", 90);
    screen_.MouseUp(mbLeft, 0, 0, 0);
    ASSERT_EQ(menu_->Top(), 44);
    menu_.reset();
    menu_ = MakeMenu();
    EXPECT_EQ(menu_->Top(), 44);
    // Called directly rather than through Open, which would scroll back to the top; the kept entry
    // 44 puts slot 45 in the first row.
    menu_->Open(TSaveMenu::kModeSave);
    EXPECT_EQ(Caption(0), "45");
}

} // namespace
