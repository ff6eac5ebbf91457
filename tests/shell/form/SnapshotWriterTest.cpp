#include "shell/form/SnapshotWriter.h"

#include "graphics/bitmaps/TXeRGBBits.h"
#include "platform/classes/Stream.h"
#include "platform/fs/FileSystem.h"
#include "support/HeldClipboard.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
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

class SnapshotWriterTest : public ::testing::Test {
protected:
    std::filesystem::path Snap(int n) const
    {
        char name[16];
        std::snprintf(name, sizeof name, "Snap%03d.png", n);
        return folder.Path() / name;
    }

    std::vector<std::uint8_t> Read(const std::filesystem::path& path) const
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    const TestSupport::TempFolder folder;
    TestSupport::HeldClipboard clipboard;
    SnapshotWriter writer{FileSystem::FromNative(folder.Path()) + "\\"};
};

// Two threads take snapshots at once, as the UI thread's hot key and the song screen's frame can:
// every picture gets a number of its own, and each thread's pictures are numbered in its order.
TEST_F(SnapshotWriterTest, PicturesFromTwoThreadsEachGetANumberInTheirOrder)
{
    constexpr int kEach = 6;
    const auto take = [this](std::uint32_t thread) {
        for (std::uint32_t i = 0; i < kEach; ++i)
            writer.Write(Picture(thread << 16 | i), false);
    };
    std::thread ui(take, 1);
    std::thread logic(take, 2);
    ui.join();
    logic.join();
    ASSERT_TRUE(writer.WaitIdle(kLimit));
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

} // namespace
