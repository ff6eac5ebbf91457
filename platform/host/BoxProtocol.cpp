// BoxProtocol: the bytes between the game and its message-box helper.
#include "platform/host/BoxProtocol.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace host {

namespace {

// A request frame starts with this 4-byte head: the length of the body that follows,
// little-endian, which ReadBoxRequest reads before the body.
constexpr std::size_t kHeadLength = 4;
// An answer has no head: it is always two 4-byte numbers, the shown flag then the button id.
constexpr std::size_t kAnswerLength = 8;

// Writes the low `bytes` bytes of value, least significant first; for example 0x0102 with 4 bytes
// gives 02 01 00 00.
void PutNumber(std::string& out, std::uint64_t value, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// `text` cut to at most `longest` bytes, at the start of a UTF-8 character.
std::string_view Cut(std::string_view text, std::size_t longest)
{
    if (text.size() <= longest)
        return text;
    // Steps back over continuation bytes (10xxxxxx) so the cut never splits a character; for "é"
    // (C3 A9) cut to 1 byte, text[1] is A9, so end falls to 0 and the result is empty.
    std::size_t end = longest;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

void PutText(std::string& out, std::string_view text, std::size_t longest)
{
    const std::string_view cut = Cut(text, longest);
    PutNumber(out, cut.size());
    out += cut;
}

// Reads a body front to back; any read past its end or past a limit fails the whole decode.
class BodyReader {
public:
    explicit BodyReader(std::string_view body) : rest_(body) {}

    std::optional<std::uint64_t> Number(std::size_t bytes = 4)
    {
        if (rest_.size() < bytes)
            return std::nullopt;
        std::uint64_t value = 0;
        // Walks from the highest byte down, the inverse of PutNumber; nothing is consumed when too
        // few bytes remain.
        for (std::size_t i = bytes; i-- > 0;)
            value = value << 8 | static_cast<unsigned char>(rest_[i]);
        rest_.remove_prefix(bytes);
        return value;
    }

    std::optional<std::string> Text(std::size_t longest)
    {
        const std::optional<std::uint64_t> size = Number();
        // A length over `longest` or over what is left fails, so a bad length cannot swallow the
        // following fields; the 4-byte length is already consumed, but the decode is abandoned
        // anyway.
        if (!size || *size > longest || *size > rest_.size())
            return std::nullopt;
        std::string text(rest_.substr(0, static_cast<std::size_t>(*size)));
        rest_.remove_prefix(static_cast<std::size_t>(*size));
        return text;
    }

    bool AtEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// Takes the low 32 bits as a signed int, so an id of -1 written as FF FF FF FF reads back as -1.
int SignedId(std::uint64_t value)
{
    return static_cast<int>(static_cast<std::uint32_t>(value));
}

// Exactly `size` bytes from the descriptor; nothing when it ends or fails first.
std::optional<std::string> ReadExactly(int fd, std::size_t size)
{
    std::string out(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out.data() + done, size - done);
        // Interrupted reads are retried; end of file (0) or any other error gives nothing rather
        // than a partial buffer.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    return out;
}

} // namespace

std::string EncodeBoxRequest(const BoxRequest& request)
{
    // Buttons past kMostBoxButtons are dropped here, because DecodeBoxRequest refuses a larger
    // count.
    const std::size_t buttons = std::min(request.buttons.size(), kMostBoxButtons);
    std::string body;
    PutNumber(body, static_cast<std::uint32_t>(request.icon));
    PutText(body, request.caption, kLongestBoxText);
    PutText(body, request.text, kLongestBoxText);
    PutNumber(body, request.window, 8);
    PutNumber(body, buttons);
    for (std::size_t i = 0; i < buttons; ++i) {
        const BoxRequest::Button& button = request.buttons[i];
        PutNumber(body, static_cast<std::uint32_t>(button.id));
        // Bit 1 marks the Enter button and bit 2 the Escape button; the decoder refuses any value
        // above 3.
        PutNumber(body, (button.enter ? 1u : 0u) | (button.escape ? 2u : 0u));
        PutText(body, button.text, kLongestBoxLabel);
    }
    // The body is built first so that its size can go in front of it as the 4-byte head
    // ReadBoxRequest expects.
    std::string frame;
    PutNumber(frame, body.size());
    return frame + body;
}

std::optional<BoxRequest> DecodeBoxRequest(std::string_view body)
{
    BodyReader in(body);
    const auto icon = in.Number();
    auto caption = in.Text(kLongestBoxText);
    auto text = in.Text(kLongestBoxText);
    const auto window = in.Number(8);
    const auto count = in.Number();
    // Icons above BoxIcon::Error are refused before the cast, and the button count is bounded
    // before the loop runs.
    if (!icon || *icon > static_cast<std::uint32_t>(BoxIcon::Error) || !caption || !text || !window || !count ||
        *count > kMostBoxButtons)
        return std::nullopt;
    BoxRequest request{.icon = static_cast<BoxIcon>(*icon),
                       .caption = std::move(*caption),
                       .text = std::move(*text),
                       .buttons = {},
                       .window = *window};
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto id = in.Number();
        const auto keys = in.Number();
        auto label = in.Text(kLongestBoxLabel);
        if (!id || !keys || *keys > 3 || !label)
            return std::nullopt;
        request.buttons.push_back({SignedId(*id), std::move(*label), (*keys & 1u) != 0, (*keys & 2u) != 0});
    }
    // Leftover bytes refuse the whole request, so the head's length and the fields must agree
    // exactly.
    if (!in.AtEnd())
        return std::nullopt;
    return request;
}

std::optional<BoxRequest> ReadBoxRequest(int fd)
{
    const std::optional<std::string> head = ReadExactly(fd, kHeadLength);
    const std::optional<std::uint64_t> length = head ? BodyReader(*head).Number(kHeadLength) : std::nullopt;
    // The length is bounded by kLongestBoxBody before ReadExactly allocates a buffer of that size.
    if (!length || *length > kLongestBoxBody)
        return std::nullopt;
    const std::optional<std::string> body = ReadExactly(fd, static_cast<std::size_t>(*length));
    return body ? DecodeBoxRequest(*body) : std::nullopt;
}

std::string EncodeBoxAnswer(const BoxAnswer& answer)
{
    std::string out;
    // The flag is 0 or 1; DecodeBoxAnswer refuses any other value.
    PutNumber(out, answer.shown ? 1 : 0);
    PutNumber(out, static_cast<std::uint32_t>(answer.button));
    return out;
}

std::optional<BoxAnswer> DecodeBoxAnswer(std::string_view bytes)
{
    BodyReader in(bytes);
    const auto shown = in.Number();
    const auto button = in.Number();
    if (!shown || *shown > 1 || !button || !in.AtEnd())
        return std::nullopt;
    return BoxAnswer{*shown == 1, SignedId(*button)};
}

std::optional<BoxAnswer> ReadBoxAnswer(int fd)
{
    const std::optional<std::string> bytes = ReadExactly(fd, kAnswerLength);
    return bytes ? DecodeBoxAnswer(*bytes) : std::nullopt;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // write may take fewer bytes than asked, so the loop sends the rest; Send blocks SIGPIPE
        // around this call, so a closed pipe ends here as a failed write that returns false.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace host
