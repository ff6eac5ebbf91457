// SdlInput: SDL's key, mouse, wheel and window events as window events, in a table, with the
// characters keys type and an input method's text swallowed; mouse positions in full screen
// through the fit rectangle.
#include "platform/host/sdl/SdlInput.h"

#include "platform/host/VirtualKeys.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

using host::WindowEvent;
using Kind = WindowEvent::Kind;

// Builds a key event from its scancode, keycode and modifiers alone; every other field stays zero.
// Cases that leave the keycode at SDLK_UNKNOWN check what the translation makes of the scancode by
// itself, as "letter without keycode" shows: scancode Z alone still gives 'Z'.
SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN, Uint16 mod = KMOD_NONE)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Text(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copying at most one byte less than the field leaves the zeroed last byte as the terminator,
    // so a text longer than the field is cut and still ends.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

SDL_Event Editing(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::strncpy(e.edit.text, utf8, sizeof e.edit.text - 1);
    return e;
}

// `state` is SDL's mask of buttons held during the move; the "drag" case checks that left and
// middle turn into ssLeft | ssMiddle.
SDL_Event Motion(int x, int y, Uint32 state = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    return e;
}

// `clicks` defaults to a single click; the table checks that 2 adds ssDouble and that 3 gives a
// plain press again.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    return e;
}

// Sets only the vertical amount, so Wheel(0) stands for a sideways turn, which yields nothing. The
// default position (5, 6) is what the wheel cases expect back as x and y. One notch is a delta of
// 120, so -2 gives -240, and SDL_MOUSEWHEEL_FLIPPED reverses the sign.
SDL_Event Wheel(int notches, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, int x = 5, int y = 6)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.direction = direction;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}

SDL_Event Window(Uint8 event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

SDL_Event Quit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

// Builders of expected window events. Fields left unnamed stay zero, so each comparison also
// checks that the translation leaves them zero.
WindowEvent K(Kind kind, std::uint16_t key, TShiftState shift = 0) { return {.kind = kind, .key = key, .shift = shift}; }
WindowEvent Press(unsigned char c) { return {.kind = Kind::KeyPress, .key = c}; }
WindowEvent M(Kind kind, TShiftState shift, int x, int y, TMouseButton button = mbLeft)
{
    return {.kind = kind, .shift = shift, .button = button, .x = x, .y = y};
}
WindowEvent Only(Kind kind) { return {.kind = kind}; }

// One row of the translation table: an input event and every window event it must yield, in order.
// An empty list means the event is dropped.
struct Case {
    const char* name;
    SDL_Event event;
    std::vector<WindowEvent> expected;
    // Set as SDL's global modifier state before translating, because the translation has to read
    // the held modifiers from SDL for mouse and wheel events.
    SDL_Keymod heldModifiers = KMOD_NONE; // for mouse events, which carry none of their own
};

// Key rows show that the virtual key follows the keycode when one is given ("letter by layout":
// scancode Q with keycode a gives 'A'). A typed character comes as a separate KeyPress after the
// KeyDown, with shift and caps lock applied and nothing typed while Ctrl or Alt is held.
TEST(SdlInput, TranslatesEventsToWindowEvents)
{
    const Case cases[] = {
        {"letter", Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), {K(Kind::KeyDown, 'A'), Press('a')}},
        {"letter by layout", Key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_a), {K(Kind::KeyDown, 'A'), Press('a')}},
        {"shifted letter", Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), {K(Kind::KeyDown, 'A', ssShift), Press('A')}},
        {"letter with caps lock", Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_CAPS), {K(Kind::KeyDown, 'A'), Press('A')}},
        {"shifted with caps lock", Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_CAPS | KMOD_RSHIFT),
         {K(Kind::KeyDown, 'A', ssShift), Press('a')}},
        {"ctrl+letter types nothing", Key(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), {K(Kind::KeyDown, 'C', ssCtrl)}},
        {"letter released", Key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a), {K(Kind::KeyUp, 'A')}},
        {"letter without keycode", Key(SDL_KEYUP, SDL_SCANCODE_Z), {K(Kind::KeyUp, 'Z')}},
        {"digit 1", Key(SDL_KEYDOWN, SDL_SCANCODE_1, SDLK_1), {K(Kind::KeyDown, '1'), Press('1')}},
        {"digit 9", Key(SDL_KEYDOWN, SDL_SCANCODE_9), {K(Kind::KeyDown, '9')}},
        {"digit 0", Key(SDL_KEYDOWN, SDL_SCANCODE_0, SDLK_0), {K(Kind::KeyDown, '0'), Press('0')}},
        {"shifted digit", Key(SDL_KEYDOWN, SDL_SCANCODE_2, SDLK_2, KMOD_LSHIFT), {K(Kind::KeyDown, '2', ssShift), Press('@')}},
        {"semicolon", Key(SDL_KEYDOWN, SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON), {K(Kind::KeyDown, VK_OEM_1), Press(';')}},
        {"shifted quote", Key(SDL_KEYDOWN, SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, KMOD_RSHIFT),
         {K(Kind::KeyDown, VK_OEM_7, ssShift), Press('"')}},
        {"keypad 0", Key(SDL_KEYDOWN, SDL_SCANCODE_KP_0), {K(Kind::KeyDown, VK_NUMPAD0)}},
        {"keypad 9", Key(SDL_KEYDOWN, SDL_SCANCODE_KP_9), {K(Kind::KeyDown, VK_NUMPAD0 + 9)}},
        {"keypad 7 with num lock", Key(SDL_KEYDOWN, SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM),
         {K(Kind::KeyDown, VK_NUMPAD0 + 7), Press('7')}},
        {"keypad 0 with num lock", Key(SDL_KEYDOWN, SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM),
         {K(Kind::KeyDown, VK_NUMPAD0), Press('0')}},
        {"keypad plus", Key(SDL_KEYDOWN, SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS), {K(Kind::KeyDown, VK_ADD), Press('+')}},
        {"F1", Key(SDL_KEYDOWN, SDL_SCANCODE_F1, SDLK_F1), {K(Kind::KeyDown, VK_F1)}},
        {"F12", Key(SDL_KEYDOWN, SDL_SCANCODE_F12), {K(Kind::KeyDown, VK_F1 + 11)}},
        {"space", Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE), {K(Kind::KeyDown, VK_SPACE), Press(' ')}},
        {"print screen", Key(SDL_KEYDOWN, SDL_SCANCODE_PRINTSCREEN), {K(Kind::KeyDown, VK_SNAPSHOT)}},
        {"alt print screen", Key(SDL_KEYDOWN, SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LALT),
         {K(Kind::KeyDown, VK_SNAPSHOT, ssAlt)}},
        {"arrows", Key(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP), {K(Kind::KeyDown, VK_UP)}},
        {"left shift", Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), {K(Kind::KeyDown, VK_SHIFT, ssShift)}},
        {"right ctrl", Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL), {K(Kind::KeyDown, VK_CONTROL, ssCtrl)}},
        {"ctrl released", Key(SDL_KEYUP, SDL_SCANCODE_LCTRL), {K(Kind::KeyUp, VK_CONTROL)}},
        {"alt", Key(SDL_KEYDOWN, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT), {K(Kind::KeyDown, VK_MENU, ssAlt)}},
        {"return types CR", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN), {K(Kind::KeyDown, VK_RETURN), Press('\r')}},
        {"keypad enter", Key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER), {K(Kind::KeyDown, VK_RETURN), Press('\r')}},
        {"alt+enter types nothing", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT),
         {K(Kind::KeyDown, VK_RETURN, ssAlt)}},
        {"return released", Key(SDL_KEYUP, SDL_SCANCODE_RETURN), {K(Kind::KeyUp, VK_RETURN)}},
        {"escape", Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), {K(Kind::KeyDown, VK_ESCAPE), Press(0x1B)}},
        {"backspace", Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE), {K(Kind::KeyDown, VK_BACK), Press('\b')}},
        {"shift+tab", Key(SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT), {K(Kind::KeyDown, VK_TAB, ssShift), Press('\t')}},
        {"a key without a code", Key(SDL_KEYDOWN, SDL_SCANCODE_MUTE), {}},
        {"an input method's text is swallowed", Text("a-Z"), {}},
        {"an input method's composition is swallowed", Editing("\xE4\xB8\xAD"), {}},
        {"move", Motion(100, 200), {M(Kind::MouseMove, 0, 100, 200)}},
        {"drag", Motion(1, 2, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK), {M(Kind::MouseMove, ssLeft | ssMiddle, 1, 2)}},
        {"move with ctrl", Motion(3, 4), {M(Kind::MouseMove, ssCtrl, 3, 4)}, KMOD_LCTRL},
        {"left down", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), {M(Kind::MouseDown, ssLeft, 10, 20)}},
        {"left up", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20), {M(Kind::MouseUp, 0, 10, 20)}},
        {"double click", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, 2), {M(Kind::MouseDown, ssLeft | ssDouble, 1, 1)}},
        {"third click", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, 3), {M(Kind::MouseDown, ssLeft, 1, 1)}},
        {"shift right down", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 6),
         {M(Kind::MouseDown, ssShift | ssRight, 5, 6, mbRight)}, KMOD_RSHIFT},
        {"middle up", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 7, 8), {M(Kind::MouseUp, 0, 7, 8, mbMiddle)}},
        {"side button", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 7, 8), {}},
        {"wheel away", Wheel(1), {WindowEvent{.kind = Kind::MouseWheel, .x = 5, .y = 6, .wheelDelta = 120}}},
        {"wheel toward, alt", Wheel(-2), {WindowEvent{.kind = Kind::MouseWheel, .shift = ssAlt, .x = 5, .y = 6, .wheelDelta = -240}},
         KMOD_LALT},
        {"wheel flipped", Wheel(1, SDL_MOUSEWHEEL_FLIPPED), {WindowEvent{.kind = Kind::MouseWheel, .x = 5, .y = 6, .wheelDelta = -120}}},
        {"sideways wheel", Wheel(0), {}},
        {"focus gained", Window(SDL_WINDOWEVENT_FOCUS_GAINED), {Only(Kind::Activate)}},
        {"focus lost", Window(SDL_WINDOWEVENT_FOCUS_LOST), {Only(Kind::Deactivate)}},
        {"mouse leaves", Window(SDL_WINDOWEVENT_LEAVE), {Only(Kind::MouseLeave)}},
        {"close button", Window(SDL_WINDOWEVENT_CLOSE), {Only(Kind::CloseRequest)}},
        {"quit", Quit(), {Only(Kind::CloseRequest)}},
        {"exposed", Window(SDL_WINDOWEVENT_EXPOSED), {}},
    };
    for (const Case& c : cases) {
        // A fresh translator for every row, so buttons held in one row never show up in the shift
        // state of the next.
        host::SdlInput input; // each case from nothing held
        // SDL_SetModState changes state for the whole process, so even rows that set no modifiers
        // must clear what an earlier row left.
        SDL_SetModState(c.heldModifiers);
        std::vector<WindowEvent> out;
        input.Translate(c.event, out);
        EXPECT_EQ(out, c.expected) << c.name;
    }
    // Clears the modifiers again so that later tests in the same process start with none held.
    SDL_SetModState(KMOD_NONE);
}

// Six events come out: left down, right down, the wheel, left up, the Deactivate from the lost
// focus (out[4], not checked) and middle down. The wheel carries both buttons still held, the
// release leaves only ssRight, and after the focus is lost only the new middle press remains.
TEST(SdlInput, ButtonsHeldStayInTheShiftStateUntilReleased)
{
    host::SdlInput input;
    std::vector<WindowEvent> out;
    input.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0), out);
    input.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 0), out);
    input.Translate(Wheel(1), out);
    input.Translate(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 0), out);
    input.Translate(Window(SDL_WINDOWEVENT_FOCUS_LOST), out);
    input.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 0, 0), out);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].shift, ssLeft);
    EXPECT_EQ(out[1].shift, ssLeft | ssRight);
    EXPECT_EQ(out[2].shift, ssLeft | ssRight);
    EXPECT_EQ(out[3].shift, ssRight);
    EXPECT_EQ(out[5].shift, ssMiddle) << "losing the focus forgets the buttons held";
}

TEST(SdlInput, FullScreenPositionsAreClientPositionsOfThePicture)
{
    struct Case {
        int windowX, windowY;
        int x, y;
    };
    // 640 x 480 on 1920 x 1080: shown at 240..1679 x 0..1079, bars left and right.
    const Case wide[] = {{240, 0, 0, 0}, {1679, 1079, 639, 479}, {960, 540, 320, 240},
                         {243, 3, 1, 1}, {0, 500, 0, 222},       {1900, 540, 639, 240}};
    // 640 x 480 on 1280 x 1024: shown at 0..1279 x 32..991, bars above and below.
    const Case tall[] = {{0, 32, 0, 0}, {1279, 991, 639, 479}, {640, 0, 320, 0}, {640, 1023, 320, 479}};
    // Windowed: the picture as it is, also outside while the mouse is captured.
    const Case windowed[] = {{0, 0, 0, 0}, {639, 479, 639, 479}, {-5, 500, -5, 500}};
    // A size the 640 x 480 picture is shown at, with the window points to try there and the
    // picture points they must give.
    struct View {
        video::Size shown;
        std::span<const Case> cases;
    };
    // The worked numbers for 1920 x 1080: scale 1080 / 480 = 2.25, so the picture is 1440 wide
    // starting at (1920 - 1440) / 2 = 240. Window (243, 3) gives (3 / 2.25, 3 / 2.25), rounded
    // down to (1, 1). Points on the bars are clamped to the picture's edge: (0, 500) gives (0,
    // 222). In a window of the picture's own size nothing is clamped, so (-5, 500) stays as it is.
    for (const View& view : {View{{1920, 1080}, wide}, View{{1280, 1024}, tall}, View{{640, 480}, windowed}})
        for (const Case& c : view.cases) {
            host::SdlInput input;
            // The picture's size comes first and the size it is shown at second. Each point goes
            // through a fresh translator.
            input.SetView({640, 480}, view.shown);
            std::vector<WindowEvent> out;
            input.Translate(Motion(c.windowX, c.windowY), out);
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].x, c.x) << view.shown.width << " " << c.windowX << "," << c.windowY;
            EXPECT_EQ(out[0].y, c.y) << view.shown.width << " " << c.windowX << "," << c.windowY;
        }
}

} // namespace

// While a box is up the host drops what begins input and keeps what ends it, so that a press taken
// before the box is released and nothing new acts once the box has gone.
TEST(SdlInput, BeginningsOfInputAreToldFromTheirEnds)
{
    const struct {
        Uint32 type;
        bool begins;
    } cases[] = {
        {SDL_KEYDOWN, true},          {SDL_KEYUP, false},           {SDL_TEXTINPUT, true},
        {SDL_MOUSEMOTION, true},      {SDL_MOUSEBUTTONDOWN, true},  {SDL_MOUSEBUTTONUP, false},
        {SDL_MOUSEWHEEL, true},       {SDL_JOYBUTTONDOWN, true},    {SDL_JOYBUTTONUP, false},
        {SDL_JOYAXISMOTION, true},    {SDL_CONTROLLERBUTTONDOWN, true}, {SDL_CONTROLLERBUTTONUP, false},
        {SDL_WINDOWEVENT, false},     {SDL_QUIT, false},            {SDL_JOYDEVICEADDED, false},
    };
    // Only the event type is set and every other field stays zero, so the answer can depend on the
    // type alone. BeginsInput is static and needs no translator.
    for (const auto& c : cases) {
        SDL_Event event{};
        event.type = c.type;
        EXPECT_EQ(host::SdlInput::BeginsInput(event), c.begins) << "event type 0x" << std::hex << c.type;
    }
}
