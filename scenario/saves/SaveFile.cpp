// Save file header, coding, atomic write, bounded read and the failed write's line.
#include "scenario/saves/SaveFile.h"

#include "base/codecs/TRangeCoder.h"
#include "base/packs/TXeSafeFile.h"
#include "platform/classes/Exception.h"
#include "platform/classes/Format.h"
#include "platform/classes/Stream.h"
#include "platform/fs/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace {

// The full header, including its last two bytes, goes at the front of every file AppendSaveHeader
// builds.
constexpr unsigned char SaveHeader[SaveHeaderSize] = {'T', 'V', 'Q', 'E', 0, 1, 0, 0};
// Bytes 6 and 7 are written but not compared, so files that differ there still load.
constexpr std::size_t ComparedHeaderSize = 6;

// The system's reason for `error`, or `otherwise` when it gave none.
std::string SystemReason(int error, std::string otherwise)
{
    // A nonzero system error number wins over the fallback text, so the stored reason is the
    // system's own message whenever one was recorded.
    return error != 0 ? std::string(std::strerror(error)) : std::move(otherwise);
}

} // namespace

void AppendSaveHeader(std::vector<unsigned char>& file) { file.insert(file.end(), std::begin(SaveHeader), std::end(SaveHeader)); }

bool HasSaveHeader(std::span<const unsigned char> file)
{
    // A file shorter than the whole header fails even when its first six bytes match.
    return file.size() >= SaveHeaderSize && std::memcmp(file.data(), SaveHeader, ComparedHeaderSize) == 0;
}

bool AppendEncoded(std::vector<unsigned char>& file, std::span<const unsigned char> raw)
{
    // The output room is four times the input; on any encoder failure nothing is appended and
    // false is returned, so `file` keeps its previous contents.
    const int capacity = static_cast<int>(raw.size() * 4);
    auto coded = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    TRangeEncode encoder;
    if (!encoder.CreateBuffer() || !encoder.Encode(raw.data(), coded.get(), capacity, static_cast<int>(raw.size())))
        return false;
    file.insert(file.end(), coded.get(), coded.get() + encoder.OutSize());
    return true;
}

std::optional<std::vector<unsigned char>> DecodeExactly(std::span<const unsigned char> coded, std::size_t size)
{
    // One byte of room past the size tells a stream that runs on from one that ends there.
    std::vector<unsigned char> raw(size + 1);
    TRangeDecode decoder;
    const int inSize = static_cast<int>(coded.size());
    // Success needs both exact counts: a stream that yields more than `size` bytes fills the spare
    // byte and fails the size check, and coded bytes left unread fail the input check. For a
    // 59,860-byte record the buffer holds 59,861.
    if (!decoder.CreateBuffer() || !decoder.Decode(coded.data(), raw.data(), static_cast<int>(raw.size()), inSize) ||
        decoder.OutSize() != static_cast<int>(size) || decoder.InCount() != inSize)
        return std::nullopt;
    raw.resize(size);
    return raw;
}

AnsiString SaveFilePath(const AnsiString& folder, const AnsiString& name)
{
    // An empty folder gives the bare name, and a folder already ending in either separator gets no
    // second one; "saves" and "a.sav" give "saves\a.sav".
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder + name;
    return folder + "\\" + name;
}

// Always returns false so callers can return it directly; `why` may be null, in which case the
// reason is dropped.
bool SaveFailed(std::string* why, std::string reason)
{
    if (why != nullptr)
        *why = std::move(reason);
    return false;
}

bool WriteSaveFile(const AnsiString& path, std::span<const unsigned char> bytes, std::string* why)
{
    try {
        TXeSafeFile file(path);
        TFileStream& stream = file.Stream();
        // Writing, flushing to disk and committing run in that order and each failure returns at
        // once, so the commit happens only after the bytes were forced to the disk.
        if (stream.Write(bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size()))
            return SaveFailed(why, SystemReason(stream.LastError(), "it could not be written whole"));
        if (!stream.FlushToDisk())
            return SaveFailed(why, SystemReason(stream.LastError(), "it could not be forced to the disk"));
        if (!file.Commit())
            return SaveFailed(why, SystemReason(file.CommitError(), "it could not be put in place of the old file"));
        return true;
    } catch (const EStreamError& error) {
        // The temporary file is gone with `file`; the old save is untouched.
        return SaveFailed(why, SystemReason(error.Error, error.Message));
    } catch (const std::exception& error) {
        return SaveFailed(why, error.what());
    }
}

std::optional<std::vector<unsigned char>> ReadSaveFile(const AnsiString& path, std::size_t minSize, std::size_t maxSize,
                                                       std::string* why)
{
    try {
        const auto size = FileSystem::FileSize(path);
        // When no size can be taken the result is empty and `why` is left as it was.
        if (!size)
            return std::nullopt;
        // The size is checked before anything is opened or allocated, so an out-of-range file
        // never gets a buffer; the message says which bound it broke.
        if (*size < static_cast<std::int64_t>(minSize) || *size > static_cast<std::int64_t>(maxSize)) {
            SaveFailed(why, Format("its %lld bytes are %s for such a file", static_cast<long long>(*size),
                                  *size < static_cast<std::int64_t>(minSize) ? "too few" : "too many"));
            return std::nullopt;
        }
        TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
        std::vector<unsigned char> bytes(static_cast<std::size_t>(*size));
        // A file that shrank or grew since its size was taken is not the file that was measured.
        unsigned char more;
        // The extra one-byte read must return nothing, which proves the file ended exactly where
        // the measured size said.
        if (stream.Read(bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size()) ||
            stream.Read(&more, 1) != 0) {
            SaveFailed(why, SystemReason(stream.LastError(), "it changed while it was read"));
            return std::nullopt;
        }
        return bytes;
    } catch (const EStreamError& error) {
        SaveFailed(why, SystemReason(error.Error, error.Message));
        return std::nullopt;
    } catch (const std::exception& error) {
        SaveFailed(why, error.what());
        return std::nullopt;
    }
}

void TellUnsaved(const char* what, const AnsiString& path, const std::string& why)
{
    const std::string file = FileSystem::NativePath(path).string();
    // An empty reason drops the parenthesised part of the message.
    if (why.empty())
        std::fprintf(stderr, "tvqe: the %s \"%s\" could not be written\n", what, file.c_str());
    else
        std::fprintf(stderr, "tvqe: the %s \"%s\" could not be written (%s)\n", what, file.c_str(), why.c_str());
}

void TellUnloaded(const char* what, const AnsiString& path, const std::string& why)
{
    // Unlike TellUnsaved, the reason's parentheses are always printed, even when `why` is empty.
    std::fprintf(stderr, "tvqe: the %s \"%s\" could not be loaded (%s)\n", what,
                 FileSystem::NativePath(path).string().c_str(), why.c_str());
}
