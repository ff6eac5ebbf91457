// FFmpeg's log as the game routes it: notes and warnings are dropped, each kind of error is told
// once after the game's name, and a quieter level set through FFmpeg still holds.
#include "platform/movie/ffmpeg/FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// A component as FFmpeg's log names it: a struct whose first member is its class.
struct Component {
    const AVClass* kind;
};

AVClass TestClass()
{
    AVClass kind{};
    kind.class_name = "logtest";
    kind.item_name = av_default_item_name;
    kind.version = LIBAVUTIL_VERSION_INT;
    return kind;
}

const AVClass kTestClass = TestClass();

TEST(FfmpegLog, WarningsAreDroppedAndEachKindOfErrorIsToldOnce)
{
    movie::RouteFfmpegLog();
    Component component{&kTestClass};
    ::testing::internal::CaptureStderr();
    av_log(&component, AV_LOG_WARNING, "a warning the player need not see\n");
    av_log(&component, AV_LOG_INFO, "a note\n");
    av_log(&component, AV_LOG_VERBOSE, "a detail\n");
    av_log(&component, AV_LOG_ERROR, "damaged data at %d\n", 1);
    av_log(&component, AV_LOG_ERROR, "damaged data at %d\n", 2); // the same error again
    av_log(nullptr, AV_LOG_ERROR, "damaged data at %d\n", 3);    // from no component: another kind
    av_log(&component, AV_LOG_FATAL, "a fatal error without its line's end");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::regex_match(said, std::regex("tvqe: FFmpeg: \\[logtest @ 0x[0-9a-f]+\\] damaged data at 1\n"
                                                  "tvqe: FFmpeg: damaged data at 3\n"
                                                  "tvqe: FFmpeg: \\[logtest @ 0x[0-9a-f]+\\] a fatal error without "
                                                  "its line's end\n")))
        << said;
}

TEST(FfmpegLog, AQuieterLevelKeepsErrorsOff)
{
    movie::RouteFfmpegLog();
    const int level = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    ::testing::internal::CaptureStderr();
    av_log(nullptr, AV_LOG_ERROR, "an error while the log is quiet\n");
    const std::string said = ::testing::internal::GetCapturedStderr();
    av_log_set_level(level);
    EXPECT_EQ(said, "");
}

} // namespace
