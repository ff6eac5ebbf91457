// DirectX::TDDraw: the library's screen: creation with its fallbacks, release, presenting, surfaces and queries.
#include "graphics/display/TDDraw.h"

#include "graphics/pictures/BmpPicture.h"
#include "graphics/pictures/PictureBlock.h"
#include "platform/classes/Application.h"

#include <algorithm>
#include <new>

namespace DirectX {

namespace {

using video::Result;

// Copies the four edges in the same order, so the result keeps edge form; no conversion between
// edges and width/height takes place.
video::Rect ToVideo(const TXeRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// The bits of a full-screen mode for a depth.
int ModeBits(TBitDepth depth)
{
    // Any depth other than bd16 or bd24 yields 32, bd8 and bdNone included; DDrawCreate refuses
    // those two before it sets a mode, so only 16, 24 and 32 reach a mode change.
    return depth == bd16 ? 16 : depth == bd24 ? 24 : 32;
}

} // namespace

// FWindow is null when the owner is not a TWinControl; DDrawCreate then fails at once, and Handle
// and ClientOrigin return their empty values.
TDDraw::TDDraw(TComponent* owner) : TComponent(owner), FWindow(dynamic_cast<TWinControl*>(owner)) {}

TDDraw::~TDDraw()
{
    // Releasing first deletes the listed surfaces and the display surfaces while the device still
    // exists; the loop below then detaches only surfaces that still point at this display.
    if (FEnabled)
        DDrawRelease();
    // Surfaces still owned as components (made while disabled and forgotten by the next enabling)
    // are destroyed by the component base after this display's fields: they must not come back.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* surface = dynamic_cast<TDSurface*>(Components(i)); surface != nullptr && surface->DDraw() == this)
            surface->ForgetDisplay();
    FSurfaceList.clear();
}

// ---- properties ----

void TDDraw::SetFullScreen(bool fullScreen)
{
    // Full screen, refresh rate, triple buffering, depth, screen size and sprite size change only
    // while disabled, because DDrawCreate reads them; a change made while enabled is dropped, not
    // deferred.
    if (!FEnabled)
        FFullScreen = fullScreen;
}

void TDDraw::SetRefreshRate(int rate)
{
    if (!FEnabled)
        FRefreshRate = rate;
}

void TDDraw::SetTripleBuffer(bool triple)
{
    if (!FEnabled)
        FTripleBuffer = triple;
}

void TDDraw::SetBitDepth(TBitDepth depth)
{
    // Only bd16, bd24 and bd32 are stored, the same depths DDrawCreate accepts; bd8 and bdNone are
    // ignored.
    if (!FEnabled && (depth == bd16 || depth == bd24 || depth == bd32))
        FBitDepth = depth;
}

void TDDraw::SetScreenSize(TScreenSize size)
{
    if (FEnabled)
        return;
    FScreenSize = size;
    ScreenSizeDimensions(size, FScreenWidth, FScreenHeight);
    // Clamping keeps the sprite size within the screen, the bound SetSpWidth and SetSpHeight
    // enforce; for example, sprite width 800 with a new 640-wide screen becomes 640.
    FSpriteWidth = std::min(FSpriteWidth, FScreenWidth);
    FSpriteHeight = std::min(FSpriteHeight, FScreenHeight);
}

void TDDraw::SetSpWidth(int w)
{
    // Values outside 1..FScreenWidth are ignored and leave the old width.
    if (!FEnabled && w >= 1 && w <= FScreenWidth)
        FSpriteWidth = w;
}

void TDDraw::SetSpHeight(int h)
{
    if (!FEnabled && h >= 1 && h <= FScreenHeight)
        FSpriteHeight = h;
}

void TDDraw::SetBackType(TBackType type)
{
    // Unlike the other setters, this one works while enabled: the back surface is rebuilt at once,
    // which can turn btVideo into btSystem when video memory fails.
    if (type == FBackType)
        return;
    FBackType = type;
    if (FEnabled)
        CreateBackSurface();
}

void TDDraw::SetEnabled(bool enabled)
{
    if (enabled == FEnabled)
        return;
    if (enabled) {
        // The create result is ignored: Clear and Flip both return early while FEnabled is false,
        // so a failed create leaves the display disabled and nothing is drawn.
        DDrawCreate();
        Clear();
        Flip();
    } else {
        DDrawRelease();
    }
}

// ---- creation and release ----

video::VideoWindow* TDDraw::Handle() const
{
    return FWindow != nullptr ? FWindow->Handle() : nullptr;
}

video::BackEnd& TDDraw::BackEndOf() const
{
    video::VideoWindow* handle = Handle();
    // Without a window handle the process default back end is used, so queries such as
    // DesktopBitDepth still work with no window.
    return handle != nullptr ? handle->Back() : video::DefaultBackEnd();
}

video::Point TDDraw::ClientOrigin() const
{
    // The window's client origin in screen coordinates, or (0,0) with no window; windowed copies
    // into the primary are shifted by it.
    return FWindow != nullptr ? FWindow->ClientToScreen({0, 0}) : video::Point{};
}

bool TDDraw::CreatePrimarySurface(int backBuffers, std::shared_ptr<video::Surface>& primary)
{
    return FDirectDraw->CreatePrimary(backBuffers, primary) == Result::Ok;
}

void TDDraw::DestroyDisplaySurfaces()
{
    // ReleaseBackSurface repoints FDrawSurface at the flip or primary surface, which are deleted
    // next, so it is nulled last.
    ReleaseBackSurface();
    delete FFlipSurface;
    FFlipSurface = nullptr;
    delete FPrimarySurface;
    FPrimarySurface = nullptr;
    FDrawSurface = nullptr;
}

bool TDDraw::DDrawCreate()
{
    if (FWindow == nullptr)
        return false;
    // Already enabled counts as success, and nothing is recreated.
    if (FEnabled)
        return true;
    // Surfaces constructed while disabled are forgotten: neither restored nor destroyed by the display.
    FSurfaceList.clear();
    // 8-bit and undefined depths are refused; windowed mode also requires the desktop itself to
    // run at 16, 24 or 32 bits.
    if (FBitDepth == bd8 || FBitDepth == bdNone)
        return false;
    if (!FFullScreen && (DesktopBitDepth() == bd8 || DesktopBitDepth() == bdNone))
        return false;
    try {
        // The tables are made once and kept across enable cycles; they are reset only on the path
        // where no primary can be made.
        if (!FPatternTable)
            FPatternTable = std::make_unique<TSpPatternTable>();
        if (!FSpriteTable)
            FSpriteTable = std::make_unique<TSpSpriteTable>();
    } catch (const std::bad_alloc&) {
        return false;
    }

    FDirectDraw = video::Device::Create(BackEndOf());
    if (!FDirectDraw)
        return false;
    if (FFullScreen) {
        // Full screen needs both the exclusive cooperative level and the mode change; if either
        // fails, the device is dropped. In windowed mode the level's result is not checked.
        if (FDirectDraw->SetCooperativeLevel(Handle(), true) != Result::Ok ||
            FDirectDraw->SetDisplayMode(FScreenWidth, FScreenHeight, ModeBits(FBitDepth), FRefreshRate) != Result::Ok) {
            FDirectDraw.reset();
            return false;
        }
    } else {
        FDirectDraw->SetCooperativeLevel(Handle(), false);
    }

    // The primary: two back buffers, else one, else none.
    std::shared_ptr<video::Surface> primary;
    // FBufferCount counts the primary plus its back buffers: triple buffering that succeeds gives
    // 3, one back buffer gives 2, and no back buffer leaves 1 with flipping off. Windowed mode
    // uses 0, which turns off rectangle tracking.
    if (FFullScreen) {
        FFlipping = true;
        FBufferCount = 1;
        if (FTripleBuffer && CreatePrimarySurface(2, primary))
            FBufferCount = 3;
        if (!primary && CreatePrimarySurface(1, primary))
            FBufferCount = 2;
        if (!primary) {
            FFlipping = false;
            CreatePrimarySurface(0, primary);
        }
    } else {
        FFlipping = false;
        FBufferCount = 0;
        CreatePrimarySurface(0, primary);
    }
    // Reaching here with no primary means even the zero-back-buffer attempt failed.
    if (!primary) {
        FPatternTable.reset();
        FSpriteTable.reset();
        FDirectDraw.reset();
        return false;
    }

    FPrimarySurface = new TDSurface(this, std::move(primary));
    if (!FFullScreen) {
        // The windowed primary gets a clipper bound to the window, so blits into it are clipped to
        // that window.
        auto clipper = FDirectDraw->CreateClipper();
        clipper->SetWindow(Handle());
        FPrimarySurface->SetClipper(clipper);
    }
    if (FFlipping) {
        std::shared_ptr<video::Surface> backBuffer;
        // If the attached back buffer cannot be fetched, FFlipSurface stays null; PresentTarget
        // then fails, and presents do nothing.
        if (FPrimarySurface->Surface() && FPrimarySurface->Surface()->GetAttachedBackBuffer(backBuffer) == Result::Ok)
            FFlipSurface = new TDSurface(this, std::move(backBuffer));
    }
    CreateBackSurface();
    // CreateBackSurface's own result is not used; this check fails the create only when a back
    // surface was requested and none exists, or when the primary wrapper is not created.
    if (!FPrimarySurface->Created() || (FBackType != btNone && FBackSurface == nullptr)) {
        DestroyDisplaySurfaces();
        FDirectDraw.reset();
        return false;
    }

    // Sprites start hidden with zeroed tables, and the page count is clamped to kSpPageMax before
    // pages 0..FSpritePage are made.
    FSpriteVisible = false;
    FPatternTable->fill({});
    FSpriteTable->fill({});
    FSpritePage = std::min(FSpritePage, kSpPageMax);
    if (!CreateSpritePages(0, FSpritePage)) {
        DestroyDisplaySurfaces();
        FDirectDraw.reset();
        return false;
    }

    // Every set, not just the first FBufferCount, is marked whole-screen dirty, so the first
    // modify present after enabling copies everything into each buffer.
    for (TXeRectSet& set : FModifyRectSets)
        set.UnionRect(ScreenRect());
    FBufferIndex = 0;
    FPrimaryRestored = false;
    // FEnabled is set only after every step succeeds, so on any failure the setters stay usable
    // and the display stays disabled.
    FEnabled = true;
    return true;
}

bool TDDraw::CreateBackSurface()
{
    if (FBackSurface != nullptr)
        ReleaseBackSurface();
    bool result = true;
    if (FBackType != btNone) {
        FBackSurface = new TDSurface(this);
        // Video memory is tried only for btVideo. When that fails, or the type is btSystem, system
        // memory is tried, and success records btSystem; for example, btVideo with no video memory
        // left ends as btSystem.
        if (FBackType == btVideo)
            FBackSurface->Create(bdNone, pfNone, FScreenWidth, FScreenHeight, true);
        if (!FBackSurface->Created() && FBackSurface->Create(bdNone, pfNone, FScreenWidth, FScreenHeight, false))
            FBackType = btSystem;
        // Both attempts failed: the result is false, FBackSurface is null and FBackType keeps its
        // requested value.
        if (!FBackSurface->Created()) {
            delete FBackSurface;
            FBackSurface = nullptr;
            result = false;
        }
    }
    if (FBackSurface != nullptr)
        FBackSurface->SetClipRect(ScreenRect());
    // Without the back surface that was asked for, drawing goes where it would without one.
    FDrawSurface = FBackSurface != nullptr ? FBackSurface : FFlipping ? FFlipSurface : FPrimarySurface;
    return result;
}

void TDDraw::ReleaseBackSurface()
{
    delete FBackSurface;
    FBackSurface = nullptr;
    // With no back surface, drawing goes to the flip buffer when flipping, else straight to the
    // primary.
    FDrawSurface = FFlipping ? FFlipSurface : FPrimarySurface;
}

void TDDraw::DDrawRelease()
{
    if (!FEnabled)
        return;
    FEnabled = false;
    // Sprite pages go before the display surfaces, then the program's listed surfaces, and the
    // device is reset last after every surface is gone.
    DestroySpritePages(0, kSpPageMax);
    DestroyDisplaySurfaces();
    // Each surface's destructor takes it off the list.
    while (!FSurfaceList.empty()) {
        TDSurface* last = FSurfaceList.back();
        delete last;
        // If a destructor left its surface at the back of the list, it is popped here, so the same
        // pointer is not deleted twice.
        if (!FSurfaceList.empty() && FSurfaceList.back() == last)
            FSurfaceList.pop_back();
    }
    FDirectDraw.reset();
}

// ---- presenting ----

void TDDraw::RestorePrimaryIfLost()
{
    if (FPrimarySurface != nullptr && FPrimarySurface->IsLost()) {
        // FPrimaryRestored tells FlipModifyRect to repaint the whole screen next time, instead of
        // only the marked rectangles.
        FPrimarySurface->IsLostAndRestore();
        FPrimaryRestored = true;
    }
}

// The surface a present copies into: the flip buffer, else the primary.
bool TDDraw::PresentTarget(TDSurface*& target) const
{
    // The result is false when the chosen surface or its underlying surface is missing; callers
    // then copy nothing.
    target = FFlipping ? FFlipSurface : FPrimarySurface;
    return target != nullptr && target->Surface() != nullptr;
}

void TDDraw::AdvanceBuffer()
{
    // The index cycles through 0..FBufferCount-1; with 3 it goes 0→1→2→0. With 0 it stays 0.
    if (++FBufferIndex >= FBufferCount)
        FBufferIndex = 0;
}

void TDDraw::PresentSprites()
{
    // When flipping, sprites are drawn on the flip buffer before the flip, so they are on the
    // shown frame; without flipping they are drawn directly on the primary after the copy.
    if (FFlipping) {
        if (FSpriteVisible)
            SpriteDraw(FFlipSurface);
        unsigned flags = DoNotWait ? video::kFlipDoNotWait : video::kFlipWait;
        if (NoVSync)
            flags |= video::kFlipNoVSync;
        FPrimarySurface->Surface()->Flip(flags);
    } else if (FSpriteVisible) {
        SpriteDraw(FPrimarySurface);
    }
}

void TDDraw::Flip()
{
    if (!FEnabled)
        return;
    RestorePrimaryIfLost();
    if (FBackSurface != nullptr) {
        // A full-screen copy follows, so a pending repaint after a restore is no longer needed.
        FPrimaryRestored = false;
        FBackSurface->IsLostAndRestore();
        if (FBufferCount > 0) {
            // Only the current buffer's pending set is emptied; the others become whole-screen
            // dirty. For example, with 3 buffers and index 1, set 1 empties, sets 0 and 2 become
            // the screen, and the index moves to 2.
            for (int i = 0; i < FBufferCount; ++i) {
                TXeRectSet& set = FModifyRectSets[static_cast<std::size_t>(i)];
                if (i == FBufferIndex)
                    set.SetRectEmpty();
                else
                    set.UnionRect(ScreenRect());
            }
            AdvanceBuffer();
        }
        // The copy's result is ignored; a failed copy is not retried.
        WriteDisplayFast(FBackSurface);
    }
    PresentSprites();
}

void TDDraw::FlipModifyRect(TXeRectSet rects)
{
    if (!FEnabled)
        return;
    RestorePrimaryIfLost();
    if (FBackSurface != nullptr) {
        if (FPrimaryRestored) {
            SetModifyRect(ScreenRect());
            FPrimaryRestored = false;
        }
        FBackSurface->IsLostAndRestore();
        if (FBufferCount > 0) {
            // Clipping before the union keeps every set inside the screen. Each buffer receives
            // the rectangles, because each must be brought up to date at its own turn.
            rects.IntersectRect(ScreenRect());
            for (int i = 0; i < FBufferCount; ++i)
                FModifyRectSets[static_cast<std::size_t>(i)].UnionRectSet(rects);
            // A failed copy stays pending and is retried at this buffer's next turn.
            if (WriteDisplayModify(FBackSurface))
                FModifyRectSets[static_cast<std::size_t>(FBufferIndex)].SetRectEmpty();
            AdvanceBuffer();
        } else {
            // With no buffer tracking (windowed), the whole screen is copied every time.
            WriteDisplayFast(FBackSurface);
        }
    }
    PresentSprites();
}

void TDDraw::SetModifyRect(const TXeRect& r)
{
    // Calls are ignored while disabled or with no buffer tracking, and also when the rectangle
    // misses the screen.
    if (!FEnabled || FBufferCount <= 0)
        return;
    TXeRect clipped;
    if (!clipped.IntersectRect(r, ScreenRect()))
        return;
    for (int i = 0; i < FBufferCount; ++i)
        FModifyRectSets[static_cast<std::size_t>(i)].UnionRect(clipped);
}

bool TDDraw::CanFlip()
{
    if (!FEnabled)
        return false;
    // Without flipping nothing is pending, so drawing may always proceed; otherwise it proceeds
    // only when the flip status reports Ok.
    if (!FFlipping)
        return true;
    RestorePrimaryIfLost();
    return FPrimarySurface->Surface()->GetFlipStatus() == Result::Ok;
}

bool TDDraw::CanDraw()
{
    if (!FEnabled)
        return false;
    RestorePrimaryIfLost();
    // The back surface is restored before the blit status of the drawing surface is asked.
    if (FBackSurface != nullptr)
        FBackSurface->IsLostAndRestore();
    return FDrawSurface != nullptr && FDrawSurface->Surface() != nullptr &&
           FDrawSurface->Surface()->GetBltStatus() == Result::Ok;
}

void TDDraw::Write(TDSurface* src)
{
    if (!FEnabled || src == nullptr || src->Surface() == nullptr)
        return;
    // Without a back surface the source goes straight to the present target; otherwise it is
    // copied asynchronously over the back surface and shows at the next Flip.
    if (FBackSurface == nullptr) {
        WriteDisplay(src);
        return;
    }
    FBackSurface->IsLostAndRestore();
    const video::Rect screen = ToVideo(ScreenRect());
    FBackSurface->Surface()->Blt(&screen, src->Surface().get(), &screen, video::kBltAsync);
}

bool TDDraw::WriteDisplay(TDSurface* src)
{
    RestorePrimaryIfLost();
    TDSurface* target = nullptr;
    if (!PresentTarget(target) || src == nullptr || src->Surface() == nullptr)
        return false;
    const video::Rect screen = ToVideo(ScreenRect());
    video::Rect to = screen;
    // Only the windowed, non-flipping case is offset by the client origin; full-screen copies
    // start at (0,0).
    if (!FFlipping && !FFullScreen) {
        const video::Point origin = ClientOrigin();
        to = screen.Offset(origin.x, origin.y);
    }
    return target->Surface()->Blt(&to, src->Surface().get(), &screen, video::kBltAsync) == Result::Ok;
}

bool TDDraw::WriteDisplayFast(TDSurface* src)
{
    // Blt4Div takes priority; windowed copies go through WriteDisplay's offset Blt, and BltFast is
    // used only for the flip buffer or the full-screen primary.
    if (Blt4Div)
        return WriteDisplayFast4Div(src);
    if (!FFlipping && !FFullScreen)
        return WriteDisplay(src);
    RestorePrimaryIfLost();
    TDSurface* target = nullptr;
    if (!PresentTarget(target) || src == nullptr || src->Surface() == nullptr)
        return false;
    return target->Surface()->BltFast(0, 0, *src->Surface(), ToVideo(ScreenRect())) == Result::Ok;
}

// Copies one strip of the screen: BltFast into a flip buffer or the full-screen primary, a
// clipped Blt into the window.
bool TDDraw::CopyStrip(TDSurface* src, const TXeRect& strip)
{
    TDSurface* target = nullptr;
    if (!PresentTarget(target) || src == nullptr || src->Surface() == nullptr)
        return false;
    const video::Rect from = ToVideo(strip);
    if (FFlipping || FFullScreen)
        return target->Surface()->BltFast(strip.left, strip.top, *src->Surface(), from) == Result::Ok;
    const video::Point origin = ClientOrigin();
    const video::Rect to = from.Offset(origin.x, origin.y);
    return target->Surface()->Blt(&to, src->Surface().get(), &from, video::kBltAsync) == Result::Ok;
}

bool TDDraw::WriteDisplayFast4Div(TDSurface* src)
{
    RestorePrimaryIfLost();
    // For example, height 480 gives strips 0-120, 120-240, 240-360 and 360-480.
    const int rows = FScreenHeight / 4;
    bool result = true;
    for (int i = 0; i < 4; ++i) {
        // A primary lost between strips ends the copy with false, and the remaining strips are
        // skipped.
        if (FPrimarySurface->IsLost())
            return false;
        if (!CopyStrip(src, XeRect(0, i * rows, FScreenWidth, (i + 1) * rows)))
            result = false;
    }
    return result;
}

// BltFast of each rectangle of `rects` into the flip buffer or the full-screen primary.
bool TDDraw::BltFastRects(TDSurface* src, const TXeRectSet& rects)
{
    TDSurface* target = nullptr;
    if (!PresentTarget(target) || src == nullptr || src->Surface() == nullptr)
        return false;
    bool result = true;
    // One failed rectangle makes the result false, but the rest are still copied.
    for (const TXeRect& r : rects)
        if (target->Surface()->BltFast(r.left, r.top, *src->Surface(), ToVideo(r)) != Result::Ok)
            result = false;
    return result;
}

bool TDDraw::WriteDisplayModify(TDSurface* src)
{
    if (Blt4Div)
        return WriteDisplayModify4Div(src);
    if (FBufferCount == 0)
        return WriteDisplayFast(src);
    RestorePrimaryIfLost();
    // Every set lies inside the screen already: whatever is added to one is clipped to it first.
    const TXeRectSet& rects = FModifyRectSets[static_cast<std::size_t>(FBufferIndex)];
    // Nothing is pending, which counts as success, so FlipModifyRect empties the set as usual.
    if (rects.IsRectEmpty())
        return true;
    return BltFastRects(src, rects);
}

bool TDDraw::WriteDisplayModify4Div(TDSurface* src)
{
    if (FBufferCount == 0)
        return WriteDisplayFast4Div(src);
    RestorePrimaryIfLost();
    const int rows = FScreenHeight / 4;
    bool result = true;
    for (int i = 0; i < 4; ++i) {
        if (FPrimarySurface->IsLost())
            return false;
        // Each strip works on a copy, so the stored set stays whole until FlipModifyRect clears it
        // after success.
        TXeRectSet rects = FModifyRectSets[static_cast<std::size_t>(FBufferIndex)];
        rects.IntersectRect(XeRect(0, i * rows, FScreenWidth, (i + 1) * rows));
        if (!BltFastRects(src, rects))
            result = false;
    }
    return result;
}

bool TDDraw::DrawPrimary(int x, int y, TDSurface* src, int sx, int sy, int w, int h)
{
    if (!FEnabled)
        return false;
    RestorePrimaryIfLost();
    // A missing source counts as success with nothing drawn. The blit goes directly into the
    // primary, bypassing the back surface and the flip buffer, and its result is ignored.
    if (src == nullptr || src->Surface() == nullptr)
        return true;
    const video::Rect from{sx, sy, sx + w, sy + h};
    video::Rect to{x, y, x + w, y + h};
    if (!FFullScreen) {
        const video::Point origin = ClientOrigin();
        to = to.Offset(origin.x, origin.y);
    }
    FPrimarySurface->Surface()->Blt(&to, src->Surface().get(), &from, video::kBltAsync);
    return true;
}

// ---- the drawing surface ----

void TDDraw::Clear()
{
    // Clear and Fill act on the drawing surface: the back surface when present, else the flip
    // buffer or the primary.
    if (FEnabled && FDrawSurface != nullptr)
        FDrawSurface->Clear();
}

void TDDraw::Fill(TXeRGB c)
{
    if (FEnabled && FDrawSurface != nullptr)
        FDrawSurface->Fill(c);
}

bool TDDraw::GetDC(void** dc)
{
    return FEnabled && FDrawSurface != nullptr && FDrawSurface->GetDC(dc);
}

bool TDDraw::ReleaseDC(void* dc)
{
    return FEnabled && FDrawSurface != nullptr && FDrawSurface->ReleaseDC(dc);
}

bool TDDraw::Lock()
{
    // This lock is non-reentrant: a second Lock undoes its increment and returns false. Only the
    // two fields change; no surface is locked. Unlock resets both.
    ++FLockCount;
    if (FLockCount == 1 && !FLocked) {
        FLocked = true;
        return true;
    }
    --FLockCount;
    return false;
}

bool TDDraw::Unlock()
{
    if (!FLocked)
        return false;
    FLocked = false;
    FLockCount = 0;
    return true;
}

// ---- surfaces of the program ----

TDSurface* TDDraw::CreateSurface(TBitDepth bd, TPixFormat pf, int w, int h, bool videoMemory)
{
    if (!FEnabled)
        return nullptr;
    auto* surface = new TDSurface(this);
    // On failure the half-made surface is deleted and null is returned.
    if (!surface->Create(bd, pf, w, h, videoMemory)) {
        delete surface;
        return nullptr;
    }
    return surface;
}

TDSurface* TDDraw::CreateSurface(int w, int h, bool videoMemory)
{
    if (!FEnabled)
        return nullptr;
    // The primary's depth and pixel format make the new surface match the screen.
    return CreateSurface(FPrimarySurface->BitDepth(), FPrimarySurface->PixFormat(), w, h, videoMemory);
}

TDSurface* TDDraw::CreateSurfaceFromBitmap(TStream* stream, bool videoMemory)
{
    if (!FEnabled || stream == nullptr)
        return nullptr;
    const TPixFormat format = FPrimarySurface->PixFormat();
    unsigned char* raw = nullptr;
    int w = 0;
    int h = 0;
    // The bitmap is decoded into the primary's pixel format; if surface creation fails, null is
    // returned after loading.
    if (!LoadBmp(stream, &raw, &w, &h, format) || raw == nullptr)
        return nullptr;
    const TPictureMemory block(raw);
    TDSurface* surface = CreateSurface(FPrimarySurface->BitDepth(), format, w, h, videoMemory);
    if (surface != nullptr)
        surface->PutPat(0, 0, w, h, block.get());
    return surface;
}

bool TDDraw::AddSurfaceList(TDSurface* surface)
{
    // Null is ignored but still reports true; duplicates are not checked, so a surface added twice
    // stays listed once after one DelSurfaceList.
    if (surface != nullptr)
        FSurfaceList.push_back(surface);
    return true;
}

bool TDDraw::DelSurfaceList(TDSurface* surface)
{
    // Only the first match is removed; the result is false when the surface is not listed.
    const auto it = std::find(FSurfaceList.begin(), FSurfaceList.end(), surface);
    if (it == FSurfaceList.end())
        return false;
    FSurfaceList.erase(it);
    return true;
}

bool TDDraw::RestoreAllSurfaces()
{
    if (!FEnabled)
        return false;
    // A restore handler may add or destroy surfaces: walk a copy and skip those gone meanwhile. A
    // handler's failure is reported and the other surfaces are still restored.
    const std::vector<TDSurface*> surfaces = FSurfaceList;
    for (TDSurface* surface : surfaces) {
        if (std::find(FSurfaceList.begin(), FSurfaceList.end(), surface) == FSurfaceList.end())
            continue;
        try {
            surface->IsLostAndRestore();
        } catch (const std::exception& error) {
            // The failing surface's exception goes to the application handler, and the loop
            // continues; the result is true whenever the display is enabled.
            Application().HandleException(surface, error);
        }
    }
    return true;
}

// ---- queries ----

std::unique_ptr<video::Device> TDDraw::TemporaryDevice() const
{
    return video::Device::Create(BackEndOf());
}

// The second argument is ignored.
void TDDraw::ENumDisplayModes(std::vector<TDisplayMode>* list, bool)
{
    if (list == nullptr)
        return;
    list->clear();
    std::unique_ptr<video::Device> temporary;
    video::Device* device = FDirectDraw.get();
    // The live device is used when enabled; otherwise a temporary device is made on the same back
    // end and freed on return.
    if (!FEnabled || device == nullptr) {
        temporary = TemporaryDevice();
        device = temporary.get();
    }
    if (device == nullptr)
        return;
    for (const video::DisplayModeDesc& desc : device->EnumDisplayModes()) {
        TDisplayMode mode;
        const DDPIXELFORMAT pf = PixelFormatOf(desc.layout);
        mode.RMask = pf.dwRBitMask;
        mode.GMask = pf.dwGBitMask;
        mode.BMask = pf.dwBBitMask;
        // The alpha mask is reported only when the format carries the alpha flag.
        mode.AMask = (pf.dwFlags & DDPF_ALPHAPIXELS) ? pf.dwRGBAlphaBitMask : 0;
        DDPFToFormat(pf, mode.BitDepth, mode.PixFormat);
        // Modes whose depth cannot be mapped, or whose size is not a known TScreenSize, are
        // skipped.
        if (mode.BitDepth == bdNone || !ScreenSizeOf(desc.width, desc.height, mode.ScreenSize))
            continue;
        list->push_back(mode);
    }
}

bool TDDraw::CheckDisplayMode(TBitDepth bd, TScreenSize ss)
{
    std::vector<TDisplayMode> modes;
    ENumDisplayModes(&modes, true);
    return std::any_of(modes.begin(), modes.end(),
                       [&](const TDisplayMode& m) { return m.BitDepth == bd && m.ScreenSize == ss; });
}

void TDDraw::GetAvailableVidMem(unsigned long& total, unsigned long& free)
{
    total = 0;
    free = 0;
    std::unique_ptr<video::Device> temporary;
    // The device choice is the same as in ENumDisplayModes: live when enabled, else temporary.
    video::Device* device = FEnabled ? FDirectDraw.get() : (temporary = TemporaryDevice()).get();
    if (device == nullptr)
        return;
    std::uint64_t t = 0;
    std::uint64_t f = 0;
    device->GetAvailableVidMem(t, f);
    total = static_cast<unsigned long>(t);
    free = static_cast<unsigned long>(f);
}

bool TDDraw::GetCaps(video::DeviceCaps* driverCaps, video::DeviceCaps* helCaps)
{
    // The outputs are zeroed first, so a false return leaves them empty.
    if (driverCaps != nullptr)
        *driverCaps = {};
    if (helCaps != nullptr)
        *helCaps = {};
    std::unique_ptr<video::Device> temporary;
    video::Device* device = FEnabled ? FDirectDraw.get() : (temporary = TemporaryDevice()).get();
    if (device == nullptr)
        return false;
    if (driverCaps != nullptr)
        *driverCaps = device->GetCaps();
    // Both outputs receive the same GetCaps result; no separate capability query is made for the
    // second.
    if (helCaps != nullptr)
        *helCaps = device->GetCaps();
    return true;
}

TBitDepth TDDraw::DesktopBitDepth()
{
    video::BackEnd& back = BackEndOf();
    // A back end that will not start gives bdNone, as does any bit count outside 8, 16, 24 and 32;
    // either makes windowed DDrawCreate fail.
    if (!back.Start())
        return bdNone;
    switch (back.DesktopLayout().bitCount) {
    case 8: return bd8;
    case 16: return bd16;
    case 24: return bd24;
    case 32: return bd32;
    default: return bdNone;
    }
}

} // namespace DirectX
