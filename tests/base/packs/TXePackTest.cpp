// The pack archive component: writing and reading back every method, the file layout, CRC modes,
// old directory versions, read and seek limits, deleted entries, names, damaged archives, and
// changes that fail without harming the archive they were to replace.
#include "base/packs/TXePack.h"

#include "base/packs/TCrcCheck.h"
#include "platform/codepage/CodePage.h"
#include "tests/base/CodecCorpus.h"
#include "tests/base/PackFixture.h"

#include "support/ScopedState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

using namespace PackFixture;

// The three corpora are built once for the whole file: 70000 bytes of text, 40000 random bytes and
// 50000 bytes in runs, each from its own seed.
const Bytes Text = CodecCorpus::Text(70000, 1);
const Bytes Binary = CodecCorpus::Random(40000, 2);
const Bytes Runs = CodecCorpus::Runs(50000, 3);

// Six entries of different kinds: empty, one byte, text, random bytes, runs, and 40 bytes that
// ReadsAndSeeksStayInsideTheEntry reads at known positions.
std::vector<Entry> Sample()
{
    return {{"empty.bin", {}}, {"one.txt", {'x'}}, {"Text.TXT", Text}, {"binary.dat", Binary}, {"runs.bin", Runs},
            {"forty.bin", CodecCorpus::Binary(40, 4)}};
}

Bytes MakeStreamBytes(TXePack& pack, const char* name)
{
    // The caller owns the returned stream, so unique_ptr deletes it on every path.
    std::unique_ptr<TStream> stream(pack.XeMakeStream(name));
    if (!stream) {
        ADD_FAILURE() << "no stream for " << name;
        return {};
    }
    // A fresh stream must start at position 0, or Contents would miss bytes.
    EXPECT_EQ(stream->GetPosition(), 0);
    return Contents(*stream);
}

// Writes the low byte first, so values are stored little-endian like the archive's own fields.
void PutU16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void PutU32(Bytes& out, std::uint32_t value)
{
    // A 32-bit value is written as two little-endian halves, low half first.
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// An archive of an older version as raw bytes: entries stored one after another (padded to 16),
// records of 32 (0x0100) or 40 (0x0200) bytes.
Bytes OldArchive(std::uint16_t version, const std::vector<Entry>& entries)
{
    // `data` is the data area and `directory` the records. Both are filled in entry order.
    Bytes data, directory;
    for (const Entry& entry : entries) {
        const std::uint32_t offset = static_cast<std::uint32_t>(data.size());
        data.insert(data.end(), entry.bytes.begin(), entry.bytes.end());
        // Each entry is padded to the next multiple of 16. For example, 3 bytes take 16 and 20
        // bytes take 32.
        data.resize((data.size() + 15) & ~std::size_t{15});
        // The 24-byte name field holds the part before the last dot at byte 0 and up to three
        // extension bytes from byte 21. "first.txt" becomes "first" at 0 and "txt" at 21–23, with
        // zeros between.
        char name[24] = {};
        const std::size_t dot = entry.name.rfind('.');
        std::memcpy(name, entry.name.data(), dot);
        std::memcpy(name + 21, entry.name.data() + dot + 1, entry.name.size() - dot - 1);
        directory.insert(directory.end(), name, name + 24);
        // Every record goes on with the entry's offset in the data area and its size. With the
        // 24-byte name that makes 32 bytes for version 0x0100.
        PutU32(directory, offset);
        PutU32(directory, static_cast<std::uint32_t>(entry.bytes.size()));
        // Version 0x0200 adds a second copy of the size and four more bytes, making 40-byte
        // records.
        if (version == XePackVersion200) {
            PutU32(directory, static_cast<std::uint32_t>(entry.bytes.size()));
            directory.insert(directory.end(), {0, 0xAA, 0xBB, 0xCC});
        }
    }
    // The header is 16 bytes: a six-byte magic, the version, the data size and the entry count. No
    // CRC follows the directory in these old files.
    Bytes file{'X', 'e', 'P', 'a', 'c', 'k'};
    PutU16(file, version);
    PutU32(file, static_cast<std::uint32_t>(data.size()));
    PutU32(file, static_cast<std::uint32_t>(entries.size()));
    file.insert(file.end(), data.begin(), data.end());
    file.insert(file.end(), directory.begin(), directory.end());
    return file;
}

class TXePackTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    AnsiString packName = folder.Name("test.pak");
    Messages messages;
};

} // namespace

TEST_F(TXePackTest, EveryMethodWritesAndReadsBack)
{
    // Gives, for each method 0 to 5, the type that Text.TXT is expected to be stored with.
    const std::uint8_t codedType[] = {ptStored, ptTovanu, ptBrisane, ptInverted, ptBrisane, ptBrisane};
    for (int method = 0; method <= 5; ++method) {
        ASSERT_TRUE(BuildPack(folder, packName, Sample(), method)) << method;
        TXePack pack(nullptr);
        // cmPackAll checks the whole file's CRC on load, so each archive built here must pass that
        // check too.
        pack.SetCrcMode(cmPackAll);
        ASSERT_TRUE(pack.LoadPack(packName.c_str())) << method;
        EXPECT_EQ(pack.GetFileNum(), 6);
        for (const Entry& entry : Sample())
            EXPECT_EQ(MakeStreamBytes(pack, entry.name.c_str()), entry.bytes) << method << " " << entry.name;
        EXPECT_EQ(pack.GetFileComp(pack.CheckFileName("Text.TXT")), codedType[method]) << method;
        EXPECT_EQ(pack.GetFileComp(pack.CheckFileName("empty.bin")), ptStored) << "an empty file is always stored";
        // Method 3 is left out of the stored-form checks for tiny and random entries.
        if (method != 3) {
            EXPECT_EQ(pack.GetFileComp(pack.CheckFileName("one.txt")), ptStored) << "coding one byte does not pay";
            EXPECT_EQ(pack.GetFileComp(pack.CheckFileName("binary.dat")), ptStored) << "nor random bytes";
        }
        // Every entry's own CRC must also match its bytes.
        for (int i = 0; i < pack.GetFileNum(); ++i)
            EXPECT_TRUE(pack.VerifyFileCrc(i));
    }
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TXePackTest, AlwaysCodingKeepsTheCodedForm)
{
    // Passing false to BuildPack forces coding, so random bytes stay coded even though coding
    // makes them larger.
    ASSERT_TRUE(BuildPack(folder, packName, {{"noise.bin", Binary}}, 2, false));
    TXePack pack(nullptr);
    ASSERT_TRUE(pack.LoadPack(packName.c_str()));
    EXPECT_EQ(pack.GetFileComp(0), ptBrisane);
    EXPECT_GT(pack.FileTable(0)->CompSize, Binary.size());
    EXPECT_EQ(MakeStreamBytes(pack, "noise.bin"), Binary);
}

TEST_F(TXePackTest, EmptyArchiveIsAHeaderAndItsCrc)
{
    TXePack writer(nullptr);
    writer.SetReadOnly(false);
    ASSERT_TRUE(writer.NewPack(packName.c_str()));
    ASSERT_TRUE(writer.EndPack());
    const Bytes file = folder.Read("test.pak");
    // An archive with no entries is just the 16-byte header plus a two-byte CRC.
    ASSERT_EQ(file.size(), 18u);
    // The bytes 0x00, 0x03 at 6–7 are version 0x0300 stored little-endian. The data size and entry
    // count are both zero.
    const Bytes header{'X', 'e', 'P', 'a', 'c', 'k', 0x00, 0x03, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 16), header);
    const unsigned short crc = TCrcCheck().Crc(header.data(), 16);
    // The CRC covers the 16 header bytes and is stored little-endian, low byte first.
    EXPECT_EQ(file[16] | file[17] << 8, crc);
}

TEST_F(TXePackTest, EntriesArePaddedToSixteenBytes)
{
    // The entries hold 1, 16, 0 and 2 bytes, which pad to 16, 16, 0 and 16. That gives 48 bytes of
    // data.
    ASSERT_TRUE(BuildPack(folder, packName, {{"a.bin", {1}}, {"b.bin", Bytes(16, 2)}, {"c.bin", {}}, {"d.bin", {4, 4}}}, 0));
    const Bytes file = folder.Read("test.pak");
    // header, 16 + 16 + 0 + 16 bytes of data, four records, CRC.
    ASSERT_EQ(file.size(), 16u + 48 + 4 * 48 + 2);
    // The data size field starts at byte 8; 48 fits in its low byte.
    EXPECT_EQ(file[8], 48) << "data size";
    // The data area begins right after the 16-byte header, so a.bin's single byte sits at 16.
    EXPECT_EQ(file[16], 1);
    EXPECT_EQ(Bytes(file.begin() + 17, file.begin() + 32), Bytes(15, 0)) << "zero fill";
    TXePack pack(nullptr);
    ASSERT_TRUE(pack.LoadPack(packName.c_str()));
    EXPECT_EQ(pack.FileTable(0)->Offset, 0u);
    EXPECT_EQ(pack.FileTable(1)->Offset, 16u);
    EXPECT_EQ(pack.FileTable(2)->Offset, 32u);
    // The empty c.bin takes no room, so d.bin starts at the same offset 32.
    EXPECT_EQ(pack.FileTable(3)->Offset, 32u);
    EXPECT_EQ(pack.FileTable(2)->Crc, 0xFFFF) << "the CRC of no bytes";
    EXPECT_EQ(pack.FileTable(2)->CrcFlag, 1);
    // The closing CRC covers every byte before it: header, data and directory.
    const unsigned short crc = TCrcCheck().Crc(file.data(), static_cast<int>(file.size()) - 2);
    EXPECT_EQ(file[file.size() - 2] | file[file.size() - 1] << 8, crc);
}

TEST_F(TXePackTest, CrcModesFindADamagedByteWhereTheyLook)
{
    ASSERT_TRUE(BuildPack(folder, packName, Sample(), 1));
    std::filesystem::path path = folder.Native() / "test.pak";
    Bytes file = folder.Read("test.pak");
    TXePack reader(nullptr);
    ASSERT_TRUE(reader.LoadPack(packName.c_str()));
    // A record's offset counts from the start of the data area, so 16 is added to reach the file
    // position.
    const std::uint32_t textAt = 16 + reader.FileTable(reader.CheckFileName("Text.TXT"))->Offset;
    reader.ClosePack();
    // One bit is flipped 100 bytes into Text.TXT's stored bytes.
    file[textAt + 100] ^= 0x40;
    folder.Write("test.pak", file);

    TXePack pack(nullptr);
    pack.SetCrcMode(cmPackAll);
    // In whole-file mode the damage fails the load. A stop-icon message box appears, and the
    // archive stays closed with a CRC fault recorded.
    EXPECT_FALSE(pack.LoadPack(packName.c_str()));
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Packﾌｧｲﾙが壊れています。");
    EXPECT_EQ(messages.boxes[0].caption, "CRCｴﾗｰ");
    EXPECT_EQ(messages.boxes[0].flags, mbIconStop);
    EXPECT_FALSE(pack.IsOpen());
    EXPECT_EQ(pack.LoadFault(), "is damaged (its CRC does not match its contents)");

    // cmNon checks nothing, so the same damaged file loads with no new box.
    pack.SetCrcMode(cmNon);
    EXPECT_TRUE(pack.LoadPack(packName.c_str()));
    EXPECT_EQ(messages.boxes.size(), 1u) << "nothing tested";

    // Cut before its CRC: the directory is whole, so only the whole-file check misses it.
    folder.Write("test.pak", Bytes(file.begin(), file.end() - 2));
    EXPECT_TRUE(pack.LoadPack(packName.c_str()));
    pack.SetCrcMode(cmPackAll);
    EXPECT_FALSE(pack.LoadPack(packName.c_str()));
    EXPECT_EQ(pack.LoadFault(), "is damaged (it ends before its CRC)");
    folder.Write("test.pak", file);

    // cmEachFile loads the archive and checks an entry when it is opened. Runs.bin still reads,
    // but Text.TXT's open fails with a second box.
    pack.SetCrcMode(cmEachFile);
    ASSERT_TRUE(pack.LoadPack(packName.c_str()));
    EXPECT_EQ(MakeStreamBytes(pack, "runs.bin"), Runs);
    EXPECT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(pack.XeMakeStream("Text.TXT"), nullptr);
    EXPECT_EQ(messages.boxes.size(), 2u);
    EXPECT_FALSE(pack.VerifyFileCrc(pack.CheckFileName("Text.TXT")));
}

TEST_F(TXePackTest, ReportsProgressWhileCheckingTheWholeFile)
{
    // `3 << 20` is 3 MiB of random bytes, stored uncoded because method 0 is used.
    ASSERT_TRUE(BuildPack(folder, packName, {{"big.bin", CodecCorpus::Random(3 << 20, 5)}}, 0));
    TXePack pack(nullptr);
    pack.SetCrcMode(cmPackAll);
    std::vector<int> steps;
    // The handler reads Progress from the sender at each callback. The whole-file check reports
    // five steps, ending at 100.
    pack.OnProgress = [&](TObject* sender) { steps.push_back(static_cast<TXePack*>(sender)->Progress()); };
    ASSERT_TRUE(pack.LoadPack(packName.c_str()));
    EXPECT_EQ(steps, (std::vector<int>{0, 33, 66, 99, 100}));
}

TEST_F(TXePackTest, OlderDirectoriesLoadWithoutACrcTest)
{
    const std::vector<Entry> entries{{"first.txt", {'a', 'b', 'c'}}, {"second.bin", Bytes(20, 7)}};
    for (const std::uint16_t version : {XePackVersion100, XePackVersion200}) {
        folder.Write("old.pak", OldArchive(version, entries));
        TXePack pack(nullptr);
        // cmPackAll is asked for, but old archives have no file CRC, so the load succeeds without
        // a box.
        pack.SetCrcMode(cmPackAll);
        ASSERT_TRUE(pack.LoadPack(folder.Name("old.pak").c_str())) << version;
        EXPECT_TRUE(messages.boxes.empty());
        // Whatever version is on disk, the header in memory reads 0x0301.
        EXPECT_EQ(pack.Header().Version, XePackVersion301) << "in memory";
        ASSERT_EQ(pack.GetFileNum(), 2);
        for (int i = 0; i < 2; ++i) {
            const TXeFileTable& record = *pack.FileTable(i);
            EXPECT_EQ(record.Comp, ptStored);
            // Old records are stored uncoded, carry no CRC and get the fixed XePackOldFileTime.
            EXPECT_EQ(record.CrcFlag, 0);
            EXPECT_EQ(record.CompSize, record.Size);
            FILETIME time;
            ASSERT_TRUE(pack.GetFileTime(i, &time));
            EXPECT_EQ(FileTimeTicks(time), FileTimeTicks(XePackOldFileTime));
            EXPECT_TRUE(pack.VerifyFileCrc(i)) << "nothing to check";
        }
        // The lookup matches the upper-case "SECOND.BIN" to "second.bin".
        EXPECT_EQ(MakeStreamBytes(pack, "SECOND.BIN"), Bytes(20, 7));
    }
    Bytes unknown = OldArchive(XePackVersion100, entries);
    // Byte 7 is the high byte of the version, so 0x04 makes it 0x0400. That version is unknown,
    // and the load fails without a box.
    unknown[7] = 0x04;
    folder.Write("old.pak", unknown);
    TXePack pack(nullptr);
    EXPECT_FALSE(pack.LoadPack(folder.Name("old.pak").c_str()));
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(TXePackTest, ReadsAndSeeksStayInsideTheEntry)
{
    ASSERT_TRUE(BuildPack(folder, packName, Sample(), 1));
    TXePack pack(nullptr);
    ASSERT_TRUE(pack.LoadPack(packName.c_str()));
    XeFILE* file = pack.Xefopen("forty.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(pack.Xefsize(file), 40);
    // Origin 0 counts from the start, so the position becomes 36.
    ASSERT_TRUE(pack.Xefseek(file, 36, 0));
    unsigned char buffer[40];
    // Ten items of 4 bytes are asked for, but only 4 bytes remain. Exactly one whole item is read,
    // and the count returned is 1.
    EXPECT_EQ(pack.Xefread(buffer, 4, 10, file), 1u);
    int position = 0;
    ASSERT_TRUE(pack.Xefgetpos(file, &position));
    EXPECT_EQ(position, 40);
    EXPECT_EQ(pack.Xefread(buffer, 4, 10, file), 0u);
    // A seek before the start stops at 0.
    EXPECT_TRUE(pack.Xefseek(file, -5, 0));
    pack.Xefgetpos(file, &position);
    EXPECT_EQ(position, 0);
    // Origin 2 counts from the end, and a seek past the end stops at 40.
    EXPECT_TRUE(pack.Xefseek(file, 10, 2));
    pack.Xefgetpos(file, &position);
    EXPECT_EQ(position, 40);
    // Origin 1 counts from the current position: 40 − 8 = 32. The next 8 bytes are bytes 32–39 of
    // the entry.
    EXPECT_TRUE(pack.Xefseek(file, -8, 1));
    EXPECT_EQ(pack.Xefread(buffer, 8, 1, file), 1u);
    EXPECT_EQ(std::memcmp(buffer, CodecCorpus::Binary(40, 4).data() + 32, 8), 0);
    const int far = 1000;
    // Setting a position past the end also stops at the entry's size, 40.
    EXPECT_TRUE(pack.Xefsetpos(file, &far));
    pack.Xefgetpos(file, &position);
    EXPECT_EQ(position, 40);
    // A zero item size reads nothing and counts zero items.
    EXPECT_EQ(pack.Xefread(buffer, 0, 5, file), 0u);
    EXPECT_TRUE(pack.Xefclose(file));
    EXPECT_FALSE(pack.Xefclose(nullptr));

    // Raw access to a coded entry: its stored bytes, up to the stored size.
    XeFILE* raw = pack.XefopenComp("Text.TXT", false);
    ASSERT_NE(raw, nullptr);
    // With method 1, Text.TXT is stored as ptTovanu.
    EXPECT_EQ(pack.XeIsComp(raw), ptTovanu);
    // Xedsize gives the stored size, and seeking to the end of a raw open lands there.
    EXPECT_EQ(pack.Xedsize(raw), static_cast<int>(pack.FileTable(raw->Index)->CompSize));
    pack.Xefseek(raw, 0, 2);
    pack.Xefgetpos(raw, &position);
    EXPECT_EQ(position, pack.Xedsize(raw));
    EXPECT_TRUE(pack.XeIsCrc(raw));
    EXPECT_EQ(pack.XeGetCrc(raw), pack.FileTable(raw->Index)->Crc);
    pack.Xefclose(raw);
    pack.ClosePack();
    // After ClosePack, a read with a null file returns zero items.
    EXPECT_EQ(pack.Xefread(buffer, 1, 1, raw = nullptr), 0u);
}

TEST_F(TXePackTest, DeletedEntriesKeepTheirBytesButLoseTheirNames)
{
    ASSERT_TRUE(BuildPack(folder, packName, Sample(), 1));
    {
        TXePack writer(nullptr);
        writer.SetReadOnly(false);
        ASSERT_TRUE(writer.LoadPack(packName.c_str()));
        // Deletion matches names regardless of case. A second delete of the same name finds
        // nothing and fails.
        EXPECT_TRUE(writer.DelFile("text.txt"));
        EXPECT_FALSE(writer.DelFile("text.txt"));
        ASSERT_TRUE(writer.EndPack());
    }
    TXePack pack(nullptr);
    pack.SetCrcMode(cmPackAll);
    ASSERT_TRUE(pack.LoadPack(packName.c_str()));
    // The deleted record still counts toward the six entries.
    EXPECT_EQ(pack.GetFileNum(), 6);
    EXPECT_EQ(pack.CheckFileName("Text.TXT"), -1);
    EXPECT_EQ(pack.XeMakeStream("Text.TXT"), nullptr);
    // The buffer starts as "junk" to show that GetFileName writes an empty name over it for a
    // deleted record.
    char name[XePackFullNameSize] = "junk";
    EXPECT_TRUE(pack.GetFileName(2, name));
    EXPECT_STREQ(name, "");
    EXPECT_EQ(pack.GetFileSize(2), 0);
    EXPECT_EQ(pack.GetFileComp(2), 0);
    FILETIME time;
    EXPECT_FALSE(pack.GetFileTime(2, &time));
    // Only the name and the decoded details are gone. The offset, stored size and CRC remain, so
    // the entry's CRC still verifies.
    EXPECT_GT(pack.FileTable(2)->CompSize, 0u) << "offset, sizes and CRC stay";
    EXPECT_EQ(pack.FileTable(2)->CrcFlag, 1);
    EXPECT_TRUE(pack.VerifyFileCrc(2));
    EXPECT_EQ(MakeStreamBytes(pack, "runs.bin"), Runs);
    // The version is read back from bytes 6 and 7 of the rewritten file: 0x01 then 0x03.
    EXPECT_EQ(folder.Read("test.pak")[7], 0x03);
    EXPECT_EQ(folder.Read("test.pak")[6], 0x01) << "a changed archive is written as version 0x0301";
}

TEST_F(TXePackTest, NamesAreCutAndLookedUpIgnoringCase)
{
    const TestSupport::ScopedAnsiCodePage shiftJis(CodePage::ShiftJis);
    // 0x83 0x41 and 0x83 0x61: two double-byte characters whose trail bytes are "A" and "a".
    const std::vector<Entry> entries{{"\x83\x41.txt", {1}}, {"\x83\x61.txt", {2}}, {"abcdefghijklmnopqrstuvwxy", {3}},
                                     {"abcdefghijklmnopqrstuvw.x", {4}}, {"a.b.c", {5}}, {"name.jpeg", {6}}};
    // Method 0 stores every entry unchanged; only the name handling is under test.
    ASSERT_TRUE(BuildPack(folder, packName, entries, 0));
    TXePack pack(nullptr);
    ASSERT_TRUE(pack.LoadPack(packName.c_str()));
    EXPECT_EQ(pack.CheckFileName("\x83\x41.TXT"), 0);
    EXPECT_EQ(pack.CheckFileName("\x83\x61.TXT"), 1) << "a trail byte is not a letter";
    // A 25-byte name without a dot is kept as its first 21 bytes.
    EXPECT_EQ(pack.CheckFileName("ABCDEFGHIJKLMNOPQRSTU"), 2);
    EXPECT_EQ(pack.CheckFileName("abcdefghijklmnopqrstuvwxy"), -1) << "found only by the cut name";
    // A 23-byte base name is cut to 21 bytes and keeps its extension "x".
    EXPECT_EQ(pack.CheckFileName("abcdefghijklmnopqrstu.X"), 3);
    // With two dots in "a.b.c", the entry is still found by the same full name.
    EXPECT_EQ(pack.CheckFileName("A.B.C"), 4);
    // An extension longer than three bytes is cut to three, so "jpeg" becomes "jpe".
    EXPECT_EQ(pack.CheckFileName("name.jpe"), 5);
    EXPECT_EQ(pack.CheckFileName("name.jpeg"), -1);
    EXPECT_EQ(pack.CheckFileName("abcdefghijklmnopqrstuvwxyz"), -1) << "26 bytes";
    char name[XePackFullNameSize];
    ASSERT_TRUE(pack.GetFileName(3, name));
    // The name comes back as the cut base, a dot and the extension.
    EXPECT_STREQ(name, "abcdefghijklmnopqrstu.x");
}

TEST_F(TXePackTest, RefusedNamesLeaveTheArchiveAsItWas)
{
    folder.Write("src/file.txt", {1, 2, 3});
    TXePack writer(nullptr);
    writer.SetReadOnly(false);
    // AddFile fails while no archive is open, and the count of shown messages below shows it adds
    // no message.
    EXPECT_FALSE(writer.AddFile("file.txt", folder.Name("src\\file.txt").c_str(), 0, true)) << "no archive open";
    ASSERT_TRUE(writer.NewPack(packName.c_str()));
    // The 25-byte name is accepted; its cut form is "abcdefghijklmnopqrstu".
    ASSERT_TRUE(writer.AddFile("abcdefghijklmnopqrstuvwxy", folder.Name("src\\file.txt").c_str(), 0, true));
    // A 26-byte name is refused.
    EXPECT_FALSE(writer.AddFile("abcdefghijklmnopqrstuVWXYZ", folder.Name("src\\file.txt").c_str(), 0, true));
    // This 23-byte name cuts to "ABCDEFGHIJKLMNOPQRSTU". That equals the first entry's cut name
    // apart from case, so it is refused as already present.
    EXPECT_FALSE(writer.AddFile("ABCDEFGHIJKLMNOPQRSTUzz", folder.Name("src\\file.txt").c_str(), 0, true))
        << "the same name once cut";
    // A source file that does not exist is refused.
    EXPECT_FALSE(writer.AddFile("missing.txt", folder.Name("src\\missing.txt").c_str(), 1, true));
    // Eight names are refused. They climb out of the root, start at a root or drive, hold an empty
    // part, end in a backslash, or start with ".".
    for (const char* outside : {"..\\up.txt", "a\\..\\..\\b.txt", "../up.txt", "\\root.txt", "C:x.txt", "a\\\\b", "dir\\", ".\\x"})
        EXPECT_FALSE(writer.AddFile(outside, folder.Name("src\\file.txt").c_str(), 0, true)) << outside;
    // There are 11 messages: two for the names, one for the missing source, and eight for the
    // refused paths. Entry 2 is the missing source.
    ASSERT_EQ(messages.shown.size(), 11u);
    EXPECT_EQ(messages.shown[0], "ファイル名abcdefghijklmnopqrstuVWXYZが不正です。");
    EXPECT_EQ(messages.shown[2], "ファイル" + folder.Name("src\\missing.txt") + "が開けません。");
    // No refusal added an entry; only the first file is in the archive.
    EXPECT_EQ(writer.GetFileNum(), 1);
    ASSERT_TRUE(writer.EndPack());
    TXePack pack(nullptr);
    pack.SetCrcMode(cmPackAll);
    ASSERT_TRUE(pack.LoadPack(packName.c_str()));
    EXPECT_EQ(pack.GetFileNum(), 1);
}

TEST_F(TXePackTest, AFailedChangeKeepsThePreviousArchive)
{
    ASSERT_TRUE(BuildPack(folder, packName, Sample(), 1));
    const Bytes before = folder.Read("test.pak");
    {
        TXePack writer(nullptr);
        writer.SetReadOnly(false);
        // NewPack on an existing archive's name leaves the old file in place while the new archive
        // is built.
        ASSERT_TRUE(writer.NewPack(packName.c_str()));
        folder.Write("src/new.txt", {9});
        ASSERT_TRUE(writer.AddFile("new.txt", folder.Name("src\\new.txt").c_str(), 0, true));
        EXPECT_EQ(folder.Read("test.pak"), before) << "the new archive is not in place before EndPack";
        // DiscardPack drops the unfinished archive, and the file on disk keeps its earlier bytes.
        writer.DiscardPack();
    }
    EXPECT_EQ(folder.Read("test.pak"), before);
    {
        TXePack writer(nullptr);
        writer.SetReadOnly(false);
        ASSERT_TRUE(writer.LoadPack(packName.c_str()));
        // A failed AddFile on a loaded archive changes nothing on disk. The later EndPack then
        // writes a valid archive.
        EXPECT_FALSE(writer.AddFile("gone.txt", folder.Name("src\\gone.txt").c_str(), 1, true));
        EXPECT_EQ(folder.Read("test.pak"), before);
        ASSERT_TRUE(writer.EndPack());
    }
    TXePack pack(nullptr);
    pack.SetCrcMode(cmPackAll);
    ASSERT_TRUE(pack.LoadPack(packName.c_str()));
    EXPECT_EQ(MakeStreamBytes(pack, "Text.TXT"), Text);
    // No file containing "XeTmp" remains in the folder after these changes.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Native()))
        EXPECT_EQ(entry.path().filename().string().find("XeTmp"), std::string::npos) << entry.path();
}

// A changed archive keeps its permissions; one the user may not write is not opened for changes.
TEST_F(TXePackTest, ChangesKeepThePermissionsOfTheArchive)
{
    namespace fs = std::filesystem;
    ASSERT_TRUE(BuildPack(folder, packName, Sample(), 1));
    const fs::path native = folder.Native() / "test.pak";
    // Owner read and write plus group read, 0640, is a mode the rewrite must keep.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(native, mode);
    {
        TXePack writer(nullptr);
        writer.SetReadOnly(false);
        ASSERT_TRUE(writer.LoadPack(packName.c_str()));
        ASSERT_TRUE(writer.DelFile("one.txt"));
        ASSERT_TRUE(writer.EndPack());
    }
    EXPECT_EQ(fs::status(native).permissions(), mode);
    if (::geteuid() != 0) { // the superuser may write any file
        // The archive is made read-only for its owner, so loading it for changes fails.
        fs::permissions(native, fs::perms::owner_read);
        TXePack writer(nullptr);
        writer.SetReadOnly(false);
        EXPECT_FALSE(writer.LoadPack(packName.c_str()));
        // The old mode is restored so the scratch folder can be cleaned up.
        fs::permissions(native, mode);
    }
}

TEST_F(TXePackTest, CopiesEntriesFromAnotherArchive)
{
    ASSERT_TRUE(BuildPack(folder, packName, Sample(), 2));
    TXePack source(nullptr);
    ASSERT_TRUE(source.LoadPack(packName.c_str()));
    TXePack writer(nullptr);
    writer.SetReadOnly(false);
    const AnsiString copyName = folder.Name("copy.pak");
    ASSERT_TRUE(writer.NewPack(copyName.c_str()));
    // The entry is copied under a new name in its coded form: it stays ptBrisane and keeps the
    // source's CRC.
    EXPECT_TRUE(writer.AddPack("copy.txt", &source, "text.txt"));
    EXPECT_TRUE(writer.AddPack("runs.bin", &source, "runs.bin"));
    // The target name runs.bin is already in the new archive, so the copy is refused.
    EXPECT_FALSE(writer.AddPack("runs.bin", &source, "one.txt")) << "present";
    // An entry that the source lacks cannot be copied.
    EXPECT_FALSE(writer.AddPack("x.bin", &source, "absent.bin"));
    ASSERT_TRUE(writer.EndPack());
    TXePack pack(nullptr);
    pack.SetCrcMode(cmPackAll);
    ASSERT_TRUE(pack.LoadPack(copyName.c_str()));
    EXPECT_EQ(pack.GetFileComp(0), ptBrisane);
    EXPECT_EQ(pack.FileTable(0)->Crc, source.FileTable(source.CheckFileName("text.txt"))->Crc);
    EXPECT_EQ(MakeStreamBytes(pack, "copy.txt"), Text);
    EXPECT_EQ(MakeStreamBytes(pack, "runs.bin"), Runs);
}

TEST_F(TXePackTest, ExtractsFilesWithTheirTimes)
{
    ASSERT_TRUE(BuildPack(folder, packName, Sample(), 4));
    TXePack pack(nullptr);
    ASSERT_TRUE(pack.LoadPack(packName.c_str()));
    const AnsiString target = folder.Name("out.txt");
    ASSERT_TRUE(pack.GetFile(target.c_str(), "text.txt"));
    EXPECT_EQ(folder.Read("out.txt"), Text);
    FILETIME time;
    ASSERT_TRUE(pack.GetFileTime(pack.CheckFileName("text.txt"), &time));
    // Both times are compared in 100-nanosecond units, the resolution of FILETIME.
    EXPECT_EQ(FileSystem::LastWriteTime(target).value_or(0) / 100, UnixNanosecondsFromFileTime(time) / 100);
    // A failed extraction leaves the earlier file untouched.
    EXPECT_FALSE(pack.GetFile(target.c_str(), "absent.txt"));
    EXPECT_EQ(folder.Read("out.txt"), Text);

    TMemoryStream raw;
    // With false, the stream gets the stored bytes, so its size equals the coded size.
    ASSERT_TRUE(pack.XefopenToStream(&raw, "text.txt", false));
    EXPECT_EQ(raw.GetSize(), pack.FileTable(pack.CheckFileName("text.txt"))->CompSize);
    ASSERT_TRUE(pack.OpenFile("runs.bin"));
    // After OpenFile, FileStream holds the decoded bytes of the entry.
    EXPECT_EQ(Contents(*pack.FileStream()), Runs);
    EXPECT_FALSE(pack.OpenFile("absent.bin"));
    // A failed OpenFile leaves FileName empty.
    EXPECT_EQ(pack.FileName(), "");
}

TEST_F(TXePackTest, StreamArchivesAreReadOnly)
{
    ASSERT_TRUE(BuildPack(folder, packName, Sample(), 5));
    TMemoryStream stream;
    stream.LoadFromFile(packName);
    // Position 5 is set to show whether the load touches the stream.
    stream.SetPosition(5);
    TXePack pack(nullptr);
    pack.SetReadOnly(false);
    // A writable load from a stream is refused before anything is read, so the position stays 5.
    EXPECT_FALSE(pack.LoadPackStream(&stream));
    EXPECT_EQ(stream.GetPosition(), 5) << "untouched";
    pack.SetReadOnly(true);
    ASSERT_TRUE(pack.LoadPackStream(&stream));
    pack.SetReadOnly(false);
    // The read-only setting cannot be changed while an archive is open.
    EXPECT_TRUE(pack.ReadOnly()) << "fixed while open";
    // An archive read from a stream has no file name.
    EXPECT_EQ(pack.PackName(), "");
    EXPECT_EQ(MakeStreamBytes(pack, "text.txt"), Text);
    pack.ClosePack();
    EXPECT_GT(stream.GetSize(), 0) << "the caller's stream outlives the archive";
}

// An archive cut short, patched or of random bytes does not load, and the pack says which check
// failed, in words a player or a game's maker can act on; a load that succeeds clears it.
TEST_F(TXePackTest, DamagedArchivesFailCleanlyAndSayWhy)
{
    ASSERT_TRUE(BuildPack(folder, packName, Sample(), 1));
    const Bytes good = folder.Read("test.pak");
    // The data size is read little-endian from bytes 8–11. The last byte is widened first so the
    // shift by 24 is done unsigned.
    const std::uint32_t dataSize = good[8] | good[9] << 8 | good[10] << 16 | std::uint32_t(good[11]) << 24;
    // The directory starts after the 16-byte header and the data area.
    const std::size_t directory = 16 + dataSize;
    TXePack reader(nullptr);
    ASSERT_TRUE(reader.LoadPack(packName.c_str()));
    const TXeFileTable textEntry = *reader.FileTable(reader.CheckFileName("Text.TXT"));
    reader.ClosePack();
    const std::string textSize = std::to_string(textEntry.CompSize), textAt = std::to_string(textEntry.Offset);
    const auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)); };
    // Returns a copy of the good archive with one 32-bit little-endian value written at `at`.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        Bytes bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
        return bytes;
    };
    Bytes newer = good;
    newer[7] = 0x04;
    const Bytes noise = CodecCorpus::Random(3000, 9);
    const auto pastTheEnd = [&](const std::string& count, std::uint64_t at, std::size_t size) {
        return "is damaged (its directory of " + count + " records at offset " + std::to_string(at) +
               " runs past the end of the " + std::to_string(size) + "-byte file)";
    };
    // Records are 48 bytes, so Text.TXT's record (index 2) and one.txt's (index 1) are found by
    // their indexes. Within a record the name takes 24 bytes, then come the offset at 24, the
    // decoded size at 28 and the stored size at 32.
    const std::size_t text = directory + 2 * 48, one = directory + 48; // records of Text.TXT and one.txt
    const std::string textRecord = "is damaged (its record 2 (\"Text.TXT\")";
    const struct {
        const char* what;
        Bytes bytes;
        std::string fault;
    } cases[] = {
        {"empty", cut(0), "is damaged (it is empty)"},
        {"cut at 10", cut(10), "is damaged (it is shorter than a pack's header of 16 bytes)"},
        {"cut at 16", cut(16), pastTheEnd("6", directory, 16)},
        {"cut at the directory", cut(directory), pastTheEnd("6", directory, directory)},
        {"cut in the directory", cut(good.size() - 40), pastTheEnd("6", directory, good.size() - 40)},
        {"count", patched(12, 0x7FFFFFFF), pastTheEnd("2147483647", directory, good.size())},
        {"negative count", patched(12, 0xFFFFFFFF), "is damaged (its header gives a directory of -1 records)"},
        {"data size", patched(8, 0xFFFFFFF0), pastTheEnd("6", 16 + std::uint64_t{0xFFFFFFF0}, good.size())},
        {"offset past the data", patched(text + 24, dataSize),
         textRecord + " of " + textSize + " bytes at offset " + std::to_string(dataSize) + " runs past the end of the " +
             std::to_string(dataSize) + "-byte data area)"},
        {"stored size past the data", patched(text + 32, dataSize + 1),
         textRecord + " of " + std::to_string(dataSize + 1) + " bytes at offset " + textAt + " runs past the end of the " +
             std::to_string(dataSize) + "-byte data area)"},
        {"decoded size", patched(text + 28, 0x80000000), textRecord + " claims 2147483648 bytes, more than an entry can hold)"},
        {"more than the stream can make", patched(text + 28, 0x7FFFFFFF),
         textRecord + " claims 2147483647 bytes from " + textSize + " stored, more than its coding can give)"},
        {"a stored entry whose sizes differ", patched(one + 28, 2),
         "is damaged (its record 1 (\"one.txt\") claims 2 bytes from 1 stored, though it is not coded)"},
        {"a newer version", newer, "cannot be read (its header gives the unknown version 0x0400)"},
        {"random bytes", noise, "is damaged (it does not begin with a pack's header)"},
    };
    // One archive object handles every case, so each fault must replace the one stored before it.
    TXePack pack(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("bad.pak", c.bytes);
        EXPECT_FALSE(pack.LoadPack(folder.Name("bad.pak").c_str()));
        EXPECT_FALSE(pack.IsOpen());
        EXPECT_EQ(pack.LoadFault(), c.fault);
    }
    EXPECT_FALSE(pack.LoadPack(folder.Name("absent.pak").c_str()));
    // A missing file gives the system's own reason in the fault.
    EXPECT_EQ(pack.LoadFault(), "cannot be read (No such file or directory)");
    folder.Write("bad.pak", good);
    EXPECT_TRUE(pack.LoadPack(folder.Name("bad.pak").c_str()));
    // A successful load clears the stored fault.
    EXPECT_EQ(pack.LoadFault(), "");
    pack.ClosePack();

    // A coded entry whose stream is cut short: the open fails instead of handing out wrong bytes.
    folder.Write("bad.pak", patched(text + 32, textEntry.CompSize - 1)); // the CRC is left stale: cmNon does not look
    // The stored size is one byte short, but the directory is consistent, so the load still
    // succeeds.
    ASSERT_TRUE(pack.LoadPack(folder.Name("bad.pak").c_str()));
    EXPECT_EQ(pack.XeMakeStream("text.txt"), nullptr);
    EXPECT_EQ(pack.Xefopen("text.txt"), nullptr);
    TMemoryStream target;
    // Copying the decoded entry into a stream fails as well.
    EXPECT_FALSE(pack.XefopenToStream(&target, "text.txt", true));
}

// A type no decoder knows is opened, decoding or not, as its raw stored bytes.
TEST_F(TXePackTest, UnknownTypesOpenRaw)
{
    ASSERT_TRUE(BuildPack(folder, packName, Sample(), 1));
    Bytes bytes = folder.Read("test.pak");
    const std::uint32_t dataSize = bytes[8] | bytes[9] << 8 | bytes[10] << 16 | std::uint32_t(bytes[11]) << 24;
    const std::size_t text = 16 + dataSize + 2 * 48; // the record of Text.TXT, an LZ entry
    TXePack reader(nullptr);
    ASSERT_TRUE(reader.LoadPack(packName.c_str()));
    // Record 2 is Text.TXT, coded with LZ (ptTovanu) by method 1.
    const TXeFileTable record = *reader.FileTable(2);
    reader.ClosePack();
    ASSERT_EQ(record.Comp, ptTovanu);
    const Bytes stored(bytes.begin() + 16 + record.Offset, bytes.begin() + 16 + record.Offset + record.CompSize);
    // The type byte sits 36 bytes into the record. Setting it to 5 gives a type no decoder knows.
    bytes[text + 36] = 5;
    folder.Write("odd.pak", bytes);
    TXePack pack(nullptr);
    ASSERT_TRUE(pack.LoadPack(folder.Name("odd.pak").c_str()));
    XeFILE* file = pack.Xefopen("text.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(pack.XeIsComp(file), 5);
    Bytes read(stored.size() + 10);
    // Asking for 10 bytes more than the stored size reads no whole item.
    EXPECT_EQ(pack.Xefread(read.data(), static_cast<unsigned>(read.size()), 1, file), 0u) << "past the stored size";
    EXPECT_EQ(pack.Xefread(read.data(), static_cast<unsigned>(stored.size()), 1, file), 1u);
    read.resize(stored.size());
    EXPECT_EQ(read, stored);
    pack.Xefclose(file);
    TMemoryStream target;
    // Even with decoding asked for, the stream receives the raw stored bytes.
    ASSERT_TRUE(pack.XefopenToStream(&target, "text.txt", true));
    EXPECT_EQ(Contents(target), stored);
}

TEST_F(TXePackTest, TemporaryFilesAreReservedOneEach)
{
    TXePack pack(nullptr);
    // Each buffer holds 260 characters for the path.
    char first[260], second[260];
    ASSERT_TRUE(pack.MakeTempFile(first));
    ASSERT_TRUE(pack.MakeTempFile(second));
    // Each call returns a different name that contains "XeTmp".
    EXPECT_STRNE(first, second);
    EXPECT_NE(std::string(first).find("XeTmp"), std::string::npos);
    // The file already exists after the call, so the name cannot be handed out again. It is
    // deleted here by hand.
    EXPECT_TRUE(FileSystem::IsFile(first));
    FileSystem::DeleteFile(first);
    FileSystem::DeleteFile(second);
}
