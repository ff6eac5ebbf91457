// SDL message boxes on the application's hooks (message box and exception display).
#include "platform/host/sdl/SdlMessageBox.h"

#include "platform/codepage/CodePage.h"
#include "platform/host/BoxThreads.h"
#include "platform/video/sdl/SdlVideo.h"

#include <SDL.h>

#include <csignal>
#include <mutex>
#include <pthread.h>
#include <sys/prctl.h>
#include <vector>

namespace host {

namespace {

constexpr int kClosed = -1; // SDL's answer when the box was closed without a button

// Set on the threads that show boxes: the process SDL forks there for a box ends with the game.
thread_local bool boxThread = false;

void EndWithParent()
{
    if (boxThread)
        prctl(PR_SET_PDEATHSIG, SIGKILL);
}

Uint32 IconFlags(int flags)
{
    switch (flags & 0xF0) {
    case mbIconStop:
        return SDL_MESSAGEBOX_ERROR;
    case mbIconWarning:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

// The box's answer on a box thread; 0 when SDL could not show it.
int Show(SDL_Window* parent, const std::string& text, const std::string& caption, int flags)
{
    boxThread = true;
    std::vector<std::string> captions;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (const TBoxButton& button : BoxButtons(flags))
        captions.push_back(CodePage::ToUtf8(button.caption, CodePage::Gbk));
    for (const TBoxButton& button : BoxButtons(flags)) {
        const Uint32 keys = (button.enter ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0) |
                            (button.escape ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0);
        buttons.push_back({keys, button.id, captions[buttons.size()].c_str()});
    }
    const SDL_MessageBoxData data{IconFlags(flags), parent, caption.c_str(), text.c_str(),
                                  static_cast<int>(buttons.size()), buttons.data(), nullptr};
    int answer = kClosed;
    if (SDL_ShowMessageBox(&data, &answer) != 0)
        return 0;
    if (answer == kClosed) // closed by the window's button: the escape answer
        return EscapeAnswer(flags);
    return answer;
}

} // namespace

SdlMessageBoxes::SdlMessageBoxes(video::SdlWindow& window)
    : window_(window), uiThread_(std::this_thread::get_id()),
      anchor_(SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR))
{
    static std::once_flag forkHook;
    std::call_once(forkHook, [] { pthread_atfork(nullptr, nullptr, EndWithParent); });
    Follow();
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

void SdlMessageBoxes::Follow()
{
    if (!anchor_)
        return;
    const video::Point place = window_.ScreenPosition();
    video::Size size;
    SDL_GetWindowSize(window_.Native(), &size.width, &size.height);
    const video::Point half{place.x / 2, place.y / 2};
    if (half.x != anchorPlace_.x || half.y != anchorPlace_.y) {
        SDL_SetWindowPosition(anchor_.get(), half.x, half.y);
        anchorPlace_ = half;
    }
    if (size.width != anchorSize_.width || size.height != anchorSize_.height) {
        SDL_SetWindowSize(anchor_.get(), size.width, size.height);
        anchorSize_ = size;
    }
}

int SdlMessageBoxes::Ask(const std::string& text, const std::string& caption, int flags)
{
    const bool uiThread = std::this_thread::get_id() == uiThread_;
    if (uiThread)
        Follow();
    // The box thread may outlive this call (an abandoned box): it keeps its own copies.
    auto show = [parent = anchor_ ? anchor_.get() : window_.Native(), text, caption, flags] {
        return Show(parent, text, caption, flags);
    };
    std::function<void()> presenting;
    if (uiThread)
        presenting = [this] { window_.Present(); };
    return ProcessBoxes().Ask(std::move(show), EscapeAnswer(flags), presenting);
}

void SdlMessageBoxes::WindowCloser::operator()(SDL_Window* window) const
{
    SDL_DestroyWindow(window);
}

} // namespace host
