// The system save: encoding, checked decoding and the file.
#include "scenario/saves/SystemSave.h"

#include "platform/classes/Format.h"
#include "scenario/records/TReadMesTable.h"
#include "scenario/records/TSystemState.h"
#include "scenario/saves/SaveFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace {

// The raw length sits unencoded between the header and the coded data, so the reader can bound it
// before decoding.
constexpr std::size_t LengthSize = 4;
constexpr std::size_t SystemSize = sizeof(TSystemState);
// The system record whole; the map's part is checked on its own.
constexpr std::size_t MinRawLength = SystemSize;
// The map adds only its bytes in use, so the raw length runs from the bare system record to the
// record plus a full map buffer.
constexpr std::size_t MaxRawLength = SystemSize + TReadMesTable::BufferSize;
// 12 bytes: the header and the length, with no coded data.
constexpr std::size_t MinFileSize = SaveHeaderSize + LengthSize;
// The reader's input buffer holds four times the largest raw data.
constexpr std::size_t MaxFileSize = MinFileSize + 4 * MaxRawLength;

} // namespace

std::vector<unsigned char> EncodeSystemSave(const TSystemState& system, const TReadMesTable& readMes)
{
    const auto map = readMes.GetBuffer();
    // A map whose structure does not hold would not load back, so no file is made from it.
    if (!TReadMesTable::IsValid(map))
        return {};
    std::vector<unsigned char> raw;
    raw.reserve(SystemSize + map.size());
    raw.insert(raw.end(), system.Bytes().begin(), system.Bytes().end());
    raw.insert(raw.end(), map.begin(), map.end());

    std::vector<unsigned char> file;
    AppendSaveHeader(file);
    const auto rawLength = static_cast<std::uint32_t>(raw.size());
    // The length is stored in the machine's byte order, as the memcpy in DecodeSystemSave reads
    // it.
    file.insert(file.end(), reinterpret_cast<const unsigned char*>(&rawLength), reinterpret_cast<const unsigned char*>(&rawLength) + LengthSize);
    if (!AppendEncoded(file, raw))
        return {};
    return file;
}

bool DecodeSystemSave(std::span<const unsigned char> file, TSystemState& system, TReadMesTable& readMes, std::string* why)
{
    if (file.size() < MinFileSize || file.size() > MaxFileSize)
        return SaveFailed(why, Format("its %zu bytes are %s for a system save", file.size(),
                                     file.size() < MinFileSize ? "too few" : "too many"));
    if (!HasSaveHeader(file))
        return SaveFailed(why, "it does not begin with a save's header");
    std::uint32_t rawLength;
    std::memcpy(&rawLength, file.data() + SaveHeaderSize, LengthSize);
    // Bounding the stored length first keeps DecodeExactly from being asked for more than a system
    // save can hold.
    if (rawLength < MinRawLength || rawLength > MaxRawLength)
        return SaveFailed(why, Format("it gives its data's length as %u bytes, where a system save holds %zu to %zu", rawLength,
                                     MinRawLength, MaxRawLength));
    const auto raw = DecodeExactly(file.subspan(MinFileSize), rawLength);
    if (!raw)
        return SaveFailed(why, "its data does not decode");
    // The system record is taken before the map is tried, so a damaged map still leaves it loaded
    // and the call returns true.
    system.AssignBytes(std::span(raw->data(), SystemSize));
    // A damaged map costs only the map: the scores, flags and values read above stay.
    if (!readMes.SetBuffer(std::span(raw->data() + SystemSize, rawLength - SystemSize)))
        std::fprintf(stderr, "tvqe: the read-text map of \"%s\" is damaged; it starts empty\n", SystemSaveName);
    return true;
}

bool SaveSystemData(const AnsiString& folder, const TSystemState& system, const TReadMesTable& readMes, std::string* why)
{
    // Anything thrown becomes a false result with its text, so saving never raises.
    try {
        const auto file = EncodeSystemSave(system, readMes);
        if (file.empty())
            return SaveFailed(why, "its data could not be encoded");
        return WriteSaveFile(SaveFilePath(folder, SystemSaveName), file, why);
    } catch (const std::exception& error) {
        return SaveFailed(why, error.what());
    }
}

bool LoadSystemData(const AnsiString& folder, TSystemState& system, TReadMesTable& readMes, std::string* why)
{
    try {
        const auto file = ReadSaveFile(SaveFilePath(folder, SystemSaveName), MinFileSize, MaxFileSize, why);
        // A missing file gives false with `why` left empty; unlike ReadSaveSlot, no reason is
        // filled in here.
        return file && DecodeSystemSave(*file, system, readMes, why);
    } catch (const std::exception& error) {
        return SaveFailed(why, error.what());
    }
}
