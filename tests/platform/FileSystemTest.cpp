// The path layer: backslash names, case-insensitive lookup, code-page names on disk.
#include "platform/fs/FileSystem.h"

#include "platform/classes/Stream.h"
#include "platform/codepage/CodePage.h"

#include "support/ScopedState.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Each test gets a new temporary folder holding Sub/File.TXT with the five bytes "hello", and
// starts with the Gbk code page set through codePage.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root / "Sub");
        std::ofstream(root / "Sub" / "File.TXT") << "hello";
        // base is the root in the layer's own form, with a trailing backslash, so tests can append
        // names like "Sub\\File.TXT" directly.
        base = FileSystem::FromNative(root) + "\\";
    }

    TestSupport::ScopedAnsiCodePage codePage{CodePage::Gbk};
    TestSupport::TempFolder folder;
    // Members are built in declaration order, so folder exists before root reads its path; moving
    // root above folder would read an unbuilt member.
    fs::path root = folder.Path();
    AnsiString base;
};

TEST_F(FileSystemTest, MixedCaseNamesFindTheRealFile)
{
    // Each spelling must resolve to the name as it is on disk, including the last one, which uses
    // a forward slash and a different case only in the extension.
    for (const char* name : {"Sub\\File.TXT", "sub\\file.txt", "SUB\\FILE.TXT", "Sub/File.txt"}) {
        EXPECT_EQ(FileSystem::NativePath(base + name), root / "Sub" / "File.TXT") << name;
        EXPECT_TRUE(FileSystem::IsFile(base + name)) << name;
    }
    EXPECT_TRUE(FileSystem::IsDirectory(base + "SUB"));
    EXPECT_FALSE(FileSystem::IsFile(base + "SUB"));
    EXPECT_FALSE(FileSystem::Exists(base + "Sub\\Other.txt"));
}

TEST_F(FileSystemTest, RelativeNamesResolveAgainstTheCurrentFolder)
{
    const fs::path saved = fs::current_path();
    ASSERT_TRUE(FileSystem::SetCurrentFolder(base));
    // A relative name stays relative but still gets the disk spelling of each part.
    EXPECT_EQ(FileSystem::NativePath("sub\\FILE.txt"), fs::path("Sub") / "File.TXT");
    EXPECT_EQ(FileSystem::CurrentFolder(), base);
    // Restores the process's working folder so that later tests resolve relative names as before.
    fs::current_path(saved);
}

TEST_F(FileSystemTest, MissingComponentsKeepTheSpellingAsked)
{
    // The existing part takes the disk spelling "Sub", while the missing parts "New" and
    // "Save.DAT" keep the spelling they were asked with.
    EXPECT_EQ(FileSystem::NativePath(base + "sub\\New\\Save.DAT"), root / "Sub" / "New" / "Save.DAT");
    EXPECT_EQ(FileSystem::NativePath("C:\\x\\y"), fs::path("/x/y")) << "a drive is the root";
}

TEST_F(FileSystemTest, CodePageNamesAreUtf8OnDisk)
{
    // From here on, names are read as Shift_JIS bytes rather than Gbk.
    codePage.Set(CodePage::ShiftJis);
    // "表" is 0x95 0x5C in Shift_JIS: its trail byte is not a separator.
    const AnsiString name = base + "Sub\\\x95\x5C.txt";
    {
        TFileStream file(name, fmCreate);
        file.WriteBuffer("x", 1);
    }
    EXPECT_TRUE(fs::exists(root / "Sub" / "表.txt"));
    // The ASCII letters are matched without regard to case, while the double-byte character has to
    // match byte for byte.
    EXPECT_TRUE(FileSystem::IsFile(base + "SUB\\\x95\x5C.TXT"));
    bool listed = false;
    for (const auto& entry : FileSystem::List(base + "sub"))
        listed = listed || entry.name == "\x95\x5C.txt";
    EXPECT_TRUE(listed);
}

TEST_F(FileSystemTest, NewFilesAreFoundAfterACachedListing)
{
    // The file is made outside the layer after this miss, yet it must still be found.
    EXPECT_FALSE(FileSystem::Exists(base + "sub\\later.txt"));
    std::ofstream(root / "Sub" / "Later.txt") << "made outside the layer";
    EXPECT_TRUE(FileSystem::IsFile(base + "sub\\later.txt"));
}

// A listing that is current answers a miss by itself; a change made outside the layer, which moves
// the folder's stamp, makes it read again, and changes made through the layer update it in place.
TEST_F(FileSystemTest, ListingFollowsChangesInsideAndOutsideTheLayer)
{
    // Moving Sub's write time an hour back makes a listing read now count as current, and any
    // write into Sub afterward moves the stamp forward again.
    const auto settle = [&] { fs::last_write_time(root / "Sub", fs::file_time_type::clock::now() - std::chrono::hours(1)); };
    settle();
    EXPECT_FALSE(FileSystem::Exists(base + "sub\\outside.txt")) << "read while the folder is settled";
    std::ofstream(root / "Sub" / "Outside.TXT") << "made outside the layer";
    EXPECT_EQ(FileSystem::NativePath(base + "sub\\outside.txt"), root / "Sub" / "Outside.TXT");

    settle();
    // This miss leaves a current listing without Inside.txt, so finding the file later shows that
    // TFileStream's create updated the listing in place.
    EXPECT_FALSE(FileSystem::Exists(base + "sub\\inside.txt"));
    {
        TFileStream file(base + "Sub\\Inside.txt", fmCreate);
    }
    EXPECT_EQ(FileSystem::NativePath(base + "SUB\\INSIDE.TXT"), root / "Sub" / "Inside.txt");

    // Two names that differ only in case: the first in byte order is found while both exist.
    std::ofstream(root / "Sub" / "inside.txt") << "second spelling";
    // Reports a change made outside the layer.
    FileSystem::NoteChanged(root / "Sub" / "inside.txt");
    // In byte order 'I' (0x49) comes before 'i' (0x69), so "Inside.txt" wins while both names
    // exist.
    EXPECT_EQ(FileSystem::NativePath(base + "sub\\INSIDE.txt"), root / "Sub" / "Inside.txt");
    ASSERT_TRUE(FileSystem::DeleteFile(base + "Sub\\Inside.txt"));
    // Once the first spelling is deleted, the same lookup falls through to the remaining one.
    EXPECT_EQ(FileSystem::NativePath(base + "sub\\INSIDE.txt"), root / "Sub" / "inside.txt");
    ASSERT_TRUE(FileSystem::DeleteFile(base + "Sub\\inside.txt"));
    EXPECT_FALSE(FileSystem::Exists(base + "sub\\INSIDE.txt"));
}

TEST_F(FileSystemTest, ListTimesRenameAndDelete)
{
    FileSystem::CreateFolder(base + "Sub\\Inner");
    const auto entries = FileSystem::List(base + "sub");
    // The folder made through the layer is listed at once, after File.TXT.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "File.TXT");
    EXPECT_FALSE(entries[0].directory);
    EXPECT_EQ(entries[1].name, "Inner");
    EXPECT_TRUE(entries[1].directory);

    // The stamp has to come back exactly as it was set.
    const std::int64_t stamp = 1'000'000'000'123'000'000;
    ASSERT_TRUE(FileSystem::SetLastWriteTime(base + "sub\\file.txt", stamp));
    EXPECT_EQ(FileSystem::LastWriteTime(base + "SUB\\FILE.TXT"), stamp);
    // 5 is the length of "hello" written in SetUp.
    EXPECT_EQ(FileSystem::FileSize(base + "sub\\file.txt"), 5);

    ASSERT_TRUE(FileSystem::RenameFile(base + "sub\\file.txt", base + "Sub\\Moved.txt"));
    EXPECT_TRUE(FileSystem::IsFile(base + "sub\\moved.TXT"));
    EXPECT_TRUE(FileSystem::DeleteFile(base + "sub\\MOVED.txt"));
    EXPECT_FALSE(FileSystem::Exists(base + "sub\\moved.txt"));
}

// A rename that must not replace: a name that is taken, however it is spelled, is refused with
// EEXIST and both files stay as they were; a free name takes the file.
TEST_F(FileSystemTest, RenameWithoutReplacingRefusesATakenName)
{
    std::ofstream(root / "Sub" / "Kept.bad") << "first";
    const auto read = [](const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // errno is cleared first so that EEXIST can only come from this call.
    errno = 0;
    // Kept.bad exists on disk in a different case, and it still counts as taken.
    EXPECT_FALSE(FileSystem::RenameFileNoReplace(base + "sub\\file.txt", base + "SUB\\KEPT.BAD"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read(root / "Sub" / "Kept.bad"), "first");
    EXPECT_EQ(read(root / "Sub" / "File.TXT"), "hello");
    ASSERT_TRUE(FileSystem::RenameFileNoReplace(base + "sub\\file.txt", base + "Sub\\Kept.bad1"));
    EXPECT_FALSE(FileSystem::Exists(base + "sub\\file.txt"));
    EXPECT_EQ(read(root / "Sub" / "Kept.bad1"), "hello");
}

TEST_F(FileSystemTest, ProgramAndTempFolders)
{
    EXPECT_TRUE(FileSystem::IsDirectory(FileSystem::ProgramFolder()));
    EXPECT_TRUE(FileSystem::IsDirectory(FileSystem::TempFolder()));
    // The temporary folder ends in a backslash, the same form as base.
    EXPECT_EQ(FileSystem::TempFolder().back(), '\\');
}

} // namespace
