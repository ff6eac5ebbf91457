/*
 * Checks LoadUserConfig and SaveUserConfig against a Tvqe.ini in a scratch folder. The tests cover
 * the defaults, the ranges and words accepted per key, the order of keys on save, and the sections
 * and lines a save keeps. They also check that a save renames a file into place once while a read
 * never does, and that an unreachable path is passed over. Each test writes the file through
 * WriteFile or SaveUserConfig, then reads it back through LoadUserConfig or the folder's Read.
 * Lines strips the CRLF endings, so the file compares with plain strings.
 */
#include "shell/config/TUserConfig.h"

#include "base/PackFixture.h"
#include "support/RenameWatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Field = std::function<std::int32_t&(TUserConfig&)>;

std::string Text(const PackFixture::Bytes& bytes)
{
    // Copies the bytes unchanged, so any '\r' of a CRLF file is still in the text.
    return std::string(bytes.begin(), bytes.end());
}

// The "key=value" lines of a settings file, without their line ends.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Drops the '\r' left by getline on CRLF lines, so the saved file compares equal to plain
        // strings. A last line without a line end is still returned.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class TUserConfigTest : public ::testing::Test {
protected:
    AnsiString Path() const { return folder_.Name("Tvqe.ini"); }
    void WriteFile(const std::string& text) const { folder_.Write("Tvqe.ini", PackFixture::Bytes(text.begin(), text.end())); }

    PackFixture::ScratchFolder folder_;
};

} // namespace

TEST_F(TUserConfigTest, StartsAtTheDefaultsAndKeepsThemWithoutAFile)
{
    TUserConfig config;
    // The nineteen fields, listed in the order SaveUserConfig writes their keys in the test below.
    const std::vector<std::int32_t> defaults = {
        config.MesBoxTrans,    config.UserTextSpeed,  config.AutoSkipWait,  config.SimpleDisplay, config.ShowPlaceName,
        config.AllTextSkip,    config.EffectCanSkip,  config.RightClickType, config.ExitConfirm,  config.SaveConfirm,
        config.LoadConfirm,    config.AvgAutoMode,    config.VolumeMainPlay, config.VolumeKeyboard, config.MusicRankMode,
        config.MusicAutoMode,  config.MusicWordMode,  config.MusicAnime,    config.MusicTimingMode};
    EXPECT_EQ(defaults, (std::vector<std::int32_t>{25, 100, 2000, 0, 0, 0, 1, 0, 1, 1, 1, 0, 100, 100, 0, 0, 1, 1, 1}));

    // Setting 60 before loading with no file shows that a missing file does not put the record
    // back to its defaults.
    config.MesBoxTrans = 60;
    LoadUserConfig(config, Path());
    EXPECT_EQ(config.MesBoxTrans, 60) << "no file: the record keeps its values";
}

TEST_F(TUserConfigTest, ReadsNumbersInTheirRangesAndWordsInAnyCase)
{
    struct Case {
        const char* line;
        std::function<int(const TUserConfig&)> field;
        std::function<void(TUserConfig&)> before;
        int expected;
    };
    const auto mesBoxTrans = [](const TUserConfig& c) { return c.MesBoxTrans; };
    const auto rank = [](const TUserConfig& c) { return static_cast<int>(c.MusicRankMode); };
    const auto simple = [](const TUserConfig& c) { return static_cast<int>(c.SimpleDisplay); };
    const auto nothing = [](TUserConfig&) {};
    // Where the before step does nothing, the field starts at its default. So 25 after 150, -1 or
    // abc shows only that the bad value was not taken; the empty value with 150 set first shows
    // that an out-of-range field is put back to 25. The ranges shown are 0..200 for UserTextSpeed
    // and at most 4 for RightClickType. Words match in any case, the number 3 is no word for
    // MusicRankMode, and a flag takes ON or OFF but not the digit 1.
    const Case cases[] = {
        {"MesBoxTrans=150", mesBoxTrans, nothing, 25},
        {"MesBoxTrans=-1", mesBoxTrans, nothing, 25},
        {"MesBoxTrans=abc", mesBoxTrans, nothing, 25},
        {"MesBoxTrans=0", mesBoxTrans, nothing, 0},
        {"MesBoxTrans=", mesBoxTrans, [](TUserConfig& c) { c.MesBoxTrans = 60; }, 60},
        // An empty value still puts an out-of-range field back to its default.
        {"MesBoxTrans=", mesBoxTrans, [](TUserConfig& c) { c.MesBoxTrans = 150; }, 25},
        {"UserTextSpeed=0", [](const TUserConfig& c) { return c.UserTextSpeed; }, nothing, 0},
        {"UserTextSpeed=200", [](const TUserConfig& c) { return c.UserTextSpeed; }, nothing, 200},
        {"UserTextSpeed=201", [](const TUserConfig& c) { return c.UserTextSpeed; }, nothing, 100},
        {"AutoSkipWait=0", [](const TUserConfig& c) { return c.AutoSkipWait; }, nothing, 0},
        {"AutoSkipWait=5000", [](const TUserConfig& c) { return c.AutoSkipWait; }, nothing, 5000},
        {"RightClickType=5", [](const TUserConfig& c) { return c.RightClickType; }, nothing, 0},
        {"RightClickType=4", [](const TUserConfig& c) { return c.RightClickType; }, nothing, 4},
        {"VolumeKeyboard=101", [](const TUserConfig& c) { return c.VolumeKeyboard; }, nothing, 100},
        {"MusicRankMode=hArD", rank, nothing, 1},
        {"MusicRankMode=easy", rank, nothing, 2},
        {"MusicRankMode=3", rank, [](TUserConfig& c) { c.MusicRankMode = 2; }, 2},
        {"SimpleDisplay=on", simple, nothing, 1},
        {"SimpleDisplay=Off", simple, [](TUserConfig& c) { c.SimpleDisplay = 1; }, 0},
        {"SimpleDisplay=maybe", simple, [](TUserConfig& c) { c.SimpleDisplay = 1; }, 1},
        {"SimpleDisplay=1", simple, nothing, 0},
        {"MusicWordMode=highquality", [](const TUserConfig& c) { return static_cast<int>(c.MusicWordMode); }, nothing, 2},
        {"MusicWordMode=NOTHING", [](const TUserConfig& c) { return static_cast<int>(c.MusicWordMode); }, nothing, 0},
        {"MusicTimingMode=timer", [](const TUserConfig& c) { return static_cast<int>(c.MusicTimingMode); }, nothing, 0},
        {"AvgAutoMode=auto", [](const TUserConfig& c) { return static_cast<int>(c.AvgAutoMode); }, nothing, 1},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh file with its one line under [Game] and a fresh record, so no
        // case sees another's value.
        WriteFile(std::string("[Game]\r\n") + c.line + "\r\n");
        TUserConfig config;
        c.before(config);
        LoadUserConfig(config, Path());
        EXPECT_EQ(c.field(config), c.expected) << c.line;
    }
}

TEST_F(TUserConfigTest, WritesAllNineteenKeysInOrderCreatingTheFile)
{
    TUserConfig config;
    // Seven is written as ON and read back below as 1.
    config.SimpleDisplay = 7; // any non-zero flag is "ON"
    config.MusicRankMode = 1;
    config.MusicWordMode = 2;
    config.MusicTimingMode = 0;
    config.AutoSkipWait = 0;
    SaveUserConfig(config, Path());
    const std::vector<std::string> lines = Lines(Text(folder_.Read("Tvqe.ini")));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[Game]", "MesBoxTrans=25", "UserTextSpeed=100", "AutoSkipWait=0", "SimpleDisplay=ON",
                         "ShowPlaceName=OFF", "AllTextSkip=OFF", "EffectCanSkip=ON", "RightClickType=0",
                         "ExitConfirm=ON", "SaveConfirm=ON", "LoadConfirm=ON", "AvgAutoMode=NoAuto",
                         "VolumeMainPlay=100", "VolumeKeyboard=100", "MusicRankMode=Hard", "MusicAutoMode=NoAuto",
                         "MusicWordMode=HighQuality", "MusicAnime=ON", "MusicTimingMode=Timer"}));

    // Read back, everything survives; other sections and keys of the file stay.
    WriteFile("[Start]\r\nWindowMode=ON\r\n" + Text(folder_.Read("Tvqe.ini")));
    TUserConfig loaded;
    // The [Start] section is put ahead of the saved text, and the five changed fields must still
    // come back as they were saved.
    LoadUserConfig(loaded, Path());
    EXPECT_EQ(loaded.SimpleDisplay, 1);
    EXPECT_EQ(loaded.MusicRankMode, 1);
    EXPECT_EQ(loaded.MusicWordMode, 2);
    EXPECT_EQ(loaded.MusicTimingMode, 0);
    EXPECT_EQ(loaded.AutoSkipWait, 0);

    // A code without a word writes nothing: the file keeps its old line.
    loaded.MusicRankMode = 3;
    // MusicRankMode 3 has no word, so its line is not rewritten and the earlier Hard stays. The
    // line of the other section stays as well.
    SaveUserConfig(loaded, Path());
    const std::string text = Text(folder_.Read("Tvqe.ini"));
    EXPECT_NE(text.find("MusicRankMode=Hard"), std::string::npos);
    EXPECT_NE(text.find("WindowMode=ON"), std::string::npos);
}

// The game saves its settings with the state lock held: a save replaces the file once, with or
// without a file before it, and a read writes nothing.
TEST_F(TUserConfigTest, ASaveReplacesTheFileOnceAndAReadNever)
{
    // Take returns the renames onto Tvqe.ini since the previous Take; the 1, 1, 0 below depends on
    // that reset.
    TestSupport::RenameWatch renames(folder_.Native(), "Tvqe.ini");
    TUserConfig config;
    EXPECT_TRUE(SaveUserConfig(config, Path()));
    EXPECT_EQ(renames.Take(), 1) << "a new file";
    config.MesBoxTrans = 40;
    EXPECT_TRUE(SaveUserConfig(config, Path()));
    EXPECT_EQ(renames.Take(), 1) << "over the old one";
    LoadUserConfig(config, Path());
    EXPECT_EQ(renames.Take(), 0);
}

TEST_F(TUserConfigTest, AFileThatCannotBeWrittenOrReadIsPassedOver)
{
    // The folders on this path do not exist, so the file can be neither created nor opened.
    const AnsiString unreachable = folder_.Name("missing\\folder\\Tvqe.ini");
    TUserConfig config;
    config.MesBoxTrans = 70;
    std::string why;
    EXPECT_FALSE(SaveUserConfig(config, unreachable, &why)) << "the caller is told";
    // The reason is the system's text for a missing folder, handed back through the optional
    // out-parameter.
    EXPECT_EQ(why, "No such file or directory");
    // Loading from the path neither throws nor changes the record: MesBoxTrans keeps the 70 set
    // before.
    EXPECT_NO_THROW(LoadUserConfig(config, unreachable));
    EXPECT_EQ(config.MesBoxTrans, 70);
}
