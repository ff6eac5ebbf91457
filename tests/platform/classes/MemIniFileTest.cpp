// TMemIniFile: the whole settings file as one record, written back in one rename; the temporary
// files an interrupted write leaves behind, removed at start.
#include "platform/classes/MemIniFile.h"

#include "platform/fs/FileSystem.h"

#include "support/RenameWatch.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

class MemIniFileTest : public ::testing::Test {
protected:
    // Writes the bytes exactly as given, in binary mode so that "\n" stays a bare line feed, and
    // creates or truncates the file under the test's folder.
    void Put(const std::string& name, const std::string& text) const
    {
        std::ofstream(root_ / name, std::ios::binary) << text;
    }
    // Reads Game.ini whole and in binary, so the expected texts can check the "\r\n" line ends
    // byte for byte.
    std::string Get() const
    {
        std::ifstream in(root_ / "Game.ini", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Lists every entry in the folder, directories included, so a test can show that no temporary
    // file outlived an update.
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(root_))
            names.insert(entry.path().filename().string());
        return names;
    }

    TestSupport::TempFolder folder_;
    // folder_ is declared first so that it exists before root_ and name_ are initialised from it,
    // since members are initialised in declaration order.
    fs::path root_ = folder_.Path();
    // The path in the backslash form that TMemIniFile takes.
    AnsiString name_ = FileSystem::FromNative(root_) + "\\Game.ini";
};

TEST_F(MemIniFileTest, ManyWritesReachTheFileInOneRename)
{
    Put("Game.ini", "[Game]\nA=1\n\n[Other]\nB=2\n");
    TestSupport::RenameWatch renames(root_, "Game.ini");
    EXPECT_TRUE(TMemIniFile::Update(name_, [](TMemIniFile& ini) {
        // With i % 5, each of Key0 to Key4 is written four times and keeps its last value, i = 15
        // to 19, so Key4 ends at 19.
        for (int i = 0; i < 20; ++i)
            ini.WriteInteger("Game", "Key" + std::to_string(i % 5), i);
        // Section and key names match regardless of case, so this replaces A=1 in [Game]; the key
        // then takes the spelling "a" while the section keeps "Game".
        ini.WriteString("game", "a", "x");
        ini.WriteString("New", "C", "3");
        EXPECT_EQ(ini.ReadString("GAME", "KEY4", ""), "19") << "reads see the writes before the file does";
    }));
    EXPECT_EQ(renames.Take(), 1);
    // Every line end becomes "\r\n". New keys follow the existing ones in their section, before
    // its blank line, and a new section is added at the end.
    EXPECT_EQ(Get(), "[Game]\r\na=x\r\nKey0=15\r\nKey1=16\r\nKey2=17\r\nKey3=18\r\nKey4=19\r\n\r\n"
                     "[Other]\r\nB=2\r\n[New]\r\nC=3\r\n");
    EXPECT_EQ(Files(), (std::set<std::string>{"Game.ini"})) << "no temporary file left";

    EXPECT_TRUE(TMemIniFile::Update(name_, [](TMemIniFile&) {}));
    EXPECT_EQ(renames.Take(), 0) << "a record without writes is not written";
}

// A folder where the file should be reads as an empty record that is never written: the update
// says so, and why, instead of raising.
TEST_F(MemIniFileTest, AFolderInTheFilesPlaceReadsEmptyAndIsNotWritten)
{
    fs::create_directory(root_ / "Game.ini");
    const TMemIniFile ini(name_);
    EXPECT_EQ(ini.ReadString("Game", "A", "none"), "none");
    int error = 0;
    EXPECT_FALSE(TMemIniFile::Update(name_, [](TMemIniFile& record) { record.WriteString("Game", "A", "1"); }, &error));
    // The error number is written through the pointer when the update fails.
    EXPECT_EQ(error, EISDIR);
    EXPECT_TRUE(fs::is_directory(root_ / "Game.ini"));
}

// A write that cannot be made says why in the system's error number: a folder that is not there.
TEST_F(MemIniFileTest, AFailedWriteSaysWhy)
{
    int error = 0;
    const AnsiString nowhere = FileSystem::FromNative(root_) + "\\missing\\Game.ini";
    EXPECT_FALSE(TMemIniFile::Update(nowhere, [](TMemIniFile& record) { record.WriteString("Game", "A", "1"); }, &error));
    EXPECT_EQ(error, ENOENT);
    // The value -1 is a marker: it shows that a successful update leaves the error number
    // untouched.
    error = -1;
    EXPECT_TRUE(TMemIniFile::Update(name_, [](TMemIniFile& record) { record.WriteString("Game", "A", "1"); }, &error));
    EXPECT_EQ(error, -1) << "a write that succeeds leaves it alone";
}

TEST_F(MemIniFileTest, OnlyTheFirstSectionAndKeyOfANameCount)
{
    // Holds a line before any section, two keys whose names differ only in case, a header without
    // its closing bracket and a second [game] block.
    Put("Game.ini", "Loose=0\n[Game]\nK=1\nk=2\n[Open\nK=3\n[game]\nK=4\n");
    TMemIniFile ini(name_);
    EXPECT_EQ(ini.ReadString("Game", "K", ""), "1");
    EXPECT_EQ(ini.ReadString("Open", "K", "none"), "none") << "a header without its bracket names nothing";
    EXPECT_EQ(ini.ReadString("", "Loose", "none"), "none") << "lines before any section belong to none";
    ini.WriteString("Game", "New", "5");
    EXPECT_TRUE(ini.UpdateFile());
    // The new key goes into the first [Game] block, after k=2. Every other line, including those
    // no read can reach, is kept as it was apart from its line end.
    EXPECT_EQ(Get(), "Loose=0\r\n[Game]\r\nK=1\r\nk=2\r\nNew=5\r\n[Open\r\nK=3\r\n[game]\r\nK=4\r\n");
}

TEST_F(MemIniFileTest, TheTemporariesOfInterruptedWritesGoAtStart)
{
    Put("Game.ini", "[Game]\n");
    struct Case {
        const char* name;
        bool removed;
    };
    // Only the file's own name plus a dot and six letters or digits is removed. A three-letter
    // suffix, seven characters, '-' or '_', or another base name are all kept.
    const Case cases[] = {
        {"Game.ini.a1B2c3", true},    {"Game.ini.ZZZZZZ", true},   {"Game.ini.bak", false},
        {"Game.ini.abcdefg", false},  {"Game.ini.ab-cd_", false},  {"Other.ini.a1B2c3", false},
        {"Game.ini", false},
    };
    // Game.ini already exists, so it keeps its "[Game]" text and is not overwritten.
    for (const Case& c : cases)
        if (!fs::exists(root_ / c.name))
            Put(c.name, "left over");
    // "folder" has six letters, yet a directory with that name must survive.
    fs::create_directory(root_ / "Game.ini.folder");
    TMemIniFile::RemoveStaleTemporaries(name_);
    for (const Case& c : cases)
        EXPECT_EQ(!fs::exists(root_ / c.name), c.removed) << c.name;
    EXPECT_TRUE(fs::exists(root_ / "Game.ini.folder"));
    // A folder that does not exist makes the call raise nothing.
    EXPECT_NO_THROW(TMemIniFile::RemoveStaleTemporaries(FileSystem::FromNative(root_) + "\\NoSuchFolder\\Game.ini"));
}

} // namespace
