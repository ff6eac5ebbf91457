/*
 * Keeps each stage character's picture entries, animation frames and position, and reports the
 * screen rectangles that need redrawing to sink_ whenever what a character shows, or where it
 * stands, changes. What is shown follows one priority everywhere (Shown, ShownFrame, Rect): a
 * running miss sequence first, then the overlay, then the base entry. Animate advances the base,
 * overlay and miss sequences of every active character with StepSequence and then its move. Draw
 * paints the active characters in the order held in state_.depth, which SortDepth rebuilds from
 * each character's bottom edge. Most changes are bracketed by Flag calls, so both the old and the
 * new rectangle get redrawn.
 */
#include "songgame/display/CharacterDisplay.h"

#include "songgame/display/PictureSequence.h"

#include "songgame/display/CellDrawing.h"

#include <algorithm>
#include <cstdint>

// SetPicture, SetOverlay and SetPosition check the index with this before touching any state;
// Entry, Shown and the other helpers index the arrays without a check.
bool ValidCharacter(int character)
{
    return character >= 0 && character < StageCharacters;
}

// The entry is range-checked so that the -1 stored for "no overlay" yields nullptr, letting
// callers pass c.overlay straight in; the character index is taken as valid.
const PictureEntry* CharacterDisplay::Entry(int character, std::int32_t entry) const
{
    if (entry < 0 || entry >= CharacterEntries)
        return nullptr;
    return &resources_.characters[static_cast<std::size_t>(character)].entries[static_cast<std::size_t>(entry)];
}

// A miss value of 0 or more both marks the miss sequence as running and holds its frame word, so a
// running miss hides the overlay and the base alike.
const PictureEntry* CharacterDisplay::Shown(int character) const
{
    const StageCharacterState& c = At(character);
    if (c.miss >= 0)
        return &resources_.characters[static_cast<std::size_t>(character)].miss;
    return Entry(character, c.overlay >= 0 ? c.overlay : c.base);
}

// The value returned may carry the SequenceFinished bit; Draw masks it off with SequenceFrameMask
// before using it as a frame.
std::int32_t CharacterDisplay::ShownFrame(int character) const
{
    const StageCharacterState& c = At(character);
    if (c.miss >= 0)
        return c.miss;
    return c.overlay >= 0 ? c.overlayFrame : c.baseFrame;
}

// When no entry is shown the rectangle has zero size at the character's place, which Flag then
// skips; otherwise it spans one cell, e.g. at (100, 50) with 32 x 48 cells it is (100, 50, 132,
// 98).
TXeRect CharacterDisplay::Rect(int character) const
{
    const StageCharacterState& c = At(character);
    const PictureEntry* shown = Shown(character);
    if (shown == nullptr)
        return {c.x, c.y, c.x, c.y};
    return {c.x, c.y, c.x + shown->cellWidth, c.y + shown->cellHeight};
}

// Empty rectangles are dropped here, so callers can flag freely before and after a change.
void CharacterDisplay::Flag(int character)
{
    const TXeRect rect = Rect(character);
    if (!rect.IsRectEmpty())
        sink_.Flag(rect);
}

void CharacterDisplay::Animate(int elapsed)
{
    for (int character = 0; character < StageCharacters; ++character) {
        if (At(character).active)
            AnimateOne(character, elapsed);
    }
}

void CharacterDisplay::AnimateOne(int character, int elapsed)
{
    // A frame of the same picture keeps the rectangle: one flag covers before and after.
    StageCharacterState& c = At(character);
    // The base advances even while an overlay or miss covers it, so it stays in step, but it is
    // flagged only when it is the picture on screen.
    if (const PictureEntry* base = Entry(character, c.base); base != nullptr && base->frameCount > 0) {
        c.baseTime += elapsed;
        if (StepSequence(*base, c.baseFrame, c.baseTime, true) && c.miss < 0 && c.overlay < 0)
            Flag(character);
    }
    if (const PictureEntry* overlay = Entry(character, c.overlay); overlay != nullptr) {
        if (overlay->frameCount > 0) {
            c.overlayTime += elapsed;
            if (StepSequence(*overlay, c.overlayFrame, c.overlayTime, false) && c.miss < 0)
                Flag(character);
        }
        // An overlay with no frames is dropped on the first tick; one whose frame word has
        // SequenceFinished set ends, and the character falls back to its base.
        if (overlay->frameCount == 0 || (c.overlayFrame & SequenceFinished) != 0)
            EndPicture(character, c.overlay);
    }
    if (c.miss >= 0) {
        const PictureEntry& miss = resources_.characters[static_cast<std::size_t>(character)].miss;
        if (miss.frameCount > 0) {
            c.missTime += elapsed;
            if (StepSequence(miss, c.miss, c.missTime, false))
                Flag(character);
        }
        // The miss is ended the same way, after which the overlay or base shows again.
        if (miss.frameCount == 0 || (c.miss & SequenceFinished) != 0)
            EndPicture(character, c.miss);
    }
    // Moving comes after the pictures so its flags use the rectangle of the picture now shown.
    Move(character, elapsed);
}

// Both flags are needed because clearing the picture can change the rectangle's size: an overlay
// of 64 x 96 ending over a 48 x 80 base flags the larger rectangle first and the smaller one
// after.
void CharacterDisplay::EndPicture(int character, std::int32_t& picture)
{
    Flag(character);
    picture = -1;
    Flag(character);
}

void CharacterDisplay::Move(int character, int elapsed)
{
    StageCharacterState& c = At(character);
    if (c.moveDuration <= 0)
        return;
    // The ticks stop at the duration; moveDuration is not cleared, so later ticks recompute the
    // target point and return early because the position no longer changes.
    c.moveTicks = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{c.moveTicks} + elapsed, c.moveDuration));
    // The distance times the ticks is formed in 64 bits; the result lies between start and target.
    const auto along = [&c](std::int32_t from, std::int32_t to) {
        // Linear interpolation: from 100 to 200 over 500 ticks gives 100 + 100 x 250 / 500 = 150
        // at tick 250; the 64-bit product keeps a large distance times the ticks from overflowing.
        return static_cast<std::int32_t>(from + (std::int64_t{to} - from) * c.moveTicks / c.moveDuration);
    };
    const std::int32_t x = along(c.startX, c.targetX);
    const std::int32_t y = along(c.startY, c.targetY);
    if (x == c.x && y == c.y)
        return;
    Flag(character);
    c.x = x;
    c.y = y;
    Flag(character);
}

void CharacterDisplay::SetPicture(int character, int entry)
{
    if (!ValidCharacter(character) || entry < 0 || entry >= CharacterEntries)
        return;
    StageCharacterState& c = At(character);
    // The base's rectangle only matters on screen when neither a miss nor an overlay covers it, so
    // only then are the old and new rectangles flagged.
    const bool showsBase = c.active && c.miss < 0 && c.overlay < 0;
    if (showsBase)
        Flag(character);
    c.base = entry;
    // Frame and time restart so the new entry's sequence begins at its first frame.
    c.baseFrame = 0;
    c.baseTime = 0;
    if (showsBase)
        Flag(character);
}

void CharacterDisplay::SetOverlay(int character, int entry)
{
    if (!ValidCharacter(character) || entry < 0 || entry >= CharacterEntries)
        return;
    StageCharacterState& c = At(character);
    // An overlay is visible unless a miss is running.
    const bool shows = c.active && c.miss < 0;
    if (shows)
        Flag(character);
    c.overlay = entry;
    c.overlayFrame = 0;
    c.overlayTime = 0;
    if (shows)
        Flag(character);
}

void CharacterDisplay::SetPosition(int character, int x, int y, int moveTime, bool animate)
{
    if (!ValidCharacter(character))
        return;
    StageCharacterState& c = At(character);
    // Any x at or beyond StageWidth, or y at or beyond StageHeight, takes the character off the
    // stage; it is parked at (StageWidth, 0) with its move stopped.
    if (x >= StageWidth || y >= StageHeight) {
        if (c.active) {
            Flag(character);
            c.active = 0;
            c.x = StageWidth;
            c.y = 0;
            c.moveDuration = 0;
        }
        return;
    }
    // A character that appears jumps straight to its place, whatever animate and moveTime say.
    if (!c.active) {
        c.active = 1;
        c.x = x;
        c.y = y;
        c.moveDuration = 0;
        Flag(character);
        return;
    }
    // An animated move only records start, target and duration; Move does the flagging tick by
    // tick.
    if (animate && moveTime > 0) {
        c.startX = c.x;
        c.startY = c.y;
        c.targetX = x;
        c.targetY = y;
        c.moveTicks = 0;
        c.moveDuration = moveTime;
        return;
    }
    Flag(character);
    c.x = x;
    c.y = y;
    c.moveDuration = 0;
    Flag(character);
}

void CharacterDisplay::Shake()
{
    for (int character = 0; character < StageCharacters; ++character) {
        // Every character with miss frames starts its miss at frame 0, active or not; inactive
        // ones get the state but nothing is flagged for them.
        if (resources_.characters[static_cast<std::size_t>(character)].miss.frameCount <= 0)
            continue;
        StageCharacterState& c = At(character);
        if (c.active)
            Flag(character);
        c.miss = 0;
        c.missTime = 0;
        if (c.active)
            Flag(character);
    }
}

bool CharacterDisplay::SortDepth()
{
    // The bottom edge is y plus the base entry's cell height, even while an overlay or miss is
    // shown; inactive characters count as 0 and so sort to the front of the order, which is drawn
    // first.
    auto bottom = [this](std::int32_t character) {
        const StageCharacterState& c = At(character);
        if (!c.active)
            return std::int32_t{0};
        const PictureEntry* base = Entry(character, c.base);
        return c.y + (base != nullptr ? base->cellHeight : 0);
    };
    auto order = state_.depth;
    // Insertion sort: stable, and the order of four characters is nearly always kept.
    for (std::size_t i = 1; i < order.size(); ++i) {
        const std::int32_t key = order[i];
        std::size_t j = i;
        // Example: bottoms of 300 and 250 swap, so the 250 character is drawn first and the 300
        // one over it.
        for (; j > 0 && bottom(order[j - 1]) > bottom(key); --j)
            order[j] = order[j - 1];
        order[j] = key;
    }
    // When the order changed, every active character is flagged, because overlapping characters
    // must be redrawn in the new order.
    if (order == state_.depth)
        return false;
    state_.depth = order;
    for (int character = 0; character < StageCharacters; ++character) {
        if (At(character).active)
            Flag(character);
    }
    return true;
}

void CharacterDisplay::Draw(TXeRGBBits& dest, int x, int y, const TXeRect& part) const
{
    // Later characters in depth are drawn over earlier ones.
    for (const std::int32_t character : state_.depth) {
        const StageCharacterState& c = At(character);
        const PictureEntry* shown = c.active ? Shown(character) : nullptr;
        if (shown == nullptr || shown->columns <= 0)
            continue;
        const std::int32_t frame = ShownFrame(character) & SequenceFrameMask;
        // Frames past the entry's frame count or the EntryFrames capacity are skipped, as are
        // negative cells, which leave that frame blank.
        if (frame >= std::min(shown->frameCount, EntryFrames))
            continue;
        const std::int32_t cell = shown->cells[static_cast<std::size_t>(frame)];
        if (cell < 0)
            continue;
        // Cells are numbered row by row: cell 5 in 4 columns of 32 x 48 cells lies at (32, 48).
        const int cellX = cell % shown->columns * shown->cellWidth;
        const int cellY = cell / shown->columns * shown->cellHeight;
        DrawCell(dest, x, y, part, shown->picture, shown->mask,
                 {cellX, cellY, cellX + shown->cellWidth, cellY + shown->cellHeight}, c.x, c.y);
    }
}
