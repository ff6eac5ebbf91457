// The stage: life cycle, backgrounds and characters as they reach the panels, stage changes with
// their transitions and second scene, clicks, and the incremental redraw.
#include "StageFixture.h"

#include "base/PackFixture.h"
#include "base/packs/TXePack.h"

#include "graphics/bitmaps/TXeAlpha.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "platform/classes/Format.h"
#include "scenario/stage/StageShake.h"
#include "scenario/stage/StageTransitions.h"
#include "scenario/stage/StageWeather.h"

#include <cstring>
#include <functional>
#include <random>

using namespace StageTest;

namespace {

const TXeRect kScreen = XeRect(0, 0, 640, 480);

// Adds to StageFixture a character whose mouth animates and a comparison of the whole stage
// picture with a fresh rendering of BGPanel.
class TStageUnitTest : public StageFixture {
protected:
    // A 120 x 300 sheet shading from transparent on the left to opaque on the right (alpha 2x, plus
    // one when odd), with a mouth (image 1) that talks between its two halves.
    void TalkingCharacter(int number, bool odd = false) const
    {
        // Red holds x and the low bytes hold y, so every pixel of the sheet differs from its
        // neighbours and any shifted pixel shows.
        WriteCharacter(Format("chr%03d.png", number),
                       Png(120, 300, [](int x, int y) { return static_cast<std::uint32_t>(x << 16 | y); },
                           [odd](int x, int) { return static_cast<std::uint8_t>(x * 2 + (odd ? 1 : 0)); }));
        // Entry 0 shows the whole of image 0; entry 2 at (40, 100) runs animation 1, which
        // switches between images 1 and 2 every 2 counts and loops, so the mouth changes as
        // updates pass.
        WriteCharacter(Format("chr%03d.ini", number),
                       Text("[BASE]\nWIDTH=120\nHEIGHT=300\n[IMG]\nID=0\nWIDTH=120\nHEIGHT=300\n"
                            "[IMG]\nID=1\nPOSX=10\nPOSY=10\nWIDTH=30\nHEIGHT=20\n[IMG]\nID=2\nPOSX=60\n"
                            "POSY=60\nWIDTH=30\nHEIGHT=25\n[ANIM]\nID=1\nANIMATION=<1,2><2,2><LOOP>\n"
                            "[ENTRY]\nID=0\nIMG_ID=0\n[ENTRY]\nID=2\nPOSX=40\nPOSY=100\nANIM_ID=1\n"));
    }

    // The first pixel where the stage picture differs from BGPanel's tree rendered whole, or "".
    std::string StageAgainstScene() const
    {
        TXeRGBBits& stage = *stage_->StagePanel()->Image();
        auto scene = RenderScene(stage_->BGPanel());
        // memcmp over each row's pitch finds a differing row cheaply; FirstDifference is called
        // only then, to name the pixel.
        for (int y = 0; y < 480; ++y)
            if (std::memcmp(stage.Bits() + y * stage.Pitch(), scene->Bits() + y * scene->Pitch(),
                            static_cast<std::size_t>(stage.Pitch())) != 0)
                return FirstDifference(stage, *scene, kScreen);
        return "";
    }
};

} // namespace

TEST_F(TStageUnitTest, InitializesEmpty)
{
    // Start brings the stage up in stIdle with no background shown (999), no suffix (255) and the
    // three slots empty (-1).
    Start();
    EXPECT_EQ(stage_->State(), TStageUnit::stIdle);
    EXPECT_FALSE(stage_->IsChanging());
    EXPECT_EQ(stage_->WeatherLevel(), 4);
    EXPECT_EQ(stage_->CurrentPicture(), 999);
    EXPECT_EQ(stage_->CurrentSuffix(), 255);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(stage_->CurChar(slot), -1);
    ASSERT_NE(stage_->StagePanel()->Image(), nullptr);
    EXPECT_EQ(stage_->StagePanel()->Image()->Width(), 640);
    // Finalize returns the stage to stNone and leaves no record in the registry, so nothing it
    // allocated is left.
    stage_->Finalize();
    EXPECT_EQ(stage_->State(), TStageUnit::stNone);
    EXPECT_TRUE(registry_.Records().empty());
}

// A snow picture that is missing or does not decode is named on stderr; the stage plays on, and a
// scene that would snow shows no snow.
TEST_F(TStageUnitTest, WithoutAUsableSnowPictureTheStagePlaysOnWithoutSnow)
{
    PlainBackground(5, 0x806040);
    // Half of a valid BMP, so it is there but cannot be decoded.
    Bytes half = Bmp24(44, 14, [](int, int) { return 0x404040u; });
    half.resize(half.size() / 2);
    const std::string data = "\"" + (folder_.Path() / "Data").string() + "\"";
    struct Case {
        bool missing;
        std::string said;
    };
    const Case cases[] = {{true, "tvqe: the picture \"Snow.bmp\" is missing from " + data + "\n"},
                          {false, "tvqe: the picture \"Snow.bmp\" in " + data + " is damaged (not a BMP picture it can read)\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        if (c.missing)
            RemoveData("Snow.bmp");
        else
            WriteData("Snow.bmp", half);
        // The snow picture is read by Start, so stderr is captured around it.
        testing::internal::CaptureStderr();
        Start();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        ASSERT_FALSE(HasFatalFailure()) << "the stage starts";
        // Mode 3 would snow here, as the background test below shows with weather 2.
        Show(5, -1, -1, -1, 3); // snow in this stage mode
        // With no snow picture, the kind falls back to none and neither weather panel shows.
        EXPECT_EQ(stage_->Background(0).WeatherKind, kWeatherNone);
        EXPECT_FALSE(stage_->WeatherPanel(false, false)->Visible());
        EXPECT_FALSE(stage_->WeatherPanel(true, false)->Visible());
        for (int update = 0; update < 10; ++update)
            stage_->Update(1, false);
        EXPECT_EQ(stage_->StagePanel()->Image()->PGet(320, 240), 0x806040u) << "no flake anywhere";
        stage_->Finalize();
        EXPECT_TRUE(registry_.Records().empty());
    }
}

TEST_F(TStageUnitTest, BuildsBackgroundsWithToneSeenBitsAndWeather)
{
    PlainBackground(5, 0x806040);
    PlainBackground(650, 0x102030);
    // The extra argument sets background 7 apart; request 1007 in mode 2 gets streaks while 1005
    // does not, so it gives 7 the alpha plane the streaks need.
    PlainBackground(7, 0x808080, 255);
    Start();
    struct Case {
        int request, mode;
        std::uint32_t colour; // at (10, 10) of the stage picture
        int weather;
    };
    // Modes 4 and 5 tone the picture by 1 and 2 and bring weather 3 and 4; 998 is white; 999 and
    // any larger number are black; 1000 and 2000 above a number pick its group.
    const Case cases[] = {
        {5, 0, 0x806040, 0},
        {5, 4, Toned(0x806040, 1), 3},
        {5, 5, Toned(0x806040, 2), 4},
        {998, 0, 0xFFFFFF, 0},
        {999, 3, 0x000000, 0},
        {997123, 3, 0x000000, 0},
        {650, 0, 0x102030, 0},
        {1005, 2, 0x806040, 0}, // group 1 without an alpha plane: no streaks
        {1007, 2, 0x808080, 5}, // ... with one: streaks through it
        {2005, 2, 0x806040, 6},
        {5, 3, 0x806040, 2},
        {1005, 3, 0x806040, 0},
        {77, 0, 0x000000, 0}, // nothing found
    };
    for (const Case& c : cases) {
        Show(c.request, -1, -1, -1, c.mode);
        EXPECT_EQ(stage_->State(), TStageUnit::stIdle);
        EXPECT_EQ(stage_->Background(0).WeatherKind, c.weather) << c.request << " mode " << c.mode;
        // The back panel shows for kinds 2 and 5 or more, the front for kinds 2 and 3, as in the
        // layer table of WeatherShowsBack and WeatherShowsFront.
        EXPECT_EQ(stage_->WeatherPanel(false, false)->Visible(), c.weather == 2 || c.weather >= 5) << c.request;
        EXPECT_EQ(stage_->WeatherPanel(true, false)->Visible(), c.weather == 2 || c.weather == 3) << c.request;
        // Weather drawn over (10, 10) would change the colour: look where no particle is.
        if (c.weather == 0 || c.weather == 4)
            EXPECT_EQ(stage_->StagePanel()->Image()->PGet(10, 10), c.colour) << c.request << " mode " << c.mode;
        else
            EXPECT_EQ(stage_->Background(0).Picture->PGet(10, 10), c.colour) << c.request << " mode " << c.mode;
    }
    // Showing 650 sets system bit 150, and bit 149 stays clear.
    EXPECT_TRUE(system_.GetSystemBit(150)) << "picture 650 was seen";
    EXPECT_FALSE(system_.GetSystemBit(149));
}

TEST_F(TStageUnitTest, UnchangedBackgroundOnlyTakesTheWeatherLevel)
{
    PlainBackground(5, 0x806040);
    Start();
    Show(5, -1, -1, -1, 3);
    TXeRGBBits* picture = stage_->Background(0).Picture;
    const auto particles = stage_->Background(0).X;
    stage_->SetWeatherLevel(1);
    // The same request again keeps the picture and the particles and takes only the new level.
    Show(5, -1, -1, -1, 3);
    EXPECT_EQ(stage_->Background(0).Picture, picture);
    EXPECT_EQ(stage_->Background(0).X, particles) << "the snow keeps falling where it was";
    EXPECT_EQ(stage_->Background(0).WeatherLevel, 1);
    // 5, -1 and 100 are ignored, leaving the level at 1.
    for (int ignored : {5, -1, 100}) {
        stage_->SetWeatherLevel(ignored);
        EXPECT_EQ(stage_->WeatherLevel(), 1) << ignored;
    }
}

TEST_F(TStageUnitTest, LoadsCharactersWithTheirDefinitionsPlaceholdersAndGaps)
{
    PlainBackground(5, 0x000000);
    PlainCharacter(1, 100, 300, 0x00FF00);
    PlainCharacter(2, 80, 200, 0x0000FF);
    // Character 2's definition gives a 60 x 50 base and an entry showing the 20 x 10 image 0 at x
    // 5.
    WriteCharacter("chr002.ini", Text("[BASE]\nWIDTH=60\nHEIGHT=50\n[IMG]\nID=0\nWIDTH=20\nHEIGHT=10\n"
                                      "[ENTRY]\nID=0\nPOSX=5\nIMG_ID=0\n"));
    PlainCharacter(3, 40, 40, 0xFF0000);
    // This definition has no [BASE], so the panel gets width 0 and draws nothing.
    WriteCharacter("chr003.ini", Text("[IMG]\nID=0\nWIDTH=40\nHEIGHT=40\n[ENTRY]\nID=0\nIMG_ID=0\n"));
    Start();
    Show(5, 1, 2, 3);
    TXeRGBPanel* left = stage_->CharPanel(0, 0);
    EXPECT_EQ(stage_->CurChar(0), 1);
    EXPECT_EQ(left->SizeX(), 100);
    EXPECT_EQ(left->SizeY(), 300);
    // The left slot centres on x 160 and every slot centres vertically: (480 - 300) / 2 = 90 for
    // the 300-high sheet, (480 - 50) / 2 = 215 for the 50-high base.
    EXPECT_EQ(left->OffsetX(), 160 - 50);
    EXPECT_EQ(left->OffsetY(), 90);
    EXPECT_TRUE(left->Visible());
    TXeRGBPanel* center = stage_->CharPanel(0, 1);
    EXPECT_EQ(center->SizeX(), 60) << "the definition's base size";
    EXPECT_EQ(center->OffsetX(), 320 - 30);
    EXPECT_EQ(center->OffsetY(), 215);
    TXeRGBBits* picture = stage_->StagePanel()->Image();
    EXPECT_EQ(picture->PGet(160, 240), 0x00FF00u);
    // The centre panel starts at 290, so the entry covers x 295 to 314 of row 215.
    EXPECT_EQ(picture->PGet(290 + 5, 215), 0x0000FFu) << "the entry at x 5";
    EXPECT_EQ(picture->PGet(290 + 4, 215), 0u);
    EXPECT_EQ(picture->PGet(290 + 25, 215), 0u) << "image 0 is 20 wide";
    EXPECT_EQ(stage_->CurChar(2), 3) << "a definition without [BASE] still occupies the slot";
    EXPECT_EQ(stage_->CharPanel(0, 2)->SizeX(), 0);
    EXPECT_EQ(picture->PGet(480, 240), 0u);

    // 999 takes a 16-wide placeholder, 4 has no sheet so its slot is emptied, and -1 clears the
    // right slot.
    Show(5, 999, 4, -1);
    EXPECT_EQ(stage_->CurChar(0), 999) << "the placeholder occupies the slot";
    EXPECT_EQ(left->SizeX(), 16);
    EXPECT_TRUE(left->Visible());
    EXPECT_EQ(picture->PGet(160, 240), 0u) << "and shows nothing";
    EXPECT_EQ(stage_->CurChar(1), -1) << "a missing sheet leaves the slot empty";
    EXPECT_FALSE(center->Visible());
    EXPECT_FALSE(stage_->CharPanel(0, 2)->Visible());
}

// A background or character pack cut in half is named, with what is wrong with it, when a picture
// it should hold is asked for: once per pack however many pictures are asked, when no folder
// stands in for it; with its folder in its place, each picture the folder lacks is named as
// missing from the folder, and the pack beside it as well.
TEST_F(TStageUnitTest, APackCutInHalfIsNamedForThePicturesItShouldHold)
{
    // Writes the pack cut in half; what is wrong with it, as the player is told.
    const auto cutInHalf = [&](const char* pack, const std::string& entry, const Bytes& bytes) {
        // A one-entry pack is built, cut to half its bytes and placed where the stage looks; a
        // probe load of the cut pack gives the fault text the player should see.
        PackFixture::ScratchFolder scratch;
        EXPECT_TRUE(PackFixture::BuildPack(scratch, scratch.Name("whole.pak"), {{entry, bytes}}, 0));
        Bytes whole = scratch.Read("whole.pak");
        whole.resize(whole.size() / 2);
        ScenarioTest::WriteBytes(folder_ / pack, whole);
        TXePack probe(nullptr);
        EXPECT_FALSE(probe.LoadPack((folder_.Name() + pack).c_str()));
        return "the pack \"" + std::string(pack) + "\" " + probe.LoadFault();
    };
    const std::string background = cutInHalf("EvBG.pak", "bg005.png", Png(8, 8, [](int, int) { return 0x806040u; }));
    const std::string sheet = cutInHalf("EvCG.pak", "chr001.png", Png(8, 8, [](int, int) { return 0x00FF00u; }));
    const std::string bg005 = "the background \"bg005 (.bmp, .jpg, .png or .lzh)\"";
    const std::string chr001 = "the character sheet \"chr001.png\"";
    const struct {
        const char* how;
        bool folders;
        std::string said;
    } cases[] = {
        {"with their folders", true,
         "tvqe: " + bg005 + " is missing from \"EvBG_Pak\", and " + background + "\n" + "tvqe: " + chr001 +
             " is missing from \"EvCG_Pak\", and " + sheet + "\n"},
        {"alone", false, "tvqe: " + bg005 + " cannot be read: " + background + "\n" + "tvqe: " + chr001 + " cannot be read: " + sheet + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Removing the loose folders leaves the cut packs as the only source of the pictures.
        if (!c.folders)
            for (const char* folder : {"EvBG_Pak", "EvCG_Pak"})
                std::filesystem::remove_all(folder_ / folder);
        Start();
        // Capturing starts after Start, so only what the Show calls print is compared.
        testing::internal::CaptureStderr();
        Show(5, 1);
        // A second Show asks the same two packs for other pictures; the message is printed once
        // per pack, so nothing is added.
        if (!c.folders)
            Show(6, 2); // the same packs: nothing more is told
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(stage_->CurChar(0), -1) << "the stage plays on without the sheet";
        stage_->Finalize();
    }
}

TEST_F(TStageUnitTest, EveryChangeCodeStartsItsTransitionWithItsOwnData)
{
    PlainBackground(5, 0x203040);
    PlainBackground(6, 0x405060);
    for (const char* name : {"HaloBack.bmp", "HaloBlueB.bmp", "HaloYellowB.bmp", "HaloYellowS.bmp", "HaloBlueS.bmp",
                             "HaloGreen.bmp"})
        WriteData(name, Bmp24(32, 32, [](int, int) { return 0x101010u; }));
    Start();
    // Codes -1 and 29 lie outside the table and run no transition.
    for (int code = -1; code <= 29; ++code) {
        const TStageTransition t = StageTransitionOf(code);
        // Only the change code's own mask is there.
        for (int other = 1; other <= 28; ++other)
            if (StageTransitionOf(other).maskFile != nullptr)
                RemoveData(StageTransitionOf(other).maskFile);
        if (t.maskFile != nullptr)
            WriteData(t.maskFile, Bmp8(640, 480, [](int x, int) { return static_cast<std::uint8_t>(x * 255 / 639); }));
        // Even codes change from 5 to 6 and odd ones from 6 to 5, so every change goes to a
        // different picture.
        Show(code % 2 == 0 ? 5 : 6);
        stage_->SetBackground(code % 2 == 0 ? 6 : 5);
        const bool changing = stage_->ChangeStage(code, 100);
        EXPECT_EQ(stage_->TransitionKind(), t.kind) << code;
        EXPECT_EQ(changing, t.kind != kNoTransition) << code;
        // The transition object reports -1 when no transition was started.
        EXPECT_EQ(stage_->Transition().Kind(), t.kind == kNoTransition ? -1 : t.kind) << code;
        // An update with skip set ends any transition, so the new picture must show at once.
        stage_->Update(1, true);
        EXPECT_FALSE(stage_->IsChanging()) << code << ": skip ends the transition at the next update";
        EXPECT_EQ(stage_->StagePanel()->Image()->PGet(100, 100), code % 2 == 0 ? 0x405060u : 0x203040u) << code;
        if (t.maskFile != nullptr) {
            RemoveData(t.maskFile);
            Show(5);
            stage_->SetBackground(6);
            // With its mask gone, the code still changes the stage, but as kind 0.
            EXPECT_TRUE(stage_->ChangeStage(code, 100)) << code << ": without its mask the plain cross-fade runs";
            EXPECT_EQ(stage_->TransitionKind(), 0) << code;
            stage_->Update(1, true);
            EXPECT_EQ(stage_->StagePanel()->Image()->PGet(100, 100), 0x405060u) << code;
        }
    }
}

TEST_F(TStageUnitTest, TwoSceneChangeKeepsTheLeavingSceneUntilTheTransitionEnds)
{
    PlainBackground(5, 0x203040);
    PlainBackground(6, 0x405060);
    PlainCharacter(1, 100, 300, 0x00FF00);
    PlainCharacter(2, 100, 300, 0xFF0000);
    Start();
    Show(5, 1);
    stage_->SetBackground(6);
    // Slot 0 goes from character 1 to 2 along with the background.
    stage_->SetCharacters(2, -1, -1, 0);
    EXPECT_TRUE(stage_->ChangeStage(1, 100));
    EXPECT_EQ(stage_->State(), TStageUnit::stTransition);
    // Background 1 and the second character set hold the leaving scene for the length of the
    // transition.
    EXPECT_EQ(stage_->Scene2BG(), 1);
    EXPECT_TRUE(stage_->Background(1).Loaded);
    EXPECT_EQ(stage_->Scene2Char(0), 1);
    auto leaving = RenderScene(stage_->BGPanel2());
    EXPECT_EQ(leaving->PGet(10, 10), 0x203040u);
    EXPECT_EQ(leaving->PGet(160, 240), 0x00FF00u) << "the leaving character";
    auto arriving = RenderScene(stage_->BGPanel());
    EXPECT_EQ(arriving->PGet(10, 10), 0x405060u);
    EXPECT_EQ(arriving->PGet(160, 240), 0xFF0000u);
    // The first update still shows the leaving scene; the second is already a blend of the two.
    stage_->Update(1, false);
    EXPECT_EQ(stage_->StagePanel()->Image()->PGet(10, 10), 0x203040u) << "the first frame shows the leaving scene";
    stage_->Update(1, false);
    const std::uint32_t between = stage_->StagePanel()->Image()->PGet(10, 10);
    EXPECT_NE(between, 0x203040u);
    EXPECT_NE(between, 0x405060u);
    // The two updates above plus those RunToIdle reports make 33.
    EXPECT_EQ(2 + RunToIdle(), 33) << "kind 0 ends on its 32nd frame, the stage at the next update";
    // When the change ends, the leaving scene's background and characters are released.
    EXPECT_FALSE(stage_->Background(1).Loaded);
    EXPECT_FALSE(stage_->Character(1, 0).Loaded);
    EXPECT_EQ(stage_->StagePanel()->Image()->PGet(10, 10), 0x405060u);

    // SimpleDisplay keeps the fade but draws it without building a second scene.
    config_.SimpleDisplay = 1;
    stage_->SetBackground(5);
    EXPECT_TRUE(stage_->ChangeStage(1, 100)) << "the simple display still fades";
    EXPECT_FALSE(stage_->Background(1).Loaded) << "but without a second scene";
    EXPECT_FALSE(stage_->Character(1, 0).Loaded);
    RunToIdle();
    config_.SimpleDisplay = 0;
    stage_->SetBackground(6);
    // Code 0 starts no transition, so ChangeStage returns false and the new scene is shown at
    // once.
    EXPECT_FALSE(stage_->ChangeStage(0, 100));
    EXPECT_FALSE(stage_->Background(1).Loaded);
    EXPECT_EQ(stage_->StagePanel()->Image()->PGet(10, 10), 0x405060u) << "code 0 shows the new scene at once";
}

TEST_F(TStageUnitTest, ToneChangeReloadsTheCharactersInTheNewTone)
{
    PlainBackground(5, 0x203040);
    PlainCharacter(1, 100, 300, 0x00FF00);
    Start();
    Show(5, 1);
    TXeRGBBits* before = stage_->Character(0, 0).Picture;
    // Mode 5 brings tone 2, so the change reloads the characters toned; the leaving scene keeps
    // the untoned picture until the end.
    stage_->SetStageMode(5);
    EXPECT_TRUE(stage_->ChangeStage(1, 100));
    EXPECT_EQ(stage_->Tone(), 2);
    EXPECT_NE(stage_->Character(0, 0).Picture, before);
    EXPECT_EQ(stage_->Character(1, 0).Picture, before) << "the leaving scene keeps the old picture";
    EXPECT_EQ(stage_->Character(0, 0).Picture->PGet(50, 50), Toned(0x00FF00, 2));
    RunToIdle();
}

TEST_F(TStageUnitTest, ChangeWhileAnotherRunsEndsItFirst)
{
    PlainBackground(5, 0x203040);
    PlainBackground(6, 0x405060);
    Start();
    Show(5);
    // The record count of the idle stage, to check that the chain of changes below adds nothing
    // lasting.
    const std::size_t idle = registry_.Records().size();
    stage_->SetBackground(6);
    // A change is started and updated once, then replaced by another, then effects are started,
    // then a third change is made before any of them ends.
    stage_->ChangeStage(2, 100);
    stage_->Update(1, false);
    stage_->SetBackground(5);
    stage_->ChangeStage(1, 100);
    stage_->StartEffect(4);
    stage_->StartEffect(0);
    stage_->SetBackground(6);
    EXPECT_TRUE(stage_->ChangeStage(8, 100));
    RunToIdle();
    EXPECT_EQ(registry_.Records().size(), idle) << "no picture of an ended change is left";
    EXPECT_EQ(stage_->StagePanel()->Image()->PGet(10, 10), 0x405060u);
}

TEST_F(TStageUnitTest, ClicksReachTheOwnerByButton)
{
    Start();
    std::vector<int> codes;
    // A click before SetOwner reaches no one and must not be counted later.
    stage_->StagePanel()->MouseDown(mbLeft, {}, 10, 10);
    stage_->SetOwner([&](int code) { codes.push_back(code); });
    for (TMouseButton b : {mbLeft, mbRight, mbMiddle}) {
        stage_->StagePanel()->MouseDown(b, {}, 10, 10);
        stage_->StagePanel()->MouseUp(b, {}, 10, 10);
    }
    // Left, right and middle give codes 1, 2 and 3.
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3}));
}

TEST_F(TStageUnitTest, PartialRedrawOfAnyAreaEqualsTheSameCropOfAFullOne)
{
    PlainBackground(7, 0x304050, 200);
    WriteCharacter("chr001.png", Png(120, 300, [](int x, int y) { return static_cast<std::uint32_t>(x << 16 | y); },
                                     [](int x, int) { return static_cast<std::uint8_t>(x * 2); }));
    PlainCharacter(2, 90, 250, 0x00FF00);
    Start();
    // A fixed seed makes the random areas the same on every run.
    std::mt19937 rng(24);
    for (int mode : {2, 3, 4}) {
        Show(mode == 2 ? 1007 : 7, 1, 2, -1, mode);
        for (int i = 0; i < 3; ++i)
            stage_->Update(1, false);
        auto full = RenderScene(stage_->BGPanel());
        for (int n = 0; n < 60; ++n) {
            // Areas start up to 30 left of and 20 above the screen, may reach past its right and
            // bottom, and may be empty.
            const int l = static_cast<int>(rng() % 700) - 30, t = static_cast<int>(rng() % 520) - 20;
            const int w = static_cast<int>(rng() % 200), h = static_cast<int>(rng() % 200);
            auto part = Screen();
            // A colour the scene does not otherwise draw shows any pixel drawn outside the area.
            part->BoxFill(0, 0, 639, 479, 0xABCDEF);
            stage_->BGPanel()->Draw(part.get(), 0, 0, l, t, w, h);
            TXeRect inside;
            inside.IntersectRect(XeRect(l, t, l + w, t + h), kScreen);
            ASSERT_EQ(FirstDifference(*part, *full, inside), "") << "mode " << mode << " area " << l << "," << t
                                                                 << " " << w << "x" << h;
            auto untouched = Screen();
            untouched->BoxFill(0, 0, 639, 479, 0xABCDEF);
            // The four bands around the area; when the area misses the screen, the first band is
            // the whole screen.
            const TXeRect outside[] = {inside.IsRectEmpty() ? kScreen : XeRect(0, 0, 640, inside.top),
                                       XeRect(0, inside.bottom, 640, 480), XeRect(0, inside.top, inside.left, inside.bottom),
                                       XeRect(inside.right, inside.top, 640, inside.bottom)};
            for (const TXeRect& r : outside)
                ASSERT_EQ(FirstDifference(*part, *untouched, r), "") << "nothing outside the area";
        }
    }
}

TEST_F(TStageUnitTest, IncrementalRedrawKeepsTheStagePictureEqualToTheScene)
{
    PlainBackground(7, 0x304050, 200);
    TalkingCharacter(1);
    Start();
    for (int mode : {2, 3, 4}) {
        // Characters stand in slots 0 and 2; slot 0 talks, so its mouth changes between updates.
        Show(mode == 2 ? 1007 : 7, 1, -1, 1, mode);
        stage_->SetTalking(0, true);
        for (int i = 0; i < 12; ++i) {
            stage_->Update(1, false);
            auto scene = RenderScene(stage_->BGPanel());
            ASSERT_EQ(FirstDifference(*stage_->StagePanel()->Image(), *scene, kScreen), "") << "mode " << mode << " update " << i;
        }
    }
}

// The snow of the idle stage is redrawn only where its flakes were and are; every change of the
// stage in between must still show in the picture, and the flakes kept track of across it.
TEST_F(TStageUnitTest, SnowRedrawnFlakeByFlakeKeepsTheStagePictureEqualToTheSceneAcrossChanges)
{
    // Gradient backgrounds that differ between 7 and 8, so a pixel left from the wrong scene or
    // place shows.
    for (int number : {7, 8})
        WriteBackground(Format("bg%03d.png", number), Png(640, 480, [number](int x, int y) {
                            return static_cast<std::uint32_t>((x * 0x010203 + y * 0x030100) * number);
                        }));
    TalkingCharacter(1);
    TalkingCharacter(2);
    // Wide enough in the middle to overlap the characters on both sides.
    WriteCharacter("chr003.png", Png(360, 300, [](int x, int y) { return static_cast<std::uint32_t>(y << 8 | x); },
                                     [](int x, int) { return static_cast<std::uint8_t>(x * 255 / 359); }));
    Start();
    struct Step {
        const char* what;
        std::function<void()> start;
        bool sceneWhileChanging; // false: the stage shows transition frames meanwhile
    };
    const Step steps[] = {
        {"snow alone", [this] { Show(7, -1, -1, -1, 3); }, true},
        {"two characters shown at once", [this] { Show(7, 1, -1, 2, 3); }, true},
        {"talking", [this] { stage_->SetTalking(0, true); }, true},
        {"a character change", [this] { stage_->SetCharacters(2, 3, 1, 0), stage_->ChangeCharacters(); }, true},
        {"a shake", [this] { stage_->StartEffect(kShakeRandom); }, true},
        {"the flash", [this] { stage_->StartEffect(kEffectFlash); }, false},
        {"a scene change", [this] { stage_->SetBackground(8), stage_->ChangeStage(1, 100); }, false},
        {"back to the first scene", [this] { stage_->SetBackground(7), stage_->ChangeStage(3, 100); }, false},
        {"character states reset", [this] { stage_->ResetCharacterStates(); }, true},
    };
    // Enough idle updates for the fast flakes to fall through the screen and start again.
    constexpr int kIdleUpdates = 240;
    for (const Step& step : steps) {
        step.start();
        // Each step runs until its change is over and at least kIdleUpdates updates have passed.
        for (int update = 0; stage_->IsChanging() || update < kIdleUpdates; ++update) {
            const bool changing = stage_->IsChanging();
            stage_->Update(1, false);
            // While a transition is shown, the stage picture holds transition frames, so those
            // steps are compared only once the change has ended.
            if (!changing || step.sceneWhileChanging || !stage_->IsChanging()) {
                ASSERT_EQ(StageAgainstScene(), "") << step.what << ", update " << update;
            }
        }
    }
    EXPECT_EQ(stage_->Background(0).WeatherKind, kWeatherSnow);
}

// Redrawing what BGPanel flags draws a character's rows across the flagged rectangle only, and the
// alpha map's MMX form mixes the last pixels of a row otherwise than a whole redraw (with odd
// alphas); a snow step leaves the stage as the whole redraw it replaces did.
TEST_F(TStageUnitTest, SnowStepPutsRightWhatARedrawOfFlaggedPlacesLeftAtTheEndsOfRows)
{
    PlainBackground(7, 0x304050);
    // Odd alphas make the mixing of the ends of rows differ between the partial and the whole
    // redraw.
    TalkingCharacter(1, true);
    Start();
    Show(7, 1, -1, -1, 3);
    stage_->SetTalking(0, true);
    for (int update = 0; update < 60; ++update) {
        // The counter is read before the update: an even value means this update moves the snow.
        const bool snowMoves = stage_->Background(0).WeatherCounter % 2 == 0;
        stage_->Update(1, false);
        if (snowMoves) {
            ASSERT_EQ(StageAgainstScene(), "") << "update " << update;
        }
    }
}

TEST_F(TStageUnitTest, SnowStepFlagsOnTheStageOnlyWhereItsFlakesMoved)
{
    PlainBackground(7, 0x304050);
    Start();
    Show(7, -1, -1, -1, 3);
    // Clearing the flags leaves only what this update marks.
    stage_->StagePanel()->ClrModify();
    stage_->Update(1, false);
    const TXeRect flagged = stage_->StagePanel()->ModifiedSet().AllUnionRect();
    // Flakes start above the screen and fall at most 13 rows in a step; the largest is 14 high.
    EXPECT_LE(flagged.bottom, 26);
    stage_->StagePanel()->ClrModify();
    stage_->Update(1, false);
    EXPECT_TRUE(stage_->StagePanel()->ModifiedSet().IsRectEmpty()) << "the snow rests every second update";
}

TEST_F(TStageUnitTest, ZoomKindsKeepTheirTrailsInTheFromPicture)
{
    PlainBackground(5, 0x203040);
    WriteBackground("bg006.png", Png(640, 480, [](int x, int y) { return static_cast<std::uint32_t>(x * 0x010203 ^ y); }));
    Start();
    for (const int code : {12, 13}) {
        Show(5);
        // The same transition run by hand on pictures of the two scenes: the stage must draw what it
        // draws, so the stage does not put the leaving scene back into the picture the zoom works on.
        auto from = RenderScene(stage_->BGPanel());
        auto dest = RenderScene(stage_->BGPanel());
        stage_->SetBackground(6);
        ASSERT_TRUE(stage_->ChangeStage(code, 100));
        auto to = RenderScene(stage_->BGPanel());
        TScreenTransition reference;
        ASSERT_TRUE(reference.Start(StageTransitionOf(code).kind, from.get(), to.get(), 100));
        for (int frame = 0; stage_->IsChanging(); ++frame) {
            stage_->Update(1, false);
            // The last update ends the change and restores the scene, so there is no reference
            // frame to compare it with.
            if (!stage_->IsChanging())
                break;
            reference.Advance(1);
            reference.Draw(dest.get(), nullptr);
            ASSERT_EQ(FirstDifference(*stage_->StagePanel()->Image(), *dest, kScreen), "") << code << " frame " << frame;
        }
    }
}

TEST_F(TStageUnitTest, UnchangedBackgroundIsSharedWithTheLeavingSceneAndKeptAfterward)
{
    PlainBackground(5, 0x203040);
    PlainCharacter(1, 100, 300, 0x00FF00);
    Start();
    // Time band 3 and mode 3 are kept by the stage, and 5 becomes the last background.
    stage_->SetTimeBand(3);
    Show(5, -1, -1, -1, 3);
    EXPECT_EQ(stage_->TimeBand(), 3);
    EXPECT_EQ(stage_->StageMode(), 3);
    EXPECT_EQ(stage_->LastBackground(), 5);
    const std::size_t idle = registry_.Records().size();
    stage_->SetStageMode(0);
    stage_->SetCharacters(1, -1, -1, 0);
    // Going to mode 0 with the same background shares its picture with the leaving scene; the
    // leaving scene keeps its snow while the arriving one has none.
    EXPECT_TRUE(stage_->ChangeStage(1, 100)) << "the snow stops, the picture stays";
    EXPECT_TRUE(stage_->BGShared());
    EXPECT_EQ(stage_->Background(1).Picture, stage_->Background(0).Picture);
    EXPECT_EQ(stage_->Background(1).WeatherKind, 2) << "the leaving scene keeps its snow";
    EXPECT_EQ(stage_->Background(0).WeatherKind, 0);
    RunToIdle();
    EXPECT_FALSE(stage_->BGShared());
    ASSERT_NE(stage_->Background(0).Picture, nullptr);
    EXPECT_EQ(stage_->Background(0).Picture->PGet(10, 10), 0x203040u) << "ending the change frees nothing shared";
    // After the change the shared picture is kept for the new scene, so only the character's sheet
    // and its plane are new records.
    EXPECT_EQ(registry_.Records().size(), idle + 2) << "only the character's sheet and plane were added";
}
