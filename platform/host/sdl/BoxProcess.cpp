// BoxProcess: a message box shown by a process of its own, the game's executable started again.
#include "platform/host/sdl/BoxProcess.h"

#include "platform/system/FileDescriptor.h"

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <optional>
#include <set>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace host {

namespace {

// The environment entry that makes the executable a box process, and the descriptors it finds
// its request on and writes its answer to.
constexpr const char* kBoxVariable = "XE_BOX_PROCESS";
constexpr int kRequestFd = 3;
constexpr int kAnswerFd = 4;

// ---- the request's bytes: numbers as 4 bytes, texts as their length then their bytes ----

void PutNumber(std::string& out, std::uint64_t value, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

void PutText(std::string& out, const std::string& text)
{
    PutNumber(out, text.size());
    out += text;
}

std::string Encode(const BoxRequest& request)
{
    std::string out;
    PutNumber(out, request.sdlFlags);
    PutText(out, request.caption);
    PutText(out, request.text);
    PutNumber(out, request.window, 8);
    PutNumber(out, request.buttons.size());
    for (const BoxRequest::Button& button : request.buttons) {
        PutNumber(out, static_cast<std::uint32_t>(button.id));
        PutNumber(out, (button.enter ? 1u : 0u) | (button.escape ? 2u : 0u));
        PutText(out, button.text);
    }
    return out;
}

class Reader {
public:
    explicit Reader(int fd) : fd_(fd) {}

    std::optional<std::uint64_t> Number(int bytes = 4)
    {
        std::string raw;
        if (!Read(raw, static_cast<std::size_t>(bytes)))
            return std::nullopt;
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(raw[static_cast<std::size_t>(i)]);
        return value;
    }

    std::optional<std::string> Text()
    {
        const std::optional<std::uint64_t> size = Number();
        constexpr std::uint64_t kLongest = 1 << 20;
        std::string text;
        if (!size || *size > kLongest || !Read(text, static_cast<std::size_t>(*size)))
            return std::nullopt;
        return text;
    }

private:
    bool Read(std::string& out, std::size_t size)
    {
        out.resize(size);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd_, out.data() + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    int fd_;
};

std::optional<BoxRequest> Decode(Reader& in)
{
    BoxRequest request;
    const auto flags = in.Number();
    auto caption = in.Text();
    auto text = in.Text();
    const auto window = in.Number(8);
    const auto count = in.Number();
    constexpr std::uint64_t kMostButtons = 8;
    if (!flags || !caption || !text || !window || !count || *count > kMostButtons)
        return std::nullopt;
    request.sdlFlags = static_cast<std::uint32_t>(*flags);
    request.caption = std::move(*caption);
    request.text = std::move(*text);
    request.window = *window;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto id = in.Number();
        const auto keys = in.Number();
        auto label = in.Text();
        if (!id || !keys || !label)
            return std::nullopt;
        request.buttons.push_back({static_cast<int>(static_cast<std::uint32_t>(*id)), std::move(*label),
                                   (*keys & 1u) != 0, (*keys & 2u) != 0});
    }
    return request;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// ---- the game's side ----

// The box process, its request pipe's read end as descriptor 3 and its answer pipe's write end as
// descriptor 4; -1 when it could not start.
pid_t StartBoxProcess(int requestRead, int answerWrite)
{
    std::vector<std::string> environment{std::string(kBoxVariable) + "=1"};
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, kBoxVariable, std::strlen(kBoxVariable)) != 0)
            environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string name = program_invocation_name;
    char* argv[] = {name.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requestRead, kRequestFd);
    posix_spawn_file_actions_adddup2(&actions, answerWrite, kAnswerFd);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// ---- the box process's side ----

// Whether the window's title (the UTF-8 one, else the plain one) is `title`.
bool Titled(Display* display, Window window, const std::string& title)
{
    XTextProperty property{};
    const Atom utf8Name = XInternAtom(display, "_NET_WM_NAME", False);
    bool same = false;
    if (XGetTextProperty(display, window, &property, utf8Name) != 0 && property.value != nullptr) {
        same = std::string(reinterpret_cast<const char*>(property.value), property.nitems) == title;
        XFree(property.value);
        if (same)
            return true;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        same = title == name;
        XFree(name);
    }
    return same;
}

// A window that went between an event and a question about it is simply not the box.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Moves the box, once it is mapped, to the middle of the game's window. `ready` is set once the
// X server reports new windows to this connection (or nothing can be placed).
void PlaceBox(const BoxRequest& request, std::promise<void>& ready)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        ready.set_value();
        return;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    const auto game = static_cast<Window>(request.window);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    ready.set_value();
    // The windows made since the watch began: the box is one of them. A window manager may put it
    // into a frame of its own, so its map is watched on the window itself.
    std::set<Window> made;
    for (;;) {
        XEvent event{};
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root && !event.xcreatewindow.override_redirect) {
            made.insert(event.xcreatewindow.window);
            XSelectInput(display, event.xcreatewindow.window, StructureNotifyMask);
            continue;
        }
        if (event.type != MapNotify || made.count(event.xmap.window) == 0 || event.xmap.window == game ||
            !Titled(display, event.xmap.window, request.caption))
            continue;
        const Window box = event.xmap.window;
        XWindowAttributes gameArea{};
        XWindowAttributes boxArea{};
        int x = 0;
        int y = 0;
        Window child = 0;
        if (XGetWindowAttributes(display, game, &gameArea) != 0 && XGetWindowAttributes(display, box, &boxArea) != 0 &&
            XTranslateCoordinates(display, game, root, 0, 0, &x, &y, &child) != 0) {
            XSetTransientForHint(display, box, game);
            XMoveWindow(display, box, x + (gameArea.width - boxArea.width) / 2,
                        y + (gameArea.height - boxArea.height) / 2);
            XSync(display, False);
        }
        break;
    }
    XCloseDisplay(display);
}

// A lost display ends the box without a word: the game says it once.
int EndQuietly(Display*)
{
    _exit(1);
}

// The process SDL forks for the box ends with this one.
void EndWithParent()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

[[noreturn]] void ServeBox()
{
    Reader in(kRequestFd);
    const std::optional<BoxRequest> request = Decode(in);
    if (!request)
        _exit(1);
    // The game closes the request pipe once it has the answer, or ends: either way the box goes.
    std::thread([] {
        for (;;) {
            char byte = 0;
            const ssize_t n = ::read(kRequestFd, &byte, 1);
            if (n == 0 || (n < 0 && errno != EINTR))
                _exit(0);
        }
    }).detach();
    pthread_atfork(nullptr, nullptr, EndWithParent);
    XInitThreads();
    XSetIOErrorHandler(EndQuietly);
    if (request->window != 0) {
        std::promise<void> ready;
        std::future<void> placing = ready.get_future();
        std::thread([&request, &ready] { PlaceBox(*request, ready); }).detach();
        placing.wait();
    }
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (const BoxRequest::Button& button : request->buttons) {
        const Uint32 keys = (button.enter ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0) |
                            (button.escape ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0);
        buttons.push_back({keys, button.id, button.text.c_str()});
    }
    const SDL_MessageBoxData data{request->sdlFlags, nullptr, request->caption.c_str(), request->text.c_str(),
                                  static_cast<int>(buttons.size()), buttons.data(), nullptr};
    int button = -1;
    const bool shown = SDL_ShowMessageBox(&data, &button) == 0;
    std::string answer;
    PutNumber(answer, shown ? 1 : 0);
    PutNumber(answer, static_cast<std::uint32_t>(button));
    WriteAll(kAnswerFd, answer.data(), answer.size());
    _exit(0);
}

} // namespace

int ShowInBoxProcess(const BoxRequest& request)
{
    int requestPipe[2];
    int answerPipe[2];
    if (::pipe2(requestPipe, O_CLOEXEC) != 0)
        return 0;
    FileDescriptor requestRead(requestPipe[0]);
    FileDescriptor requestWrite(requestPipe[1]);
    if (::pipe2(answerPipe, O_CLOEXEC) != 0)
        return 0;
    FileDescriptor answerRead(answerPipe[0]);
    FileDescriptor answerWrite(answerPipe[1]);
    const pid_t pid = StartBoxProcess(requestRead.Get(), answerWrite.Get());
    if (pid < 0)
        return 0;
    requestRead.Reset();
    answerWrite.Reset();
    const std::string bytes = Encode(request);
    // A box process that ended early must not end the game through a write to its pipe.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    const bool sent = WriteAll(requestWrite.Get(), bytes.data(), bytes.size());
    const timespec now{};
    while (sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    Reader reader(answerRead.Get());
    const std::optional<std::uint64_t> shown = sent ? reader.Number() : std::nullopt;
    const std::optional<std::uint64_t> button = shown ? reader.Number() : std::nullopt;
    requestWrite.Reset();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!button || *shown == 0)
        return 0;
    return static_cast<int>(static_cast<std::uint32_t>(*button));
}

void ServeBoxRequest()
{
    const char* asked = std::getenv(kBoxVariable);
    if (asked == nullptr)
        return;
    unsetenv(kBoxVariable);
    ServeBox();
}

} // namespace host
