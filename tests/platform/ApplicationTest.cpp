// The application: an exception's message is read in the code page it names; its boxes' buttons
// speak the game's words; a thread's box wait wraps that thread's boxes.
#include "platform/classes/Application.h"

#include "platform/classes/Exception.h"
#include "platform/codepage/CodePage.h"

#include "support/ScopedState.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

TEST(TApplication, ShowsAnExceptionInItsOwnCodePage)
{
    const TestSupport::CapturedApplication application;
    const TestSupport::ScopedAnsiCodePage gbk(CodePage::Gbk);
    Application().ShowException(EOutOfResources(CodePage::FromUtf8("ﾀｲﾏｰ", CodePage::ShiftJis), CodePage::ShiftJis));
    Application().ShowException(Exception(CodePage::FromUtf8("计时器", CodePage::Gbk)));
    Application().ShowException(std::runtime_error(CodePage::FromUtf8("计时器", CodePage::Gbk)));
    EXPECT_EQ(application.shown, (std::vector<std::string>{"ﾀｲﾏｰ", "计时器", "计时器"}));
}

// A box's text goes to stderr as one line, its line breaks as spaces, so that a log keeps it whole:
// by the default hook and by WriteBoxLine, which the window's boxes use.
TEST(TApplication, ABoxIsOneLineOnStderr)
{
    testing::internal::CaptureStderr();
    WriteBoxLine("Game Error", "The scene \"s\" cannot start:\nthe script is damaged.");
    Application().MessageBox("first\nsecond", "Note", mbOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Game Error] The scene \"s\" cannot start: the script is damaged.\n[Note] first second\n");
}

TEST(TApplication, BoxButtonsCarryTheGamesWordsAndTheirKeys)
{
    struct Case {
        int flags;
        std::vector<std::string> captions; // UTF-8, left to right
        std::vector<int> ids;
        int enter, escape; // the answers the keys choose
    } cases[] = {
        {mbOK | mbIconStop, {"确定"}, {idOK}, idOK, idOK},
        {mbOKCancel | mbIconQuestion, {"确定", "取消"}, {idOK, idCancel}, idOK, idCancel},
        {mbYesNo, {"是", "否"}, {idYes, idNo}, idYes, idNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        std::vector<std::string> captions;
        std::vector<int> ids;
        int enter = 0, escape = 0;
        for (const TBoxButton& button : BoxButtons(c.flags)) {
            captions.push_back(CodePage::ToUtf8(button.caption, CodePage::Gbk));
            ids.push_back(button.id);
            enter = button.enter ? button.id : enter;
            escape = button.escape ? button.id : escape;
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(enter, c.enter);
        EXPECT_EQ(escape, c.escape);
        EXPECT_EQ(EscapeAnswer(c.flags), c.escape);
    }
}

TEST(TBoxWaitScope, WrapsTheBoxesOfItsOwnThreadOnly)
{
    const TestSupport::CapturedApplication application(idYes);
    std::vector<std::string> waits;
    const auto scope = [&](std::string name) {
        return [&waits, name](int flags, const std::function<int()>& ask) {
            waits.push_back(name + " " + std::to_string(flags));
            const int answer = ask();
            waits.push_back(name + " answered " + std::to_string(answer));
            return answer;
        };
    };
    EXPECT_EQ(Application().MessageBox("a", "c", mbYesNo), idYes) << "no scope: the hook answers directly";
    {
        const TBoxWaitScope outer(scope("outer"));
        {
            const TBoxWaitScope inner(scope("inner"));
            EXPECT_EQ(Application().MessageBox("b", "c", mbYesNo), idYes);
            // Another thread has no scope of its own.
            std::thread([] { Application().MessageBox("elsewhere", "c", mbOK); }).join();
        }
        Application().ShowException(std::runtime_error("broken"));
    }
    Application().MessageBox("d", "c", mbOK);
    EXPECT_EQ(waits, (std::vector<std::string>{"inner 4", "inner answered 6", "outer 0", "outer answered 1"}));
    EXPECT_EQ(application.boxes.size(), 4u);
    EXPECT_EQ(application.shown, std::vector<std::string>{"broken"});
}
