/*
 * Splits a request into a group (thousands) and a picture, then derives the seen bit. For pictures
 * below 500, the stage mode picks a definition suffix, weather and tone; the code tries the
 * definition first, then the "a" definition, then a plain picture. Pictures 500 to 899 go straight
 * to the plain-picture search, and pictures from 900 up return without looking for any file.
 * Whether a file exists is decided entirely by the caller's callback.
 */
#include "scenario/stage/BackgroundChoice.h"

#include "platform/classes/Format.h"

namespace {

constexpr int kGroupBlack = 997;
constexpr int kFirstPlainOnly = 500;
constexpr int kFirstUnlisted = 900;
// Pictures 500..799 mark seen bits 0..299.
constexpr int kLastSeen = 799;
constexpr int kDefinitionPageWait = 4;

struct TModeLook {
    int weather;
    int suffix;
    int tone;
};

// Weather, definition suffix and tone of a picture below 500 by stage mode and group.
TModeLook LookOf(int mode, int group)
{
    // Group 4 sets both a and b, so in mode 2 it gets weather 6, because b is tested before c.
    const bool a = group == 1 || group == 4 || group == 5;
    const bool b = group == 2 || group == 4;
    const bool c = group == 3 || group == 5;
    switch (mode) {
    case 2: return {b ? 6 : c ? 7 : 5, 1, kToneNone};
    case 3: return {a ? 0 : 2, 0, kToneNone};
    case 4: return {3, 0, kToneSepia};
    case 5: return {4, 0, kToneNegative};
    default: return {0, 0, kToneNone};
    }
}

} // namespace

bool FindPictureFile(int picture, int suffix, const std::function<bool(const AnsiString&)>& exists, AnsiString& name)
{
    if (suffix != kPlainPicture) {
        // Suffix 0 gives 'a' and any other non-plain suffix gives 'b': picture 12 with suffix 1
        // looks for "an012b.ini".
        name = Format("an%03d%c.ini", picture, suffix == 0 ? 'a' : 'b');
        return exists(name);
    }
    for (const char* ext : {".bmp", ".jpg", ".png", ".lzh"}) {
        name = Format("bg%03d", picture) + ext;
        if (exists(name))
            return true;
    }
    return false;
}

TBackgroundChoice ChooseBackground(int request, int stageMode, const std::function<bool(const AnsiString&)>& exists)
{
    int group = request / 1000;
    TBackgroundChoice choice;
    choice.picture = request % 1000;
    // Group 997 blanks the picture whatever its low digits are: 997123 becomes picture 999 in
    // group 0.
    if (group == kGroupBlack) {
        choice.picture = kBlackPicture;
        group = 0;
    }
    choice.streaksNeedAlpha = group == 1 || group == 4 || group == 5;
    const int p = choice.picture;
    if (p >= kFirstPlainOnly && p <= kLastSeen)
        choice.seenBit = p - kFirstPlainOnly;
    if (p >= kFirstUnlisted)
        return choice;
    AnsiString name;
    if (p < kFirstPlainOnly) {
        const TModeLook look = LookOf(stageMode, group);
        choice.weather = look.weather;
        choice.tone = look.tone;
        int suffix = look.suffix;
        bool found = FindPictureFile(p, suffix, exists, name);
        // When the "b" definition that mode 2 asks for is missing, the "a" definition is tried
        // before falling back to a plain picture.
        if (!found && suffix == 1) {
            suffix = 0;
            found = FindPictureFile(p, suffix, exists, name);
        }
        // Weather and tone were already set above, so they stay in effect when the search falls
        // back to a plain picture.
        if (found) {
            choice.suffix = suffix;
            choice.file = "Dammy.jpg";
            choice.pageWait = kDefinitionPageWait;
            return choice;
        }
    }
    if (FindPictureFile(p, kPlainPicture, exists, name))
        choice.file = name;
    else
        choice.missing = Format("bg%03d", p) + " (.bmp, .jpg, .png or .lzh)";
    return choice;
}
