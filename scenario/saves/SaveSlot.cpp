// Save slots: encoding, checked decoding and the files.
#include "scenario/saves/SaveSlot.h"

#include "platform/classes/Format.h"
#include "scenario/saves/SaveFile.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>

namespace {

// The static_assert below fixes the layout: with an image of 159,924 bytes and an extra block of
// up to 40,200, each record is 59,860 bytes (2 × 59,860 + 4 + 40,200 = 159,924).
constexpr std::size_t RecordSize = sizeof(TGameState);
constexpr std::size_t SnapshotAt = RecordSize;
constexpr std::size_t ExtraLengthAt = 2 * RecordSize;
constexpr std::size_t ExtraAt = ExtraLengthAt + 4;
static_assert(ExtraAt + MaxExtraLength == SlotImageSize);
// The reader's input buffer holds four times the image.
constexpr std::size_t MaxFileSize = SaveHeaderSize + 4 * SlotImageSize;

// A record of the image that the game could run on, or nothing.
std::unique_ptr<TGameState> SaneRecord(std::span<const unsigned char> bytes)
{
    auto record = std::make_unique<TGameState>();
    // AssignBytes may refuse the bytes; IsSane then judges the record as CutLimitDay left it, and
    // that same record is handed back.
    if (!record->AssignBytes(bytes))
        return nullptr;
    record->CutLimitDay();
    if (!record->IsSane())
        return nullptr;
    return record;
}

} // namespace

// Slot 3 gives "TVQE03.sav"; from slot 100 on the number takes three digits.
AnsiString SaveSlotName(int slot) { return Format("TVQE%02d.sav", slot); }

std::vector<unsigned char> EncodeSaveSlot(const TGameState& current, const TGameState& snapshot, std::span<const unsigned char> extra)
{
    // The records get the same IsSane check the reader applies, so no slot is written that
    // DecodeSaveSlot would reject for its records.
    if (extra.size() > MaxExtraLength || !current.IsSane() || !snapshot.IsSane())
        return {};
    // The vector starts zeroed, so any unused tail of the extra area is written as zeros.
    std::vector<unsigned char> image(SlotImageSize);
    std::memcpy(image.data(), current.Bytes().data(), RecordSize);
    std::memcpy(image.data() + SnapshotAt, snapshot.Bytes().data(), RecordSize);
    const auto extraLength = static_cast<std::uint32_t>(extra.size());
    // The length is copied in the machine's byte order, the same way DecodeSaveSlot copies it
    // back.
    std::memcpy(image.data() + ExtraLengthAt, &extraLength, sizeof extraLength);
    if (!extra.empty())
        std::memcpy(image.data() + ExtraAt, extra.data(), extra.size());

    std::vector<unsigned char> file;
    AppendSaveHeader(file);
    // AppendEncoded's bound of four times the image matches the reader's MaxFileSize, so a file
    // returned here passes that size check.
    if (!AppendEncoded(file, image))
        return {};
    return file;
}

bool DecodeSaveSlot(std::span<const unsigned char> file, TGameState* current, TGameState* snapshot, std::size_t& extraLength,
                    std::span<unsigned char> extra, std::string* why)
{
    // A file over 639,704 bytes (8 + 4 × 159,924) is refused before any decoding.
    if (file.size() < SaveHeaderSize || file.size() > MaxFileSize)
        return SaveFailed(why, Format("its %zu bytes are %s for a saved game", file.size(),
                                      file.size() < SaveHeaderSize ? "too few" : "too many"));
    if (!HasSaveHeader(file))
        return SaveFailed(why, "it does not begin with a save's header");
    // A stream that yields more or fewer than SlotImageSize bytes, or that does not end with the
    // input, fails here.
    const auto image = DecodeExactly(file.subspan(SaveHeaderSize), SlotImageSize);
    if (!image)
        return SaveFailed(why, "its data does not decode");
    std::uint32_t length;
    std::memcpy(&length, image->data() + ExtraLengthAt, sizeof length);
    if (length > MaxExtraLength)
        return SaveFailed(why, Format("its extra block of %u bytes is longer than any the game keeps", length));
    // The room check applies only when the block is wanted; an empty span skips the block and does
    // not require it to be empty.
    if (!extra.empty() && extra.size() < length)
        return SaveFailed(why, Format("its extra block of %u bytes is longer than the room given for it", length));
    const auto stored = std::span<const unsigned char>(*image);
    // Both records are checked on copies before any target is written, which is what leaves the
    // targets untouched on failure.
    auto storedCurrent = SaneRecord(stored.subspan(0, RecordSize));
    auto storedSnapshot = SaneRecord(stored.subspan(SnapshotAt, RecordSize));
    if (!storedCurrent || !storedSnapshot)
        return SaveFailed(why, std::string("its ") + (storedCurrent ? "scene-start" : "current") +
                                   " record holds values the game never keeps");

    if (current)
        *current = *storedCurrent;
    if (snapshot)
        *snapshot = *storedSnapshot;
    // The length is reported even when the block is not copied.
    extraLength = length;
    if (!extra.empty() && length != 0)
        std::memcpy(extra.data(), image->data() + ExtraAt, length);
    return true;
}

bool WriteSaveSlot(const AnsiString& folder, int slot, const TGameState& current, const TGameState& snapshot,
                   std::span<const unsigned char> extra, std::string* why)
{
    if (slot < 0)
        return SaveFailed(why, "no slot has a negative number");
    // This gives an overlong block its own reason; EncodeSaveSlot would only return an empty file.
    if (extra.size() > MaxExtraLength)
        return SaveFailed(why, "its extra block is too long");
    // Anything thrown inside becomes a false result with its text, so slot writes never raise.
    try {
        const auto file = EncodeSaveSlot(current, snapshot, extra);
        if (file.empty())
            return SaveFailed(why, "its records could not be encoded into a slot the game reads back");
        return WriteSaveFile(SaveFilePath(folder, SaveSlotName(slot)), file, why);
    } catch (const std::exception& error) {
        return SaveFailed(why, error.what());
    }
}

bool ReadSaveSlot(const AnsiString& folder, int slot, TGameState* current, TGameState* snapshot, std::size_t& extraLength,
                  std::span<unsigned char> extra, std::string* why)
{
    if (slot < 0)
        return SaveFailed(why, "no slot has a negative number");
    try {
        const auto file = ReadSaveFile(SaveFilePath(folder, SaveSlotName(slot)), SaveHeaderSize, MaxFileSize, why);
        if (!file) {
            // ReadSaveFile leaves `why` empty for a missing file, so that case is named here.
            if (why != nullptr && why->empty())
                *why = "it is not there";
            return false;
        }
        return DecodeSaveSlot(*file, current, snapshot, extraLength, extra, why);
    } catch (const std::exception& error) {
        return SaveFailed(why, error.what());
    }
}

bool SaveGameSlot(const AnsiString& folder, int slot, const TScenarioRecords& records, std::string* why)
{
    return WriteSaveSlot(folder, slot, records.current, records.snapshot, {}, why);
}

bool SaveGameSlotEx(const AnsiString& folder, int slot, const TScenarioRecords& records, std::span<const unsigned char> extra,
                    std::string* why)
{
    return WriteSaveSlot(folder, slot, records.current, records.snapshot, extra, why);
}

bool LoadGameSlot(const AnsiString& folder, int slot, TScenarioRecords& records, std::string* why)
{
    std::size_t extraLength = 0;
    // With no room given, the extra block is not copied and its length is dropped; the records
    // change only if every check passes.
    return ReadSaveSlot(folder, slot, &records.current, &records.snapshot, extraLength, {}, why);
}
