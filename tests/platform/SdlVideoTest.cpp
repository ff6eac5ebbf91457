// The SDL2 video back end on SDL's dummy driver: presenting, scaling in full screen, and the
// drawing-thread hand-over; without a display, the display it tried and SDL's reason.
#include "platform/classes/CriticalSection.h"
#include "platform/system/LeakChecking.h"
#include "platform/video/VideoDevice.h"
#include "platform/video/sdl/SdlVideo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef XE_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace video;

class SdlVideoFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs without a display; the end-to-end test covers a real X server.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        back = std::make_unique<SdlVideo>();
        if (!back->Start())
            GTEST_SKIP() << "SDL video cannot start";
        window = back->CreateWindow("test", {640, 480});
        ASSERT_NE(window, nullptr);
        device = Device::Create(*back);
        ASSERT_NE(device, nullptr);
    }

    void TearDown() override
    {
        device.reset();
        window.reset();
        back.reset();
    }

    static void Fill(Surface& s, const Rect& r, std::uint32_t value)
    {
        ASSERT_EQ(s.Blt(&r, nullptr, nullptr, kBltColorFill, value), Result::Ok);
    }

    std::unique_ptr<SdlVideo> back;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<Device> device;
};

using SdlVideoWindow = SdlVideoFixture;

TEST_F(SdlVideoWindow, OffersTheSystemsModesAtEveryDepth)
{
    int count640 = 0;
    for (const DisplayModeDesc& mode : device->EnumDisplayModes())
        if (mode.width == 640 && mode.height == 480)
            ++count640;
    EXPECT_EQ(count640, 3) << "16, 24 and 32 bits";
    EXPECT_EQ(device->EnumDisplayModes().size(), 21u);
    EXPECT_TRUE(back->DesktopLayout().Valid());
}

TEST_F(SdlVideoWindow, WindowShowsWhatIsWrittenToThePrimary)
{
    ASSERT_EQ(device->SetCooperativeLevel(window.get(), false), Result::Ok);
    std::shared_ptr<Surface> primary;
    ASSERT_EQ(device->CreatePrimary(0, primary), Result::Ok);
    const PixelLayout desktop = back->DesktopLayout();
    const std::uint32_t red = desktop.red;
    const std::uint32_t blue = desktop.blue;
    Fill(*primary, {0, 0, 640, 480}, blue);
    Fill(*primary, {100, 50, 164, 114}, red);
    EXPECT_TRUE(window->Present());
    EXPECT_EQ(window->ShownPixel(0, 0), 0x0000FFu);
    EXPECT_EQ(window->ShownPixel(100, 50), 0xFF0000u);
    EXPECT_EQ(window->ShownPixel(163, 113), 0xFF0000u);
    EXPECT_EQ(window->ShownPixel(164, 114), 0x0000FFu);
    EXPECT_FALSE(window->Present()) << "nothing new to show";
}

// A thread that holds a critical section never reaches the window system: the picture waits for
// the next Present without one.
TEST_F(SdlVideoWindow, NothingIsPresentedWhileACriticalSectionIsHeld)
{
    ASSERT_EQ(device->SetCooperativeLevel(window.get(), false), Result::Ok);
    std::shared_ptr<Surface> primary;
    ASSERT_EQ(device->CreatePrimary(0, primary), Result::Ok);
    Fill(*primary, {0, 0, 640, 480}, back->DesktopLayout().red);
    TCriticalSection lock;
    {
        const std::lock_guard held(lock);
        EXPECT_FALSE(window->Present());
        EXPECT_EQ(window->ShownPixel(0, 0), 0u);
    }
    EXPECT_TRUE(window->Present());
    EXPECT_EQ(window->ShownPixel(0, 0), 0xFF0000u);
}

TEST_F(SdlVideoWindow, FullScreenScalesThePictureAndKeepsItsProportions)
{
    ASSERT_EQ(device->SetCooperativeLevel(window.get(), true), Result::Ok);
    ASSERT_EQ(device->SetDisplayMode(1280, 1024, 16, 0), Result::Ok);
    std::shared_ptr<Surface> primary;
    ASSERT_EQ(device->CreatePrimary(2, primary), Result::Ok);
    std::shared_ptr<Surface> backBuffer;
    ASSERT_EQ(primary->GetAttachedBackBuffer(backBuffer), Result::Ok);
    Fill(*backBuffer, {0, 0, 1280, 1024}, 0x07E0); // green in 565
    Fill(*backBuffer, {1270, 1014, 1280, 1024}, 0xF800);
    ASSERT_EQ(primary->Flip(kFlipWait), Result::Ok);
    window->Present();
    const Size shown = window->ShownSize();
    ASSERT_GT(shown.width, 0);
    // The 5:4 picture fits the height of the desktop, with black bars left and right when it is wider.
    const int pictureWidth = std::min(shown.width, shown.height * 1280 / 1024);
    const int bar = (shown.width - pictureWidth) / 2;
    if (bar > 0) {
        EXPECT_EQ(window->ShownPixel(bar - 1, shown.height / 2), 0u);
    }
    EXPECT_EQ(window->ShownPixel(bar, 0), 0x00FF00u);
    EXPECT_EQ(window->ShownPixel(bar + pictureWidth - 1, shown.height - 1), 0xFF0000u);

    device.reset();
    window->Present();
    EXPECT_FALSE(window->FullScreen()) << "releasing the device gives the window back";
    EXPECT_EQ(window->ShownSize().width, 640);
}

// The drawing thread only fills the front buffer and posts a wake-up; the UI thread presents.
TEST_F(SdlVideoWindow, DrawingThreadFlipsAndTheUiThreadPresents)
{
    std::atomic<bool> done{false};
    std::thread drawing([&] {
        device->SetCooperativeLevel(window.get(), true);
        device->SetDisplayMode(640, 480, 32, 0);
        std::shared_ptr<Surface> primary;
        std::shared_ptr<Surface> backBuffer;
        if (device->CreatePrimary(1, primary) == Result::Ok && primary->GetAttachedBackBuffer(backBuffer) == Result::Ok)
            for (std::uint32_t frame = 1; frame <= 20; ++frame) {
                const Rect all{0, 0, 640, 480};
                backBuffer->Blt(&all, nullptr, nullptr, kBltColorFill, frame * 10);
                primary->Flip(kFlipWait);
            }
        done = true;
    });
    const std::uint32_t last = 200;
    for (int turn = 0; turn < 500 && !(done && window->ShownPixel(window->ShownSize().width / 2, 10) == last); ++turn)
        window->ProcessEvents(10);
    drawing.join();
    window->ProcessEvents(0);
    EXPECT_TRUE(window->FullScreen());
    EXPECT_EQ(window->ShownPixel(window->ShownSize().width / 2, 10), last);
    EXPECT_GE(window->PresentedFrames(), 1u);
}

} // namespace

namespace {

// Sets or removes (null) environment variables while it lives; the values before come back when
// it goes.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> changes)
    {
        for (const auto& [name, value] : changes) {
            const char* before = std::getenv(name);
            saved_.emplace_back(name, before != nullptr ? std::optional<std::string>(before) : std::nullopt);
            Set(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_)
            Set(name.c_str(), value ? value->c_str() : nullptr);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void Set(const char* name, const char* value)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// While it lives, what the calling thread allocates is left out of the leak check: SDL's video
// drivers start libdbus, which keeps a block for the life of the process.
class LeaksOfThisThreadIgnored {
public:
#ifdef XE_LEAK_CHECKED
    LeaksOfThisThreadIgnored() { __lsan_disable(); }
    ~LeaksOfThisThreadIgnored() { __lsan_enable(); }
#else
    LeaksOfThisThreadIgnored() = default;
#endif
    LeaksOfThisThreadIgnored(const LeaksOfThisThreadIgnored&) = delete;
    LeaksOfThisThreadIgnored& operator=(const LeaksOfThisThreadIgnored&) = delete;
};

// An X display that no server serves on this machine.
std::string UnservedDisplay()
{
    int number = 900;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    return ":" + std::to_string(number);
}

} // namespace

// The displays the environment names, as the message about a window that could not be made says
// them.
TEST(SdlVideoDisplays, NamesTheDisplaysTheEnvironmentGives)
{
    const struct {
        const char* x11;
        const char* wayland;
        const char* named;
    } cases[] = {
        {":1", nullptr, "on the X display \":1\""},
        {nullptr, "wayland-0", "on the Wayland display \"wayland-0\""},
        {":0", "wayland-1", "on the Wayland display \"wayland-1\" or the X display \":0\""},
        {nullptr, nullptr, "without a display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"", "", "without a display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(video::SdlVideo::DisplaysNamed(c.x11, c.wayland), c.named);
}

// A display that does not open: the back end does not start and says which display it tried and
// SDL's reason, whether SDL_VIDEODRIVER asked for X11 or SDL fell back to a stand-in driver of its
// own (which says nothing of the display); a window asked for then says the same.
TEST(SdlVideoDisplays, ADisplayThatDoesNotOpenIsNamedWithSdlsReason)
{
    const std::string display = UnservedDisplay();
    [[maybe_unused]] const LeaksOfThisThreadIgnored dbus;
    for (const char* driver : {"x11", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(driver != nullptr ? driver : "SDL's choice");
        const ScopedEnvironment environment{{"SDL_VIDEODRIVER", driver}, {"DISPLAY", display.c_str()}, {"WAYLAND_DISPLAY", nullptr}};
        video::SdlVideo back;
        EXPECT_FALSE(back.Start());
        const std::string failure = "on the X display \"" + display + "\" (SDL: x11 not available)";
        EXPECT_EQ(back.Failure(), failure);
        EXPECT_EQ(back.CreateWindow("test", {640, 480}), nullptr);
        EXPECT_EQ(back.Failure(), failure);
    }
}
