// TApplication: the process's replaceable user-facing hooks (message box, exception display).
#include "platform/classes/Application.h"

#include "platform/classes/Exception.h"
#include "platform/codepage/CodePage.h"

#include <algorithm>
#include <cstdio>

namespace {

// Only the low four bits, the button set, count here, so icon bits are ignored. A Yes/No box
// answers idYes and every other set answers idOK, the leftmost button BoxButtons gives for that
// set.
int FirstButton(int flags) { return (flags & 0x0F) == mbYesNo ? idYes : idOK; }

// The captions, GBK: "确定", "取消", "是", "否".
constexpr const char* kOK = "\xC8\xB7\xB6\xA8";
constexpr const char* kCancel = "\xC8\xA1\xCF\xFB";
constexpr const char* kYes = "\xCA\xC7";
constexpr const char* kNo = "\xB7\xF1";

// The calling thread's innermost box wait; null where none lives.
thread_local TBoxWaitScope* boxWait = nullptr;

} // namespace

std::vector<TBoxButton> BoxButtons(int flags)
{
    // Icon flags are masked off, so mbYesNo | mbIconQuestion (0x24) still yields Yes and No. Any
    // unknown button set falls to the single OK button.
    switch (flags & 0x0F) {
    case mbOKCancel:
        return {{idOK, kOK, true, false}, {idCancel, kCancel, false, true}};
    case mbYesNo:
        return {{idYes, kYes, true, false}, {idNo, kNo, false, true}};
    default:
        // A lone OK button is the choice of both Enter and Escape.
        return {{idOK, kOK, true, true}};
    }
}

int EscapeAnswer(int flags)
{
    // Each list BoxButtons returns ends with its Escape button, so OK/Cancel closes as idCancel,
    // Yes/No as idNo and a lone OK as idOK.
    return BoxButtons(flags).back().id;
}

// Remembers the thread's current innermost scope before taking its place, so the destructor can
// put it back. Scopes on one thread must therefore end in the reverse order of their making.
TBoxWaitScope::TBoxWaitScope(Wait wait) : wait_(std::move(wait)), outer_(boxWait)
{
    boxWait = this;
}

TBoxWaitScope::~TBoxWaitScope()
{
    boxWait = outer_;
}

int TBoxWaitScope::Ask(int flags, const std::function<int()>& ask)
{
    // A scope whose wait is empty counts as no scope: `ask` runs directly, and outer scopes are
    // not consulted.
    return boxWait != nullptr && boxWait->wait_ ? boxWait->wait_(flags, ask) : ask();
}

void WriteBoxLine(const std::string& utf8Caption, const std::string& utf8Text)
{
    std::string line = utf8Text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::fprintf(stderr, "[%s] %s\n", utf8Caption.c_str(), line.c_str());
}

TApplication::TApplication()
    : OnMessageBox([](const std::string& text, const std::string& caption, int flags) {
          WriteBoxLine(caption, text);
          return FirstButton(flags);
      }),
      OnShowException([](const std::string& message) { std::fprintf(stderr, "Exception: %s\n", message.c_str()); })
{
}

int TApplication::MessageBox(std::string_view text, std::string_view caption, int flags, int codePage)
{
    // With no hook the answer is the first button, and the text is never converted.
    if (!OnMessageBox)
        return FirstButton(flags);
    const std::string utf8Text = CodePage::ToUtf8(text, codePage);
    const std::string utf8Caption = CodePage::ToUtf8(caption, codePage);
    // The lambda holds references to the converted strings; Ask calls it before returning, so they
    // are still alive when the hook runs.
    return TBoxWaitScope::Ask(flags, [&] { return OnMessageBox(utf8Text, utf8Caption, flags); });
}

int TApplication::MessageBox(std::string_view text, std::string_view caption, int flags)
{
    return MessageBox(text, caption, flags, CodePage::Ansi());
}

void TApplication::ShowException(const std::exception& error)
{
    if (!OnShowException)
        return;
    const auto* own = dynamic_cast<const Exception*>(&error);
    // Only an Exception can name a code page; 0 there, or any other std::exception, means the ANSI
    // code page.
    const std::string message =
        CodePage::ToUtf8(error.what(), own != nullptr && own->MessageCodePage != 0 ? own->MessageCodePage : CodePage::Ansi());
    // An exception display goes through the same box wait as an OK box; the answer is thrown away.
    TBoxWaitScope::Ask(mbOK, [&] {
        OnShowException(message);
        return idOK;
    });
}

void TApplication::HandleException(TObject* sender, const std::exception& error)
{
    if (OnHandleException)
        OnHandleException(sender, error);
    else
        ShowException(error);
}

TApplication& Application()
{
    // Made on the first call and shared by every later caller.
    static TApplication application;
    return application;
}
