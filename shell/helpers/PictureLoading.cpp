/*
 * Loads the game's pictures (BMP, JPEG, PNG, and scrambled LZH, which goes through the GNY table)
 * into TXeRGBBits, with a TXeAlpha plane for PNGs that carry alpha, and puts them onto panels and
 * parts sheets. The kind comes from the file name's extension, and the file is opened through a
 * TFileMan by OpenedFile. Files that cannot be had or do not decode are told through MissingFiles,
 * which separates a missing file from a damaged one. Each picture is made with MakeRegistered and
 * stays in a RegistryHold until every step has succeeded, and only then is it handed over with
 * release.
 */
#include "shell/helpers/PictureLoading.h"

#include "base/packs/TFileMan.h"
#include "graphics/bitmaps/TXeAlpha.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "graphics/pictures/PngPicture.h"
#include "shell/GameExceptions.h"
#include "shell/GameGlobals.h"
#include "shell/helpers/MissingFiles.h"
#include "shell/helpers/OpenedFile.h"
#include "shell/helpers/RegistryHold.h"

#include <array>
#include <string>

namespace {

// The built-in scrambling table of GNY pictures: a fixed permutation of the 256 byte values
// (odd multiplier, so every value occurs once), made by this game's own tools.
constexpr std::array<unsigned char, 256> kBuiltInGnyTable = [] {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i * 167 + 0x5B);
    return table;
}();

// The table that DrawImageStream passes for LZH pictures. It is one value for all threads, and
// only ResetGnyTable changes it.
const unsigned char* currentGnyTable = kBuiltInGnyTable.data();

bool HasAlphaChannel(TStream* stream)
{
    // Any failure means no alpha, and the picture then loads without a plane. The stream is left
    // moved, which is why LoadPicture rewinds it again.
    try {
        stream->SetPosition(0);
        return ChkChannelPng(stream) == 4;
    } catch (const Exception&) {
        return false;
    }
}

// Names, in one line for the sheet, the parts of the table that reach past it: they are left
// without a picture, and the panels that show them draw nothing.
void ReportPartsOutside(const AnsiString& fileName, TXeRGBBits& sheet, const TXePartsData* data)
{
    std::string parts;
    // The table ends at the first entry with a negative x. Entries with no size or no patterns are
    // skipped.
    for (int i = 0; data[i].x >= 0; ++i) {
        const TXePartsData& p = data[i];
        if (p.width <= 0 || p.height <= 0 || p.patterns <= 0)
            continue;
        // The sums are taken in long long so that large values cannot overflow int. For example,
        // on a 256 x 128 sheet, a part with x 200 and width 64 reaches 264 and is listed, while y
        // 0 with height 32 and 4 patterns reaches exactly 128 and fits.
        const long long right = static_cast<long long>(p.x) + p.width;
        const long long bottom = p.y + static_cast<long long>(p.height) * p.patterns;
        if (p.y < 0 || right > sheet.Width() || bottom > sheet.Height())
            parts += (parts.empty() ? "" : ", ") + std::to_string(i);
    }
    if (parts.empty())
        return;
    // The key is per sheet, so the line is told once per sheet per run, whatever the table.
    ReportFileFault("parts sheet:" + fileName, "the parts sheet \"" + fileName + "\" (" + std::to_string(sheet.Width()) +
                                                   " x " + std::to_string(sheet.Height()) +
                                                   ") does not hold the parts " + parts + " of its table");
}

// Why a picture that opened is of no use, in the words of the line that names it.
const char* UndecodedReason(int kind)
{
    switch (kind) {
    case ikBmp: return "not a BMP picture it can read";
    case ikJpeg: return "not a JPEG picture it can read";
    case ikPng: return "not a PNG picture it can read";
    // ikGny falls to the default.
    default: return "not a scrambled LZH picture it can read";
    }
}

enum class LoadResult { Loaded, NotMade, NotDecoded };

// LoadImageStream, telling a picture that does not decode from memory that cannot be had.
LoadResult LoadPicture(TXeRGBBits** bits, TXeAlpha** alpha, int kind, TStream* stream)
{
    // The out-parameters are cleared first, so the caller sees null on every failure path.
    if (bits != nullptr)
        *bits = nullptr;
    if (alpha != nullptr)
        *alpha = nullptr;
    // NotMade is for missing arguments or memory, and callers do not report it as a damaged file.
    if (bits == nullptr || stream == nullptr || kind == ikNone)
        return LoadResult::NotMade;
    RegistryHold<TXeRGBBits> picture = MakeRegistered<TXeRGBBits>();
    if (!picture)
        return LoadResult::NotMade;
    picture.get()->SetBitDepth(DisplayBitDepth);
    RegistryHold<TXeAlpha> plane(nullptr);
    // An alpha plane is made only for a PNG with four channels, and only when the caller asked for
    // alpha.
    if (kind == ikPng && alpha != nullptr && HasAlphaChannel(stream)) {
        plane = MakeRegistered<TXeAlpha>();
        if (!plane)
            return LoadResult::NotMade;
    }
    try {
        stream->SetPosition(0);
    } catch (const Exception&) {
        return LoadResult::NotDecoded;
    }
    if (!DrawImageStream(picture.get(), plane.get(), kind, stream, 0, 0))
        return LoadResult::NotDecoded;
    *bits = picture.release();
    if (alpha != nullptr)
        *alpha = plane.release();
    return LoadResult::Loaded;
}

} // namespace

int GetImageKind(const AnsiString& fileName)
{
    const std::size_t dot = fileName.find('.');
    if (dot == AnsiString::npos)
        return ikNone;
    const AnsiString extension = UpperCase(fileName.substr(dot + 1));
    if (extension == "BMP")
        return ikBmp;
    if (extension == "JPG")
        return ikJpeg;
    if (extension == "PNG")
        return ikPng;
    if (extension == "LZH")
        return ikGny;
    return ikNone;
}

void ResetGnyTable(std::int32_t which)
{
    if (which == 0 || which == 1)
        currentGnyTable = kBuiltInGnyTable.data();
}

const unsigned char* GnyTable()
{
    return currentGnyTable;
}

bool DrawImageStream(TXeRGBBits* bits, TXeAlpha* alpha, int kind, TStream* stream, int x, int y)
{
    // Nothing to draw counts as success. LoadPicture, LoadImageFile and DrawImageFile all turn
    // ikNone away before they get here.
    if (kind == ikNone)
        return true;
    if (bits == nullptr || stream == nullptr)
        return false;
    try {
        switch (kind) {
        case ikBmp:
            return bits->DrawBmpStream(stream, x, y);
        case ikJpeg:
            return bits->DrawJpegStream(stream, x, y);
        case ikPng:
            // A PNG's alpha goes into the plane only when one is given.
            return alpha != nullptr ? bits->DrawPngStream(stream, x, y, alpha) : bits->DrawPngStream(stream, x, y);
        case ikGny:
            return bits->DrawGnyStream(stream, x, y, currentGnyTable);
        default:
            return false;
        }
    } catch (const Exception&) {
        return false;
    }
}

bool LoadImageStream(TXeRGBBits** bits, TXeAlpha** alpha, int kind, TStream* stream)
{
    return LoadPicture(bits, alpha, kind, stream) == LoadResult::Loaded;
}

bool LoadImageFile(TXeRGBBits** bits, TXeAlpha** alpha, const AnsiString& fileName, TFileMan* files)
{
    if (bits != nullptr)
        *bits = nullptr;
    if (alpha != nullptr)
        *alpha = nullptr;
    const int kind = GetImageKind(fileName);
    if (kind == ikNone)
        return false;
    const OpenedFile file(files, fileName);
    // Without a manager, the failure is silent.
    if (file.get() == nullptr) {
        if (files != nullptr)
            ReportUnopenedFile("picture", fileName, files);
        return false;
    }
    const LoadResult result = LoadPicture(bits, alpha, kind, file.get());
    // Only NotDecoded is told. A picture that could not be made for want of memory is not blamed
    // on the file.
    if (result == LoadResult::NotDecoded)
        ReportDamagedFile("picture", fileName, files, UndecodedReason(kind));
    return result == LoadResult::Loaded;
}

bool DrawImageFile(TXeRGBBits* bits, TXeAlpha* alpha, const AnsiString& fileName, TFileMan* files, int x, int y)
{
    const int kind = GetImageKind(fileName);
    if (kind == ikNone)
        return false;
    const OpenedFile file(files, fileName);
    if (file.get() == nullptr) {
        if (files != nullptr)
            ReportUnopenedFile("picture", fileName, files);
        return false;
    }
    if (DrawImageStream(bits, alpha, kind, file.get(), x, y))
        return true;
    // With no target picture, DrawImageStream fails without the file being at fault, so nothing is
    // reported.
    if (bits != nullptr)
        ReportDamagedFile("picture", fileName, files, UndecodedReason(kind));
    return false;
}

bool LoadPanelImage(TXeRGBPanel* panel, const AnsiString& fileName, TFileMan* files)
{
    if (panel == nullptr)
        return false;
    TXeRGBBits* bits = nullptr;
    TXeAlpha* alpha = nullptr;
    if (!LoadImageFile(&bits, &alpha, fileName, files))
        return false;
    panel->SetImage(bits);
    // The mask mode follows whether the PNG brought an alpha plane.
    panel->SetMaskMode(alpha != nullptr ? mmAlpha : mmNormal);
    panel->SetAlpha(alpha);
    return true;
}

bool CreatePanelImage(TXeRGBPanel* panel, int width, int height, TMaskMode mode)
{
    if (panel == nullptr)
        return false;
    RegistryHold<TXeRGBBits> bits = MakeRegistered<TXeRGBBits>();
    if (!bits)
        return false;
    bits.get()->SetBitDepth(DisplayBitDepth);
    // The size is set before Create.
    if (!bits.get()->Resize(width, height) || !bits.get()->Create())
        return false;
    RegistryHold<TXeAlpha> alpha(nullptr);
    if (mode == mmAlpha) {
        alpha = MakeRegistered<TXeAlpha>();
        if (!alpha || !alpha.get()->Resize(width, height) || !alpha.get()->Create())
            return false;
    }
    // The panel is changed only after every step has succeeded, so a failure leaves it as it was.
    panel->SetImage(bits.release());
    panel->SetAlpha(alpha.release());
    panel->SetMaskMode(mode);
    return true;
}

bool RecreatePanelImage(TXeRGBPanel* panel, TMaskMode mode)
{
    // The new picture takes the panel's current size.
    return panel != nullptr && CreatePanelImage(panel, panel->SizeX(), panel->SizeY(), mode);
}

void FreePanelImage(TXeRGBPanel* panel)
{
    if (panel == nullptr)
        return;
    // The panel lets go first, so it never points at a freed picture.
    RegistryHold<TXeRGBBits> bits(panel->Image());
    RegistryHold<TXeAlpha> alpha(panel->Alpha());
    panel->SetImage(nullptr);
    panel->SetAlpha(nullptr);
}

bool LoadPartsImage(TXeRGBParts** parts, const AnsiString& fileName, const TXePartsData* data, TFileMan* files)
{
    if (parts == nullptr || data == nullptr)
        return false;
    RegistryHold<TXeRGBParts> made(nullptr);
    // A new parts object is made only when *parts is null. Otherwise the existing one is filled
    // again in place.
    if (*parts == nullptr) {
        made = MakeRegistered<TXeRGBParts>();
        if (!made)
            return false;
        made.get()->SetBitDepth(DisplayBitDepth);
    }
    TXeRGBParts* target = made ? made.get() : *parts;
    TXeRGBBits* sheetBits = nullptr;
    TXeAlpha* sheetAlpha = nullptr;
    if (!LoadImageFile(&sheetBits, &sheetAlpha, fileName, files))
        return false;
    const RegistryHold<TXeRGBBits> sheet(sheetBits);
    const RegistryHold<TXeAlpha> sheetPlane(sheetAlpha);
    // Parts outside the sheet are told, but SetParts is still given the whole table.
    ReportPartsOutside(fileName, *sheet.get(), data);
    if (!target->SetParts(sheet.get(), sheetPlane.get(), data))
        return false;
    // *parts is set only on success. On any failure a newly made object stays in its hold and
    // *parts stays null.
    if (made)
        *parts = made.release();
    return true;
}

void SetupPartsPanel(TXeRGBPanel* panel, TXeRGBParts* parts, const TPartsPlacement& placement)
{
    if (panel == nullptr)
        return;
    // The offsets are set even when no part is shown.
    panel->SetOffsetX(placement.x);
    panel->SetOffsetY(placement.y);
    if (parts == nullptr || placement.part < 0)
        return;
    TXeRGBBits* image = parts->GetImage(placement.part);
    if (image == nullptr)
        return;
    TXeAlpha* alpha = parts->GetAlpha(placement.part);
    panel->SetImage(image);
    panel->SetAlpha(alpha);
    panel->SetMaskMode(alpha != nullptr ? mmAlpha : mmNormal);
    panel->SetSizeX(image->Width());
    const int patterns = parts->GetPattern(placement.part);
    // One pattern's height: a 128-pixel-tall part with 4 patterns gives a panel 32 pixels high,
    // and 0 or fewer patterns gives the whole height.
    panel->SetSizeY(image->Height() / (patterns > 0 ? patterns : 1));
}

void AssignPanelImage(TXeRGBPanel* panel, TXeRGBPanel* source)
{
    if (panel == nullptr || source == nullptr)
        return;
    // The panel points at the same picture objects as the source, and nothing is duplicated.
    panel->SetImage(source->Image());
    panel->SetAlpha(source->Alpha());
    panel->SetMaskMode(source->MaskMode());
}

TXeRGBBits* CreateScreenBits()
{
    RegistryHold<TXeRGBBits> bits = MakeRegistered<TXeRGBBits>();
    // Unlike the other makers, this one throws EGameErr rather than returning null.
    if (!bits)
        throw EGameErr();
    bits.get()->SetBitDepth(DisplayBitDepth);
    if (!bits.get()->Create())
        throw EGameErr();
    return bits.release();
}
