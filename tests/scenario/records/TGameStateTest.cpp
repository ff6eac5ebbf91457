// TGameState: stored layout, start values, calendar clock, meter, texts, stack, frames, backlog
// and the sanity check.
#include "scenario/records/TGameState.h"

#include "scenario/records/TSystemState.h"
#include "shell/GameExceptions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Copies the four bytes at `offset` with memcpy, so no alignment is needed. The word comes out in
// the host's byte order, and the expected words below assume the record stores words in that same
// order.
std::uint32_t Read32(const TGameState& state, std::size_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, state.Bytes().data() + offset, sizeof value);
    return value;
}

// Reads one raw byte of the stored image. Together with Read32 it lets the tests check the layout
// directly rather than through getters.
std::uint8_t Byte(const TGameState& state, std::size_t offset) { return state.Bytes()[offset]; }

// The record with `count` bytes from `offset` on set to `value`.
std::unique_ptr<TGameState> WithBytes(const TGameState& state, std::size_t offset, std::size_t count, unsigned char value)
{
    // Copies the image, so the record passed in stays as it is and several broken cases can be
    // made from the same sane record.
    auto bytes = std::vector<unsigned char>(state.Bytes().begin(), state.Bytes().end());
    // `offset` plus `count` must stay within the image, since fill_n checks no bounds.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, value);
    // The changed bytes go in through AssignBytes on a new record, so IsSane later judges exactly
    // these bytes and nothing a setter would have refused or corrected.
    auto changed = std::make_unique<TGameState>();
    changed->AssignBytes(bytes);
    return changed;
}

} // namespace

// Each setter writes a fixed offset. Vars are 4-byte words from 76 (var 63 at 76+252 = 328) and
// name texts are 128-byte fields from 364 (text 15 at 2284). One pushed value or frame sets its
// count word to 1: 3536 for values, 5348 for frames.
TEST(TGameState, FieldsLandAtTheirStoredOffsets)
{
    auto state = std::make_unique<TGameState>();
    state->SetGameMode(3);
    state->SetFlag(9, true);
    state->SetVar(63, 0x11223344);
    state->SetNameText(15, "Zed");
    state->SetFrameWord2(-2);
    state->SetExtraWord(0x5A5A);
    state->SetDate(1231);
    state->SetTime(1742);
    state->SetLimitDate(1225);
    state->SetMeter(77);
    state->SetSceneName("S");
    state->PushValue(0x0BADF00D);
    state->SetScript(12, 0xCAFEu);
    state->SetPc(0x1234);
    // The seven braced values fill one 28-byte frame in order, so 5 sits at 3556 and 9 in the
    // seventh word at 3556+24.
    state->PushFrame({5, 6, 7, 0, 1, 8, 9});
    state->SetChoiceText(3, "C");

    EXPECT_EQ(Byte(*state, 0), 3);
    EXPECT_EQ(Byte(*state, 1 + 1), 0x02); // flag 9: bit 1 of byte 1
    EXPECT_EQ(Read32(*state, 76 + 63 * 4), 0x11223344u);
    EXPECT_EQ(Byte(*state, 364 + 15 * 128), 'Z');
    EXPECT_EQ(Read32(*state, 2416), 0xFFFFFFFEu);
    EXPECT_EQ(Read32(*state, 2420), 0x5A5Au);
    EXPECT_EQ(Read32(*state, 2424), 0x2A11'1F0Cu); // 12, 31, 17, 42
    EXPECT_EQ(Read32(*state, 2432), 1u);          // evening
    EXPECT_EQ(Byte(*state, 2436), 12);
    EXPECT_EQ(Byte(*state, 2437), 25);
    EXPECT_EQ(Read32(*state, 2440), 77u);
    EXPECT_EQ(Byte(*state, 2444), 'S');
    EXPECT_EQ(Read32(*state, 2508), 0x0BADF00Du);
    EXPECT_EQ(Read32(*state, 3536), 1u);
    EXPECT_EQ(Read32(*state, 3540), 12u);
    EXPECT_EQ(Read32(*state, 3544), 0xCAFEu);
    EXPECT_EQ(Read32(*state, 3548), 0x1234u);
    EXPECT_EQ(Read32(*state, 3556), 5u);
    EXPECT_EQ(Read32(*state, 3556 + 24), 9u);
    EXPECT_EQ(Read32(*state, 5348), 1u);
    EXPECT_EQ(Byte(*state, 59540 + 3 * 53), 'C');
}

// SetMeter and AddDays run first so the checks show Clear overwrites changed fields rather than
// leaning on a fresh record's bytes. Bytes 5404 to 5406 and the word at 5668 are read raw because
// no getter for them is used here.
TEST(TGameState, ClearGivesTheStartValues)
{
    auto state = std::make_unique<TGameState>();
    state->SetMeter(3);
    state->AddDays(40);
    state->Clear();
    EXPECT_EQ(state->GetMonth(), 1);
    EXPECT_EQ(state->GetDay(), 1);
    EXPECT_EQ(state->GetHour(), 10);
    EXPECT_EQ(state->GetTimeOfDay(), 0);
    EXPECT_FALSE(state->HasLimit());
    EXPECT_EQ(state->GetMeter(), 100);
    EXPECT_TRUE(state->GetHalt());
    EXPECT_EQ(state->GetShownBackground(), TGameState::NoBackground);
    EXPECT_EQ(state->GetShownCharacter(1), TGameState::NoPicture);
    EXPECT_EQ(state->GetMessageSpeed(), 100);
    EXPECT_EQ(state->GetMovie(), -1);
    EXPECT_EQ(state->GetBgm(), -1);
    EXPECT_EQ(state->GetBgmLevel(), 100);
    EXPECT_EQ(state->GetAmbient(), -1);
    EXPECT_EQ(Byte(*state, 5404), 1);
    EXPECT_EQ(Byte(*state, 5405), 1);
    EXPECT_EQ(Byte(*state, 5406), 1); // cursor flag
    EXPECT_EQ(Read32(*state, 5668), 0xFFFFFFFFu);
    // After Clear the backlog holds one line, the empty one that appends go to.
    EXPECT_EQ(state->GetBacklogCount(), 1);
    EXPECT_TRUE(state->IsSane());
}

// Dates are month*100+day and times hour*100+minute, the form SetDate and SetTime take. The
// expected result is split into its four parts.
struct ClockCase {
    const char* name;
    int date, time;       // start
    int limitDate, limitTime; // 0: no limit
    int addDays, addMinutes;
    int month, day, hour, minute;
};

TEST(TGameState, CalendarClock)
{
    // "whole years" adds 1097 days to June 15: three 365-day years bring it back to June 15 and 2
    // more give June 17. "limit stops days" would pass April 30 18:00, so the clock stops on the
    // limit and takes its hour. "before a limit in the same hour" ends at 17:30, short of 17:45,
    // so the limit does nothing.
    const ClockCase cases[] = {
        {"year end", 1231, 1200, 0, 0, 1, 0, 1, 1, 12, 0},
        {"back over February", 301, 1200, 0, 0, -1, 0, 2, 28, 12, 0},
        {"month end", 430, 800, 0, 0, 1, 0, 5, 1, 8, 0},
        {"whole years", 615, 800, 0, 0, 365 * 3 + 2, 0, 6, 17, 8, 0},
        {"limit stops days", 428, 900, 430, 1800, 5, 0, 4, 30, 18, 0},
        {"limit stops minutes", 430, 1700, 430, 1800, 0, 90, 4, 30, 18, 0},
        {"minutes carry over midnight", 1231, 2350, 0, 0, 0, 20, 1, 1, 0, 10},
        {"minutes back over midnight", 101, 10, 0, 0, 0, -20, 12, 31, 23, 50},
        {"limit reached exactly", 430, 1700, 430, 1800, 0, 60, 4, 30, 18, 0},
        {"before a limit in the same hour", 430, 1700, 430, 1745, 0, 30, 4, 30, 17, 30},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record per case, so no clock or limit carries over between cases.
        auto state = std::make_unique<TGameState>();
        state->SetDate(c.date);
        state->SetTime(c.time);
        // A limit is set only when the case gives one; without it the clock runs freely across
        // month and year ends.
        if (c.limitDate != 0) {
            state->SetLimitDate(c.limitDate);
            state->SetLimitTime(c.limitTime);
        }
        // AddDays runs before AddMinutes, and each case uses just one of them, the other adding 0.
        state->AddDays(c.addDays);
        state->AddMinutes(c.addMinutes);
        EXPECT_EQ(state->GetMonth(), c.month);
        EXPECT_EQ(state->GetDay(), c.day);
        EXPECT_EQ(state->GetHour(), c.hour);
        EXPECT_EQ(state->GetMinute(), c.minute);
    }
}

// A limit date is one date: a day its month lacks keeps the old limit day, cut to the month's
// length (1 when there was no limit), as the clock's own date is.
TEST(TGameState, ALimitDayTheMonthLacksIsCut)
{
    // Each case sets its limit dates in order and then checks the raw limit bytes. 431 after 331
    // keeps the old day 31, cut to April's 30. 229 after 1231 becomes 28, since February here has
    // no 29th. Month 13 is ignored, so 1300 leaves 5/15 alone or, with no earlier limit, leaves
    // the month byte 0.
    const struct {
        std::vector<std::int32_t> limits;
        int month, day;
    } cases[] = {
        {{400}, 4, 1},
        {{331, 431}, 4, 30},
        {{1231, 229}, 2, 28},
        {{515, 1300}, 5, 15},
        {{1300}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.limits));
        auto state = std::make_unique<TGameState>();
        for (const std::int32_t limit : c.limits)
            state->SetLimitDate(limit);
        // The limit time makes the limit whole, so the sanity check below also sees valid hour and
        // minute bytes.
        state->SetLimitTime(1800);
        EXPECT_EQ(state->Bytes()[2436], c.month);
        // Month byte 0 means no limit, and the day byte is then unused, so it is not checked.
        if (c.month != 0) {
            EXPECT_EQ(state->Bytes()[2437], c.day);
        }
        EXPECT_TRUE(state->IsSane());
    }
}

TEST(TGameState, ClockAtItsLimitStaysThere)
{
    auto state = std::make_unique<TGameState>();
    state->SetDate(428);
    state->SetTime(900);
    state->SetLimitDate(430);
    state->SetLimitTime(1800);
    // This first AddDays already stops the clock at April 30 18:00. The further days and the 600
    // minutes show a clock at its limit never moves past it, and its sub-minute part stays 0.
    state->AddDays(5);
    for (int n : {1, 30, 365})
        state->AddDays(n);
    state->AddMinutes(600);
    EXPECT_EQ(state->GetMonth(), 4);
    EXPECT_EQ(state->GetDay(), 30);
    EXPECT_EQ(state->GetHour(), 18);
    EXPECT_EQ(state->GetSubMinute(), 0u);
}

TEST(TGameState, OutOfRangePartsOfDatesAndTimesAreIgnored)
{
    auto state = std::make_unique<TGameState>();
    state->SetDate(315);
    state->SetDate(1332); // month 13, day 32: both ignored
    EXPECT_EQ(state->GetMonth(), 3);
    EXPECT_EQ(state->GetDay(), 15);
    state->SetDate(20431); // remainder 431: April has no day 31
    // Month and day are judged separately: the valid month 4 is taken though its day is refused,
    // so the day stays 15 from the earlier date.
    EXPECT_EQ(state->GetMonth(), 4);
    EXPECT_EQ(state->GetDay(), 15);
    state->SetTime(2475); // hour 24 and minute 75 ignored
    // Hour 10 and minute 0 are the start time a fresh record has, left untouched by the refused
    // parts.
    EXPECT_EQ(state->GetHour(), 10);
    EXPECT_EQ(state->GetMinute(), 0);
}

// The expected weekdays fit a count of days since January 1 modulo 7. February 1 is 31 days on,
// and 31 mod 7 = 3; December 31 is 364 days on, giving 0.
TEST(TGameState, WeekdayAndTimeOfDay)
{
    const struct {
        int date, weekday;
    } weekdays[] = {{101, 0}, {108, 0}, {201, 3}, {1231, 0}, {102, 1}};
    auto state = std::make_unique<TGameState>();
    for (const auto& w : weekdays) {
        state->SetDate(w.date);
        EXPECT_EQ(state->GetWeekday(), w.weekday) << w.date;
    }
    const struct {
        int hour, timeOfDay;
    } hours[] = {{5, 2}, {6, 3}, {9, 3}, {10, 0}, {16, 0}, {17, 1}, {18, 1}, {19, 2}, {0, 2}};
    for (const auto& h : hours) {
        state->SetTime(h.hour * 100);
        EXPECT_EQ(state->GetTimeOfDay(), h.timeOfDay) << h.hour;
    }
}

TEST(TGameState, MeterIsClampedAndLevelled)
{
    // 300 clamps to 255 and -4 to 0. The level steps up at 50 and reaches 4 only at 200, so 199 is
    // still 3.
    const struct {
        int set, meter, level;
    } cases[] = {{300, 255, 4}, {-4, 0, 0}, {49, 49, 0}, {50, 50, 1}, {199, 199, 3}, {200, 200, 4}, {255, 255, 4}};
    auto state = std::make_unique<TGameState>();
    for (const auto& c : cases) {
        state->SetMeter(c.set);
        EXPECT_EQ(state->GetMeter(), c.meter) << c.set;
        EXPECT_EQ(state->GetMeterLevel(), c.level) << c.set;
    }
}

// A name field holds 127 characters and its terminator; a longer name throws EGameErr and leaves
// the old text. A choice text over 52 characters is cut, not refused. Index 16 is past the last of
// the 16 names and writes nothing.
TEST(TGameState, TextLengthLimits)
{
    auto state = std::make_unique<TGameState>();
    state->SetNameText(0, std::string(127, 'a'));
    EXPECT_EQ(state->GetNameText(0).size(), 127u);
    EXPECT_THROW(state->SetNameText(0, std::string(128, 'b')), EGameErr);
    EXPECT_EQ(state->GetNameText(0), std::string(127, 'a'));
    state->SetSceneName(std::string(63, 's'));
    EXPECT_THROW(state->SetSceneName(std::string(64, 's')), EGameErr);
    EXPECT_EQ(state->GetSceneName().size(), 63u);
    state->SetChoiceText(2, std::string(60, 'c'));
    EXPECT_EQ(state->GetChoiceText(2).size(), 52u);
    state->SetNameText(16, "ignored");
    EXPECT_EQ(state->GetNameText(16), "");
}

// Flags run 0 to 511, vars 0 to 63, and mode index 6 is refused. The byte-for-byte compare with a
// fresh record shows the refused writes touched nothing, not even a neighbouring field.
TEST(TGameState, IndexesOutsideTheirRangeAreIgnored)
{
    auto state = std::make_unique<TGameState>();
    state->SetFlag(512, true);
    state->SetFlag(-1, true);
    state->SetVar(64, 5);
    state->SetModeIndex(6);
    EXPECT_FALSE(state->GetFlag(512));
    EXPECT_EQ(state->GetVar(64), 0);
    EXPECT_EQ(state->GetModeIndex(), 0);
    auto clean = std::make_unique<TGameState>();
    EXPECT_EQ(std::memcmp(state->Bytes().data(), clean->Bytes().data(), sizeof(TGameState)), 0);
}

TEST(TGameState, SystemFlagsAndValuesAreCopied)
{
    TSystemState system;
    system.SetSystemFlag(63, true);
    system.SetSystemValue(7, -9);
    auto state = std::make_unique<TGameState>();
    state->CopySystemFlagsFrom(system);
    state->CopySystemValuesFrom(system);
    EXPECT_TRUE(state->GetLocalFlag(63));
    EXPECT_FALSE(state->GetLocalFlag(62));
    EXPECT_EQ(state->GetSubVar(7), -9);
}

TEST(TGameState, ValueStackAndFrames)
{
    auto state = std::make_unique<TGameState>();
    // Filling all StackSize slots makes the next push throw. With the base at 254 only the values
    // at 254 and 255 can be popped; after that, pop and peek throw even though lower values
    // remain.
    for (int i = 0; i < TGameState::StackSize; ++i)
        state->PushValue(i);
    EXPECT_THROW(state->PushValue(0), EGameErr);
    state->SetValueBase(254);
    EXPECT_EQ(state->PopValue(), 255);
    EXPECT_EQ(state->PeekValue(), 254);
    EXPECT_EQ(state->PopValue(), 254);
    EXPECT_THROW(state->PopValue(), EGameErr);
    EXPECT_THROW(state->PeekValue(), EGameErr);

    // Frames hold FrameSize entries, the last at index 63. ClearStack empties both values and
    // frames, so a pop then throws.
    for (int i = 0; i < TGameState::FrameSize; ++i)
        state->PushFrame({i, 0, 0, 0, 0, 0, 0});
    EXPECT_THROW(state->PushFrame({}), EGameErr);
    EXPECT_EQ(state->GetFrame(63).FScriptNumber, 63);
    EXPECT_EQ(state->PopFrame().FScriptNumber, 63);
    state->ClearStack();
    EXPECT_EQ(state->GetFrameCount(), 0);
    EXPECT_EQ(state->GetValueCount(), 0);
    EXPECT_THROW(state->PopFrame(), EGameErr);
}

TEST(TGameState, BacklogRingDropsTheOldestLine)
{
    auto state = std::make_unique<TGameState>();
    // Each line is appended and then closed by AdvanceBacklog. The ring keeps 1000 slots, the last
    // being the open line, so 999 finished lines remain: line0 and line1 are dropped and line2
    // comes first.
    for (int i = 0; i < 1001; ++i) {
        state->AppendBacklogLine("line" + std::to_string(i));
        state->AdvanceBacklog();
    }
    EXPECT_EQ(state->GetBacklogCount(), 1000);
    EXPECT_EQ(state->GetBacklogLine(0), "line2");
    EXPECT_EQ(state->GetBacklogLine(998), "line1000");
    EXPECT_EQ(state->GetBacklogLine(999), "");
    // Appends to the open line join together, and a line holds at most 52 characters: the 40 x's
    // leave room for 12 y's and the rest is cut.
    state->AppendBacklogLine(std::string(40, 'x'));
    state->AppendBacklogLine(std::string(40, 'y'));
    EXPECT_EQ(state->GetBacklogLine(999), std::string(40, 'x') + std::string(12, 'y'));
    EXPECT_TRUE(state->IsSane());
    state->ClearBacklog();
    EXPECT_EQ(state->GetBacklogCount(), 1);
    EXPECT_EQ(state->GetBacklogLine(0), "");
}

TEST(TGameState, SanityCheckRefusesBrokenRecords)
{
    // Each broken case overwrites bytes in a copy of a sane record holding one pushed value, so a
    // failure can only come from that one change. 3532 is the value base, 3536 the value count,
    // 5352 the mode index, and 59532 and 59536 the backlog's first and last.
    auto state = std::make_unique<TGameState>();
    state->PushValue(1);
    ASSERT_TRUE(state->IsSane());
    const struct {
        const char* what;
        std::size_t offset, count;
        unsigned char value;
    } broken[] = {
        {"game mode", 0, 1, 5},
        {"month", 2424, 1, 13},
        {"day past the month", 2425, 1, 32},
        {"hour", 2426, 1, 24},
        {"stack count", 3536 + 1, 1, 0x01}, // 257
        {"stack base above count", 3532, 1, 2},
        {"negative base", 3532 + 3, 1, 0x80},
        {"program counter", 3548 + 3, 1, 0x80},
        {"frame count", 5348, 1, 65},
        {"mode index", 5352, 1, 6},
        {"window line", 6524, 1, 16},
        {"backlog first", 59532 + 1, 1, 0x04}, // 1024
        {"backlog last", 59536 + 3, 1, 0xFF},
        {"unterminated name text", 364 + 5 * 128, 128, 'x'},
        {"unterminated scene name", 2444, 64, 'x'},
        {"unterminated message", 5412, 256, 'x'},
        {"unterminated window line", 5673 + 53 * 3, 53, 'x'},
        {"unterminated backlog line", 6532 + 53 * 999, 53, 'x'},
        {"unterminated choice", 59540 + 53 * 3, 53, 'x'},
    };
    for (const auto& b : broken)
        EXPECT_FALSE(WithBytes(*state, b.offset, b.count, b.value)->IsSane()) << b.what;
    // The clock takes the limit over when it reaches it, so a limit must be a date and time too.
    auto limited = std::make_unique<TGameState>(*state);
    limited->SetLimitDate(430);
    limited->SetLimitTime(1800);
    ASSERT_TRUE(limited->IsSane());
    const struct {
        const char* what;
        std::size_t offset;
        unsigned char value;
    } limits[] = {{"limit month", 2436, 13}, {"limit day 0", 2437, 0}, {"limit day past the month", 2437, 31},
                  {"limit hour", 2438, 24}, {"limit minute", 2439, 60}};
    for (const auto& b : limits)
        EXPECT_FALSE(WithBytes(*limited, b.offset, 1, b.value)->IsSane()) << b.what;
    EXPECT_TRUE(WithBytes(*state, 2437, 3, 0x63)->IsSane()) << "no limit month: the other limit bytes are unused";
    EXPECT_TRUE(WithBytes(*state, 364 + 5 * 128, 127, 'x')->IsSane()); // a full-length name
    EXPECT_TRUE(WithBytes(*state, 3548, 1, 0x10)->IsSane());           // another program counter
    // The NoEntry program counter passes the check as well.
    state->SetPc(TGameState::NoEntry);
    EXPECT_TRUE(state->IsSane());
}
