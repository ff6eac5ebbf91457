// InstanceLock: the single-instance lock, an exclusive advisory lock on a file that only one
// process can hold at a time.
//
// The lock belongs to the open file, so the system releases it when the holder ends in any way,
// a crash included; a stale lock file left behind locks nothing. A second holder in the same
// process fails too (each acquisition opens the file anew). The file itself stays in place: removing
// it could let two holders lock two different files of the same name.
//
// A program's lock lives outside the program's folder, which may be read-only (a system-wide
// install, a read-only mount): in the user's runtime folder (XDG_RUNTIME_DIR), else the temporary
// folder, named after the program folder, so that copies in different folders never meet.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

class InstanceLock {
public:
    // Opens (creating when missing) and locks `file` without waiting. Null when another holder
    // has it (`error` clear) or when the file cannot be opened or locked (`error` set).
    static std::unique_ptr<InstanceLock> Acquire(const std::filesystem::path& file, std::error_code& error);
    // The lock for `programFolder`, tried in each of ProgramLockFiles in turn until one can be
    // opened; `error` is set only when none can.
    static std::unique_ptr<InstanceLock> AcquireForProgram(std::string_view stem,
                                                           const std::filesystem::path& programFolder,
                                                           std::error_code& error);
    // The places of a program folder's lock file, best first: "<stem>-<16 hex digits>.lock", the
    // digits a hash of the folder's full path, in XDG_RUNTIME_DIR when set, then in the temporary
    // folder (TMPDIR, else /tmp).
    static std::vector<std::filesystem::path> ProgramLockFiles(std::string_view stem,
                                                               const std::filesystem::path& programFolder);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int fd) : fd_(fd) {}

    int fd_; // closing the file releases the lock
};
