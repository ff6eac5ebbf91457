// InstanceLock: one holder at a time, within a process and across processes; a program folder's
// lock in the user's runtime folder, else the temporary folder.
#include "platform/system/InstanceLock.h"

#include "support/Tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Sets (or, with nullopt, removes) an environment variable while it lives.
class ScopedEnvironment {
public:
    // The old value is read before Set runs, so the destructor can put it back; when the variable
    // was unset, saved_ stays empty and the destructor unsets it again.
    ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            saved_ = old;
        Set(value);
    }
    ~ScopedEnvironment() { Set(saved_); }
    // A copy would hold the same saved value and restore it a second time when it is destroyed,
    // undoing whatever an outer scope set in between.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // setenv's last argument 1 overwrites any existing value; an empty optional removes the
    // variable instead of setting it to an empty string.
    void Set(const std::optional<std::string>& value)
    {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }

    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* name_;
    std::optional<std::string> saved_;
};

// Three steps check that the lock is held exactly as long as its object lives: taken, refused,
// then taken again after release.
TEST(InstanceLock, ASecondHolderFailsWhileTheFirstHoldsAndSucceedsAfter)
{
    const TestSupport::TempFolder folder;
    const auto path = folder.Path() / "instance.lock";
    std::error_code error;
    auto first = InstanceLock::Acquire(path, error);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(fs::exists(path)) << "the file is made when missing";
    // Even the same process cannot take the lock twice, and being refused leaves error clear.
    EXPECT_EQ(InstanceLock::Acquire(path, error), nullptr);
    EXPECT_FALSE(error) << "held by another is no error";
    first.reset();
    auto second = InstanceLock::Acquire(path, error);
    EXPECT_NE(second, nullptr);
    second.reset();
}

TEST(InstanceLock, AnotherProcessIsRefusedAndALeftOverFileLocksNothing)
{
    const TestSupport::TempFolder folder;
    const auto path = folder.Path() / "instance.lock";
    // A file already present with content is not a lock by itself: Acquire still succeeds, so only
    // a live holder refuses others.
    std::ofstream(path) << "left by a crashed holder";
    std::error_code error;
    auto held = InstanceLock::Acquire(path, error);
    ASSERT_NE(held, nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::error_code childError;
        // The child passes only when it is refused without an error; _exit ends it without running
        // the parent's test framework exit handlers.
        _exit(InstanceLock::Acquire(path, childError) == nullptr && !childError ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process must be refused";
    held.reset();
}

TEST(InstanceLock, AFileThatCannotBeOpenedGivesNoLockAndSaysWhy)
{
    std::error_code error;
    // The parent folder is missing, so the file cannot be created and the error explains why.
    EXPECT_EQ(InstanceLock::Acquire("/nonexistent-folder/lock", error), nullptr);
    EXPECT_TRUE(error);
}

TEST(InstanceLock, AProgramsLockLivesInTheRuntimeFolderElseTheTemporaryOne)
{
    const TestSupport::TempFolder runtime, temp;
    const ScopedEnvironment tmpdir("TMPDIR", temp.Path().string());
    {
        const ScopedEnvironment xdg("XDG_RUNTIME_DIR", runtime.Path().string());
        const auto files = InstanceLock::ProgramLockFiles("GAME", "/games/one");
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0].parent_path(), runtime.Path());
        EXPECT_EQ(files[1].parent_path(), temp.Path());
        EXPECT_EQ(files[0].filename(), files[1].filename());
        const std::string name = files[0].filename().string();
        // 26 characters minus "GAME-" (5) and ".lock" (5) leaves 16 for the part derived from the
        // program folder.
        EXPECT_TRUE(name.starts_with("GAME-") && name.ends_with(".lock") && name.size() == 26) << name;
    }
    {
        const ScopedEnvironment xdg("XDG_RUNTIME_DIR", std::nullopt);
        const auto files = InstanceLock::ProgramLockFiles("GAME", "/games/one");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].parent_path(), temp.Path());
    }
    // back() is the temporary folder's candidate, which exists whether or not a runtime folder is
    // set.
    const auto name = [](const fs::path& folder) { return InstanceLock::ProgramLockFiles("GAME", folder).back().filename(); };
    EXPECT_EQ(name("/games/one"), name("/games/one/")) << "a trailing separator is the same folder";
    EXPECT_EQ(name("/games/one"), name("/games/./one"));
    EXPECT_NE(name("/games/one"), name("/games/two")) << "copies in other folders never meet";
}

TEST(InstanceLock, AProgramLockFallsBackToTheTemporaryFolderAndFailsOnlyWhenNoPlaceWorks)
{
    const TestSupport::TempFolder temp;
    const ScopedEnvironment tmpdir("TMPDIR", temp.Path().string());
    const fs::path program = temp.Path() / "game";
    std::error_code error;
    {
        // A runtime folder that is not there (a stale variable): the temporary folder takes it.
        const ScopedEnvironment xdg("XDG_RUNTIME_DIR", (temp.Path() / "missing").string());
        // The runtime candidate cannot be opened, so the temporary folder's file is used and no
        // error is left behind.
        auto lock = InstanceLock::AcquireForProgram("GAME", program, error);
        ASSERT_NE(lock, nullptr) << error.message();
        EXPECT_FALSE(error);
        EXPECT_EQ(InstanceLock::AcquireForProgram("GAME", program, error), nullptr);
        EXPECT_FALSE(error) << "a second copy of the same folder is refused, not failed";
        // A different program folder gets a different file name, so it locks even while the first
        // lock is held.
        EXPECT_NE(InstanceLock::AcquireForProgram("GAME", temp.Path() / "other", error), nullptr);
    }
    {
        const ScopedEnvironment xdg("XDG_RUNTIME_DIR", std::nullopt);
        const ScopedEnvironment nowhere("TMPDIR", (temp.Path() / "missing").string());
        // With no runtime folder and a missing temporary folder, no candidate works, which is the
        // only case that reports an error.
        EXPECT_EQ(InstanceLock::AcquireForProgram("GAME", program, error), nullptr);
        EXPECT_TRUE(error) << "no place for the lock at all";
    }
}

} // namespace
