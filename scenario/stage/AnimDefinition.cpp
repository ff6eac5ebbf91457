/*
 * Reads an animated-picture definition one line at a time. A reader object keeps the current
 * section, the slot chosen by that section's ID line and the line number across calls, and it
 * passes each KEY = VALUE pair to a setter for base size, image, frame list or entry.
 * ParseAnimDefinition feeds every line to the reader first and clips the image rectangles to the
 * sheet only afterwards, so clipping sees each rectangle's final values whatever order its keys
 * came in.
 */
#include "scenario/stage/AnimDefinition.h"

#include "base/util/DataBounds.h"
#include "base/util/XeText.h"

#include <algorithm>
#include <string_view>

namespace {

enum class TSection { None, Base, Img, Anim, Entry };

TSection SectionOf(const AnsiString& line)
{
    if (line == "[BASE]")
        return TSection::Base;
    if (line == "[IMG]")
        return TSection::Img;
    if (line == "[ANIM]")
        return TSection::Anim;
    if (line == "[ENTRY]")
        return TSection::Entry;
    return TSection::None;
}

// Entry sections share the kAnimCount slot limit with Anim sections; only Img sections use
// kImageCount.
int IndexLimit(TSection section) { return section == TSection::Img ? kImageCount : kAnimCount; }

// Reads "<image,duration>" frames, "<END>" and "<LOOP>" from the value into the animation, at
// most 16, stopping at the first one that is not well formed.
void ParseFrames(std::array<TAnimFrame, kFrameCount>& frames, AnsiString value, const DataPlace& place)
{
    // Each pass fills frame n and consumes the value up to and including the first '>'. Slots
    // after the point where parsing stops keep whatever they held before.
    for (std::size_t n = 0; n < frames.size(); ++n) {
        const std::size_t open = value.find('<');
        const std::size_t close = value.find('>');
        // The brackets must enclose at least three characters: "<END>" gives 4 - 0 = 4 and passes,
        // while "<1>" fails. The difference is signed because the first '>' can come before the
        // first '<', as in "a>b<", which must stop parsing rather than wrap.
        if (open == AnsiString::npos || close == AnsiString::npos || static_cast<long long>(close) - static_cast<long long>(open) < 4)
            return;
        const AnsiString text = value.substr(open + 1, close - open - 1);
        // Everything up to the '>' is dropped, including any text before the '<'.
        value.erase(0, close + 1);
        if (text == "LOOP") {
            frames[n] = {kFrameLoop, 1};
            continue;
        }
        if (text == "END") {
            frames[n] = {kFrameEnd, 1};
            continue;
        }
        const std::size_t comma = text.find(',');
        // Both sides of the comma must be non-empty, so "<,5>" and "<12,>" end the list.
        if (comma == AnsiString::npos || comma == 0 || comma + 1 == text.size())
            return;
        // A non-numeric image becomes -1. A bad duration defaults to 1 before bounding, so "<7,X>"
        // gives image 7 and duration 1.
        frames[n].Image = StrToIntDef(std::string_view(text).substr(0, comma), -1);
        frames[n].Duration = BoundDataNumber(StrToIntDef(std::string_view(text).substr(comma + 1), 1), 1, kMaxDataTime, place);
    }
}

class TDefinitionReader {
public:
    TDefinitionReader(TCharStat& block, std::string_view fileName) : block_(block), fileName_(fileName) {}

    // Line `number` (1-based) of the file.
    void Line(const AnsiString& raw, int number)
    {
        number_ = number;
        // The whole line is upper-cased, so section names, keys and the LOOP and END markers all
        // match whatever case the file uses.
        const AnsiString line = UpperCase(raw);
        // Only a '#' in the very first column marks a comment, because the line is not trimmed
        // first. Section headers must also equal the whole line exactly.
        if (line.empty() || line[0] == '#')
            return;
        if (const TSection section = SectionOf(line); section != TSection::None) {
            section_ = section;
            // Clearing the slot means each new section needs its own valid ID line before any of
            // its values are stored.
            index_ = -1;
            return;
        }
        const std::size_t eq = line.find('=');
        // Lines before the first header, and lines with no key before the '=', are dropped.
        if (section_ == TSection::None || eq == AnsiString::npos || eq == 0)
            return;
        Value(XeTrim(line.substr(0, eq)), XeTrim(line.substr(eq + 1)));
    }

private:
    void Value(const AnsiString& key, const AnsiString& value)
    {
        if (section_ == TSection::Base) {
            if (key == "WIDTH")
                block_.BaseWidth = BoundDataNumber(StrToIntDef(value, 0), 0, kMaxDataSize, Place("the base width"));
            else if (key == "HEIGHT")
                block_.BaseHeight = BoundDataNumber(StrToIntDef(value, 0), 0, kMaxDataSize, Place("the base height"));
            return;
        }
        // Until a valid ID arrives, only ID lines matter. An out-of-range ID keeps the slot at -1,
        // so the section's values are ignored. Once a slot is set it stays for the rest of the
        // section, and a later ID line reaches the setters, none of which use it.
        if (index_ < 0) {
            if (key == "ID") {
                const int id = StrToIntDef(value, -1);
                index_ = id >= 0 && id < IndexLimit(section_) ? id : -1;
            }
            return;
        }
        // The Base section has already returned, so the section here is Img, Anim or Entry.
        const auto i = static_cast<std::size_t>(index_);
        if (section_ == TSection::Img)
            ImgValue(block_.Img[i], key, value);
        else if (section_ == TSection::Anim && key == "ANIMATION")
            ParseFrames(block_.Anim[i], value, Place("a frame's duration"));
        else if (section_ == TSection::Entry)
            EntryValue(block_.Entry[i], key, value);
    }

    // Image values are not bounded here; ClipToSheet holds them to the sheet after all lines are
    // read.
    static void ImgValue(TImgRect& img, const AnsiString& key, const AnsiString& value)
    {
        if (key == "POSX")
            img.PosX = StrToIntDef(value, 0);
        else if (key == "POSY")
            img.PosY = StrToIntDef(value, 0);
        else if (key == "WIDTH")
            img.Width = StrToIntDef(value, 0);
        else if (key == "HEIGHT")
            img.Height = StrToIntDef(value, 0);
    }

    // Carries the current line number so that BoundDataNumber can report an out-of-range value
    // with its file and line.
    DataPlace Place(std::string_view what) const { return {fileName_, number_, what}; }

    void EntryValue(TCharEntry& entry, const AnsiString& key, const AnsiString& value) const
    {
        if (key == "POSX")
            entry.PosX = BoundDataNumber(StrToIntDef(value, 0), kMinDataPosition, kMaxDataPosition, Place("an entry's x"));
        else if (key == "POSY")
            entry.PosY = BoundDataNumber(StrToIntDef(value, 0), kMinDataPosition, kMaxDataPosition, Place("an entry's y"));
        else if (key == "IMG_ID")
            entry.ImgId = StrToIntDef(value, -1);
        else if (key == "ANIM_ID")
            entry.AnimId = StrToIntDef(value, -1);
    }

    TCharStat& block_;
    std::string_view fileName_;
    int number_ = 0;
    TSection section_ = TSection::None;
    int index_ = -1;
};

// The image cut to the sheet; what lies outside it, or a negative size, leaves no image.
void ClipToSheet(TImgRect& img, int sheetWidth, int sheetHeight)
{
    // The sums are done in long long so that a large position plus size cannot overflow. Example:
    // PosX -10 and Width 50 on a 640-wide sheet give left 0 and right 40, so the rectangle becomes
    // x 0, width 40.
    const long long left = std::max(0, img.PosX), top = std::max(0, img.PosY);
    const long long right = std::min<long long>(sheetWidth, static_cast<long long>(img.PosX) + std::max(0, img.Width));
    const long long bottom = std::min<long long>(sheetHeight, static_cast<long long>(img.PosY) + std::max(0, img.Height));
    if (right <= left || bottom <= top) {
        // A rectangle with no area left is reset to a value-initialised one.
        img = {};
        return;
    }
    img = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

} // namespace

void ParseAnimDefinition(TCharStat& block, const TStringList& lines, int sheetWidth, int sheetHeight,
                         std::string_view fileName)
{
    TDefinitionReader reader(block, fileName);
    for (int i = 0; i < lines.Count(); ++i)
        reader.Line(lines[i], i + 1);
    for (TImgRect& img : block.Img)
        ClipToSheet(img, sheetWidth, sheetHeight);
}
