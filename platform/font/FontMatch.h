// FontMatch: the installed face that fontconfig chooses for a logical font.
#pragma once

#include "platform/font/LogicalFont.h"

#include <cstdint>
#include <optional>
#include <string>

// One face in one font file.
struct FaceLocation {
    std::string file;
    int index = 0;        // face index inside a collection
    std::string family;   // UTF-8
    bool showsCjk = false; // holds CJK ideographs
};

// The code page a font's character set stands for: its text and its face name are in it.
// DEFAULT_CHARSET and unknown sets give the process's ANSI code page.
int CodePageOfCharset(std::uint8_t charSet);

// Whether text in the code page of `charSet` can be read in the face: any face shows a single-byte
// code page; the Japanese, Chinese and Korean ones need a face that holds CJK ideographs.
bool ShowsTextOf(const FaceLocation& face, std::uint8_t charSet);

// The installed face for `font`: fontconfig's best match for its face name, weight, slant and
// pitch (monospaced when fixed pitch is asked) in the language of its code page. The system draws
// Japanese and Chinese text with every face it asks for, so a match that cannot show CJK text is
// replaced by the best CJK face for the same weight, slant and pitch. Nothing when no face is
// installed. Not thread-safe: the text rasteriser calls it under its lock.
std::optional<FaceLocation> MatchFace(const LogicalFont& font);

// The face that lends full-width glyphs to the fixed-pitch face `fixedFace` of `font`: CJK faces
// give punctuation such as the dash a full em, where their fixed-pitch forms draw it half wide.
// It is fontconfig's best proportional CJK face for the font's language, weight and slant, a face
// of the same font file first (the proportional sibling of a fixed-pitch face); never `fixedFace`
// itself. Nothing when there is none. Not thread-safe, as MatchFace.
std::optional<FaceLocation> MatchFullWidthFace(const LogicalFont& font, const FaceLocation& fixedFace);
