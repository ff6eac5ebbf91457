// GameErrorBox: the "Game Error" box, its text broken into lines.
#include "shell/helpers/GameErrorBox.h"

#include "platform/codepage/CodePage.h"

namespace {

constexpr const char* kCaption = "Game Error";

// Appends one line of the text (no line break in it), broken at its spaces.
void WrapLine(std::string_view line, std::size_t width, std::string& out)
{
    std::size_t used = 0; // bytes on the output line so far
    while (!line.empty()) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos)
            return;
        line.remove_prefix(start);
        const std::string_view word = line.substr(0, line.find(' '));
        if (used != 0 && used + 1 + word.size() > width) {
            out += '\n';
            used = 0;
        }
        if (used != 0) {
            out += ' ';
            ++used;
        }
        out.append(word);
        used += word.size();
        line.remove_prefix(word.size());
    }
}

} // namespace

std::string WrapBoxText(std::string_view text, std::size_t width)
{
    std::string out;
    out.reserve(text.size() + text.size() / width + 1);
    for (;;) {
        const std::size_t end = text.find('\n');
        WrapLine(text.substr(0, end), width, out);
        if (end == std::string_view::npos)
            return out;
        out += '\n';
        text.remove_prefix(end + 1);
    }
}

int ShowGameError(std::string_view text, int flags)
{
    return ShowGameError(text, flags, CodePage::Ansi());
}

int ShowGameError(std::string_view text, int flags, int codePage)
{
    return Application().MessageBox(WrapBoxText(text), kCaption, flags, codePage);
}
