// TStageUnit: the background and character blocks, and what fills them: the background built from
// the requested number, a character's sheet with its definition.
#include "scenario/stage/TStageUnit.h"

#include "base/packs/TFileMan.h"
#include "graphics/bitmaps/TXeAlpha.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "graphics/pictures/PngPicture.h"
#include "platform/classes/Format.h"
#include "platform/classes/Stream.h"
#include "scenario/records/TSystemState.h"
#include "scenario/stage/AnimDefinition.h"
#include "shell/GameGlobals.h"
#include "shell/helpers/MissingFiles.h"
#include "shell/helpers/PictureLoading.h"

namespace {

// The stage picture's size in pixels; background blocks are this wide and this high for each page.
constexpr int kStageW = 640;
constexpr int kStageH = 480;
constexpr int kPlaceholderSize = 16;

// Deletes through the memory manager and always nulls the field, so a second call on the same
// field does nothing.
template <typename T> void DeleteRegistered(T*& object)
{
    if (object != nullptr && MemMan != nullptr)
        MemMan->Delete(object);
    object = nullptr;
}

// Throws an Exception with `error` as its text when there is no memory manager or it returns null,
// so callers never get a null object back.
template <typename T> T* CreateRegistered(const char* error)
{
    T* object = MemMan != nullptr ? MemMan->CreateVCL<T>() : nullptr;
    if (object == nullptr)
        throw Exception(error);
    return object;
}

} // namespace

void TStageUnit::BGStatCreate(int block, int pages)
{
    // A block that is already loaded has its old pictures freed first.
    BGStatRelease(block);
    // A page count of zero or less becomes one page; with 2 pages the picture is 640 x 960.
    pages = std::max(1, pages);
    TBGStat& b = FBG[static_cast<std::size_t>(block)];
    // Resetting the whole block also clears its weather, page wait and sharing-related fields from
    // any earlier use.
    b = TBGStat{};
    b.Picture = CreateRegistered<TXeRGBBits>("TStageUnit::BGStatCreate Alloc Error");
    b.Alpha = CreateRegistered<TXeAlpha>("TStageUnit::BGStatCreate Alloc Error");
    // The alpha object is sized but holds a plane only when a picture brings one.
    b.Alpha->Resize(kStageW, kStageH * pages);
    b.Picture->SetBitDepth(DisplayBitDepth);
    b.Picture->Resize(kStageW, kStageH * pages);
    // On failure neither object is kept and the block stays unloaded (Loaded is false after the
    // reset) before the exception leaves.
    if (!b.Picture->Create()) {
        DeleteRegistered(b.Picture);
        DeleteRegistered(b.Alpha);
        throw Exception("TStageUnit::BGStatCreate Create Error");
    }
    b.Pages = pages;
    b.Loaded = true;
}

void TStageUnit::BGStatRelease(int block)
{
    TBGStat& b = FBG[static_cast<std::size_t>(block)];
    // While the blocks share, only this block's pointers are dropped; the other block still holds
    // the same pictures and will delete them on its own release.
    if (FBGShared) {
        // The other block keeps the shared pictures.
        FBGShared = false;
        b.Picture = nullptr;
        b.Alpha = nullptr;
    }
    DeleteRegistered(b.Picture);
    DeleteRegistered(b.Alpha);
    b.Loaded = false;
}

// Ownership passes from `from` to `to`: the struct is copied, then the source's pointers are
// nulled so only the destination deletes them.
void TStageUnit::BGStatMove(int from, int to)
{
    BGStatRelease(to);
    TBGStat& source = FBG[static_cast<std::size_t>(from)];
    FBG[static_cast<std::size_t>(to)] = source;
    source.Picture = nullptr;
    source.Alpha = nullptr;
    source.Loaded = false;
}

void TStageUnit::BGStatShare()
{
    // Block 1 becomes a copy of block 0 pointing at the same picture and alpha objects; FBGShared
    // tells BGStatRelease not to delete them twice.
    BGStatRelease(1);
    FBG[1] = FBG[0];
    FBGShared = true;
}

void TStageUnit::CharStatCreate(int set, int slot)
{
    CharStatRelease(set, slot);
    TCharStat& b = FChr[static_cast<std::size_t>(set)][static_cast<std::size_t>(slot)];
    b = TCharStat{};
    b.Picture = CreateRegistered<TXeRGBBits>("TStageUnit::CharStatCreate Alloc Error");
    b.Picture->SetBitDepth(DisplayBitDepth);
    // If the alpha object cannot be made, the picture already made is deleted before the exception
    // continues, so the block holds neither.
    try {
        b.Alpha = CreateRegistered<TXeAlpha>("TStageUnit::CharStatCreate Alloc Error");
    } catch (...) {
        DeleteRegistered(b.Picture);
        throw;
    }
    b.Loaded = true;
}

void TStageUnit::CharStatRelease(int set, int slot)
{
    TCharStat& b = FChr[static_cast<std::size_t>(set)][static_cast<std::size_t>(slot)];
    DeleteRegistered(b.Picture);
    DeleteRegistered(b.Alpha);
    b.Loaded = false;
    // Every entry is set to -1 so a released block names no image or animation of a sheet that is
    // gone.
    for (TCharEntry& e : b.Entry)
        e.ImgId = e.AnimId = -1;
}

// Like BGStatMove for a character block: the destination is released, then takes over the source's
// pictures and entries.
void TStageUnit::CharStatMove(int fromSet, int fromSlot, int toSet, int toSlot)
{
    CharStatRelease(toSet, toSlot);
    TCharStat& source = FChr[static_cast<std::size_t>(fromSet)][static_cast<std::size_t>(fromSlot)];
    FChr[static_cast<std::size_t>(toSet)][static_cast<std::size_t>(toSlot)] = source;
    source.Picture = nullptr;
    source.Alpha = nullptr;
    source.Loaded = false;
    for (TCharEntry& e : source.Entry)
        e.ImgId = e.AnimId = -1;
}

void TStageUnit::ReleaseCharacterSet(int set)
{
    for (int slot = 0; slot < 3; ++slot)
        CharStatRelease(set, slot);
}

void TStageUnit::BuildBackground(bool twoScene)
{
    const auto exists = [this](const AnsiString& name) { return FBGFiles.get()->FileIsExist(name); };
    // `exists` lets ChooseBackground test names in the background files without loading them.
    TBackgroundChoice choice = ChooseBackground(FReqBG, FStageMode, exists);
    if (!choice.missing.empty())
        ReportUnopenedFile("background", choice.missing, FBGFiles.get());
    if (choice.weather == kWeatherSnow && FSnow == nullptr)
        choice.weather = kWeatherNone; // no snow picture, no snow
    FLastBG = FReqBG;
    // When picture, suffix and tone are unchanged and the weather kind is the same, only the
    // weather level is taken over: no picture is redrawn and no seen bit is set.
    const bool changed = choice.picture != FCurBG || choice.suffix != FCurSuffix || choice.tone != FTone;
    if (changed) {
        FCurBG = choice.picture;
        FCurSuffix = choice.suffix;
        FTone = choice.tone;
    } else if (FBG[0].WeatherKind == choice.weather) {
        FBG[0].WeatherLevel = FWeatherLevel;
        return;
    }
    if (choice.seenBit >= 0)
        system_.SetSystemBit(choice.seenBit);
    constexpr int pages = 1;
    // In a two-scene change a new picture moves the old block to block 1 and makes a fresh block
    // 0; an unchanged picture is shared instead, so both scenes draw the same pixels.
    if (twoScene) {
        if (changed) {
            BGStatMove(0, 1);
            BGStatCreate(0, pages);
        } else {
            BGStatShare();
        }
        FScene2BG = 1;
    } else if (FBG[0].Pages != pages || !FBG[0].Loaded) {
        BGStatCreate(0, pages);
    }
    TBGStat& b = FBG[0];
    if (changed) {
        b.PageWait = choice.pageWait;
        // The old alpha plane is dropped so a new picture without an alpha channel leaves none
        // behind.
        b.Alpha->Release();
        DrawBackgroundPicture(choice.picture, choice.file);
    }
    // Example: streaks that need an alpha plane, stage mode 2 and a picture that brought no plane
    // give no weather at all.
    b.WeatherKind = choice.streaksNeedAlpha && FStageMode == 2 && !b.Alpha->Created() ? kWeatherNone : choice.weather;
    b.WeatherLevel = FWeatherLevel;
    ShowWeatherPanels(b.WeatherKind, Panel(pnWeatherBack), Panel(pnWeatherFront));
    Panel(pnBG)->SetModify();
    if (b.WeatherKind != kWeatherNone && b.WeatherKind != kWeatherQuiet)
        InitWeather(b, random_);
}

// Block 0's picture: black, white, the file (black when it does not decode) with the tone, or
// black when no file was found.
void TStageUnit::DrawBackgroundPicture(int picture, const AnsiString& file)
{
    TBGStat& b = FBG[0];
    // Clearing first makes black the result for the black picture, a missing file and a failed
    // decode alike.
    b.Picture->Cls();
    if (picture == kWhitePicture) {
        b.Picture->BoxFill(0, 0, b.Picture->Width() - 1, b.Picture->Height() - 1,
                           b.Picture->TXeRGBtoPixel(TXeRGB(0xFF, 0xFF, 0xFF)));
        return;
    }
    if (picture == kBlackPicture || file.empty())
        return;
    ResetGnyTable(0);
    // Only a picture with an alpha channel brings a plane: the streaks of some groups show only
    // through it.
    if (!DrawImageFile(b.Picture, HasAlphaChannel(file) ? b.Alpha : nullptr, file, FBGFiles.get(), 0, 0))
        b.Picture->Cls();
    ApplyTone(b.Picture);
}

bool TStageUnit::HasAlphaChannel(const AnsiString& file)
{
    // Only PNG files are opened to check; the stream is closed before the answer is returned.
    if (GetImageKind(file) != ikPng)
        return false;
    TStream* stream = FBGFiles.get()->Open(file);
    if (stream == nullptr)
        return false;
    const bool alpha = ChkChannelPng(stream) == 4;
    FBGFiles.get()->Close(stream);
    return alpha;
}

void TStageUnit::ApplyTone(TXeRGBBits* picture)
{
    const int right = picture->Width() - 1, bottom = picture->Height() - 1;
    // The sepia tone tints the picture; the negative tone first makes it monochrome, then inverts
    // it; other tones leave it as loaded.
    if (FTone == kToneSepia) {
        picture->Sepia(0, 0, right, bottom);
    } else if (FTone == kToneNegative) {
        picture->Monochrome(0, 0, right, bottom);
        picture->Negative(0, 0, right, bottom);
    }
}

void TStageUnit::PlaceAtHome(TXeRGBPanel* panel, int slot)
{
    // Slots sit at x = 160, 320 and 480; a 200 x 400 panel in slot 1 gets offset (220, 40),
    // centered both ways.
    panel->SetOffsetX(160 * (slot + 1) - panel->SizeX() / 2);
    panel->SetOffsetY((kStageH - panel->SizeY()) / 2);
}

void TStageUnit::LoadCharacter(int slot, bool twoScene)
{
    const auto k = static_cast<std::size_t>(slot);
    // The same number as now keeps the loaded sheet and its running eyes and mouth.
    if (FCurChar[k] == FReqChar[k])
        return;
    // The leaving character's block moves to the leaving-scene set before the new one is made, so
    // the old scene can still draw it.
    if (twoScene) {
        CharStatMove(kSetCurrent, slot, kSetScene2, slot);
        FScene2Char[k] = 1;
    }
    FCurChar[k] = FReqChar[k];
    CharStatCreate(kSetCurrent, slot);
    TCharStat& b = FChr[kSetCurrent][k];
    TXeRGBPanel* panel = CharPanel(0, slot);
    const int n = FCurChar[k];
    bool shown = false;
    if (n == kPlaceholder) {
        MakePlaceholder(b);
        shown = true;
    } else if (n >= 0) {
        shown = LoadCharacterSheet(b, n);
        // Clearing the number after a failed load makes the same request load again next time
        // instead of matching the check above.
        if (!shown)
            FCurChar[k] = kNoCharacter;
    }
    if (shown) {
        panel->SetSizeX(b.BaseWidth);
        panel->SetSizeY(b.BaseHeight);
        PlaceAtHome(panel, slot);
        panel->SetVisible(true);
        FOpacity[k] = 128;
    } else {
        panel->SetVisible(false);
    }
    // Eyes and mouth stop and the blink timer restarts for every newly loaded character, including
    // an empty slot.
    b.BlinkTimer = 0;
    StopEntry(b, kEntryEyes);
    StopEntry(b, kEntryMouth);
    panel->SetModify();
}

// A fully transparent 16 x 16 picture that occupies the slot.
void TStageUnit::MakePlaceholder(TCharStat& b)
{
    b.Picture->Resize(kPlaceholderSize, kPlaceholderSize);
    b.Picture->Create();
    b.Alpha->Resize(kPlaceholderSize, kPlaceholderSize);
    b.Alpha->Create();
    b.Alpha->Fill(0);
    b.BaseWidth = b.BaseHeight = kPlaceholderSize;
    b.Img[0] = {0, 0, kPlaceholderSize, kPlaceholderSize};
    b.Entry[kEntryBody].ImgId = 0;
}

// Character n's sheet "chr%03d.png" with its alpha plane, cut by "chr%03d.ini" when there is one
// (else the whole sheet is the body), in the stage's tone; false when the sheet is missing or does
// not decode.
bool TStageUnit::LoadCharacterSheet(TCharStat& b, int n)
{
    // Example: character 7 reads "chr007.png" and, when present, "chr007.ini".
    const AnsiString sheet = Format("chr%03d.png", n);
    if (!FCharFiles.get()->FileIsExist(sheet)) {
        ReportUnopenedFile("character sheet", sheet, FCharFiles.get());
        return false;
    }
    if (!DrawImageFile(b.Picture, b.Alpha, sheet, FCharFiles.get(), 0, 0) ||
        !b.Picture->Created())
        return false;
    const AnsiString definition = Format("chr%03d.ini", n);
    if (FCharFiles.get()->FileIsExist(definition)) {
        LoadAnimDefinition(b, definition);
    } else {
        b.BaseWidth = b.Picture->Width();
        b.BaseHeight = b.Picture->Height();
        b.Img[0] = {0, 0, b.BaseWidth, b.BaseHeight};
        b.Entry[kEntryBody].ImgId = 0;
    }
    // The tone is applied after cutting, so definition sizes refer to the untouched sheet.
    ApplyTone(b.Picture);
    return true;
}

void TStageUnit::LoadAnimDefinition(TCharStat& b, const AnsiString& fileName)
{
    TStream* stream = FCharFiles.get()->Open(fileName);
    if (stream == nullptr)
        return;
    TStringList lines;
    // A definition that cannot be read is parsed as empty, still against the sheet's size.
    try {
        lines.LoadFromStream(*stream);
    } catch (const Exception&) {
        lines.Clear();
    }
    FCharFiles.get()->Close(stream);
    ParseAnimDefinition(b, lines, b.Picture->Width(), b.Picture->Height(), fileName);
}

void TStageUnit::FlagEntry(int set, int slot, const TXeRect& r)
{
    if (r.IsRectEmpty())
        return;
    const auto k = static_cast<std::size_t>(slot);
    const bool loaded = FChr[static_cast<std::size_t>(set)][k].Loaded;
    // Row 2 is flagged for the current set while the slot's FScene2Char is 0, and for the
    // leaving-scene set once LoadCharacter has set it to 1; the outgoing set flags row 1.
    if (set == kSetCurrent) {
        CharPanel(0, slot)->SetModifyRect(r);
        if (FScene2Char[k] == 0 && loaded)
            CharPanel(2, slot)->SetModifyRect(r);
    } else if (set == kSetScene2) {
        if (FScene2Char[k] == 1 && loaded)
            CharPanel(2, slot)->SetModifyRect(r);
    } else {
        CharPanel(1, slot)->SetModifyRect(r);
    }
}
