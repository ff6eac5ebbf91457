// XBox: the message-box helper's box, an X window of its own drawn with Xlib and Xft.
#include "platform/host/x11/XBox.h"

#include "platform/host/x11/BoxLayout.h"

#include <array>
#include <bitset>
#include <cerrno>
#include <memory>
#include <poll.h>
#include <span>
#include <string_view>
#include <unistd.h>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace host {

namespace {

// The face fontconfig picks for the box's text: a sans-serif one that has Chinese.
constexpr const char* kFace = "sans-serif:lang=zh-cn:pixelsize=15";
constexpr const char* kAnyFace = "sans-serif:pixelsize=15";

// The box's colours as 0xRRGGBB: a plain light dialog.
enum Colour { kBackground, kInk, kButtonFace, kButtonPressed, kButtonEdge, kDefaultEdge, kIconInk, kColours };
constexpr std::array<unsigned, kColours> kColourValues{0xF0F0F0, 0x202020, 0xE1E1E1, 0xC4DDF3, 0xA0A0A0, 0x2A6FC9, 0xFFFFFF};
// The icon's disc for each BoxIcon.
constexpr std::array<unsigned, 3> kIconDisc{0x2A6FC9, 0xE0A000, 0xD03030};

// Errors about a window that went (the game's, while the box asks where it is) only mean that the
// box goes to the screen's middle.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

int EndQuietly(Display*)
{
    _exit(1);
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// The text's lines: the text split at its line breaks.
std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            return lines;
        text.remove_prefix(end + 1);
    }
}

// The keys a KeymapNotify has down, by keycode. Its first byte, that of keycodes 0 to 7, which are no
// keys, Xlib leaves unset.
std::bitset<256> KeysDown(std::span<const char, 32> keymap)
{
    std::bitset<256> down;
    for (std::size_t code = 8; code < down.size(); ++code)
        down[code] = (keymap[code / 8] >> (code % 8) & 1) != 0;
    return down;
}

// The game's window on the screen; nothing when there is none or it went.
std::optional<video::Rect> OwnerArea(Display* display, Window root, std::uint64_t owner)
{
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    if (owner == 0 || XGetWindowAttributes(display, static_cast<Window>(owner), &attributes) == 0 ||
        XTranslateCoordinates(display, static_cast<Window>(owner), root, 0, 0, &x, &y, &child) == 0)
        return std::nullopt;
    return video::Rect{x, y, x + attributes.width, y + attributes.height};
}

class Box {
public:
    Box(Display* display, XftFont* font, const BoxRequest& request);
    ~Box();
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    // Waits for the answer; nothing when `abandon` ended first.
    std::optional<int> Answer(int abandon);

private:
    int Width(std::string_view text) const;
    XftColor MakeColour(unsigned rgb);
    void MakeWindow(const std::optional<video::Rect>& owner);
    void Draw();
    void DrawIcon();
    void DrawButton(std::size_t index);
    void Show() const;
    // The answer an event gives; nothing when it gives none.
    std::optional<int> Handle(XEvent& event);
    std::optional<int> KeyAnswer(KeySym key) const;
    int ButtonAt(int x, int y) const;
    void GiveBackFocus() const;

    Display* display_;
    XftFont* font_;
    const BoxRequest& request_;
    int screen_;
    Window root_;
    std::vector<std::string> lines_;
    BoxLayout layout_;
    std::array<XftColor, kColours> colours_{};
    XftColor iconColour_{};
    Window window_ = 0;
    Pixmap picture_ = 0;
    GC gc_ = nullptr;
    XftDraw* draw_ = nullptr;
    Atom deleteWindow_ = 0;
    Window focusBefore_ = 0;
    bool focused_ = false;
    int pressed_ = -1; // the button under a press that has not been released
    // The keys that were down when the keyboard came to the box, by keycode, until they are
    // released: they were pressed for another window (a player hurrying through the game's text
    // with Return held), so their auto-repeats answer nothing. No key reaches the box before the
    // first KeymapNotify.
    std::bitset<256> held_;
};

Box::Box(Display* display, XftFont* font, const BoxRequest& request)
    : display_(display), font_(font), request_(request), screen_(DefaultScreen(display)),
      root_(RootWindow(display, screen_)), lines_(Lines(request.text))
{
    BoxMeasures measures{.lineHeight = font_->ascent + font_->descent, .lineWidths = {}, .labelWidths = {}, .icon = true};
    for (const std::string& line : lines_)
        measures.lineWidths.push_back(Width(line));
    for (const BoxRequest::Button& button : request.buttons)
        measures.labelWidths.push_back(Width(button.text));
    layout_ = LayOutBox(measures, {DisplayWidth(display, screen_), DisplayHeight(display, screen_)});
    for (int c = 0; c < kColours; ++c)
        colours_[static_cast<std::size_t>(c)] = MakeColour(kColourValues[static_cast<std::size_t>(c)]);
    iconColour_ = MakeColour(kIconDisc[static_cast<std::size_t>(request.icon)]);
    MakeWindow(OwnerArea(display, root_, request.window));
    Draw();
}

Box::~Box()
{
    GiveBackFocus();
    XftDrawDestroy(draw_);
    XFreeGC(display_, gc_);
    XFreePixmap(display_, picture_);
    XDestroyWindow(display_, window_);
    for (XftColor& colour : colours_)
        XftColorFree(display_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_), &colour);
    XftColorFree(display_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_), &iconColour_);
    XSync(display_, False);
}

int Box::Width(std::string_view text) const
{
    XGlyphInfo extents{};
    XftTextExtentsUtf8(display_, font_, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()),
                       &extents);
    return extents.xOff;
}

XftColor Box::MakeColour(unsigned rgb)
{
    const auto channel = [rgb](int shift) { return static_cast<unsigned short>((rgb >> shift & 0xFF) * 0x101); };
    const XRenderColor value{channel(16), channel(8), channel(0), 0xFFFF};
    XftColor colour{};
    XftColorAllocValue(display_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_), &value, &colour);
    return colour;
}

// The window, made at its place with everything a window manager reads, before it is mapped.
void Box::MakeWindow(const std::optional<video::Rect>& owner)
{
    const video::Size size = layout_.size;
    const video::Point place = PlaceBox(size, owner, {DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)});
    XSetWindowAttributes attributes{};
    attributes.background_pixel = colours_[kBackground].pixel;
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | KeymapStateMask | ButtonPressMask |
                            ButtonReleaseMask | StructureNotifyMask;
    window_ = XCreateWindow(display_, root_, place.x, place.y, static_cast<unsigned>(size.width),
                            static_cast<unsigned>(size.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWEventMask, &attributes);

    XSizeHints sizeHints{};
    sizeHints.flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize;
    sizeHints.x = place.x;
    sizeHints.y = place.y;
    sizeHints.width = sizeHints.min_width = sizeHints.max_width = size.width;
    sizeHints.height = sizeHints.min_height = sizeHints.max_height = size.height;
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    std::string name = "tvqe-box";
    std::string className = "Tvqe";
    XClassHint classHint{name.data(), className.data()};
    // WM_NAME and WM_ICON_NAME as the locale's text (Latin-1 or compound text), _NET_WM_NAME as UTF-8.
    Xutf8SetWMProperties(display_, window_, request_.caption.c_str(), request_.caption.c_str(), nullptr, 0, &sizeHints,
                         &wmHints, &classHint);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(request_.caption.data()),
                    static_cast<int>(request_.caption.size()));
    const Atom dialog = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    if (owner)
        XSetTransientForHint(display_, window_, static_cast<Window>(request_.window));

    picture_ = XCreatePixmap(display_, window_, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height),
                             static_cast<unsigned>(DefaultDepth(display_, screen_)));
    gc_ = XCreateGC(display_, picture_, 0, nullptr);
    draw_ = XftDrawCreate(display_, picture_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_));
}

void Box::Draw()
{
    XSetForeground(display_, gc_, colours_[kBackground].pixel);
    XFillRectangle(display_, picture_, gc_, 0, 0, static_cast<unsigned>(layout_.size.width),
                   static_cast<unsigned>(layout_.size.height));
    DrawIcon();
    for (std::size_t i = 0; i < lines_.size(); ++i)
        XftDrawStringUtf8(draw_, &colours_[kInk], font_, layout_.text.x,
                          layout_.text.y + static_cast<int>(i) * layout_.lineStep + font_->ascent,
                          reinterpret_cast<const FcChar8*>(lines_[i].data()), static_cast<int>(lines_[i].size()));
    for (std::size_t i = 0; i < layout_.buttons.size(); ++i)
        DrawButton(i);
}

// A disc in the icon's colour with its sign drawn in strokes: "i" for information, "!" for a
// warning, a cross for an error.
void Box::DrawIcon()
{
    const video::Rect& r = layout_.icon;
    if (r.Empty())
        return;
    XSetForeground(display_, gc_, iconColour_.pixel);
    XFillArc(display_, picture_, gc_, r.left, r.top, static_cast<unsigned>(r.Width()), static_cast<unsigned>(r.Height()),
             0, 360 * 64);
    XSetForeground(display_, gc_, colours_[kIconInk].pixel);
    const int cx = r.left + r.Width() / 2;
    const int cy = r.top + r.Height() / 2;
    switch (request_.icon) {
    case BoxIcon::Information:
        XFillRectangle(display_, picture_, gc_, cx - 2, cy - 10, 4, 4);
        XFillRectangle(display_, picture_, gc_, cx - 2, cy - 3, 4, 13);
        break;
    case BoxIcon::Warning:
        XFillRectangle(display_, picture_, gc_, cx - 2, cy - 11, 4, 14);
        XFillRectangle(display_, picture_, gc_, cx - 2, cy + 6, 4, 4);
        break;
    case BoxIcon::Error:
        XSetLineAttributes(display_, gc_, 4, LineSolid, CapButt, JoinMiter);
        XDrawLine(display_, picture_, gc_, cx - 7, cy - 7, cx + 7, cy + 7);
        XDrawLine(display_, picture_, gc_, cx + 7, cy - 7, cx - 7, cy + 7);
        XSetLineAttributes(display_, gc_, 0, LineSolid, CapButt, JoinMiter);
        break;
    }
}

void Box::DrawButton(std::size_t index)
{
    const video::Rect& r = layout_.buttons[index];
    const BoxRequest::Button& button = request_.buttons[index];
    const auto width = static_cast<unsigned>(r.Width());
    const auto height = static_cast<unsigned>(r.Height());
    XSetForeground(display_, gc_, colours_[pressed_ == static_cast<int>(index) ? kButtonPressed : kButtonFace].pixel);
    XFillRectangle(display_, picture_, gc_, r.left, r.top, width, height);
    XSetForeground(display_, gc_, colours_[button.enter ? kDefaultEdge : kButtonEdge].pixel);
    XDrawRectangle(display_, picture_, gc_, r.left, r.top, width - 1, height - 1);
    if (button.enter)
        XDrawRectangle(display_, picture_, gc_, r.left + 1, r.top + 1, width - 3, height - 3);
    const int label = Width(button.text);
    XftDrawStringUtf8(draw_, &colours_[kInk], font_, r.left + (r.Width() - label) / 2,
                      r.top + (r.Height() - font_->ascent - font_->descent) / 2 + font_->ascent,
                      reinterpret_cast<const FcChar8*>(button.text.data()), static_cast<int>(button.text.size()));
}

void Box::Show() const
{
    XCopyArea(display_, picture_, window_, gc_, 0, 0, static_cast<unsigned>(layout_.size.width),
              static_cast<unsigned>(layout_.size.height), 0, 0);
}

std::optional<int> Box::Answer(int abandon)
{
    // A held key's auto-repeats come as presses alone, without X's release before each, so that a
    // key held from before the box stays held until it really is released.
    XkbSetDetectableAutoRepeat(display_, True, nullptr);
    XMapWindow(display_, window_);
    for (;;) {
        // XPending sends what is buffered and reads what has come: once it finds nothing, the
        // next event waits on the connection.
        while (XPending(display_) > 0) {
            XEvent event{};
            XNextEvent(display_, &event);
            if (const std::optional<int> answer = Handle(event))
                return answer;
        }
        std::array<pollfd, 2> waits{pollfd{ConnectionNumber(display_), POLLIN, 0}, pollfd{abandon, POLLIN, 0}};
        if (poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR)
            return std::nullopt;
        if (waits[1].revents != 0) {
            char byte = 0;
            const ssize_t n = ::read(abandon, &byte, 1);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                return std::nullopt;
        }
    }
}

std::optional<int> Box::Handle(XEvent& event)
{
    switch (event.type) {
    case MapNotify:
        // Keys reach the box without a window manager only when it has the focus.
        if (!focused_) {
            int revert = 0;
            XGetInputFocus(display_, &focusBefore_, &revert);
            XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
            focused_ = true;
        }
        break;
    case Expose:
        if (event.xexpose.count == 0)
            Show();
        break;
    case KeymapNotify:
        // X sends it as the keyboard comes to the box: after each FocusIn, and after each entry of
        // the pointer, which brings it keys under PointerRoot focus. The keys down then are held
        // from before, also those pressed for the game's window after the box was mapped and
        // before it took the focus.
        held_ = KeysDown(event.xkeymap.key_vector);
        break;
    case KeyPress:
        if (held_.test(event.xkey.keycode))
            break;
        return KeyAnswer(XLookupKeysym(&event.xkey, 0));
    case KeyRelease:
        held_.reset(event.xkey.keycode);
        break;
    case ButtonPress:
        if (event.xbutton.button == Button1) {
            pressed_ = ButtonAt(event.xbutton.x, event.xbutton.y);
            Draw();
            Show();
        }
        break;
    case ButtonRelease:
        if (event.xbutton.button == Button1 && pressed_ >= 0) {
            const int released = ButtonAt(event.xbutton.x, event.xbutton.y);
            const int pressed = pressed_;
            pressed_ = -1;
            if (released == pressed)
                return request_.buttons[static_cast<std::size_t>(pressed)].id;
            Draw();
            Show();
        }
        break;
    case ClientMessage:
        if (event.xclient.format == 32 && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_)
            return kClosedAnswer;
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::optional<int> Box::KeyAnswer(KeySym key) const
{
    const bool enter = key == XK_Return || key == XK_KP_Enter;
    if (!enter && key != XK_Escape)
        return std::nullopt;
    for (const BoxRequest::Button& button : request_.buttons)
        if (enter ? button.enter : button.escape)
            return button.id;
    return std::nullopt;
}

int Box::ButtonAt(int x, int y) const
{
    for (std::size_t i = 0; i < layout_.buttons.size(); ++i) {
        const video::Rect& r = layout_.buttons[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// The window that had the focus before the box gets it back while the box still holds it (a window
// manager would otherwise give it; without one it would fall to the root).
void Box::GiveBackFocus() const
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focused_ && focus == window_ && focusBefore_ != None)
        XSetInputFocus(display_, focusBefore_, RevertToParent, CurrentTime);
}

} // namespace

BoxAnswer ShowXBox(const BoxRequest& request, int abandon)
{
    XSetIOErrorHandler(EndQuietly);
    const DisplayHandle display(XOpenDisplay(nullptr));
    if (!display)
        return {};
    XSetErrorHandler(IgnoreErrors);
    const int screen = DefaultScreen(display.get());
    XftFont* font = XftFontOpenName(display.get(), screen, kFace);
    if (font == nullptr)
        font = XftFontOpenName(display.get(), screen, kAnyFace);
    if (font == nullptr)
        return {};
    std::optional<int> answer;
    {
        Box box(display.get(), font, request);
        answer = box.Answer(abandon);
    }
    XftFontClose(display.get(), font);
    return answer ? BoxAnswer{true, *answer} : BoxAnswer{};
}

} // namespace host
