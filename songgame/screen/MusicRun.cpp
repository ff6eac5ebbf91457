/*
 * Drives one song's run on the music screen over the unit's panels, devices, music and script:
 * run_ is given this object and options taken from the unit's modes, and judge_ gets the chart's
 * notes, the play state and this object as its JudgeActions. Keyboard records are pulled into
 * keys_ on every Step and every read, and stay there until ReadKeys hands them out once. Judge
 * runs one performance frame: clock, scan, presses, sheet, hit lamp, script entries, then stores
 * the clock as the next frame's previous one. Gauge, score and clef redraw only when their value
 * differs from the last one drawn; ResetPlay sets those caches to -1 to force a redraw.
 */
#include "songgame/screen/MusicRun.h"

#include "songgame/screen/TMusicUnit.h"

#include "graphics/bitmaps/TXeAlpha.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "shell/helpers/PictureLoading.h"
#include "shell/helpers/StretchRect.h"

#include <algorithm>
#include <utility>

namespace {

// The high bit of a key record's data or a state byte marks the key as pressed.
constexpr std::uint32_t KeyDown = 0x80;
constexpr std::uint32_t EscapeCode = 0x01;
constexpr std::uint32_t SnapshotCode = 0xB7;
// While the gauge is at clear level, the glow moves on one phase per eight StepGlow calls.
constexpr int GlowCalls = 8;

bool Down(std::uint8_t state) { return (state & KeyDown) != 0; }

} // namespace

// The judge sees only the first FChart.count notes, and shaking on a miss follows the character
// animation mode being 1.
MusicRun::MusicRun(TMusicUnit& unit, PlayState& play)
    : unit_(unit), play_(play),
      run_(*this, SongRunOptions{unit.FAutoMode, unit.FCharaAnime == 1, unit.FStageAnime == 1}),
      judge_(unit.FChart.notes.first(static_cast<std::size_t>(unit.FChart.count)), play, *this)
{
    judge_.SetShakeOnMiss(unit.FCharaAnime == 1);
}

TXeRGBPanel* MusicRun::Panel(const char* name) const { return unit_.Panel(name); }

// ---- input ----

void MusicRun::Start()
{
    DrawGauge();
    DrawScore();
    run_.Start();
}

void MusicRun::Step(int elapsed)
{
    // Pulling before the run's step empties the device buffer every frame, also in phases that
    // never call ReadKeys.
    PullKeys();
    run_.Step(elapsed);
}

void MusicRun::PullKeys()
{
    input::SongInput* in = unit_.FDevices.input;
    if (in == nullptr)
        return;
    std::array<input::KeyRecord, input::KeyBufferSize> read{};
    // Reads until the device reports nothing more or an error; an Overflow read still delivers its
    // records.
    for (;;) {
        int count = 0;
        const input::ReadResult result = in->ReadKeyboard(read, count);
        if (result == input::ReadResult::InputLost || result == input::ReadResult::NotAcquired) {
            // A lost keyboard has lost its records, those pulled and not yet read with them.
            keyCount_ = 0;
            in->AcquireKeyboard();
        }
        if ((result != input::ReadResult::Ok && result != input::ReadResult::Overflow) || count == 0)
            return;
        for (const input::KeyRecord& record : std::span(read).first(static_cast<std::size_t>(count))) {
            // The snapshot key acts as soon as it is pulled, whatever the phase, and is still kept
            // in keys_.
            if ((record.data & KeyDown) != 0 && record.offset == SnapshotCode && unit_.FDevices.takeSnapshot)
                unit_.FDevices.takeSnapshot();
            // Once keys_ is full, newer records are dropped and the older ones are kept.
            if (keyCount_ < keys_.size())
                keys_[keyCount_++] = record;
        }
    }
}

std::span<const input::KeyRecord> MusicRun::ReadKeys()
{
    PullKeys();
    // std::exchange returns the pulled count and zeroes it, so each record is handed out once; the
    // span stays valid until the next pull writes keys_ again.
    return std::span<const input::KeyRecord>(keys_).first(std::exchange(keyCount_, 0));
}

// Reads the whole keyboard state rather than the buffer; on any failed read the state is zeroed,
// so Escape reads as up.
bool MusicRun::ReadEscapeDown()
{
    input::SongInput* in = unit_.FDevices.input;
    const input::ReadResult result =
        in != nullptr ? in->KeyboardState(keyState_) : input::ReadResult::NoDevice;
    if (result == input::ReadResult::InputLost || result == input::ReadResult::NotAcquired)
        in->AcquireKeyboard();
    if (result != input::ReadResult::Ok)
        keyState_.fill(0);
    return Down(keyState_[EscapeCode]);
}

// Drains every buffered record and reports whether any of them was a press.
bool MusicRun::DrainKeysForAbort()
{
    const auto keys = ReadKeys();
    return std::ranges::any_of(keys, [](const input::KeyRecord& record) { return (record.data & KeyDown) != 0; });
}

void MusicRun::ReadPresses()
{
    // The automatic play reads the keys only to drop them.
    for (const input::KeyRecord& record : ReadKeys()) {
        // Releases are skipped; in automatic play every record is skipped but still drained.
        if (unit_.FAutoMode != 0 || (record.data & KeyDown) == 0)
            continue;
        // KeyPressLane gives -1 for keys outside the difficulty's lanes, e.g. any lane past 7 on
        // normal.
        if (const int lane = KeyPressLane(record.offset, unit_.FRankMode); lane >= 0)
            judge_.HitLane(lane);
    }
}

void MusicRun::ReadJoystick()
{
    input::SongInput* in = unit_.FDevices.input;
    if (!unit_.FJoystick || in == nullptr)
        return;
    // A lane is struck only on the frame its button goes from up to down; a failed poll reads
    // every button up, so a button still held when polling recovers strikes again.
    previousButtons_ = buttons_;
    if (!in->PollJoystick(buttons_))
        buttons_.fill(0);
    if (unit_.FAutoMode != 0)
        return;
    // Every button strikes its lane on every difficulty, unlike the keys.
    for (int lane = 0; lane < static_cast<int>(input::LaneButtons); ++lane) {
        const auto i = static_cast<std::size_t>(lane);
        if (Down(buttons_[i]) && !Down(previousButtons_[i]))
            judge_.HitLane(lane);
    }
}

// ---- the curtain, the title and the caption ----

void MusicRun::SetCurtain(int strip, int block)
{
    // A negative block hides the strip without changing its block index.
    TXeRGBPanel* panel = unit_.FCurtains[static_cast<std::size_t>(strip)];
    if (block < 0) {
        panel->SetVisible(false);
        return;
    }
    panel->SetBlockIndex(block);
    panel->SetVisible(true);
}

void MusicRun::SetTitleOffset(int y)
{
    // A negative y hides the title and leaves its last offset.
    TXeRGBPanel* title = Panel("TitleP");
    if (y < 0) {
        title->SetVisible(false);
        return;
    }
    title->SetOffsetY(y);
}

void MusicRun::SetCaptionBlink()
{
    TXeRGBPanel* caption = Panel("CaptionPanel");
    // Toggles between blocks 0 and 1; any nonzero block goes to 0.
    caption->SetBlockIndex(caption->BlockIndex() != 0 ? 0 : 1);
}

// ---- the clock and the sections ----

std::uint32_t MusicRun::MillisecondsNow() const
{
    // Milliseconds since the phase's base, set by PhaseChanged; 0 when there is no counter.
    return unit_.FDevices.musicMs ? unit_.FDevices.musicMs() - msBase_ : 0;
}

SongTime MusicRun::Now() const
{
    // Timing mode 0 uses the millisecond counter; any other mode uses the music stream's play
    // position.
    if (unit_.FTimingMode == 0)
        return TimeOfMilliseconds(MillisecondsNow());
    // The audible sample of the music, by the stream's own format; never back within the step.
    std::uint64_t position = 0;
    std::uint32_t bytesPerSecond = 0;
    // When the position cannot be read, the stored time is returned, so the clock stands still
    // instead of jumping.
    if (!unit_.FMusic || !unit_.FMusic->GetPlayPosition(position, bytesPerSecond))
        return stored_;
    return TimeOfStream(position, bytesPerSecond, stored_);
}

void MusicRun::PhaseChanged()
{
    // The timer thread keeps counting; each phase reads the counter against its own base.
    msBase_ = unit_.FDevices.musicMs ? unit_.FDevices.musicMs() : 0;
    stored_ = {};
    unit_.FPhase = run_.CurrentPhase();
}

void MusicRun::SetSection(int section) { unit_.SetSection(section); }

void MusicRun::RunSectionEntries(int section)
{
    const StageScript& script = unit_.FScript;
    // Runs the section's entries, using the stored time from the last frame, until the pointer
    // leaves the section, reaches the script end (negative) or finds an entry not yet due.
    while (script.Pointer() >= 0 && script.Pointer() < script.SectionEnd(section) &&
           script.EntryTime() <= static_cast<std::int32_t>(stored_.milliseconds))
        unit_.DoAnimeEntry(section);
}

bool MusicRun::RunEntries(int section)
{
    // The time is read before the entries run but stored only after them.
    const std::uint32_t ms = MillisecondsNow();
    RunSectionEntries(section);
    stored_ = TimeOfMilliseconds(ms);
    return unit_.FScript.Pointer() < 0;
}

// ---- the music ----

void MusicRun::StartMusic()
{
    if (unit_.FMusic)
        unit_.FMusic->Play(false);
}

bool MusicRun::MusicPlaying() { return unit_.FMusic && unit_.FMusic->IsPlay(); }

void MusicRun::StopMusic() { unit_.Stop(); }

// ---- the performance ----

void MusicRun::BeginPerformance()
{
    // Drops presses made before the performance; clearing buttons_ makes a button already held
    // count as a fresh press on its first polled frame.
    ReadKeys();
    buttons_.fill(0);
    judge_.Restart();
    sheet_.Clear();
}

void MusicRun::DriftReaction(int elapsed) { play_.DriftReaction(elapsed); }

// Marks every drawn sheet note's cell for redraw; Judge calls this before and after the rebuild,
// so both old and new positions are repainted.
void MusicRun::FlagSheet()
{
    TXeRGBPanel* sheet = Panel("SheetP");
    for (int i = 0; i < sheet_.Count(); ++i) {
        if (const TXeRect rect = SheetNotes::CellRect(sheet_.At(i)); !rect.IsRectEmpty())
            sheet->SetModifyRect(rect);
    }
}

void MusicRun::Judge(int elapsed)
{
    const SongTime now = Now();
    FlagSheet();
    // Scan must come before the presses, since HitLane uses the candidates it sets; e.g. with prev
    // 1000 and now 2000, a note at 1500 has distance 0 and is due this frame.
    judge_.Scan(now.clock, stored_.clock);
    ReadPresses();
    ReadJoystick();
    sheet_.Rebuild(judge_.Notes(), judge_.firstDrawn, now.clock, elapsed);
    FlagSheet();
    Panel("HitLamp")->SetVisible(judge_.StepHitLamp());
    RunSectionEntries(ssPerform);
    // Stored only after the scan, so the next frame's Scan gets this clock as prev.
    stored_ = now;
    DrawGauge();
    DrawScore();
}

void MusicRun::PlayKeySound(int sound) { unit_.PlayKeySound(sound); }

void MusicRun::ShowLyric(int text)
{
    const std::span<const char> pool = unit_.FChart.pool;
    // An offset outside the pool draws empty lyrics.
    if (text < 0 || static_cast<std::size_t>(text) >= pool.size()) {
        unit_.DrawLyrics({});
        return;
    }
    const std::span<const char> rest = pool.subspan(static_cast<std::size_t>(text));
    // The lyric ends at the first NUL or at the pool's end; e.g. pool "ab\0cd" with text 3 gives
    // "cd".
    const auto end = std::find(rest.begin(), rest.end(), '\0');
    unit_.DrawLyrics(std::string_view(rest.data(), static_cast<std::size_t>(end - rest.begin())));
}

void MusicRun::HideLyrics() { Panel("WordP")->SetVisible(false); }

void MusicRun::ClearSheet()
{
    Panel("SheetP")->SetModify();
    HideLyrics();
}

// ---- gauge, score and the display steps ----

void MusicRun::DrawGauge()
{
    // Skips the redraw when the gauge has not changed since the last draw; -1 forces one.
    if (drawnGauge_ == play_.gauge)
        return;
    drawnGauge_ = play_.gauge;
    for (int i = 0; i < TMusicUnit::BigPops; ++i)
        unit_.FPopBig[static_cast<std::size_t>(i)]->SetBlockIndex(BigPopBlock(play_.gauge, glowPhase_, i));
    for (int i = 0; i < TMusicUnit::SmallPops; ++i)
        unit_.FPopSmall[static_cast<std::size_t>(i)]->SetBlockIndex(SmallPopBlock(play_.gauge, i));
}

void MusicRun::DrawScore()
{
    if (drawnScore_ == play_.score)
        return;
    drawnScore_ = play_.score;
    for (int k = 0; k < TMusicUnit::ScoreDigits; ++k) {
        const ScoreDigitLook look = ScoreDigit(play_.score, k);
        TXeRGBPanel* digit = unit_.FScoreDigits[static_cast<std::size_t>(k)];
        digit->SetBlockIndex(look.block);
        digit->SetVisible(look.visible);
    }
}

void MusicRun::StepGlow()
{
    // The counter advances only at or above ClearGauge; on the eighth call the phase cycles
    // through 0 to 3, e.g. 3 wraps to 0.
    if (play_.gauge < PlayState::ClearGauge || ++glowCalls_ < GlowCalls)
        return;
    glowCalls_ = 0;
    glowPhase_ = (glowPhase_ + 1) & 3;
    drawnGauge_ = -1;
    DrawGauge();
}

void MusicRun::DrawClef()
{
    if (clefLevel_ == play_.reaction)
        return;
    clefLevel_ = play_.reaction;
    TXeRGBPanel* clef = Panel("GClef");
    const MusicPicture& picture = unit_.FClefPicture;
    TXeRGBBits* image = clef->Image();
    TXeAlpha* alpha = clef->Alpha();
    // The panel is marked modified before the early returns, so it repaints even when a picture is
    // missing.
    clef->SetModify();
    if (image == nullptr || alpha == nullptr || picture.bits == nullptr || picture.alpha == nullptr)
        return;
    // Clearing the alpha leaves only the stretched rectangle visible.
    alpha->Fill(0);
    const TXeRect r = GClefRect(clefLevel_);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int depth = image->BitDepth();
    // The picture is locked last among these checks, so an earlier failure returns with nothing
    // locked.
    if (image->BitDepth() != picture.bits->BitDepth() || image->Width() < r.right || image->Height() < r.bottom ||
        alpha->Width() < r.right || picture.bits->Lock() == false)
        return;
    if (image->Lock()) {
        std::uint8_t* dst = image->Bits() + r.top * image->Pitch() + r.left * depth;
        if (depth == bd32)
            StretchRect32(picture.bits->Bits(), picture.bits->Width(), picture.bits->Height(),
                          picture.bits->Pitch(), dst, w, h, image->Pitch());
        else
            StretchRect16(picture.bits->Bits(), picture.bits->Width(), picture.bits->Height(),
                          picture.bits->Pitch(), dst, w, h, image->Pitch());
        image->Unlock();
    }
    // The picture is unlocked, and the alpha stretched below, even when the image lock failed.
    picture.bits->Unlock();
    StretchRect8(picture.alpha->Bits(), picture.alpha->Width(), picture.alpha->Height(), picture.alpha->Pitch(),
                 alpha->Bits() + r.top * alpha->Pitch() + r.left, w, h, alpha->Pitch());
}

void MusicRun::StepDisplay(int)
{
    DrawClef();
    StepGlow();
    unit_.FCharacters.SortDepth();
}

void MusicRun::AnimateCharacters(int elapsed) { unit_.FCharacters.Animate(elapsed); }

void MusicRun::ShakeCharacters() { unit_.FCharacters.Shake(); }

void MusicRun::StepBackground(int elapsed) { unit_.FBackground.Step(elapsed); }

// ---- the continue prompt ----

void MusicRun::ShowContinue()
{
    if (unit_.FDevices.playSystemSound)
        unit_.FDevices.playSystemSound("SysSEPage");
    TXeRGBPanel* count = Panel("ContinueCount");
    TXeRGBPanel* info = Panel("ContinueInfo");
    // The prompt counts and answers whatever the loads gave.
    LoadPanelImage(count, "SongCount.png", unit_.FGameData);
    count->SetBlockIndex(0);
    count->SetVisible(true);
    LoadPanelImage(info, "SongCountYN.png", unit_.FGameData);
    info->SetVisible(true);
    prompt_.Restart();
}

int MusicRun::StepContinue(int elapsed)
{
    const int answer = prompt_.Answer(ReadKeys());
    // A key answer wins over the countdown; Count gets this object to show count blocks and play
    // their sound.
    return answer != ContinuePrompt::Waiting ? answer : prompt_.Count(elapsed, *this);
}

void MusicRun::CloseContinue()
{
    // The images are freed on every close and loaded again by ShowContinue.
    for (const char* name : {"ContinueCount", "ContinueInfo"}) {
        TXeRGBPanel* panel = Panel(name);
        panel->SetVisible(false);
        FreePanelImage(panel);
    }
}

void MusicRun::ShowCountBlock(int block) { Panel("ContinueCount")->SetBlockIndex(block); }

void MusicRun::PlayCountSound()
{
    if (unit_.FDevices.playSystemSound)
        unit_.FDevices.playSystemSound("SysSEClick01");
}

bool MusicRun::SystemSoundPlaying()
{
    return unit_.FDevices.systemSoundPlaying && unit_.FDevices.systemSoundPlaying();
}

void MusicRun::ResetPlay()
{
    play_.Reset();
    judge_.ResetLastSound();
    clefLevel_ = -1;
    drawnGauge_ = -1;
    drawnScore_ = -1;
    glowPhase_ = 0;
    glowCalls_ = 0;
    DrawGauge();
    DrawScore();
}

void MusicRun::ResetForContinue()
{
    ResetPlay();
    // Every note becomes pending again so the chart can be replayed; the judge's pointers are
    // reset by Restart in BeginPerformance.
    for (TMusicNote& note : judge_.Notes())
        note.state = 0;
}

void MusicRun::SetResult(int result)
{
    if (unit_.FDevices.setResult)
        unit_.FDevices.setResult(result);
}
