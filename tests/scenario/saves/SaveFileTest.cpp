// The save files' common header, the exact decoding both kinds rely on, and the reasons a write
// that fails gives.
#include "scenario/saves/SaveFile.h"

#include "platform/fs/FileSystem.h"
#include "scenario/ScenarioTestSupport.h"
#include "scenario/saves/SaveSlot.h"

#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(SaveFile, HeaderTable)
{
    const auto state = std::make_unique<TGameState>();
    const auto file = EncodeSaveSlot(*state, *state, {});
    ASSERT_GT(file.size(), SaveHeaderSize);
    EXPECT_EQ(std::vector<unsigned char>(file.begin(), file.begin() + 8), (std::vector<unsigned char>{'T', 'V', 'Q', 'E', 0, 1, 0, 0}));
    const struct {
        std::size_t at;
        unsigned char value;
        bool accepted;
    } cases[] = {
        {0, 't', false}, {3, 'F', false}, {4, 1, false}, {5, 2, false}, {5, 0, false}, {6, 1, true}, {7, 0xFF, true},
    };
    for (const auto& c : cases) {
        auto changed = file;
        changed[c.at] = c.value;
        EXPECT_EQ(HasSaveHeader(changed), c.accepted) << c.at;
        std::size_t extraLength = 0;
        auto target = std::make_unique<TGameState>();
        EXPECT_EQ(DecodeSaveSlot(changed, target.get(), nullptr, extraLength, {}), c.accepted) << c.at;
    }
    EXPECT_FALSE(HasSaveHeader(std::vector<unsigned char>(file.begin(), file.begin() + 7)));
}

TEST(SaveFile, DecodeExactlyWantsTheWholeStreamAndNoMore)
{
    const std::vector<unsigned char> raw(1000, 7);
    std::vector<unsigned char> coded;
    ASSERT_TRUE(AppendEncoded(coded, raw));
    EXPECT_EQ(DecodeExactly(coded, raw.size()), raw);
    EXPECT_FALSE(DecodeExactly(coded, raw.size() - 1));
    EXPECT_FALSE(DecodeExactly(coded, raw.size() + 1));
    auto longer = coded;
    longer.push_back(0);
    EXPECT_FALSE(DecodeExactly(longer, raw.size()));
    EXPECT_FALSE(DecodeExactly(std::span(coded).first(coded.size() - 1), raw.size()));
    EXPECT_FALSE(DecodeExactly({}, raw.size()));
}

TEST(SaveFile, PathInTheSaveFolder)
{
    EXPECT_EQ(SaveFilePath("", "a.sav"), "a.sav");
    EXPECT_EQ(SaveFilePath("C:\\Game\\", "a.sav"), "C:\\Game\\a.sav");
    EXPECT_EQ(SaveFilePath("C:\\Game", "a.sav"), "C:\\Game\\a.sav");
    EXPECT_EQ(SaveSlotName(0), "TVQE00.sav");
    EXPECT_EQ(SaveSlotName(99), "TVQE99.sav");
}

namespace {

// While it lives, files of the process may grow to `bytes` at most: a write past that fails with
// EFBIG, as a full disk fails one with ENOSPC (the signal that would end the process is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = SIG_DFL;
};

} // namespace

// A write that fails says why in the system's words, and leaves the old file as it was: a folder
// where the file would go, a folder that is not there, a write the disk refuses part way, and a
// folder the player may not write (not to root, who may write anywhere).
TEST(SaveFile, AFailedWriteSaysWhyAndKeepsTheOldFile)
{
    ScenarioTest::TempFolder folder;
    const std::vector<unsigned char> bytes(4096, 0x5A);
    const ScenarioTest::Bytes old{'o', 'l', 'd'};
    std::filesystem::create_directory(folder / "folder.sav");
    ScenarioTest::WriteBytes(folder / "full.sav", old);
    FileSystem::NoteChanged(folder.Path());
    const struct {
        const char* what;
        const char* name;
        rlim_t limit; // the largest file the write may make; 0: no limit
        const char* why;
    } cases[] = {
        {"a folder in its place", "folder.sav", 0, "Is a directory"},
        {"no folder", "missing\\file.sav", 0, "No such file or directory"},
        {"a disk that refuses the write", "full.sav", 1024, "File too large"},
    };
    for (const auto& c : cases) {
        std::string why;
        std::optional<FileSizeLimit> limit;
        if (c.limit != 0)
            limit.emplace(c.limit);
        EXPECT_FALSE(WriteSaveFile(folder.Name() + c.name, bytes, &why)) << c.what;
        limit.reset();
        EXPECT_EQ(why, c.why) << c.what;
    }
    EXPECT_EQ(ScenarioTest::ReadBytes(folder / "full.sav"), old) << "the old file stays";
    EXPECT_TRUE(std::filesystem::is_directory(folder / "folder.sav"));
    if (geteuid() != 0) {
        const auto locked = folder / "locked";
        std::filesystem::create_directory(locked);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        std::string why;
        EXPECT_FALSE(WriteSaveFile(folder.Name() + "locked\\file.sav", bytes, &why));
        EXPECT_EQ(why, "Permission denied");
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    }
}

// The line of a failed save names the file by its path on disk and, when known, why it failed.
TEST(SaveFile, AFailedSaveIsToldWithItsReason)
{
    ScenarioTest::TempFolder folder;
    const std::string path = (folder.Path() / "TVQE01.sav").string();
    testing::internal::CaptureStderr();
    TellUnsaved("save", folder.Name() + "TVQE01.sav", "No space left on device");
    TellUnsaved("settings", folder.Name() + "TVQE01.sav");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tvqe: the save \"" + path + "\" could not be written (No space left on device)\n"
                                                     "tvqe: the settings \"" + path + "\" could not be written\n");
}
