// TApplication: the process's replaceable user-facing hooks (message box, exception display), the
// buttons a box of given flags shows, and the per-thread wait for a box's answer.
//
// Each hook is a function object taking UTF-8 text. The default writes to stderr and answers a
// message box with its first button, so a headless run never blocks; the game installs window
// message boxes and tests install capturing hooks. Hooks are set at start-up, before other threads.
#pragma once

#include "platform/classes/AnsiString.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

class TObject;

// Message box buttons and icons (flags combine one of each) and the answers.
inline constexpr int mbOK = 0x00;
inline constexpr int mbOKCancel = 0x01;
inline constexpr int mbYesNo = 0x04;
inline constexpr int mbIconStop = 0x10;
inline constexpr int mbIconQuestion = 0x20;
inline constexpr int mbIconWarning = 0x30;
inline constexpr int mbIconInformation = 0x40;
inline constexpr int idOK = 1;
inline constexpr int idCancel = 2;
inline constexpr int idYes = 6;
inline constexpr int idNo = 7;

// One button of a message box: the answer it gives, its caption in the game's words (GBK bytes, made
// UTF-8 where the box is shown) and whether Enter or Escape chooses it.
struct TBoxButton {
    int id;
    const char* caption;
    bool enter;
    bool escape;
};

// The buttons of a box of `flags`, left to right: 确定 and 取消, 是 and 否, or 确定 alone.
std::vector<TBoxButton> BoxButtons(int flags);
// The answer of a box of `flags` that is closed without a choice: its Escape button's.
int EscapeAnswer(int flags);

// For as long as it lives, the message boxes and exception displays shown on the thread that made
// it wait for the player through `wait`, which calls `ask` (the box) and returns the answer: a
// thread that holds locks while its code runs gives them up around the wait. Scopes nest; the
// innermost waits. Made and destroyed on one thread.
class TBoxWaitScope {
public:
    using Wait = std::function<int(int flags, const std::function<int()>& ask)>;
    explicit TBoxWaitScope(Wait wait);
    ~TBoxWaitScope();
    TBoxWaitScope(const TBoxWaitScope&) = delete;
    TBoxWaitScope& operator=(const TBoxWaitScope&) = delete;

    // Asks through the calling thread's innermost scope, or directly on a thread without one.
    static int Ask(int flags, const std::function<int()>& ask);

private:
    Wait wait_;
    TBoxWaitScope* outer_;
};

class TApplication {
public:
    using MessageBoxHook = std::function<int(const std::string& utf8Text, const std::string& utf8Caption, int flags)>;
    using ShowExceptionHook = std::function<void(const std::string& utf8Message)>;
    using HandleExceptionHook = std::function<void(TObject* sender, const std::exception& error)>;

    TApplication();

    // Shows `text` under `caption`, both in `codePage`, and returns the button chosen.
    int MessageBox(std::string_view text, std::string_view caption, int flags, int codePage);
    int MessageBox(std::string_view text, std::string_view caption, int flags);
    // Shows an exception's message: in its own code page for an Exception that names one, else in
    // the ANSI code page.
    void ShowException(const std::exception& error);
    // Handles an exception that reached the top of a piece of work with nobody to return it to (a
    // timer tick, say), on the thread where it happened: OnHandleException when set, else
    // ShowException.
    void HandleException(TObject* sender, const std::exception& error);

    MessageBoxHook OnMessageBox;
    ShowExceptionHook OnShowException;
    HandleExceptionHook OnHandleException;
    AnsiString Title;
};

TApplication& Application();

// "[caption] text" and a line end on stderr, the text's own line breaks written as spaces: a box
// that breaks its text into lines is still one line of a log. Both in UTF-8.
void WriteBoxLine(const std::string& utf8Caption, const std::string& utf8Text);
