#include "base/util/TXeTimer.h"
#include "platform/audio/headless/ManualAudio.h"
#include "platform/classes/Stream.h"
#include "platform/host/VirtualKeys.h"
#include "platform/host/WindowEvent.h"
#include "platform/input/SongInput.h"
#include "platform/timer/headless/ManualTimer.h"
#include "tests/shell/FormTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "support/Eventually.h"
#include "support/HeldClipboard.h"
#include "shell/form/SnapshotWriter.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>

namespace {

using namespace ShellTest;
using host::WindowEvent;

// A picture as 0x00RRGGBB values.
struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const Rgb&) const = default;
};

std::optional<Rgb> DecodePng(const std::vector<std::uint8_t>& bytes)
{
    TMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int>(bytes.size()));
    stream.Seek(0, soBeginning);
    TXeRGBBits bits(nullptr);
    bits.SetBitDepth(bd24);
    if (!bits.DrawPngStream(&stream, 0, 0))
        return std::nullopt;
    Rgb rgb{bits.Width(), bits.Height(), {}};
    for (int y = 0; y < bits.Height(); ++y)
        for (int x = 0; x < bits.Width(); ++x) {
            const std::uint8_t* p = bits.Bits() + y * bits.Pitch() + x * 3;
            rgb.pixels.push_back(std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
        }
    return rgb;
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The form shown in a window with pictures of our own and a logic thread that runs no frames.
class TGameFormSnapshotTest : public FormFixture {
protected:
    TGameFormSnapshotTest()
    {
        audio::SetDefaultBackEnd(audioBack);
        timer::SetDefaultBackEnd(timerBack);
        const auto data = folder.Path() / "Game_Pak";
        std::filesystem::create_directories(data);
        const auto write = [&](const char* name, const shelltest::Bytes& bytes) {
            std::ofstream(data / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                static_cast<std::streamsize>(bytes.size()));
        };
        write("Cursor.png", shelltest::PngOfPattern(256, 32, true));
        write("Cap_Logo.png", shelltest::PngOfPattern(40, 16, true));
        write("Cap_Copy.png", shelltest::PngOfPattern(60, 12, true));
        CapEnable = 1;
    }
    ~TGameFormSnapshotTest() override
    {
        clipboard.Release(); // the form writes the snapshots it still holds as it goes
        form.reset();
        CapEnable = 0;
        timer::SetDefaultBackEnd(nullptr);
        audio::SetDefaultBackEnd(nullptr);
    }

    // Shown on the fixture's services, or on those given.
    void Show(std::optional<FormServices> services = std::nullopt)
    {
        if (services) {
            form = std::make_unique<TGameForm>(nullptr, "Script", "Game", *services, window.get());
            form->FormCreate();
        } else {
            Make();
        }
        form->SetLogicThreadFactory([](TGameForm& f) { return std::make_unique<IdleThread>(f); });
        form->FormShow();
        ASSERT_TRUE(form->Running());
        // Coloured boxes in the picture, and the cursor at a known place, then a full redraw.
        TXeRGBBits* work = form->Pictures().workSurface;
        ASSERT_NE(work, nullptr);
        work->BoxFill(0, 0, 639, 479, 0x203040);
        work->BoxFill(100, 80, 299, 199, 0xF08010);
        work->BoxFill(600, 440, 639, 479, 0x10E0C0);
        mouse = {150, 120};
        form->Redraw();
    }

    Rgb Front() const
    {
        const auto picture = window->Front().Copy();
        Rgb rgb{picture.width, picture.height, {}};
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                rgb.pixels.push_back(picture.Rgb(x, y));
        return rgb;
    }

    std::filesystem::path Snap(int n) const
    {
        char name[16];
        std::snprintf(name, sizeof name, "Snap%03d.png", n);
        return folder.Path() / name;
    }

    // Every snapshot taken so far put in place.
    void WaitForSnapshots() const { ASSERT_TRUE(form->Snapshots().WaitIdle(kLimit)) << "the snapshots were not written"; }

    // Fills the work surface with a colour.
    void Paint(std::uint32_t colour) { form->Pictures().workSurface->BoxFill(0, 0, 639, 479, colour); }

    void PressPrintScreen()
    {
        WindowEvent e;
        e.kind = WindowEvent::Kind::KeyDown;
        e.key = VK_SNAPSHOT;
        EXPECT_TRUE(form->HandleHotKey(e));
    }

    // Presses Print Screen once for each colour, painted before the press, with the clipboard held
    // from the first hand-off on; true when every press returned while the first picture was still
    // with the clipboard tool.
    bool PressWhileTheToolIsBusy(const std::vector<std::uint32_t>& colours)
    {
        clipboard.Hold();
        return clipboard.Returns([&] {
            for (const std::uint32_t colour : colours) {
                Paint(colour);
                PressPrintScreen();
            }
        }, kLimit) && clipboard.WaitForHandOffs(1, kLimit) && clipboard.Pictures().empty();
    }

    static constexpr std::chrono::seconds kLimit{10}; // only bounds a hang
    std::shared_ptr<audio::ManualAudio> audioBack = std::make_shared<audio::ManualAudio>();
    std::shared_ptr<timer::ManualTimer> timerBack = std::make_shared<timer::ManualTimer>();
    TestSupport::HeldClipboard clipboard;
};

TEST_F(TGameFormSnapshotTest, TheFileHoldsTheShownPicture)
{
    Show();
    const Rgb shown = Front(); // the redraw presented the cursor too
    form->TakeSnapshot(true);
    WaitForSnapshots();
    const auto withCursor = DecodePng(ReadFile(Snap(0)));
    ASSERT_TRUE(withCursor);
    EXPECT_EQ(withCursor->width, 640);
    EXPECT_EQ(withCursor->height, 480);
    EXPECT_TRUE(*withCursor == shown) << "the snapshot with the cursor is what the screen shows";

    form->TakeSnapshot(false);
    WaitForSnapshots();
    const auto without = DecodePng(ReadFile(Snap(1)));
    ASSERT_TRUE(without);
    EXPECT_FALSE(*without == shown) << "the cursor is left out";
    EXPECT_EQ(without->pixels[120 * 640 + 150 + 8], 0xF08010u);
    EXPECT_EQ(without->pixels[470 * 640 + 630], 0x10E0C0u);

    // With the cursor hidden both keys give the same picture.
    form->SetCursorKind(-1);
    form->TakeSnapshot(true);
    WaitForSnapshots();
    EXPECT_EQ(ReadFile(Snap(2)), ReadFile(Snap(1)));
    EXPECT_TRUE(clipboard.Pictures().empty());
}

TEST_F(TGameFormSnapshotTest, NumbersFillTheGapsAndStopAt999Files)
{
    Show();
    std::ofstream(Snap(0)) << "x";
    std::ofstream(Snap(2)) << "x";
    form->TakeSnapshot(false);
    WaitForSnapshots();
    EXPECT_TRUE(DecodePng(ReadFile(Snap(1)))) << "the first free number";
    form->TakeSnapshot(false);
    WaitForSnapshots();
    EXPECT_TRUE(DecodePng(ReadFile(Snap(3))));
    for (int n = 4; n < 999; ++n)
        std::ofstream(Snap(n)) << "x";
    CapEnable = 0; // not even the clipboard gets one when every number is taken
    form->TakeSnapshot(false);
    WaitForSnapshots();
    EXPECT_TRUE(clipboard.Pictures().empty());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Snap999.png"));
}

TEST_F(TGameFormSnapshotTest, TheClipboardGetsThePictureWithTheOverlays)
{
    CapEnable = 0;
    Show();
    form->TakeSnapshot(false);
    WaitForSnapshots();
    ASSERT_EQ(clipboard.Pictures().size(), 1u);
    const auto picture = DecodePng(clipboard.Pictures()[0]);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(std::filesystem::exists(Snap(0)));
    // The overlays' left column is opaque: the logo at (8, 480 - 16), the notice at the lower right.
    EXPECT_EQ(picture->pixels[(480 - 16) * 640 + 8], shelltest::PatternColour(0, 0) & 0xFFFFFF);
    EXPECT_EQ(picture->pixels[(480 - 12) * 640 + 580], shelltest::PatternColour(0, 0) & 0xFFFFFF);
    EXPECT_EQ(picture->pixels[470 * 640 + 7], 0x203040u) << "beside the logo the picture stays";
}

// Without a clipboard tool (none installed, no desktop) the snapshot goes to the next free file,
// with the logo as the clipboard would have had it, and stderr says where.
TEST_F(TGameFormSnapshotTest, ASnapshotNoClipboardTakesGoesToAFile)
{
    CapEnable = 0;
    clipboard.SetTakes(false);
    Show();
    std::ofstream(Snap(0)) << "x";
    testing::internal::CaptureStderr();
    form->TakeSnapshot(false);
    WaitForSnapshots();
    const std::string told = testing::internal::GetCapturedStderr();
    const auto picture = DecodePng(ReadFile(Snap(1)));
    ASSERT_TRUE(picture) << "the next free number";
    EXPECT_EQ(picture->pixels[(480 - 16) * 640 + 8], shelltest::PatternColour(0, 0) & 0xFFFFFF);
    EXPECT_NE(told.find("Snap001.png"), std::string::npos) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
}

// A program folder that cannot be written gets no file, and stderr says so.
TEST_F(TGameFormSnapshotTest, AFolderThatCannotBeWrittenGetsNoFile)
{
    FormServices services = Services();
    services.programFolder = folder.GameName() + "missing\\";
    form = std::make_unique<TGameForm>(nullptr, "Script", "Game", services, window.get());
    form->FormCreate();
    testing::internal::CaptureStderr();
    form->TakeSnapshot(false);
    WaitForSnapshots();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
    EXPECT_NE(told.find("Snap000.png\" could not be written"), std::string::npos) << told;
}

TEST_F(TGameFormSnapshotTest, HotKeys)
{
    Show();
    struct Case {
        const char* name;
        WindowEvent::Kind kind;
        std::uint16_t key;
        TShiftState shift;
        bool consumed;
        int files;
    } cases[] = {
        {"Print Screen", WindowEvent::Kind::KeyDown, VK_SNAPSHOT, 0, true, 1},
        {"Alt+Print Screen", WindowEvent::Kind::KeyDown, VK_SNAPSHOT, ssAlt, true, 1},
        {"its release", WindowEvent::Kind::KeyUp, VK_SNAPSHOT, 0, true, 0},
        {"Shift+Print Screen", WindowEvent::Kind::KeyDown, VK_SNAPSHOT, ssShift, false, 0},
        {"Ctrl+Alt+Print Screen", WindowEvent::Kind::KeyDown, VK_SNAPSHOT, ssCtrl | ssAlt, false, 0},
        {"Enter", WindowEvent::Kind::KeyDown, VK_RETURN, 0, false, 0},
        {"a letter", WindowEvent::Kind::KeyDown, 'A', ssAlt, false, 0},
        {"a click", WindowEvent::Kind::MouseDown, 0, ssAlt, false, 0},
    };
    int files = 0;
    for (const Case& c : cases) {
        WindowEvent e;
        e.kind = c.kind;
        e.key = c.key;
        e.shift = c.shift;
        EXPECT_EQ(form->HandleHotKey(e), c.consumed) << c.name;
        WaitForSnapshots();
        files += c.files;
        EXPECT_EQ(std::filesystem::exists(Snap(files)), false) << c.name;
        EXPECT_EQ(files == 0 || std::filesystem::exists(Snap(files - 1)), true) << c.name;
    }

    WindowEvent altEnter;
    altEnter.kind = WindowEvent::Kind::KeyDown;
    altEnter.key = VK_RETURN;
    altEnter.shift = ssAlt;
    ASSERT_TRUE(form->HandleHotKey(altEnter));
    EXPECT_EQ(WindowMode, 0);
    EXPECT_TRUE(form->Display()->FullScreen());
    ASSERT_TRUE(form->HandleHotKey(altEnter));
    EXPECT_EQ(WindowMode, 1);
    form->SetRunning(false);
    EXPECT_TRUE(form->HandleHotKey(altEnter)) << "consumed before the form runs";
    EXPECT_EQ(WindowMode, 1) << "but nothing switches";
}

TEST_F(TGameFormSnapshotTest, PrintScreenIsLeftToTheSongKeyboardWhileItIsAcquired)
{
    Show();
    input::SongInput& song = input::ProcessSongInput();
    ASSERT_TRUE(song.AcquireKeyboard());
    for (const TShiftState shift : {TShiftState{0}, TShiftState{ssAlt}}) {
        WindowEvent e;
        e.kind = WindowEvent::Kind::KeyDown;
        e.key = VK_SNAPSHOT;
        e.shift = shift;
        EXPECT_TRUE(form->HandleHotKey(e)) << "consumed, not passed on as a key";
    }
    WaitForSnapshots();
    EXPECT_FALSE(std::filesystem::exists(Snap(0))) << "the song screen takes these";
    song.UnacquireKeyboard();
    WindowEvent e;
    e.kind = WindowEvent::Kind::KeyDown;
    e.key = VK_SNAPSHOT;
    EXPECT_TRUE(form->HandleHotKey(e));
    WaitForSnapshots();
    EXPECT_TRUE(std::filesystem::exists(Snap(0)));
    EXPECT_FALSE(std::filesystem::exists(Snap(1)));
}

// A snapshot is copied at the press and written later: presses made while the clipboard tool still
// reads the first picture return at once, and the tool gets the pictures in the order of the presses.
TEST_F(TGameFormSnapshotTest, PressesWhileTheClipboardToolIsBusyReachItInOrder)
{
    CapEnable = 0;
    Show();
    const std::vector<std::uint32_t> colours{0x112233, 0x445566, 0x778899, 0xAABBCC};
    ASSERT_TRUE(PressWhileTheToolIsBusy(colours)) << "a press waited for the clipboard tool";
    clipboard.Release();
    WaitForSnapshots();
    const auto pictures = clipboard.Pictures();
    ASSERT_EQ(pictures.size(), colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const auto picture = DecodePng(pictures[i]);
        ASSERT_TRUE(picture) << i;
        EXPECT_EQ(picture->width, 640);
        EXPECT_EQ(picture->height, 480);
        EXPECT_EQ(picture->pixels[240 * 640 + 320], colours[i]) << "picture " << i;
    }
    EXPECT_FALSE(std::filesystem::exists(Snap(0)));
}

// Pictures no clipboard tool takes go to files: the numbers follow the presses, however many
// pictures wait behind a slow tool, and skip a number already taken.
TEST_F(TGameFormSnapshotTest, PressesWhileNoClipboardToolTakesThemGetTheNextNumbersInOrder)
{
    CapEnable = 0;
    clipboard.SetTakes(false);
    Show();
    std::ofstream(Snap(1)) << "x";
    const std::vector<std::uint32_t> colours{0x112233, 0x445566, 0x778899};
    testing::internal::CaptureStderr();
    const bool returned = PressWhileTheToolIsBusy(colours);
    const bool nothingYet = !std::filesystem::exists(Snap(0));
    clipboard.Release();
    form->Snapshots().WaitIdle(kLimit);
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(returned) << "a press waited for the clipboard tool";
    EXPECT_TRUE(nothingYet) << "the first picture is still with the tool";
    const int numbers[] = {0, 2, 3};
    std::size_t line = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const auto picture = DecodePng(ReadFile(Snap(numbers[i])));
        ASSERT_TRUE(picture) << "Snap00" << numbers[i] << ".png";
        EXPECT_EQ(picture->pixels[240 * 640 + 320], colours[i]) << "Snap00" << numbers[i] << ".png";
        const std::size_t end = told.find('\n', line);
        EXPECT_NE(told.substr(line, end - line).find("Snap00" + std::to_string(numbers[i]) + ".png"),
                  std::string::npos)
            << told;
        line = end + 1;
    }
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 3) << told;
    EXPECT_FALSE(std::filesystem::exists(Snap(4)));
}

// The form is destroyed while snapshots wait: the clipboard tool lets the first go only once the
// form has begun to hide, so the others are still queued when the writer is told to finish. Each
// arrives whole under its number, and no temporary file is left.
TEST_F(TGameFormSnapshotTest, AFormDestroyedWithSnapshotsPendingWritesThemWhole)
{
    CapEnable = 0;
    clipboard.SetTakes(false);
    FormServices services = Services();
    services.postQuit = [this] { clipboard.Release(); };
    Show(services);
    const std::vector<std::uint32_t> colours{0x112233, 0x445566, 0x778899};
    ASSERT_TRUE(PressWhileTheToolIsBusy(colours)) << "a press waited for the clipboard tool";
    testing::internal::CaptureStderr();
    auto destroyed = std::async(std::launch::async, [this] { form.reset(); });
    const bool ended = destroyed.wait_for(kLimit) == std::future_status::ready;
    clipboard.Release(); // in case the form never hid
    destroyed.get();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended) << "the form's end did not finish";
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const auto picture = DecodePng(ReadFile(Snap(static_cast<int>(i))));
        ASSERT_TRUE(picture) << "Snap00" << i << ".png";
        EXPECT_EQ(picture->pixels[240 * 640 + 320], colours[i]) << "Snap00" << i << ".png";
    }
    std::vector<std::string> snapshots;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().filename().string().starts_with("Snap"))
            snapshots.push_back(entry.path().filename().string());
    std::ranges::sort(snapshots);
    EXPECT_EQ(snapshots, (std::vector<std::string>{"Snap000.png", "Snap001.png", "Snap002.png"}));
}

// The settings are written before the form waits for its snapshots: a clipboard tool that keeps
// a picture cannot keep them from being written.
TEST_F(TGameFormSnapshotTest, TheSettingsAreWrittenBeforeTheSnapshotsAreWaitedFor)
{
    CapEnable = 0;
    Show();
    clipboard.Hold();
    PressPrintScreen();
    ASSERT_TRUE(clipboard.WaitForHandOffs(1, kLimit));
    const std::filesystem::path settings = folder.Path() / "Tvqe.ini";
    std::filesystem::remove(settings);
    auto destroyed = std::async(std::launch::async, [this] { form.reset(); });
    const bool written = TestSupport::Eventually([&] { return std::filesystem::exists(settings); }, kLimit);
    clipboard.Release();
    destroyed.get();
    EXPECT_TRUE(written) << "the settings waited for the clipboard tool";
    const std::vector<std::uint8_t> text = ReadFile(settings);
    EXPECT_NE(std::string(text.begin(), text.end()).find("FPSMode=Full"), std::string::npos);
}

} // namespace
