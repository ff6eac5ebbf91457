/*
 * Builds the quick-save slot's extra data from a picture of the screen and writes the slot with
 * it. ThumbnailBytes has MakeSaveThumbnail shrink the picture, locks the result and copies its
 * pixel rows into a tightly packed vector. WriteQuickSave passes that vector to SaveGameSlotEx for
 * slot 0.
 */
#include "scenario/adventure/QuickSave.h"

#include "graphics/bitmaps/TXeRGBBits.h"
#include "scenario/saves/SaveSlot.h"
#include "shell/helpers/RegistryHold.h"
#include "shell/helpers/SaveThumbnail.h"

#include <algorithm>
#include <cstddef>

std::vector<unsigned char> ThumbnailBytes(TXeRGBBits* screen)
{
    const RegistryHold<TXeRGBBits> thumbnail(MakeSaveThumbnail(screen));
    // A missing thumbnail or a failed lock gives an empty vector, which is saved as no extra data.
    if (!thumbnail || !thumbnail.get()->Lock())
        return {};
    TXeRGBBits& bits = *thumbnail.get();
    // Rows are copied one by one, because the bitmap's pitch may be wider than width × 3 bytes.
    const std::size_t row = static_cast<std::size_t>(kThumbnailWidth) * 3;
    std::vector<unsigned char> bytes(row * kThumbnailHeight);
    for (int y = 0; y < kThumbnailHeight; ++y) {
        const std::uint8_t* from = bits.Bits() + static_cast<std::ptrdiff_t>(y) * bits.Pitch();
        std::copy_n(from, row, bytes.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    }
    bits.Unlock();
    return bytes;
}

bool WriteQuickSave(const AnsiString& folder, const TScenarioRecords& records, TXeRGBBits* screen, std::string* why)
{
    const std::vector<unsigned char> thumbnail = ThumbnailBytes(screen);
    return SaveGameSlotEx(folder, kQuickSaveSlot, records, thumbnail, why);
}
