// RenameWatch: counts the files renamed into a folder under one name while it lives (inotify), so
// a test can tell how many times a file was replaced by a safe write.
#pragma once

#include <filesystem>
#include <string>

namespace TestSupport {

class RenameWatch {
public:
    RenameWatch(const std::filesystem::path& folder, std::string name);
    ~RenameWatch();
    RenameWatch(const RenameWatch&) = delete;
    RenameWatch& operator=(const RenameWatch&) = delete;

    // The renames onto the name seen since the last call (they are all reported by the time the
    // rename has returned).
    int Take();

private:
    int fd_;
    std::string name_;
};

} // namespace TestSupport
