// The message-box helper tvqe-box on a real X server, started as the game starts it, with a box of
// two buttons (OK for Enter, Cancel for Escape), answered from the keyboard: a key pressed while the
// box is up answers it; a key held from before the box had the keyboard (a player hurrying through
// text with Return held, also one pressed while the box was up without the keyboard) answers
// nothing through its auto-repeats, until it is released and pressed again. xdotool holds and presses the
// keys through the XTEST extension, and Xvfb auto-repeats keys held that way: the test counts the
// repeats that reach the box's window on a connection of its own. Run under Xvfb (no window
// manager).
#include "platform/host/BoxProtocol.h"
#include "platform/system/FileDescriptor.h"
#include "tests/e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include "tests/e2e/XWindows.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;

// How long any step may take: room for a machine many times slower than a quiet one.
constexpr auto kLimit = 60s;
// The held key's auto-repeats that reach the box while it stays up.
constexpr int kRepeats = 5;

constexpr int kOk = 1;
constexpr int kCancel = 2;

host::BoxRequest GameError()
{
    return {.icon = host::BoxIcon::Error,
            .caption = "Game Error",
            .text = "The script could not be read.",
            .buttons = {{kOk, "OK", true, false}, {kCancel, "Cancel", false, true}},
            .window = 0};
}

// A pipe's two ends, above the descriptors the helper is given, so that giving one never
// overwrites another; none when it could not be made.
struct Pipe {
    Pipe() : Pipe(Make()) {}
    FileDescriptor read;
    FileDescriptor write;

private:
    explicit Pipe(std::array<int, 2> ends) : read(AboveTheChilds(ends[0])), write(AboveTheChilds(ends[1])) {}
    static std::array<int, 2> Make()
    {
        std::array<int, 2> ends{-1, -1};
        return ::pipe2(ends.data(), O_CLOEXEC) == 0 ? ends : std::array<int, 2>{-1, -1};
    }
    static int AboveTheChilds(int fd)
    {
        if (fd < 0)
            return -1;
        const int above = fcntl(fd, F_DUPFD_CLOEXEC, 10);
        ::close(fd);
        return above;
    }
};

// Whether the descriptor has something to read (or its end) within `limit`.
bool Readable(int fd, std::chrono::milliseconds limit)
{
    pollfd wait{fd, POLLIN, 0};
    int n = 0;
    while ((n = poll(&wait, 1, static_cast<int>(limit.count()))) < 0 && errno == EINTR) {
    }
    return n > 0;
}

// The helper as the game starts it: the request's pipe on its descriptor 3, the answer's on 4, and
// the request written; killed when the test leaves it.
class BoxHelper {
public:
    explicit BoxHelper(const host::BoxRequest& request)
    {
        if (request_.read.Get() < 0 || answer_.write.Get() < 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, request_.read.Get(), 3);
        posix_spawn_file_actions_adddup2(&actions, answer_.write.Get(), 4);
        std::string name = "tvqe-box";
        char* argv[] = {name.data(), nullptr};
        if (posix_spawn(&pid_, XE_BOX_PROGRAM, &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        request_.read.Reset();
        answer_.write.Reset();
        if (pid_ > 0 && !host::WriteAll(request_.write.Get(), host::EncodeBoxRequest(request)))
            Kill();
    }
    ~BoxHelper() { Kill(); }
    BoxHelper(const BoxHelper&) = delete;
    BoxHelper& operator=(const BoxHelper&) = delete;

    bool Started() const { return pid_ > 0; }
    int AnswerFd() const { return answer_.read.Get(); }
    // Whether its answer, or its end without one, is there to read.
    bool Answered() const { return Readable(AnswerFd(), 0ms); }
    // Its answer, when one comes within kLimit.
    std::optional<host::BoxAnswer> Answer() const
    {
        return Readable(AnswerFd(), kLimit) ? host::ReadBoxAnswer(AnswerFd()) : std::nullopt;
    }

private:
    void Kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

    Pipe request_;
    Pipe answer_;
    pid_t pid_ = -1;
};

bool Xdotool(const std::string& words)
{
    return std::system(("xdotool " + words).c_str()) == 0;
}

// Whether the X server has the key down.
bool Down(Display* display, KeyCode code)
{
    std::array<char, 32> keys{};
    XQueryKeymap(display, keys.data());
    return (keys[code / 8] >> (code % 8) & 1) != 0;
}

// A key held down through XTEST from its construction until Release or its end; it auto-repeats
// as a player's held key does.
class HeldKey {
public:
    HeldKey(Display* display, std::string name) : display_(display), name_(std::move(name))
    {
        code_ = XKeysymToKeycode(display_, XStringToKeysym(name_.c_str()));
        held_ = code_ != 0 && Xdotool("keydown " + name_) && Eventually([this] { return Down(display_, code_); }, kLimit);
    }
    ~HeldKey() { Release(); }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

    bool Held() const { return held_; }
    KeyCode Code() const { return code_; }
    // Lets it go; true once the X server has it up.
    bool Release()
    {
        if (!held_)
            return true;
        held_ = false;
        return Xdotool("keyup " + name_) && Eventually([this] { return !Down(display_, code_); }, kLimit);
    }

private:
    Display* display_;
    std::string name_;
    KeyCode code_ = 0;
    bool held_ = false;
};

// How a key is held before the box answers.
enum class Holding {
    Nothing,
    BeforeTheBox,   // down before the helper is started
    WithoutTheKeys, // down while the box is up without the keyboard focus, which it then gets back
};

struct Case {
    const char* what;
    Holding holding;
    const char* held;    // the key held, with Holding other than Nothing
    bool releasedFirst;  // whether it is released before `pressed` is pressed
    const char* pressed; // then pressed and released
    int answer;
};

class BoxHelperEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed";
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display";
        e2e::IgnoreGoneWindows();
        // A held key auto-repeats, as on a player's desktop.
        XKeyboardControl control{};
        control.auto_repeat_mode = AutoRepeatModeOn;
        XChangeKeyboardControl(display, KBAutoRepeatMode, &control);
        XSync(display, False);
    }

    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    // The helper's box once it is up with the keyboard focus (it takes it once mapped), its key
    // presses and its end watched from here from then on; 0 when none came.
    Window FocusedBox(const BoxHelper& helper)
    {
        Window box = 0;
        Eventually(
            [&] {
                const std::vector<Window> windows = e2e::ViewableWindows(display, nullptr);
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(display, &focus, &revert);
                box = windows.size() == 1 && windows.front() == focus ? focus : 0;
                return box != 0 || helper.Answered();
            },
            kLimit);
        if (box != 0) {
            // What came for the earlier boxes goes: X gives a new box the number of a gone one.
            XSync(display, True);
            XSelectInput(display, box, KeyPressMask | StructureNotifyMask);
            XSync(display, False);
        }
        return box;
    }

    // The key's presses that reach the box (a held key's auto-repeats) until kRepeats came, the
    // box went or answered, or kLimit passed: their count.
    int Repeats(const BoxHelper& helper, Window box, KeyCode code)
    {
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        int seen = 0;
        while (seen < kRepeats && !helper.Answered() && std::chrono::steady_clock::now() < deadline) {
            while (XPending(display) > 0 && seen < kRepeats) {
                XEvent event{};
                XNextEvent(display, &event);
                if (event.type == DestroyNotify && event.xdestroywindow.window == box)
                    return seen;
                if (event.type == KeyPress && event.xkey.window == box && event.xkey.keycode == code)
                    ++seen;
            }
            std::array<pollfd, 2> waits{pollfd{ConnectionNumber(display), POLLIN, 0},
                                        pollfd{helper.AnswerFd(), POLLIN, 0}};
            poll(waits.data(), waits.size(), 100);
        }
        return seen;
    }

    // Takes the keyboard focus from the box, holds the key, and gives the focus back: the key went
    // down while the box was up but did not have the keyboard, as one pressed for the game's window
    // after the box was mapped, before the box took the focus.
    void HoldWithoutTheKeys(Window box, std::optional<HeldKey>& key, const char* name)
    {
        XSetInputFocus(display, None, RevertToNone, CurrentTime);
        XSync(display, False);
        key.emplace(display, name);
        XSetInputFocus(display, box, RevertToParent, CurrentTime);
        XSync(display, False);
    }

    void Run(const Case& c)
    {
        SCOPED_TRACE(c.what);
        std::optional<HeldKey> held;
        if (c.holding == Holding::BeforeTheBox)
            held.emplace(display, c.held);
        BoxHelper helper(GameError());
        ASSERT_TRUE(helper.Started()) << "no helper at " << XE_BOX_PROGRAM;
        const Window box = FocusedBox(helper);
        ASSERT_NE(box, 0u) << (helper.Answered() ? "the box answered before it had the keyboard" : "no box came");
        if (c.holding == Holding::WithoutTheKeys)
            HoldWithoutTheKeys(box, held, c.held);
        if (held) {
            ASSERT_TRUE(held->Held()) << "the X server did not take " << c.held << " down";
            const int repeats = Repeats(helper, box, held->Code());
            if (repeats < kRepeats || helper.Answered()) {
                const std::optional<host::BoxAnswer> early = helper.Answer();
                ASSERT_FALSE(early.has_value()) << "the box answered " << early->button << " after " << repeats
                                                << " of the held " << c.held << "'s auto-repeats reached it";
                FAIL() << "only " << repeats << " of the held " << c.held << "'s auto-repeats reached the box";
            }
            if (c.releasedFirst) {
                ASSERT_TRUE(held->Release()) << "the X server did not take " << c.held << " up";
            }
        }
        ASSERT_TRUE(Xdotool(std::string("key ") + c.pressed));
        const std::optional<host::BoxAnswer> answer = helper.Answer();
        ASSERT_TRUE(answer.has_value()) << "no answer after " << c.pressed;
        EXPECT_TRUE(answer->shown);
        EXPECT_EQ(answer->button, c.answer);
    }

    Display* display = nullptr;
};

// The box's keys: pressed while it is up they answer at once; held from before it had the keyboard
// they answer nothing through any number of auto-repeats, until released and pressed again; a key
// pressed while another is still held answers.
TEST_F(BoxHelperEndToEnd, AKeyHeldFromBeforeTheBoxHadTheKeyboardAnswersOnlyOncePressedAgain)
{
    const Case cases[] = {
        {"Return pressed", Holding::Nothing, nullptr, false, "Return", kOk},
        {"Escape pressed", Holding::Nothing, nullptr, false, "Escape", kCancel},
        {"Return held before the box, pressed again", Holding::BeforeTheBox, "Return", true, "Return", kOk},
        {"keypad Enter held before the box, pressed again", Holding::BeforeTheBox, "KP_Enter", true, "KP_Enter", kOk},
        {"Escape held before the box, pressed again", Holding::BeforeTheBox, "Escape", true, "Escape", kCancel},
        {"Escape held before the box, Return pressed while it is held", Holding::BeforeTheBox, "Escape", false,
         "Return", kOk},
        {"Return held while the box was without the keyboard, pressed again", Holding::WithoutTheKeys, "Return",
         true, "Return", kOk},
        {"Return held while the box was without the keyboard, Escape pressed after it", Holding::WithoutTheKeys,
         "Return", true, "Escape", kCancel},
    };
    for (const Case& c : cases) {
        Run(c);
        // The next box is the only one up: this one went with its helper.
        ASSERT_TRUE(Eventually([&] { return e2e::ViewableWindows(display, nullptr).empty(); }, kLimit))
            << c.what << ": its box stayed up";
    }
}

} // namespace
