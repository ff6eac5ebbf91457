// GameErrorBox: a Game Error box's text broken at spaces into lines no wider than the box allows,
// its own line breaks kept, double-byte text never split, and the box shown with its caption.
#include "shell/helpers/GameErrorBox.h"

#include "platform/codepage/CodePage.h"

#include "support/ScopedState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GameErrorBox, BreaksTextAtSpacesIntoLinesOfTheWidth)
{
    const struct {
        const char* what;
        std::string text;
        std::size_t width;
        std::string wrapped;
    } cases[] = {
        {"short", "The song cannot be loaded.", 64, "The song cannot be loaded."},
        {"exactly the width", "aaaa bbbb", 9, "aaaa bbbb"},
        {"one past the width", "aaaa bbbbb", 9, "aaaa\nbbbbb"},
        {"several lines", "one two three four five six", 9, "one two\nthree\nfour five\nsix"},
        {"a word longer than a line", "in \"/a/long/folder/Script_Pak\" it", 10, "in\n\"/a/long/folder/Script_Pak\"\nit"},
        {"its own line breaks", "first line\nthe second one", 12, "first line\nthe second\none"},
        {"an empty line between", "a\n\nb", 10, "a\n\nb"},
        {"runs of spaces", "  a   b  ", 10, "a b"},
        {"empty", "", 10, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapBoxText(c.text, c.width), c.wrapped) << c.what;
}

// GBK text has no spaces inside its characters: a line of double-byte text stays whole, and a break
// comes only at a space between them, where each character counts its two bytes.
TEST(GameErrorBox, NeverSplitsADoubleByteCharacter)
{
    const std::string word = CodePage::FromUtf8("星河旋律", CodePage::Gbk); // 8 bytes
    EXPECT_EQ(WrapBoxText(word + " " + word, 16), word + "\n" + word);
    EXPECT_EQ(WrapBoxText(word + " " + word, 17), word + " " + word);
    EXPECT_EQ(WrapBoxText(word + word, 10), word + word) << "one word, however long";
}

TEST(GameErrorBox, ShowsTheWrappedTextUnderItsCaption)
{
    const TestSupport::CapturedApplication application;
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "word ";
    EXPECT_EQ(ShowGameError(text), idOK);
    ShowGameError("careful", mbOK | mbIconWarning);
    ASSERT_EQ(application.boxes.size(), 2u);
    EXPECT_EQ(application.boxes[0].caption, "Game Error");
    EXPECT_EQ(application.boxes[0].flags, mbOK | mbIconStop);
    EXPECT_EQ(application.boxes[0].text, WrapBoxText(text));
    EXPECT_NE(application.boxes[0].text.find('\n'), std::string::npos);
    EXPECT_EQ(application.boxes[1].flags, mbOK | mbIconWarning);
}

} // namespace
