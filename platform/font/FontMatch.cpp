// FontMatch: the installed face that fontconfig chooses for a logical font.
#include "platform/font/FontMatch.h"

#include "platform/classes/Exception.h"
#include "platform/codepage/CodePage.h"
#include "platform/system/LeakChecking.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace {

// A CJK ideograph ("one") that every face able to show Japanese or Chinese text holds.
constexpr FcChar32 kCjkProbe = 0x4E00;

// Lets a unique_ptr release fontconfig patterns, so every early return frees them.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

// Gives the fontconfig language tag of a code page; any code page not listed, the ANSI ones
// included, asks for Japanese.
const char* LanguageOf(int codePage)
{
    switch (codePage) {
    case CodePage::Gbk: return "zh-cn";
    case 949: return "ko";
    case 950: return "zh-tw";
    default: return "ja";
    }
}

// The face name is stored in the font's code page; when it cannot be converted, its bytes are
// passed to fontconfig unchanged.
AnsiString FaceNameUtf8(const LogicalFont& font, int codePage)
{
    try {
        return CodePage::ToUtf8(font.faceName, codePage);
    } catch (const EConvertError&) {
        return font.faceName;
    }
}

// The request: family (when given), language, weight, slant and spacing.
Pattern MakeRequest(const LogicalFont& font, bool withFamily)
{
    Pattern request(FcPatternCreate());
    if (!request)
        return nullptr;
    const int codePage = CodePageOfCharset(font.charSet);
    const AnsiString family = FaceNameUtf8(font, codePage);
    if (withFamily && !family.empty())
        FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(request.get(), FC_LANG, reinterpret_cast<const FcChar8*>(LanguageOf(codePage)));
    // A weight of 0 or less is asked as 400, the OpenType regular weight, before conversion to
    // fontconfig's scale.
    FcPatternAddInteger(request.get(), FC_WEIGHT, FcWeightFromOpenType(font.weight > 0 ? font.weight : 400));
    FcPatternAddInteger(request.get(), FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The low two bits of pitchAndFamily hold the pitch; only fixed pitch asks for monospaced
    // faces.
    if ((font.pitchAndFamily & 3) == kFixedPitch)
        FcPatternAddInteger(request.get(), FC_SPACING, FC_MONO);
    // Substitution has to follow every property added above and precede the match, with the
    // configuration's rules first and the defaults after.
    FcConfigSubstitute(nullptr, request.get(), FcMatchPattern);
    FcDefaultSubstitute(request.get());
    return request;
}

Pattern BestMatch(const LogicalFont& font, bool withFamily)
{
    Pattern request = MakeRequest(font, withFamily);
    if (!request)
        return nullptr;
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, request.get(), &result));
    // A pattern returned with any other result is dropped and freed.
    return result == FcResultMatch ? std::move(match) : nullptr;
}

bool ShowsCjk(const FcPattern* face)
{
    FcCharSet* chars = nullptr;
    // A face whose pattern has no character set counts as lacking CJK.
    return FcPatternGetCharSet(face, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, kCjkProbe);
}

std::optional<FaceLocation> Describe(const FcPattern* face)
{
    FcChar8* file = nullptr;
    // A face without a file path cannot be opened, so it gives nothing.
    if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    FaceLocation location;
    location.file = reinterpret_cast<const char*>(file);
    // A missing index leaves 0 and a missing family leaves an empty name.
    FcPatternGetInteger(face, FC_INDEX, 0, &location.index);
    FcChar8* family = nullptr;
    if (FcPatternGetString(face, FC_FAMILY, 0, &family) == FcResultMatch)
        location.family = reinterpret_cast<const char*>(family);
    location.showsCjk = ShowsCjk(face);
    return location;
}

} // namespace

// fontconfig's configuration parser loses one block while reading the system's configuration
// files; leak checking in sanitised builds ignores it.
#ifdef XE_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

int CodePageOfCharset(std::uint8_t charSet)
{
    switch (charSet) {
    case SHIFTJIS_CHARSET: return CodePage::ShiftJis;
    case GB2312_CHARSET: return CodePage::Gbk;
    default: return CodePage::Ansi();
    }
}

bool ShowsTextOf(const FaceLocation& face, std::uint8_t charSet)
{
    // The CJK code pages need a face holding ideographs; every other code page is shown by any
    // face.
    switch (CodePageOfCharset(charSet)) {
    case CodePage::ShiftJis:
    case CodePage::Gbk:
    case 949:
    case 950: return face.showsCjk;
    default: return true;
    }
}

std::optional<FaceLocation> MatchFace(const LogicalFont& font)
{
    // Nothing is matched when fontconfig cannot be initialised.
    if (FcInit() == FcFalse)
        return std::nullopt;
    Pattern match = BestMatch(font, true);
    // For example, a named face without ideographs triggers a second query without the family;
    // that result replaces the first only when it shows CJK, or when the first query found
    // nothing.
    if (!match || !ShowsCjk(match.get())) {
        Pattern cjk = BestMatch(font, false);
        if (cjk && (ShowsCjk(cjk.get()) || !match))
            match = std::move(cjk);
    }
    return match ? Describe(match.get()) : std::nullopt;
}

std::optional<FaceLocation> MatchFullWidthFace(const LogicalFont& font, const FaceLocation& fixedFace)
{
    if (FcInit() == FcFalse)
        return std::nullopt;
    LogicalFont proportional = font;
    // Clearing the pitch bits and setting variable pitch keeps FC_MONO out of the request; the
    // other bits stay.
    proportional.pitchAndFamily = static_cast<std::uint8_t>((font.pitchAndFamily & ~3) | kVariablePitch);
    const Pattern request = MakeRequest(proportional, false);
    if (!request)
        return std::nullopt;
    FcResult result = FcResultNoMatch;
    // The sorted set lists faces best first; each is merged with the request, so Describe reads
    // the same properties a direct match would give.
    const FontSet candidates(FcFontSort(nullptr, request.get(), FcTrue, nullptr, &result));
    if (!candidates)
        return std::nullopt;
    std::optional<FaceLocation> best;
    for (int i = 0; i < candidates->nfont; ++i) {
        const Pattern face(FcFontRenderPrepare(nullptr, request.get(), candidates->fonts[i]));
        std::optional<FaceLocation> location = face ? Describe(face.get()) : std::nullopt;
        // Skips faces that cannot be described, lack ideographs, or are fixedFace itself (same
        // file and index).
        if (!location || !location->showsCjk || (location->file == fixedFace.file && location->index == fixedFace.index))
            continue;
        // A CJK face from fixedFace's own file wins at once; otherwise the best-ranked other face
        // is kept.
        if (location->file == fixedFace.file)
            return location;
        if (!best)
            best = std::move(location);
    }
    return best;
}
