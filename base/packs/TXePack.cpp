// TXePack: opening archives, CRC checks, directory queries, entry access and the codec adapters.
#include "base/packs/TXePack.h"

#include "base/codecs/TXeCompStream.h"
#include "platform/classes/Application.h"
#include "platform/classes/Exception.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The piece sizes set the buffer each reading loop allocates. WholePiece is 1,048,576 bytes, so a
// 2.5 MiB copy runs as pieces of 1 MiB, 1 MiB and 0.5 MiB, while EntryPiece caps entry work at
// 32,768 bytes per read.
constexpr int WholePiece = 1 << 20;  // whole-file checks and plain copies
constexpr int EntryPiece = 32768;    // entry CRCs and entry copies
// The most one stored byte can expand to: an LZ packet of 100 bytes (flag word and 32 tokens with
// two length bytes) makes 32 × 65,535 bytes; a block-sorting block of at least 6 stored bytes
// makes at most 32,768. A directory claiming more than this is damaged.
constexpr std::int64_t TovanuExpansion = 32 * 65535 / 100 + 1;
// With integer division the two limits come to 20,972 and 5,462 decoded bytes per stored byte, the
// +1 rounding up. RecordFault multiplies CompSize by them, so a 10-byte LZ entry may claim at most
// 209,720 decoded bytes.
constexpr std::int64_t BrisaneExpansion = 32768 / 6 + 1;

// The codec kind that decodes an entry type: 0 for LZ, 1 for block-sorting.
int DecoderKind(int type) { return type == ptTovanu ? 0 : 1; }

// "1 record", "6 records".
std::string Records(std::int64_t count)
{
    // Only a count of exactly 1 takes the singular, so 0 or a negative count reads "0 records" or
    // "-3 records". ReadDirectory uses this when it reports a negative Count.
    return std::to_string(count) + (count == 1 ? " record" : " records");
}

// What is wrong with a record's sizes: "" when they are ones an entry of the data area can have
// and its codec can produce.
std::string RecordFault(const TXeFileTable& record, int index, std::uint32_t dataSize)
{
    // A record is always named by its index. Its full name is added only when the record is not
    // deleted, so a deleted slot never shows a leftover name.
    std::string entry = "its record " + std::to_string(index);
    if (!IsDeleted(record))
        entry += " (\"" + std::string(FullName(record)) + "\")";
    // This check comes first so that the int casts made later by DecodeEntry, XefopenComp and
    // CheckEntryCrc cannot wrap. The larger of the two sizes is the one reported.
    if (record.Size > INT_MAX || record.CompSize > INT_MAX)
        return entry + " claims " + std::to_string(std::max(record.Size, record.CompSize)) + " bytes, more than an entry can hold";
    // The sum is taken in 64 bits so a large Offset cannot wrap past the check. Offsets count from
    // the start of the data area. Example: offset 900 with 200 stored bytes in a 1,000-byte area
    // ends at 1,100, so the record is refused.
    if (std::uint64_t(record.Offset) + record.CompSize > dataSize)
        return entry + " of " + std::to_string(record.CompSize) + " bytes at offset " + std::to_string(record.Offset) +
               " runs past the end of the " + std::to_string(dataSize) + "-byte data area";
    // The shared message prefix is built only when a size check has already failed.
    const auto claims = [&] {
        return entry + " claims " + std::to_string(record.Size) + " bytes from " + std::to_string(record.CompSize) + " stored";
    };
    // A coded type may claim no more than its codec's expansion limit times its stored size.
    // Stored and inverted entries are copied byte for byte, so their two sizes must be equal.
    switch (record.Comp) {
    case ptTovanu:
        return record.Size <= record.CompSize * TovanuExpansion ? "" : claims() + ", more than its coding can give";
    case ptBrisane:
        return record.Size <= record.CompSize * BrisaneExpansion ? "" : claims() + ", more than its coding can give";
    case ptStored:
    case ptInverted:
        return record.Size == record.CompSize ? "" : claims() + ", though it is not coded";
    default:
        return ""; // a type no decoder knows is read as its raw stored bytes
    }
}

} // namespace

TXePack::TXePack(TComponent* owner) : TComponent(owner) {}

// A bound archive is ended through EndPack, the same call ClosePack makes.
TXePack::~TXePack()
{
    if (archive_ != nullptr)
        EndPack();
}

void TXePack::SetReadOnly(bool readOnly)
{
    // The mode cannot change while an archive is bound, because LoadPack used it to pick the open
    // mode and to decide whether to make a copy. A new setting takes effect at the next load.
    if (archive_ == nullptr)
        readOnly_ = readOnly;
}

void TXePack::SetProgress(int percent)
{
    // The value is stored before the event fires, so a handler that reads the progress sees the
    // new percent.
    progress_ = percent;
    if (OnProgress)
        OnProgress(this);
}

void TXePack::ShowCrcError()
{
    // Both texts are converted from UTF-8 to Shift-JIS and shown in a box with the stop icon.
    // CheckWholeCrc and CheckEntryCrc call this before they report a CRC failure.
    Application().MessageBox(CodePage::FromUtf8("Packﾌｧｲﾙが壊れています。", CodePage::ShiftJis),
                             CodePage::FromUtf8("CRCｴﾗｰ", CodePage::ShiftJis), mbIconStop, CodePage::ShiftJis);
}

// The archive stream's failures count as short transfers.
bool TXePack::StreamRead(void* buffer, std::int64_t position, int size)
{
    // A seek or read that throws EStreamError gives the same false as a short count, so callers
    // only have to check one result.
    try {
        archive_->Seek(position, soBeginning);
        return archive_->Read(buffer, size) == size;
    } catch (const EStreamError&) {
        return false;
    }
}

bool TXePack::StreamWrite(const void* buffer, std::int64_t position, int size)
{
    // Mirrors StreamRead for writes: a thrown stream error and a short write both give false.
    try {
        archive_->Seek(position, soBeginning);
        return archive_->Write(buffer, size) == size;
    } catch (const EStreamError&) {
        return false;
    }
}

// ---- Opening ---------------------------------------------------------------------------------------

void TXePack::ForgetArchive()
{
    // Clears all per-archive state so a failed load leaves the pack unbound. archive_ is nulled
    // first because it may point into ownedArchive_ or writing_, which are released next.
    // loadFault_ is left alone, so the reason for a failure survives.
    archive_ = nullptr;
    ownedArchive_.reset();
    writing_.reset();
    table_.clear();
    lowerNames_.clear();
    header_ = {};
    modified_ = false;
}

bool TXePack::Refuse(std::string fault)
{
    // Stores the reason and returns false, so a check can refuse in one return statement.
    loadFault_ = std::move(fault);
    return false;
}

std::string TXePack::ReadFault() const
{
    // Only a TFileStream carries an OS error code. Any other stream, or a file stream with no
    // recorded error, is reported as a short read.
    const auto* file = dynamic_cast<const TFileStream*>(archive_);
    return "cannot be read (" +
           std::string(file != nullptr && file->LastError() != 0 ? std::strerror(file->LastError()) : "a read came short") + ")";
}

bool TXePack::LoadPack(const char* file)
{
    // Any bound archive is ended and the old fault cleared first, so loadFault_ only ever
    // describes this attempt.
    if (archive_ != nullptr)
        EndPack();
    loadFault_.clear();
    if (file == nullptr)
        return Refuse("cannot be read (it has no name)");
    try {
        // An archive to be changed must be writable: it is replaced by a changed copy at EndPack.
        ownedArchive_ = std::make_unique<TFileStream>(file, (readOnly_ ? fmOpenRead : fmOpenReadWrite) | fmShareDenyWrite);
    } catch (const EStreamError& error) {
        // The OS error code of the stream error is preferred and turned into text by strerror;
        // without a code, the error's own message is used.
        return Refuse("cannot be read (" + (error.Error != 0 ? std::string(std::strerror(error.Error)) : error.Message) + ")");
    }
    // archive_ is the one stream that all reads go through. Here it points at the owned file until
    // a writable copy takes its place below.
    archive_ = ownedArchive_.get();
    // LoadMain has already stored the fault. ForgetArchive drops the file but keeps that reason.
    if (!LoadMain()) {
        ForgetArchive();
        return false;
    }
    if (!readOnly_) {
        // Changes go to a copy that EndPack puts in place.
        try {
            // The whole archive is copied into the safe file's stream before the original is let
            // go. Any exception here unbinds the pack and records a fault about the copy.
            writing_ = std::make_unique<TXeSafeFile>(file);
            ownedArchive_->SetPosition(0);
            writing_->Stream().CopyFrom(*ownedArchive_, ownedArchive_->GetSize());
        } catch (const Exception& error) {
            ForgetArchive();
            return Refuse("cannot be copied to be changed (" + std::string(error.what()) + ")");
        }
        // After the copy, the original file is closed and archive_ points at the copy's stream,
        // which writing_ owns.
        ownedArchive_.reset();
        archive_ = &writing_->Stream();
    }
    // packName_ is set only after every step has succeeded.
    packName_ = file;
    return true;
}

bool TXePack::LoadPackStream(TStream* stream)
{
    if (archive_ != nullptr)
        EndPack();
    loadFault_.clear();
    // In a stream only read-only mode is accepted. With readOnly_ false the call refuses before it
    // touches the stream.
    if (!readOnly_)
        return Refuse("cannot be changed in a stream");
    if (stream == nullptr)
        return Refuse("cannot be read (there is no stream)");
    // The caller's stream is borrowed, not owned: ForgetArchive only nulls archive_ for it, and
    // ownedArchive_ stays empty.
    archive_ = stream;
    if (!LoadMain()) {
        ForgetArchive();
        return false;
    }
    packName_.clear();
    return true;
}

bool TXePack::OpenPack(const AnsiString& file)
{
    // An empty name means close: any bound archive is ended and the call reports success with
    // nothing bound.
    if (!file.empty())
        return LoadPack(file.c_str());
    if (archive_ != nullptr)
        EndPack();
    return true;
}

void TXePack::ClosePack()
{
    if (archive_ != nullptr)
        EndPack();
}

// Reads and checks header and directory; every record must lie inside the data area and the
// directory inside the file.
bool TXePack::LoadMain()
{
    std::int64_t fileSize = 0;
    try {
        // GetSize may throw, so a failure here is reported as a read fault rather than escaping.
        fileSize = archive_->GetSize();
    } catch (const EStreamError&) {
        return Refuse(ReadFault());
    }
    // An empty file and a short file get separate messages; both are refused before anything is
    // read.
    if (fileSize == 0)
        return Refuse("is damaged (it is empty)");
    if (fileSize < XePackHeaderSize)
        return Refuse("is damaged (it is shorter than a pack's header of " + std::to_string(XePackHeaderSize) + " bytes)");
    std::uint8_t bytes[XePackHeaderSize];
    if (!StreamRead(bytes, 0, XePackHeaderSize))
        return Refuse(ReadFault());
    // The raw header bytes are decoded here and checked by ReadDirectory, which also fills the
    // table.
    header_ = LoadPackHeader(bytes);
    if (!ReadDirectory(fileSize))
        return false;
    // end is where the whole-file CRC sits: after the header, the data area and the directory.
    // With DataSize 5000 and 10 records of size R, the CRC starts at HeaderSize + 5000 + 10R.
    const std::int64_t end = XePackHeaderSize + std::int64_t(header_.DataSize) +
                             std::int64_t(header_.Count) * XePackRecordSizeOf(header_.Version);
    // The whole-file CRC is checked only in cmPackAll mode and only for these two versions. Other
    // known versions load without it.
    const bool checked = header_.Version == XePackVersion300 || header_.Version == XePackVersion301;
    if (crcMode_ == cmPackAll && checked && !CheckWholeCrc(end, fileSize))
        return false;
    // After a load, the in-memory header reads as version 301 whatever version the file had. The
    // table keeps each record as it was decoded for its own version.
    header_.Version = XePackVersion301;
    modified_ = false;
    return true;
}

bool TXePack::ReadDirectory(std::int64_t fileSize)
{
    // The record size follows the version. A size of 0 marks a version this code cannot read.
    const int recordSize = XePackRecordSizeOf(header_.Version);
    if (recordSize == 0) {
        // The magic is not required (old archives may lack it), but it tells damage from a newer version.
        if (std::memcmp(header_.Magic, "XePack", sizeof header_.Magic) != 0)
            return Refuse("is damaged (it does not begin with a pack's header)");
        // The version is formatted as four hex digits, so 0x1234 prints as "0x1234", which with
        // its terminator fits the 8 bytes.
        char version[8];
        std::snprintf(version, sizeof version, "0x%04x", header_.Version);
        return Refuse("cannot be read (its header gives the unknown version " + std::string(version) + ")");
    }
    if (header_.Count < 0)
        return Refuse("is damaged (its header gives a directory of " + Records(header_.Count) + ")");
    // The directory follows the header and the data area. The 64-bit arithmetic keeps a large
    // DataSize or Count from overflowing the bound check.
    const std::int64_t start = XePackHeaderSize + std::int64_t(header_.DataSize);
    const std::int64_t length = std::int64_t(header_.Count) * recordSize;
    if (start + length > fileSize)
        return Refuse("is damaged (its directory of " + Records(header_.Count) + " at offset " +
                      std::to_string(start) + " runs past the end of the " + std::to_string(fileSize) + "-byte file)");
    // StreamRead takes an int length, so a larger directory is refused here instead of being
    // truncated.
    if (length > INT_MAX)
        return Refuse("cannot be read (its directory of " + Records(header_.Count) + " is too large)");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    // A directory of zero records reads nothing and leaves both tables empty.
    if (length > 0 && !StreamRead(bytes.data(), start, static_cast<int>(length)))
        return Refuse(ReadFault());
    table_.clear();
    lowerNames_.clear();
    for (int i = 0; i < header_.Count; ++i) {
        const TXeFileTable record =
            LoadFileTable(std::span(bytes).subspan(static_cast<std::size_t>(i) * recordSize, static_cast<std::size_t>(recordSize)),
                          header_.Version);
        if (std::string fault = RecordFault(record, i, header_.DataSize); !fault.empty())
            return Refuse("is damaged (" + fault + ")");
        table_.push_back(record);
        // lowerNames_ runs parallel to table_, so index i names the same record in both. A deleted
        // record gets an empty name, which CheckFileName can never match because it rejects empty
        // names.
        lowerNames_.push_back(IsDeleted(record) ? AnsiString() : PackLowerCase(FullName(record)));
    }
    return true;
}

// The CRC-16 of bytes 0 .. length - 1, read in 1 MiB pieces with the progress reported.
bool TXePack::WholeCrc(std::int64_t length, unsigned short& crc)
{
    SetProgress(0);
    std::vector<unsigned char> piece(WholePiece);
    // The CRC starts from 0xFFFF, the same seed FileCopy uses for entry CRCs.
    crc = 0xFFFF;
    for (std::int64_t done = 0; done < length;) {
        const int size = static_cast<int>(std::min<std::int64_t>(WholePiece, length - done));
        // Progress is reported before each piece is read. For 2.5 MiB the full pieces report 40
        // and 80, and the short last piece reports 100. A length that is an exact multiple also
        // ends at 100.
        SetProgress(size == WholePiece ? static_cast<int>((done + WholePiece) * 100 / length) : 100);
        if (!StreamRead(piece.data(), done, size))
            return false;
        crc = crc_.UpDateCrc(crc, piece.data(), size);
        done += size;
    }
    return true;
}

// The CRC-16 of bytes 0 .. length - 1 against the u16 after them.
bool TXePack::CheckWholeCrc(std::int64_t length, std::int64_t fileSize)
{
    // The stored CRC is the two bytes right after length, so the file must hold at least length +
    // 2 bytes.
    if (fileSize < length + 2)
        return Refuse("is damaged (it ends before its CRC)");
    unsigned short crc;
    std::uint8_t stored[2];
    if (!WholeCrc(length, crc) || !StreamRead(stored, length, 2))
        return Refuse(ReadFault());
    // The stored CRC is little-endian: bytes 0x34, 0x12 compare as 0x1234.
    if (crc != (stored[0] | stored[1] << 8)) {
        ShowCrcError();
        return Refuse("is damaged (its CRC does not match its contents)");
    }
    return true;
}

bool TXePack::CheckEntryCrc(const TXeFileTable& record)
{
    // Entry CRCs are checked only in cmEachFile mode and only for flagged records; everything else
    // passes.
    if (crcMode_ != cmEachFile || record.CrcFlag == 0)
        return true;
    unsigned short crc = 0;
    bool ok = false;
    try {
        archive_->Seek(XePackHeaderSize + std::int64_t(record.Offset), soBeginning);
        // The CRC covers the stored, possibly coded, bytes rather than the decoded ones.
        ok = CrcStream(archive_, static_cast<int>(record.CompSize), &crc) && crc == record.Crc;
    } catch (const EStreamError&) {
        ok = false;
    }
    if (!ok)
        ShowCrcError();
    return ok;
}

// ---- Directory -------------------------------------------------------------------------------------

int TXePack::GetFileNum() const { return archive_ != nullptr ? static_cast<int>(table_.size()) : 0; }

const TXeFileTable* TXePack::FileTable(int index) const
{
    // With no archive bound every index is rejected, so each directory query returns its empty
    // value.
    if (archive_ == nullptr || index < 0 || index >= static_cast<int>(table_.size()))
        return nullptr;
    return &table_[static_cast<std::size_t>(index)];
}

bool TXePack::GetFileName(int index, char* buf) const
{
    const TXeFileTable* record = FileTable(index);
    if (record == nullptr || buf == nullptr)
        return false;
    const AnsiString name = IsDeleted(*record) ? AnsiString() : FullName(*record);
    // buf must hold the name plus its terminator. A deleted record gives an empty string and still
    // returns true.
    std::memcpy(buf, name.c_str(), name.size() + 1);
    return true;
}

int TXePack::GetFileSize(int index) const
{
    const TXeFileTable* record = FileTable(index);
    // Size is the decoded size. An index out of range or a deleted record gives 0.
    return record == nullptr || IsDeleted(*record) ? 0 : static_cast<int>(record->Size);
}

int TXePack::GetFileComp(int index) const
{
    const TXeFileTable* record = FileTable(index);
    return record == nullptr || IsDeleted(*record) ? 0 : record->Comp;
}

bool TXePack::GetFileTime(int index, FILETIME* time) const
{
    const TXeFileTable* record = FileTable(index);
    if (record == nullptr || IsDeleted(*record) || time == nullptr)
        return false;
    *time = record->Time;
    return true;
}

bool TXePack::VerifyFileCrc(int index)
{
    const TXeFileTable* record = FileTable(index);
    // Unlike CheckEntryCrc, this ignores crcMode_ and shows no message. Missing, deleted and
    // unflagged entries count as passing.
    if (record == nullptr || IsDeleted(*record) || record->CrcFlag == 0)
        return true;
    unsigned short crc = 0;
    try {
        archive_->Seek(XePackHeaderSize + std::int64_t(record->Offset), soBeginning);
        return CrcStream(archive_, static_cast<int>(record->CompSize), &crc) && crc == record->Crc;
    } catch (const EStreamError&) {
        return false;
    }
}

int TXePack::CheckFileName(const char* name) const
{
    // A name of XePackFullNameSize characters or more cannot match any record, so it is rejected
    // without a search.
    if (archive_ == nullptr || name == nullptr || std::strlen(name) >= XePackFullNameSize)
        return -1;
    const AnsiString wanted = PackLowerCase(name);
    if (wanted.empty())
        return -1;
    // The match ignores case through PackLowerCase. If names repeat, the lowest index wins.
    const auto found = std::find(lowerNames_.begin(), lowerNames_.end(), wanted);
    return found == lowerNames_.end() ? -1 : static_cast<int>(found - lowerNames_.begin());
}

// ---- Entries ---------------------------------------------------------------------------------------

// Decodes or un-inverts an entry's stored bytes into target from its position.
bool TXePack::DecodeEntry(TStream* target, const TXeFileTable& record)
{
    try {
        archive_->Seek(XePackHeaderSize + std::int64_t(record.Offset), soBeginning);
        // An inverted entry is copied with every bit flipped. Any other type goes to the codec
        // that DecoderKind picks.
        if (record.Comp == ptInverted)
            return FileCopy(target, archive_, static_cast<int>(record.Size), true, nullptr);
        return FileDecode(target, archive_, static_cast<int>(record.Size), static_cast<int>(record.CompSize),
                          DecoderKind(record.Comp));
    } catch (const EStreamError&) {
        return false;
    }
}

XeFILE* TXePack::XefopenComp(const char* name, bool decode)
{
    const int index = CheckFileName(name);
    if (index < 0)
        return nullptr;
    const TXeFileTable& record = table_[static_cast<std::size_t>(index)];
    auto file = std::make_unique<XeFILE>();
    // The handle is filled before the CRC check. If the check fails, the unique_ptr frees the
    // handle.
    file->Index = index;
    file->DataPos = XePackHeaderSize + std::int64_t(record.Offset);
    file->Size = static_cast<int>(record.Size);
    file->CompSize = static_cast<int>(record.CompSize);
    file->Comp = record.Comp;
    if (!CheckEntryCrc(record))
        return nullptr;
    // When decoding is asked for and the entry is coded or inverted, the whole decoded entry is
    // held in memory. Otherwise reads go straight to the archive at DataPos.
    if (decode && (IsCoded(record.Comp) || record.Comp == ptInverted)) {
        try {
            auto stream = std::make_unique<TMemoryStream>();
            stream->SetSize(record.Size);
            // The memory stream is sized before decoding, and a result whose size differs from the
            // record's is refused.
            if (!DecodeEntry(stream.get(), record) || stream->GetSize() != record.Size)
                return nullptr;
            stream->SetPosition(0);
            file->Stream = std::move(stream);
        } catch (const Exception&) {
            return nullptr; // no memory for the decoded entry
        }
    }
    return file.release();
}

bool TXePack::Xefclose(XeFILE* file)
{
    if (file == nullptr)
        return false;
    // The handle is taken over and deleted, together with any decoded stream it holds. A null
    // handle gives false.
    std::unique_ptr<XeFILE> release(file);
    return true;
}

bool TXePack::ValidHandle(const XeFILE* file) const { return archive_ != nullptr && file != nullptr; }

int TXePack::Limit(const XeFILE* file) const
{
    // The readable length is the decoded size when the entry is stored or decoded in memory, and
    // the stored size otherwise. An LZ entry of 300 stored bytes opened without decoding reads at
    // most 300 bytes.
    return file->Comp == ptStored || file->Stream ? file->Size : file->CompSize;
}

int TXePack::Xefsize(const XeFILE* file) const { return ValidHandle(file) ? file->Size : 0; }
int TXePack::Xedsize(const XeFILE* file) const { return ValidHandle(file) ? file->CompSize : 0; }
int TXePack::XeIsComp(const XeFILE* file) const { return ValidHandle(file) ? file->Comp : 0; }

bool TXePack::Xefseek(XeFILE* file, int offset, int origin)
{
    if (!ValidHandle(file))
        return false;
    std::int64_t position = file->Position;
    // Origins 0, 1 and 2 count from the start, the current position and the end; any other origin
    // keeps the position. The result is clamped, so with Limit 100 a seek of +10 from the end
    // lands at 100.
    if (origin == 0)
        position = offset;
    else if (origin == 1)
        position += offset;
    else if (origin == 2)
        position = std::int64_t(Limit(file)) + offset;
    file->Position = static_cast<int>(std::clamp<std::int64_t>(position, 0, Limit(file)));
    return true;
}

bool TXePack::Xefgetpos(const XeFILE* file, int* position) const
{
    if (!ValidHandle(file) || position == nullptr)
        return false;
    *position = file->Position;
    return true;
}

bool TXePack::Xefsetpos(XeFILE* file, const int* position)
{
    if (!ValidHandle(file) || position == nullptr)
        return false;
    file->Position = std::clamp(*position, 0, Limit(file));
    return true;
}

unsigned TXePack::Xefread(void* buf, unsigned size, unsigned count, XeFILE* file)
{
    if (!ValidHandle(file) || size == 0)
        return 0;
    const int limit = Limit(file);
    file->Position = std::clamp(file->Position, 0, limit);
    // A read that would pass the limit is cut to whole items. At position 90 with limit 100, five
    // items of 4 bytes become (100 - 90) / 4 = 2.
    if (std::uint64_t(file->Position) + std::uint64_t(size) * count > std::uint64_t(limit))
        count = static_cast<unsigned>((limit - file->Position) / size);
    if (count == 0)
        return 0;
    const int bytes = static_cast<int>(size * count);
    bool complete;
    if (file->Stream) {
        file->Stream->SetPosition(file->Position);
        complete = file->Stream->Read(buf, bytes) == bytes;
    } else {
        complete = StreamRead(buf, file->DataPos + file->Position, bytes);
    }
    // The position advances even when the transfer comes up short, and a short transfer returns 0
    // items.
    file->Position += bytes;
    return complete ? count : 0;
}

bool TXePack::XeIsCrc(const XeFILE* file) const
{
    const TXeFileTable* record = ValidHandle(file) ? FileTable(file->Index) : nullptr;
    // Only a flag of exactly 1 counts here, while CheckEntryCrc and VerifyFileCrc treat any
    // nonzero flag as set.
    return record != nullptr && record->CrcFlag == 1;
}

unsigned short TXePack::XeGetCrc(const XeFILE* file) const
{
    const TXeFileTable* record = ValidHandle(file) ? FileTable(file->Index) : nullptr;
    return record != nullptr ? record->Crc : 0;
}

bool TXePack::XeGetFileTime(const XeFILE* file, FILETIME* time) const
{
    const TXeFileTable* record = ValidHandle(file) ? FileTable(file->Index) : nullptr;
    if (record == nullptr || time == nullptr)
        return false;
    *time = record->Time;
    return true;
}

TStream* TXePack::XeMakeStream(const char* name)
{
    std::unique_ptr<XeFILE> file(XefopenComp(name, true));
    if (!file)
        return nullptr;
    // A decoded stream is released from the handle, so destroying the handle does not destroy it.
    if (file->Stream)
        return file->Stream.release();
    try {
        auto stream = std::make_unique<TMemoryStream>();
        stream->SetSize(file->Size);
        // A stored entry is read in one item of Size bytes straight into the memory stream's
        // buffer.
        if (file->Size > 0 && Xefread(stream->Memory(), static_cast<unsigned>(file->Size), 1, file.get()) != 1)
            return nullptr;
        return stream.release();
    } catch (const Exception&) {
        return nullptr;
    }
}

bool TXePack::XefopenToStream(TStream* target, const char* name, bool decode)
{
    const int index = CheckFileName(name);
    if (index < 0)
        return false;
    const TXeFileTable& record = table_[static_cast<std::size_t>(index)];
    if (!CheckEntryCrc(record))
        return false;
    // The CRC check runs before the null test, so a null target turns this into a test that the
    // entry exists and passes its CRC.
    if (target == nullptr)
        return true;
    try {
        target->SetPosition(0);
        if (decode && (IsCoded(record.Comp) || record.Comp == ptInverted)) {
            if (!DecodeEntry(target, record))
                return false;
        } else {
            // Stored bytes as they are, in 1 MiB pieces.
            SetProgress(0);
            // For a raw copy, a stored entry gives Size bytes and any other type gives its
            // CompSize coded bytes.
            const std::int64_t length = record.Comp == ptStored ? record.Size : record.CompSize;
            std::vector<unsigned char> piece(static_cast<std::size_t>(std::min<std::int64_t>(WholePiece, length)));
            for (std::int64_t done = 0; done < length;) {
                const int size = static_cast<int>(std::min<std::int64_t>(WholePiece, length - done));
                if (!StreamRead(piece.data(), XePackHeaderSize + std::int64_t(record.Offset) + done, size))
                    return false;
                target->WriteBuffer(piece.data(), size);
                done += size;
                SetProgress(done == length ? 100 : static_cast<int>(done * 100 / length));
            }
        }
        target->SetPosition(0);
        return true;
    } catch (const EStreamError&) {
        return false;
    }
}

bool TXePack::GetFile(const char* targetPath, const char* name)
{
    const int index = CheckFileName(name);
    if (index < 0 || targetPath == nullptr)
        return false;
    // The entry's time is read before the copy and applied to the written file afterwards,
    // converted to Unix nanoseconds.
    const FILETIME time = table_[static_cast<std::size_t>(index)].Time;
    try {
        TXeSafeFile out(targetPath);
        // Commit is called only after the entry has been written without a failure, and its result
        // decides success.
        if (!XefopenToStream(&out.Stream(), name, true) || !out.Commit())
            return false;
    } catch (const EStreamError&) {
        return false;
    }
    return FileSystem::SetLastWriteTime(targetPath, UnixNanosecondsFromFileTime(time));
}

bool TXePack::OpenFile(const AnsiString& name)
{
    // Any stream held from an earlier OpenFile is dropped first. An empty name just closes it and
    // succeeds.
    fileStream_.reset();
    fileName_ = name;
    if (name.empty())
        return true;
    fileStream_.reset(XeMakeStream(name.c_str()));
    if (!fileStream_) {
        fileName_.clear();
        return false;
    }
    return true;
}

void TXePack::CloseFile()
{
    fileStream_.reset();
    fileName_.clear();
}

// ---- Codec adapters --------------------------------------------------------------------------------

int TXePack::FileEncode(TStream* target, TStream* source, int size, int kind)
{
    SetProgress(0);
    int coded = 0;
    const bool ok = XeCodecEncode(
        kind, size, [source](unsigned char* b, int n) { return source->Read(b, n) >= n; },
        [target](const unsigned char* b, int n) { return target->Write(b, n) >= n; },
        [this](int percent) { SetProgress(percent); }, &coded);
    // Returns the number of coded bytes, or 0 when the codec reports failure.
    return ok ? coded : 0;
}

bool TXePack::FileDecode(TStream* target, TStream* source, int decodedSize, int storedSize, int kind)
{
    SetProgress(0);
    // The source callback succeeds only when it delivers the full count asked for, and the target
    // callback only when it takes the full count.
    return XeCodecDecode(
        kind, storedSize, decodedSize, [source](unsigned char* b, int n) { return source->Read(b, n) >= n; },
        [target](const unsigned char* b, int n) { return target->Write(b, n) >= n; },
        [this](int percent) { SetProgress(percent); });
}

bool TXePack::FileCopy(TStream* target, TStream* source, int size, bool invert, unsigned short* crc)
{
    SetProgress(0);
    // The buffer is the smaller of size and EntryPiece. A size of 0 reads nothing, returns true
    // and gives a CRC of 0xFFFF.
    std::vector<unsigned char> piece(static_cast<std::size_t>(std::min(size, EntryPiece)));
    unsigned short value = 0xFFFF;
    for (int done = 0; done < size;) {
        const int n = std::min(EntryPiece, size - done);
        if (source->Read(piece.data(), n) != n)
            return false;
        done += n;
        SetProgress(done == size ? 100 : static_cast<int>(std::int64_t(done) * 100 / size));
        // Bytes are inverted before they are written and before the CRC update, so the CRC covers
        // the bytes as written.
        if (invert)
            for (int i = 0; i < n; ++i)
                piece[static_cast<std::size_t>(i)] = static_cast<unsigned char>(~piece[static_cast<std::size_t>(i)]);
        target->WriteBuffer(piece.data(), n);
        if (crc != nullptr)
            value = crc_.UpDateCrc(value, piece.data(), n);
    }
    if (crc != nullptr)
        *crc = value;
    return true;
}
