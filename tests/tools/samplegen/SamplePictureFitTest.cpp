// The sample's pictures fit the panels that show them, in the game folder the build made. A panel
// shows one block of its picture at a time, the blocks (a button's states, a number's digits)
// stacked downwards: a picture of another size shows cut, squeezed, or two states at once. And the
// menus' backgrounds leave room for what the menus put on them.
#include "tools/samplegen/SampleFiles.h"

#include "base/packs/TFileMan.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "graphics/panels/TXeRGBNum.h"
#include "platform/fs/FileSystem.h"
#include "scenario/ScenarioTestSupport.h"
#include "scenario/menus/TSaveMenu.h"
#include "scenario/records/TSystemState.h"
#include "scenario/saves/SaveSlot.h"
#include "scenario/windows/TSubWinUnit.h"
#include "shell/ShellTestSupport.h"
#include "shell/helpers/PanelLayout.h"
#include "shell/helpers/PictureLoading.h"
#include "shell/menus/RecordingShellServices.h"
#include "shell/menus/TConfigMenu.h"
#include "shell/menus/TTitleMenu.h"
#include "songgame/menus/TNameEntryMenu.h"
#include "songgame/menus/TSongScoreMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using samplegen::SampleStore;

const fs::path kGame = XE_SAMPLE_GAME;

struct Size {
    int width;
    int height;
};

// The screens whose panel tables name pictures.
struct Table {
    const char* screen;
    std::span<const PanelRow> rows;
};
std::vector<Table> ScreenTables()
{
    return {{"the title menu", TTitleMenu::PanelTable()},
            {"the configuration menu", TConfigMenu::PanelTable()},
            {"the save menu", TSaveMenu::PanelTable()},
            {"the adventure windows", TSubWinUnit::PanelTable()},
            {"the name entry", TNameEntryMenu::PanelTable()},
            {"the song score screen", TSongScoreMenu::PanelTable()}};
}

class SamplePictureFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(kGame / "Game.pak")) << "the build makes the sample game";
        ASSERT_TRUE(data_.InitPack(FileSystem::FromNative(kGame / "Game.pak")));
        // The save menu reads its slots from an empty program folder.
        services_.folder = saves_.Name();
    }

    // The picture's size, decoded from its store's pack; none when it does not load.
    std::optional<Size> PictureSize(const std::string& name, SampleStore store = SampleStore::GameData)
    {
        TFileMan files(nullptr);
        TXeRGBBits* bits = nullptr;
        if (!files.InitPack(FileSystem::FromNative(kGame / samplegen::PackFile(store))) ||
            !LoadImageFile(&bits, nullptr, name, &files))
            return std::nullopt;
        const Size size{bits->Width(), bits->Height()};
        globals_.Registry().Delete(bits);
        return size;
    }

    // The picture is as wide as the panel (a number's digits side by side in its columns) and as
    // high as the panel times its blocks.
    void ExpectFits(const TXeRGBPanel* panel, const std::string& picture, const std::string& where,
                    SampleStore store = SampleStore::GameData)
    {
        const std::optional<Size> size = PictureSize(picture, store);
        if (!size) {
            ADD_FAILURE() << picture << " (" << where << ") does not load from the sample";
            return;
        }
        const auto* number = dynamic_cast<const TXeRGBNum*>(panel);
        const int columns = number != nullptr ? number->Column() : 1;
        const std::string shown = picture + " in " + panel->Name + " of " + where + ": " + std::to_string(size->width) +
                                  " x " + std::to_string(size->height) + " for a panel of " +
                                  std::to_string(panel->SizeX()) + " x " + std::to_string(panel->SizeY()) + " in " +
                                  std::to_string(panel->NumBlock()) + " blocks";
        EXPECT_EQ(size->width * columns, panel->SizeX()) << shown;
        EXPECT_EQ(size->height, panel->SizeY() * panel->NumBlock()) << shown;
    }

    shelltest::ScopedGlobals globals_{bd24};
    ScenarioTest::TempFolder saves_;
    TFileMan data_{nullptr};
    menutest::RecordingShellServices services_;
};

TEST_F(SamplePictureFit, EveryPictureOfAPanelTableIsItsPanelTimesItsBlocks)
{
    for (const Table& table : ScreenTables()) {
        // The panels as the screen makes them, so that each has the blocks its row gives it.
        TComponent owner(nullptr);
        const PanelLayout layout(&owner, table.rows);
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            const PanelRow& row = table.rows[i];
            // A text panel's row holds its text where a picture would be.
            if (row.picture != nullptr && row.kind != PanelKind::Text)
                ExpectFits(layout.Row(i), row.picture, table.screen);
        }
    }
}

TEST_F(SamplePictureFit, PicturesTheMenusGiveTheirPanelsFitThem)
{
    TScenarioRecords records;
    TSystemState system;
    TSaveMenu save(nullptr, services_, records);
    TNameEntryMenu entry(nullptr, services_);
    TSongScoreMenu score(nullptr, services_, system);
    struct Given {
        const TXeRGBPanel* panel;
        const char* picture;
        const char* where;
        SampleStore store = SampleStore::GameData;
    };
    const Given given[] = {
        {save.SaveMenuWin(), "SaveLoadScreen.png", "the save menu"},
        {save.SaveMenuWin(), "SaveSaveScreen.png", "the save menu"},
        {entry.FindPanel("BtnSpc"), "NameBtn.png", "the name entry"},
        {entry.FindPanel("BtnBackSpace"), "NameBtn.png", "the name entry"},
        {entry.FindPanel("NumScore"), "NameNum.png", "the name entry"},
        {score.FindPanel("PanelBase0"), "RankBase.png", "the song score screen"},
        {score.FindPanel("NumCurPg"), "RankNum.png", "the song score screen"},
        {score.FindPanel("NumMaxPg"), "RankNum.png", "the song score screen"},
        {score.FindPanel("PanelSong0"), "songname.png", "the song score screen", SampleStore::SongData},
    };
    for (const Given& g : given)
        ExpectFits(g.panel, g.picture, g.where, g.store);
    // The score digits are the alphabet's cells "0" to "9", one alphabet cell wide.
    const std::optional<Size> alphabet = PictureSize("RankAlphabet.png");
    ASSERT_TRUE(alphabet);
    const auto* scoreDigits = static_cast<const TXeRGBNum*>(score.FindPanel("NumScore0"));
    EXPECT_EQ(alphabet->width * scoreDigits->Column(), scoreDigits->SizeX());
}

// Where the menu prints a row's caption and date, and where its highlight lies, the list's
// background is one plain colour in both modes: no rule line runs through the text and no frame
// edge cuts the highlight, the automatic save's row below its gap included.
TEST_F(SamplePictureFit, TheSaveListIsPlainUnderEveryRow)
{
    TScenarioRecords records;
    TSaveMenu menu(nullptr, services_, records);
    ASSERT_TRUE(menu.Initialize(&data_));
    for (const std::int32_t mode : {TSaveMenu::kModeLoad, TSaveMenu::kModeSave}) {
        menu.Open(mode);
        TXeRGBBits* screen = menu.SaveMenuWin()->Image();
        ASSERT_NE(screen, nullptr) << "mode " << mode;
        const TXeRGBPanel* light = menu.FindPanel("MenuLight");
        for (int k = 1; k <= TSaveMenu::kRows; ++k) {
            // Inside the row, without its first and last lines (the highlight's band).
            const TXeRGBPanel* row = menu.FindPanel("SaveData" + std::to_string(k));
            const int top = row->OffsetY() + 1;
            const std::uint32_t paper = screen->PGet(row->OffsetX(), top);
            int others = 0;
            for (int y = top; y < top + light->SizeY(); ++y)
                for (int x = row->OffsetX(); x < row->OffsetX() + row->SizeX(); ++x)
                    others += screen->PGet(x, y) != paper ? 1 : 0;
            EXPECT_EQ(others, 0) << "mode " << mode << ", row " << k << " at y " << row->OffsetY()
                                 << ": pixels off the row's plain background";
        }
    }
}

// The ornament sits on the background where nothing of the heading shows: no pixel under it is as
// light as the heading's letters.
TEST_F(SamplePictureFit, TheNameEntryOrnamentLeavesTheHeadingClear)
{
    TNameEntryMenu menu(nullptr, services_);
    ASSERT_TRUE(menu.Initialize(&data_));
    TXeRGBBits* screen = menu.NameEntryPanel()->Image();
    ASSERT_NE(screen, nullptr);
    const TXeRGBPanel* ornament = menu.FindPanel("BtnAnime");
    const auto light = [](std::uint32_t c) {
        return (c & 0xFF) >= 0xD0 && ((c >> 8) & 0xFF) >= 0xD0 && ((c >> 16) & 0xFF) >= 0xD0;
    };
    int lit = 0;
    for (int y = ornament->OffsetY(); y < ornament->OffsetY() + ornament->SizeY(); ++y)
        for (int x = ornament->OffsetX(); x < ornament->OffsetX() + ornament->SizeX(); ++x)
            lit += light(screen->PGet(x, y)) ? 1 : 0;
    EXPECT_EQ(lit, 0) << "letters of the heading under the ornament at (" << ornament->OffsetX() << ", "
                      << ornament->OffsetY() << ")";
}

} // namespace
