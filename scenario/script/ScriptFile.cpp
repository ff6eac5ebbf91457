/*
 * Reads one compiled script and checks it whole before anything uses it. Read checks the header's
 * script number, then ReadSections copies the three sections at the header's offsets, indexes
 * labelled blocks and strings, and builds the opcode map, stopping at the first fault. Each
 * failing step stores its reason through Fail, and Read then clears everything, so a script counts
 * as loaded only once number_ is set at the end.
 */
#include "scenario/script/ScriptFile.h"

#include "platform/classes/Format.h"
#include "platform/classes/Stream.h"
#include "scenario/script/OpcodeTable.h"
#include "scenario/script/ScriptBytes.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

constexpr std::size_t StringHeaderSize = 2;

// Seeks to the start first, so the header reads the same whatever position the stream was left at.
bool ReadHeader(TStream& stream, std::uint8_t (&header)[ScriptFile::HeaderSize])
{
    return stream.Seek(0, soBeginning) == 0 && stream.Read(header, ScriptFile::HeaderSize) == ScriptFile::HeaderSize;
}

} // namespace

std::string ScriptFile::FileName(std::int32_t number)
{
    char name[32];
    std::snprintf(name, sizeof name, "scr%05d.dvo", number);
    return name;
}

std::optional<std::uint32_t> ScriptFile::ReadStamp(TStream& stream, std::int32_t number)
{
    std::uint8_t header[HeaderSize];
    // Only the header is read: bytes 8 to 11 hold the script number and bytes 12 to 15 the stamp.
    if (!ReadHeader(stream, header) || ScriptBytes::U32(header, 8) != static_cast<std::uint32_t>(number))
        return std::nullopt;
    return ScriptBytes::U32(header, 12);
}

bool ScriptFile::Read(TStream& stream, std::int32_t number)
{
    fault_.clear();
    Clear();
    std::uint8_t header[HeaderSize];
    bool read = false;
    if (number < 0)
        Fail("no script has a negative number");
    else if (!ReadHeader(stream, header))
        Fail(Format("it is shorter than a script's header of %u bytes", static_cast<unsigned>(HeaderSize)));
    else if (const std::uint32_t named = ScriptBytes::U32(header, 8); named != static_cast<std::uint32_t>(number))
        Fail(Format("its header names the script %u", named));
    else
        read = ReadSections(stream, header);
    if (!read) {
        // ReadSections may have filled some sections before it failed, so they are dropped again.
        Clear();
        return false;
    }
    number_ = number;
    stamp_ = ScriptBytes::U32(header, 12);
    return true;
}

// Returns false, so callers can write return Fail(...) inside their chains of checks.
bool ScriptFile::Fail(std::string why)
{
    fault_ = std::move(why);
    return false;
}

bool ScriptFile::ReadSection(TStream& stream, const char* name, std::uint32_t offset, std::uint32_t size, std::vector<std::uint8_t>& out)
{
    // A negative size from the stream counts as an empty file. The range is checked before
    // allocating, so a header that claims a huge section fails here rather than in memory.
    const auto fileSize = static_cast<std::uint64_t>(std::max<std::int64_t>(stream.GetSize(), 0));
    if (!ScriptBytes::Fits(offset, size, fileSize))
        return Fail(Format("its %s of %u bytes at offset %u runs past the end of the %llu-byte file", name, size, offset,
                           static_cast<unsigned long long>(fileSize)));
    try {
        out.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return Fail(Format("its %s of %u bytes does not fit in memory", name, size));
    }
    if (size != 0 && (stream.Seek(offset, soBeginning) != offset || stream.Read(out.data(), static_cast<int>(size)) != static_cast<int>(size)))
        return Fail(Format("its %s does not read whole", name));
    return true;
}

bool ScriptFile::ReadSections(TStream& stream, std::span<const std::uint8_t> header)
{
    using ScriptBytes::U32;
    // The header gives the code offset and size at 28 and 32, the block count at 36, the target
    // table at 40 and 44, the string section at 52 and 56 and the string count at 60. Sections are
    // read before the steps that walk them, and && stops at the first fault.
    return ReadSection(stream, "code section", U32(header, 28), U32(header, 32), code_)
           && ReadSection(stream, "target table", U32(header, 40), U32(header, 44), targets_)
           && ReadSection(stream, "string section", U32(header, 52), U32(header, 56), stringSection_)
           && IndexBlocks(U32(header, 36)) && IndexStrings(U32(header, 60)) && MapOpcodes();
}

bool ScriptFile::IndexBlocks(std::uint32_t count)
{
    std::size_t offset = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // A block holds its header and a name ending inside its name field, and lies inside the code.
        if (!ScriptBytes::Fits(offset, ScriptFile::BlockHeaderSize, code_.size()))
            return Fail(Format("its code section ends before labelled block %u of the %u its header counts", i + 1, count));
        // A block opens with its total size (4 bytes) and name length (2 bytes), and its name
        // starts at byte 10. With size 40 and name length 6 at offset 0, the name fills bytes 10
        // to 15, the entry pc is 16 and the next block starts at 40.
        const std::size_t size = ScriptBytes::U32(code_, offset);
        const std::size_t nameLength = ScriptBytes::U16(code_, offset + 4);
        const std::size_t entry = offset + ScriptFile::BlockHeaderSize + nameLength;
        if (size < ScriptFile::BlockHeaderSize + nameLength)
            return Fail(Format("its labelled block %u is smaller than its own name field", i + 1));
        if (!ScriptBytes::Fits(offset, size, code_.size()))
            return Fail(Format("its labelled block %u runs past the end of its code section", i + 1));
        if (!ScriptBytes::Terminated(code_, offset + ScriptFile::BlockHeaderSize, entry))
            return Fail(Format("the name of its labelled block %u does not end inside its name field", i + 1));
        // Every size is at least 10, so offsets strictly grow and blocks_ stays ascending, as
        // LabelEntry's binary search needs. try_emplace keeps the first block of a repeated label.
        blocks_.emplace_back(static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(entry));
        labels_.try_emplace(reinterpret_cast<const char*>(code_.data() + offset + ScriptFile::BlockHeaderSize), static_cast<std::uint32_t>(offset));
        offset += size;
    }
    return true;
}

bool ScriptFile::IndexStrings(std::uint32_t count)
{
    std::size_t offset = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!ScriptBytes::Fits(offset, StringHeaderSize, stringSection_.size()))
            return Fail(Format("its string section ends before string %u of the %u its header counts", i + 1, count));
        // The length counts its own 2 bytes: a length of 8 leaves 6 bytes, in which a zero must
        // end the text, so the text holds at most 5 bytes.
        const std::size_t length = ScriptBytes::U16(stringSection_, offset);
        if (length <= StringHeaderSize)
            return Fail(Format("its string %u is too short to hold its text's end", i + 1));
        if (!ScriptBytes::Fits(offset, length, stringSection_.size()))
            return Fail(Format("its string %u runs past the end of its string section", i + 1));
        if (!ScriptBytes::Terminated(stringSection_, offset + StringHeaderSize, offset + length))
            return Fail(Format("its string %u does not end inside its record", i + 1));
        strings_.push_back(static_cast<std::uint32_t>(offset + StringHeaderSize));
        offset += length;
    }
    return true;
}

bool ScriptFile::MapOpcodes()
{
    static_assert(Opcodes::Count <= NoOpcode);
    try {
        // The map has one entry per code byte plus one for the end. Every byte offset is tried,
        // not only those where instructions start, and the last two entries stay NoOpcode because
        // no whole word starts there.
        opcodeMap_.assign(code_.size() + 1, NoOpcode);
    } catch (const std::bad_alloc&) {
        return Fail("its code section does not fit in memory");
    }
    for (std::size_t offset = 0; offset + 2 <= code_.size(); ++offset) {
        const unsigned opcode = ScriptBytes::U16(code_, offset);
        if (opcode < Opcodes::Count && ScriptBytes::Fits(offset, Opcodes::Length(opcode), code_.size()))
            opcodeMap_[offset] = static_cast<std::uint8_t>(opcode);
    }
    return true;
}

void ScriptFile::Clear()
{
    number_ = -1;
    stamp_ = 0;
    code_.clear();
    // The map keeps its single NoOpcode end entry even with no code.
    opcodeMap_.assign(1, NoOpcode);
    targets_.clear();
    stringSection_.clear();
    strings_.clear();
    blocks_.clear();
    labels_.clear();
}

std::uint32_t ScriptFile::LabelEntry(std::uint32_t block) const
{
    // Only an exact block start matches; an offset inside a block gives NoEntry.
    const auto it = std::lower_bound(blocks_.begin(), blocks_.end(), block, [](const auto& b, std::uint32_t value) { return b.first < value; });
    return it != blocks_.end() && it->first == block ? it->second : NoEntry;
}

std::optional<std::uint32_t> ScriptFile::FindLabel(std::string_view label) const
{
    const auto it = labels_.find(std::string(label));
    return it == labels_.end() ? std::nullopt : std::optional(it->second);
}

const char* ScriptFile::String(std::uint32_t number) const
{
    // Numbers count from 1, so 0 gives null.
    if (number < 1 || number > strings_.size())
        return nullptr;
    return reinterpret_cast<const char*>(stringSection_.data() + strings_[number - 1]);
}

std::optional<ScriptFile::Target> ScriptFile::TargetAt(std::uint32_t offset) const
{
    if (!ScriptBytes::Fits(offset, 4, targets_.size()))
        return std::nullopt;
    // The first two bytes of a record are not read; the kind sits at offset 2. The block word and
    // the text are both decoded when they fit, and the caller picks by kind. Using 4ull keeps
    // offset + 4 from wrapping at 32 bits.
    Target target{ScriptBytes::U16(targets_, offset + 2), std::nullopt, std::nullopt};
    if (ScriptBytes::Fits(offset + 4ull, 4, targets_.size()))
        target.block = ScriptBytes::U32(targets_, offset + 4);
    if (ScriptBytes::Terminated(targets_, offset + 4ull, targets_.size()))
        target.text = reinterpret_cast<const char*>(targets_.data() + offset + 4);
    return target;
}
