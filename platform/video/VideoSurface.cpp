// Surface, Clipper and Palette of the video service: pictures in our own memory, blits, colour keys, flips and loss.
#include "platform/video/VideoSurface.h"

#include "platform/video/ChangedRows.h"
#include "platform/video/DeviceCore.h"
#include "platform/video/RowPrefetch.h"
#include "platform/video/VideoBackEnd.h"

#include <algorithm>
#include <cstring>

namespace video {

namespace {

// Ids start at 1, so a log entry's source of 0 can mean that there is no source surface.
std::atomic<int> nextSurfaceId{1};

void StorePixel(std::uint8_t* p, std::uint32_t value, int bytes)
{
    // The low byte is stored first, the reverse of ReadPixel.
    for (int i = 0; i < bytes; ++i, value >>= 8)
        p[i] = static_cast<std::uint8_t>(value);
}

// Fills `r` of `s` with the low bytes of `value`: the first row pixel by pixel, the others as copies of it.
void FillRect(Storage& s, const Rect& r, std::uint32_t value)
{
    std::uint8_t* first = s.At(r.left, r.top);
    for (int x = 0; x < r.Width(); ++x)
        StorePixel(first + static_cast<std::ptrdiff_t>(x) * s.bytes, value, s.bytes);
    const std::size_t rowBytes = static_cast<std::size_t>(r.Width()) * s.bytes;
    // Every row after the first is a copy of the first row, which already holds the filled pixels.
    for (int y = r.top + 1; y < r.bottom; ++y)
        std::memcpy(s.At(r.left, y), first, rowBytes);
}

// Copies rows of `rowBytes` between buffers that may be the same one.
void CopyRows(std::uint8_t* dst, std::ptrdiff_t dstPitch, const std::uint8_t* src, std::ptrdiff_t srcPitch,
              std::size_t rowBytes, int rows)
{
    // When the destination lies after the source in memory, copying from the bottom row up keeps
    // source rows that overlap the destination from being overwritten before they are read.
    // memmove handles the overlap within one row.
    if (dst > src) { // overlapping with the destination below: go bottom up
        dst += (rows - 1) * dstPitch;
        src += (rows - 1) * srcPitch;
        dstPitch = -dstPitch;
        srcPitch = -srcPitch;
    }
    const bool prefetch = rowBytes <= kPrefetchRowBytes;
    for (int y = 0; y < rows; ++y, dst += dstPitch, src += srcPitch) {
        // Rows kPrefetchRows ahead are requested for both reading and writing, but only while such
        // a row exists within the copy.
        if (prefetch && y + kPrefetchRows < rows) {
            PrefetchRow(src + kPrefetchRows * srcPitch, rowBytes, false);
            PrefetchRow(dst + kPrefetchRows * dstPitch, rowBytes, true);
        }
        std::memmove(dst, src, rowBytes);
    }
}

// Copies pixels whose value lies outside low..high.
void CopyKeyedRows(std::uint8_t* dst, std::ptrdiff_t dstPitch, const std::uint8_t* src, std::ptrdiff_t srcPitch,
                   int width, int rows, int bytes, std::uint32_t low, std::uint32_t high)
{
    for (int y = 0; y < rows; ++y, dst += dstPitch, src += srcPitch)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* s = src + static_cast<std::ptrdiff_t>(x) * bytes;
            const std::uint32_t v = ReadPixel(s, bytes);
            // The key range is inclusive: a key of 0..0 skips exactly the pixels whose value is 0.
            if (v < low || v > high)
                std::memcpy(dst + static_cast<std::ptrdiff_t>(x) * bytes, s, static_cast<std::size_t>(bytes));
        }
}

} // namespace

// ---- device state, storage, flip chain ----

PixelLayout DeviceCore::DisplayLayout() const
{
    // The layout of a set mode applies only while the device holds the display exclusively;
    // otherwise the desktop's layout applies.
    return exclusive && modeSet ? modeLayout : backEnd.DesktopLayout();
}

bool DeviceCore::TakeVideoMemory(std::uint64_t bytes)
{
    const std::uint64_t budget = backEnd.VideoMemoryBytes();
    // The first test keeps budget - videoUsed from wrapping around when the use already exceeds
    // the budget. With a budget of 100 and 60 in use, a request for 50 is refused, since 50 > 40.
    if (videoUsed > budget || bytes > budget - videoUsed)
        return false;
    videoUsed += bytes;
    return true;
}

void DeviceCore::GiveVideoMemory(std::uint64_t bytes)
{
    // The use is clamped at zero instead of wrapping.
    videoUsed -= std::min(bytes, videoUsed);
}

std::uint64_t PictureBytes(int width, int height, const PixelLayout& layout)
{
    // A side of 0 or less, or of more than 32768, answers 0, which also keeps pitch * height far
    // from overflowing.
    constexpr std::uint64_t kMaxSide = 1 << 15;
    if (width <= 0 || height <= 0 || !layout.Valid() || static_cast<std::uint64_t>(width) > kMaxSide ||
        static_cast<std::uint64_t>(height) > kMaxSide)
        return 0;
    // The pitch is rounded up to a multiple of 16, as Storage does, so this count matches a
    // Storage's pixel bytes: a width of 3 at 2 bytes a pixel gives 6 bytes, rounded to 16.
    const std::uint64_t pitch = (static_cast<std::uint64_t>(width) * layout.BytesPerPixel() + 15) & ~std::uint64_t{15};
    return pitch * static_cast<std::uint64_t>(height);
}

Storage::Storage(int width, int height, const PixelLayout& layout)
    : width(width), height(height), layout(layout), bytes(layout.BytesPerPixel()),
      pitch((static_cast<std::ptrdiff_t>(width) * layout.BytesPerPixel() + 15) & ~std::ptrdiff_t{15}),
      pixels(static_cast<std::size_t>(pitch) * height, 0)
{
}

FlipChain::FlipChain(std::shared_ptr<DeviceCore> core, int count, Size size, const PixelLayout& layout, bool windowed)
    : core(std::move(core)), windowed(windowed)
{
    buffers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        buffers.emplace_back(size.width, size.height, layout);
    // There is one stale list for each buffer: the screen area that changed while that buffer was
    // hidden.
    stale.resize(static_cast<std::size_t>(count));
}

FlipChain::~FlipChain()
{
    core->GiveVideoMemory(videoBytes);
}

Rect FlipChain::Publish(int index, const Rect& r)
{
    // In window mode the buffers cover the screen and only the client area reaches the front
    // buffer. With the origin at (100,50), a 640x480 client and r = (90,40,200,100), shown is
    // (100,50,200,100), which is published as (0,0,100,50).
    VideoWindow* window = core->window;
    const Point origin = windowed ? window->ClientOrigin() : Point{};
    const Size client = windowed ? window->ClientSize() : Size{buffers[0].width, buffers[0].height};
    const Rect shown = Intersect(r, Rect{origin.x, origin.y, origin.x + client.width, origin.y + client.height});
    if (shown.Empty())
        return {};
    Storage& s = buffers[static_cast<std::size_t>(index)];
    const Rect changed =
        window->Front().Publish(shown.Offset(-origin.x, -origin.y), s.At(shown.left, shown.top), s.pitch);
    // The rectangle that changed is turned back into buffer (screen) coordinates.
    return changed.Empty() ? Rect{} : changed.Offset(origin.x, origin.y);
}

void FlipChain::NoteScreenChange(const Rect& changed)
{
    // Each hidden buffer notes the area, so that when it becomes visible it is published there
    // again to replace what the front buffer shows now.
    for (int i = 0; i < Count(); ++i)
        if (i != visible)
            stale[static_cast<std::size_t>(i)].Add(changed);
}

void FlipChain::Written(int index, const Rect& r)
{
    // A hidden buffer's writes are only noted; they reach the front buffer when a flip makes that
    // buffer visible.
    if (index != visible) {
        stale[static_cast<std::size_t>(index)].Add(r);
        return;
    }
    NoteScreenChange(Publish(index, r));
    core->window->FrontChanged();
}

void FlipChain::Advance()
{
    // Surfaces find their buffer as visible + role, so moving visible moves the primary and
    // back-buffer roles together.
    visible = (visible + 1) % Count();
    RectList shown;
    // The swap leaves the newly visible buffer's list empty. Publishing each of its areas marks
    // them stale in the other buffers, the one just hidden included.
    std::swap(shown, stale[static_cast<std::size_t>(visible)]);
    for (const Rect& r : shown.Rects())
        NoteScreenChange(Publish(visible, r));
    core->window->FrontChanged();
}

void FlipChain::Renew(std::uint8_t fill)
{
    // A hidden buffer's list is cleared and then set to its full bounds. The visible buffer is
    // published whole, which also marks every other buffer stale.
    for (int i = 0; i < Count(); ++i) {
        Storage& s = buffers[static_cast<std::size_t>(i)];
        std::fill(s.pixels.begin(), s.pixels.end(), fill);
        stale[static_cast<std::size_t>(i)].Clear();
        Written(i, s.Bounds());
    }
}

// ---- clipper and palette ----

void Clipper::SetClipList(std::span<const Rect> rects)
{
    list_.assign(rects.begin(), rects.end());
    // A clip list and a window exclude each other: setting one drops the other.
    window_ = nullptr;
}

void Clipper::SetWindow(VideoWindow* window)
{
    window_ = window;
    list_.clear();
}

std::vector<Rect> Clipper::ClipRects() const
{
    // A window clipper clips to the window's client area in screen coordinates, read anew on each
    // call.
    if (window_ == nullptr)
        return list_;
    const Point o = window_->ClientOrigin();
    const Size s = window_->ClientSize();
    return {Rect{o.x, o.y, o.x + s.width, o.y + s.height}};
}

Palette::Palette(std::span<const std::uint32_t, 256> entries)
{
    std::copy(entries.begin(), entries.end(), this->entries.begin());
}

// ---- surface ----

Surface::Surface(std::shared_ptr<DeviceCore> core, std::unique_ptr<Storage> storage, bool videoMemory)
    : core_(std::move(core)), own_(std::move(storage)), videoMemory_(videoMemory), id_(nextSurfaceId++)
{
    // Registering lets the back end's LoseSurfaces reach this surface; the destructor unregisters
    // it.
    core_->backEnd.Register(this);
}

Surface::Surface(std::shared_ptr<DeviceCore> core, std::shared_ptr<FlipChain> chain, int role)
    : core_(std::move(core)), chain_(std::move(chain)), role_(role), videoMemory_(true), id_(nextSurfaceId++)
{
    core_->backEnd.Register(this);
}

Surface::~Surface()
{
    core_->backEnd.Unregister(this);
    // A chain surface destroyed while locked gives back its count, so that Flip is not refused for
    // good.
    if (locked_ && chain_)
        --chain_->locks;
    // Only a surface with its own video-memory picture returns its bytes; a flip chain returns its
    // own when it goes.
    if (own_ && videoMemory_)
        core_->GiveVideoMemory(PictureBytes(own_->width, own_->height, own_->layout));
}

Storage& Surface::Buffer() const
{
    return own_ ? *own_ : chain_->buffers[static_cast<std::size_t>(BufferIndex())];
}

int Surface::BufferIndex() const
{
    // The role counts from the visible buffer: with 3 buffers, visible 2 and role 1, the index is
    // 0. A surface with its own storage answers -1.
    return chain_ ? (chain_->visible + role_) % chain_->Count() : -1;
}

bool Surface::Lost() const
{
    // All surfaces of one chain share one loss flag.
    return chain_ ? chain_->lost : lost_;
}

Result Surface::Usable() const
{
    // A released device answers Released before loss, and loss before Busy.
    if (core_->released)
        return Result::Released;
    if (Lost())
        return Result::SurfaceLost;
    return locked_ ? Result::Busy : Result::Ok;
}

void Surface::Written(const Rect& r)
{
    // A surface with its own storage has nothing to publish; only chain buffers reach the screen.
    if (chain_)
        chain_->Written(BufferIndex(), r);
}

void Surface::Log(LogEntry::Kind kind, const Rect& dst, const Surface* src, const Rect& srcRect, Result result) const
{
    LogEntry entry;
    entry.kind = kind;
    entry.surface = id_;
    entry.buffer = BufferIndex();
    entry.dst = dst;
    entry.source = src != nullptr ? src->id_ : 0;
    entry.src = srcRect;
    entry.result = result;
    core_->backEnd.Record(entry);
}

Result Surface::GetDesc(SurfaceDesc& desc) const
{
    if (core_->released)
        return Result::Released;
    const Storage& s = Buffer();
    // Role 0 of a chain is the primary surface and any other role is a back buffer; a surface
    // without a chain is off-screen.
    desc.kind = !chain_ ? SurfaceDesc::OffScreen : role_ == 0 ? SurfaceDesc::Primary : SurfaceDesc::BackBuffer;
    desc.width = s.width;
    desc.height = s.height;
    desc.layout = s.layout;
    desc.videoMemory = videoMemory_;
    desc.backBufferCount = chain_ ? chain_->Count() - 1 : 0;
    return Result::Ok;
}

Result Surface::Lock(LockedView& view)
{
    const Result result = Usable();
    // Failed locks are logged too, with the buffer's bounds.
    Log(LogEntry::Lock, Buffer().Bounds(), nullptr, {}, result);
    if (result != Result::Ok)
        return result;
    Storage& s = Buffer();
    view.bits = s.pixels.data();
    view.pitch = s.pitch;
    locked_ = true;
    // The chain counts locks on all its surfaces, and Flip refuses while any is held.
    if (chain_)
        ++chain_->locks;
    return Result::Ok;
}

Result Surface::Unlock()
{
    if (!locked_)
        return Result::NotLocked;
    // The lock is dropped even on a released device, but nothing is published there.
    locked_ = false;
    if (chain_)
        --chain_->locks;
    if (core_->released)
        return Result::Released;
    // The caller may have written anywhere.
    Written(Buffer().Bounds());
    return Result::Ok;
}

Result Surface::IsLost() const
{
    // Unlike the other calls, a released device answers SurfaceLost here.
    if (core_->released)
        return Result::SurfaceLost;
    return Lost() ? Result::SurfaceLost : Result::Ok;
}

Result Surface::Restore()
{
    if (core_->released)
        return Result::Released;
    if (!Lost())
        return Result::Ok;
    if (!core_->backEnd.CanRestore()) {
        // The surface stays lost, and the refusal is logged.
        Log(LogEntry::Restore, Buffer().Bounds(), nullptr, {}, Result::WrongMode);
        return Result::WrongMode;
    }
    const std::uint8_t fill = core_->backEnd.RestoreFill();
    if (chain_) {
        // The flag is cleared before Renew, which publishes the filled buffers to the front
        // buffer.
        chain_->lost = false;
        chain_->Renew(fill);
    } else {
        lost_ = false;
        // A surface with its own storage is only refilled; it is never shown directly.
        std::fill(own_->pixels.begin(), own_->pixels.end(), fill);
    }
    Log(LogEntry::Restore, Buffer().Bounds(), nullptr, {}, Result::Ok);
    return Result::Ok;
}

void Surface::Lose(LossScope scope)
{
    const bool primary = static_cast<bool>(chain_);
    // Chain surfaces are lost under every scope. VideoMemory also takes video-memory surfaces with
    // their own storage, All takes every surface, and any other scope takes chain surfaces only.
    const bool taken = scope == LossScope::All || primary || (scope == LossScope::VideoMemory && videoMemory_);
    if (!taken)
        return;
    if (chain_)
        chain_->lost = true;
    else
        lost_ = true;
}

// The parts of `dst` a blit may write: trimmed by the clipper, or all of it when it lies inside
// the surface and there is no clipper.
Result Surface::ClipTargets(const Rect& dst, std::vector<Rect>& pieces) const
{
    const Rect bounds = Buffer().Bounds();
    if (!clipper_) {
        // Without a clipper the destination must be non-empty and lie wholly inside the surface.
        if (!bounds.Contains(dst) || dst.Empty())
            return Result::InvalidRect;
        pieces.push_back(dst);
        return Result::Ok;
    }
    // With a clipper, pieces are trimmed to both the clip rectangles and the surface. No pieces at
    // all still answers Ok, and then nothing is written.
    for (const Rect& c : clipper_->ClipRects()) {
        const Rect piece = Intersect(Intersect(dst, c), bounds);
        if (!piece.Empty())
            pieces.push_back(piece);
    }
    return Result::Ok;
}

Result Surface::Blt(const Rect* dstRect, Surface* src, const Rect* srcRect, unsigned flags, std::uint32_t fill)
{
    Storage& d = Buffer();
    const Rect dst = dstRect != nullptr ? *dstRect : d.Bounds();
    const bool filling = (flags & kBltColorFill) != 0;
    Rect from;
    // Every outcome is logged; from stays empty until the source rectangle is known.
    const auto finish = [&](Result result) {
        Log(filling ? LogEntry::Fill : LogEntry::Blt, dst, filling ? nullptr : src, from, result);
        return result;
    };
    if (const Result r = Usable(); r != Result::Ok)
        return finish(r);
    std::vector<Rect> pieces;
    // A colour fill ignores src and srcRect and writes the low bytes of fill into each clipped
    // piece.
    if (filling) {
        if (const Result r = ClipTargets(dst, pieces); r != Result::Ok)
            return finish(r);
        for (const Rect& piece : pieces) {
            FillRect(d, piece, fill);
            Written(piece);
        }
        return finish(Result::Ok);
    }
    if (src == nullptr)
        return finish(Result::Failed);
    // A source that is released, lost or locked fails the blit with the same answer.
    if (const Result r = src->Usable(); r != Result::Ok)
        return finish(r == Result::Busy ? Result::Busy : r);
    Storage& s = src->Buffer();
    from = srcRect != nullptr ? *srcRect : s.Bounds();
    // There is no stretching: the source must lie inside its surface and match the destination in
    // size.
    if (from.Empty() || !s.Bounds().Contains(from) || from.Width() != dst.Width() || from.Height() != dst.Height())
        return finish(Result::InvalidRect);
    if (!(s.layout == d.layout))
        return finish(Result::InvalidFormat);
    const bool keyed = (flags & kBltKeySrc) != 0;
    if (keyed && !src->colorKey_)
        return finish(Result::NoColorKey);
    if (const Result r = ClipTargets(dst, pieces); r != Result::Ok)
        return finish(r);
    for (const Rect& piece : pieces) {
        // Each piece keeps its offset from dst within the source, so clipping trims source and
        // destination alike.
        const int sx = from.left + piece.left - dst.left;
        const int sy = from.top + piece.top - dst.top;
        if (keyed) {
            // A keyed copy within one buffer reads from a copy of it.
            std::optional<Storage> copy;
            // When source and destination share one buffer, the keyed copy reads from a snapshot,
            // so the pixels it writes are never read again as source.
            if (&s == &d)
                copy.emplace(s);
            Storage& source = copy ? *copy : s;
            CopyKeyedRows(d.At(piece.left, piece.top), d.pitch, source.At(sx, sy), source.pitch, piece.Width(),
                          piece.Height(), d.bytes, src->colorKey_->first, src->colorKey_->second);
            Written(piece);
        } else {
            // Unkeyed copies go through CopyFrom, which publishes on its own.
            CopyFrom(s, sx, sy, piece);
        }
    }
    return finish(Result::Ok);
}

Result Surface::BltFast(int x, int y, Surface& src, const Rect& srcRect)
{
    Storage& d = Buffer();
    // BltFast uses no clipper: the destination's size comes from srcRect, and it must fit inside
    // the surface.
    const Rect dst{x, y, x + srcRect.Width(), y + srcRect.Height()};
    const auto finish = [&](Result result) {
        Log(LogEntry::BltFast, dst, &src, srcRect, result);
        return result;
    };
    if (const Result r = Usable(); r != Result::Ok)
        return finish(r);
    if (const Result r = src.Usable(); r != Result::Ok)
        return finish(r);
    Storage& s = src.Buffer();
    if (srcRect.Empty() || !s.Bounds().Contains(srcRect) || !d.Bounds().Contains(dst))
        return finish(Result::InvalidRect);
    if (!(s.layout == d.layout))
        return finish(Result::InvalidFormat);
    CopyFrom(s, srcRect.left, srcRect.top, dst);
    return finish(Result::Ok);
}

void Surface::CopyFrom(Storage& src, int sx, int sy, const Rect& to)
{
    Storage& d = Buffer();
    // For the visible buffer of a chain, fed from another buffer, only differing bytes are written
    // and only the area that really changed is published. The two buffers must not overlap, so a
    // copy within one buffer takes the other path.
    if (chain_ && BufferIndex() == chain_->visible && &src != &d) {
        Written(CopyChangedRows(to, d.bytes, d.At(to.left, to.top), d.pitch, src.At(sx, sy), src.pitch));
        return;
    }
    // This path handles overlapping copies within one buffer and marks the whole target as
    // written.
    CopyRows(d.At(to.left, to.top), d.pitch, src.At(sx, sy), src.pitch, static_cast<std::size_t>(to.Width()) * d.bytes,
             to.Height());
    Written(to);
}

Result Surface::Flip(unsigned)
{
    // The flags are not used. Released comes before lost, then the chain checks.
    Result result = core_->released ? Result::Released : Lost() ? Result::SurfaceLost : Result::Ok;
    // Only a chain's primary surface, with at least one back buffer, can flip.
    if (result == Result::Ok && (!chain_ || role_ != 0 || chain_->Count() < 2))
        result = Result::NoFlipChain;
    // A lock on any buffer of the chain refuses the flip.
    if (result == Result::Ok && chain_->locks > 0)
        result = Result::Busy;
    if (result == Result::Ok)
        chain_->Advance();
    Log(LogEntry::Flip, {}, nullptr, {}, result);
    return result;
}

Result Surface::GetFlipStatus() const
{
    if (const Result r = IsLost(); r != Result::Ok)
        return r;
    return chain_ && role_ == 0 && chain_->Count() >= 2 ? Result::Ok : Result::NoFlipChain;
}

Result Surface::GetBltStatus() const
{
    return IsLost();
}

Result Surface::GetAttachedBackBuffer(std::shared_ptr<Surface>& backBuffer)
{
    backBuffer.reset();
    if (core_->released)
        return Result::Released;
    if (!chain_ || role_ != 0 || chain_->Count() < 2)
        return Result::NoFlipChain;
    // backView holds the back-buffer surface weakly: callers share it while any of them holds it,
    // and once none does, a new role-1 surface is made.
    backBuffer = chain_->backView.lock();
    if (!backBuffer) {
        backBuffer = std::make_shared<Surface>(core_, chain_, 1);
        chain_->backView = backBuffer;
    }
    return Result::Ok;
}

void Surface::SetColorKey(std::uint32_t low, std::uint32_t high)
{
    // The key range is inclusive at both ends, as CopyKeyedRows tests it.
    colorKey_ = std::make_pair(low, high);
}

void Surface::ClearColorKey()
{
    colorKey_.reset();
}

void Surface::SetClipper(std::shared_ptr<Clipper> clipper)
{
    clipper_ = std::move(clipper);
}

std::shared_ptr<Clipper> Surface::GetClipper() const
{
    return clipper_;
}

Result Surface::SetPalette(std::shared_ptr<Palette> palette)
{
    // Only a palettised surface takes a palette; a null palette, which clears it, is taken by any
    // surface.
    if (palette && !Buffer().layout.Palettised())
        return Result::InvalidFormat;
    palette_ = std::move(palette);
    return Result::Ok;
}

std::shared_ptr<Palette> Surface::GetPalette() const
{
    return palette_;
}

} // namespace video
