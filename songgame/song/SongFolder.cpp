/*
 * Turns a song's code into the locations of its files, opens a location as a pack or a folder
 * through TFileMan, and reads and checks its SONG.ID. A location is a path without extension:
 * OpenSongLocation tries it with ".pak" first, then as a directory. ReadSongId chains choosing the
 * location, opening it, reading the lines and CheckSongIdentity, and any break in the chain gives
 * false. ReadSongVersion instead reads the version from a manager the caller has already bound.
 */
#include "songgame/song/SongFolder.h"

#include "base/packs/TFileMan.h"
#include "platform/classes/StringList.h"
#include "platform/fs/FileSystem.h"
#include "shell/helpers/OpenedFile.h"
#include "shell/helpers/PictureLoading.h"

namespace {

constexpr int EventPackNumber = 2;
constexpr int IdentityLines = 8;
constexpr int LowestVersion = 100;
constexpr int HighestVersion = 200;
// From this version on line 3 of the identity file is the title.
constexpr int TitleVersion = 200;

// An empty folder name gives an empty location, which OpenSongLocation refuses.
AnsiString InSongFolder(const TSongID& code, const char* place)
{
    const AnsiString folder = SongFolderName(code);
    return folder.empty() ? AnsiString() : folder + place;
}

} // namespace

AnsiString SongDataLocation(const TSongID& code, int packNumber)
{
    if (packNumber < EventPackNumber)
        return InSongFolder(code, "\\song");
    if (packNumber == EventPackNumber)
        return InSongFolder(code, "\\event");
    // Pack number 3 gives folder + "\event2", and 4 gives "\event3".
    const AnsiString event = InSongFolder(code, "\\event");
    return event.empty() ? event : event + IntToStr(packNumber - 1);
}

AnsiString SongKeyLocation(const TSongID& code) { return InSongFolder(code, "\\key"); }

AnsiString SongMusicBase(const TSongID& code) { return InSongFolder(code, "\\song"); }

bool SongLocationExists(const AnsiString& location)
{
    return FileSystem::Exists(location + ".pak") || FileSystem::IsDirectory(location);
}

// The pack wins when both exist; the folder is tried only when the pack does not open.
bool OpenSongLocation(TFileMan& files, const AnsiString& location)
{
    if (location.empty())
        return false;
    if (files.InitPack(location + ".pak"))
        return true;
    return FileSystem::IsDirectory(location) && files.InitDir(location);
}

AnsiString SongIdentityLocation(const TSongID& code, bool allowEvent)
{
    const AnsiString song = SongDataLocation(code, 0);
    if (song.empty() || SongLocationExists(song) || !allowEvent)
        return song;
    const AnsiString event = SongDataLocation(code, EventPackNumber);
    // When neither exists, the \song location is returned, so a later report names that one.
    return SongLocationExists(event) ? event : song;
}

bool ReadSongIdLines(TFileMan& files, TStringList& lines)
{
    const OpenedFile file(&files, "SONG.ID");
    if (file.get() == nullptr)
        return false;
    lines.LoadFromStream(*file.get());
    return true;
}

bool ReadSongId(const TSongID& code, bool allowEvent, int* version, AnsiString* title)
{
    if (code.IsEmpty())
        return false;
    TFileMan files(nullptr);
    TStringList lines;
    return OpenSongLocation(files, SongIdentityLocation(code, allowEvent)) && ReadSongIdLines(files, lines) &&
           CheckSongIdentity(lines, code, version, title);
}

bool CheckSongIdentity(const TStringList& lines, const TSongID& code, int* version, AnsiString* title)
{
    if (lines.Count() < IdentityLines)
        return false;
    const int found = ParseVersionNumber(lines[0]);
    if (found < LowestVersion || found > HighestVersion)
        return false;
    if (lines[1].size() < 4 || lines[1].compare(0, 4, UpperCase(SongIdCode(code))) != 0)
        return false;
    if (version != nullptr)
        *version = found;
    if (title != nullptr)
        *title = found >= TitleVersion ? lines[2] : AnsiString();
    return true;
}

bool LoadSongName(TXeRGBPanel* panel, const AnsiString& pictureName, const TSongID& code)
{
    if (panel == nullptr || !ReadSongId(code, false))
        return false;
    TFileMan files(nullptr);
    if (!OpenSongLocation(files, SongDataLocation(code, 0)))
        return false;
    // The panel's old picture is freed only once the location has opened.
    FreePanelImage(panel);
    return LoadPanelImage(panel, pictureName, &files);
}

bool ReadSongVersion(TFileMan& songFiles, int& version)
{
    TStringList lines;
    if (!ReadSongIdLines(songFiles, lines))
        return false;
    // The first line's number is taken unchecked, so a value outside 100..200 passes through.
    version = lines.Count() > 0 ? ParseVersionNumber(lines[0]) : LowestVersion;
    return true;
}
