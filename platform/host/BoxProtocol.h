// BoxProtocol: the bytes between the game and its message-box helper (tvqe-box): the request the
// game writes to the helper's descriptor 3 and the answer the helper writes to its descriptor 4.
//
// A request is one frame: its body's length as 4 bytes, then the body, so that the helper knows
// where it ends while the pipe stays open (its end is the game's sign to take the box away). In
// the body numbers are 4 bytes (8 for the window), least significant first, and texts are their
// length then their UTF-8 bytes. The answer is two numbers: whether the box was shown, and the
// chosen button's id (kClosedAnswer when its window was closed without one).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class BoxIcon : std::uint32_t { Information, Warning, Error };

struct BoxRequest {
    struct Button {
        int id = 0;
        std::string text; // UTF-8
        bool enter = false;
        bool escape = false;
    };
    BoxIcon icon = BoxIcon::Information;
    std::string caption; // UTF-8
    std::string text;    // UTF-8, lines separated by '\n'
    std::vector<Button> buttons;
    std::uint64_t window = 0; // the X window the box is centred on; 0: the screen's middle
};

// The id answered when the box's window was closed by the window's close button.
inline constexpr int kClosedAnswer = -1;

// The most a request holds; a decoder refuses more. The encoder cuts a longer text or label (at a
// character's start), so that a long failure still shows its beginning.
inline constexpr std::size_t kLongestBoxText = 64 * 1024;
inline constexpr std::size_t kLongestBoxLabel = 256;
inline constexpr std::size_t kMostBoxButtons = 8;
inline constexpr std::size_t kLongestBoxBody = 2 * kLongestBoxText + kMostBoxButtons * (kLongestBoxLabel + 16) + 64;

// The request's frame: the body's length, then the body. More than kMostBoxButtons buttons are
// left out.
std::string EncodeBoxRequest(const BoxRequest& request);
// The request in a frame's body; nothing when the body is not one whole request within the limits.
std::optional<BoxRequest> DecodeBoxRequest(std::string_view body);
// The request in the next frame on the descriptor; nothing when the descriptor ends or fails
// first, or the frame is longer than kLongestBoxBody or not a request. Blocks until it is whole.
std::optional<BoxRequest> ReadBoxRequest(int fd);

struct BoxAnswer {
    bool shown = false;
    int button = 0;
};

std::string EncodeBoxAnswer(const BoxAnswer& answer);
// Nothing unless `bytes` holds exactly one answer.
std::optional<BoxAnswer> DecodeBoxAnswer(std::string_view bytes);
// The answer on the descriptor; nothing when it ends or fails first (a helper that went without
// one). Blocks until it comes.
std::optional<BoxAnswer> ReadBoxAnswer(int fd);

// Writes all of `bytes`, going on after interruptions; false when the descriptor fails first (a
// reader that went: EPIPE).
bool WriteAll(int fd, std::string_view bytes);

} // namespace host
