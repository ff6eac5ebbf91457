// BoxLayout: where the parts of the message-box helper's box lie (icon, text lines, buttons), how
// large it is and where on the screen it goes, from what its font measures; no X in it.
#pragma once

#include "platform/video/VideoTypes.h"

#include <optional>
#include <vector>

namespace host {

// What the box's font makes of its contents, in pixels.
struct BoxMeasures {
    int lineHeight = 0;           // the font's ascent and descent
    std::vector<int> lineWidths;  // each line of the text (the text split at its line breaks)
    std::vector<int> labelWidths; // each button's label, left to right
    bool icon = false;            // whether the box shows an icon beside its text
};

struct BoxLayout {
    video::Size size;                 // the whole box, at most the screen's size
    video::Rect icon;                 // empty when there is none
    video::Point text;                // the first line's top left corner
    int lineStep = 0;                 // from one line's top to the next one's
    std::vector<video::Rect> buttons; // in a row along the bottom, left to right
};

// The box sized to its text and buttons and clamped to `screen`; a box cut by the screen keeps its
// buttons at its bottom and loses the text's end.
BoxLayout LayOutBox(const BoxMeasures& measures, video::Size screen);

// Where the box's top left corner goes on `screen`: its middle on the middle of `owner` (the
// window it belongs to, in screen coordinates), else on the screen's middle; then moved as little
// as needed to lie on the screen.
video::Point PlaceBox(video::Size box, const std::optional<video::Rect>& owner, video::Size screen);

} // namespace host
