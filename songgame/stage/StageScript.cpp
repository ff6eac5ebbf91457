/*
 * Reads "Anime.txt" into a flat pool of words and walks it section by section. The [Load] section
 * loads pictures, animations, sounds and character entries into StageResources as it is read.
 * [Init], [Before], [Perform] and [After] each become a run of entries, each a size word followed
 * by time, kind and arguments. StageReader does one read and leaves starts_ holding where each run
 * begins and end_ where the written part ends. SetSection puts the pointer on a run's first entry,
 * and each DoAnimeEntry call carries out the entry under it through StageActions and moves on,
 * leaving -1 at the run's end or at an END entry. The pool comes from SetPool and must hold at
 * least StagePoolWords words for a read to happen.
 */
#include "songgame/stage/StageScript.h"

#include "songgame/chart/ChartFields.h"
#include "songgame/stage/StagePictures.h"

#include "base/packs/TFileMan.h"
#include "base/util/DataBounds.h"
#include "platform/classes/Exception.h"
#include "platform/classes/StringList.h"
#include "shell/helpers/MissingFiles.h"
#include "shell/helpers/OpenedFile.h"
#include "shell/helpers/VolumeCurve.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace {

// These headers are accepted only in this order. A header's index here is its section number, and
// starts_ keeps sections 1 to 4 at indices 0 to 3.
constexpr std::array<std::string_view, 5> SectionHeaders = {"[Load]", "[Init]", "[Before]", "[Perform]", "[After]"};
constexpr int NoSection = -1;
constexpr int LoadSection = 0;
constexpr int AfterSection = 4;
// The largest entry (7 words) still fits while the write index is at most this.
constexpr std::int32_t LastWriteIndex = StagePoolWords - 7;
// Frame length for the animation frames that a BGANIM line gives no duration for.
constexpr std::int32_t AnimationDuration = 10;

bool InRange(int value, int count) { return value >= 0 && value < count; }

// "CHAR" + two digits and the like: the digits' value, or -1 when the command is not of that form.
int NumberedCommand(const AnsiString& command, std::string_view name)
{
    // Exactly two digits must follow the name: "CHAR05" gives 5, while "CHAR5" and "CHAR123" give
    // -1.
    if (command.size() != name.size() + 2 || command.compare(0, name.size(), name) != 0)
        return -1;
    const char tens = command[name.size()];
    const char units = command[name.size() + 1];
    if (tens < '0' || tens > '9' || units < '0' || units > '9')
        return -1;
    return (tens - '0') * 10 + (units - '0');
}

} // namespace

// One read of a stage script into a StageScript and its resources.
class StageReader {
public:
    StageReader(StageScript& script, StageLoadContext& context, StageResources& resources)
        : script_(script), context_(context), resources_(resources)
    {
    }

    bool Run(const TStringList& lines)
    {
        // Every read starts from an empty pool and the default tempo.
        script_.write_ = 0;
        script_.starts_ = {};
        script_.end_ = 0;
        script_.pointer_ = -1;
        resources_.tempo = DefaultTempo;
        // The read is complete only when it reached [After] with nothing marked failed, and the
        // entries stored before a stop are kept either way. A read that stops in [Before] leaves
        // [Perform] and [After] starting and ending at write_.
        const bool complete = ReadAll(lines) && section_ == AfterSection;
        // Sections never reached are empty, so a walk after a failed read stays inside the pool.
        for (int n = section_ + 1; n <= AfterSection; ++n)
            if (n >= 2)
                script_.starts_[static_cast<std::size_t>(n - 1)] = script_.write_;
        script_.end_ = script_.write_;
        return complete && !failed_;
    }

private:
    bool ReadAll(const TStringList& lines)
    {
        try {
            // Lines before the first header have no effect. An EConvertError that escapes a line,
            // from [Load] lines as well, ends the read.
            for (int i = 0; i < lines.Count(); ++i) {
                line_ = i + 1;
                AnsiString line = lines[i];
                if (!StripStageComment(line))
                    continue;
                if (line[0] == '[') {
                    if (!EnterSection(line))
                        return false;
                } else if (section_ == LoadSection) {
                    LoadLine(line);
                } else if (section_ > LoadSection && !TimedLine(line)) {
                    return false;
                }
            }
        } catch (const EConvertError&) {
            return false;
        }
        return true;
    }

    bool EnterSection(const AnsiString& line)
    {
        // The stripped line must equal the next header exactly, so a repeated, skipped or
        // misspelled header ends the read. [Init] needs no start written, because [Load] stores no
        // words and [Init] therefore begins at 0.
        if (section_ + 1 > AfterSection || line != SectionHeaders[static_cast<std::size_t>(section_ + 1)])
            return false;
        ++section_;
        if (section_ >= 2)
            script_.starts_[static_cast<std::size_t>(section_ - 1)] = script_.write_;
        return true;
    }

    // Runs the load of a file the script names; when it fails, the read has failed and the file is
    // named on stderr (missing, or there and not of its kind) unless the load named a file itself.
    // Returns whether the load succeeded.
    template <typename Load> bool LoadFile(const char* kind, const AnsiString& fileName, Load&& load)
    {
        const FileFaultWatch faults;
        if (load())
            return true;
        failed_ = true;
        if (!faults.Last().empty())
            return false;
        TFileMan& files = context_.songFiles;
        if (files.FileIsExist(fileName))
            ReportDamagedFile(kind, fileName, &files, std::string("not a ") + kind + " it can read");
        else
            ReportUnopenedFile(kind, fileName, &files);
        return false;
    }

    // The first field of a line's rest, which stays as it is.
    static AnsiString FirstField(AnsiString rest) { return TrimField(rest); }

    void LoadLine(AnsiString rest)
    {
        // Slots out of range and unknown commands are passed over silently here, and a file that
        // fails to load marks the read failed while reading goes on. TEMPO applies only to the
        // ECHAR and ECERR lines after it, since their frames are timed when loaded.
        const AnsiString command = UpperCase(TrimField(rest));
        if (command == "TEMPO") {
            const int tempo = StrToInt(TrimField(rest));
            if (tempo > 0)
                resources_.tempo = tempo;
        } else if (command == "BGPIC") {
            const int slot = StrToInt(TrimField(rest));
            const AnsiString name = TrimField(rest);
            if (InRange(slot, BackgroundSlots))
                LoadFile("picture", name, [&] {
                    return OpenStagePicture(context_.songFiles, name, resources_.backgrounds[static_cast<std::size_t>(slot)]);
                });
        } else if (command == "BGANIM") {
            const int slot = StrToInt(TrimField(rest));
            if (InRange(slot, AnimationSlots))
                LoadAnimation(resources_.animations[static_cast<std::size_t>(slot)], rest);
        } else if (command == "WAVE") {
            const int slot = StrToInt(TrimField(rest));
            const AnsiString name = TrimField(rest);
            if (InRange(slot, EffectSlots))
                LoadFile("sound", name, [&] { return LoadEffect(resources_.effects[static_cast<std::size_t>(slot)], name); });
        } else {
            CharacterLine(command, rest);
        }
    }

    void CharacterLine(const AnsiString& command, AnsiString& rest)
    {
        if (const int c = NumberedCommand(command, "CHAR"); c >= 0) {
            // FirstField names the file for a report, while rest still holds the whole remainder
            // for LoadPictureEntry to parse.
            if (PictureEntry* entry = EntryOf(c, StrToInt(TrimField(rest))))
                LoadFile("picture", FirstField(rest), [&] { return LoadPictureEntry(context_.songFiles, rest, *entry); });
        } else if (const int c = NumberedCommand(command, "CERR"); c >= 0) {
            if (InRange(c, StageCharacters))
                LoadFile("picture", FirstField(rest),
                         [&] { return LoadPictureEntry(context_.songFiles, rest, Character(c).miss); });
        } else if (const int c = NumberedCommand(command, "ECHAR"); c >= 0) {
            if (PictureEntry* entry = EntryOf(c, StrToInt(TrimField(rest)))) {
                const AnsiString name = TrimField(rest);
                LoadFile("character definition", name,
                         [&] { return LoadDefinitionEntry(context_.songFiles, name, resources_.tempo, *entry); });
            }
        } else if (const int c = NumberedCommand(command, "ECERR"); c >= 0) {
            if (InRange(c, StageCharacters)) {
                const AnsiString name = TrimField(rest);
                LoadFile("character definition", name,
                         [&] { return LoadDefinitionEntry(context_.songFiles, name, resources_.tempo, Character(c).miss); });
            }
        }
    }

    StageCharacter& Character(int c) { return resources_.characters[static_cast<std::size_t>(c)]; }

    PictureEntry* EntryOf(int character, int entry)
    {
        if (!InRange(character, StageCharacters) || !InRange(entry, CharacterEntries))
            return nullptr;
        return &Character(character).entries[static_cast<std::size_t>(entry)];
    }

    void LoadAnimation(BackgroundAnimation& animation, AnsiString& rest)
    {
        // Every old frame is closed first. Frames load in order, and the first that fails ends the
        // list while keeping those before it. Durations follow the name, one per loaded frame, and
        // 10 once the line runs out.
        for (StagePicture& frame : animation.frames)
            StageResources::ClosePicture(context_.songFiles, frame);
        animation.frameCount = 0;
        for (const AnsiString& name : ExpandNamePattern(TrimField(rest), AnimationFrames)) {
            auto& frame = animation.frames[static_cast<std::size_t>(animation.frameCount)];
            if (!LoadFile("picture", name, [&] { return OpenStagePicture(context_.songFiles, name, frame); }))
                break;
            ++animation.frameCount;
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(animation.frameCount); ++i)
            animation.durations[i] =
                rest.empty() ? AnimationDuration : BoundDataNumber(StrToInt(TrimField(rest)), 1, kMaxDataTime, Place("a frame's duration"));
    }

    bool LoadEffect(std::unique_ptr<SongSound>& effect, const AnsiString& fileName)
    {
        const OpenedFile file(&context_.songFiles, fileName);
        if (file.get() == nullptr || context_.sounds == nullptr)
            return false;
        auto sound = context_.sounds->CreateBuffer(SoundKindOfName(fileName), file.get());
        if (!sound)
            return false;
        sound->SetVolume(VolumeToAttenuation(context_.keyVolume));
        // The slot is replaced only when a sound was made, so a failure leaves the earlier one.
        effect = std::move(sound);
        return true;
    }

    // A value the table reads as an integer: a bad one is noted and stored as 0.
    std::int32_t Value(AnsiString& rest)
    {
        try {
            return StrToInt(TrimField(rest));
        } catch (const EConvertError&) {
            failed_ = true;
            return 0;
        }
    }
    // A missing or bad value gives 0 without marking the read failed.
    static std::int32_t Optional(AnsiString& rest) { return StrToIntDef(TrimField(rest), 0); }

    bool TimedLine(AnsiString rest)
    {
        // A full pool ends the read, and a time field that trims to nothing adds no entry.
        if (script_.write_ > LastWriteIndex)
            return false;
        const AnsiString timeField = TrimField(rest);
        if (timeField.empty())
            return true;
        // [Init] entries are all stored at time 0 whatever their time field says.
        const std::int32_t time = section_ == 1 ? 0 : ParseFixed3(timeField);
        const AnsiString command = UpperCase(TrimField(rest));
        if (command == "BGPIC" || command == "BGANIM") {
            const std::int32_t slot = Value(rest);
            Store({time, command == "BGPIC" ? sekBackground : sekAnimation, slot, Optional(rest)});
        } else if (command == "WAVE") {
            Store({time, sekEffect, Value(rest)});
        } else if (command == "END") {
            Store({time, sekEnd});
        } else if (const int c = NumberedCommand(command, "CHAR"); c >= 0) {
            Store({time, sekCharacter, c, Value(rest)});
        } else if (const int c = NumberedCommand(command, "CINT"); c >= 0) {
            Store({time, sekSecondPicture, c, Value(rest)});
        } else if (const int c = NumberedCommand(command, "POS"); c >= 0) {
            // Held to what the display draws and moves without overflow.
            const std::int32_t x = BoundDataNumber(Value(rest), kMinDataPosition, kMaxDataPosition, Place("the x"));
            const std::int32_t y = BoundDataNumber(Value(rest), kMinDataPosition, kMaxDataPosition, Place("the y"));
            // A move time of 0 or less is kept as it is; a positive one is bounded to
            // 1..kMaxDataTime.
            const std::int32_t move = Optional(rest);
            Store({time, sekPosition, c, x, y, move <= 0 ? move : BoundDataNumber(move, 1, kMaxDataTime, Place("the move time"))});
        } else {
            // An unknown command still takes its place as an entry that does nothing, and the read
            // is marked failed.
            Store({time, sekUnknown});
            failed_ = true;
        }
        return true;
    }

    // Writes the size and then the words given.
    void Store(std::initializer_list<std::int32_t> words)
    {
        auto& pool = script_.pool_;
        // The size word counts itself: WAVE at write index 10 writes 4 at 10, then time, kind and
        // slot at 11 to 13, and leaves the index at 14. POS is the largest entry at 7 words, which
        // is what LastWriteIndex allows for.
        pool[static_cast<std::size_t>(script_.write_)] = static_cast<std::int32_t>(words.size()) + 1;
        std::copy(words.begin(), words.end(), pool.begin() + script_.write_ + 1);
        script_.write_ += static_cast<std::int32_t>(words.size()) + 1;
    }

    DataPlace Place(std::string_view what) const { return {"Anime.txt", line_, what}; }

    StageScript& script_;
    StageLoadContext& context_;
    StageResources& resources_;
    int section_ = NoSection;
    bool failed_ = false;
    int line_ = 0; // the line being read, 1-based
};

void StageScript::SetPool(std::span<std::int32_t> pool)
{
    // The pool is a view onto the caller's words, and the indices are reset so an earlier read is
    // never walked.
    pool_ = pool;
    write_ = 0;
    starts_ = {};
    end_ = 0;
    pointer_ = -1;
}

bool StageScript::ReadLines(const TStringList& lines, StageLoadContext& context, StageResources& resources)
{
    // A pool that is too small is emptied and the read refused, so the reader never writes past
    // it.
    if (pool_.size() < static_cast<std::size_t>(StagePoolWords)) {
        SetPool(pool_);
        return false;
    }
    return StageReader(*this, context, resources).Run(lines);
}

bool StageScript::Read(StageLoadContext& context, StageResources& resources)
{
    TStringList lines;
    {
        // The file is closed at the end of this block, before the lines are parsed.
        const OpenedFile file(&context.songFiles, "Anime.txt");
        if (file.get() == nullptr)
            return false;
        lines.LoadFromStream(*file.get());
    }
    return ReadLines(lines, context, resources);
}

std::int32_t StageScript::SectionEnd(int n) const
{
    // A section ends where the next one starts, and the last ends at end_.
    return n == ssAfter ? end_ : starts_[static_cast<std::size_t>(n + 1)];
}

void StageScript::SetSection(int n)
{
    pointer_ = -1;
    // An empty section leaves the pointer at -1, so DoAnimeEntry then does nothing.
    if (InRange(n, 4) && starts_[static_cast<std::size_t>(n)] < SectionEnd(n))
        pointer_ = starts_[static_cast<std::size_t>(n)];
}

std::int32_t StageScript::EntryTime() const
{
    // The time is the second word of the entry under the pointer, or 0 when there is no entry.
    return pointer_ < 0 ? 0 : pool_[static_cast<std::size_t>(pointer_) + 1];
}

std::span<const std::int32_t> StageScript::EntryAt(std::int32_t index) const
{
    // The span runs from the size word over the whole entry; an index outside the written part
    // gives an empty span.
    if (index < 0 || index >= end_)
        return {};
    const auto at = static_cast<std::size_t>(index);
    return std::span<const std::int32_t>(pool_).subspan(at, static_cast<std::size_t>(pool_[at]));
}

void StageScript::DoAnimeEntry(int n, const StageConditions& conditions, StageActions& actions)
{
    if (pointer_ < 0)
        return;
    // A section number out of range, or a pointer already at or past the end of section n, stops
    // the walk.
    if (!InRange(n, 4) || pointer_ >= SectionEnd(n)) {
        pointer_ = -1;
        return;
    }
    const std::span<const std::int32_t> entry = EntryAt(pointer_);
    const std::int32_t kind = entry[2];
    if (kind == sekEnd) {
        pointer_ = -1;
        return;
    }
    // Outside the performing phase, stage and character entries always run; while performing, each
    // runs only when its anime setting is on. Effects play in every phase.
    const bool stage = conditions.stageAnime || !conditions.performing;
    const bool chara = conditions.charaAnime || !conditions.performing;
    switch (kind) {
    case sekBackground:
        if (stage && InRange(entry[3], BackgroundSlots))
            actions.ChangeBackground(entry[3], entry[4]);
        break;
    case sekAnimation:
        if (stage && InRange(entry[3], AnimationSlots))
            actions.StartAnimation(entry[3], entry[4]);
        break;
    case sekCharacter:
    case sekSecondPicture:
        if (chara && InRange(entry[3], StageCharacters) && InRange(entry[4], CharacterEntries)) {
            if (kind == sekCharacter)
                actions.SetCharacterPicture(entry[3], entry[4]);
            else
                actions.SetCharacterSecondPicture(entry[3], entry[4]);
        }
        break;
    case sekPosition:
        // The move time is 0 when character animation is off, and a negative one becomes 0.
        if (chara && InRange(entry[3], StageCharacters))
            actions.PlaceCharacter(entry[3], entry[4], entry[5], conditions.charaAnime ? std::max(entry[6], 0) : 0);
        break;
    case sekEffect:
        if (InRange(entry[3], EffectSlots))
            actions.PlayEffect(entry[3]);
        break;
    default:
        break;
    }
    // The size word moves the pointer to the next entry, and reaching the section end stops the
    // walk.
    pointer_ += entry[0];
    if (pointer_ >= SectionEnd(n))
        pointer_ = -1;
}
