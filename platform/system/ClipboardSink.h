// The clipboard sink: hands a PNG picture to the desktop's clipboard through its command-line tool.
//
// Under Wayland (WAYLAND_DISPLAY set) the picture goes to "wl-copy --type image/png", under X
// (DISPLAY set) to "xclip -selection clipboard -t image/png -i"; each tool reads the picture, leaves
// a child behind to serve the clipboard and ends. Without a desktop or without its tool the call says
// so and the caller finds another place for the picture: a clipboard is a convenience, never a
// reason to fail.
//
// A tool that has not read the picture and ended within the call's limit (a frozen X server, a tool
// or a wrapper that stays in the foreground) is ended: it runs in a process group of its own, which
// is killed whole, so nothing it started is left, and it is reaped. The call then returns, a moment
// after the limit.
//
// A clipboard that can no longer be reached (the window system went away) is closed through a
// ClipboardCloser given to the calls: the tool of a call under way is then ended the same way, and
// the calls answer Closed without starting another.
//
// Threads: any; the call returns once the tool has read the whole picture and ended, which can take
// a few hundred milliseconds, so a caller that must not wait (a frame, the window's key path) hands
// the picture to a thread of its own that calls it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <sys/types.h>

// What became of a picture handed to the clipboard.
enum class ClipboardCopy {
    Taken,    // the tool read it all and ended well
    Refused,  // no desktop, no tool, or the tool failed
    TimedOut, // the tool did not end within the limit and was ended
    Closed,   // the closer was closed before the tool took it; any tool of the call was ended
};

// Closes the clipboard for the calls it is given: Close ends the tool of a call under way, with all
// it started, and every later call answers Closed at once.
//
// Threads: Close and Closed from any thread while the calls, one at a time, run on another. lock_
// guards the tool's process id and the closed flag. A call notes its tool under the lock from its
// start until it reaps it, so Close signals only a process group whose leader is not reaped yet
// (its id cannot have gone to another process). A call holds the lock only while its tool starts
// or is reaped without waiting, never while it waits for the tool, so Close never waits long.
class ClipboardCloser {
public:
    ClipboardCloser() = default;
    ClipboardCloser(const ClipboardCloser&) = delete;
    ClipboardCloser& operator=(const ClipboardCloser&) = delete;

    void Close();
    bool Closed() const;

private:
    friend class ClipboardTool; // the tool of one call, noted here while it runs
    mutable std::mutex lock_;
    pid_t tool_ = -1; // the process (and group) id of the tool of the call under way; -1: none
    bool closed_ = false;
};

// A stand-in for the desktop's tool (tests): true when it took the picture.
using ClipboardSink = std::function<bool(std::span<const std::uint8_t> png)>;

// Hands the picture to the desktop's clipboard tool, which gets `limit` to read it and end; a
// replaced sink is called instead and answers Taken or Refused. With a closer, Closed once it is
// closed (a replaced sink's call under way is not cut short).
ClipboardCopy CopyPngToClipboard(std::span<const std::uint8_t> png, std::chrono::milliseconds limit,
                                 ClipboardCloser* closer = nullptr);

// Replaces the sink (tests); an empty function restores the desktop's.
void SetClipboardSink(ClipboardSink sink);
