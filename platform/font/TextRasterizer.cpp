// TextRasterizer: lays out code-page text in a logical font and rasterises it with FreeType.
#include "platform/font/TextRasterizer.h"

#include "platform/classes/Exception.h"
#include "platform/codepage/CodePage.h"
#include "platform/font/FontMatch.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Weights from this one on count as bold, as in the system's font mapper.
constexpr int kBoldWeight = 600;
// Layout stops once the pen has gone this far: nothing beyond can land on any bitmap.
constexpr long long kMaxPen = INT_MAX / 2;

// Whole pixels of a 26.6 value, rounded to nearest.
int Round26(long v) { return static_cast<int>((v + 32) >> 6); }
// Whole pixels of a 26.6 value, rounded up.
int Ceil26(long v) { return static_cast<int>((v + 63) >> 6); }

// Decodes UTF-8 (valid, as the code-page conversion makes it) into code points.
std::vector<char32_t> CodePoints(const std::string& utf8)
{
    std::vector<char32_t> out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::vector<char32_t> Decode(std::string_view text, int codePage)
{
    try {
        return CodePoints(CodePage::ToUtf8(text, codePage));
    } catch (const EConvertError&) {
        // A code page iconv does not know: show the bytes as Latin-1.
        return std::vector<char32_t>(text.begin(), text.end());
    }
}

// A character of the text and the bytes it takes in the code page; a character that only stands
// for the rest of a broken byte pair takes none.
struct TextChar {
    char32_t cp = 0;
    int bytes = 0;
};

std::vector<TextChar> DecodeText(const LogicalFont& font, std::string_view text)
{
    const int codePage = CodePageOfCharset(font.charSet);
    // The characters' bytes: a lead byte takes the byte after it along.
    std::vector<std::string_view> units;
    for (std::size_t i = 0; i < text.size();) {
        const bool pair = CodePage::IsLeadByte(static_cast<unsigned char>(text[i]), codePage) && i + 1 < text.size();
        const std::size_t n = pair ? 2 : 1;
        units.push_back(text.substr(i, n));
        i += n;
    }
    std::vector<TextChar> chars;
    chars.reserve(units.size());
    const std::vector<char32_t> whole = Decode(text, codePage);
    if (whole.size() == units.size()) {
        for (std::size_t i = 0; i < units.size(); ++i)
            chars.push_back({whole[i], static_cast<int>(units[i].size())});
        return chars;
    }
    // A broken byte pair decodes to more than one character: the pairs are decoded one by one.
    for (const std::string_view unit : units) {
        const std::vector<char32_t> decoded = Decode(unit, codePage);
        for (std::size_t k = 0; k < decoded.size(); ++k)
            chars.push_back({decoded[k], k == 0 ? static_cast<int>(unit.size()) : 0});
    }
    return chars;
}

bool Antialiased(const LogicalFont& font) { return font.quality != kNonAntialiasedQuality; }

// Sets the face to a font height, clamped. The character cell is one em high, as in the
// system's CJK faces, so a negative height (the character height) and a positive one (the cell
// height) both give the em size.
bool SetHeight(FT_Face face, int height)
{
    const long pixels = std::min(height == 0 ? TextRasterizer::kDefaultPixelHeight : std::abs(height),
                                 TextRasterizer::kMaxPixelHeight);
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    request.height = pixels * 64;
    return FT_Request_Size(face, &request) == 0;
}

// An ideograph ("middle") whose box is the face's ideographic box.
constexpr char32_t kIdeograph = 0x4E2D;

// The ascent of the em-high cell: the one that centres the face's ideographs vertically in it
// (the layouts of the system's screens centre text by the cell), or the face's own ascender share
// when it has no ideograph.
int CellAscent(FT_Face face, int em, FT_Int32 loadTarget)
{
    if (FT_Get_Char_Index(face, kIdeograph) != 0 && FT_Load_Char(face, kIdeograph, FT_LOAD_DEFAULT | loadTarget) == 0) {
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        const long spare = static_cast<long>(em) * 64 - m.height;
        return std::clamp(Ceil26(m.horiBearingY + spare / 2), 0, em);
    }
    const long span = face->ascender - face->descender;
    return span > 0 ? static_cast<int>(static_cast<long long>(em) * face->ascender / span) : em;
}

// A face set to the size of one font, with the styles the font asks that the face lacks.
struct StyledFace {
    FT_Face face = nullptr;
    bool embolden = false;
    bool oblique = false;
};

// The faces of one font at its size, with what the font asks beyond them.
struct SizedFace {
    StyledFace main;
    // Fixed pitch only: the face that lends full-width glyphs (MatchFullWidthFace), if any.
    std::optional<StyledFace> fullWidth;
    bool antialiased = true;
    // Characters sit in cells of half an em a byte.
    bool fixedPitch = false;
    int ascent = 0;
    int descent = 0;
};

FT_Int32 LoadTarget(bool antialiased) { return antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO; }

StyledFace Styled(FT_Face face, const LogicalFont& font)
{
    return {face, font.weight >= kBoldWeight && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0,
            font.italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0};
}

// A horizontal bar of the cell: top row and thickness.
struct Bar {
    int y = 0;
    int thickness = 0;
};

class Rasterizer {
public:
    static Rasterizer& Instance()
    {
        static Rasterizer instance;
        return instance;
    }

    ~Rasterizer()
    {
        for (auto& [key, face] : faces_)
            FT_Done_Face(face);
        if (library_ != nullptr)
            FT_Done_FreeType(library_);
    }

    std::mutex& Lock() { return lock_; }

    // Under Lock(): the faces of the font at its size, or nothing.
    std::optional<SizedFace> Prepare(const LogicalFont& font)
    {
        const std::optional<FaceLocation>& location = Locate(font);
        if (!location)
            return std::nullopt;
        FT_Face face = Open(*location);
        if (face == nullptr || !SetHeight(face, font.height))
            return std::nullopt;
        SizedFace sized;
        sized.main = Styled(face, font);
        sized.antialiased = Antialiased(font);
        sized.fixedPitch = (font.pitchAndFamily & 3) == kFixedPitch;
        if (sized.fixedPitch)
            if (const std::optional<FaceLocation>& lender = LocateFullWidth(font, *location))
                if (FT_Face wide = Open(*lender); wide != nullptr && SetHeight(wide, font.height))
                    sized.fullWidth = Styled(wide, font);
        const int em = face->size->metrics.y_ppem;
        sized.ascent = CellAscent(face, em, LoadTarget(sized.antialiased));
        sized.descent = em - sized.ascent;
        return sized;
    }

    const std::optional<FaceLocation>& Locate(const LogicalFont& font)
    {
        const std::string key = KeyOf(font);
        auto it = locations_.find(key);
        if (it == locations_.end())
            it = locations_.emplace(key, MatchFace(font)).first;
        return it->second;
    }

private:
    // What face matching reads of a font.
    static std::string KeyOf(const LogicalFont& font)
    {
        return font.faceName + '\n' + std::to_string(CodePageOfCharset(font.charSet)) + '\n' +
               std::to_string(font.weight >= kBoldWeight) + std::to_string(font.italic) +
               std::to_string((font.pitchAndFamily & 3) == kFixedPitch);
    }

    const std::optional<FaceLocation>& LocateFullWidth(const LogicalFont& font, const FaceLocation& fixedFace)
    {
        const std::string key = KeyOf(font);
        auto it = fullWidthLocations_.find(key);
        if (it == fullWidthLocations_.end())
            it = fullWidthLocations_.emplace(key, MatchFullWidthFace(font, fixedFace)).first;
        return it->second;
    }

    Rasterizer()
    {
        if (FT_Init_FreeType(&library_) != 0)
            library_ = nullptr;
    }

    FT_Face Open(const FaceLocation& location)
    {
        if (library_ == nullptr)
            return nullptr;
        const std::string key = location.file + '#' + std::to_string(location.index);
        if (const auto it = faces_.find(key); it != faces_.end())
            return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(library_, location.file.c_str(), location.index, &face) != 0)
            return nullptr;
        faces_.emplace(key, face);
        return face;
    }

    std::mutex lock_;
    FT_Library library_ = nullptr;
    std::map<std::string, std::optional<FaceLocation>> locations_;
    std::map<std::string, std::optional<FaceLocation>> fullWidthLocations_;
    std::map<std::string, FT_Face> faces_;
};

// Loads one character into the face's glyph slot with the font's synthesis; rendered when asked.
// The slot, or null when the character cannot be loaded.
FT_GlyphSlot LoadGlyph(const StyledFace& styled, bool antialiased, char32_t cp, bool render)
{
    if (FT_Load_Char(styled.face, cp, FT_LOAD_DEFAULT | LoadTarget(antialiased)) != 0)
        return nullptr;
    FT_GlyphSlot slot = styled.face->glyph;
    if (styled.embolden)
        FT_GlyphSlot_Embolden(slot);
    if (styled.oblique)
        FT_GlyphSlot_Oblique(slot);
    if (!render || slot->format == FT_GLYPH_FORMAT_BITMAP)
        return slot;
    return FT_Render_Glyph(slot, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0 ? slot : nullptr;
}

// The rendered glyph's bitmap as coverage bytes; false for pixel modes that carry no coverage.
bool GlyphCoverage(const FT_Bitmap& bitmap, bool antialiased, std::vector<std::uint8_t>& out)
{
    const int w = static_cast<int>(bitmap.width);
    const int h = static_cast<int>(bitmap.rows);
    out.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                dst[x] = antialiased ? row[x] : (row[x] >= 128 ? 255 : 0);
            else
                return false;
        }
    }
    return true;
}

// Underline and strike-out bars of the sized face, in cell rows.
Bar UnderlineBar(const SizedFace& sized)
{
    const FT_Face face = sized.main.face;
    const FT_Fixed scale = face->size->metrics.y_scale;
    const int thickness = std::max(1, Round26(FT_MulFix(face->underline_thickness, scale)));
    const int below = std::max(1, Round26(-FT_MulFix(face->underline_position, scale)));
    return {sized.ascent + std::min(below, std::max(0, sized.descent - thickness)), thickness};
}

Bar StrikeOutBar(const SizedFace& sized)
{
    const FT_Face face = sized.main.face;
    const FT_Fixed scale = face->size->metrics.y_scale;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->yStrikeoutSize > 0)
        return {sized.ascent - Round26(FT_MulFix(os2->yStrikeoutPosition, scale)),
                std::max(1, Round26(FT_MulFix(os2->yStrikeoutSize, scale)))};
    return {sized.ascent - sized.ascent / 3, UnderlineBar(sized).thickness};
}

// The left edge of the cell after `bytes` bytes of fixed-pitch text: half an em a byte.
long long FixedPitchPen(const SizedFace& sized, long long bytes)
{
    return (bytes * sized.main.face->size->metrics.x_ppem + 1) / 2;
}

// Whether a character opens or closes a quotation: its mark stands at the side of the quoted text.
bool OpensQuote(char32_t cp) { return cp == 0x2018 || cp == 0x201C; }
bool ClosesQuote(char32_t cp) { return cp == 0x2019 || cp == 0x201D; }

// A glyph of the text, loaded into its face's slot, where it stands and the columns it may cover.
struct PlacedGlyph {
    FT_GlyphSlot slot = nullptr;
    int x = 0; // the origin
    int clipLeft = INT_MIN;
    int clipRight = INT_MAX;
};

// The full-width face's glyph of a character whose cell is `cell` pixels wide, when that glyph
// fills the cell; null otherwise.
FT_GlyphSlot FullWidthGlyph(const SizedFace& sized, char32_t cp, long long cell, bool render)
{
    if (!sized.fullWidth || FT_Get_Char_Index(sized.fullWidth->face, cp) == 0)
        return nullptr;
    FT_GlyphSlot slot = LoadGlyph(*sized.fullWidth, sized.antialiased, cp, render);
    return slot != nullptr && std::abs(Round26(slot->advance.x) - cell) <= 1 ? slot : nullptr;
}

// The glyph of a fixed-pitch character in its cell from `left` to `right`. The system's fixed-pitch
// faces draw every double-byte character a full cell wide; a CJK fixed-pitch face draws some of them
// (dashes, quotation marks, the middle dot) half wide, so such a character is drawn from the
// full-width face when that face's glyph fills the cell: a dash then meets the next one. Such a glyph
// is cut to its cell, so that the smoothing of its ends stays off the neighbours. A glyph still
// narrower than its cell stands as the system's full-width forms stand: an opening quotation mark at
// the right of its cell, next to the text it opens, a closing one at the left, any other centred.
PlacedGlyph PlaceInCell(const SizedFace& sized, const TextChar& c, long long left, long long right, bool render)
{
    const long long cell = right - left;
    FT_GlyphSlot slot = LoadGlyph(sized.main, sized.antialiased, c.cp, render);
    if (slot == nullptr)
        return {};
    const long long advance = Round26(slot->advance.x);
    if (advance < cell && c.bytes == 2)
        if (FT_GlyphSlot wide = FullWidthGlyph(sized, c.cp, cell, render); wide != nullptr)
            return {wide, static_cast<int>(left + (cell - Round26(wide->advance.x)) / 2), static_cast<int>(left),
                    static_cast<int>(right)};
    long long x = left + (cell - advance) / 2;
    if (advance < cell && OpensQuote(c.cp))
        x = right - advance;
    else if (advance < cell && ClosesQuote(c.cp))
        x = left;
    return {slot, static_cast<int>(x)};
}

// Walks the text: for every character, loads it and calls visit(glyph) before moving the pen on. A
// fixed-pitch font gives every character a cell of half an em for each byte it takes in the code
// page, as the system's fixed-pitch text output does, and places the glyph there (PlaceInCell):
// whatever width the face gives a glyph, the text after it still stands where its bytes say.
// Other fonts advance by each glyph's own width.
template <typename Visit> int LayOut(const SizedFace& sized, const std::vector<TextChar>& text, bool render, Visit&& visit)
{
    long long pen = 0;
    long long bytes = 0;
    for (const TextChar& c : text) {
        if (pen > kMaxPen)
            break;
        if (sized.fixedPitch) {
            bytes += c.bytes;
            const long long next = FixedPitchPen(sized, bytes);
            if (const PlacedGlyph glyph = PlaceInCell(sized, c, pen, next, render); glyph.slot != nullptr)
                visit(glyph);
            pen = next;
        } else if (FT_GlyphSlot slot = LoadGlyph(sized.main, sized.antialiased, c.cp, render); slot != nullptr) {
            visit(PlacedGlyph{slot, static_cast<int>(pen)});
            pen += Round26(slot->advance.x);
        }
    }
    return static_cast<int>(std::min(pen, kMaxPen));
}

void EmitBar(const Bar& bar, int width, const CoverageSink& sink)
{
    if (width <= 0)
        return;
    const std::vector<std::uint8_t> row(static_cast<std::size_t>(width), 255);
    sink(CoverageBlock{0, bar.y, width, bar.thickness, 0, row.data()});
}

} // namespace

namespace TextRasterizer {

bool Measure(const LogicalFont& font, std::string_view text, TextExtent* extent)
{
    const std::vector<TextChar> chars = DecodeText(font, text);
    Rasterizer& rasterizer = Rasterizer::Instance();
    std::lock_guard guard(rasterizer.Lock());
    const std::optional<SizedFace> sized = rasterizer.Prepare(font);
    if (!sized)
        return false;
    const int width = LayOut(*sized, chars, false, [](const PlacedGlyph&) {});
    if (extent != nullptr)
        *extent = TextExtent{width, sized->ascent + sized->descent};
    return true;
}

bool Rasterize(const LogicalFont& font, std::string_view text, const CoverageSink& sink, TextExtent* extent)
{
    const std::vector<TextChar> chars = DecodeText(font, text);
    Rasterizer& rasterizer = Rasterizer::Instance();
    std::lock_guard guard(rasterizer.Lock());
    const std::optional<SizedFace> sized = rasterizer.Prepare(font);
    if (!sized)
        return false;
    std::vector<std::uint8_t> coverage;
    const int width = LayOut(*sized, chars, true, [&](const PlacedGlyph& glyph) {
        const FT_GlyphSlot slot = glyph.slot;
        if (slot->bitmap.width == 0 || slot->bitmap.rows == 0 || !GlyphCoverage(slot->bitmap, sized->antialiased, coverage))
            return;
        const int w = static_cast<int>(slot->bitmap.width);
        const long long x = static_cast<long long>(glyph.x) + slot->bitmap_left;
        const long long first = std::max<long long>(x, glyph.clipLeft);
        const long long end = std::min<long long>(x + w, glyph.clipRight);
        if (first >= end)
            return;
        sink(CoverageBlock{static_cast<int>(first), sized->ascent - slot->bitmap_top, static_cast<int>(end - first),
                           static_cast<int>(slot->bitmap.rows), w, coverage.data() + (first - x)});
    });
    if (font.underline)
        EmitBar(UnderlineBar(*sized), width, sink);
    if (font.strikeOut)
        EmitBar(StrikeOutBar(*sized), width, sink);
    if (extent != nullptr)
        *extent = TextExtent{width, sized->ascent + sized->descent};
    return true;
}

std::string FamilyOf(const LogicalFont& font)
{
    Rasterizer& rasterizer = Rasterizer::Instance();
    std::lock_guard guard(rasterizer.Lock());
    const std::optional<FaceLocation>& location = rasterizer.Locate(font);
    return location ? location->family : std::string();
}

bool CanShow(const LogicalFont& font)
{
    Rasterizer& rasterizer = Rasterizer::Instance();
    std::lock_guard guard(rasterizer.Lock());
    const std::optional<FaceLocation>& location = rasterizer.Locate(font);
    return location && ShowsTextOf(*location, font.charSet);
}

bool IsAntialiased(const LogicalFont& font) { return Antialiased(font); }

} // namespace TextRasterizer
