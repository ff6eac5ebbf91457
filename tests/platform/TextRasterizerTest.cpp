// Tests of the text rasteriser and of the face matching behind it, on the installed CJK font.
#include "platform/codepage/CodePage.h"
#include "platform/font/FontMatch.h"
#include "platform/font/TextRasterizer.h"
#include "support/FullWidthSigns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Sets only face, height, quality and pitch. Every other field keeps LogicalFont's default, so
// tests that need a character set assign charSet afterwards.
LogicalFont Font(const AnsiString& face, int height, std::uint8_t quality, std::uint8_t pitch = kDefaultPitch)
{
    LogicalFont font;
    font.faceName = face;
    font.height = height;
    font.quality = quality;
    font.pitchAndFamily = pitch;
    return font;
}

// "MS Gothic" written with full-width Latin letters and katakana, as CP932 bytes.
const AnsiString kGothicSjis = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
// U+4E2D U+6587 ("Chinese") as CP936 bytes.
const AnsiString kChineseGbk = "\xD6\xD0\xCE\xC4";

// Every coverage value the rasteriser hands out for the text, with the blocks' union.
struct Collected {
    std::set<int> levels;
    // The bounds start inverted so that the first nonzero pixel sets all four. If no pixel has
    // coverage they stay inverted, with left greater than right.
    int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
};

Collected Collect(const LogicalFont& font, std::string_view text, TextExtent* extent = nullptr)
{
    Collected c;
    // Coverage rows are indexed with the block's pitch, not its width, because a row may hold more
    // bytes than the block is wide.
    const bool ok = TextRasterizer::Rasterize(font, text, [&](const CoverageBlock& b) {
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (const int v = b.coverage[y * b.pitch + x]; v != 0) {
                    c.levels.insert(v);
                    c.left = std::min(c.left, b.x + x);
                    c.top = std::min(c.top, b.y + y);
                    // Right and bottom are exclusive bounds, hence the +1 past the pixel.
                    c.right = std::max(c.right, b.x + x + 1);
                    c.bottom = std::max(c.bottom, b.y + y + 1);
                }
    }, extent);
    // A failed Rasterize fails the calling test, but whatever was gathered is still returned.
    EXPECT_TRUE(ok);
    return c;
}

} // namespace

// For each face name, character set and pitch, MatchFace and FamilyOf must pick the same installed
// family. Fixed-pitch requests get the monospaced family.
TEST(FontMatch, FaceNamesOfTheSystemMapToTheInstalledCjkFace)
{
    struct Case {
        AnsiString face;
        std::uint8_t charSet;
        std::uint8_t pitch;
        const char* family;
    };
    const Case cases[] = {
        {"MS UI Gothic", DEFAULT_CHARSET, kDefaultPitch, "WenQuanYi Zen Hei"},
        {kGothicSjis, SHIFTJIS_CHARSET, kFixedPitch, "WenQuanYi Zen Hei Mono"},
        {"SimSun", GB2312_CHARSET, kVariablePitch, "WenQuanYi Zen Hei"},
        // An installed face that cannot show CJK text is replaced.
        {"DejaVu Sans", DEFAULT_CHARSET, kDefaultPitch, "WenQuanYi Zen Hei"},
        {"DejaVu Sans Mono", DEFAULT_CHARSET, kFixedPitch, "WenQuanYi Zen Hei Mono"},
    };
    for (const Case& c : cases) {
        LogicalFont font = Font(c.face, -24, kAntialiasedQuality, c.pitch);
        font.charSet = c.charSet;
        const auto face = MatchFace(font);
        ASSERT_TRUE(face.has_value()) << c.face;
        EXPECT_EQ(face->family, c.family) << c.face;
        EXPECT_EQ(TextRasterizer::FamilyOf(font), c.family) << c.face;
    }
}

TEST(FontMatch, TheFullWidthFaceOfTheFixedPitchFaceIsItsProportionalSibling)
{
    for (const std::uint8_t charSet : {GB2312_CHARSET, SHIFTJIS_CHARSET}) {
        LogicalFont font = Font("WenQuanYi Zen Hei Mono", -24, kAntialiasedQuality, kFixedPitch);
        font.charSet = charSet;
        const auto fixed = MatchFace(font);
        // Skips on systems where the monospaced CJK face is missing, because a fallback match
        // would make the checks below meaningless.
        if (!fixed || fixed->family != "WenQuanYi Zen Hei Mono")
            GTEST_SKIP() << "the CJK package's faces (fonts-wqy-zenhei) are not installed";
        // The full-width face chosen for the fixed-pitch face must be the proportional family. It
        // is another index within the same font collection file, and it must be able to show CJK
        // text.
        const auto wide = MatchFullWidthFace(font, *fixed);
        ASSERT_TRUE(wide.has_value()) << int{charSet};
        EXPECT_EQ(wide->family, "WenQuanYi Zen Hei") << int{charSet};
        EXPECT_EQ(wide->file, fixed->file) << "a face of the same collection comes first";
        EXPECT_NE(wide->index, fixed->index);
        EXPECT_TRUE(wide->showsCjk);
    }
}

TEST(FontMatch, CharacterSetsChooseTheCodePage)
{
    EXPECT_EQ(CodePageOfCharset(SHIFTJIS_CHARSET), CodePage::ShiftJis);
    EXPECT_EQ(CodePageOfCharset(GB2312_CHARSET), CodePage::Gbk);
    // Any character set without its own code page falls back to the ANSI code page.
    EXPECT_EQ(CodePageOfCharset(DEFAULT_CHARSET), CodePage::Ansi());
}

TEST(TextRasterizer, FixedPitchCellsAreHalfWidthPerByte)
{
    // In this fixed-pitch font every byte takes half the 24-pixel em. "AB1" is 3 bytes and 36
    // pixels wide, while the two-ideograph GBK string is 4 bytes and 48 pixels.
    LogicalFont font = Font("Fixed", -24, kNonAntialiasedQuality, kFixedPitch);
    font.charSet = GB2312_CHARSET;
    TextExtent latin;
    ASSERT_TRUE(TextRasterizer::Measure(font, "AB1", &latin));
    EXPECT_EQ(latin.cx, 36);
    TextExtent chinese;
    ASSERT_TRUE(TextRasterizer::Measure(font, kChineseGbk, &chinese));
    EXPECT_EQ(chinese.cx, 48);
    EXPECT_EQ(chinese.cy, latin.cy);
    EXPECT_GE(latin.cy, 24);
    // The extent starts at 7,7 so the checks show that Measure overwrites both fields. Empty text
    // gives width 0 but still the full line height.
    TextExtent empty{7, 7};
    ASSERT_TRUE(TextRasterizer::Measure(font, "", &empty));
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, latin.cy);
}

TEST(TextRasterizer, FixedPitchCharactersStandInTheCellsOfTheirBytes)
{
    // The face draws some double-byte characters half as wide as others, or narrower still; each
    // still takes two bytes' cell, and the ideograph after it starts where the bytes before it end.
    LogicalFont font = Font("Fixed", -24, kAntialiasedQuality, kFixedPitch);
    font.charSet = GB2312_CHARSET;
    const AnsiString zhong = kChineseGbk.substr(0, 2);
    struct Case {
        const char* what;
        AnsiString before;
    };
    const Case cases[] = {
        {"two dashes", "\xA1\xAA\xA1\xAA"},
        {"quotation marks", "\xA1\xB0\xA1\xB1"},
        {"a middle dot", "\xA1\xA4"},
        {"a full stop, as wide as its cell", "\xA1\xA3"},
        {"Latin letters", "AB1"},
        {"a lead byte with a stray second byte", "\x81\x20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each byte before the ideograph takes 12 pixels. For "AB1" the ideograph's cell spans 36
        // to 60, and the reported width is 60.
        const int start = 12 * static_cast<int>(c.before.size());
        std::vector<CoverageBlock> glyphs;
        TextExtent cell;
        const auto collect = [&](const CoverageBlock& b) { glyphs.push_back(b); };
        ASSERT_TRUE(TextRasterizer::Rasterize(font, c.before + zhong, collect, &cell));
        EXPECT_EQ(cell.cx, start + 24);
        ASSERT_FALSE(glyphs.empty());
        // The last block is taken to be the appended ideograph's glyph, since it is drawn after
        // the bytes before it.
        const CoverageBlock& last = glyphs.back();
        EXPECT_GE(last.x, start);
        EXPECT_LE(last.x + last.width, start + 24);
        // The glyphs before it stay inside the cells of the bytes before.
        for (std::size_t i = 0; i + 1 < glyphs.size(); ++i) {
            EXPECT_GE(glyphs[i].x, 0) << i;
            EXPECT_LE(glyphs[i].x + glyphs[i].width, start) << i;
        }
    }
    const AnsiString dash = "\xA1\xAA";
    std::vector<CoverageBlock> alone;
    ASSERT_TRUE(TextRasterizer::Rasterize(font, dash, [&](const CoverageBlock& b) { alone.push_back(b); }));
    ASSERT_EQ(alone.size(), 1u);
    // For centring, the left margin x and the right margin 24 - x - width must agree within one
    // pixel.
    EXPECT_NEAR(alone[0].x, 24 - alone[0].x - alone[0].width, 1) << "the dash is centred in its cell";
}

namespace {

// The game's fixed-pitch text sizes: the save menu's dates and captions, the title's and the
// message rows' (drawn at twice their size, then reduced), the novel and list rows' and the lyrics'.
struct TextSize {
    // A negative height is the em size in pixels, as the em = -size.height below relies on.
    int height;
    std::uint8_t quality;
};
constexpr TextSize kGameTextSizes[] = {{-12, kNonAntialiasedQuality}, {-16, kNonAntialiasedQuality},
                                       {-36, kNonAntialiasedQuality}, {-40, kNonAntialiasedQuality},
                                       {-24, kAntialiasedQuality},     {-48, kAntialiasedQuality}};

// The CJK package's fixed-pitch face at one size, or nothing where it is not installed.
std::optional<LogicalFont> GameFont(const TextSize& size)
{
    LogicalFont font = Font("WenQuanYi Zen Hei Mono", size.height, size.quality, kFixedPitch);
    font.charSet = GB2312_CHARSET;
    // If the face resolves to any other family, the monospaced CJK face is not installed and the
    // caller skips.
    if (TextRasterizer::FamilyOf(font) != "WenQuanYi Zen Hei Mono")
        return std::nullopt;
    return font;
}

// The text's coverage in its cell, overlapping glyphs taking the stronger coverage.
TestSupport::CoveragePlane Line(const LogicalFont& font, const std::string& text)
{
    TextExtent cell;
    EXPECT_TRUE(TextRasterizer::Measure(font, text, &cell));
    // The plane is sized from Measure and zero-filled, so pixels no glyph touches read as 0.
    TestSupport::CoveragePlane plane{cell.cx, cell.cy, std::vector<std::uint8_t>(static_cast<std::size_t>(cell.cx) * cell.cy)};
    TextRasterizer::Rasterize(font, text, [&](const CoverageBlock& b) {
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                const int px = b.x + x, py = b.y + y;
                // Pixels a block draws outside the measured cell are dropped instead of written
                // out of bounds.
                if (px >= 0 && py >= 0 && px < plane.width && py < plane.height) {
                    std::uint8_t& to = plane.coverage[static_cast<std::size_t>(py) * plane.width + px];
                    // Taking the maximum keeps a later, fainter block from erasing coverage an
                    // earlier overlapping block left.
                    to = std::max(to, b.coverage[y * b.pitch + x]);
                }
            }
    });
    return plane;
}

} // namespace

TEST(TextRasterizer, FixedPitchDashesJoinAndSignsStandInTheirCellsAtEveryGameSize)
{
    // The fixed-pitch face draws the dash and the quotation marks half an em wide; the dash is
    // drawn from the proportional face of the package, a full em, so that two meet.
    for (const TextSize& size : kGameTextSizes) {
        SCOPED_TRACE("height " + std::to_string(size.height) + (size.quality == kAntialiasedQuality ? ", smooth" : ", plain"));
        const std::optional<LogicalFont> font = GameFont(size);
        if (!font)
            GTEST_SKIP() << "the signs are checked in the WenQuanYi Zen Hei faces (fonts-wqy-zenhei)";
        const int em = -size.height;
        const TestSupport::CoveragePlane song = Line(*font, CodePage::FromUtf8("「啦——啦啦——」", CodePage::Gbk));
        // The dashes sit in cells 2-3 and 6-7, each full-width character one em wide. At em 24
        // with first = 2, the checked span runs from 54 to 90: it crosses the join at 72 and
        // leaves a quarter em free at each outer end.
        for (const int first : {2, 6})
            EXPECT_TRUE(TestSupport::UnbrokenLine(song, first * em + em / 4, (first + 2) * em - em / 4))
                << "the dashes in the cells " << first << " and " << first + 1 << " are not one line";
        for (const TestSupport::SignCase& c : TestSupport::FullWidthSignCases())
            TestSupport::ExpectSignInItsCell(c, [&](const std::string& gbk) { return Line(*font, gbk); }, em);
    }
}

TEST(TextRasterizer, PlainFontsGiveFullCoverageOnlyAndAntialiasedOnesGreyLevels)
{
    LogicalFont font = Font("Gothic", -24, kNonAntialiasedQuality, kFixedPitch);
    font.charSet = GB2312_CHARSET;
    const Collected plain = Collect(font, kChineseGbk);
    // A non-antialiased font writes only full coverage, 255.
    EXPECT_EQ(plain.levels, std::set<int>{255});
    font.quality = kAntialiasedQuality;
    const Collected smooth = Collect(font, kChineseGbk);
    // Antialiasing must produce many distinct grey levels and still reach full coverage in solid
    // strokes.
    EXPECT_GT(smooth.levels.size(), 10u);
    EXPECT_TRUE(smooth.levels.count(255));
    EXPECT_FALSE(TextRasterizer::IsAntialiased(Font("x", -12, kNonAntialiasedQuality)));
    // The default quality counts as antialiased; only the explicit non-antialiased quality turns
    // it off.
    EXPECT_TRUE(TextRasterizer::IsAntialiased(Font("x", -12, kDefaultQuality)));
}

TEST(TextRasterizer, GlyphsLandInsideTheirCell)
{
    LogicalFont font = Font("Gothic", -24, kAntialiasedQuality, kFixedPitch);
    font.charSet = GB2312_CHARSET;
    TextExtent cell;
    // Two ideographs (4 bytes) and "AH" (2 bytes) make 6 bytes at 12 pixels each, giving 72. Every
    // nonzero pixel must fall within that cell.
    const Collected c = Collect(font, kChineseGbk + "AH", &cell);
    EXPECT_GE(c.left, 0);
    EXPECT_GE(c.top, 0);
    EXPECT_LE(c.right, cell.cx);
    EXPECT_LE(c.bottom, cell.cy);
    EXPECT_EQ(cell.cx, 72);
}

TEST(TextRasterizer, PositiveHeightsGiveTheCellHeight)
{
    TextExtent cell;
    ASSERT_TRUE(TextRasterizer::Measure(Font("Gothic", 30, kAntialiasedQuality), "A", &cell));
    // A positive height is the cell height, not the em, so the line comes out about 30 pixels
    // tall.
    EXPECT_NEAR(cell.cy, 30, 1);
}

TEST(TextRasterizer, HugeHeightsAreClamped)
{
    TextExtent cell;
    // An absurd em is clamped, so the cell stays within twice kMaxPixelHeight. A height of 0 takes
    // at least the default pixel height.
    ASSERT_TRUE(TextRasterizer::Measure(Font("Gothic", -1'000'000, kNonAntialiasedQuality), "A", &cell));
    EXPECT_LE(cell.cy, TextRasterizer::kMaxPixelHeight * 2);
    ASSERT_TRUE(TextRasterizer::Measure(Font("Gothic", 0, kNonAntialiasedQuality), "A", &cell));
    EXPECT_GE(cell.cy, TextRasterizer::kDefaultPixelHeight);
}

TEST(TextRasterizer, BoldWidensStrokesAndUnderlineAddsABar)
{
    LogicalFont font = Font("Gothic", -24, kNonAntialiasedQuality, kFixedPitch);
    int regular = 0;
    // The total width of the blocks drawn for "l" stands in for stroke width; weight 700 must make
    // it larger.
    TextRasterizer::Rasterize(font, "l", [&](const CoverageBlock& b) { regular += b.width; });
    font.weight = 700;
    int bold = 0;
    TextRasterizer::Rasterize(font, "l", [&](const CoverageBlock& b) { bold += b.width; });
    EXPECT_GT(bold, regular);
    font.weight = 400;
    font.underline = true;
    TextExtent cell;
    int blocks = 0;
    CoverageBlock last;
    // The underline arrives as one block after the two glyphs. It starts at x 0, spans the full
    // cell width and ends inside the cell height.
    TextRasterizer::Rasterize(font, "ab", [&](const CoverageBlock& b) { ++blocks, last = b; }, &cell);
    EXPECT_EQ(blocks, 3);
    EXPECT_EQ(last.x, 0);
    EXPECT_EQ(last.width, cell.cx);
    EXPECT_LT(last.y + last.height, cell.cy + 1);
}
