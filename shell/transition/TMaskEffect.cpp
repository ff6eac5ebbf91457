/*
 * Holds the mask transition's two alpha planes: the mask read once from an 8-bit BMP and a work
 * plane of the same size that each level call rebuilds from it. Load makes both through the memory
 * registry and either ends with both planes created or releases them and raises EGameErr; the
 * level calls do nothing until a load succeeds.
 */
#include "shell/transition/TMaskEffect.h"

#include "base/memory/TMemMan.h"
#include "graphics/bitmaps/TXeAlpha.h"
#include "shell/GameExceptions.h"
#include "shell/GameGlobals.h"
#include "shell/helpers/MissingFiles.h"
#include "shell/helpers/OpenedFile.h"

#include <string>

namespace {

constexpr const char* kMaskKind = "transition mask";

} // namespace

TMaskEffect::~TMaskEffect()
{
    Release();
}

void TMaskEffect::Load(TFileMan* files, const AnsiString& fileName)
{
    Release();
    if (MemMan == nullptr)
        throw EGameErr();
    FMask = MemMan->CreateVCL<TXeAlpha>();
    FWorkMask = MemMan->CreateVCL<TXeAlpha>();
    std::string fault;
    if (FMask != nullptr && FWorkMask != nullptr) {
        const OpenedFile file(files, fileName);
        try {
            if (file.get() != nullptr && FMask->LoadAlphaStream(file.get(), 0, 0) && FMask->Created()) {
                // The work plane is sized from the mask and created only after the mask has
                // pixels, so the two planes always match in width and height.
                FWorkMask->Resize(FMask->Width(), FMask->Height());
                FWorkMask->Create();
            }
        } catch (const Exception&) {
            // A broken picture leaves the mask without pixels: refused below.
        }
        // An unopened file is named first; otherwise a mask left without pixels is reported as
        // damaged, and a work plane that fails alone gives no file text.
        if (file.get() == nullptr)
            fault = UnopenedFileText(kMaskKind, fileName, files);
        else if (!FMask->Created())
            fault = DamagedFileText(kMaskKind, fileName, files, "not an 8-bit BMP picture it can read");
    }
    // Both planes are checked, so a work plane that could not be created fails the load even when
    // the mask file read correctly.
    if (FMask == nullptr || FWorkMask == nullptr || !FMask->Created() || !FWorkMask->Created()) {
        Release();
        if (!fault.empty())
            ReportFileFault(fault, fault);
        throw EGameErr(fault);
    }
    FLoaded = true;
}

void TMaskEffect::Release()
{
    if (MemMan != nullptr) {
        MemMan->Delete(FMask);
        MemMan->Delete(FWorkMask);
    }
    // Cleared even without a registry, so Loaded turns false and the level calls become no-ops.
    FMask = nullptr;
    FWorkMask = nullptr;
    FLoaded = false;
}

void TMaskEffect::ExtractLevel(int level)
{
    if (FLoaded)
        FWorkMask->Extract(0, 0, FMask, 0, 0, FMask->Width(), FMask->Height(), level);
}

void TMaskEffect::AddLevel(int level)
{
    if (FLoaded)
        FWorkMask->SAdd(0, 0, FMask, 0, 0, FMask->Width(), FMask->Height(), level);
}

void TMaskEffect::SubLevel(int level)
{
    if (FLoaded)
        FWorkMask->SSub(0, 0, FMask, 0, 0, FMask->Width(), FMask->Height(), level);
}
