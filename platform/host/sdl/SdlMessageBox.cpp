// Message boxes over the SDL window on the application's hooks (message box and exception display).
#include "platform/host/sdl/SdlMessageBox.h"

#include "platform/classes/CriticalSection.h"
#include "platform/codepage/CodePage.h"
#include "platform/host/BoxProcess.h"
#include "platform/host/BoxThreads.h"
#include "platform/video/sdl/SdlVideo.h"

#include <SDL.h>

// Last: it brings Xlib's macros (None, Bool, Status), which would break the headers above.
#include <SDL_syswm.h>

namespace host {

namespace {

BoxIcon IconOf(int flags)
{
    switch (flags & 0xF0) {
    case mbIconStop:
        return BoxIcon::Error;
    case mbIconWarning:
        return BoxIcon::Warning;
    default:
        return BoxIcon::Information;
    }
}

// The window's X window, 0 when it has none (another window system).
std::uint64_t XWindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

// The box's answer, on a box thread; 0 when it could not be shown.
int Show(std::uint64_t window, const std::string& text, const std::string& caption, int flags)
{
    BoxRequest request{.icon = IconOf(flags), .caption = caption, .text = text, .buttons = {}, .window = window};
    for (const TBoxButton& button : BoxButtons(flags))
        request.buttons.push_back(
            {button.id, CodePage::ToUtf8(button.caption, CodePage::Gbk), button.enter, button.escape});
    const int answer = ShowInBoxProcess(request);
    if (answer == kClosedAnswer) // closed by the window's button: the escape answer
        return EscapeAnswer(flags);
    return answer;
}

} // namespace

SdlMessageBoxes::SdlMessageBoxes(video::SdlWindow& window, std::function<void()> whileUp)
    : window_(window), whileUp_(std::move(whileUp)), uiThread_(std::this_thread::get_id()), xWindow_(XWindowOf(window.Native()))
{
    TApplication& application = Application();
    savedBox_ = application.OnMessageBox;
    savedShow_ = application.OnShowException;
    application.OnMessageBox = [this, before = savedBox_](const std::string& text, const std::string& caption, int flags) {
        // A notice (an error, a failure; nothing asked) also goes to stderr, where a terminal or a
        // log keeps it after the box is gone.
        const bool notice = (flags & 0x0F) == mbOK;
        if (notice)
            WriteBoxLine(caption, text);
        const int answer = Ask(text, caption, flags);
        if (answer != 0)
            return answer;
        if (notice)
            return idOK;
        return before ? before(text, caption, flags) : idOK;
    };
    application.OnShowException = [this, before = savedShow_](const std::string& message) {
        if (Ask(message, CodePage::ToUtf8(Application().Title), mbOK | mbIconStop) == 0 && before)
            before(message);
    };
}

SdlMessageBoxes::~SdlMessageBoxes()
{
    Application().OnMessageBox = savedBox_;
    Application().OnShowException = savedShow_;
}

void SdlMessageBoxes::ShowPointer()
{
    const bool up = open_ > 0;
    if (up == pointerShown_ || TCriticalSection::HeldByThisThread() != 0)
        return;
    pointerShown_ = up;
    SDL_ShowCursor(up ? SDL_ENABLE : SDL_DISABLE);
}

int SdlMessageBoxes::Ask(const std::string& text, const std::string& caption, int flags)
{
    const bool uiThread = std::this_thread::get_id() == uiThread_;
    ++open_;
    // The screen without the game's cursor and with the system's pointer comes before the box: at
    // once on the UI thread, else at its next turn, which the change of the front buffer wakes.
    if (uiThread) {
        window_.Present();
        ShowPointer();
    } else {
        window_.FrontChanged();
    }
    // The box thread may outlive this call (an abandoned box): it keeps its own copies.
    auto show = [window = xWindow_, text, caption, flags] { return Show(window, text, caption, flags); };
    const int answer = ProcessBoxes().Ask(std::move(show), EscapeAnswer(flags), uiThread ? whileUp_ : nullptr);
    --open_;
    if (uiThread)
        ShowPointer();
    else
        window_.FrontChanged();
    return answer;
}

} // namespace host
