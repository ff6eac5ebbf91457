/*
 * Runs TMainThread's fades on the test's own thread against a form in window mode, whose update
 * hook hands each frame the next pulse and calls Terminate after 500 frames, so a fade that never
 * ends fails instead of hanging. The tests check how many frames a fade waited, the form state
 * afterwards, a pixel of the shown front buffer, and the memory manager's record count before and
 * after. Mask fades are checked for loading and releasing their mask, and for falling back to the
 * plain cross-fade when the mask file is missing or truncated. MainThread points at the logic
 * object only between SetUp and TearDown, while the state lock is held.
 */
#include "shell/thread/TMainThread.h"

#include "base/memory/TMemMan.h"
#include "graphics/panels/TXeRGBPanel.h"
#include "shell/GameExceptions.h"
#include "shell/helpers/PictureLoading.h"
#include "shell/transition/FadeKinds.h"
#include "tests/shell/FormTestSupport.h"
#include "tests/shell/transition/TransitionTestSupport.h"

#include <fstream>

namespace {

using namespace ShellTest;

// A logic thread that is never started: its fades run on the test's thread.
class Logic : public TMainThread {
public:
    using TMainThread::TMainThread;
};

// A form in window mode whose frames each bring the next frame one pulse, with the stripes mask in
// its data folder.
class TMainThreadFadeTest : public FormFixture {
protected:
    void SetUp() override
    {
        // Masks are read from the Game_Pak folder under the form's data folder.
        const std::filesystem::path data = folder.Path() / "Game_Pak";
        std::filesystem::create_directories(data);
        // A 640x480 grey mask whose level rises with x and wraps every 256 columns.
        const transitiontest::Bytes mask =
            transitiontest::GreyBmp(640, 480, [](int x, int) { return static_cast<std::uint8_t>(x & 0xFF); });
        // kFadeMaskFiles is indexed from the first mask fade kind, so this names the file for kind
        // 22.
        std::ofstream(data / kFadeMaskFiles[22 - kFirstMaskFade], std::ios::binary)
            .write(reinterpret_cast<const char*>(mask.data()), static_cast<std::streamsize>(mask.size()));
        Make();
        ASSERT_NE(form->StateLock(), nullptr);
        EnableDisplay(false, true);
        form->SetState(fsRunning);
        form->Pictures().workSurface->BoxFill(0, 0, 639, 479, 0x336699);
        form->SetOnUpdate([this](int) {
            ++frames;
            // Spins until the pulse ticks, so each frame waits out one pulse.
            while (!form->Pulse().Tick(10)) {
            }
            if (frames > 500)
                logic->Terminate(); // a fade that never ends fails instead of hanging
        });
        // Taken before the logic object is made and released in TearDown, with MainThread cleared
        // first.
        form->StateLock()->Acquire(); // game code holds the state lock
        logic = std::make_unique<Logic>(*form);
        MainThread = logic.get();
    }

    void TearDown() override
    {
        MainThread = nullptr;
        form->StateLock()->Release();
    }

    std::size_t Listed() const { return MemMan->Records().size(); }

    // Reads the front buffer's 4-byte pixel at (x, y), packing its first three bytes low byte
    // first and ignoring the fourth.
    std::uint32_t Shown(int x, int y)
    {
        const auto front = window->Front().Copy();
        const std::uint8_t* p = &front.pixels[(static_cast<std::size_t>(y) * front.width + x) * 4];
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }

    std::unique_ptr<Logic> logic;
    int frames = 0;
};

TEST_F(TMainThreadFadeTest, ARefusedFadeWaitsNoFramesLeavesState1AndFreesItsPictures)
{
    const std::size_t before = Listed();
    TXeRGBBits* from = CreateScreenBits();
    TXeRGBBits* small = CreateScreenBits();
    small->Resize(320, 240);
    // A 320x240 picture does not match the 640x480 screen, so the fade is refused at once, without
    // a frame, and both pictures are still freed.
    logic->Fade(0, from, small);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(form->GetState(), fsRunning);
    EXPECT_EQ(Listed(), before) << "no leak per refused fade";
}

TEST_F(TMainThreadFadeTest, AFadeRunsToItsPictureAndKeepsTheResultSetBeforeIt)
{
    const std::size_t before = Listed();
    logic->SetResultValue(9);
    logic->FadeToWhite(1);
    // More than 16 frames waited, the white picture is shown, the result set before the fade
    // survives, and the fade speed reads 100 again.
    EXPECT_GT(frames, 16);
    EXPECT_EQ(form->GetState(), fsRunning);
    EXPECT_EQ(Shown(100, 100), 0xFFFFFFu);
    EXPECT_EQ(logic->ResultValue(), 9);
    EXPECT_EQ(logic->FadeSpeed(), 100);
    EXPECT_EQ(Listed(), before) << "the form deleted both pictures at the end";
    logic->FadeToBlack(30); // above 29: the plain cross-fade
    EXPECT_EQ(Shown(100, 100), 0u);
}

TEST_F(TMainThreadFadeTest, AMaskFadeLoadsItsMaskAndReleasesItAfterwards)
{
    const std::size_t before = Listed();
    logic->FadeToBlack(22);
    EXPECT_EQ(Shown(600, 400), 0u);
    EXPECT_FALSE(form->Transition().MaskEffect().Loaded());
    EXPECT_EQ(Listed(), before);
}

// A mask that is missing or does not decode costs only the wipe: the fade runs as the plain
// cross-fade to its picture, and the file is named on stderr.
TEST_F(TMainThreadFadeTest, AMaskThatCannotBeUsedRunsThePlainFadeAndIsNamed)
{
    const transitiontest::Bytes mask = transitiontest::GreyBmp(640, 480, [](int, int) { return std::uint8_t{7}; });
    std::ofstream(folder.Path() / "Game_Pak" / kFadeMaskFiles[18 - kFirstMaskFade], std::ios::binary)
        .write(reinterpret_cast<const char*>(mask.data()), static_cast<std::streamsize>(mask.size() / 2));
    struct Case {
        std::int8_t kind;
        const char* said;
    };
    const Case cases[] = {{17, "the transition mask \"FadeMask04_Circle.bmp\" is missing from \"Game_Pak\""},
                          {18, "the transition mask \"FadeMask05_CircleR.bmp\" in \"Game_Pak\" is damaged (not an "
                               "8-bit BMP picture it can read)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const std::size_t before = Listed();
        frames = 0;
        testing::internal::CaptureStderr();
        logic->FadeToWhite(c.kind);
        // Each unusable mask leads to one line on stderr, prefixed with "tvqe: ".
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("tvqe: ") + c.said + "\n");
        EXPECT_GT(frames, 0) << "the fade ran";
        EXPECT_EQ(Shown(600, 400), 0xFFFFFFu);
        EXPECT_EQ(form->GetState(), fsRunning);
        EXPECT_EQ(Listed(), before);
    }
}

} // namespace

namespace {

TEST_F(TMainThreadFadeTest, AFadeToAPanelShowsThePanelDrawnByItself)
{
    // The panel is drawn on its own, so the fade shows it without a root panel.
    TXeRGBPanel panel(nullptr); // not attached to the root panel
    panel.SetSizeX(640);
    panel.SetSizeY(480);
    ASSERT_TRUE(CreatePanelImage(&panel, 640, 480, mmNormal));
    panel.Image()->BoxFill(0, 0, 639, 479, panel.Image()->TXeRGBtoPixel(TXeRGB(0x224466)));
    ASSERT_TRUE(panel.Create());
    logic->FadeToPanel(1, &panel);
    EXPECT_EQ(Shown(10, 10), 0x224466u);
    EXPECT_EQ(form->GetState(), fsRunning);
    // The test made the panel's image, so it frees it too.
    FreePanelImage(&panel);
}

} // namespace
