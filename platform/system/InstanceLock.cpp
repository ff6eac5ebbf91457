// InstanceLock: the single-instance lock on a file.
#include "platform/system/InstanceLock.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// FNV-1a, 64 bits: a stable name for a folder's path.
std::uint64_t PathHash(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::filesystem::path FolderFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::filesystem::path(value) : std::filesystem::path();
}

} // namespace

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::filesystem::path& file, std::error_code& error)
{
    error.clear();
    // No O_EXCL: of two processes that make a missing file at once, both open the one file and
    // the lock decides. Read-only, since the lock needs no more. O_NOFOLLOW: the file may lie in
    // a folder other users can write. There a file another user made refuses O_CREAT (protected
    // regular files), so it is opened as it is.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(file.c_str(), kFlags | O_CREAT, 0644);
    if (fd < 0 && errno == EACCES)
        fd = ::open(file.c_str(), kFlags);
    if (fd < 0) {
        error.assign(errno, std::generic_category());
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            error.assign(errno, std::generic_category());
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

std::unique_ptr<InstanceLock> InstanceLock::AcquireForProgram(std::string_view stem,
                                                              const std::filesystem::path& programFolder,
                                                              std::error_code& error)
{
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    for (const std::filesystem::path& file : ProgramLockFiles(stem, programFolder)) {
        std::unique_ptr<InstanceLock> lock = Acquire(file, error);
        if (lock != nullptr || !error)
            return lock;
    }
    return nullptr;
}

std::vector<std::filesystem::path> InstanceLock::ProgramLockFiles(std::string_view stem,
                                                                  const std::filesystem::path& programFolder)
{
    std::error_code ignored;
    std::filesystem::path folder = std::filesystem::weakly_canonical(programFolder, ignored);
    if (folder.empty())
        folder = programFolder.lexically_normal();
    // "/games/tvqe/" and "/games/tvqe" are one folder.
    if (!folder.has_filename() && folder.has_relative_path())
        folder = folder.parent_path();
    char name[32];
    std::snprintf(name, sizeof name, "-%016" PRIx64 ".lock", PathHash(folder.native()));
    const std::string fileName = std::string(stem) + name;
    std::vector<std::filesystem::path> files;
    if (const std::filesystem::path runtime = FolderFromEnvironment("XDG_RUNTIME_DIR"); !runtime.empty())
        files.push_back(runtime / fileName);
    std::filesystem::path temp = FolderFromEnvironment("TMPDIR");
    files.push_back((temp.empty() ? std::filesystem::path("/tmp") : temp) / fileName);
    return files;
}

InstanceLock::~InstanceLock()
{
    ::close(fd_);
}
