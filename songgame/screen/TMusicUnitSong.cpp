// The song screen's song: loading it (locations, key sounds, title, chart, stage script, music,
// [Init] entries), its sounds, starting and stopping, and freeing it.
#include "songgame/screen/TMusicUnit.h"

#include "songgame/screen/MusicRun.h"
#include "songgame/song/SongFolder.h"

#include "base/memory/TMemMan.h"
#include "base/packs/TFileMan.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "platform/classes/Exception.h"
#include "platform/classes/Format.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/fs/FileSystem.h"
#include "shell/GameGlobals.h"
#include "shell/helpers/MissingFiles.h"
#include "shell/helpers/PictureLoading.h"
#include "shell/helpers/VolumeCurve.h"

#include <algorithm>

namespace {

// Where ShowTitle puts the title panel and how wide it makes it, on every song load.
constexpr int TitleX = 82;
constexpr int TitleWidth = 480;
// From this identity version on the music may be Ogg Vorbis.
constexpr int OggMusicVersion = 200;
constexpr int PhaseIdle = 0;
constexpr int PhaseOpening = 1;

// OpenMusic tries these in array order and keeps the first that exists and suits the version. A
// version 100 song skips its .ogg and falls to .adp, then .wav.
struct MusicFile {
    const char* ext;
    SongSoundKind kind;
    bool needsOggVersion;
};
constexpr MusicFile MusicFiles[] = {
    {".ogg", SongSoundKind::Ogg, true},
    {".adp", SongSoundKind::Adpcm, false},
    {".wav", SongSoundKind::Wave, false},
};

constexpr const char* ChartFileName = "Song.txt";
constexpr const char* StageScriptFileName = "Anime.txt";

// Names a text file of the song that did not read: missing, or there with lines the game cannot read.
void ReportSongText(const TFileMan& files, const char* kind, const char* name)
{
    // A file that is there but did not read is reported as damaged; an absent one is reported as
    // unopened.
    if (files.FileIsExist(name))
        ReportDamagedFile(kind, name, &files, "it holds lines the game cannot read");
    else
        ReportUnopenedFile(kind, name, &files);
}

// Binds `files` to the song's pack or folder at `location`, which holds the song's `what`; when
// neither opens, says why, once: the pack with its fault, or that neither is there.
bool OpenSongFiles(TFileMan& files, const AnsiString& location, const char* what)
{
    if (OpenSongLocation(files, location))
        return true;
    // An empty location fails with no report here.
    if (location.empty())
        return false;
    AnsiString shown = location;
    // Only the shown copy gets forward slashes, so "a\b" reads "a/b"; the location passed on is
    // left as it was.
    std::replace(shown.begin(), shown.end(), '\\', '/');
    // Empty pack fault text means neither the pack nor the folder was found; otherwise the pack's
    // own fault is what is shown.
    const std::string pack = PackFaultText(&files);
    const std::string text =
        pack.empty() ? Format("the song's %s are missing: there is neither \"%s.pak\" nor the folder \"%s\"", what,
                              shown.c_str(), shown.c_str())
                     : Format("the song's %s cannot be read: %s", what, pack.c_str());
    ReportFileFault(text, text);
    return false;
}

} // namespace

bool TMusicUnit::CheckIdentity() const
{
    TFileMan files(nullptr);
    if (!OpenSongFiles(files, SongIdentityLocation(FSongID, true), "files"))
        return false;
    TStringList lines;
    if (!ReadSongIdLines(files, lines)) {
        ReportUnopenedFile("identity file", "SONG.ID", &files);
        return false;
    }
    if (!CheckSongIdentity(lines, FSongID)) {
        ReportDamagedFile("identity file", "SONG.ID", &files,
                          Format("it is not the identity of the song \"%s\"", SongIdCode(FSongID).c_str()));
        return false;
    }
    return true;
}

// The version is read first because the chart options and OpenMusic use it. The key sounds come
// before the chart because ChartOptions takes their names. A failure of either ends the load at
// once.
bool TMusicUnit::LoadSong()
{
    if (FSongFiles == nullptr || FKeyFiles == nullptr ||
        !OpenSongFiles(*FSongFiles, SongDataLocation(FSongID, FPackNumber), "files"))
        return false;
    FSongVersion = 100;
    if (!ReadSongVersion(*FSongFiles, FSongVersion) || !LoadKeySounds())
        return false;
    // From here a failure is noted and the remaining steps still run.
    ShowTitle();
    bool ok = ReadChart();
    // Each later step sits on the left of && so an earlier failure never skips it.
    ok = ReadAnime() && ok;
    // The last song's play state, background and stage display are cleared before the new music
    // opens. The panel is marked modified even when it has no image to clear.
    ResetPlayState();
    FBackground.Free();
    FStageState.Reset();
    TXeRGBPanel* background = Panel("BGPanel");
    if (background->Image() != nullptr)
        background->Image()->Cls();
    background->SetModify();
    ok = OpenMusic() && ok;
    SetSection(ssInit);
    // [Init] entries all carry time 0, and each call runs one and moves on, leaving the pointer -1
    // after the last. Every entry takes at least three words, so the pointer always ends the walk
    // before the guard does.
    for (int guard = 0; FScript.Pointer() >= 0 && guard < StagePoolWords; ++guard)
        DoAnimeEntry(ssInit);
    return ok;
}

bool TMusicUnit::LoadKeySounds()
{
    if (!OpenSongFiles(*FKeyFiles, SongKeyLocation(FSongID), "key sounds"))
        return false;
    FKeys.List(*FKeyFiles);
    return FKeys.Load(*FKeyFiles, FDevices.sounds, FMemorySave != 0, FKeyVolume);
}

void TMusicUnit::ShowTitle()
{
    TXeRGBPanel* title = Panel("TitleP");
    title->SetOffsetX(TitleX);
    title->SetSizeX(TitleWidth);
    if (title->Image() != nullptr)
        DrawImageFile(title->Image(), title->Alpha(), "curtain.png", FSongFiles, 0, 0);
    title->SetModify();
    title->SetVisible(true);
}

// The loop stops once FMusicFile is set, so at most one candidate is opened. If no sound stream is
// made from it, or opening it throws, the result is false and no other candidate is tried.
bool TMusicUnit::OpenMusic()
{
    const AnsiString base = SongMusicBase(FSongID);
    for (const MusicFile& file : MusicFiles) {
        if (FMusicFile != nullptr)
            break;
        if ((file.needsOggVersion && FSongVersion < OggMusicVersion) || !FileSystem::IsFile(base + file.ext))
            continue;
        try {
            auto stream = std::make_unique<TFileStream>(base + file.ext, fmOpenRead | fmShareDenyWrite);
            // Registered with MemMan before the unique_ptr lets go of it; FreeSong gives it back
            // through MemMan->Delete.
            MemMan->AddPtr(stream.get());
            FMusicFile = stream.release();
        } catch (const Exception&) {
            return false;
        }
        FMusic = FDevices.sounds != nullptr ? FDevices.sounds->CreateStream(file.kind, FMusicFile) : nullptr;
        if (FMusic)
            FMusic->SetVolume(VolumeToAttenuation(FMusicVolume));
    }
    return FMusic != nullptr;
}

void TMusicUnit::FreeSong()
{
    // Stage resources are freed while the song files are still bound, since Free takes them. The
    // music is stopped and its stream dropped before the file under it is deleted.
    FBackground.Free();
    FKeys.Free(FKeyFiles);
    if (FSongFiles != nullptr)
        FStage.Free(*FSongFiles);
    if (FKeyFiles != nullptr)
        FKeyFiles->Finish();
    if (FSongFiles != nullptr)
        FSongFiles->Finish();
    if (FMusic)
        FMusic->Stop();
    FMusic.reset();
    if (FMusicFile != nullptr && MemMan != nullptr)
        MemMan->Delete(FMusicFile);
}

void TMusicUnit::PlayKeySound(int index) { FKeys.Play(index); }

bool TMusicUnit::ReadChart()
{
    if (FSongFiles == nullptr)
        return false;
    const ChartOptions options{FKeys.Names(), FRankMode, FAutoMode, FSongVersion};
    if (::ReadChart(*FSongFiles, options, FChart))
        return true;
    ReportSongText(*FSongFiles, "chart", ChartFileName);
    return false;
}

bool TMusicUnit::ReadAnime()
{
    if (FSongFiles == nullptr)
        return false;
    const FileFaultWatch faults;
    StageLoadContext context{*FSongFiles, FDevices.sounds, FKeyVolume};
    if (FScript.Read(context, FStage))
        return true;
    // A picture or sound the script names was named already: the script itself may be sound.
    if (faults.Last().empty())
        ReportSongText(*FSongFiles, "stage script", StageScriptFileName);
    return false;
}

void TMusicUnit::SetSection(int n) { FScript.SetSection(n); }

void TMusicUnit::DoAnimeEntry(int n)
{
    // Outside performing, the script runs stage and character entries whatever these two settings
    // are.
    const StageConditions conditions{FStageAnime == 1, FCharaAnime == 1, FPhase == 3};
    FScript.DoAnimeEntry(n, conditions, *this);
}

void TMusicUnit::Start()
{
    // Each Start replaces any earlier run, and FPhase is already the opening phase when the run
    // starts.
    FRun = std::make_unique<MusicRun>(*this, FPlay);
    FPhase = PhaseOpening;
    FRun->Start();
}

void TMusicUnit::Step(int elapsed)
{
    if (FRun)
        FRun->Step(elapsed);
}

void TMusicUnit::Stop()
{
    // The mute callback runs only when music was playing and a callback is set; the phase goes
    // idle either way.
    if (FMusic && FMusic->IsPlay()) {
        FMusic->Stop();
        if (FDevices.playMute)
            FDevices.playMute();
    }
    FPhase = PhaseIdle;
}

// ---- stage entries: the stage display does them ----

void TMusicUnit::ChangeBackground(int slot, int fade) { FBackground.ShowPicture(slot, fade, FStageAnime == 1); }

void TMusicUnit::StartAnimation(int slot, int fade) { FBackground.ShowAnimation(slot, fade, FStageAnime == 1); }

void TMusicUnit::SetCharacterPicture(int character, int entry) { FCharacters.SetPicture(character, entry); }

void TMusicUnit::SetCharacterSecondPicture(int character, int entry) { FCharacters.SetOverlay(character, entry); }

void TMusicUnit::PlaceCharacter(int character, int x, int y, int moveTime)
{
    FCharacters.SetPosition(character, x, y, moveTime, FCharaAnime == 1);
}

void TMusicUnit::PlayEffect(int slot)
{
    // The script checks the slot range before calling, and a slot holding no sound plays nothing.
    if (SongSound* effect = FStage.effects[static_cast<std::size_t>(slot)].get())
        effect->Play(false);
}
