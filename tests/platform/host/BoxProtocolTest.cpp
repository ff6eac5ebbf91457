// BoxProtocol: a request and an answer come through a pipe as they were sent, and the helper's
// decoder refuses every request it cannot take whole (cut short, too many buttons, too long a text
// or label, unknown icon or keys, bytes left over, a frame too long to wait for).
#include "platform/host/BoxProtocol.h"

#include "platform/system/FileDescriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using host::BoxAnswer;
using host::BoxIcon;
using host::BoxRequest;

// A pipe whose write end the test closes when it has written all it means to.
struct Pipe {
    Pipe()
    {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        read = std::make_unique<FileDescriptor>(ends[0]);
        write = std::make_unique<FileDescriptor>(ends[1]);
    }
    // Writes `bytes` and closes the write end, so that a reader meets the end after them.
    void WriteAndClose(const std::string& bytes)
    {
        EXPECT_TRUE(host::WriteAll(write->Get(), bytes));
        write->Reset();
    }
    std::unique_ptr<FileDescriptor> read;
    std::unique_ptr<FileDescriptor> write;
};

BoxRequest CloseQuestion()
{
    return {.icon = BoxIcon::Warning,
            .caption = "Varunel Quindle",
            .text = "是否结束游戏？\nA second line",
            .buttons = {{1, "确定", true, false}, {2, "取消", false, true}, {-7, "both", true, true}},
            .window = 0x1234'5678'9ABC'DEF0};
}

void ExpectSame(const BoxRequest& got, const BoxRequest& sent)
{
    EXPECT_EQ(got.icon, sent.icon);
    EXPECT_EQ(got.caption, sent.caption);
    EXPECT_EQ(got.text, sent.text);
    EXPECT_EQ(got.window, sent.window);
    ASSERT_EQ(got.buttons.size(), sent.buttons.size());
    for (std::size_t i = 0; i < got.buttons.size(); ++i) {
        EXPECT_EQ(got.buttons[i].id, sent.buttons[i].id) << i;
        EXPECT_EQ(got.buttons[i].text, sent.buttons[i].text) << i;
        EXPECT_EQ(got.buttons[i].enter, sent.buttons[i].enter) << i;
        EXPECT_EQ(got.buttons[i].escape, sent.buttons[i].escape) << i;
    }
}

TEST(BoxProtocol, ARequestComesThroughAPipeAsItWasSent)
{
    Pipe pipe;
    pipe.WriteAndClose(host::EncodeBoxRequest(CloseQuestion()));
    const std::optional<BoxRequest> got = host::ReadBoxRequest(pipe.read->Get());
    ASSERT_TRUE(got.has_value());
    ExpectSame(*got, CloseQuestion());
}

// The pipe stays open after the request (its end means "take the box away"): the reader stops at
// the frame's end and does not wait for more.
TEST(BoxProtocol, TheReaderStopsAtTheFramesEndWithThePipeOpen)
{
    Pipe pipe;
    ASSERT_TRUE(host::WriteAll(pipe.write->Get(), host::EncodeBoxRequest(CloseQuestion()) + "more"));
    ASSERT_TRUE(host::ReadBoxRequest(pipe.read->Get()).has_value());
    char rest[8] = {};
    EXPECT_EQ(::read(pipe.read->Get(), rest, sizeof rest), 4);
}

// A request's body, written field by field, to build the ones the encoder never makes.
class Body {
public:
    Body& Number(std::uint64_t value, int bytes = 4)
    {
        for (int i = 0; i < bytes; ++i)
            bytes_.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
        return *this;
    }
    Body& Text(const std::string& text) { return Number(text.size()).Raw(text); }
    Body& Raw(const std::string& bytes)
    {
        bytes_ += bytes;
        return *this;
    }
    // The fields before the buttons: icon, caption, text, window, then the count.
    Body& Head(std::uint64_t icon, const std::string& caption, const std::string& text, std::uint64_t count)
    {
        return Number(icon).Text(caption).Text(text).Number(0, 8).Number(count);
    }
    Body& Button(int id, std::uint64_t keys, const std::string& label)
    {
        return Number(static_cast<std::uint32_t>(id)).Number(keys).Text(label);
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

TEST(BoxProtocol, TheDecoderTakesAWholeRequestWithinTheLimits)
{
    const std::string longest(host::kLongestBoxText, 'x');
    Body body;
    body.Head(2, longest, longest, host::kMostBoxButtons);
    for (std::size_t i = 0; i < host::kMostBoxButtons; ++i)
        body.Button(static_cast<int>(i), 3, std::string(host::kLongestBoxLabel, 'b'));
    const std::optional<BoxRequest> got = host::DecodeBoxRequest(body.Bytes());
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->icon, BoxIcon::Error);
    EXPECT_EQ(got->text.size(), host::kLongestBoxText);
    EXPECT_EQ(got->buttons.size(), host::kMostBoxButtons);
    EXPECT_LE(body.Bytes().size(), host::kLongestBoxBody);
}

TEST(BoxProtocol, TheDecoderRefusesWhatItCannotTakeWhole)
{
    const std::string tooLong(host::kLongestBoxText + 1, 'x');
    Body nineButtons;
    nineButtons.Head(0, "c", "t", host::kMostBoxButtons + 1);
    for (std::size_t i = 0; i <= host::kMostBoxButtons; ++i)
        nineButtons.Button(1, 0, "b");
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"nothing", ""},
        {"a text longer than the limit", Body().Head(0, "c", tooLong, 0).Bytes()},
        {"a caption longer than the limit", Body().Head(0, tooLong, "t", 0).Bytes()},
        {"a label longer than the limit",
         Body().Head(0, "c", "t", 1).Button(1, 0, std::string(host::kLongestBoxLabel + 1, 'b')).Bytes()},
        {"more buttons than the limit", nineButtons.Bytes()},
        {"an unknown icon", Body().Head(3, "c", "t", 0).Bytes()},
        {"unknown key flags", Body().Head(0, "c", "t", 1).Button(1, 4, "b").Bytes()},
        {"a text that claims more bytes than follow", Body().Number(0).Text("c").Number(1000).Raw("short").Bytes()},
        {"fewer buttons than counted", Body().Head(0, "c", "t", 2).Button(1, 0, "b").Bytes()},
        {"bytes after the request", Body().Head(0, "c", "t", 0).Raw("x").Bytes()},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(host::DecodeBoxRequest(c.body).has_value()) << c.what;
}

TEST(BoxProtocol, EveryRequestCutShortIsRefused)
{
    std::string frame = host::EncodeBoxRequest(CloseQuestion());
    const std::string body = frame.substr(4);
    ASSERT_TRUE(host::DecodeBoxRequest(body).has_value());
    for (std::size_t length = 0; length < body.size(); ++length)
        EXPECT_FALSE(host::DecodeBoxRequest(body.substr(0, length)).has_value()) << length << " bytes";
}

// A frame the reader cannot take ends the read at once: it neither waits for a body it would not
// take nor takes a body that ends early.
TEST(BoxProtocol, TheReaderRefusesAFrameTooLongOrCutShort)
{
    const std::string whole = host::EncodeBoxRequest(CloseQuestion());
    const struct {
        const char* what;
        std::string bytes;
        bool closed; // the writer has gone after the bytes
    } cases[] = {
        {"a frame longer than the limit", Body().Number(host::kLongestBoxBody + 1).Bytes(), false},
        {"a head cut short", whole.substr(0, 3), true},
        {"a body cut short", whole.substr(0, whole.size() - 1), true},
        {"no frame at all", "", true},
    };
    for (const auto& c : cases) {
        Pipe pipe;
        ASSERT_TRUE(host::WriteAll(pipe.write->Get(), c.bytes));
        if (c.closed)
            pipe.write->Reset();
        EXPECT_FALSE(host::ReadBoxRequest(pipe.read->Get()).has_value()) << c.what;
    }
}

// A failure's text longer than the limit still shows its beginning, cut before a character, and
// buttons past the limit are left out.
TEST(BoxProtocol, TheEncoderCutsWhatIsPastTheLimitsAtACharactersStart)
{
    BoxRequest request = CloseQuestion();
    request.text = "x";
    while (request.text.size() <= host::kLongestBoxText)
        request.text += "是";
    request.buttons.assign(host::kMostBoxButtons + 2, {3, "b", false, false});
    const std::string frame = host::EncodeBoxRequest(request);
    const std::optional<BoxRequest> got = host::DecodeBoxRequest(frame.substr(4));
    ASSERT_TRUE(got.has_value());
    EXPECT_LE(got->text.size(), host::kLongestBoxText);
    EXPECT_GT(got->text.size(), host::kLongestBoxText - 3);
    EXPECT_EQ((got->text.size() - 1) % 3, 0u) << "cut inside a character";
    EXPECT_EQ(request.text.compare(0, got->text.size(), got->text), 0);
    EXPECT_EQ(got->buttons.size(), host::kMostBoxButtons);
}

TEST(BoxProtocol, AnAnswerComesThroughAPipeAsItWasSentAndOnlyWhole)
{
    for (const BoxAnswer answer : {BoxAnswer{true, 2}, BoxAnswer{true, host::kClosedAnswer}, BoxAnswer{false, 0}}) {
        Pipe pipe;
        pipe.WriteAndClose(host::EncodeBoxAnswer(answer));
        const std::optional<BoxAnswer> got = host::ReadBoxAnswer(pipe.read->Get());
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->shown, answer.shown);
        EXPECT_EQ(got->button, answer.button);
    }
    const std::string whole = host::EncodeBoxAnswer({true, 1});
    EXPECT_FALSE(host::DecodeBoxAnswer(whole.substr(0, 7)).has_value()) << "cut short";
    EXPECT_FALSE(host::DecodeBoxAnswer(whole + "x").has_value()) << "bytes after it";
    EXPECT_FALSE(host::DecodeBoxAnswer(Body().Number(2).Number(1).Bytes()).has_value()) << "shown neither yes nor no";
    Pipe gone;
    gone.WriteAndClose(whole.substr(0, 5));
    EXPECT_FALSE(host::ReadBoxAnswer(gone.read->Get()).has_value()) << "a helper that ended in the middle";
}

} // namespace
