#include "platform/system/ClipboardSink.h"

#include "support/Eventually.h"
#include "support/ScopedState.h"
#include "support/StandInClipboardTool.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace {

using TestSupport::ScopedEnvironment;
using Tool = TestSupport::StandInClipboardTool;

// A limit the stand-in tools that end never come near, even on a loaded machine.
constexpr std::chrono::seconds kGenerous{60};

class ClipboardSinkTest : public ::testing::Test {
protected:
    const TestSupport::TempFolder folder;
    // A picture larger than a socket's buffer, so the tool has to read while it is sent.
    std::vector<std::uint8_t> picture = [] {
        std::vector<std::uint8_t> bytes(300000);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        return bytes;
    }();
};

TEST_F(ClipboardSinkTest, TheDesktopsToolReceivesThePicture)
{
    struct Case {
        const char* tool;
        const char* args;
    } cases[] = {
        {"xclip", "-selection clipboard -t image/png -i\n"},
        {"wl-copy", "--type image/png\n"},
    };
    for (const Case& c : cases) {
        const TestSupport::TempFolder toolFolder;
        const Tool tool(toolFolder.Path(), Tool::Behaviour::Takes, c.tool);
        EXPECT_EQ(CopyPngToClipboard(picture, kGenerous), ClipboardCopy::Taken) << c.tool;
        EXPECT_EQ(tool.Arguments(), c.args) << c.tool;
        EXPECT_EQ(tool.Input(), picture) << c.tool;
    }
}

TEST_F(ClipboardSinkTest, WithoutADesktopOrAWorkingToolThePictureIsRefused)
{
    {
        const ScopedEnvironment path("PATH", folder.Path().string()); // no tool there
        const ScopedEnvironment display("DISPLAY", ":99");
        const ScopedEnvironment wayland("WAYLAND_DISPLAY", std::nullopt);
        EXPECT_EQ(CopyPngToClipboard(picture, kGenerous), ClipboardCopy::Refused);
    }
    {
        const Tool tool(folder.Path() / "failing", Tool::Behaviour::Fails);
        EXPECT_EQ(CopyPngToClipboard(picture, kGenerous), ClipboardCopy::Refused) << "the tool ended with status 1";
    }
    const Tool tool(folder.Path() / "no-desktop", Tool::Behaviour::Takes);
    const ScopedEnvironment display("DISPLAY", std::nullopt);
    EXPECT_EQ(CopyPngToClipboard(picture, kGenerous), ClipboardCopy::Refused);
    EXPECT_TRUE(tool.Input().empty()) << "no tool runs without a desktop";
}

// A tool that does not end (a frozen X server, a tool or a wrapper that stays in the foreground)
// is ended at the limit with everything it started, and the call returns. The limit is short: the
// tools here never end, whatever the machine's speed.
TEST_F(ClipboardSinkTest, AToolThatDoesNotEndIsEndedWithAllItStartedAtTheLimit)
{
    struct Case {
        const char* name;
        Tool::Behaviour behaviour;
    } cases[] = {
        {"stays after reading", Tool::Behaviour::StaysAfterReading},
        {"waits for a child after reading", Tool::Behaviour::LeavesAChildAfterReading},
        {"never reads", Tool::Behaviour::NeverReads},
    };
    for (const Case& c : cases) {
        const TestSupport::TempFolder toolFolder;
        const Tool tool(toolFolder.Path(), c.behaviour);
        auto copy = std::async(std::launch::async,
                               [this] { return CopyPngToClipboard(picture, std::chrono::milliseconds(300)); });
        const bool returned = copy.wait_for(kGenerous) == std::future_status::ready;
        if (!returned) // let the call go, so that the test fails instead of hanging
            for (const pid_t pid : tool.Running())
                kill(pid, SIGKILL);
        const ClipboardCopy result = copy.get();
        EXPECT_TRUE(returned) << c.name << ": the call waited for the tool";
        EXPECT_EQ(result, ClipboardCopy::TimedOut) << c.name;
        EXPECT_TRUE(TestSupport::Eventually([&] { return tool.Running().empty(); })) << c.name << ": the tool is left";
    }
}

// The clipboard can no longer be reached (the window system went away as the game ends) while a
// tool that never ends has the picture: another thread closes it, the tool's process group is
// ended long before the call's limit, and the call answers Closed; a later call with the same
// closer starts no tool.
TEST_F(ClipboardSinkTest, ClosingEndsTheToolOfTheCallUnderWayAndStartsNoOther)
{
    const auto never = std::chrono::minutes(10); // the call's limit: only the closer ends the tool
    struct Case {
        const char* name;
        Tool::Behaviour behaviour;
        std::size_t started; // the processes the tool notes once it has the picture
    } cases[] = {
        {"stays after reading", Tool::Behaviour::StaysAfterReading, 1},
        {"waits for a child after reading", Tool::Behaviour::LeavesAChildAfterReading, 2},
        {"never reads", Tool::Behaviour::NeverReads, 1},
    };
    for (const Case& c : cases) {
        const TestSupport::TempFolder toolFolder;
        const Tool tool(toolFolder.Path(), c.behaviour);
        ClipboardCloser closer;
        auto copy = std::async(std::launch::async, [&] { return CopyPngToClipboard(picture, never, &closer); });
        const bool busy = TestSupport::Eventually([&] { return tool.Running().size() >= c.started; }, kGenerous);
        const std::vector<pid_t> running = tool.Running();
        const pid_t group = running.empty() ? 0 : running.front(); // the tool itself leads its group
        closer.Close();
        const bool returned = copy.wait_for(kGenerous) == std::future_status::ready;
        if (!returned) // let the call go, so that the test fails instead of hanging
            for (const pid_t pid : tool.Running())
                kill(pid, SIGKILL);
        const ClipboardCopy result = copy.get();
        ASSERT_TRUE(busy && group > 0) << c.name << ": the tool did not start";
        EXPECT_TRUE(returned) << c.name << ": the call waited for the tool";
        EXPECT_EQ(result, ClipboardCopy::Closed) << c.name;
        EXPECT_TRUE(TestSupport::Eventually([&] { return kill(-group, 0) != 0 && errno == ESRCH; }))
            << c.name << ": the tool's process group is left";
        // A tool started now would never end, and the call would answer TimedOut.
        EXPECT_EQ(CopyPngToClipboard(picture, std::chrono::milliseconds(300), &closer), ClipboardCopy::Closed)
            << c.name;
    }
}

TEST_F(ClipboardSinkTest, AReplacedSinkTakesThePicture)
{
    std::size_t seen = 0;
    SetClipboardSink([&](std::span<const std::uint8_t> png) {
        seen = png.size();
        return true;
    });
    EXPECT_EQ(CopyPngToClipboard(picture, kGenerous), ClipboardCopy::Taken);
    SetClipboardSink([](std::span<const std::uint8_t>) { return false; });
    EXPECT_EQ(CopyPngToClipboard(picture, kGenerous), ClipboardCopy::Refused);
    SetClipboardSink({});
    EXPECT_EQ(seen, picture.size());
}

} // namespace
