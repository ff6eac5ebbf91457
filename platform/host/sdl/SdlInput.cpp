// SdlInput: translates SDL's input and window events of the host's window into window events.
#include "platform/host/sdl/SdlInput.h"

#include "platform/host/VirtualKeys.h"

#include <SDL.h>

#include <algorithm>
#include <string_view>

namespace host {

namespace {

using Kind = WindowEvent::Kind;

// One row of kKeys; VirtualKey scans the table from the top and takes the first row whose scancode
// matches, so several scancodes may share a key code (both Return keys give VK_RETURN), but a
// repeated scancode would only ever reach its first row.
struct KeyRow {
    SDL_Scancode scancode;
    std::uint16_t key;
};

// Every key with a virtual-key code but the letters, digits, keypad digits and function keys,
// which are ranges.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK},      {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_RETURN, VK_RETURN},       {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},        {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},       {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_MENU},           {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},         {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},       {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},        {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_END, VK_END},             {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_LEFT, VK_LEFT},           {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},         {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT}, {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_DELETE, VK_DELETE},       {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_RGUI, VK_RWIN},           {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},        {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},         {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},   {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},     {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},     {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},   {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},         {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},     {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
};

// KMOD_SHIFT, KMOD_ALT and KMOD_CTRL each cover the left and right key, so either side sets the
// flag; Caps Lock and Num Lock never reach the shift state.
TShiftState ModifierShift(unsigned mod)
{
    TShiftState shift = 0;
    if (mod & KMOD_SHIFT)
        shift |= ssShift;
    if (mod & KMOD_ALT)
        shift |= ssAlt;
    if (mod & KMOD_CTRL)
        shift |= ssCtrl;
    return shift;
}

// Only the left, right and middle buttons have a flag; any other button gives 0, and Button drops
// its event on that.
TShiftState ButtonShift(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return ssLeft;
    case SDL_BUTTON_RIGHT:
        return ssRight;
    case SDL_BUTTON_MIDDLE:
        return ssMiddle;
    default:
        return 0;
    }
}

// Used for motion only, where SDL's event carries the held buttons; wheel and button events take
// the buttons_ that Button keeps instead.
TShiftState MaskShift(Uint32 mask)
{
    TShiftState shift = 0;
    if (mask & SDL_BUTTON_LMASK)
        shift |= ssLeft;
    if (mask & SDL_BUTTON_RMASK)
        shift |= ssRight;
    if (mask & SDL_BUTTON_MMASK)
        shift |= ssMiddle;
    return shift;
}

// The shifted forms of the US keyboard's digit and punctuation keys.
constexpr std::string_view kUnshifted = "1234567890-=[]\\;',./`";
// Pairs with kUnshifted by position, 21 characters each: '-' at index 10 gives '_' at index 10,
// '`' at index 20 gives '~'.
constexpr std::string_view kShifted = "!@#$%^&*()_+{}|:\"<>?~";

// The printable character a key types without Ctrl or Alt, 0 when none: letters and the keys of
// the US keyboard by the layout's key code, the keypad's digits with Num Lock and its signs.
char TypedCharacter(const SDL_Keysym& key)
{
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
        // Caps Lock flips Shift for letters only: 'c' with both Shift and Caps on gives 'c', with
        // either one alone 'C'.
        const bool upper = shift != ((key.mod & KMOD_CAPS) != 0);
        return static_cast<char>((upper ? 'A' : 'a') + (key.sym - SDLK_a));
    }
    if (key.sym == SDLK_SPACE)
        return ' ';
    // Other printable key codes come from the layout; Shift maps through the US table only when
    // the character is in it, so a symbol the table lacks comes back unshifted.
    if (key.sym > ' ' && key.sym < 0x7F) {
        const char plain = static_cast<char>(key.sym);
        const std::size_t at = kUnshifted.find(plain);
        return shift && at != std::string_view::npos ? kShifted[at] : plain;
    }
    const SDL_Scancode code = key.scancode;
    // SDL orders KP_1 to KP_9 and then KP_0, so KP_0 is a case of its own; without Num Lock a
    // keypad digit falls to the switch and types nothing.
    if ((key.mod & KMOD_NUM) != 0 && code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_0)
        return code == SDL_SCANCODE_KP_0 ? '0' : static_cast<char>('1' + (code - SDL_SCANCODE_KP_1));
    switch (code) {
    case SDL_SCANCODE_KP_DIVIDE: return '/';
    case SDL_SCANCODE_KP_MULTIPLY: return '*';
    case SDL_SCANCODE_KP_MINUS: return '-';
    case SDL_SCANCODE_KP_PLUS: return '+';
    case SDL_SCANCODE_KP_PERIOD: return (key.mod & KMOD_NUM) != 0 ? '.' : 0;
    default: return 0;
    }
}

// The control character a Windows keyboard types with a key, 0 when none.
char ControlCharacter(std::uint16_t key)
{
    // Key asks this first, because Return and Tab have key codes below the space and
    // TypedCharacter would give 0 for them.
    switch (key) {
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_ESCAPE:
        return '\x1b';
    case VK_TAB:
        return '\t';
    default:
        return 0;
    }
}

} // namespace

// PumpEvents calls this each turn before translating, so Place maps with the window's current
// sizes.
void SdlInput::SetView(video::Size picture, video::Size shown)
{
    picture_ = picture;
    shown_ = shown;
}

// Letters go by the layout's key code, so the key that types 'a' on any layout gives 'A'; digits
// and everything else go by physical scancode. KP_1 to KP_9 give VK_NUMPAD0 + 1 to + 9, KP_0 comes
// from kKeys. 0 means no key code, and Key drops the event.
std::uint16_t SdlInput::VirtualKey(const SDL_Keysym& key)
{
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return static_cast<std::uint16_t>('A' + (key.sym - SDLK_a));
    const SDL_Scancode code = key.scancode;
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<std::uint16_t>('A' + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) // SDL puts 0 after 9
        return static_cast<std::uint16_t>('1' + (code - SDL_SCANCODE_1));
    if (code == SDL_SCANCODE_0)
        return '0';
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return static_cast<std::uint16_t>(VK_NUMPAD0 + 1 + (code - SDL_SCANCODE_KP_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<std::uint16_t>(VK_F1 + (code - SDL_SCANCODE_F1));
    for (const KeyRow& row : kKeys)
        if (row.scancode == code)
            return row.key;
    return 0;
}

// Releases (key up, button up, finger up) are not listed, so a host that drops the events this
// accepts while a box is up still passes every release and nothing stays held.
bool SdlInput::BeginsInput(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
        return true;
    default:
        return false;
    }
}

// Appends zero or more events to out and never clears it; event types not listed here add nothing.
void SdlInput::Translate(const SDL_Event& event, std::vector<WindowEvent>& out)
{
    WindowEvent e;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        Key(event, out);
        break;
    case SDL_MOUSEMOTION:
        e.kind = Kind::MouseMove;
        e.shift = ModifierShift(SDL_GetModState()) | MaskShift(event.motion.state);
        Place(e, event.motion.x, event.motion.y);
        out.push_back(e);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        Button(event, out);
        break;
    case SDL_MOUSEWHEEL:
        e.kind = Kind::MouseWheel;
        e.shift = ModifierShift(SDL_GetModState()) | buttons_;
        // One notch is 120: y = -2 with a flipped direction gives 240. A scroll with no vertical
        // part gives 0 and adds nothing.
        e.wheelDelta = event.wheel.y * 120 * (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
        Place(e, event.wheel.mouseX, event.wheel.mouseY);
        if (e.wheelDelta != 0)
            out.push_back(e);
        break;
    case SDL_WINDOWEVENT:
        Window(event, out);
        break;
    case SDL_QUIT:
        e.kind = Kind::CloseRequest;
        out.push_back(e);
        break;
    default:
        break;
    }
}

// Emits KeyDown or KeyUp, then, for a press without Ctrl or Alt, a KeyPress with the character:
// Shift+1 gives VirtualKey '1' and TypedCharacter '!', found at index 0 of kUnshifted. SDL's
// repeated presses each emit both again.
void SdlInput::Key(const SDL_Event& event, std::vector<WindowEvent>& out) const
{
    WindowEvent e;
    e.key = VirtualKey(event.key.keysym);
    if (e.key == 0)
        return;
    e.kind = event.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
    e.shift = ModifierShift(event.key.keysym.mod);
    out.push_back(e);
    if (e.kind != Kind::KeyDown || (e.shift & (ssCtrl | ssAlt)) != 0)
        return;
    const char control = ControlCharacter(e.key);
    // The character travels in the key field; a control character takes the place of the typed
    // one.
    if (const char typed = control != 0 ? control : TypedCharacter(event.key.keysym); typed != 0)
        out.push_back(WindowEvent{.kind = Kind::KeyPress, .key = static_cast<std::uint8_t>(typed)});
}

// buttons_ changes before the shift is read, so a MouseDown's shift holds its own button and a
// MouseUp's no longer does.
void SdlInput::Button(const SDL_Event& event, std::vector<WindowEvent>& out)
{
    const TShiftState button = ButtonShift(event.button.button);
    if (button == 0)
        return;
    WindowEvent e;
    e.button = button == ssLeft ? mbLeft : button == ssRight ? mbRight : mbMiddle;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        e.kind = Kind::MouseDown;
        buttons_ |= button;
    } else {
        e.kind = Kind::MouseUp;
        buttons_ &= ~button;
    }
    e.shift = ModifierShift(SDL_GetModState()) | buttons_;
    // Only even click counts mark a double: the second and fourth clicks do, a third click is a
    // plain MouseDown.
    if (e.kind == Kind::MouseDown && event.button.clicks >= 2 && event.button.clicks % 2 == 0)
        e.shift |= ssDouble;
    Place(e, event.button.x, event.button.y);
    out.push_back(e);
}

void SdlInput::Window(const SDL_Event& event, std::vector<WindowEvent>& out)
{
    WindowEvent e;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        e.kind = Kind::Activate;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        e.kind = Kind::Deactivate;
        buttons_ = 0; // releases happen elsewhere now
        break;
    // The window event carries no position, so SDL is asked where the pointer is.
    case SDL_WINDOWEVENT_ENTER: {
        e.kind = Kind::MouseEnter;
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        Place(e, x, y);
        break;
    }
    // No position is set for a leave.
    case SDL_WINDOWEVENT_LEAVE:
        e.kind = Kind::MouseLeave;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        e.kind = Kind::CloseRequest;
        break;
    default:
        return;
    }
    out.push_back(e);
}

// Maps a point in the window into the picture's pixels through the place FitPicture gives.
// Unscaled it only subtracts the offset and leaves the point unclamped; an empty place gives (0,
// 0).
void SdlInput::Place(WindowEvent& event, int windowX, int windowY) const
{
    const video::Rect place = video::FitPicture(picture_, shown_);
    if (place.Width() == picture_.width && place.Height() == picture_.height) {
        // Unscaled, a captured mouse may report points outside the window, as Windows does.
        event.x = windowX - place.left;
        event.y = windowY - place.top;
        return;
    }
    if (place.Empty()) {
        event.x = event.y = 0;
        return;
    }
    const auto map = [](int v, int origin, int shown, int picture) {
        // The product is taken in long long so that large windows cannot overflow. With a place at
        // left 160 and width 1600 and a picture 800 wide, window x 961 gives 801 * 800 / 1600 =
        // 400; points left of the place come out negative and clamp to 0.
        const long long scaled = static_cast<long long>(v - origin) * picture / shown;
        return static_cast<int>(std::clamp<long long>(scaled, 0, picture - 1));
    };
    event.x = map(windowX, place.left, place.Width(), picture_.width);
    event.y = map(windowY, place.top, place.Height(), picture_.height);
}

} // namespace host
