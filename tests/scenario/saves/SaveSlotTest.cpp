// Save slots: round trips with and without targets, the extra block's limits, and damaged files
// refused with the live records byte-identical.
#include "scenario/saves/SaveSlot.h"

#include "scenario/ScenarioTestSupport.h"
#include "scenario/saves/SaveFile.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace ScenarioTest;

namespace {

// Copies a record's raw image so records can be compared byte for byte with EXPECT_EQ.
Bytes BytesOf(const TGameState& state) { return Bytes(state.Bytes().begin(), state.Bytes().end()); }

// A slot file around an image of our own making.
Bytes SlotFile(const Bytes& image)
{
    // Header then the encoded image, with none of the save functions' checks, so tests can build
    // files those functions would refuse to write.
    Bytes file;
    AppendSaveHeader(file);
    // EXPECT_TRUE rather than ASSERT_TRUE, since gtest's ASSERT macros can only be used in
    // functions returning void.
    EXPECT_TRUE(AppendEncoded(file, image));
    return file;
}

// The image is the current record, then the snapshot, then the extra length as a 4-byte word in
// host byte order at 2 × sizeof(TGameState). The rest of SlotImageSize stays zero.
Bytes Image(const TGameState& current, const TGameState& snapshot, std::uint32_t extraLength)
{
    Bytes image(SlotImageSize, 0);
    std::memcpy(image.data(), current.Bytes().data(), sizeof(TGameState));
    std::memcpy(image.data() + sizeof(TGameState), snapshot.Bytes().data(), sizeof(TGameState));
    std::memcpy(image.data() + 2 * sizeof(TGameState), &extraLength, 4);
    return image;
}

// A play-through well under way: every variable set, a backlog full of lines, a few call frames.
TGameState PlayedState(int seed)
{
    // Vars, all BacklogSize lines and five frames on top of FilledGameState give the coder a
    // large, varied record to encode.
    TGameState state = FilledGameState(seed);
    for (int i = 0; i < TGameState::VarCount; ++i)
        state.SetVar(i, seed * 31 + i * i);
    for (int line = 0; line < TGameState::BacklogSize; ++line) {
        state.AppendBacklogLine("Line " + std::to_string(line * seed) + ": the tide comes in over the pier.");
        state.AdvanceBacklog();
    }
    for (int i = 0; i < 5; ++i)
        state.PushFrame({i, 7, 100u * i, 0, 0, 0, 0});
    return state;
}

// A picture-like extra block: smooth gradients with a little noise.
Bytes Thumbnail(std::uint32_t seed)
{
    // The i/3 % 134 ramps repeat every 402 bytes, and i/402 lifts each repeat by one. The top two
    // bits of the linear congruential noise add 0 to 3, and the cast wraps the sum at 256.
    Bytes pixels(MaxExtraLength);
    std::uint32_t noise = seed;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        pixels[i] = static_cast<unsigned char>(i / 3 % 134 + i / 402 + (noise >> 30));
    }
    return pixels;
}

std::uint64_t Fnv1a(const Bytes& bytes)
{
    // 64-bit FNV-1a over the whole file; together with the size it pins every byte without storing
    // the expected files.
    std::uint64_t hash = 0xcbf29ce484222325;
    for (unsigned char b : bytes)
        hash = (hash ^ b) * 0x100000001b3;
    return hash;
}

} // namespace

// Slot files recorded from the coder as it was before any tuning: saves already on disk must load
// and new ones must be written byte for byte the same, whatever the coder does to go faster.
TEST(SaveSlot, KeepsTheRecordedFileBytes)
{
    // Sizes and hashes are fixed expectations, so any change in the bytes EncodeSaveSlot writes
    // fails the test. Each file must also decode back to its source records and extra block.
    const auto fresh = std::make_unique<TGameState>();
    const auto current = std::make_unique<TGameState>(PlayedState(3));
    const auto snapshot = std::make_unique<TGameState>(PlayedState(2));
    const struct {
        const char* name;
        const TGameState& current;
        const TGameState& snapshot;
        Bytes extra;
        std::size_t size;
        std::uint64_t hash;
    } cases[] = {
        {"fresh", *fresh, *fresh, {}, 2098, 0x4880670b3f486456u},
        {"played", *current, *snapshot, {}, 58432, 0xb98430fe85e106a0u},
        {"played with a thumbnail", *current, *snapshot, Thumbnail(7), 94821, 0xf682f21e15ceaac3u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = EncodeSaveSlot(c.current, c.snapshot, c.extra);
        EXPECT_EQ(file.size(), c.size);
        EXPECT_EQ(Fnv1a(file), c.hash);
        auto back = std::make_unique<TScenarioRecords>();
        // The decode writes the extra block into this buffer and reports its used length. With no
        // extra block that length is 0 and the compare takes an empty range.
        Bytes extra(MaxExtraLength);
        std::size_t extraLength = 0;
        ASSERT_TRUE(DecodeSaveSlot(file, &back->current, &back->snapshot, extraLength, extra));
        EXPECT_EQ(BytesOf(back->current), BytesOf(c.current));
        EXPECT_EQ(BytesOf(back->snapshot), BytesOf(c.snapshot));
        EXPECT_EQ(Bytes(extra.begin(), extra.begin() + static_cast<long>(extraLength)), c.extra);
    }
}

TEST(SaveSlot, RoundTripWithExtraBlock)
{
    TempFolder folder;
    auto records = std::make_unique<TScenarioRecords>(TScenarioRecords{FilledGameState(3), FilledGameState(4)});
    // 40200 bytes is the largest extra block a save takes; 40201 is refused.
    Bytes extra(40200);
    for (std::size_t i = 0; i < extra.size(); ++i)
        extra[i] = static_cast<unsigned char>(i * 7);
    ASSERT_TRUE(SaveGameSlotEx(folder.Name(), 7, *records, extra));
    EXPECT_TRUE(std::filesystem::exists(folder / "TVQE07.sav"));
    // A single entry in the folder shows the write left no temporary file beside the slot.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1); // no temporary left

    auto current = std::make_unique<TGameState>();
    auto snapshot = std::make_unique<TGameState>();
    Bytes extraBack(MaxExtraLength);
    std::size_t extraLength = 0;
    ASSERT_TRUE(ReadSaveSlot(folder.Name(), 7, current.get(), snapshot.get(), extraLength, extraBack));
    EXPECT_EQ(BytesOf(*current), BytesOf(records->current));
    EXPECT_EQ(BytesOf(*snapshot), BytesOf(records->snapshot));
    EXPECT_EQ(extraLength, extra.size());
    EXPECT_EQ(extraBack, extra);

    // Only the current record, as the save menu's preview reads it.
    auto preview = std::make_unique<TGameState>();
    // Preset to 99 so the check shows the read overwrites it. A null snapshot and an empty extra
    // span still give the stored extra length.
    extraLength = 99;
    ASSERT_TRUE(ReadSaveSlot(folder.Name(), 7, preview.get(), nullptr, extraLength, {}));
    EXPECT_EQ(preview->GetSceneName(), "scene-3");
    EXPECT_EQ(extraLength, extra.size());
}

TEST(SaveSlot, SlotZeroAndLoadGameSlot)
{
    TempFolder folder;
    auto saved = std::make_unique<TScenarioRecords>(TScenarioRecords{FilledGameState(1), FilledGameState(2)});
    ASSERT_TRUE(SaveGameSlot(folder.Name(), 0, *saved));
    EXPECT_TRUE(std::filesystem::exists(folder / "TVQE00.sav"));
    auto loaded = std::make_unique<TScenarioRecords>();
    ASSERT_TRUE(LoadGameSlot(folder.Name(), 0, *loaded));
    EXPECT_EQ(BytesOf(loaded->current), BytesOf(saved->current));
    EXPECT_EQ(BytesOf(loaded->snapshot), BytesOf(saved->snapshot));
    // Preset to 1: a slot saved without an extra block reports 0 even when neither record is read.
    std::size_t extraLength = 1;
    ASSERT_TRUE(ReadSaveSlot(folder.Name(), 0, nullptr, nullptr, extraLength, {}));
    EXPECT_EQ(extraLength, 0u);
}

TEST(SaveSlot, WritesThatCannotBeMadeLeaveTheOldFile)
{
    TempFolder folder;
    const auto records = std::make_unique<TScenarioRecords>(TScenarioRecords{FilledGameState(5), FilledGameState(6)});
    ASSERT_TRUE(SaveGameSlot(folder.Name(), 1, *records));
    const Bytes before = ReadBytes(folder / "TVQE01.sav");
    const auto other = std::make_unique<TScenarioRecords>();
    // An extra block one byte past 40200, a negative slot and a folder that is not there are each
    // refused, and none of them changes the file.
    EXPECT_FALSE(SaveGameSlotEx(folder.Name(), 1, *other, Bytes(40201)));
    EXPECT_FALSE(WriteSaveSlot(folder.Name(), -1, other->current, other->snapshot, {}));
    EXPECT_FALSE(SaveGameSlot(folder.Name() + "missing\\", 1, *other));
    // A record the reader would refuse is not written either.
    for (const bool current : {true, false}) {
        auto insane = std::make_unique<TScenarioRecords>(*records);
        (current ? insane->current : insane->snapshot).SetGameMode(5);
        EXPECT_FALSE(SaveGameSlot(folder.Name(), 1, *insane)) << current;
    }
    EXPECT_EQ(ReadBytes(folder / "TVQE01.sav"), before);
    // Only TVQE01.sav is in the folder: the refused writes left no temporary files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// Scene-table limits whose day the month lacks: the clock stops at a date that exists, and the slot
// saved there loads back.
TEST(SaveSlot, AClockStoppedAtAnOddLimitSavesAndLoads)
{
    // Limit 400 becomes April 1, and 431 after 331 becomes April 30. 200 days from the start date
    // run past April, so the clock stops at the limit date at 18:00.
    const struct {
        std::vector<std::int32_t> limits;
        int day;
    } cases[] = {{{400}, 1}, {{331, 431}, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limits.back());
        TempFolder folder;
        auto records = std::make_unique<TScenarioRecords>();
        TGameState& state = records->current;
        for (const std::int32_t limit : c.limits)
            state.SetLimitDate(limit);
        state.SetLimitTime(1800);
        state.AddDays(200);
        // Month*100+day puts the stopped date in the limit's own form, 401 or 430.
        EXPECT_EQ(state.GetMonth() * 100 + state.GetDay(), 400 + c.day);
        EXPECT_EQ(state.GetHour(), 18);
        ASSERT_TRUE(SaveGameSlot(folder.Name(), 0, *records));
        auto loaded = std::make_unique<TScenarioRecords>();
        ASSERT_TRUE(LoadGameSlot(folder.Name(), 0, *loaded));
        EXPECT_EQ(BytesOf(loaded->current), BytesOf(state));
    }
}

// A limit day its month lacks, as older builds saved it (April 31, the clock not yet there): the
// slot still loads, with the day cut to the month's length.
TEST(SaveSlot, AnOlderSlotsLimitDayTheMonthLacksIsCutOnLoad)
{
    auto records = std::make_unique<TScenarioRecords>();
    TGameState& state = records->current;
    state.SetLimitDate(430);
    auto other = std::make_unique<TGameState>(state);
    other->SetLimitDate(429);
    Bytes old = BytesOf(state);
    const Bytes near = BytesOf(*other);
    std::size_t day = 0;
    // Two records differ only in limit day, 30 and 29, so the first byte where they differ is the
    // limit day's byte, found without hard-coding its offset.
    while (day < old.size() && old[day] == near[day])
        ++day;
    ASSERT_LT(day, old.size());
    ASSERT_EQ(old[day], 30);
    // Day 31 is a date April lacks and the setter would not store, so the byte is written straight
    // into the image.
    old[day] = 31;
    Bytes image = Image(state, records->snapshot, 0);
    std::memcpy(image.data(), old.data(), old.size());

    auto loaded = std::make_unique<TScenarioRecords>();
    std::size_t extraLength = 0;
    ASSERT_TRUE(DecodeSaveSlot(SlotFile(image), &loaded->current, &loaded->snapshot, extraLength, {}));
    // The decode must accept the file and cut day 31 to 30, so the loaded record equals the one
    // with limit April 30.
    EXPECT_EQ(BytesOf(loaded->current), BytesOf(state));
}

TEST(SaveSlot, UnreadableSlotsLeaveTheGameUntouched)
{
    TempFolder folder;
    const auto saved = std::make_unique<TScenarioRecords>(TScenarioRecords{FilledGameState(8), FilledGameState(9)});
    const Bytes good = EncodeSaveSlot(saved->current, saved->snapshot, Bytes(100, 0xAB));
    // Flips bit 2 of one byte of an otherwise good file.
    auto flipped = [&](std::size_t at) {
        Bytes file = good;
        file[at] ^= 0x04;
        return file;
    };
    auto insane = std::make_unique<TGameState>(FilledGameState(1));
    insane->SetGameMode(5);
    Bytes oversized = good;
    // 8 header bytes plus four image sizes plus one, long enough to be refused by size alone.
    oversized.resize(8 + 4 * SlotImageSize + 1);

    const std::string undecodable = "its data does not decode";
    const struct {
        const char* name;
        Bytes file;
        std::string why; // "" for any reason
    } cases[] = {
        {"empty", {}, "its 0 bytes are too few for such a file"},
        {"header only", Bytes(good.begin(), good.begin() + 8), undecodable},
        {"truncated by one", Bytes(good.begin(), good.end() - 1), undecodable},
        {"truncated by half", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)), undecodable},
        {"oversized", oversized, "its " + std::to_string(oversized.size()) + " bytes are too many for such a file"},
        {"magic flipped", flipped(0), "it does not begin with a save's header"},
        {"version byte", [&] { Bytes f = good; f[5] = 2; return f; }(), "it does not begin with a save's header"},
        {"data flipped early", flipped(9), ""},
        {"data flipped in the middle", flipped(good.size() / 2), ""},
        {"extra length above 40,200", SlotFile(Image(saved->current, saved->snapshot, 40201)),
         "its extra block of 40201 bytes is longer than any the game keeps"},
        {"current record not sane", SlotFile(Image(*insane, saved->snapshot, 0)),
         "its current record holds values the game never keeps"},
        {"snapshot not sane", SlotFile(Image(saved->current, *insane, 0)),
         "its scene-start record holds values the game never keeps"},
        {"image one byte short", SlotFile(Bytes(SlotImageSize - 1, 0)), undecodable},
    };
    // Each bad file is read both ways into live records filled beforehand. A refused read must
    // leave the records, the extra buffer and the preset length of 7 as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder / "TVQE02.sav", c.file);
        auto live = std::make_unique<TScenarioRecords>(TScenarioRecords{FilledGameState(11), FilledGameState(12)});
        const Bytes before = BytesOf(live->current), snapshotBefore = BytesOf(live->snapshot);
        Bytes extra(MaxExtraLength, 0x55);
        std::size_t extraLength = 7;
        EXPECT_FALSE(ReadSaveSlot(folder.Name(), 2, &live->current, &live->snapshot, extraLength, extra));
        std::string why;
        EXPECT_FALSE(LoadGameSlot(folder.Name(), 2, *live, &why));
        // A flipped data byte gives a reason that depends on where the flip lands, so the test
        // only checks that some reason is given.
        if (c.why.empty())
            EXPECT_FALSE(why.empty());
        else
            EXPECT_EQ(why, c.why);
        EXPECT_EQ(BytesOf(live->current), before);
        EXPECT_EQ(BytesOf(live->snapshot), snapshotBefore);
        EXPECT_EQ(extraLength, 7u);
        EXPECT_EQ(extra, Bytes(MaxExtraLength, 0x55));
    }
}

TEST(SaveSlot, MissingSlotAndTooSmallExtraBuffer)
{
    TempFolder folder;
    auto live = std::make_unique<TScenarioRecords>(TScenarioRecords{FilledGameState(2), FilledGameState(3)});
    const Bytes before = BytesOf(live->current);
    std::string why;
    // A missing slot and a negative slot number are refused with their own reasons, and both leave
    // the live record unchanged.
    EXPECT_FALSE(LoadGameSlot(folder.Name(), 4, *live, &why));
    EXPECT_EQ(why, "it is not there");
    why.clear();
    EXPECT_FALSE(LoadGameSlot(folder.Name(), -1, *live, &why));
    EXPECT_EQ(why, "no slot has a negative number");
    EXPECT_EQ(BytesOf(live->current), before);

    // A 300-byte extra block cannot go into 299 bytes of room, so the read fails and writes
    // nothing into the buffer.
    ASSERT_TRUE(SaveGameSlotEx(folder.Name(), 4, *live, Bytes(300, 1)));
    Bytes small(299);
    std::size_t extraLength = 0;
    why.clear();
    EXPECT_FALSE(ReadSaveSlot(folder.Name(), 4, nullptr, nullptr, extraLength, small, &why));
    EXPECT_EQ(why, "its extra block of 300 bytes is longer than the room given for it");
    EXPECT_EQ(small, Bytes(299));
}
