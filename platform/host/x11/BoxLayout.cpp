// BoxLayout: where the parts of the message-box helper's box lie and where it goes on the screen.
#include "platform/host/x11/BoxLayout.h"

#include <algorithm>

namespace host {

namespace {

constexpr int kMargin = 16;        // around the contents
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;       // between the icon and the text
constexpr int kLineGap = 3;        // between lines of text
constexpr int kButtonsGap = 18;    // between the text and the buttons
constexpr int kButtonGap = 10;     // between two buttons
constexpr int kLabelPadding = 14;  // on each side of a label
constexpr int kButtonPadding = 6;  // above and below a label
constexpr int kNarrowestButton = 76;
constexpr int kNarrowestContent = 200;

} // namespace

BoxLayout LayOutBox(const BoxMeasures& measures, video::Size screen)
{
    BoxLayout layout;
    layout.lineStep = measures.lineHeight + kLineGap;
    const int lines = static_cast<int>(measures.lineWidths.size());
    const int textWidth = measures.lineWidths.empty() ? 0 : *std::ranges::max_element(measures.lineWidths);
    const int textHeight = lines > 0 ? lines * layout.lineStep - kLineGap : 0;
    const int iconWidth = measures.icon ? kIconSize + kIconGap : 0;
    const int iconHeight = measures.icon ? kIconSize : 0;
    const int upperHeight = std::max(textHeight, iconHeight);

    const int buttonHeight = measures.lineHeight + 2 * kButtonPadding;
    std::vector<int> buttonWidths;
    int rowWidth = 0;
    for (int label : measures.labelWidths) {
        buttonWidths.push_back(std::max(label + 2 * kLabelPadding, kNarrowestButton));
        rowWidth += buttonWidths.back() + (buttonWidths.size() > 1 ? kButtonGap : 0);
    }
    const int rowHeight = buttonWidths.empty() ? 0 : kButtonsGap + buttonHeight;

    const int contentWidth = std::max({iconWidth + textWidth, rowWidth, kNarrowestContent});
    layout.size = {std::min(contentWidth + 2 * kMargin, screen.width),
                   std::min(upperHeight + rowHeight + 2 * kMargin, screen.height)};

    // The icon and the text share the upper part, the shorter of the two centred on the other.
    if (measures.icon) {
        const int top = kMargin + (upperHeight - kIconSize) / 2;
        layout.icon = {kMargin, top, kMargin + kIconSize, top + kIconSize};
    }
    layout.text = {kMargin + iconWidth, kMargin + (upperHeight - textHeight) / 2};

    int x = (layout.size.width - rowWidth) / 2;
    const int top = layout.size.height - kMargin - buttonHeight;
    for (int width : buttonWidths) {
        layout.buttons.push_back({x, top, x + width, top + buttonHeight});
        x += width + kButtonGap;
    }
    return layout;
}

video::Point PlaceBox(video::Size box, const std::optional<video::Rect>& owner, video::Size screen)
{
    const video::Rect around = owner.value_or(video::Rect{0, 0, screen.width, screen.height});
    const auto centred = [](int start, int length, int inner) { return start + (length - inner) / 2; };
    const auto onScreen = [](int place, int inner, int outer) { return std::clamp(place, 0, std::max(outer - inner, 0)); };
    return {onScreen(centred(around.left, around.Width(), box.width), box.width, screen.width),
            onScreen(centred(around.top, around.Height(), box.height), box.height, screen.height)};
}

} // namespace host
