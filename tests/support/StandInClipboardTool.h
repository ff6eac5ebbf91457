// StandInClipboardTool: a clipboard tool of the test's own while it lives. A shell script under the
// desktop tool's name ("xclip", or "wl-copy" for Wayland) is put first on PATH, with DISPLAY or
// WAYLAND_DISPLAY set to match, so the desktop's clipboard sink starts it. It stores its arguments
// and the picture it reads, then behaves as told, and notes every process it starts, so a test can
// ask whether any of them is left; those still running are killed when the guard goes.
#pragma once

#include "support/ScopedState.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

class StandInClipboardTool {
public:
    enum class Behaviour {
        Takes,                    // reads the picture and ends well
        Fails,                    // reads the picture and ends with status 1
        StaysAfterReading,        // reads the picture, then stays in the foreground
        LeavesAChildAfterReading, // reads the picture, then waits for a child that never ends
        NeverReads,               // stays without reading a byte
    };

    // The script and its notes go into `folder`; `tool` is "xclip" or "wl-copy".
    StandInClipboardTool(const std::filesystem::path& folder, Behaviour behaviour, const std::string& tool = "xclip");
    ~StandInClipboardTool();
    StandInClipboardTool(const StandInClipboardTool&) = delete;
    StandInClipboardTool& operator=(const StandInClipboardTool&) = delete;

    // The arguments of its last start, one line.
    std::string Arguments() const;
    // What it read at its last start.
    std::vector<std::uint8_t> Input() const;
    // The processes it started that still run; one that has ended but is not reaped yet counts as
    // ended.
    std::vector<pid_t> Running() const;

private:
    std::string Note(const char* name) const;

    std::filesystem::path folder_;
    ScopedEnvironment path_;
    ScopedEnvironment display_;
    ScopedEnvironment wayland_;
};

} // namespace TestSupport
