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
// Threads: any; the call returns once the tool has read the whole picture and ended, which can take
// a few hundred milliseconds, so a caller that must not wait (a frame, the window's key path) hands
// the picture to a thread of its own that calls it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

// What became of a picture handed to the clipboard.
enum class ClipboardCopy {
    Taken,    // the tool read it all and ended well
    Refused,  // no desktop, no tool, or the tool failed
    TimedOut, // the tool did not end within the limit and was ended
};

// A stand-in for the desktop's tool (tests): true when it took the picture.
using ClipboardSink = std::function<bool(std::span<const std::uint8_t> png)>;

// Hands the picture to the desktop's clipboard tool, which gets `limit` to read it and end; a
// replaced sink is called instead and answers Taken or Refused.
ClipboardCopy CopyPngToClipboard(std::span<const std::uint8_t> png, std::chrono::milliseconds limit);

// Replaces the sink (tests); an empty function restores the desktop's.
void SetClipboardSink(ClipboardSink sink);
