/*
 * Holds a number read from a game file to low..high, passing an in-range value through unchanged
 * and reporting a clamped one on stderr with its place.
 */
#include "base/util/DataBounds.h"

#include <algorithm>
#include <cstdio>

int BoundDataNumber(std::int64_t value, int low, int high, const DataPlace& place)
{
    if (value >= low && value <= high)
        return static_cast<int>(value);
    // For example, 40000 held to 0..32767 gives 32767, and that is the value returned.
    const int bounded = static_cast<int>(std::clamp<std::int64_t>(value, low, high));
    std::fprintf(stderr, "tvqe: %.*s line %d: %.*s %lld is outside %d..%d; %d is used\n",
                 static_cast<int>(place.file.size()), place.file.data(), place.line, static_cast<int>(place.what.size()),
                 place.what.data(), static_cast<long long>(value), low, high, bounded);
    return bounded;
}
