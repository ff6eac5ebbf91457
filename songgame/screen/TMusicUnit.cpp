/*
 * Builds the song screen's devices, options, set-up and release. The constructor takes its devices
 * from the main form and builds the panel tree. Each option setter except the pack number is
 * ignored once FIsSetup is 1. Setup runs a chain of bool steps joined by &&, so the first false
 * skips the rest and Release takes back whatever the earlier steps made. Release therefore runs on
 * a partial set-up as well as a full one, and it frees in a fixed order: the run, the song, input,
 * pictures, lyrics, the panel tree, then the raw blocks and file managers.
 */
#include "songgame/screen/TMusicUnit.h"

#include "songgame/screen/JoystickButtons.h"
#include "songgame/screen/MusicRun.h"

#include "songgame/song/SongFolder.h"
#include "songgame/sound/DSoundSongDevice.h"

#include "base/memory/TMemMan.h"
#include "base/packs/TFileMan.h"
#include "base/util/FontUtils.h"
#include "graphics/bitmaps/TXeAlphaDib.h"
#include "graphics/bitmaps/TXeRGBDib.h"
#include "platform/font/DeviceContext.h"
#include "shell/GameGlobals.h"
#include "shell/form/TGameForm.h"
#include "shell/helpers/PictureLoading.h"
#include "shell/helpers/RegistryHold.h"
#include "shell/sound/GameSoundChannels.h"
#include "shell/thread/TMainThread.h"

namespace {

// The lyric panel's vertical offset on the screen.
constexpr int LyricTop = 258;
// Negative heights follow the font Height convention: the glyph height in pixels rather than the
// cell height.
constexpr int LyricFontHigh = -48;
constexpr int LyricFontNormal = -24;
// Word mode 2 builds the doubled-size lyric surfaces; mode 0 has no lyrics, and any other mode
// uses only the display-depth surface.
constexpr int WordModeHigh = 2;
// The lyric line's transparent colour.
constexpr TXeRGB LyricKey = 0x00FF00;
constexpr const char* LyricFace = "DFMaruMoji-W9";

// Does nothing when the registry is gone, so a late Release makes no registry calls.
template <typename T> void Delete(T*& object)
{
    if (MemMan != nullptr)
        MemMan->Delete(object);
}

template <typename T> void FreeBlock(T*& block)
{
    if (MemMan != nullptr)
        MemMan->Free(block);
}

// Frees both halves, picture and mask, through the registry.
void FreePicture(MusicPicture& picture)
{
    Delete(picture.bits);
    Delete(picture.alpha);
}

bool LoadPicture(MusicPicture& picture, const char* name, TFileMan* files)
{
    return LoadImageFile(&picture.bits, &picture.alpha, name, files);
}

// A registry-made object sized and created, or null.
template <typename T> T* MakeSurface(int width, int height, TBitDepth depth)
{
    RegistryHold<T> made = MakeRegistered<T>();
    if (!made)
        return nullptr;
    if constexpr (std::is_base_of_v<TXeRGBBits, T>)
        made.get()->SetBitDepth(depth);
    if (!made.get()->Resize(width, height) || !made.get()->Create())
        return nullptr;
    return made.release();
}

} // namespace

// Input is always set. Everything else needs the form, and each lambda reads GameForm and its
// channels at call time, falling back to nothing, 0 or false. The sound device wrapper is owned
// through the caller's pointer, and devices.sounds only borrows it.
SongDevices GameFormSongDevices(std::unique_ptr<SongSoundDevice>& owned)
{
    SongDevices devices;
    devices.input = &input::ProcessSongInput();
    if (GameForm == nullptr)
        return devices;
    // The form's settings file, the one the logic thread reads and writes.
    devices.settingsFile = GameForm->SettingsPath();
    if (GameForm->SoundDevice() != nullptr) {
        owned = std::make_unique<DSoundSongDevice>(GameForm->SoundDevice());
        devices.sounds = owned.get();
    }
    devices.playMute = [] {
        if (GameForm != nullptr && GameForm->SoundChannels() != nullptr)
            GameForm->SoundChannels()->PlayMute();
    };
    devices.musicMs = [] { return GameForm != nullptr ? static_cast<std::uint32_t>(GameForm->Pulse().MusicMs()) : 0u; };
    devices.playSystemSound = [](const char* name) {
        if (GameForm != nullptr && GameForm->SoundChannels() != nullptr)
            GameForm->SoundChannels()->PlaySystemSE(name, DataFileMan);
    };
    devices.systemSoundPlaying = [] {
        return GameForm != nullptr && GameForm->SoundChannels() != nullptr &&
               GameForm->SoundChannels()->IsSystemSEPlaying();
    };
    devices.takeSnapshot = [] {
        if (GameForm != nullptr)
            GameForm->TakeSnapshot(false);
    };
    devices.setResult = [](int result) { SetThreadResult(result); };
    return devices;
}

// The devices are gathered before the panels are built.
TMusicUnit::TMusicUnit(TComponent* owner) : TComponent(owner)
{
    FDevices = GameFormSongDevices(FOwnSounds);
    BuildPanels();
}

// A failed Setup has already released and left FIsSetup at 0, so only a set-up unit releases here.
TMusicUnit::~TMusicUnit()
{
    if (FIsSetup == 1)
        Release();
}

// ---- options ----

void TMusicUnit::SetTimingMode(std::uint8_t mode)
{
    if (FIsSetup != 1)
        FTimingMode = mode;
}

// Both volumes are taken together, or neither is once set up.
void TMusicUnit::SetVolume(std::int32_t music, std::int32_t key)
{
    if (FIsSetup == 1)
        return;
    FMusicVolume = music;
    FKeyVolume = key;
}

void TMusicUnit::SetRankMode(std::uint8_t mode)
{
    if (FIsSetup != 1)
        FRankMode = mode;
}

void TMusicUnit::SetAutoMode(std::uint8_t mode)
{
    if (FIsSetup != 1)
        FAutoMode = mode;
}

void TMusicUnit::SetWordMode(std::uint8_t mode)
{
    if (FIsSetup != 1)
        FWordMode = mode;
}

void TMusicUnit::SetCharaAnime(std::uint8_t on)
{
    if (FIsSetup != 1)
        FCharaAnime = on;
}

void TMusicUnit::SetStageAnime(std::uint8_t on)
{
    if (FIsSetup != 1)
        FStageAnime = on;
}

void TMusicUnit::SetMemorySave(std::uint8_t on)
{
    if (FIsSetup != 1)
        FMemorySave = on;
}

// The pack number is accepted at any time, even after set-up.
void TMusicUnit::SetEventPack(std::int32_t pack) { FPackNumber = pack; }

// The replaced set held the only use of the form-built sound device, so it is dropped with it.
void TMusicUnit::SetDevices(const SongDevices& devices)
{
    FDevices = devices;
    FOwnSounds.reset();
}

// An existing run also redraws its gauge and score from the reset state.
void TMusicUnit::ResetPlayState()
{
    FPlay.Reset();
    if (FRun)
        FRun->ResetPlay();
}

// ---- set-up ----

bool TMusicUnit::Setup(TFileMan* gameData, const TSongID& code)
{
    // Stored first because the steps that load pictures read FGameData.
    FGameData = gameData;
    FSongID = code;
    // The identity check runs before anything is made. SetupTree creates the panels before the
    // image steps load onto them, and Allocate gives the chart and script their blocks before
    // LoadSong fills them.
    const bool ok = MemMan != nullptr && gameData != nullptr && CheckIdentity() && CreateFileManagers() &&
                    Allocate() && SetupTree() && SetupCurtainAndTitle() && SetupSheetAndScore() && SetupFrames() &&
                    SetupLyrics() && SetupCaption() && InitInput() && LoadSong();
    if (!ok) {
        Release();
        return false;
    }
    // Every curtain strip starts from its first block.
    for (TXeRGBPanel* strip : FCurtains)
        strip->SetBlockIndex(0);
    FIsSetup = 1;
    return true;
}

bool TMusicUnit::CreateFileManagers()
{
    FKeyFiles = MemMan->CreateVCL<TFileMan>();
    FSongFiles = MemMan->CreateVCL<TFileMan>();
    return FKeyFiles != nullptr && FSongFiles != nullptr;
}

bool TMusicUnit::Allocate()
{
    FNotes = MemMan->Alloc<TMusicNote>(MaxNotes);
    FTextPool = MemMan->Alloc<char>(TextPoolSize);
    FStagePool = MemMan->Alloc<std::int32_t>(StagePoolWords);
    if (FNotes == nullptr || FTextPool == nullptr || FStagePool == nullptr)
        return false;
    // The chart and script only view these blocks; FreeAllocations clears the views before
    // freeing.
    FChart = ChartStore{std::span<TMusicNote>(FNotes, MaxNotes), std::span<char>(FTextPool, TextPoolSize)};
    FScript.SetPool(std::span<std::int32_t>(FStagePool, StagePoolWords));
    return true;
}

bool TMusicUnit::SetupTree()
{
    TXeRGBPanel* stage = Panel("BGPanel");
    if (!FMusicPanel->AllCreate() || !RecreatePanelImage(stage, mmNormal))
        return false;
    // The background draws into the stage panel's own image and flags what it changes through
    // FStageFlags.
    FBackground.SetTarget(stage->Image(), &FStageFlags);
    return true;
}

// Panel 0 owns the picture and every other panel points at it, which is why FreePictures unhooks
// panels 1 and up before freeing panel 0's image.
void TMusicUnit::ShareImage(TXeRGBPanel* const* panels, int count)
{
    for (int k = 1; k < count; ++k)
        AssignPanelImage(panels[k], panels[0]);
}

bool TMusicUnit::SetupCurtainAndTitle()
{
    if (!LoadPanelImage(FCurtains[0], "SongCurtain.png", FGameData))
        return false;
    // The strips stack 16 pixels apart over one shared image: strip 1 at y 16, strip 18 at y 288.
    for (int k = 1; k < CurtainStrips; ++k)
        FCurtains[static_cast<std::size_t>(k)]->SetOffsetY(16 * k);
    ShareImage(FCurtains.data(), CurtainStrips);
    return RecreatePanelImage(Panel("TitleP"), mmAlpha);
}

bool TMusicUnit::SetupSheetAndScore()
{
    if (!LoadPanelImage(Panel("SheetP"), "SongSheet.bmp", FGameData) || !LoadPicture(FNotePicture, "SongNote.png", FGameData) ||
        !LoadPicture(FAlphabetPicture, "SongAlphabet.png", FGameData) ||
        !LoadPanelImage(Panel("ScoreFrameP"), "SongScoreFrame.bmp", FGameData) ||
        !LoadPanelImage(FPopBig[0], "SongPopLarge.bmp", FGameData))
        return false;
    ShareImage(FPopBig.data(), BigPops);
    if (!LoadPanelImage(FPopSmall[0], "SongPopSmall.bmp", FGameData))
        return false;
    ShareImage(FPopSmall.data(), SmallPops);
    if (!LoadPanelImage(FScoreDigits[0], "SongScore.bmp", FGameData))
        return false;
    ShareImage(FScoreDigits.data(), ScoreDigits);
    return true;
}

bool TMusicUnit::SetupFrames()
{
    struct Frame {
        const char* panel;
        const char* picture;
    };
    // Each frame is optional: a missing file leaves its panel hidden, but a present file that
    // fails to load fails the set-up.
    constexpr Frame Frames[] = {{"FrameBottom", "SongFrameBottom.png"},
                                {"FrameLeft", "SongFrameLeft.png"},
                                {"FrameRight", "SongFrameRight.png"},
                                {"FrameTop", "SongFrameTop.png"}};
    for (const Frame& frame : Frames) {
        TXeRGBPanel* panel = Panel(frame.panel);
        panel->SetVisible(false);
        if (!FGameData->FileIsExist(frame.picture))
            continue;
        if (!LoadPanelImage(panel, frame.picture, FGameData))
            return false;
        // The panel takes its picture's size so the placement below can use it.
        panel->SetSizeX(panel->Image()->Width());
        panel->SetSizeY(panel->Image()->Height());
        panel->SetVisible(true);
    }
    TXeRGBPanel* bottom = Panel("FrameBottom");
    TXeRGBPanel* left = Panel("FrameLeft");
    TXeRGBPanel* right = Panel("FrameRight");
    TXeRGBPanel* top = Panel("FrameTop");
    // The bottom frame ends at y 300: a 40-pixel-high frame gets offset 260.
    if (bottom->Visible())
        bottom->SetOffsetY(300 - bottom->SizeY());
    // The bottom and top frames start right of the left frame, at x 0 when it is hidden.
    const int inner = left->Visible() ? left->SizeX() : 0;
    for (TXeRGBPanel* across : {bottom, top})
        if (across->Visible())
            across->SetOffsetX(inner);
    // The right frame ends at x 640: one 32 pixels wide sits at 608.
    if (right->Visible())
        right->SetOffsetX(640 - right->SizeX());
    return LoadPanelImage(Panel("HitLamp"), "SongHitLamp.bmp", FGameData) && RecreatePanelImage(Panel("GClef"), mmAlpha) &&
           LoadPicture(FClefPicture, "SongGclef.png", FGameData);
}

bool TMusicUnit::SetupLyrics()
{
    // Word mode 0 makes no lyric surfaces and leaves WordP without an image.
    if (FWordMode == 0)
        return true;
    TXeRGBPanel* word = Panel("WordP");
    const int width = word->SizeX();
    const int height = word->SizeY();
    const bool high = FWordMode == WordModeHigh;
    if (high) {
        for (TXeRGBBits*& bits : FLyricBits)
            if ((bits = MakeSurface<TXeRGBBits>(width, height, GameBitDepth)) == nullptr)
                return false;
        // The alpha surface is twice the panel each way, so a 400×60 panel gets 800×120.
        if ((FLyricAlpha = MakeSurface<TXeAlphaDib>(width * 2, height * 2, GameBitDepth)) == nullptr ||
            (FLyricMask = MakeSurface<TXeAlpha>(width, height, GameBitDepth)) == nullptr)
            return false;
    }
    // Made in every lyric mode; the panel shows it with LyricKey as transparent.
    if ((FLyricDib = MakeSurface<TXeRGBDib>(width, height, DisplayBitDepth)) == nullptr)
        return false;
    word->SetImage(FLyricDib);
    word->SetMaskMode(mmColorKey);
    word->SetColorKey(LyricKey);
    word->SetOffsetY(LyricTop);

    // The face is asked for by its name; the rasteriser's matching gives the fixed-pitch CJK face of
    // the ANSI code page the lyrics are written in when that face is not installed.
    TFont font;
    font.Name = LyricFace;
    font.Pitch = fpFixed;
    font.Height = high ? LyricFontHigh : LyricFontNormal;
    FLyricFont = GetAntiAliasedFont(&font);
    if (!FLyricFont)
        return false;
    // One blank drawn at once makes the face ready before the song runs.
    const auto drawBlank = [this](auto* surface) {
        void* dc = nullptr;
        if (!surface->GetDC(&dc))
            return false;
        auto* context = static_cast<DeviceContext*>(dc);
        context->SelectFont(FLyricFont.get());
        context->SetBkMode(TRANSPARENT);
        context->SetTextColor(RGB(255, 255, 255));
        context->TextOutA(0, 0, " ", 1);
        context->SelectFont(nullptr);
        return surface->ReleaseDC(dc);
    };
    return high ? drawBlank(FLyricAlpha) : drawBlank(FLyricDib);
}

bool TMusicUnit::SetupCaption()
{
    // Auto mode 1 and 2 each have a caption picture; any other mode loads none and succeeds.
    const char* picture = FAutoMode == 1 ? "SongCapAuto.png" : FAutoMode == 2 ? "SongCapDemo.png" : nullptr;
    if (picture == nullptr)
        return true;
    TXeRGBPanel* caption = Panel("CaptionPanel");
    if (!LoadPanelImage(caption, picture, FGameData))
        return false;
    caption->SetVisible(true);
    return true;
}

bool TMusicUnit::InitInput()
{
    // Without an input device the set-up fails here.
    if (FDevices.input == nullptr)
        return false;
    // Without the focus the device is acquired again by the first read that has it.
    FDevices.input->AcquireKeyboard();
    FInputAcquired = true;
    FJoystick = FDevices.input->JoystickAttached();
    // Joystick buttons are mapped from the settings file the form uses.
    FDevices.input->SetButtonTable(ReadJoystickButtons(FDevices.settingsFile));
    return true;
}

// The keyboard is unacquired only if InitInput acquired it, so calling this twice or after a
// failed set-up is harmless.
void TMusicUnit::FreeInput()
{
    if (FInputAcquired && FDevices.input != nullptr)
        FDevices.input->UnacquireKeyboard();
    FInputAcquired = false;
    FJoystick = false;
}

// ---- release ----

void TMusicUnit::Release()
{
    // The run goes first, since it holds the unit, its play state and its panels and must not
    // outlive them.
    FRun.reset();
    FreeSong();
    FBackground.SetTarget(nullptr, nullptr);
    FreeInput();
    FreePictures();
    FreeLyrics();
    // The panel tree is released only after its pictures and the lyric image are unhooked and
    // freed.
    FMusicPanel->AllRelease();
    FreeAllocations();
    Delete(FKeyFiles);
    Delete(FSongFiles);
    FIsSetup = 0;
}

void TMusicUnit::FreePictures()
{
    // Sharers first let go of the picture, then each owner frees its own.
    const auto unshare = [](auto& panels) {
        for (std::size_t k = 1; k < panels.size(); ++k) {
            panels[k]->SetImage(nullptr);
            panels[k]->SetAlpha(nullptr);
        }
        FreePanelImage(panels[0]);
    };
    unshare(FCurtains);
    unshare(FPopBig);
    unshare(FPopSmall);
    unshare(FScoreDigits);
    // The continue prompt's pictures too: a run aborted with the prompt up never closed it.
    for (const char* name : {"BGPanel", "TitleP", "SheetP", "ScoreFrameP", "FrameBottom", "FrameLeft", "FrameRight",
                             "FrameTop", "HitLamp", "GClef", "CaptionPanel", "ContinueCount", "ContinueInfo"})
        FreePanelImage(Panel(name));
    FreePicture(FNotePicture);
    FreePicture(FAlphabetPicture);
    FreePicture(FClefPicture);
}

void TMusicUnit::FreeLyrics()
{
    TXeRGBPanel* word = Panel("WordP");
    // The image is cleared only when it is the lyric surface, so a panel left without one is not
    // touched.
    if (word->Image() == FLyricDib)
        word->SetImage(nullptr);
    Delete(FLyricDib);
    Delete(FLyricAlpha);
    Delete(FLyricMask);
    for (TXeRGBBits*& bits : FLyricBits)
        Delete(bits);
    FLyricFont.reset();
}

void TMusicUnit::FreeAllocations()
{
    // The views are emptied before their blocks are freed, so no span is left pointing at freed
    // memory.
    FChart = ChartStore{};
    FScript.SetPool({});
    FreeBlock(FNotes);
    FreeBlock(FTextPool);
    FreeBlock(FStagePool);
}
