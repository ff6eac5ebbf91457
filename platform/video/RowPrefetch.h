// RowPrefetch: asks the cache for a row of pixels a few rows before a row-by-row copy reaches it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace video {

// How many rows ahead a row loop asks for.
inline constexpr int kPrefetchRows = 4;

// Rows up to this many bytes are asked for ahead: a rectangle of short rows a whole picture pitch
// apart touches a few cache lines per row, too few for the hardware prefetcher to catch on, so
// each row would wait for memory. Longer rows stream well without help.
inline constexpr std::size_t kPrefetchRowBytes = 1024;

// Asks for the `bytes` bytes at `row`, to be read (forWrite false) or written.
inline void PrefetchRow(const std::uint8_t* row, std::size_t bytes, bool forWrite)
{
    for (std::size_t i = 0; i < bytes; i += 64) {
        if (forWrite)
            __builtin_prefetch(row + i, 1);
        else
            __builtin_prefetch(row + i, 0);
    }
}

} // namespace video
