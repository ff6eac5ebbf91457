// The system save: round trip, raw length, damaged files refused with the records untouched, and a
// damaged read-text map that costs only the map.
#include "scenario/saves/SystemSave.h"

#include "scenario/ScenarioTestSupport.h"
#include "scenario/records/TSongID.h"
#include "scenario/saves/SaveFile.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

using namespace ScenarioTest;

namespace {

// Lays the system record's bytes and then the read-text map's buffer end to end, the same two
// parts a save's raw data holds, so one comparison checks both records byte for byte.
Bytes Snapshot(const TSystemState& system, const TReadMesTable& map)
{
    Bytes bytes(system.Bytes().begin(), system.Bytes().end());
    bytes.insert(bytes.end(), map.GetBuffer().begin(), map.GetBuffer().end());
    return bytes;
}

// Reads the raw length from the four bytes after the 8-byte save header, at offset 8, in the same
// host byte order SystemFile writes it.
std::uint32_t RawLength(const Bytes& file)
{
    std::uint32_t length;
    std::memcpy(&length, file.data() + 8, 4);
    return length;
}

// A system save around raw data of our own making.
Bytes SystemFile(const Bytes& raw, std::uint32_t rawLength)
{
    // Writes the raw length apart from the data, so a test can give a length the data does not
    // have or one outside the accepted range.
    Bytes file;
    AppendSaveHeader(file);
    file.insert(file.end(), reinterpret_cast<const unsigned char*>(&rawLength), reinterpret_cast<const unsigned char*>(&rawLength) + 4);
    EXPECT_TRUE(AppendEncoded(file, raw));
    return file;
}

} // namespace

TEST(SystemSave, RoundTripThroughTheFile)
{
    TempFolder folder;
    auto system = std::make_unique<TSystemState>(FilledSystemState());
    TReadMesTable map;
    FillReadMes(map);
    ASSERT_TRUE(SaveSystemData(folder.Name(), *system, map));
    // The raw length is the whole system record plus the map's length, the same two parts Snapshot
    // lays out.
    EXPECT_EQ(RawLength(ReadBytes(folder / "TVQESys.sav")), sizeof(TSystemState) + map.GetLength());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1); // no temporary left

    auto loaded = std::make_unique<TSystemState>();
    TReadMesTable loadedMap;
    ASSERT_TRUE(LoadSystemData(folder.Name(), *loaded, loadedMap));
    EXPECT_EQ(Snapshot(*loaded, loadedMap), Snapshot(*system, map));
    // The key 2u << 16 | 3 puts 2 in the upper 16 bits and 3 in the lower, the same split as 99u
    // << 16 | 5 beside SetScriptStamp(99, 1) below.
    EXPECT_TRUE(loadedMap.IsTextRead(2u << 16 | 3));
}

TEST(SystemSave, EmptyMapGivesRawLength13500)
{
    auto system = std::make_unique<TSystemState>();
    TReadMesTable map;
    const Bytes file = EncodeSystemSave(*system, map);
    // The damaged-length cases below put the system record at 13492 bytes, so an empty map adds 8
    // bytes to reach 13500.
    EXPECT_EQ(RawLength(file), 13500u);
}

// Each damaged file is refused, says what is wrong with it, and leaves the records as they were.
TEST(SystemSave, DamagedFilesAreRefusedSayWhyAndNothingChanges)
{
    auto system = std::make_unique<TSystemState>(FilledSystemState());
    TReadMesTable map;
    FillReadMes(map);
    // `good` is the valid file that every damaged case is cut or patched from, and `raw` is the
    // data it encodes.
    const Bytes good = EncodeSystemSave(*system, map);
    const Bytes raw = Snapshot(*system, map);
    auto withByte = [&](std::size_t at, unsigned char value) {
        Bytes file = good;
        file[at] = value;
        return file;
    };
    // XOR with 0x10 changes the byte whatever it held, so each flipped case really differs from
    // the good file.
    auto flipped = [&](std::size_t at) { return withByte(at, static_cast<unsigned char>(good[at] ^ 0x10)); };
    Bytes oversized = good;
    // Twelve bytes of header and raw length plus 1102544 of encoded data is the largest file
    // accepted; one byte more, 1102557 in all, is refused on its size before any decoding.
    oversized.resize(12 + 1102544 + 1);

    // A header fault shows in the first 8 bytes (offsets 1 and 5 here), while a flipped raw length
    // at offset 8, a cut, an extra byte or changed data all surface as data that does not decode;
    // 12 bytes, header and length with no data, are not yet too few.
    const std::string header = "it does not begin with a save's header";
    const std::string coding = "its data does not decode";
    // The two length cases pin the accepted raw range: 13491 is one byte short of the system
    // record, and 275637 one past the top, which leaves a map of at most 275636 - 13492 = 262144
    // bytes.
    const struct {
        const char* name;
        Bytes file;
        std::string why;
    } cases[] = {
        {"empty", {}, "its 0 bytes are too few for a system save"},
        {"header only", Bytes(good.begin(), good.begin() + 12), coding},
        {"truncated by one", Bytes(good.begin(), good.end() - 1), coding},
        {"truncated by half", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)), coding},
        {"trailing byte", [&] { Bytes f = good; f.push_back(0); return f; }(), coding},
        {"oversized", oversized, "its 1102557 bytes are too many for a system save"},
        {"magic flipped", flipped(1), header},
        {"version byte", withByte(5, 2), header},
        {"raw length flipped", flipped(8), coding},
        {"data flipped early", flipped(14), coding},
        {"data flipped in the middle", flipped(good.size() / 2), coding},
        {"raw length below the system record", SystemFile(Bytes(raw.begin(), raw.begin() + 13491), 13491),
         "it gives its data's length as 13491 bytes, where a system save holds 13492 to 275636"},
        {"raw length too large", SystemFile(Bytes(275637, 0), 275637),
         "it gives its data's length as 275637 bytes, where a system save holds 13492 to 275636"},
    };
    // Each case decodes into a fresh state whose map holds its own stamp and read mark for script
    // 99, so a decode that wrote anything before refusing would change the snapshot.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto live = std::make_unique<TSystemState>(FilledSystemState());
        TReadMesTable liveMap;
        liveMap.SetScriptStamp(99, 1);
        liveMap.SetTextRead(99u << 16 | 5);
        const Bytes before = Snapshot(*live, liveMap);
        std::string why;
        EXPECT_FALSE(DecodeSystemSave(c.file, *live, liveMap, &why));
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(Snapshot(*live, liveMap), before);
    }
}

// Read from its file, a damaged save says the same, and one that is not there says nothing: no
// save is no fault.
TEST(SystemSave, AFileThatIsThereAndDoesNotReadSaysWhy)
{
    TempFolder folder;
    auto system = std::make_unique<TSystemState>();
    TReadMesTable map;
    std::string why;
    // With no file at all the load fails and leaves why empty.
    EXPECT_FALSE(LoadSystemData(folder.Name(), *system, map, &why));
    EXPECT_EQ(why, "") << "no file";
    WriteBytes(folder / "TVQESys.sav", Bytes(3, 'x'));
    EXPECT_FALSE(LoadSystemData(folder.Name(), *system, map, &why));
    // Three bytes are refused by the file reader in its own words, not the decoder's "system save"
    // wording.
    EXPECT_EQ(why, "its 3 bytes are too few for such a file");
    WriteBytes(folder / "TVQESys.sav", Bytes(3000, 'x'));
    EXPECT_FALSE(LoadSystemData(folder.Name(), *system, map, &why));
    // 3000 bytes of 'x' pass the size check and fail on the header instead.
    EXPECT_EQ(why, "it does not begin with a save's header");
}

TEST(SystemSave, MissingFileOrFolderFails)
{
    TempFolder folder;
    auto system = std::make_unique<TSystemState>();
    TReadMesTable map;
    EXPECT_FALSE(LoadSystemData(folder.Name(), *system, map));
    std::string why;
    // Saving into a folder that does not exist fails with the system's error text, and the count
    // below shows nothing was written into the temporary folder.
    EXPECT_FALSE(SaveSystemData(folder.Name() + "missing\\", *system, map, &why));
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 0);
}

// The scores outlive a damaged map: the load keeps the system record and starts an empty map, which
// records again, and the next save writes the scores back.
TEST(SystemSave, ADamagedMapCostsOnlyTheMap)
{
    auto system = std::make_unique<TSystemState>(FilledSystemState());
    const TSongID song = TSongID::FromText("TV03");
    ASSERT_EQ(system->GetScoreValue(0, song), 123456u);
    const Bytes record(system->Bytes().begin(), system->Bytes().end());
    // The raw length is set to the data's true size, so only the map part is at fault.
    auto withMap = [&](const Bytes& map) {
        Bytes raw = record;
        raw.insert(raw.end(), map.begin(), map.end());
        return SystemFile(raw, static_cast<std::uint32_t>(raw.size()));
    };
    // One script record {size 8, script 1, stamp 1} and its two ranges, little-endian.
    auto oneRecord = [](std::uint32_t count, std::initializer_list<std::uint16_t> ranges) {
        Bytes map;
        // With four ranges the words are 28, count, 8, 1, 1 followed by 8 bytes of ranges, 28
        // bytes in all, so the first word is the map's whole length and the third its ranges' byte
        // count.
        for (const std::uint32_t word : {std::uint32_t{8 + 12 + 2 * static_cast<std::uint32_t>(ranges.size())}, count,
                                         2 * static_cast<std::uint32_t>(ranges.size()), 1u, 1u})
            map.insert(map.end(), reinterpret_cast<const unsigned char*>(&word), reinterpret_cast<const unsigned char*>(&word) + 4);
        for (const std::uint16_t value : ranges)
            map.insert(map.end(), reinterpret_cast<const unsigned char*>(&value), reinterpret_cast<const unsigned char*>(&value) + 2);
        return map;
    };
    // In {5, 9, 7, 12} the second range starts at 7, inside 5 to 9; a count of 2 disagrees with
    // the one record present; seven bytes claim a size of 8; and an empty map leaves the raw data
    // at the system record's 13492 bytes, the lowest length accepted.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"overlapping ranges", withMap(oneRecord(1, {5, 9, 7, 12}))},
        {"record count off", withMap(oneRecord(2, {5, 9, 11, 12}))},
        {"map cut short", withMap({8, 0, 0, 0, 0, 0, 0})},
        {"no map", withMap({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteBytes(folder / "TVQESys.sav", c.file);
        auto loaded = std::make_unique<TSystemState>();
        TReadMesTable map;
        // The map is filled before the load, so finding it at EmptyLength afterwards shows the
        // load replaced it rather than leaving it as it was.
        FillReadMes(map);
        testing::internal::CaptureStderr();
        // The load still succeeds; it only warns on stderr, naming the file.
        ASSERT_TRUE(LoadSystemData(folder.Name(), *loaded, map));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("TVQESys.sav"), std::string::npos);
        EXPECT_EQ(loaded->GetScoreValue(0, song), 123456u);
        EXPECT_EQ(Bytes(loaded->Bytes().begin(), loaded->Bytes().end()), record);
        EXPECT_EQ(map.GetLength(), TReadMesTable::EmptyLength);
        // The fresh map must take new marks, and the save after must write back both the kept
        // scores and the new mark.
        map.SetScriptStamp(1, 1);
        map.SetTextRead(1u << 16 | 6);
        EXPECT_TRUE(map.IsTextRead(1u << 16 | 6));

        ASSERT_TRUE(SaveSystemData(folder.Name(), *loaded, map));
        auto again = std::make_unique<TSystemState>();
        TReadMesTable againMap;
        ASSERT_TRUE(LoadSystemData(folder.Name(), *again, againMap));
        EXPECT_EQ(again->GetScoreValue(0, song), 123456u);
        EXPECT_TRUE(againMap.IsTextRead(1u << 16 | 6));
    }
}
