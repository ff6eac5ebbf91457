/*
 * Runs the game's window with the test as its UI thread. The constructor installs the manual audio
 * and timer back ends and a message-box hook that records each question and returns `answer`; the
 * destructor destroys the window and then restores all of these. Turn steps the host and moves
 * both clocks, and the Run and Read loops repeat it under wall-clock deadlines, while Click, Key
 * and Queue only queue events for the next step.
 */
#include "tests/game/GameWindowFixture.h"

#include "platform/host/VirtualKeys.h"
#include "shell/GameGlobals.h"

namespace GameTest {

using host::WindowEvent;

GameWindowFixture::GameWindowFixture()
{
    // Nothing listens to the mixed sound: kept, it would grow with every turn of a long run.
    audioBack->settings.keepOutput = false;
    audio::SetDefaultBackEnd(audioBack);
    timer::SetDefaultBackEnd(timerBack);
    savedHook_ = Application().OnMessageBox;
    Application().OnMessageBox = [this](const std::string& text, const std::string&, int) {
        questions.push_back(text);
        return answer;
    };
    WindowMode = 1;
}

GameWindowFixture::~GameWindowFixture()
{
    // The window goes first, while the hook and back ends it may still use are in place.
    window.reset();
    Application().OnMessageBox = savedHook_;
    timer::SetDefaultBackEnd(nullptr);
    audio::SetDefaultBackEnd(nullptr);
    // WindowMode is set to 1 both ways, so a test that went full screen (0) leaves nothing to the
    // next.
    WindowMode = 1;
}

void GameWindowFixture::Open(TGameForm::TLogicThreadFactory logic)
{
    window = std::make_unique<GameWindow>(
        host, [this](FormServices& s) { s.programFolder = folder.GameName(); }, std::move(logic));
}

bool GameWindowFixture::Turn()
{
    const bool running = host.Step();
    // Each turn counts as 10 ms: 10 ms of timer, and 441 samples of audio, which is 10 ms at 44100
    // a second.
    timerBack->Advance(std::chrono::milliseconds(10));
    audioBack->Advance(441);
    return running;
}

bool GameWindowFixture::RunUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // A Turn that ends the loop gives false even if `done` would have held after it.
        if (!Turn() || std::chrono::steady_clock::now() > deadline)
            return false;
    }
    return true;
}

bool GameWindowFixture::RunToEnd(std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Turn())
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    return true;
}

bool GameWindowFixture::ReadStoryToTheTitle(const std::function<void(std::uint8_t)>& seen)
{
    bool story = false;
    int turn = 0;
    return RunUntil(
        [&] {
            const std::uint8_t state = State();
            if (seen)
                seen(state);
            // `story` latches, so a menu seen before the adventure does not count as the way back.
            story = story || state == fsAdventure;
            if (story && state == fsMenu)
                return true;
            // Every sixth adventure turn acts, by turn / 6 % 3: turn 6 gives 1 (click), 12 gives 2
            // (Down), 18 gives 0 (Enter).
            if (state == fsAdventure && ++turn % 6 == 0) {
                switch (turn / 6 % 3) {
                case 0: Key(VK_RETURN); break;
                case 1: Click(320, 200); break;
                default: Key(VK_DOWN); break;
                }
            }
            return false;
        },
        std::chrono::seconds(240));
}

std::uint8_t GameWindowFixture::State() const
{
    return window != nullptr && window->Form() != nullptr ? window->Form()->GetState() : std::uint8_t{fsNone};
}

void GameWindowFixture::Click(int x, int y)
{
    for (const WindowEvent::Kind kind : {WindowEvent::Kind::MouseMove, WindowEvent::Kind::MouseDown, WindowEvent::Kind::MouseUp}) {
        WindowEvent e;
        e.kind = kind;
        e.button = mbLeft;
        e.x = x;
        e.y = y;
        host.Queue(e);
    }
}

void GameWindowFixture::Key(std::uint16_t key)
{
    Queue(WindowEvent::Kind::KeyDown, key);
    Queue(WindowEvent::Kind::KeyUp, key);
}

void GameWindowFixture::Queue(WindowEvent::Kind kind, std::uint16_t key, TShiftState shift)
{
    WindowEvent e;
    e.kind = kind;
    e.key = key;
    e.shift = shift;
    host.Queue(e);
}

} // namespace GameTest
