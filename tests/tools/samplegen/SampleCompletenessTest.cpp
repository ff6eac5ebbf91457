// The sample game holds every file the game asks for by name, and every parts sheet holds every
// part of its table: a name missing from the sample leaves a screen without its picture or a call
// without its voice, silently, so each one is listed here beside the screen that asks for it and
// looked up in the finished game folder the build made.
#include "tools/samplegen/SampleFiles.h"

#include "base/packs/TFileMan.h"
#include "graphics/panels/TXeRGBParts.h"
#include "graphics/pictures/PngPicture.h"
#include "platform/fs/FileSystem.h"
#include "shell/menus/TConfigMenu.h"
#include "shell/transition/FadeKinds.h"
#include "shell/transition/THaloEffect.h"
#include "shell/transition/TWaterEffect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using samplegen::SampleStore;

// The finished game folder the build made, given as a macro at compile time.
const fs::path kGame = XE_SAMPLE_GAME;

// One name the game asks for: the store that must hold it, the file name, and the screen quoted
// when it is missing.
struct Asked {
    SampleStore store;
    std::string name;
    const char* askedBy;
};

// What the game asks for by name outside its scripts, screen by screen, as its code names them.
std::vector<Asked> NamesTheGameAsksFor()
{
    using enum SampleStore;
    // Several names come from the game's own constants (such as TConfigMenu::kPartsSheet), so if
    // the game renames one, this list follows it.
    std::vector<Asked> asked = {
        {GameData, "Cursor.png", "the main form"},
        {GameData, "Wait.bmp", "the main form"},
        {GameData, "Cap_Logo.png", "the snapshot"},
        {GameData, "Cap_Copy.png", "the snapshot"},
        {GameData, "TitleBase.png", "the title menu"},
        {GameData, "TitleCall01.png", "the title call"},
        {GameData, "TitleCall02.png", "the title call"},
        {GameData, "TitleVoice01.ogg", "the title call"},
        {GameData, "TitleVoice02.ogg", "the title call"},
        {GameData, "TitleVoice03.ogg", "the first title menu's greeting"},
        {GameData, "DlgF_Exit.png", "the yes/no dialog"},
        {GameData, "DlgYes.png", "the yes/no dialog"},
        {GameData, "DlgNo.png", "the yes/no dialog"},
        {GameData, "CfgBack.png", "the configuration menu"},
        {GameData, TConfigMenu::kPartsSheet, "the configuration menu"},
        {GameData, "CfgMesBox.bmp", "the configuration menu"},
        {GameData, "SysSEPage.ogg", "the menus"},
        {GameData, "SysSEOk.ogg", "the save menu"},
        {GameData, "SysSEErr.ogg", "the save menu and the automatic save"},
        {GameData, "ExSelWin.png", "the choice window"},
        {GameData, "Snow.bmp", "the stage's weather"},
        {GameData, THaloEffect::kBackFile, "the halo transition"},
        {GameData, TWaterEffect::kDistFile, "the water transition"},
        {GameData, TWaterEffect::kSinFile, "the water transition"},
        {GameData, TWaterEffect::kMultiFile, "the water transition"},
        {Movie, "TVOP.mpg", "the opening"},
        {Movie, "TVED1.mpg", "the ending"},
    };
    // Each title button is Title<name>.png, e.g. "TitleStart.png".
    for (const char* name : {"TitleStart", "TitleLoad", "TitleAlbum", "TitleSound", "TitleFreePlay", "TitleScore",
                             "TitleNetRanking", "TitleConfig", "TitleExit"})
        asked.push_back({GameData, std::string(name) + ".png", "the title menu"});
    // i runs from 1 to 6 and is a single digit, so the "0" prefix gives SysSEClick01.ogg to
    // SysSEClick06.ogg.
    for (int i = 1; i <= 6; ++i)
        asked.push_back({GameData, "SysSEClick0" + std::to_string(i) + ".ogg", "the menus' buttons"});
    for (const char* mask : kFadeMaskFiles)
        asked.push_back({GameData, mask, "the wipe transitions"});
    for (const char* sprite : THaloEffect::kSpriteFiles)
        asked.push_back({GameData, sprite, "the halo transition"});
    return asked;
}

std::unique_ptr<TFileMan> OpenStore(SampleStore store)
{
    auto files = std::make_unique<TFileMan>(nullptr);
    const std::string_view pack = samplegen::PackFile(store);
    // An empty pack name means the store is a folder of the game; otherwise it is an archive, and
    // an archive that fails to open gives nullptr.
    if (pack.empty())
        files->InitDir(FileSystem::FromNative(kGame / samplegen::StagingFolder(store)));
    else if (!files->InitPack(FileSystem::FromNative(kGame / pack)))
        return nullptr;
    return files;
}

TEST(SampleCompleteness, EveryNameTheGameAsksForIsInTheSample)
{
    // The archive is checked first, so a sample that was never built fails once with its reason
    // instead of listing every name as missing.
    ASSERT_TRUE(fs::exists(kGame / "Game.pak")) << "the build makes the sample game";
    std::string missing;
    for (const Asked& a : NamesTheGameAsksFor()) {
        const std::unique_ptr<TFileMan> files = OpenStore(a.store);
        // A store that will not open counts the name as missing instead of ending the test, so the
        // other names are still checked.
        if (files == nullptr || !files->FileIsExist(a.name))
            missing += "\n  " + a.name + " (" + a.askedBy + ")";
    }
    // Every missing name is gathered into one message, so a single run reports all the gaps.
    EXPECT_TRUE(missing.empty()) << "missing from the sample:" << missing;
}

TEST(SampleCompleteness, TheConfigurationSheetHoldsEveryPartOfItsTable)
{
    const std::unique_ptr<TFileMan> files = OpenStore(SampleStore::GameData);
    ASSERT_NE(files, nullptr);
    TStream* stream = files->Open(TConfigMenu::kPartsSheet);
    ASSERT_NE(stream, nullptr);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Only the width and height are needed, so the pixels are released at once and the stream is
    // closed before the assertion; a failed decode still closes it.
    const bool decoded = LoadPng(stream, &pixels, &width, &height, pf32_8888);
    std::free(pixels);
    files->Close(stream);
    ASSERT_TRUE(decoded);
    int part = 0;
    for (const TXePartsData& p : TConfigMenu::PartsTable()) {
        // An entry with a negative x ends the table; no entry after it is checked.
        if (p.x < 0)
            break;
        EXPECT_LE(p.x + p.width, width) << "part " << part << " reaches past the sheet's right edge";
        // A part's patterns are stacked downwards: a part 20 high with 3 patterns at y 100 needs a
        // sheet at least 160 high.
        EXPECT_LE(p.y + p.height * p.patterns, height) << "part " << part << " reaches past the sheet's foot";
        // part counts the checked entries only to name them in the failure messages.
        ++part;
    }
}

} // namespace
