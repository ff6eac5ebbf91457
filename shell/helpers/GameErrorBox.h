// GameErrorBox: the "Game Error" box that tells the player why the game, a screen, a song or the
// story stopped, its text broken into lines so that the box stays narrower than the game's window.
#pragma once

#include "platform/classes/Application.h"

#include <cstddef>
#include <string>
#include <string_view>

// The longest line of a box, in bytes of the code page: the box's font shows about this many
// letters in 480 pixels, three quarters of the game's window (a double-byte character takes two
// bytes and about two letters' width).
inline constexpr std::size_t kBoxLineWidth = 64;

// `text` with each of its lines broken at spaces into lines of at most `width` bytes; a word
// longer than that stands on a line of its own. Breaks only at single-byte spaces, which no
// double-byte character of the game's code pages holds, and keeps the text's own line breaks.
std::string WrapBoxText(std::string_view text, std::size_t width = kBoxLineWidth);

// Shows `text`, wrapped, in a box captioned "Game Error" with `flags`; the box's answer. The text
// is in the ANSI code page, or in `codePage`.
int ShowGameError(std::string_view text, int flags = mbOK | mbIconStop);
int ShowGameError(std::string_view text, int flags, int codePage);
