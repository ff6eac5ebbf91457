/*
 * Loads the halo transition's backdrop and sprites as bitmaps made through the memory registry,
 * each read from a BMP opened through the file manager. Load stops at the first null bitmap,
 * releases whatever it made and raises EGameErr carrying any file fault; Release and the
 * destructor give each held bitmap back to the registry.
 */
#include "shell/transition/THaloEffect.h"

#include "base/memory/TMemMan.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "shell/GameExceptions.h"
#include "shell/GameGlobals.h"
#include "shell/helpers/MissingFiles.h"
#include "shell/helpers/OpenedFile.h"

#include <string>

namespace {

constexpr const char* kHaloKind = "halo picture";

// A new bitmap of the depth holding the named BMP, or null with the file's fault, when it has one.
TXeRGBBits* LoadBitmap(TFileMan* files, const char* name, TBitDepth depth, std::string& fault)
{
    TXeRGBBits* bits = MemMan->CreateVCL<TXeRGBBits>();
    if (bits == nullptr)
        return nullptr;
    bits->SetBitDepth(depth);
    const OpenedFile file(files, name);
    bool loaded = false;
    try {
        // Short-circuits: the stream is decoded only when the file opened, and the picture counts
        // only if the bitmap ends up created; an exception while decoding counts as not loaded.
        loaded = file.get() != nullptr && bits->DrawBmpStream(file.get(), 0, 0) && bits->Created();
    } catch (const Exception&) {
        loaded = false;
    }
    // An unopened file is reported ahead of a damaged one; a good load leaves the fault text
    // untouched.
    if (file.get() == nullptr)
        fault = UnopenedFileText(kHaloKind, name, files);
    else if (!loaded)
        fault = DamagedFileText(kHaloKind, name, files, "not a BMP picture it can read");
    if (!loaded)
        MemMan->Delete(bits);
    return bits;
}

} // namespace

THaloEffect::~THaloEffect()
{
    Release();
}

void THaloEffect::Load(TFileMan* files, TBitDepth depth)
{
    // Releasing first means a second Load never keeps bitmaps from the previous set.
    Release();
    // Without the registry nothing can be made, so the error carries no file name.
    if (MemMan == nullptr)
        throw EGameErr();
    std::string fault;
    FBack = LoadBitmap(files, kBackFile, depth, fault);
    bool complete = FBack != nullptr;
    for (int k = 0; k < kSpriteCount && complete; ++k) {
        FSprites[static_cast<std::size_t>(k)] = LoadBitmap(files, kSpriteFiles[static_cast<std::size_t>(k)], depth, fault);
        complete = FSprites[static_cast<std::size_t>(k)] != nullptr;
    }
    if (!complete) {
        Release();
        // Only a named file fault goes to stderr; a failure with no fault text still raises
        // EGameErr, with empty text.
        if (!fault.empty())
            ReportFileFault(fault, fault);
        throw EGameErr(fault);
    }
    FLoaded = true;
}

void THaloEffect::Release()
{
    if (MemMan != nullptr) {
        MemMan->Delete(FBack);
        for (TXeRGBBits*& sprite : FSprites)
            MemMan->Delete(sprite);
    }
    // Cleared even when no registry exists, so Loaded and the accessors never show a stale set.
    FBack = nullptr;
    FSprites = {};
    FLoaded = false;
}
