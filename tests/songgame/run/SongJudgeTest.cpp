/*
 * Drives SongJudge through a small note list and checks its timing windows, judgements, gauge,
 * combo, score and the calls it makes back through JudgeActions. Each test builds a Fixture, calls
 * Scan(now, previous clock) once per frame, and then HitLane for key presses. The free functions
 * KeyPressLane and LaneAllowed are checked apart from any fixture. The expected numbers come from
 * chosen times rather than real songs.
 */
#include "songgame/run/SongJudge.h"

#include "songgame/chart/ChartReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every callback in order so tests can compare whole sequences, such as sounds {9, 9} when
// a miss repeats the last sound.
struct RecordingActions : JudgeActions {
    std::vector<int> sounds, lyrics;
    int shakes = 0;
    void PlayKeySound(int sound) override { sounds.push_back(sound); }
    void ShowLyric(int text) override { lyrics.push_back(text); }
    void ShakeCharacters() override { ++shakes; }
};

// Builds a pending note (state 0) with the chosen time, sound, lane, auto-play flag and lyric
// text; -1 for text means no lyric.
TMusicNote Note(std::uint32_t time, int sound, int lane, bool autoPlay = false, int text = -1)
{
    return {time, 0, sound, lane, text, static_cast<std::uint8_t>(autoPlay), 0, 0};
}

// The members are declared in this order so that notes, play and actions exist before judge is
// built with references to them; reordering would hand the judge unconstructed objects.
struct Fixture {
    std::vector<TMusicNote> notes;
    PlayState play;
    RecordingActions actions;
    SongJudge judge;
    explicit Fixture(std::vector<TMusicNote> n) : notes(std::move(n)), judge(notes, play, actions) {}
};

} // namespace

TEST(SongJudge, WindowAtItsExactBordersOnBothSides)
{
    constexpr std::uint32_t T = 1'000'000;
    struct Case {
        std::uint32_t now, prev;
        int want; // the press's judgement; -1: missed by the scan itself
    };
    // Best reaches 1764 ticks either side, good 7056 and poor 14112. A late distance counts as
    // prev - t + 1: now = prev = T + 1763 gives 1764 (best), but T + 1764 gives 1765 (good). At T
    // + 14112 the distance is 14113, so the scan misses the note itself.
    const Case cases[] = {
        {T - 1764, T - 1764, JudgeBest}, {T - 1765, T - 1765, JudgeGood},
        {T - 7056, T - 7056, JudgeGood}, {T - 7057, T - 7057, JudgePoor},
        {T - 14112, T - 14112, JudgePoor}, {T - 14113, T - 14113, JudgeMiss}, // not in reach yet
        {T, T - 1, JudgeBest},                                                 // falls due now
        {T + 1763, T + 1763, JudgeBest}, {T + 1764, T + 1764, JudgeGood},      // late: prev - t + 1
        {T + 7056, T + 7056, JudgePoor}, {T + 14111, T + 14111, JudgePoor},
        {T + 14112, T + 14112, -1},
    };
    for (const Case& c : cases) {
        Fixture f({Note(T, 7, 3)});
        f.judge.Scan(c.now, c.prev);
        if (c.want < 0) {
            // State 1 marks a note finished without a strike; a miss takes the gauge from 20 to
            // 19.
            EXPECT_EQ(f.notes[0].state, 1) << c.now - T;
            EXPECT_EQ(f.play.gauge, 19);
            continue;
        }
        EXPECT_EQ(f.judge.Candidate(3), c.want == JudgeMiss ? -1 : 0) << int(c.now - T);
        f.judge.HitLane(3);
        // Indexed by the judgement's own value, so this relies on the four judgements being 0 to 3
        // in the order used here.
        const std::int32_t gauge[] = {19, 19, 20, 21};
        EXPECT_EQ(f.play.gauge, gauge[c.want]) << int(c.now - T);
        EXPECT_EQ(f.play.reaction, c.want >= JudgeGood ? 2 * c.want : 0) << int(c.now - T);
        EXPECT_EQ(f.notes[0].state, c.want == JudgeMiss ? 0 : SongJudge::StruckState);
    }
}

TEST(SongJudge, TiesKeepTheEarlierNoteAndABetterOneWins)
{
    // On lane 5 at 29,000 the notes are 1,000 (best) and 2,000 (good) away, so the earlier one
    // wins. At 32,000 they are 2,001 (good) and 1,001 (best) behind, so the better one wins even
    // though it is later.
    Fixture f({Note(10'000, 1, 2), Note(10'000 + 2 * 1000, 2, 2), Note(30'000, 3, 5), Note(31'000, 4, 5)});
    f.judge.Scan(11'000, 11'000);
    EXPECT_EQ(f.judge.Candidate(2), 0);  // both best, the earlier wins
    f.judge.Scan(29'000, 29'000);
    EXPECT_EQ(f.judge.Candidate(5), 2); // best at 1,000 before good at 2,000
    f.judge.Scan(32'000, 32'000);
    EXPECT_EQ(f.judge.Candidate(5), 3); // good 2,001 behind, then best 1,001 behind
}

TEST(SongJudge, OnePressPerLaneAndFrame)
{
    Fixture f({Note(10'000, 4, 1), Note(10'100, 5, 1), Note(10'000, 6, 6)});
    // Both lane-1 notes are due in this frame, but only the first press strikes; the second press
    // in the same frame is ignored, so note 1 stays pending.
    f.judge.Scan(10'000, 9'000);
    f.judge.HitLane(1);
    f.judge.HitLane(1);
    f.judge.HitLane(6);
    EXPECT_EQ(f.actions.sounds, (std::vector<int>{4, 6}));
    EXPECT_EQ(f.play.combo, 2);
    EXPECT_EQ(f.notes[1].state, 0);
    f.judge.HitLane(30);  // no such lane: nothing
    f.judge.HitLane(-1);
    EXPECT_EQ(f.play.combo, 2);
    f.judge.Scan(10'100, 10'000); // the next frame takes the next press
    f.judge.HitLane(1);
    EXPECT_EQ(f.notes[1].state, SongJudge::StruckState);
    // Three strikes add 35, 55 and 75 in turn, so a strike's worth differs from one strike to the
    // next.
    EXPECT_EQ(f.play.score, 35u + 55u + 75u);
}

TEST(SongJudge, PressWithoutANoteIsAMissThatRepeatsTheLastSound)
{
    Fixture f({Note(100'000, 9, 0)});
    // Nothing has sounded yet, so this press plays no sound; it still costs the gauge a point and
    // shakes the characters.
    f.judge.Scan(0, 0);
    f.judge.HitLane(0);
    EXPECT_TRUE(f.actions.sounds.empty());
    EXPECT_EQ(f.play.gauge, 19);
    EXPECT_EQ(f.actions.shakes, 1);
    f.judge.Scan(100'000, 99'000);
    f.judge.HitLane(0);
    f.judge.Scan(200'000, 100'000);
    f.judge.HitLane(0);
    EXPECT_EQ(f.actions.sounds, (std::vector<int>{9, 9}));
    // With shaking off, the press at 200,001 is still a miss but leaves the shake count at 2.
    f.judge.SetShakeOnMiss(false);
    f.judge.Scan(200'001, 200'000);
    f.judge.HitLane(0);
    EXPECT_EQ(f.actions.shakes, 2);
}

TEST(SongJudge, MissedNotesCountOnceAndMoveTheFirstPendingNote)
{
    Fixture f({Note(1000, 1, 0), Note(2000, 2, 1), Note(900'000, 3, 2)});
    // Both early notes are far past, so each is missed once: gauge 20 to 18, two shakes, and the
    // last sound becomes the later note's 2. Rescanning the same or a later time does not count
    // them again.
    f.judge.Scan(100'000, 50'000);
    EXPECT_EQ(f.play.gauge, 18);
    EXPECT_EQ(f.play.reaction, 0);
    EXPECT_EQ(f.judge.LastSound(), 2);
    EXPECT_EQ(f.actions.shakes, 2);
    f.judge.Scan(100'000, 100'000);
    f.judge.Scan(200'000, 100'000);
    EXPECT_EQ(f.play.gauge, 18);
    EXPECT_EQ(f.judge.FirstPending(), 2);
}

TEST(SongJudge, AutomaticNotesPlayOnceAtTheirTimeEvenWhenTheClockRepeats)
{
    Fixture f({Note(1000, 1, 0, true), Note(5000, 2, 3, true)});
    // The automatic note at 1000 is not yet due at 999.
    f.judge.Scan(999, 0);
    EXPECT_TRUE(f.actions.sounds.empty());
    f.judge.Scan(1000, 999);
    f.judge.Scan(1000, 999); // the same frame's clock read again
    f.judge.Scan(1000, 1000);
    f.judge.HitLane(0);      // never a candidate: a press is a miss
    f.judge.Scan(5000, 1000);
    EXPECT_EQ(f.actions.sounds, (std::vector<int>{1, 1, 2}));
    // Automatic notes raise the gauge but never add score.
    EXPECT_EQ(f.play.gauge, 21); // +1 +1 for the notes, -1 for the press
    EXPECT_EQ(f.play.score, 0u);
    EXPECT_EQ(f.notes[1].state, SongJudge::StruckState);
}

TEST(SongJudge, LyricFinishesItsNoteWhenDue)
{
    // A note with sound and lane -1 only shows its lyric. The lane-2 note reaches state 1 at its
    // due time, so it is never a candidate and later scans do not miss it.
    Fixture f({Note(1000, -1, -1, false, 0), Note(2000, 4, 2, false, 12)});
    f.judge.Scan(1000, 0);
    EXPECT_EQ(f.actions.lyrics, (std::vector<int>{0}));
    f.judge.Scan(2000, 1000);
    EXPECT_EQ(f.actions.lyrics, (std::vector<int>{0, 12}));
    EXPECT_EQ(f.notes[1].state, 1);
    EXPECT_EQ(f.judge.Candidate(2), -1);
    f.judge.Scan(100'000, 2000); // far past: not counted as a miss
    EXPECT_EQ(f.play.gauge, 20);
}

TEST(SongJudge, LyricShowsOnceWhenDueWhetherItsNoteIsPendingOrStruckEarly)
{
    // A lyric note left alone, and one struck 10 ms before its time in the frame before, which
    // the note after it leaves behind as finished.
    Fixture f({Note(100'000, -1, -1, false, 0), Note(200'000, 4, 2, false, 12), Note(200'100, 5, 3)});
    f.judge.Scan(100'000, 0);
    // 882 ticks early lies inside the best window, so the press strikes the note before its lyric
    // is due.
    f.judge.Scan(200'000 - 882, 100'000);
    f.judge.HitLane(2);
    ASSERT_EQ(f.notes[1].state, SongJudge::StruckState);
    EXPECT_EQ(f.actions.lyrics, (std::vector<int>{0}));
    // A clock that moves backward must not show a lyric a second time.
    f.judge.Scan(100'000, 99'999); // the clock read again behind
    f.judge.Scan(200'000 - 441, 200'000 - 882); // a frame between the strike and the note's time
    f.judge.Scan(200'000, 200'000 - 441);
    f.judge.Scan(200'000, 200'000 - 441); // the same frame's clock read again
    EXPECT_EQ(f.actions.lyrics, (std::vector<int>{0, 12}));
    EXPECT_EQ(f.notes[1].state, SongJudge::StruckState) << "the struck note keeps its bounce";
    EXPECT_EQ(f.play.gauge, 21);
    // Restart clears what has been shown, so the same scan shows lyric 0 again.
    f.judge.Restart(); // a new go shows them again
    f.judge.Scan(100'000, 0);
    EXPECT_EQ(f.actions.lyrics, (std::vector<int>{0, 12, 0}));
}

TEST(SongJudge, LyricAtTimeZeroShowsOnTheFirstScanOfEveryGo)
{
    // The previous clock is 0 on a go's first scan; its own clock may still read 0 or have moved on.
    for (const std::uint32_t first : {0u, 441u}) {
        SCOPED_TRACE(first);
        // The lyric at 88,200 stays out of reach of both scans, which keeps the expected lists at
        // the notes timed 0.
        Fixture f({Note(0, -1, -1, false, 5), Note(0, 4, 2, false, 7), Note(88'200, -1, -1, false, 9)});
        f.judge.Scan(first, 0);
        EXPECT_EQ(f.actions.lyrics, (std::vector<int>{5, 7}));
        EXPECT_EQ(f.notes[0].state, 1);
        f.judge.Scan(first + 441, first);
        EXPECT_EQ(f.actions.lyrics, (std::vector<int>{5, 7})) << "shown once";
        // A continue plays the song again from its start, its notes pending again.
        for (TMusicNote& note : f.notes)
            note.state = 0;
        f.judge.Restart();
        f.judge.Scan(first, 0);
        EXPECT_EQ(f.actions.lyrics, (std::vector<int>{5, 7, 5, 7}));
    }
}

TEST(SongJudge, HitLampLightsForThreeFramesNearASound)
{
    Fixture f({Note(10'000, 1, 0, true)});
    // 1765 ticks before the automatic note is just outside the best window, so the lamp stays off;
    // at 1764 it lights.
    f.judge.Scan(10'000 - 1765, 0);
    EXPECT_FALSE(f.judge.StepHitLamp());
    f.judge.Scan(10'000 - 1764, 0);
    // StepHitLamp returns true for three calls in a row, then goes dark.
    EXPECT_TRUE(f.judge.StepHitLamp());
    EXPECT_TRUE(f.judge.StepHitLamp());
    EXPECT_TRUE(f.judge.StepHitLamp());
    EXPECT_FALSE(f.judge.StepHitLamp());
}

TEST(SongJudge, KeyLanesPerDifficulty)
{
    struct Case {
        std::uint32_t code;
        int normal, hard, easy;
    };
    // -1 means the key has no lane. Normal uses lanes 0 to 7, hard adds lanes 8 to 29, and easy
    // keeps only lanes 2 to 5.
    const Case cases[] = {
        {0x1E, 0, 0, -1},   {0x20, 2, 2, 2},    {0x21, 3, 3, 3},    {0x22, -1, 8, -1},
        {0x23, -1, 9, -1},  {0x24, 4, 4, 4},    {0x25, 5, 5, 5},    {0x27, 7, 7, -1},
        {0x10, -1, 10, -1}, {0x19, -1, 17, -1}, {0x14, -1, 18, -1}, {0x2C, -1, 20, -1},
        {0x35, -1, 27, -1}, {0x31, -1, 29, -1}, {0x01, -1, -1, -1}, {0x28, -1, -1, -1},
        {0x1A, -1, -1, -1}, {0xB7, -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyPressLane(c.code, 0), c.normal) << std::hex << c.code;
        EXPECT_EQ(KeyPressLane(c.code, RankHard), c.hard) << std::hex << c.code;
        EXPECT_EQ(KeyPressLane(c.code, RankEasy), c.easy) << std::hex << c.code;
    }
}

TEST(SongJudge, KeyLaneFilterPerDifficulty)
{
    // Lanes 0 to 7 pass on normal and hard, but easy allows only 2 to 5. Hard stops after lane 29.
    for (int lane = 0; lane < 8; ++lane) {
        EXPECT_TRUE(LaneAllowed(lane, 0));
        EXPECT_TRUE(LaneAllowed(lane, RankHard));
        EXPECT_EQ(LaneAllowed(lane, RankEasy), lane >= 2 && lane <= 5) << lane;
    }
    EXPECT_FALSE(LaneAllowed(8, 0));
    EXPECT_TRUE(LaneAllowed(29, RankHard));
    EXPECT_FALSE(LaneAllowed(30, RankHard));
}
