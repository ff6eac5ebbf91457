/*
 * Tests TMusicUnit, the song screen, through songtest::MusicScreen, which supplies a file tree, a
 * logging sound device, scripted input and a registry of globals. Setup loads the game's
 * song-screen pictures, the song's identity, chart, stage script, key sounds and music. The tests
 * check what setup makes, that a failed setup gives everything back, and that the failure names
 * the faulting file. Start and Step then move the screen through its phases: 1 and 2 before the
 * performance, 3 the performance, 4, 6 the continue prompt, 5 the closing curtain and 0 at the
 * end. The clock comes from devices.musicMs or the music stream's position. Setup must come before
 * Start, and Stop and Release come last.
 */
#include "songgame/screen/TMusicUnit.h"
#include "songgame/screen/MusicRun.h"

#include "songgame/sound/DSoundSongDevice.h"

#include "songgame/MusicScreen.h"

#include "shell/ShellTestSupport.h"

#include "base/packs/TFileMan.h"
#include "platform/audio/headless/ManualAudio.h"
#include "platform/classes/WinControl.h"
#include "sound/TDSound.h"
#include "support/ScopedState.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "platform/fs/FileSystem.h"
#include "platform/input/headless/ScriptedSongInput.h"
#include "shell/helpers/MissingFiles.h"
#include "shell/helpers/VolumeCurve.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using songtest::MusicScreen;
using songtest::SongData;

TEST(TMusicUnit, DefaultsAndSetters)
{
    MusicScreen s;
    auto unit = s.Unit();
    EXPECT_EQ(unit->IsSetup(), 0);
    EXPECT_EQ(unit->TimingMode(), 1);
    EXPECT_EQ(unit->MusicVolume(), 100);
    EXPECT_EQ(unit->WordMode(), 1);
    EXPECT_EQ(unit->CharaAnime(), 1);
    EXPECT_EQ(unit->StageAnime(), 1);
    EXPECT_EQ(unit->MemorySave(), 0);
    unit->SetVolume(30, 40);
    unit->SetRankMode(1);
    unit->SetTimingMode(0);
    ASSERT_TRUE(s.SetupOnce(*unit));
    EXPECT_EQ(unit->IsSetup(), 1);
    // Once set up, none of these setters changes anything. The values read back are those set
    // before SetupOnce (30, 40, rank 1, timing 0) or the defaults.
    unit->SetVolume(1, 2);
    unit->SetRankMode(2);
    unit->SetAutoMode(1);
    unit->SetWordMode(0);
    unit->SetCharaAnime(0);
    unit->SetStageAnime(0);
    unit->SetMemorySave(1);
    unit->SetTimingMode(1);
    EXPECT_EQ(unit->MusicVolume(), 30);
    EXPECT_EQ(unit->KeyVolume(), 40);
    EXPECT_EQ(unit->RankMode(), 1);
    EXPECT_EQ(unit->AutoMode(), 0);
    EXPECT_EQ(unit->WordMode(), 1);
    EXPECT_EQ(unit->CharaAnime(), 1);
    EXPECT_EQ(unit->StageAnime(), 1);
    EXPECT_EQ(unit->MemorySave(), 0);
    EXPECT_EQ(unit->TimingMode(), 0);
    // Of the setters tried here, only SetEventPack is taken after setup.
    unit->SetEventPack(3);
    EXPECT_EQ(unit->PackNumber(), 3) << "the pack number is always taken";
}

TEST(TMusicUnit, SetupLoadsTheScreenAndTheSong)
{
    MusicScreen s;
    auto unit = s.Unit();
    unit->SetVolume(60, 80);
    // The registry count is taken before setup, so Release can be checked to return exactly to it.
    const std::size_t before = s.globals.Listed();
    ASSERT_TRUE(s.SetupOnce(*unit));
    EXPECT_EQ(unit->SongVersion(), 150);
    TXeRGBPanel* curtain = unit->Panel("Curtain00");
    EXPECT_NE(curtain->Image(), nullptr);
    // Every curtain strip shares one image and differs only by offset; Curtain18 sits 288 pixels
    // down.
    EXPECT_EQ(unit->Panel("Curtain18")->Image(), curtain->Image());
    EXPECT_EQ(unit->Panel("Curtain18")->OffsetY(), 288);
    EXPECT_EQ(unit->Panel("PopBig04")->Image(), unit->Panel("PopBig00")->Image());
    EXPECT_EQ(unit->Panel("Score08")->Image(), unit->Panel("Score00")->Image());
    EXPECT_TRUE(unit->Panel("TitleP")->Visible());
    EXPECT_EQ(unit->Panel("TitleP")->Image()->Width(), 480);
    EXPECT_FALSE(unit->Panel("CaptionPanel")->Visible());
    EXPECT_NE(unit->NotePicture().bits, nullptr);
    EXPECT_NE(unit->ClefPicture().alpha, nullptr);
    EXPECT_EQ(unit->Panel("WordP")->OffsetY(), 258);
    EXPECT_NE(unit->LyricFont(), nullptr);
    EXPECT_EQ(unit->Keys().Count(), 2);
    EXPECT_EQ(unit->Chart().count, 2);
    // The expected sound index follows the order in which Keys() lists the names (0 if CLAP.WAV is
    // first, else 1), so the test does not depend on that order.
    EXPECT_EQ(unit->Chart().notes[0].sound, 0 + (unit->Keys().Names()[0] == "CLAP.WAV" ? 0 : 1));
    ASSERT_NE(s.Music(), nullptr);
    EXPECT_EQ(s.Music()->kind, SongSoundKind::Wave);
    // The music volume of 60, set before setup, reaches the music as one attenuation value.
    EXPECT_EQ(s.Music()->volumes, std::vector<std::int32_t>{VolumeToAttenuation(60)});
    EXPECT_EQ(unit->StageNow().characters[0].x, 10) << "[Init] entries ran";
    EXPECT_EQ(unit->StageNow().characters[0].active, 1);
    EXPECT_TRUE(s.input.KeyboardAcquired());
    EXPECT_GT(s.globals.Listed(), before);

    unit->Release();
    EXPECT_EQ(unit->IsSetup(), 0);
    EXPECT_EQ(s.globals.Listed(), before) << "everything made is given back";
    EXPECT_FALSE(s.input.KeyboardAcquired());
    for (const auto& log : s.device.made)
        EXPECT_TRUE(log->deleted);
}

TEST(TMusicUnit, SetupFailuresLeaveTheRegistryAsBefore)
{
    struct Case {
        const char* what;
        const char* remove; // a file removed, or null
        const char* damage; // a file made undecodable, or null
        int autoMode;
        bool noInput;
    };
    // Each case removes or damages one file, or takes away the input service. The two caption
    // cases set auto mode 1 or 2, since only those modes load their caption.
    const Case cases[] = {
        {"curtain", "Game_Pak\\SongCurtain.png", nullptr, 0, false},
        {"sheet", "Game_Pak\\SongSheet.bmp", nullptr, 0, false},
        {"notes", "Game_Pak\\SongNote.png", nullptr, 0, false},
        {"alphabet", "Game_Pak\\SongAlphabet.png", nullptr, 0, false},
        {"score frame", "Game_Pak\\SongScoreFrame.bmp", nullptr, 0, false},
        {"large pop-ups", "Game_Pak\\SongPopLarge.bmp", nullptr, 0, false},
        {"small pop-ups", "Game_Pak\\SongPopSmall.bmp", nullptr, 0, false},
        {"score digits", "Game_Pak\\SongScore.bmp", nullptr, 0, false},
        {"hit lamp", "Game_Pak\\SongHitLamp.bmp", nullptr, 0, false},
        {"clef", "Game_Pak\\SongGclef.png", nullptr, 0, false},
        {"a frame that does not decode", nullptr, "Game_Pak\\SongFrameTop.png", 0, false},
        {"auto caption", "Game_Pak\\SongCapAuto.png", nullptr, 1, false},
        {"demonstration caption", "Game_Pak\\SongCapDemo.png", nullptr, 2, false},
        {"no input service", nullptr, nullptr, 0, true},
        {"no key folder", "Song\\TV01\\key", nullptr, 0, false},
        {"a key sound that does not decode", nullptr, "Song\\TV01\\key\\drum.wav", 0, false},
        {"no SONG.ID", "Song\\TV01\\song\\SONG.ID", nullptr, 0, false},
        {"a broken chart", nullptr, "Song\\TV01\\song\\Song.txt", 0, false},
        {"a broken stage script", nullptr, "Song\\TV01\\song\\Anime.txt", 0, false},
        {"no music", "Song\\TV01\\song.wav", nullptr, 0, false},
        {"music that does not decode", nullptr, "Song\\TV01\\song.wav", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MusicScreen s;
        if (c.remove != nullptr) {
            // remove_all also takes the key folder, and NoteChanged reports the change to
            // FileSystem, as every edit of the tree in these tests does.
            std::filesystem::remove_all(s.tree.Native(c.remove));
            FileSystem::NoteChanged(s.tree.Native(c.remove));
        }
        if (c.damage != nullptr)
            s.tree.WriteText(c.damage, "bad data");
        auto unit = s.Unit();
        if (c.noInput) {
            // A copy of the devices with only the input cleared, so this failure comes from the
            // missing input alone.
            SongDevices none = s.devices;
            none.input = nullptr;
            unit->SetDevices(none);
        }
        unit->SetAutoMode(static_cast<std::uint8_t>(c.autoMode));
        // Counted after SetAutoMode, so only what setup itself registers can change the count.
        const std::size_t before = s.globals.Listed();
        EXPECT_FALSE(s.SetupOnce(*unit));
        EXPECT_EQ(unit->IsSetup(), 0);
        EXPECT_EQ(s.globals.Listed(), before);
        EXPECT_FALSE(s.input.KeyboardAcquired());
        for (const auto& log : s.device.made)
            EXPECT_TRUE(log->deleted);
    }
}

// A set-up that fails on one of the song's files or the game's song-screen pictures names that
// file with its pack or folder, so that the refusal can tell the player which one it was.
TEST(TMusicUnit, ASetupThatFailsOnAFileNamesIt)
{
    struct Case {
        const char* what;
        const char* file; // written with `text`
        const char* text;
        const char* start; // of the fault, which ends with `end`
        const char* end;
    };
    // Each script keeps every section but has one [Load] entry naming a file the song folder
    // lacks: a picture for CHAR00 and a character definition for ECHAR00.
    const char* const noPicture = "[Load]\nCHAR00,0,nochar.png\n[Init]\n[Before]\n[Perform]\n[After]\n";
    const char* const noDefinition = "[Load]\nECHAR00,0,nochar.txt\n[Init]\n[Before]\n[Perform]\n[After]\n";
    // Each fault is checked by its start and end only. The middle holds the native root of the
    // test tree, which differs from run to run.
    const Case cases[] = {
        {"a broken chart", "Song\\TV01\\song\\Song.txt", "bad data", "the chart \"Song.txt\" in \"",
         "Song/TV01/song\" is damaged (it holds lines the game cannot read)"},
        {"a broken stage script", "Song\\TV01\\song\\Anime.txt", "bad data", "the stage script \"Anime.txt\" in \"",
         "Song/TV01/song\" is damaged (it holds lines the game cannot read)"},
        {"a character picture missing", "Song\\TV01\\song\\Anime.txt", noPicture,
         "the picture \"nochar.png\" is missing from \"", "Song/TV01/song\""},
        {"a character definition missing", "Song\\TV01\\song\\Anime.txt", noDefinition,
         "the character definition \"nochar.txt\" is missing from \"", "Song/TV01/song\""},
        {"a song-screen picture that does not decode", "Game_Pak\\SongNote.png", "PNG? no",
         "the picture \"SongNote.png\" in \"", "Game_Pak\" is damaged (not a PNG picture it can read)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MusicScreen s;
        s.tree.WriteText(c.file, c.text);
        auto unit = s.Unit();
        // Holds the last file fault reported while it exists, so setup's refusal can be read back.
        const FileFaultWatch watch;
        EXPECT_FALSE(s.SetupOnce(*unit));
        const std::string& fault = watch.Last();
        EXPECT_TRUE(fault.starts_with(c.start) && fault.ends_with(c.end)) << fault;
    }
}

// The song's data pack that is there and does not open stops the set-up at its identity check,
// named as that pack with its fault, whatever is wrong with it; a real folder beside it is read.
// Without pack and folder, or with an identity of another song, the fault says so.
TEST(TMusicUnit, ASongPackThatDoesNotOpenIsNamedWithItsFault)
{
    namespace fs = std::filesystem;
    // The pack takes the song folder's name plus ".pak"; PackFolder replaces the folder with this
    // pack.
    const std::string pack = std::string(SongData) + ".pak";
    const auto resize = [](const fs::path& file, std::uintmax_t size) {
        fs::resize_file(file, size);
        FileSystem::NoteChanged(file);
    };
    struct Case {
        const char* what;
        std::function<void(MusicScreen&)> damage;
        std::string fault; // "" when the song sets up
    };
    // A pack cut short, emptied or filled with other bytes is damaged for its own reason, which is
    // matched only up to the parenthesis. A folder renamed to the pack's name gives the system's
    // read error. A folder named like the pack, with the real song folder still beside it, lets
    // setup succeed.
    const Case cases[] = {
        {"cut in half",
         [&](MusicScreen& s) {
             s.tree.PackFolder(SongData);
             resize(s.tree.Native(pack), fs::file_size(s.tree.Native(pack)) / 2);
         },
         "the song's files cannot be read: the pack \"Song/TV01/song.pak\" is damaged ("},
        {"emptied", [&](MusicScreen& s) {
             s.tree.PackFolder(SongData);
             resize(s.tree.Native(pack), 0);
         },
         "the song's files cannot be read: the pack \"Song/TV01/song.pak\" is damaged ("},
        {"other bytes",
         [&](MusicScreen& s) {
             fs::remove_all(s.tree.Native(SongData));
             s.tree.WriteText(pack, std::string(300, '\x5A'));
         },
         "the song's files cannot be read: the pack \"Song/TV01/song.pak\" is damaged ("},
        {"a folder", [&](MusicScreen& s) { fs::rename(s.tree.Native(SongData), s.tree.Native(pack)); },
         "the song's files cannot be read: the pack \"Song/TV01/song.pak\" cannot be read (Is a directory)"},
        {"a folder beside the song's folder", [&](MusicScreen& s) { s.tree.WriteText(pack + "\\x", "x"); }, ""},
        {"neither pack nor folder", [&](MusicScreen& s) { fs::remove_all(s.tree.Native(SongData)); },
         "the song's files are missing: there is neither \"Song/TV01/song.pak\" nor the folder \"Song/TV01/song\""},
        {"another song's identity", [&](MusicScreen& s) { s.tree.WriteIdentity(SongData, "VER2.00", "TV02"); },
         "the identity file \"SONG.ID\" in \"Song/TV01/song\" is damaged (it is not the identity of the song \"TV01\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MusicScreen s;
        c.damage(s);
        FileSystem::NoteChanged(s.tree.Native(SongData));
        auto unit = s.Unit();
        const FileFaultWatch watch;
        EXPECT_EQ(s.SetupOnce(*unit), c.fault.empty());
        // An empty expected fault is a prefix of any text, so for the case that sets up, only the
        // success is checked.
        EXPECT_TRUE(watch.Last().starts_with(c.fault)) << watch.Last();
    }
}

TEST(TMusicUnit, IdentityFailureBeforeAnyAllocation)
{
    MusicScreen s;
    auto unit = s.Unit();
    const std::size_t before = s.globals.Listed();
    // Setup with another song's identity fails before any global is registered, any sound is made
    // or the keyboard is acquired.
    EXPECT_FALSE(unit->Setup(&s.gameFiles, TSongID::FromText("TV02")));
    EXPECT_EQ(s.globals.Listed(), before);
    EXPECT_TRUE(s.device.made.empty());
    EXPECT_FALSE(s.input.KeyboardAcquired());
}

TEST(TMusicUnit, FailureAfterTheTitleStillOpensTheMusic)
{
    MusicScreen s;
    // A time of "x" breaks the chart. The title, keys, stage and music are already loaded at that
    // point, which the following checks rely on.
    s.tree.WriteText(std::string(SongData) + "\\Song.txt", "x,1,CLAP,a\r\n");
    auto unit = s.Unit();
    EXPECT_FALSE(s.SetupOnce(*unit));
    ASSERT_NE(s.Music(), nullptr) << "the music was opened after the chart failed";
    // Sounds are made in the order of the message, so made[2] is the stage effect that the [Init]
    // entries play.
    EXPECT_EQ(s.device.made.size(), 4u) << "two keys, the stage effect and the music";
    EXPECT_GE(s.device.made[2]->plays, 1) << "the [Init] entries ran";
}

TEST(TMusicUnit, MusicChoiceByVersion)
{
    struct Case {
        const char* version;
        std::vector<const char*> files;
        bool ok;
        SongSoundKind kind;
    };
    // Below VER2.00 an .ogg is not used: with only .ogg, setup fails, and with .ogg and .adp the
    // ADPCM file is taken. VER2.00 prefers .ogg, then .adp. With no music file, setup fails and no
    // music exists.
    const Case cases[] = {
        {"VER1.50", {".ogg"}, false, SongSoundKind::Ogg},
        {"VER1.50", {".ogg", ".adp"}, true, SongSoundKind::Adpcm},
        {"VER2.00", {".ogg", ".adp", ".wav"}, true, SongSoundKind::Ogg},
        {"VER2.00", {".adp", ".wav"}, true, SongSoundKind::Adpcm},
        {"VER1.99", {".wav"}, true, SongSoundKind::Wave},
        {"VER2.00", {}, false, SongSoundKind::Wave},
    };
    for (const Case& c : cases) {
        MusicScreen s;
        // The tree's own song.wav is removed so that only the case's files can be chosen.
        std::filesystem::remove(s.tree.Native("Song\\TV01\\song.wav"));
        FileSystem::NoteChanged(s.tree.Native("Song\\TV01\\song.wav"));
        s.tree.WriteIdentity(SongData, c.version, "TV01");
        std::string made;
        for (const char* ext : c.files) {
            s.tree.WriteText(std::string("Song\\TV01\\song") + ext, std::string("MUSIC") + ext);
            made += ext;
        }
        auto unit = s.Unit();
        EXPECT_EQ(s.SetupOnce(*unit), c.ok) << c.version << " " << made;
        if (c.ok) {
            ASSERT_NE(s.Music(), nullptr);
            EXPECT_EQ(s.Music()->kind, c.kind) << c.version << " " << made;
        } else {
            EXPECT_EQ(s.Music(), nullptr) << c.version << " " << made;
        }
    }
}

TEST(TMusicUnit, FramesAroundTheStage)
{
    MusicScreen s;
    s.tree.Write("Game_Pak\\SongFrameLeft.png", songtest::Png(20, 300));
    auto unit = s.Unit();
    ASSERT_TRUE(s.SetupOnce(*unit));
    EXPECT_TRUE(unit->Panel("FrameLeft")->Visible());
    // Only the left frame exists (20 × 300), so it sits at x 0 and the other frame panels stay
    // hidden.
    EXPECT_EQ(unit->Panel("FrameLeft")->OffsetX(), 0);
    for (const char* other : {"FrameBottom", "FrameRight", "FrameTop"})
        EXPECT_FALSE(unit->Panel(other)->Visible()) << other;
    // The first unit is destroyed before the second is made. The left frame file stays, so the
    // second unit has three frames and lacks the top.
    unit.reset();

    s.tree.Write("Game_Pak\\SongFrameBottom.png", songtest::Png(600, 12));
    s.tree.Write("Game_Pak\\SongFrameRight.png", songtest::Png(24, 300));
    auto framed = s.Unit();
    ASSERT_TRUE(s.SetupOnce(*framed));
    TXeRGBPanel* bottom = framed->Panel("FrameBottom");
    EXPECT_TRUE(bottom->Visible());
    // The bottom frame starts at x 20, past the 20-pixel left frame. The right frame sits at 616,
    // which is 640 minus its width of 24.
    EXPECT_EQ(bottom->OffsetX(), 20);
    EXPECT_EQ(bottom->OffsetY(), 288);
    EXPECT_EQ(framed->Panel("FrameRight")->OffsetX(), 616);
}

TEST(TMusicUnit, LyricSurfacesByWordMode)
{
    for (const int mode : {0, 1, 2}) {
        MusicScreen s;
        auto unit = s.Unit();
        unit->SetWordMode(static_cast<std::uint8_t>(mode));
        ASSERT_TRUE(s.SetupOnce(*unit)) << mode;
        // Word mode 0 makes no lyric font or panel image. Mode 1 makes a font of height −24. Mode
        // 2 makes a font of −48 plus the alpha and bits surfaces.
        EXPECT_EQ(unit->LyricFont() != nullptr, mode != 0) << mode;
        EXPECT_EQ(unit->Panel("WordP")->Image() != nullptr, mode != 0) << mode;
        EXPECT_EQ(unit->LyricAlpha() != nullptr, mode == 2) << mode;
        EXPECT_EQ(unit->LyricBits(1) != nullptr, mode == 2) << mode;
        if (mode != 0) {
            EXPECT_EQ(unit->LyricFont()->height, mode == 2 ? -48 : -24);
            EXPECT_EQ(unit->Panel("WordP")->MaskMode(), mmColorKey);
        }
    }
}

TEST(TMusicUnit, CaptionByPlayMode)
{
    MusicScreen s;
    auto unit = s.Unit();
    // Auto mode 2 shows the caption and marks the chart's notes to play themselves.
    unit->SetAutoMode(2);
    ASSERT_TRUE(s.SetupOnce(*unit));
    EXPECT_TRUE(unit->Panel("CaptionPanel")->Visible());
    EXPECT_EQ(unit->Chart().notes[0].autoPlay, 1);
}

TEST(TMusicUnit, StartAndStop)
{
    MusicScreen s;
    auto unit = s.Unit();
    ASSERT_TRUE(s.SetupOnce(*unit));
    unit->Start();
    EXPECT_EQ(unit->Phase(), 1);
    unit->Stop();
    // Stop mutes only when the music is playing: before Play, the mute count stays 0.
    EXPECT_EQ(s.mutes, 0) << "the music was not playing";
    EXPECT_EQ(unit->Phase(), 0);
    unit->Music()->Play(false);
    unit->Stop();
    EXPECT_EQ(s.mutes, 1);
    EXPECT_EQ(s.Music()->stops, 1);
    EXPECT_FALSE(unit->Music()->IsPlay());
}

TEST(TMusicUnit, MemorySaveKeySoundsThroughTheScreen)
{
    MusicScreen s;
    auto unit = s.Unit();
    unit->SetMemorySave(1);
    ASSERT_TRUE(s.SetupOnce(*unit));
    const std::size_t made = s.device.made.size();
    // With memory save, a key sound is made only when it is first played.
    unit->PlayKeySound(1);
    ASSERT_EQ(s.device.made.size(), made + 1);
    EXPECT_EQ(s.device.made.back()->plays, 1);
    // Index 5 is past the two keys, so no sound is made.
    unit->PlayKeySound(5);
    EXPECT_EQ(s.device.made.size(), made + 1);
}

TEST(TMusicUnit, SongAndKeysFromPacks)
{
    MusicScreen s;
    s.tree.PackFolder(SongData);
    s.tree.PackFolder("Song\\TV01\\key");
    ASSERT_FALSE(std::filesystem::exists(s.tree.Native(SongData)));
    auto unit = s.Unit();
    unit->SetMemorySave(1);
    ASSERT_TRUE(s.SetupOnce(*unit));
    EXPECT_EQ(unit->Keys().Count(), 2);
    EXPECT_EQ(unit->Chart().count, 2);
    EXPECT_EQ(unit->StageNow().characters[0].x, 10);
    unit->PlayKeySound(0);
    // With the key folder packed, the cached sound still begins with the file's RIFF header, so it
    // was read from the pack.
    EXPECT_EQ(s.device.made.back()->head.substr(0, 4), "RIFF") << "a cached key sound made from its packed file";
    ASSERT_NE(s.Music(), nullptr) << "the music beside the pack";
}

TEST(TMusicUnit, SetupOnTheRealSoundDevice)
{
    MusicScreen s;
    s.tree.Write("Song\\TV01\\song.wav", songtest::WaveOfRamp(44100));
    auto back = std::make_shared<audio::ManualAudio>();
    TestSupport::ScopedAudioBackEnd audioGuard(back);
    TWinControl form(nullptr);
    // The form frees the TDSound, so there is no delete here.
    auto* sound = new DirectX::TDSound(&form); // owned by the form
    sound->SetEnabled(true);
    DSoundSongDevice device(sound);
    SongDevices devices = s.devices;
    devices.sounds = &device;
    {
        auto unit = std::make_unique<TMusicUnit>(nullptr);
        unit->SetDevices(devices);
        unit->SetMemorySave(1);
        const std::size_t before = sound->BufferList().size();
        ASSERT_TRUE(s.SetupOnce(*unit));
        ASSERT_NE(unit->Music(), nullptr);
        const std::size_t made = sound->BufferList().size();
        // With memory save, setup makes only two buffers, for the stage effect and the music
        // stream; the key sound is added on its first play.
        EXPECT_EQ(made, before + 2) << "the stage effect and the music stream; no key sound before it is played";
        unit->PlayKeySound(0);
        EXPECT_EQ(sound->BufferList().size(), made + 1);
        ASSERT_TRUE(unit->Music()->Play(false));
        unit->Stop();
        EXPECT_EQ(s.mutes, 1);
        unit->Release();
        EXPECT_EQ(sound->BufferList().size(), before) << "every sound is given back";
    }
    // The unit's block closes first, so its release runs while the sound is still enabled.
    sound->SetEnabled(false);
}

TEST(TMusicUnit, RunStrikesMissesContinuesAndAborts)
{
    MusicScreen s;
    // Two notes: lane a with the lyric "Hi" at 88200, lane s at 176400. The clock runs at 88.2
    // units per ms, so they fall due at 1000 and 2000 ms.
    s.tree.WriteText(std::string(SongData) + "\\Song.txt", "88200,1,CLAP,a,Hi\r\n176400,1,DRUM,s\r\n");
    std::uint32_t ms = 0;
    std::vector<int> results;
    std::vector<std::string> systemSounds;
    s.devices.musicMs = [&ms] { return ms; };
    s.devices.setResult = [&results](int result) { results.push_back(result); };
    s.devices.playSystemSound = [&systemSounds](const char* name) { systemSounds.emplace_back(name); };
    auto unit = s.Unit();
    unit->SetTimingMode(0);
    ASSERT_TRUE(s.SetupOnce(*unit));
    input::ScriptedSongInput keys(s.input);
    unit->Start();
    // After 82 steps the screen is in phase 2 with the title hidden; one more step reaches the
    // performance and starts the music.
    for (int i = 0; i < 60 + 21 + 1; ++i)
        unit->Step(1);
    EXPECT_EQ(unit->Phase(), 2);
    EXPECT_FALSE(unit->Panel("TitleP")->Visible());
    unit->Step(1);
    ASSERT_EQ(unit->Phase(), 3);
    ASSERT_NE(s.Music(), nullptr);
    EXPECT_EQ(s.Music()->plays, 1);

    // 990 ms × 88.2 = 87318, which is 882 units before 88200.
    ms = 990; // 882 units before the first note: a best
    keys.Press(0x1E);
    unit->Step(1);
    EXPECT_EQ(unit->GetGauge(), 21);
    EXPECT_EQ(unit->GetScore(), 35);
    // A score of 35 shows the 5 on Score00 and the 3 on Score01, with Score02 hidden.
    EXPECT_TRUE(unit->Panel("Score01")->Visible());
    EXPECT_FALSE(unit->Panel("Score02")->Visible());
    EXPECT_EQ(unit->Panel("Score00")->BlockIndex(), 5);
    for (const std::uint32_t later : {2000u, 3000u, 4000u}) { // the second note goes by
        ms = later;
        unit->Step(1);
    }
    // The unstruck second note is a miss, so the gauge falls from 21 back to 20.
    EXPECT_EQ(unit->GetGauge(), 20);
    EXPECT_EQ(unit->Panel("PopBig01")->BlockIndex(), 6);
    EXPECT_EQ(unit->Panel("PopBig02")->BlockIndex(), 2);

    s.Music()->ended = true;
    unit->Step(1);
    EXPECT_EQ(unit->Phase(), 4);
    unit->Step(1);
    EXPECT_EQ(unit->Phase(), 6); // gauge 20: the continue prompt
    EXPECT_EQ(systemSounds, (std::vector<std::string>{"SysSEPage"}));
    EXPECT_TRUE(unit->Panel("ContinueInfo")->Visible());
    // On the prompt, Y starts again: the music plays a second time, and the score and note states
    // are reset.
    keys.Press(0x15); // Y
    unit->Step(1);
    EXPECT_EQ(unit->Phase(), 3);
    EXPECT_FALSE(unit->Panel("ContinueInfo")->Visible());
    EXPECT_EQ(s.Music()->plays, 2);
    EXPECT_EQ(unit->GetScore(), 0);
    EXPECT_EQ(unit->Chart().notes[0].state, 0);

    keys.Press(0x01); // Escape held for more than 30 ticks in the performance
    // With Escape held past 30 ticks, the screen closes the curtain (phase 5). The result of 2 is
    // reported only once the curtain has run its 21 steps.
    for (int i = 0; i < 31; ++i)
        unit->Step(1);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(unit->Phase(), 5);
    for (int i = 0; i < 21; ++i)
        unit->Step(1);
    EXPECT_EQ(results, (std::vector<int>{2}));
    EXPECT_EQ(unit->Phase(), 0);
    EXPECT_GE(s.mutes, 1);
}

TEST(TMusicUnit, WaveClockFollowsTheStreamsOwnFormatAndNeverGoesBack)
{
    MusicScreen s;
    s.tree.WriteText(std::string(SongData) + "\\Song.txt", "88200,1,CLAP,a\r\n176400,1,DRUM,s\r\n");
    auto unit = s.Unit();
    unit->SetAutoMode(1); // the notes play themselves at their time
    ASSERT_TRUE(s.SetupOnce(*unit));
    ASSERT_EQ(unit->TimingMode(), 1);
    unit->Start();
    for (int i = 0; i < 60 + 21 + 2; ++i)
        unit->Step(1);
    ASSERT_EQ(unit->Phase(), 3);
    auto* music = s.Music();
    auto keyPlays = [&s] { return s.KeyPlays(); };
    const int before = keyPlays();
    // The music clock is position ÷ bytesPerSecond × 88200. Reading 44099 gives 88198, 44100 gives
    // 88200 and 88200 gives 176400. A position behind the last one, or a rate of 0, leaves the
    // clock where it was.
    music->bytesPerSecond = 44'100; // 22,050 Hz mono: one second is 44,100 bytes, not 176,400
    struct Read {
        std::uint64_t position;
        std::uint32_t bytesPerSecond;
        int plays;
        std::uint32_t clock;
    };
    const Read reads[] = {
        {44'099, 44'100, 0, 88'198},
        {44'100, 44'100, 1, 88'200}, // the first note falls due
        {100, 44'100, 1, 88'200},    // a read behind: no change, nothing sounds twice
        {44'100, 44'100, 1, 88'200},
        {90'000, 0, 1, 88'200},      // a failed read
        {88'200, 44'100, 2, 176'400},
    };
    for (const Read& r : reads) {
        music->position = r.position;
        music->bytesPerSecond = r.bytesPerSecond;
        unit->Step(1);
        EXPECT_EQ(keyPlays() - before, r.plays) << r.position;
        EXPECT_EQ(unit->Run()->Clock().clock, r.clock) << r.position;
    }
    // Both notes played themselves: each added 1 to the starting gauge of 20 and nothing to the
    // score.
    EXPECT_EQ(unit->GetGauge(), 22);
    EXPECT_EQ(unit->GetScore(), 0);
}

TEST(TMusicUnit, GaugeAndScoreShowFromTheTitleOn)
{
    MusicScreen s;
    auto unit = s.Unit();
    ASSERT_TRUE(s.SetupOnce(*unit));
    unit->Start();
    unit->Step(1);
    ASSERT_EQ(unit->Phase(), 1);
    // The starting gauge 20: large segments 0 and 1 lit, the others unlit; small segment 0 lit.
    const int big[TMusicUnit::BigPops] = {5, 6, 2, 3, 4};
    for (int i = 0; i < TMusicUnit::BigPops; ++i)
        EXPECT_EQ(unit->Panel("PopBig0" + std::to_string(i))->BlockIndex(), big[i]) << i;
    for (int i = 0; i < TMusicUnit::SmallPops; ++i)
        EXPECT_EQ(unit->Panel("PopSmall0" + std::to_string(i))->BlockIndex(), i == 0 ? 10 : i) << i;
    EXPECT_TRUE(unit->Panel("Score00")->Visible());
    EXPECT_EQ(unit->Panel("Score00")->BlockIndex(), 0);
    EXPECT_FALSE(unit->Panel("Score01")->Visible());
}

namespace {

// Sets `unit` up on the music clock that the test moves (timing mode 0), starts it and steps it
// through the title and the count-in into the performance.
void StartIntoThePerformance(MusicScreen& s, TMusicUnit& unit)
{
    unit.SetTimingMode(0);
    ASSERT_TRUE(s.SetupOnce(unit));
    unit.Start();
    // 60 + 21 + 2 steps: the same count that reaches phase 3 in the other tests.
    for (int i = 0; i < 60 + 21 + 2; ++i)
        unit.Step(1);
    ASSERT_EQ(unit.Phase(), 3);
}

} // namespace

TEST(TMusicUnit, LyricOfANoteStruckEarlyShowsWhenItFallsDue)
{
    MusicScreen s;
    s.WriteChart("88200,1,CLAP,a,Hi\r\n");
    std::uint32_t ms = 0;
    s.devices.musicMs = [&ms] { return ms; };
    auto unit = s.Unit();
    input::ScriptedSongInput keys(s.input);
    ASSERT_NO_FATAL_FAILURE(StartIntoThePerformance(s, *unit));
    // The note is struck at 87318 units. Its lyric must wait until the clock reaches the note's
    // own time.
    ms = 990; // 10 ms early: a best
    keys.Press(0x1E);
    unit->Step(1);
    EXPECT_EQ(unit->GetScore(), 35);
    EXPECT_FALSE(unit->Panel("WordP")->Visible());
    ms = 1000;
    unit->Step(1);
    EXPECT_TRUE(unit->Panel("WordP")->Visible());
    EXPECT_EQ(unit->LyricLength(), 2);
}

TEST(TMusicUnit, AChartLyricAtTimeZeroShowsAtTheStartAndAgainAfterAContinue)
{
    // The chart reader keeps a time of 0 as 1: the lyric shows once the clock has moved.
    MusicScreen s;
    // "@" is a lyric-only line; the lyric at time 0 is kept at 1, so it needs ms > 0 to show.
    s.WriteChart("0,1,@,Hi\r\n88200,1,CLAP,a\r\n");
    std::uint32_t ms = 0;
    s.devices.musicMs = [&ms] { return ms; };
    auto unit = s.Unit();
    input::ScriptedSongInput keys(s.input);
    ASSERT_NO_FATAL_FAILURE(StartIntoThePerformance(s, *unit));
    ms = 10;
    unit->Step(1);
    EXPECT_TRUE(unit->Panel("WordP")->Visible()) << "at the song's start";
    EXPECT_EQ(unit->LyricLength(), 2);

    // The music ends with the note unstruck: the lyric goes, the continue prompt comes up, Y.
    s.Music()->ended = true;
    unit->Step(1);
    // Two steps: the music's end moves the screen to phase 4, and the gauge of 20 then brings the
    // continue prompt.
    unit->Step(1);
    ASSERT_EQ(unit->Phase(), 6);
    EXPECT_FALSE(unit->Panel("WordP")->Visible());
    keys.Press(0x15);
    unit->Step(1);
    ASSERT_EQ(unit->Phase(), 3);
    // After the continue, the clock must move again before the lyric at time 1 shows a second
    // time.
    ms += 10;
    unit->Step(1);
    EXPECT_TRUE(unit->Panel("WordP")->Visible()) << "at the start again after the continue";
}

TEST(TMusicUnit, ReleaseFreesTheContinuePromptAfterAnAbort)
{
    struct Case {
        const char* what;
        std::uint8_t autoMode;
    };
    for (const Case& c : {Case{"Escape held", 0}, Case{"a key in the demonstration", 2}}) {
        SCOPED_TRACE(c.what);
        MusicScreen s;
        // Adds the count pictures the prompt loads, so that Release must also free the prompt's
        // images.
        s.tree.Write("Game_Pak\\SongCount.png", songtest::Png(42, 144, true));
        s.tree.Write("Game_Pak\\SongCountYN.png", songtest::Png(25, 10, true));
        std::vector<int> results;
        s.devices.setResult = [&results](int result) { results.push_back(result); };
        auto unit = s.Unit();
        unit->SetAutoMode(c.autoMode);
        const std::size_t before = s.globals.Listed();
        ASSERT_TRUE(s.SetupOnce(*unit));
        input::ScriptedSongInput keys(s.input);
        unit->Start();
        for (int i = 0; i < 60 + 21 + 2; ++i)
            unit->Step(1);
        ASSERT_EQ(unit->Phase(), 3);
        // Escape is pressed during the performance and still held at the prompt. In demonstration
        // mode, any key pressed at the prompt aborts.
        if (c.autoMode == 0)
            keys.Press(0x01); // read by the performance: the prompt never sees it go down
        s.Music()->ended = true;
        unit->Step(1);
        unit->Step(1);
        ASSERT_EQ(unit->Phase(), 6) << "the gauge is below 40: the continue prompt";
        ASSERT_NE(unit->Panel("ContinueCount")->Image(), nullptr);
        if (c.autoMode == 2)
            keys.Press(0x1E);
        // Stepped until a result arrives, at most 40 times; the abort must give a result of 2
        // while the prompt is still showing.
        for (int i = 0; i < 40 && results.empty(); ++i)
            unit->Step(1);
        EXPECT_EQ(results, std::vector<int>{2});
        EXPECT_TRUE(unit->Panel("ContinueInfo")->Visible()) << "aborted with the prompt up";
        unit->Stop();
        unit->Release();
        EXPECT_EQ(s.globals.Listed(), before);
    }
}
