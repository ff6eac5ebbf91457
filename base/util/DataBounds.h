// DataBounds: the ranges the drawing code takes for numbers read from game files (positions,
// sizes, times), and the clamp that holds a read number to them, telling the player on stderr.
//
// Positions and sizes stay far inside int, so the sum of a position and a size, or of two
// positions, never overflows; products (a distance times a time) are formed in 64 bits.
#pragma once

#include <cstdint>
#include <string_view>

// A position on a panel or the stage, in pixels.
inline constexpr int kMinDataPosition = -32768;
inline constexpr int kMaxDataPosition = 32767;
// A width or height, in pixels.
inline constexpr int kMaxDataSize = 32767;
// A duration in frames or milliseconds: about four and a half hours at 60 frames a second.
inline constexpr int kMaxDataTime = 1 << 20;

// Where a number was read: the file, its line (1-based) and what the number is.
struct DataPlace {
    std::string_view file;
    int line = 0;
    std::string_view what;
};

// The value held to low..high; a value outside is told on stderr with its place.
int BoundDataNumber(std::int64_t value, int low, int high, const DataPlace& place);
