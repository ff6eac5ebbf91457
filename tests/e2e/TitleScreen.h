// The sample game's title menu and the game's cursor as the end-to-end tests see them on the
// screen: the sample generator's drawing (tools/samplegen) placed by the title's layout, in the
// 640 x 480 client area, and the cursor's arrow at the pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace samplegen {
class Canvas;
}

namespace e2e {

// A 640 x 480 picture of the game's shell ("TitleBase.png", "CfgBack.png") as the sample generator
// draws it.
samplegen::Canvas ShellPicture(std::string_view name);

// The game window's title, which its message boxes carry too.
constexpr const char* kWindowTitle = "Varunel Quindle";

// A pixel of the game's client area, 0x00RRGGBB, by client coordinates.
using At = std::function<std::uint32_t(int, int)>;

constexpr std::uint32_t kButtonTop = 0x3A4A7C; // a button's plate at rest, near its top
constexpr int kStartX = 145, kStartY = 41;     // the title's New Game button, its middle

// Whether each channel of `rgb` lies within `tolerance` of `expected`'s (the pictures are stored
// with lossy compression and blended on the way to the screen).
bool Near(std::uint32_t rgb, std::uint32_t expected, int tolerance);

// The title menu in full: the title's picture at nearly every point of a grid outside the buttons'
// column, and the second button's plate. A title still wiping in (its mask of noise leaves dots of
// the picture before it everywhere) is not shown yet; a cursor covers too few points to matter.
// The second button (Load), because the first lights up under the pointer once a test has clicked
// New Game: a title that stays after a click the game dropped must still count as shown.
bool TitleShown(const At& at);

// Whether the game's cursor, its arrow, stands with its hot spot (its top-left corner) at (x, y):
// the arrow's pale fill at points well inside it and its dark outline around them. Pale dots (stars,
// a picture wiping in) cannot fill the arrow's shape, and a pale area has no dark outline.
bool CursorAt(const At& at, int x, int y);

// Whether the points where the cursor's arrow would stand at (x, y) show the title's own picture
// there: no cursor, nor any part of one. Only for a place outside the title's buttons.
bool TitleUnderCursor(const At& at, int x, int y);

} // namespace e2e
