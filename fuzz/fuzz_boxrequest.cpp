// Fuzzes the message-box helper's request reader: a body it takes is one the game's encoder makes
// byte for byte from what was read (nothing ignored, nothing past a limit), and the answer reader.
#include "platform/host/BoxProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (const std::optional<host::BoxRequest> request = host::DecodeBoxRequest(body)) {
        if (request->text.size() > host::kLongestBoxText || request->buttons.size() > host::kMostBoxButtons)
            __builtin_trap();
        if (std::string_view(host::EncodeBoxRequest(*request)).substr(4) != body)
            __builtin_trap();
    }
    if (const std::optional<host::BoxAnswer> answer = host::DecodeBoxAnswer(body))
        if (host::EncodeBoxAnswer(*answer) != body)
            __builtin_trap();
    return 0;
}
