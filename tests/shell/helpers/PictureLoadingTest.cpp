/*
 * Tests the picture helpers against a scratch folder served by a TFileMan. They cover taking a
 * picture's kind from its name, loading bits with an optional alpha plane, drawing into existing
 * bitmaps, setting panel pictures, cutting parts sheets, and the one-line stderr reports for
 * missing, damaged or incomplete pictures. ScopedGlobals keeps a registry of live picture objects.
 * Each test checks that failures leave nothing listed and that successes list exactly what the
 * caller must return through Registry().Delete.
 */
#include "shell/helpers/PictureLoading.h"

#include "base/PackFixture.h"
#include "base/packs/TFileMan.h"
#include "graphics/bitmaps/TXeAlpha.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "shell/GameExceptions.h"
#include "shell/ShellTestSupport.h"
#include "shell/helpers/MissingFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using shelltest::PatternColour;

namespace {

// The game's own lines of what was said on stderr (a decoder library may add its own).
std::string GameLines(const std::string& said)
{
    std::string lines;
    std::istringstream in(said);
    // getline drops each '\n', so every kept line gets one back, including a last line that had
    // none.
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("tvqe: "))
            lines += line + "\n";
    return lines;
}

// A folder of pictures behind a file manager, with the registry installed; counts failed opens.
class PictureLoading : public ::testing::Test {
protected:
    PictureLoading()
    {
        // rgb.PNG has an upper-case extension, and the cases below ask for "RGB.png", so both the
        // kind match and the file lookup must ignore case.
        folder_.Write("rgba.png", shelltest::PngOfPattern(6, 4, true));
        folder_.Write("rgb.PNG", shelltest::PngOfPattern(6, 4, false));
        folder_.Write("pic.bmp", shelltest::BmpOfPattern(5, 3));
        folder_.Write("pic.lzh", shelltest::GnyOfPattern(3, 2, GnyTable()));
        // PNG bytes under a .gif name: the name alone decides the kind, and .gif has none.
        folder_.Write("pic.gif", shelltest::PngOfPattern(2, 2, false));
        folder_.Write("broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
        // Everything after the first dot is "b.png", which is no kind, so this real PNG must never
        // be opened.
        folder_.Write("a.b.png", shelltest::PngOfPattern(2, 2, false));
        // A sheet of two parts: part 0 two 3 x 2 patterns stacked, part 1 one 2 x 2 pattern.
        folder_.Write("sheet.png", shelltest::PngOfPattern(6, 4, true));
        // InitDir serves the folder directly rather than a pack. OnError counts every failed open,
        // so a test can tell which names were actually opened.
        files_.InitDir(folder_.Name());
        files_.OnError = [this](TObject*, const AnsiString&) { ++failedOpens_; };
    }

    // The bits must come in the registry's depth of bd24, whatever the file held. Checking the far
    // corner pixel against PatternColour catches a picture that is shifted or only partly decoded.
    void ExpectPattern(TXeRGBBits* bits, int width, int height)
    {
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(bits->Width(), width);
        EXPECT_EQ(bits->Height(), height);
        EXPECT_EQ(bits->BitDepth(), bd24) << "the display's depth";
        EXPECT_EQ(bits->PGet(width - 1, height - 1), PatternColour(width - 1, height - 1));
    }

    // The loaders list both objects in the registry, so they are returned through it.
    void Free(TXeRGBBits*& bits, TXeAlpha*& alpha)
    {
        globals_.Registry().Delete(bits);
        globals_.Registry().Delete(alpha);
    }

    PackFixture::ScratchFolder folder_;
    // Members are destroyed in reverse order: files_ closes first, then the globals, then the
    // scratch folder.
    shelltest::ScopedGlobals globals_{bd24};
    TFileMan files_{nullptr};
    int failedOpens_ = 0;
};

} // namespace

// For example, "Sub\\a.lzh" gives "LZH", since the folder part has no dot. "a.b.png" gives "B.PNG"
// and "a." gives an empty extension; neither matches a kind.
TEST_F(PictureLoading, TakesTheKindFromEverythingAfterTheFirstDotInUpperCase)
{
    struct Case {
        const char* name;
        int kind;
    };
    const Case cases[] = {{"a.bmp", ikBmp},  {"a.JPG", ikJpeg}, {"a.Png", ikPng},   {"Sub\\a.lzh", ikGny},
                          {"a.gif", ikNone}, {"noext", ikNone}, {"a.b.png", ikNone}, {"a.", ikNone}};
    for (const Case& c : cases)
        EXPECT_EQ(GetImageKind(c.name), c.kind) << c.name;
}

// Only the four-channel PNG yields an alpha plane, so the registry lists two objects for it and
// one for each other kind.
TEST_F(PictureLoading, LoadsEachKindWithAnAlphaPlaneOnlyForAFourChannelPng)
{
    struct Case {
        const char* name;
        int width, height;
        bool alpha;
    };
    const Case cases[] = {
        {"rgba.png", 6, 4, true}, {"RGB.png", 6, 4, false}, {"pic.bmp", 5, 3, false}, {"pic.lzh", 3, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXeRGBBits* bits = nullptr;
        TXeAlpha* alpha = nullptr;
        ASSERT_TRUE(LoadImageFile(&bits, &alpha, c.name, &files_));
        ExpectPattern(bits, c.width, c.height);
        ASSERT_EQ(alpha != nullptr, c.alpha);
        if (alpha != nullptr) {
            EXPECT_EQ(alpha->PGet(2, 1), 253);
        }
        EXPECT_EQ(globals_.Listed(), c.alpha ? 2u : 1u);
        Free(bits, alpha);
    }
    // Every stream the loader opened has been closed again, whether or not it held alpha.
    EXPECT_TRUE(files_.Pointers().empty()) << "every file closed";
}

// A name of no kind is refused before any open, so nothing is counted. missing.png fails its one
// open. broken.png opens and then fails to decode, which OnError does not count.
TEST_F(PictureLoading, FailsWithNothingMadeAndOpensOnlyNamesOfAKnownKind)
{
    struct Case {
        const char* name;
        int opensTried;
    };
    const Case cases[] = {{"pic.gif", 0}, {"noext", 0}, {"a.b.png", 0}, {"missing.png", 1}, {"broken.png", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failedOpens_ = 0;
        // Both outputs start as non-null markers, so the test sees the loader write null on
        // failure rather than leave them as they were.
        TXeRGBBits* bits = reinterpret_cast<TXeRGBBits*>(1);
        TXeAlpha* alpha = reinterpret_cast<TXeAlpha*>(1);
        EXPECT_FALSE(LoadImageFile(&bits, &alpha, c.name, &files_));
        EXPECT_EQ(bits, nullptr);
        EXPECT_EQ(alpha, nullptr);
        EXPECT_EQ(failedOpens_, c.opensTried);
        EXPECT_EQ(globals_.Listed(), 0u);
    }
    EXPECT_TRUE(files_.Pointers().empty());
}

// Drawing at (2, 3) places source pixel (4, 2) at (6, 5), while (1, 3), left of the drawn area,
// stays 0. Kind zero with an empty stream counts as success for drawing, but LoadImageStream
// reports it as a failure and lists nothing.
TEST_F(PictureLoading, DrawsIntoAnExistingBitmapAndTreatsKindZeroAsNothingToDo)
{
    TXeRGBBits bits(nullptr);
    bits.SetBitDepth(bd24);
    ASSERT_TRUE(bits.Resize(8, 8) && bits.Create());
    ASSERT_TRUE(DrawImageFile(&bits, nullptr, "pic.bmp", &files_, 2, 3));
    EXPECT_EQ(bits.PGet(2 + 4, 3 + 2), PatternColour(4, 2));
    EXPECT_EQ(bits.PGet(1, 3), 0u);
    EXPECT_FALSE(DrawImageFile(&bits, nullptr, "broken.png", &files_, 0, 0));
    EXPECT_FALSE(DrawImageFile(&bits, nullptr, "pic.gif", &files_, 0, 0));

    TMemoryStream empty;
    EXPECT_TRUE(DrawImageStream(&bits, nullptr, ikNone, &empty, 0, 0));
    EXPECT_FALSE(DrawImageStream(&bits, nullptr, ikPng, &empty, 0, 0));
    TXeRGBBits* loaded = nullptr;
    EXPECT_FALSE(LoadImageStream(&loaded, nullptr, ikNone, &empty)) << "a bitmap without a picture is no success";
    EXPECT_EQ(globals_.Listed(), 0u);
}

// After the second load, three objects are listed: the first bits, their alpha and the new bits.
// The caller keeps first and firstAlpha in order to free them. AssignPanelImage makes the other
// panel point to the same bits. FreePanelImage returns only the panel's current bits, so the count
// drops from 3 to 2.
TEST_F(PictureLoading, GivesPanelsTheirPicturesWithTheMaskModeOfTheAlphaPlane)
{
    TXeRGBPanel panel(nullptr);
    ASSERT_TRUE(LoadPanelImage(&panel, "rgba.png", &files_));
    EXPECT_EQ(panel.MaskMode(), mmAlpha);
    ASSERT_NE(panel.Alpha(), nullptr);
    TXeRGBBits* first = panel.Image();
    TXeAlpha* firstAlpha = panel.Alpha();

    // The caller's contract: the previous picture is not freed by a new load.
    ASSERT_TRUE(LoadPanelImage(&panel, "pic.bmp", &files_));
    EXPECT_EQ(panel.MaskMode(), mmNormal);
    EXPECT_EQ(panel.Alpha(), nullptr);
    EXPECT_EQ(globals_.Listed(), 3u);
    EXPECT_FALSE(LoadPanelImage(&panel, "missing.bmp", &files_));
    EXPECT_EQ(panel.Image()->Width(), 5) << "a failed load leaves the panel as it was";

    TXeRGBPanel other(nullptr);
    AssignPanelImage(&other, &panel);
    EXPECT_EQ(other.Image(), panel.Image());
    EXPECT_EQ(other.MaskMode(), mmNormal);

    FreePanelImage(&panel);
    EXPECT_EQ(panel.Image(), nullptr);
    EXPECT_EQ(globals_.Listed(), 2u);
    globals_.Registry().Delete(first);
    globals_.Registry().Delete(firstAlpha);
}

// With mmAlpha, an alpha plane the size of the picture is made; with mmColorKey, none.
// RecreatePanelImage takes its size from SizeX and SizeY. A zero or negative size fails before
// anything is listed.
TEST_F(PictureLoading, CreatesPanelPicturesAtAGivenOrThePanelsOwnSize)
{
    TXeRGBPanel panel(nullptr);
    ASSERT_TRUE(CreatePanelImage(&panel, 30, 20, mmAlpha));
    EXPECT_EQ(panel.Image()->Width(), 30);
    EXPECT_EQ(panel.Image()->Height(), 20);
    ASSERT_NE(panel.Alpha(), nullptr);
    EXPECT_EQ(panel.Alpha()->Width(), 30);
    EXPECT_EQ(panel.MaskMode(), mmAlpha);
    FreePanelImage(&panel);

    panel.SetSizeX(12);
    panel.SetSizeY(7);
    ASSERT_TRUE(RecreatePanelImage(&panel, mmColorKey));
    EXPECT_EQ(panel.Image()->Width(), 12);
    EXPECT_EQ(panel.Image()->Height(), 7);
    EXPECT_EQ(panel.Alpha(), nullptr);
    EXPECT_EQ(panel.MaskMode(), mmColorKey);
    FreePanelImage(&panel);
    EXPECT_EQ(globals_.Listed(), 0u);

    TXeRGBPanel untouched(nullptr);
    EXPECT_FALSE(CreatePanelImage(&untouched, 0, 20, mmAlpha));
    EXPECT_FALSE(CreatePanelImage(&untouched, 20, -1, mmNormal));
    EXPECT_EQ(untouched.Image(), nullptr);
    EXPECT_EQ(globals_.Listed(), 0u) << "nothing left behind";
}

TEST_F(PictureLoading, CutsPartsFromASheetAndPlacesPanelsOnThem)
{
    // Each row is x, y, width, height and pattern count, and a row starting with -1 ends the
    // table. Part 0 takes 3 x 2 at (0, 0) twice, stacked; part 1 takes 2 x 2 at (3, 0) once.
    const TXePartsData data[] = {{0, 0, 3, 2, 2}, {3, 0, 2, 2, 1}, {-1, 0, 0, 0, 0}};
    TXeRGBParts* parts = nullptr;
    ASSERT_TRUE(LoadPartsImage(&parts, "sheet.png", data, &files_));
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->GetSize(), 2);
    EXPECT_EQ(globals_.Listed(), 1u) << "the sheet is freed, the parts object stays";

    TXeRGBPanel panel(nullptr);
    // The entry is a part index and an offset. The panel is sized to one pattern, and it takes
    // mmAlpha from the sheet's alpha. Index -1 sets only the offset and leaves no image.
    SetupPartsPanel(&panel, parts, {0, 15, 25});
    EXPECT_EQ(panel.OffsetX(), 15);
    EXPECT_EQ(panel.OffsetY(), 25);
    EXPECT_EQ(panel.Image(), parts->GetImage(0));
    EXPECT_EQ(panel.MaskMode(), mmAlpha);
    EXPECT_EQ(panel.SizeX(), 3);
    EXPECT_EQ(panel.SizeY(), 2) << "one pattern of two";

    TXeRGBPanel placed(nullptr);
    SetupPartsPanel(&placed, parts, {-1, 4, 5});
    EXPECT_EQ(placed.OffsetX(), 4);
    EXPECT_EQ(placed.Image(), nullptr);

    // Reloading into an existing object keeps it; a failure leaves it and makes nothing.
    TXeRGBParts* kept = parts;
    ASSERT_TRUE(LoadPartsImage(&parts, "sheet.png", data, &files_));
    EXPECT_EQ(parts, kept);
    EXPECT_FALSE(LoadPartsImage(&parts, "missing.png", data, &files_));
    EXPECT_EQ(parts, kept);
    globals_.Registry().Delete(parts);

    TXeRGBParts* none = nullptr;
    EXPECT_FALSE(LoadPartsImage(&none, "broken.png", data, &files_));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(globals_.Listed(), 0u);
}

// A sheet narrower than its table: the parts it does not hold are named in one line for the
// sheet, however often it is loaded, and the parts it holds are cut as before. A missing picture
// is named once as well.
TEST_F(PictureLoading, NamesOnStderrOncePerFileAPartOutsideItsSheetAndAMissingPicture)
{
    folder_.Write("narrow.png", shelltest::PngOfPattern(6, 4, true));
    // The sheet is 6 x 4. Part 2 starts at x 4 and is 3 wide, so it would reach x 7. Part 3 stacks
    // three 1-high patterns from y 2, which would reach y 5.
    const TXePartsData data[] = {{0, 0, 3, 2, 2}, {3, 0, 2, 2, 1}, {4, 0, 3, 2, 1}, {0, 2, 2, 1, 3}, {-1, 0, 0, 0, 0}};
    TXeRGBParts* parts = nullptr;
    ::testing::internal::CaptureStderr();
    // Three loads of the same sheet, and three of gone.png below, still give one line each.
    for (int load = 0; load < 3; ++load)
        ASSERT_TRUE(LoadPartsImage(&parts, "narrow.png", data, &files_));
    TXeRGBBits* bits = nullptr;
    for (int load = 0; load < 3; ++load)
        EXPECT_FALSE(LoadImageFile(&bits, nullptr, "gone.png", &files_));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "tvqe: the parts sheet \"narrow.png\" (6 x 4) does not hold the parts 2, 3 of its table\n"
                    "tvqe: the picture \"gone.png\" is missing from \"" +
                        folder_.Native().string() + "\"\n");
    EXPECT_NE(parts->GetImage(0), nullptr);
    EXPECT_NE(parts->GetImage(1), nullptr);
    EXPECT_EQ(parts->GetImage(2), nullptr);
    EXPECT_EQ(parts->GetImage(3), nullptr);
    globals_.Registry().Delete(parts);
}

// A picture that opens and does not decode is named once, with its folder or pack and the kind it
// should have been, whichever loader asked for it and however often; the last such fault is kept
// for the set-up that asked.
TEST_F(PictureLoading, NamesOnStderrOncePerFileAPictureThatDoesNotDecode)
{
    // Each of these files opens but cannot be decoded: a BMP cut to half its bytes, text under a
    // .jpg name, and three bytes under .lzh.
    shelltest::Bytes halfBmp = shelltest::BmpOfPattern(5, 3);
    halfBmp.resize(halfBmp.size() / 2);
    folder_.Write("half.bmp", halfBmp);
    folder_.Write("junk.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
    folder_.Write("junk.lzh", {1, 2, 3});
    const std::string in = " in \"" + folder_.Native().string() + "\" is damaged (";
    struct Case {
        const char* name;
        const char* said;
    };
    const Case cases[] = {{"broken.png", "not a PNG picture it can read"},
                          {"half.bmp", "not a BMP picture it can read"},
                          {"junk.jpg", "not a JPEG picture it can read"},
                          {"junk.lzh", "not a scrambled LZH picture it can read"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new watch for each case, so Last() holds only this case's report: the line without its
        // "tvqe: " prefix or newline.
        const FileFaultWatch watch;
        ::testing::internal::CaptureStderr();
        // Each round tries both LoadImageFile and LoadPanelImage, six attempts in all, and they
        // must still produce a single line.
        for (int load = 0; load < 3; ++load) {
            TXeRGBBits* bits = nullptr;
            TXeAlpha* alpha = nullptr;
            EXPECT_FALSE(LoadImageFile(&bits, &alpha, c.name, &files_));
            TXeRGBPanel panel(nullptr);
            EXPECT_FALSE(LoadPanelImage(&panel, c.name, &files_));
        }
        const std::string said = GameLines(::testing::internal::GetCapturedStderr());
        const std::string line = "the picture \"" + std::string(c.name) + "\"" + in + c.said + ")";
        EXPECT_EQ(said, "tvqe: " + line + "\n");
        EXPECT_EQ(watch.Last(), line) << "the set-up that asked can name it";
    }

    // Drawn into a bitmap the game has, the picture is named as well; a name of no kind is not.
    TXeRGBBits bits(nullptr);
    bits.SetBitDepth(bd24);
    ASSERT_TRUE(bits.Resize(8, 8) && bits.Create());
    folder_.Write("drawn.png", {0x89, 'P', 'N', 'G'});
    ::testing::internal::CaptureStderr();
    // drawn.png is a new name, so it gets its own line. pic.gif is refused by its name before any
    // open, so it prints nothing.
    EXPECT_FALSE(DrawImageFile(&bits, nullptr, "drawn.png", &files_, 0, 0));
    EXPECT_FALSE(DrawImageFile(&bits, nullptr, "pic.gif", &files_, 0, 0));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tvqe: the picture \"drawn.png\"" + in + "not a PNG picture it can read)\n");
    EXPECT_EQ(globals_.Listed(), 0u);
}

// From a pack the line names the pack; an entry that is there names its own fault, not a
// missing file.
TEST_F(PictureLoading, NamesThePackAPictureThatDoesNotDecodeCameFrom)
{
    // The PNG is cut to half its bytes and stored in a real pack as Cursor.png. Both reports below
    // therefore name the pack's path, not the folder's.
    shelltest::Bytes half = shelltest::PngOfPattern(6, 4, true);
    half.resize(half.size() / 2);
    const AnsiString pack = folder_.Name("Data.pak");
    ASSERT_TRUE(PackFixture::BuildPack(folder_, pack, {{"Cursor.png", half}}, 0));
    TFileMan packed(nullptr);
    ASSERT_TRUE(packed.InitPack(pack));
    TXeRGBBits* bits = nullptr;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadImageFile(&bits, nullptr, "Cursor.png", &packed));
    EXPECT_FALSE(LoadImageFile(&bits, nullptr, "Gone.png", &packed));
    const std::string source = (folder_.Native() / "Data.pak").string();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tvqe: the picture \"Cursor.png\" in \"" + source + "\" is damaged (not a PNG picture it can read)\n"
              "tvqe: the picture \"Gone.png\" is missing from \"" + source + "\"\n");
}

// The screen bits are 640 x 480 in the DisplayBitDepth current at the call. With bdNone the call
// throws EGameErr and leaves nothing listed.
TEST_F(PictureLoading, ScreenBitsAreFullScreenInTheDisplaysDepthOrRaise)
{
    DisplayBitDepth = bd32;
    TXeRGBBits* screen = CreateScreenBits();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->Created());
    EXPECT_EQ(screen->Width(), 640);
    EXPECT_EQ(screen->Height(), 480);
    EXPECT_EQ(screen->BitDepth(), bd32);
    globals_.Registry().Delete(screen);

    DisplayBitDepth = bdNone;
    EXPECT_THROW(CreateScreenBits(), EGameErr);
    EXPECT_EQ(globals_.Listed(), 0u);
}
