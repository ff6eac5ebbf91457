// Scope guards for the process-wide state tests change.
#include "support/ScopedState.h"

#include "platform/codepage/CodePage.h"

#include <cstdlib>

namespace TestSupport {

// The code page in force before the guard is read in the member initializer, before SetAnsi runs,
// so the destructor restores that one and not `codePage`.
ScopedAnsiCodePage::ScopedAnsiCodePage(int codePage) : saved_(CodePage::Ansi()) { CodePage::SetAnsi(codePage); }

ScopedAnsiCodePage::~ScopedAnsiCodePage() { CodePage::SetAnsi(saved_); }

// Set leaves saved_ alone: however often it is called, the destructor still brings back the page
// from before construction.
void ScopedAnsiCodePage::Set(int codePage) { CodePage::SetAnsi(codePage); }

namespace {

void SetEnvironment(const char* name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name)
{
    // When getenv gives null, saved_ stays empty and the destructor unsets the variable instead of
    // setting it to an empty string; the text is copied because setenv may invalidate the pointer
    // getenv returned.
    if (const char* old = std::getenv(name))
        saved_ = old;
    SetEnvironment(name, value);
}

ScopedEnvironment::~ScopedEnvironment() { SetEnvironment(name_, saved_); }

CapturedApplication::CapturedApplication(int answer)
    : answer(answer), savedBox_(Application().OnMessageBox), savedShow_(Application().OnShowException),
      savedHandle_(Application().OnHandleException), savedTitle_(Application().Title)
{
    // Each call reads this->answer, so a test may change the public field between boxes; the hooks
    // hold `this`, which is why the destructor must put the old hooks back.
    Application().OnMessageBox = [this](const std::string& text, const std::string& caption, int flags) {
        boxes.push_back({text, caption, flags});
        return this->answer;
    };
    Application().OnShowException = [this](const std::string& message) { shown.push_back(message); };
    Application().OnHandleException = nullptr;
}

CapturedApplication::~CapturedApplication()
{
    Application().OnMessageBox = savedBox_;
    Application().OnShowException = savedShow_;
    Application().OnHandleException = savedHandle_;
    // The title is restored even though the constructor leaves it as it is, so a test may change
    // it freely.
    Application().Title = savedTitle_;
}

} // namespace TestSupport
