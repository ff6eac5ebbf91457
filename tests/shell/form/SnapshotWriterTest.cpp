#include "shell/form/SnapshotWriter.h"

#include "graphics/bitmaps/TXeRGBBits.h"
#include "platform/classes/Stream.h"
#include "platform/fs/FileSystem.h"
#include "platform/system/ClipboardSink.h"
#include "support/Eventually.h"
#include "support/HeldClipboard.h"
#include "support/StandInClipboardTool.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::chrono::seconds kLimit{10}; // only bounds a hang

// A small 24-bit picture of one colour (0xRRGGBB).
std::unique_ptr<TXeRGBBits> Picture(std::uint32_t colour)
{
    auto bits = std::make_unique<TXeRGBBits>(nullptr);
    bits->SetBitDepth(bd24);
    bits->Resize(16, 8);
    EXPECT_TRUE(bits->Create());
    bits->BoxFill(0, 0, 15, 7, colour);
    return bits;
}

// The colour of a PNG picture's first pixel; nullopt when it does not decode.
std::optional<std::uint32_t> FirstPixel(const std::vector<std::uint8_t>& png)
{
    TMemoryStream stream;
    stream.Write(png.data(), static_cast<int>(png.size()));
    stream.Seek(0, soBeginning);
    TXeRGBBits bits(nullptr);
    bits.SetBitDepth(bd24);
    if (!bits.DrawPngStream(&stream, 0, 0) || bits.Width() != 16 || bits.Height() != 8)
        return std::nullopt;
    const std::uint8_t* p = bits.Bits();
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// The colour of a picture's first pixel (0xRRGGBB).
std::uint32_t ColourOf(const TXeRGBBits& bits)
{
    const std::uint8_t* p = bits.Bits();
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// An encoder that stands in for PNG: the picture's colour as text.
std::unique_ptr<TMemoryStream> ColourText(const TXeRGBBits& bits)
{
    auto text = std::make_unique<TMemoryStream>();
    const std::string colour = "colour " + std::to_string(ColourOf(bits));
    text->Write(colour.data(), static_cast<int>(colour.size()));
    return text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The snapshot writer of `folder`, a path on disk.
std::unique_ptr<SnapshotWriter> WriterOf(const std::filesystem::path& folder, const SnapshotWriter::Options& options)
{
    return std::make_unique<SnapshotWriter>(FileSystem::FromNative(folder) + "\\", options);
}

std::filesystem::path SnapIn(const std::filesystem::path& folder, int n)
{
    char name[16];
    std::snprintf(name, sizeof name, "Snap%03d.png", n);
    return folder / name;
}

std::vector<std::uint8_t> Read(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::filesystem::path& path)
{
    const std::vector<std::uint8_t> bytes = Read(path);
    return {bytes.begin(), bytes.end()};
}

// The names of the folder's entries that are not snapshots (temporary files left behind).
std::vector<std::string> Others(const std::filesystem::path& folder)
{
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("Snap") || name.size() != std::string("Snap000.png").size())
            others.push_back(name);
    }
    return others;
}

class SnapshotWriterTest : public ::testing::Test {
protected:
    std::filesystem::path Snap(int n) const { return SnapIn(folder.Path(), n); }

    const TestSupport::TempFolder folder;
    TestSupport::HeldClipboard clipboard;
    SnapshotWriter writer{FileSystem::FromNative(folder.Path()) + "\\"};
};

// Two threads take snapshots at once, as the UI thread's hot key and the song screen's frame can:
// every picture gets a number of its own, and each thread's pictures are numbered in its order.
TEST_F(SnapshotWriterTest, PicturesFromTwoThreadsEachGetANumberInTheirOrder)
{
    constexpr int kEach = 6;
    SnapshotWriter::Options options = SnapshotWriter::DefaultOptions();
    options.capacity = 2 * kEach; // room for all, however the threads run
    const auto roomy = WriterOf(folder.Path(), options);
    const auto take = [&roomy](std::uint32_t thread) {
        for (std::uint32_t i = 0; i < kEach; ++i)
            roomy->Write(Picture(thread << 16 | i), false);
    };
    std::thread ui(take, 1);
    std::thread logic(take, 2);
    ui.join();
    logic.join();
    ASSERT_TRUE(roomy->WaitIdle(kLimit));
    std::map<std::uint32_t, std::vector<std::uint32_t>> taken; // each thread's indices, by number
    for (int n = 0; n < 2 * kEach; ++n) {
        const auto colour = FirstPixel(Read(Snap(n)));
        ASSERT_TRUE(colour) << "Snap" << n;
        taken[*colour >> 16].push_back(*colour & 0xFFFF);
    }
    EXPECT_FALSE(std::filesystem::exists(Snap(2 * kEach)));
    const std::vector<std::uint32_t> inOrder{0, 1, 2, 3, 4, 5};
    EXPECT_EQ(taken[1], inOrder);
    EXPECT_EQ(taken[2], inOrder);
    EXPECT_TRUE(clipboard.Pictures().empty());
}

// While the clipboard tool reads a picture the writer is not idle; once another thread lets the
// tool go, the picture and those queued behind it arrive in order.
TEST_F(SnapshotWriterTest, TheWriterIsBusyUntilTheClipboardToolHasReadThePictures)
{
    clipboard.Hold();
    const bool returned = clipboard.Returns(
        [this] {
            writer.Write(Picture(0x010203), true);
            writer.Write(Picture(0x040506), true);
        },
        kLimit);
    ASSERT_TRUE(returned) << "Write waited for the clipboard tool";
    ASSERT_TRUE(clipboard.WaitForHandOffs(1, kLimit));
    EXPECT_FALSE(writer.WaitIdle(std::chrono::milliseconds(1))) << "the tool still has the first picture";
    std::thread release([this] { clipboard.Release(); });
    EXPECT_TRUE(writer.WaitIdle(kLimit));
    release.join();
    const auto pictures = clipboard.Pictures();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(FirstPixel(pictures[0]), 0x010203u);
    EXPECT_EQ(FirstPixel(pictures[1]), 0x040506u);
    EXPECT_FALSE(std::filesystem::exists(Snap(0)));
}

// Finish puts every queued picture in place before it returns, and the writer works again after.
TEST_F(SnapshotWriterTest, FinishWritesWhatIsQueued)
{
    clipboard.Hold();
    clipboard.SetTakes(false); // each goes to a file as well
    testing::internal::CaptureStderr();
    const bool returned = clipboard.Returns(
        [this] {
            for (std::uint32_t colour : {0x100000u, 0x200000u, 0x300000u})
                writer.Write(Picture(colour), true);
        },
        kLimit);
    const bool handed = clipboard.WaitForHandOffs(1, kLimit);
    std::thread release([this] { clipboard.Release(); });
    writer.Finish();
    release.join();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(returned) << "Write waited for the clipboard tool";
    ASSERT_TRUE(handed);
    EXPECT_EQ(clipboard.Pictures().size(), 3u);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(FirstPixel(Read(Snap(n))), 0x100000u * static_cast<std::uint32_t>(n + 1)) << "Snap" << n;

    writer.Write(Picture(0x400000), false);
    ASSERT_TRUE(writer.WaitIdle(kLimit));
    EXPECT_EQ(FirstPixel(Read(Snap(3))), 0x400000u);
}

// A clipboard tool that never ends (a frozen X server, a tool or a wrapper that stays in the
// foreground) is ended at its limit, and each picture goes to the next file with a line that says
// where; Finish, as at the game's end, returns with no process of the tool left. The limits are
// short: these tools never end, whatever the machine's speed.
TEST_F(SnapshotWriterTest, AClipboardToolThatNeverEndsIsEndedAndThePicturesGoToFiles)
{
    using Tool = TestSupport::StandInClipboardTool;
    SetClipboardSink({}); // the desktop's tool, found on PATH
    for (const auto behaviour : {Tool::Behaviour::StaysAfterReading, Tool::Behaviour::LeavesAChildAfterReading}) {
        const TestSupport::TempFolder shots;
        const TestSupport::TempFolder toolFolder;
        const Tool tool(toolFolder.Path(), behaviour);
        SnapshotWriter::Options options = SnapshotWriter::DefaultOptions();
        options.toolLimit = options.finishLimit = std::chrono::milliseconds(300);
        const auto bounded = WriterOf(shots.Path(), options);
        const std::uint32_t colours[] = {0x100000, 0x200000, 0x300000};
        testing::internal::CaptureStderr();
        for (const std::uint32_t colour : colours)
            bounded->Write(Picture(colour), true);
        auto finished = std::async(std::launch::async, [&] { bounded->Finish(); });
        const bool returned = finished.wait_for(kLimit) == std::future_status::ready;
        // Let a writer that waits for its tools go, so that the test fails instead of hanging.
        while (finished.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            for (const pid_t pid : tool.Running())
                kill(pid, SIGKILL);
        const std::vector<std::string> told = Lines(testing::internal::GetCapturedStderr());
        EXPECT_TRUE(returned) << "Finish waited for the clipboard tool";
        ASSERT_EQ(told.size(), std::size(colours)) << testing::PrintToString(told);
        for (int n = 0; n < static_cast<int>(std::size(colours)); ++n) {
            EXPECT_EQ(FirstPixel(Read(SnapIn(shots.Path(), n))), colours[n]) << "Snap" << n;
            EXPECT_TRUE(Holds(told[n], SnapIn(shots.Path(), n).string()) && Holds(told[n], "it is in")) << told[n];
        }
        EXPECT_TRUE(TestSupport::Eventually([&] { return tool.Running().empty(); })) << "the clipboard tool is left";
    }
}

// The clipboard is lost (the window system went away as the game ends) while a clipboard tool
// that never ends has the first of three pictures: LoseClipboard, from another thread than the
// writer's, ends the tool's process group long before its limit, and every picture goes to the next
// file in order, each with a line on stderr that says where; WaitBeforeEnd returns once they are in
// place. A picture meant for the clipboard after that goes straight to a file.
TEST_F(SnapshotWriterTest, LosingTheClipboardEndsItsToolAndFilesEveryWaitingPicture)
{
    using Tool = TestSupport::StandInClipboardTool;
    SetClipboardSink({}); // the desktop's tool, found on PATH
    for (const auto behaviour : {Tool::Behaviour::StaysAfterReading, Tool::Behaviour::NeverReads}) {
        const TestSupport::TempFolder shots;
        const TestSupport::TempFolder toolFolder;
        const Tool tool(toolFolder.Path(), behaviour);
        SnapshotWriter::Options options = SnapshotWriter::DefaultOptions();
        options.toolLimit = options.finishLimit = std::chrono::minutes(10); // only the loss ends the tool
        const auto lost = WriterOf(shots.Path(), options);
        const std::uint32_t colours[] = {0x100000, 0x200000, 0x300000};
        testing::internal::CaptureStderr();
        for (const std::uint32_t colour : colours)
            lost->Write(Picture(colour), true);
        const bool busy = TestSupport::Eventually([&] { return !tool.Running().empty(); }, kLimit);
        const std::vector<pid_t> running = tool.Running();
        const pid_t group = running.empty() ? 0 : running.front(); // the tool leads its group
        lost->LoseClipboard();
        lost->WaitBeforeEnd(kLimit);
        lost->Write(Picture(0x400000), true);
        const bool idle = lost->WaitIdle(kLimit);
        // Let a writer that waits for its tools go, so that the test fails instead of hanging.
        auto finished = std::async(std::launch::async, [&] { lost->Finish(); });
        while (finished.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            for (const pid_t pid : tool.Running())
                kill(pid, SIGKILL);
        const std::vector<std::string> told = Lines(testing::internal::GetCapturedStderr());
        ASSERT_TRUE(busy && group > 0) << "the clipboard tool did not start";
        EXPECT_TRUE(idle);
        EXPECT_TRUE(TestSupport::Eventually([&] { return kill(-group, 0) != 0 && errno == ESRCH; }))
            << "the clipboard tool's process group is left";
        ASSERT_EQ(told.size(), std::size(colours) + 1) << testing::PrintToString(told);
        for (int n = 0; n < static_cast<int>(told.size()); ++n) {
            EXPECT_EQ(FirstPixel(Read(SnapIn(shots.Path(), n))), 0x100000u * static_cast<std::uint32_t>(n + 1))
                << "Snap" << n;
            EXPECT_TRUE(Holds(told[n], "the clipboard can no longer be reached") &&
                        Holds(told[n], "it is in \"" + SnapIn(shots.Path(), n).string()))
                << told[n];
        }
        EXPECT_TRUE(Holds(told[0], "the clipboard tool was ended")) << told[0];
    }
}

// The pictures that wait are bounded (each holds a whole screen): a press while they are full is
// dropped, and those before and after it arrive. Stderr tells when presses begin to be dropped and,
// once one is taken again, how many were: a held key repeats, and gets two lines, not one a press.
TEST_F(SnapshotWriterTest, PressesWhileThePicturesWaitingAreFullAreDropped)
{
    SnapshotWriter::Options options = SnapshotWriter::DefaultOptions();
    options.capacity = 2;
    const auto small = WriterOf(folder.Path(), options);
    clipboard.Hold();
    std::vector<bool> queued;
    testing::internal::CaptureStderr();
    const bool returned = clipboard.Returns(
        [&] {
            queued.push_back(small->Write(Picture(0x000001), true));
            clipboard.WaitForHandOffs(1, kLimit); // the first is with the tool; two may wait
            for (const std::uint32_t colour : {0x000002u, 0x000003u, 0x000004u, 0x000005u})
                queued.push_back(small->Write(Picture(colour), true));
        },
        kLimit);
    clipboard.Release();
    ASSERT_TRUE(small->WaitIdle(kLimit));
    const std::vector<std::string> whileFull = Lines(testing::internal::GetCapturedStderr());
    testing::internal::CaptureStderr();
    const bool roomAgain = small->Write(Picture(0x000006), true);
    ASSERT_TRUE(small->WaitIdle(kLimit));
    const std::vector<std::string> after = Lines(testing::internal::GetCapturedStderr());
    ASSERT_TRUE(returned) << "Write waited for the clipboard tool";
    EXPECT_EQ(queued, (std::vector<bool>{true, true, true, false, false}));
    ASSERT_EQ(whileFull.size(), 1u) << testing::PrintToString(whileFull);
    EXPECT_TRUE(Holds(whileFull[0], "dropped")) << whileFull[0];
    EXPECT_TRUE(roomAgain);
    ASSERT_EQ(after.size(), 1u) << testing::PrintToString(after);
    EXPECT_TRUE(Holds(after[0], "2 snapshot presses were dropped")) << after[0];
    std::vector<std::optional<std::uint32_t>> colours;
    for (const auto& picture : clipboard.Pictures())
        colours.push_back(FirstPixel(picture));
    EXPECT_EQ(colours, (std::vector<std::optional<std::uint32_t>>{1u, 2u, 3u, 6u}));
}

// A failure while a picture is put in place (of the encoder, of memory, of the clipboard) costs
// that picture alone: it is told on stderr, and the writer goes on with the next.
TEST_F(SnapshotWriterTest, AFailureCostsItsOwnPictureAlone)
{
    constexpr std::uint32_t kFailing = 0x0000FF, kNext = 0x00FF00;
    struct Case {
        const char* name;
        std::function<void()> fail;
        bool toClipboard; // the clipboard fails, else the encoder
        const char* told;
    } cases[] = {
        {"the encoder raises", [] { throw std::runtime_error("the encoder broke"); }, false, "the encoder broke"},
        {"memory runs out", [] { throw std::bad_alloc(); }, false, "bad_alloc"},
        {"something that is no exception is raised", [] { throw 7; }, false, "unknown error"},
        {"the clipboard raises", [] { throw std::runtime_error("the clipboard broke"); }, true, "the clipboard broke"},
    };
    for (const Case& c : cases) {
        const TestSupport::TempFolder shots;
        SnapshotWriter::Options options = SnapshotWriter::DefaultOptions();
        options.encode = [&c](const TXeRGBBits& bits) {
            if (!c.toClipboard && ColourOf(bits) == kFailing)
                c.fail();
            return ColourText(bits);
        };
        SetClipboardSink([&c](std::span<const std::uint8_t>) {
            c.fail();
            return true;
        });
        const auto failing = WriterOf(shots.Path(), options);
        testing::internal::CaptureStderr();
        failing->Write(Picture(kFailing), c.toClipboard);
        failing->Write(Picture(kNext), false);
        const bool idle = failing->WaitIdle(kLimit);
        const std::vector<std::string> told = Lines(testing::internal::GetCapturedStderr());
        ASSERT_TRUE(idle) << c.name;
        EXPECT_EQ(ReadText(SnapIn(shots.Path(), 0)), "colour " + std::to_string(kNext)) << c.name;
        ASSERT_EQ(told.size(), 1u) << c.name << ": " << testing::PrintToString(told);
        EXPECT_TRUE(Holds(told[0], "lost") && Holds(told[0], c.told)) << c.name << ": " << told[0];
        SetClipboardSink({});
    }
}

// A file that cannot be put in place is told as unwritten, with the reason, and never as where the
// picture is: here a folder takes the picture's name while the picture is encoded, or while it is
// with a clipboard tool that does not take it. No temporary file is left.
TEST_F(SnapshotWriterTest, AFileThatCannotBePutInPlaceIsToldAsUnwritten)
{
    struct Case {
        const char* name;
        bool toClipboard;
    } cases[] = {{"a file", false}, {"a picture no clipboard tool takes", true}};
    for (const Case& c : cases) {
        const TestSupport::TempFolder shots;
        const auto takeTheName = [&] { std::filesystem::create_directories(SnapIn(shots.Path(), 0) / "inside"); };
        SnapshotWriter::Options options = SnapshotWriter::DefaultOptions();
        options.encode = [&](const TXeRGBBits& bits) {
            if (!c.toClipboard)
                takeTheName();
            return ColourText(bits);
        };
        SetClipboardSink([&](std::span<const std::uint8_t>) {
            takeTheName();
            return false;
        });
        const auto blocked = WriterOf(shots.Path(), options);
        testing::internal::CaptureStderr();
        blocked->Write(Picture(0x123456), c.toClipboard);
        const bool idle = blocked->WaitIdle(kLimit);
        const std::vector<std::string> told = Lines(testing::internal::GetCapturedStderr());
        ASSERT_TRUE(idle) << c.name;
        ASSERT_EQ(told.size(), 1u) << c.name << ": " << testing::PrintToString(told);
        const std::string unwritten = SnapIn(shots.Path(), 0).string() + "\" could not be written: ";
        EXPECT_TRUE(Holds(told[0], unwritten)) << c.name << ": " << told[0];
        EXPECT_FALSE(Holds(told[0], "it is in")) << c.name << ": " << told[0];
        EXPECT_TRUE(std::filesystem::is_directory(SnapIn(shots.Path(), 0))) << c.name;
        EXPECT_TRUE(Others(shots.Path()).empty()) << c.name << ": " << testing::PrintToString(Others(shots.Path()));
        SetClipboardSink({});
    }
}

// A folder the game cannot write gets no file, and each picture says so, whether it was meant for
// a file or for a clipboard that did not take it.
TEST_F(SnapshotWriterTest, AFolderThatCannotBeWrittenIsToldForEachPicture)
{
    namespace fs = std::filesystem;
    const fs::path shots = folder.Path() / "read-only";
    fs::create_directories(shots);
    fs::permissions(shots, fs::perms::owner_read | fs::perms::owner_exec);
    const bool writable = std::ofstream(shots / "probe").good();
    fs::remove(shots / "probe");
    if (writable) {
        fs::permissions(shots, fs::perms::owner_all);
        GTEST_SKIP() << "the folder can still be written (the test runs as root)";
    }
    clipboard.SetTakes(false);
    const auto unwritable = WriterOf(shots, SnapshotWriter::DefaultOptions());
    testing::internal::CaptureStderr();
    unwritable->Write(Picture(0x010203), false);
    unwritable->Write(Picture(0x040506), true);
    const bool idle = unwritable->WaitIdle(kLimit);
    const std::vector<std::string> told = Lines(testing::internal::GetCapturedStderr());
    fs::permissions(shots, fs::perms::owner_all);
    ASSERT_TRUE(idle);
    ASSERT_EQ(told.size(), 2u) << testing::PrintToString(told);
    for (const std::string& line : told)
        EXPECT_TRUE(Holds(line, "could not be written: no file can be made in its folder")) << line;
    EXPECT_TRUE(Holds(told[1], "no clipboard tool took the snapshot")) << told[1];
    EXPECT_TRUE(fs::is_empty(shots));
}

} // namespace
