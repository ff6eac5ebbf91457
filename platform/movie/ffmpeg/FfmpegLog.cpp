// FfmpegLog: FFmpeg's log in the game: errors once each, nothing else.
#include "platform/movie/ffmpeg/FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace movie {

namespace {

std::mutex toldLock;
std::set<std::string> told; // component name and message format of each error told

// The component a message comes from ("mp2", "mpeg"), empty for none.
std::string ComponentOf(void* context)
{
    const AVClass* kind = context != nullptr ? *static_cast<const AVClass* const*>(context) : nullptr;
    return kind != nullptr && kind->item_name != nullptr ? kind->item_name(context) : "";
}

void Log(void* context, int level, const char* format, va_list args)
{
    if (level > std::min(av_log_get_level(), AV_LOG_ERROR) || format == nullptr)
        return;
    {
        std::lock_guard guard(toldLock);
        if (!told.insert(ComponentOf(context) + '\n' + format).second)
            return;
    }
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(context, level, format, args, line, sizeof line, &printPrefix);
    std::string text = line;
    if (text.empty() || text.back() != '\n')
        text += '\n';
    std::fprintf(stderr, "tvqe: FFmpeg: %s", text.c_str());
}

} // namespace

void RouteFfmpegLog()
{
    static std::once_flag routed;
    std::call_once(routed, [] { av_log_set_callback(Log); });
}

} // namespace movie
