// The video service on the headless back end: devices, primaries and flip chains, blits, loss and restore.
#include "platform/video/VideoDevice.h"
#include "platform/video/headless/HeadlessVideo.h"

#include "support/Tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

using namespace video;

// Each test gets a headless back end, a 640x480 window whose client area sits at 64,48 on the
// desktop, and a device created on that back end.
class VideoDeviceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = back.CreateWindow({640, 480}, {64, 48});
        // A null device fails SetUp here, so test bodies can dereference device freely.
        device = Device::Create(back);
        ASSERT_NE(device, nullptr);
    }

    // Full screen at 640x480 in 32 bits with `backBuffers` back buffers.
    std::shared_ptr<Surface> FullScreenPrimary(int backBuffers)
    {
        // The order is required: a cooperative level, then a display mode, then the primary. A
        // primary requested before the first two gives WrongMode.
        EXPECT_EQ(device->SetCooperativeLevel(window.get(), true), Result::Ok);
        EXPECT_EQ(device->SetDisplayMode(640, 480, 32, 0), Result::Ok);
        std::shared_ptr<Surface> primary;
        EXPECT_EQ(device->CreatePrimary(backBuffers, primary), Result::Ok);
        return primary;
    }

    std::shared_ptr<Surface> OffScreen(int w, int h, bool videoMemory = false)
    {
        std::shared_ptr<Surface> s;
        // Passing nullptr as the layout makes the surface take the display's current layout.
        EXPECT_EQ(device->CreateOffScreen(w, h, nullptr, videoMemory, s), Result::Ok);
        return s;
    }

    static void Fill(Surface& s, const Rect& r, std::uint32_t value)
    {
        // ASSERT inside this void helper only leaves the helper; the calling test continues after
        // a fill failure.
        ASSERT_EQ(s.Blt(&r, nullptr, nullptr, kBltColorFill, value), Result::Ok);
    }

    static std::uint32_t PixelOf(Surface& s, int x, int y)
    {
        LockedView view;
        EXPECT_EQ(s.Lock(view), Result::Ok);
        SurfaceDesc desc;
        s.GetDesc(desc);
        const int bytes = desc.layout.BytesPerPixel();
        // Rows are addressed by the locked pitch, which may exceed width times bytes per pixel.
        // The surface is unlocked before returning because a second Lock while locked gives Busy.
        const std::uint32_t v = ReadPixel(view.bits + y * view.pitch + x * bytes, bytes);
        s.Unlock();
        return v;
    }

    // Members are destroyed in reverse order, so the device goes first, then the window, and the
    // back end last.
    HeadlessVideo back;
    std::unique_ptr<HeadlessWindow> window;
    std::unique_ptr<Device> device;
};

using VideoDevice = VideoDeviceFixture;
using VideoSurface = VideoDeviceFixture;
using VideoFlipChain = VideoDeviceFixture;

TEST(VideoDeviceStart, FailsWhenTheBackEndCannotStart)
{
    HeadlessVideo back;
    // A back end that fails to start makes Create return null instead of a device.
    back.settings.startFails = true;
    EXPECT_EQ(Device::Create(back), nullptr);
}

TEST_F(VideoDevice, PrimaryNeedsACooperativeLevelAndInFullScreenAMode)
{
    std::shared_ptr<Surface> primary;
    EXPECT_EQ(device->CreatePrimary(0, primary), Result::WrongMode);
    ASSERT_EQ(device->SetCooperativeLevel(window.get(), true), Result::Ok);
    EXPECT_EQ(device->CreatePrimary(0, primary), Result::WrongMode) << "no display mode yet";
    // Both requests are refused: 8-bit modes can be listed but not set, and 700x500 is not one of
    // the modes offered.
    EXPECT_EQ(device->SetDisplayMode(640, 480, 8, 0), Result::Refused) << "8-bit modes are listed, not opened";
    EXPECT_EQ(device->SetDisplayMode(700, 500, 16, 0), Result::Refused);
    ASSERT_EQ(device->SetDisplayMode(640, 480, 16, 0), Result::Ok);
    EXPECT_TRUE(window->FullScreen());
    ASSERT_EQ(device->CreatePrimary(0, primary), Result::Ok);
    SurfaceDesc desc;
    primary->GetDesc(desc);
    // A 16-bit mode gives the primary the 565 layout.
    EXPECT_EQ(desc.layout, kLayout565);
    EXPECT_EQ(desc.width, 640);
    std::shared_ptr<Surface> second;
    EXPECT_EQ(device->CreatePrimary(0, second), Result::Refused) << "one primary at a time";
}

TEST_F(VideoDevice, WindowPrimaryIsTheDesktopAndHasNoBackBuffers)
{
    // In windowed mode the primary covers the whole 1024x768 desktop in the desktop's layout,
    // while the window's picture stays 640 wide.
    back.settings.desktopLayout = kLayout565;
    ASSERT_EQ(device->SetCooperativeLevel(window.get(), false), Result::Ok);
    std::shared_ptr<Surface> primary;
    // Back buffers are refused in windowed mode with WrongMode.
    EXPECT_EQ(device->CreatePrimary(1, primary), Result::WrongMode);
    ASSERT_EQ(device->CreatePrimary(0, primary), Result::Ok);
    SurfaceDesc desc;
    primary->GetDesc(desc);
    EXPECT_EQ(desc.width, 1024);
    EXPECT_EQ(desc.height, 768);
    EXPECT_EQ(desc.layout, kLayout565);
    EXPECT_EQ(window->Front().PictureSize().width, 640);
}

TEST_F(VideoDevice, BackBuffersBeyondTheLimitOrTheBudgetAreRefused)
{
    back.settings.maxBackBuffers = 1;
    ASSERT_EQ(device->SetCooperativeLevel(window.get(), true), Result::Ok);
    ASSERT_EQ(device->SetDisplayMode(640, 480, 32, 0), Result::Ok);
    std::shared_ptr<Surface> primary;
    EXPECT_EQ(device->CreatePrimary(2, primary), Result::Refused);
    // One back buffer plus the front buffer at 640x480x4 bytes each needs 2,457,600 bytes, so a
    // budget one byte short fails and the exact amount succeeds.
    back.settings.videoMemoryBytes = 640 * 480 * 4 * 2 - 1;
    EXPECT_EQ(device->CreatePrimary(1, primary), Result::OutOfVideoMemory);
    back.settings.videoMemoryBytes = 640 * 480 * 4 * 2;
    ASSERT_EQ(device->CreatePrimary(1, primary), Result::Ok);
    std::uint64_t total = 0;
    // free starts at 1 so the check shows GetAvailableVidMem actually wrote 0.
    std::uint64_t free = 1;
    device->GetAvailableVidMem(total, free);
    EXPECT_EQ(free, 0u);
    // Dropping the only reference destroys the chain.
    primary.reset();
    device->GetAvailableVidMem(total, free);
    EXPECT_EQ(free, total) << "a destroyed chain gives its memory back";
}

TEST_F(VideoDevice, OffScreenSurfacesTakeTheDisplayLayoutAndTheBudget)
{
    ASSERT_EQ(device->SetCooperativeLevel(window.get(), false), Result::Ok);
    // The budget fits exactly one 100x100 32-bit surface (40,000 bytes), so even a 1x1
    // video-memory surface after it runs out.
    back.settings.videoMemoryBytes = 100 * 100 * 4;
    std::shared_ptr<Surface> a;
    std::shared_ptr<Surface> b;
    ASSERT_EQ(device->CreateOffScreen(100, 100, nullptr, true, a), Result::Ok);
    EXPECT_EQ(device->CreateOffScreen(1, 1, nullptr, true, b), Result::OutOfVideoMemory);
    EXPECT_EQ(device->CreateOffScreen(100, 100, nullptr, false, b), Result::Ok) << "system memory is not budgeted";
    SurfaceDesc desc;
    b->GetDesc(desc);
    // With no layout given, the surface takes the desktop layout, which the back end's settings
    // leave at X888 in this test.
    EXPECT_EQ(desc.layout, kLayoutX888);
    EXPECT_FALSE(desc.videoMemory);
    // Zero width, width 65536 and the unusual layout below are each rejected as InvalidFormat.
    EXPECT_EQ(device->CreateOffScreen(0, 10, nullptr, false, b), Result::InvalidFormat);
    EXPECT_EQ(device->CreateOffScreen(1 << 16, 10, nullptr, false, b), Result::InvalidFormat);
    const PixelLayout odd{15, 1, 2, 4, 0};
    EXPECT_EQ(device->CreateOffScreen(10, 10, &odd, false, b), Result::InvalidFormat);
}

TEST_F(VideoSurface, LockGivesPaddedRowsOnceAtATime)
{
    const PixelLayout layout = kLayout888;
    std::shared_ptr<Surface> s;
    ASSERT_EQ(device->CreateOffScreen(5, 3, &layout, false, s), Result::Ok);
    LockedView view;
    ASSERT_EQ(s->Lock(view), Result::Ok);
    // Five 3-byte pixels need 15 bytes, so the pitch comes out as 16.
    EXPECT_EQ(view.pitch, 16) << "rows padded to 16 bytes";
    LockedView again;
    EXPECT_EQ(s->Lock(again), Result::Busy);
    EXPECT_EQ(s->Unlock(), Result::Ok);
    // A second Unlock reports NotLocked instead of succeeding again.
    EXPECT_EQ(s->Unlock(), Result::NotLocked);
}

TEST_F(VideoSurface, BltCopiesFillsAndKeys)
{
    ASSERT_EQ(device->SetCooperativeLevel(window.get(), false), Result::Ok);
    auto src = OffScreen(8, 8);
    auto dst = OffScreen(8, 8);
    Fill(*src, {0, 0, 8, 8}, 0x112233);
    // The source is 0x112233 everywhere except a green square covering pixels 2 and 3 in both
    // directions.
    Fill(*src, {2, 2, 4, 4}, 0x00FF00);
    Fill(*dst, {0, 0, 8, 8}, 0x999999);

    const Rect from{0, 0, 6, 6};
    const Rect to{1, 1, 7, 7};
    // A source-keyed blit without a key on the source fails with NoColorKey.
    EXPECT_EQ(dst->Blt(&to, src.get(), &from, kBltKeySrc), Result::NoColorKey);
    // Low and high bound are equal, so only exact green is keyed out.
    src->SetColorKey(0x00FF00, 0x00FF00);
    // The rectangles shift by one, so dst(x,y) takes src(x-1,y-1). At 3,3 and 4,4 the source is
    // green and skipped; at 5,5 it reads src 4,4, which is outside the green square.
    ASSERT_EQ(dst->Blt(&to, src.get(), &from, kBltKeySrc | kBltAsync), Result::Ok);
    EXPECT_EQ(PixelOf(*dst, 0, 0), 0x999999u);
    EXPECT_EQ(PixelOf(*dst, 1, 1), 0x112233u);
    EXPECT_EQ(PixelOf(*dst, 3, 3), 0x999999u) << "keyed pixel not copied";
    EXPECT_EQ(PixelOf(*dst, 4, 4), 0x999999u);
    EXPECT_EQ(PixelOf(*dst, 5, 5), 0x112233u);

    ASSERT_EQ(dst->Blt(&to, src.get(), &from, 0), Result::Ok);
    EXPECT_EQ(PixelOf(*dst, 3, 3), 0x00FF00u) << "unkeyed blit copies everything";

    const Rect tooBig{0, 0, 9, 8};
    // Nine columns exceed the 8-wide surfaces on both sides.
    EXPECT_EQ(dst->Blt(&tooBig, src.get(), &tooBig, 0), Result::InvalidRect);
    const Rect sized{0, 0, 4, 4};
    // The destination is 4x4 and the source 6x6; blits must keep their size.
    EXPECT_EQ(dst->Blt(&sized, src.get(), &from, 0), Result::InvalidRect) << "no stretching";
    // A 6x6 copy placed at 5,5 would end at 11, beyond the 8-pixel surface.
    EXPECT_EQ(dst->BltFast(5, 5, *src, from), Result::InvalidRect);
    ASSERT_EQ(dst->BltFast(2, 2, *src, from), Result::Ok);
    EXPECT_EQ(PixelOf(*dst, 2, 2), 0x112233u);

    const PixelLayout other = kLayout565;
    std::shared_ptr<Surface> s16;
    ASSERT_EQ(device->CreateOffScreen(8, 8, &other, false, s16), Result::Ok);
    // Null rectangles mean whole surfaces, but a 565 source cannot be copied into the 32-bit
    // destination.
    EXPECT_EQ(dst->Blt(nullptr, s16.get(), nullptr, 0), Result::InvalidFormat);
}

TEST_F(VideoSurface, KeyRangeAndOverlappingCopiesWithinOneSurface)
{
    ASSERT_EQ(device->SetCooperativeLevel(window.get(), false), Result::Ok);
    auto s = OffScreen(16, 4);
    for (int x = 0; x < 16; ++x)
        Fill(*s, {x, 0, x + 1, 4}, static_cast<std::uint32_t>(x));
    const Rect from{0, 0, 12, 4};
    // The source columns 0-11 overlap the destination columns 4-15. Only a copy that reads each
    // column before overwriting it leaves column x holding x-4.
    ASSERT_EQ(s->BltFast(4, 0, *s, from), Result::Ok);
    for (int x = 4; x < 16; ++x)
        EXPECT_EQ(PixelOf(*s, x, 2), static_cast<std::uint32_t>(x - 4)) << x;

    auto d = OffScreen(16, 1);
    // The key covers the range 2 to 5 inclusive.
    s->SetColorKey(2, 5);
    const Rect row{0, 0, 16, 1};
    Fill(*d, row, 0xEE);
    ASSERT_EQ(d->Blt(&row, s.get(), &row, kBltKeySrc), Result::Ok);
    for (int x = 0; x < 16; ++x) {
        // After the shift, columns 0-3 still hold 0-3 and later columns hold x-4. Values inside
        // the key range are skipped and keep the 0xEE fill.
        const std::uint32_t v = x < 4 ? static_cast<std::uint32_t>(x) : static_cast<std::uint32_t>(x - 4);
        EXPECT_EQ(PixelOf(*d, x, 0), v >= 2 && v <= 5 ? 0xEEu : v) << x;
    }
}

// A copy within one surface moved up or down by fewer rows than it has reads every row before it
// is overwritten, for short rows and long ones.
TEST_F(VideoSurface, VerticallyOverlappingCopiesWithinOneSurface)
{
    ASSERT_EQ(device->SetCooperativeLevel(window.get(), false), Result::Ok);
    struct Case {
        int width, dy;
    };
    // The cases cover narrow and wide rows, moved down (positive dy) and up (negative dy).
    for (const Case c : {Case{40, 3}, Case{40, -3}, Case{300, 1}, Case{300, -7}}) {
        constexpr int kHeight = 50;
        auto s = OffScreen(c.width, kHeight);
        LockedView view;
        ASSERT_EQ(s->Lock(view), Result::Ok);
        std::vector<std::uint32_t> before(static_cast<std::size_t>(c.width) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < c.width; ++x) {
                // The row goes in the high 16 bits and the column in the low ones, giving every
                // pixel a distinct value.
                before[static_cast<std::size_t>(y) * c.width + x] = static_cast<std::uint32_t>(y << 16 | x);
                // Four bytes per pixel match the default 32-bit display layout of these off-screen
                // surfaces.
                std::memcpy(view.bits + y * view.pitch + x * 4, &before[static_cast<std::size_t>(y) * c.width + x], 4);
            }
        s->Unlock();
        const int from = c.dy > 0 ? 0 : -c.dy;
        // For dy 3, rows 0-46 move to 3-49. For dy -7, rows 7-49 move to 0-42.
        const Rect rows{0, from, c.width, from + kHeight - (c.dy > 0 ? c.dy : -c.dy)};
        ASSERT_EQ(s->BltFast(0, from + c.dy, *s, rows), Result::Ok);
        ASSERT_EQ(s->Lock(view), Result::Ok);
        for (int y = 0; y < kHeight; ++y) {
            // Rows that received the copy must hold their source row y-dy; the rows outside it
            // keep their own contents.
            const int sourceRow = y - c.dy >= rows.top && y - c.dy < rows.bottom ? y - c.dy : y;
            ASSERT_EQ(std::memcmp(view.bits + y * view.pitch, &before[static_cast<std::size_t>(sourceRow) * c.width],
                                  static_cast<std::size_t>(c.width) * 4),
                      0)
                << c.width << " wide, moved " << c.dy << ", row " << y;
        }
        s->Unlock();
    }
}

TEST_F(VideoSurface, ClipListTrimsBlitsAndFills)
{
    ASSERT_EQ(device->SetCooperativeLevel(window.get(), false), Result::Ok);
    auto s = OffScreen(10, 10);
    auto clipper = device->CreateClipper();
    const Rect clip[] = {{2, 2, 5, 5}, {6, 6, 20, 20}};
    clipper->SetClipList(clip);
    s->SetClipper(clipper);
    const Rect all{-5, -5, 15, 15};
    // With a clipper attached, the fill may extend past the surface. It is written only where the
    // clip rectangles and the surface overlap: 2,2 lies inside the first rectangle, 5,5 sits on
    // its exclusive edge, and 9,9 falls in the second rectangle trimmed to the surface.
    ASSERT_EQ(s->Blt(&all, nullptr, nullptr, kBltColorFill, 7), Result::Ok) << "a clipper allows rectangles outside";
    EXPECT_EQ(PixelOf(*s, 2, 2), 7u);
    EXPECT_EQ(PixelOf(*s, 5, 5), 0u);
    EXPECT_EQ(PixelOf(*s, 9, 9), 7u);
    EXPECT_EQ(PixelOf(*s, 1, 1), 0u);

    auto src = OffScreen(20, 20);
    for (int y = 0; y < 20; ++y)
        Fill(*src, {0, y, 20, y + 1}, static_cast<std::uint32_t>(y));
    const Rect from{0, 0, 20, 20};
    ASSERT_EQ(s->Blt(&all, src.get(), &from, 0), Result::Ok);
    // The destination rectangle starts at -5, so destination 3,3 maps to source 8,8, and trimming
    // the destination moves the source with it.
    EXPECT_EQ(PixelOf(*s, 3, 3), 8u) << "source follows the clipped destination";
}

TEST_F(VideoSurface, PaletteOnlyOnEightBitSurfaces)
{
    std::uint32_t entries[256] = {};
    auto palette = device->CreatePalette(entries);
    auto s = OffScreen(4, 4);
    // Palettes attach only to 8-bit surfaces; a 32-bit surface refuses with InvalidFormat.
    EXPECT_EQ(s->SetPalette(palette), Result::InvalidFormat);
    std::shared_ptr<Surface> s8;
    ASSERT_EQ(device->CreateOffScreen(4, 4, &kLayout8, false, s8), Result::Ok);
    EXPECT_EQ(s8->SetPalette(palette), Result::Ok);
    EXPECT_EQ(s8->GetPalette(), palette);
    EXPECT_EQ(DefaultPaletteColors()[19], 0xFFFFFFu);
}

TEST_F(VideoSurface, LossTakesTheScopeAndRestoreGivesNewMemory)
{
    auto primary = FullScreenPrimary(1);
    auto video = OffScreen(4, 4, true);
    auto system = OffScreen(4, 4, false);
    Fill(*video, {0, 0, 4, 4}, 0x123456);

    // Video-memory loss reaches the primary chain and video-memory off-screen surfaces, but not
    // system-memory ones.
    back.LoseSurfaces(LossScope::VideoMemory);
    EXPECT_EQ(primary->IsLost(), Result::SurfaceLost);
    EXPECT_EQ(video->IsLost(), Result::SurfaceLost);
    EXPECT_EQ(system->IsLost(), Result::Ok);
    LockedView view;
    EXPECT_EQ(video->Lock(view), Result::SurfaceLost);
    // Blitting from a lost source fails even into a surface that is not lost, and so does a flip
    // of a lost chain.
    EXPECT_EQ(system->Blt(nullptr, video.get(), nullptr, 0), Result::SurfaceLost);
    EXPECT_EQ(primary->Flip(kFlipWait), Result::SurfaceLost);

    back.settings.restoreFails = true;
    // While the back end refuses restoration the surface stays lost and reports WrongMode; the
    // later call retries.
    EXPECT_EQ(video->Restore(), Result::WrongMode);
    back.settings.restoreFails = false;
    ASSERT_EQ(video->Restore(), Result::Ok);
    // Restoration gives fresh memory filled with 0xA5A5A5A5, not the earlier 0x123456 fill.
    EXPECT_EQ(PixelOf(*video, 0, 0), 0xA5A5A5A5u) << "the old picture is gone";
    EXPECT_EQ(system->Restore(), Result::Ok) << "restoring a surface that is not lost does nothing";

    // Primary-scope loss leaves video-memory off-screen surfaces alone.
    back.LoseSurfaces(LossScope::Primary);
    EXPECT_EQ(video->IsLost(), Result::Ok);
    std::shared_ptr<Surface> backBuffer;
    ASSERT_EQ(primary->GetAttachedBackBuffer(backBuffer), Result::Ok);
    EXPECT_EQ(backBuffer->IsLost(), Result::SurfaceLost) << "the chain is lost as one";
    // Restoring the back buffer restores the whole chain, so the primary is no longer lost either.
    ASSERT_EQ(backBuffer->Restore(), Result::Ok);
    EXPECT_EQ(primary->IsLost(), Result::Ok);
    const auto shown = window->Front().Copy();
    EXPECT_EQ(shown.Pixel(10, 10), 0xA5A5A5A5u) << "the screen shows the restored memory";
}

TEST_F(VideoSurface, ReleasedDeviceLeavesFullScreenAndItsSurfacesDead)
{
    auto primary = FullScreenPrimary(0);
    auto s = OffScreen(4, 4, true);
    EXPECT_TRUE(window->FullScreen());
    // Destroying the device leaves full screen, marks its surfaces lost and makes Restore and
    // blits on them answer Released.
    device.reset();
    EXPECT_FALSE(window->FullScreen());
    EXPECT_EQ(s->IsLost(), Result::SurfaceLost);
    EXPECT_EQ(s->Restore(), Result::Released);
    EXPECT_EQ(primary->Blt(nullptr, s.get(), nullptr, 0), Result::Released);
}

TEST_F(VideoFlipChain, FlipShowsTheBackBufferAndRotatesTheMemory)
{
    // Two back buffers make three buffers in the chain.
    auto primary = FullScreenPrimary(2);
    std::shared_ptr<Surface> backBuffer;
    ASSERT_EQ(primary->GetAttachedBackBuffer(backBuffer), Result::Ok);
    SurfaceDesc desc;
    primary->GetDesc(desc);
    EXPECT_EQ(desc.backBufferCount, 2);
    EXPECT_EQ(primary->GetFlipStatus(), Result::Ok);
    // Only the primary heads the chain; the attached back buffer cannot report flip status or
    // flip.
    EXPECT_EQ(backBuffer->GetFlipStatus(), Result::NoFlipChain);
    EXPECT_EQ(backBuffer->Flip(0), Result::NoFlipChain);

    for (std::uint32_t frame = 1; frame <= 4; ++frame) {
        Fill(*backBuffer, {0, 0, 640, 480}, frame);
        // The screen still shows the previous frame (0 before the first) until Flip, and after it
        // both the window and the primary show the new frame.
        EXPECT_EQ(window->Front().Copy().Pixel(0, 0), frame - 1) << "not shown before the flip";
        ASSERT_EQ(primary->Flip(kFlipWait), Result::Ok);
        EXPECT_EQ(window->Front().Copy().Pixel(0, 0), frame);
        EXPECT_EQ(PixelOf(*primary, 5, 5), frame);
    }
    // With buffers X, Y, Z, each flip shows the back buffer and moves the other memories down the
    // chain. After frame 4 is shown, the back buffer is the memory drawn with frame 2 two flips
    // earlier.
    EXPECT_EQ(PixelOf(*backBuffer, 0, 0), 2u) << "three buffers: the back buffer now holds frame 2";

    LockedView view;
    ASSERT_EQ(backBuffer->Lock(view), Result::Ok);
    // Flip refuses with Busy while a buffer of the chain is locked.
    EXPECT_EQ(primary->Flip(0), Result::Busy);
    backBuffer->Unlock();
}

// Whatever is drawn into which buffer, the front buffer always equals the buffer on screen.
TEST_F(VideoFlipChain, FrontBufferFollowsTheShownBufferUnderRandomDrawing)
{
    auto primary = FullScreenPrimary(2);
    std::shared_ptr<Surface> backBuffer;
    ASSERT_EQ(primary->GetAttachedBackBuffer(backBuffer), Result::Ok);
    // The fixed seed makes the drawing sequence the same on every run.
    std::mt19937 random(7);
    for (int step = 0; step < 200; ++step) {
        const int x = static_cast<int>(random() % 600);
        const int y = static_cast<int>(random() % 440);
        const Rect r{x, y, x + 1 + static_cast<int>(random() % 40), y + 1 + static_cast<int>(random() % 40)};
        // One fill in four goes straight into the primary, the buffer currently on screen, instead
        // of the back buffer.
        Surface& target = random() % 4 == 0 ? *primary : *backBuffer;
        Fill(target, r, random());
        if (random() % 3 == 0) {
            ASSERT_EQ(primary->Flip(0), Result::Ok);
        }
    }
    LockedView view;
    // The window's copy is packed at 640 x 4 bytes per row, while the locked primary uses its own
    // pitch, so rows are compared one at a time.
    ASSERT_EQ(primary->Lock(view), Result::Ok);
    const auto shown = window->Front().Copy();
    for (int y = 0; y < 480; ++y)
        ASSERT_EQ(std::memcmp(shown.pixels.data() + y * 640 * 4, view.bits + y * view.pitch, 640 * 4), 0) << y;
    primary->Unlock();
}

// Copies of a changing picture into the shown buffer and the back buffer, some of them repeating
// what a buffer holds already, keep the front buffer equal to the buffer on screen.
TEST_F(VideoFlipChain, FrontBufferFollowsCopiesIntoEveryBuffer)
{
    auto primary = FullScreenPrimary(2);
    std::shared_ptr<Surface> backBuffer;
    ASSERT_EQ(primary->GetAttachedBackBuffer(backBuffer), Result::Ok);
    auto picture = OffScreen(640, 480);
    std::mt19937 random(9);
    // Locks the primary and compares it row by row with a copy of the window's picture, stopping
    // at the first differing row.
    const auto showsPrimary = [&] {
        LockedView view;
        EXPECT_EQ(primary->Lock(view), Result::Ok);
        const auto shown = window->Front().Copy();
        bool same = true;
        for (int y = 0; y < 480 && same; ++y)
            same = std::memcmp(shown.pixels.data() + y * 640 * 4, view.bits + y * view.pitch, 640 * 4) == 0;
        primary->Unlock();
        return same;
    };
    for (int step = 0; step < 120; ++step) {
        const int x = static_cast<int>(random() % 600);
        const int y = static_cast<int>(random() % 440);
        const Rect r{x, y, x + 1 + static_cast<int>(random() % 40), y + 1 + static_cast<int>(random() % 40)};
        // The picture changes on only a third of the steps, so many copies write what the target
        // already holds.
        if (random() % 3 == 0)
            Fill(*picture, r, random() % 4);
        const Rect whole{0, 0, 640, 480};
        Surface& target = random() % 2 == 0 ? *primary : *backBuffer;
        // Half the copies move one rectangle with BltFast; the rest copy the whole picture with an
        // asynchronous Blt.
        if (random() % 2 == 0) {
            ASSERT_EQ(target.BltFast(r.left, r.top, *picture, r), Result::Ok);
        } else {
            ASSERT_EQ(target.Blt(&whole, picture.get(), &whole, kBltAsync), Result::Ok);
        }
        if (random() % 3 == 0) {
            ASSERT_EQ(primary->Flip(0), Result::Ok);
        }
        ASSERT_TRUE(showsPrimary()) << "step " << step;
    }
}

TEST_F(VideoFlipChain, WindowPrimaryShowsTheClientAreaThroughAWindowClipper)
{
    ASSERT_EQ(device->SetCooperativeLevel(window.get(), false), Result::Ok);
    std::shared_ptr<Surface> primary;
    ASSERT_EQ(device->CreatePrimary(0, primary), Result::Ok);
    auto clipper = device->CreateClipper();
    // A clipper tied to the window limits blits into the desktop-wide primary to the window's
    // client area.
    clipper->SetWindow(window.get());
    primary->SetClipper(clipper);
    auto picture = OffScreen(640, 480);
    Fill(*picture, {0, 0, 640, 480}, 0x0000FF);
    Fill(*picture, {0, 0, 1, 1}, 0xFF0000);
    const Rect screen{0, 0, 640, 480};
    // The client area sits at 64,48 on the desktop, so the picture's corner 0,0 lands on the
    // window's 0,0.
    const Rect moved = screen.Offset(64, 48);
    ASSERT_EQ(primary->Blt(&moved, picture.get(), &screen, kBltAsync), Result::Ok);
    const Rect outside{0, 0, 10, 10};
    ASSERT_EQ(primary->Blt(&outside, nullptr, nullptr, kBltColorFill, 0x00FF00), Result::Ok);
    // The fill lies entirely outside the window, so the primary keeps 0 there.
    EXPECT_EQ(PixelOf(*primary, 5, 5), 0u) << "outside the window nothing is written";
    const auto shown = window->Front().Copy();
    EXPECT_EQ(shown.Rgb(0, 0), 0xFF0000u);
    EXPECT_EQ(shown.Rgb(639, 479), 0x0000FFu);
}

TEST_F(VideoFlipChain, HeadlessLogNamesTheBufferEachCopyReached)
{
    auto primary = FullScreenPrimary(1);
    std::shared_ptr<Surface> backBuffer;
    ASSERT_EQ(primary->GetAttachedBackBuffer(backBuffer), Result::Ok);
    auto src = OffScreen(640, 480);
    // Clearing the log first leaves only the two copies and the flip below as entries.
    back.ClearLog();
    const Rect r{10, 20, 30, 40};
    backBuffer->BltFast(10, 20, *src, r);
    primary->Flip(0);
    backBuffer->BltFast(10, 20, *src, r);
    ASSERT_EQ(back.Log().size(), 3u);
    EXPECT_EQ(back.Log()[0].kind, LogEntry::BltFast);
    EXPECT_EQ(back.Log()[0].buffer, 1);
    EXPECT_EQ(back.Log()[0].dst, r);
    EXPECT_EQ(back.Log()[0].source, src->Id());
    EXPECT_EQ(back.Log()[1].kind, LogEntry::Flip);
    // With one back buffer the two memories swap. The first copy reaches buffer 1, the flip shows
    // buffer 1, and the second copy then reaches buffer 0.
    EXPECT_EQ(back.Log()[1].buffer, 1) << "buffer 1 is now shown";
    EXPECT_EQ(back.Log()[2].buffer, 0);
}

TEST_F(VideoFlipChain, HeadlessWindowWritesItsPictureAsPng)
{
    auto primary = FullScreenPrimary(0);
    Fill(*primary, {0, 0, 640, 480}, 0x336699);
    const TestSupport::TempFolder folder;
    const auto path = folder.Path() / "front.png";
    ASSERT_TRUE(window->WritePng(path));
    std::ifstream file(path, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    // The file must begin with the standard 8-byte PNG signature.
    EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8), 0);
    // Writing into a folder that does not exist returns false instead of throwing.
    EXPECT_FALSE(window->WritePng("/nonexistent-folder/x.png"));
}

} // namespace
