// FrontBuffer: the picture a host window shows, filled by the drawing thread and read by its presenter.
#include "platform/video/FrontBuffer.h"

#include "platform/video/ChangedRows.h"

#include <bit>

namespace video {

namespace {

// Widens the channel selected by `mask` to 8 bits.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask)
{
    // A layout without this channel (mask 0) reads as zero here, so the channel is black in the
    // result.
    if (mask == 0)
        return 0;
    // The mask gives where the channel sits and how wide it is: for a 5-bit red mask 0xF800, shift
    // is 11 and bits is 5.
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    std::uint32_t v = (value & mask) >> shift;
    // Channels of 8 bits or more keep only their top 8 bits.
    if (bits >= 8)
        return v >> (bits - 8);
    std::uint32_t wide = 0;
    // Narrower channels repeat their bits until there are at least 8, so that full intensity maps
    // to 0xFF. For 5 bits, 31 (11111) becomes 1111111111, total is 10, and shifting right by 2
    // gives 255; 16 (10000) becomes 1000010000, which gives 132.
    for (int have = 0; have < 8; have += bits)
        wide = (wide << bits) | v;
    const int total = ((8 + bits - 1) / bits) * bits;
    return wide >> (total - 8);
}

} // namespace

std::uint32_t ReadPixel(const std::uint8_t* p, int bytes)
{
    std::uint32_t v = 0;
    // The bytes are read from the last one down, so p[0] ends up lowest: the bytes 0x11, 0x22,
    // 0x33 give 0x332211.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

std::uint32_t PixelToRgb(std::uint32_t value, const PixelLayout& layout)
{
    // A palettised value is an index. It becomes a grey with that value in each channel: 5 gives
    // 0x050505.
    if (layout.Palettised())
        return value * 0x010101u;
    return Channel(value, layout.red) << 16 | Channel(value, layout.green) << 8 | Channel(value, layout.blue);
}

std::uint32_t FrontBuffer::Picture::Pixel(int x, int y) const
{
    const int bytes = layout.BytesPerPixel();
    // Rows lie width * bytes apart with no padding, the pitch that Reset sets.
    return ReadPixel(pixels.data() + (static_cast<std::size_t>(y) * width + x) * bytes, bytes);
}

std::uint32_t FrontBuffer::Picture::Rgb(int x, int y) const
{
    return PixelToRgb(Pixel(x, y), layout);
}

void FrontBuffer::Reset(int width, int height, const PixelLayout& layout)
{
    std::lock_guard guard(lock_);
    width_ = width;
    height_ = height;
    layout_ = layout;
    // Unlike a surface's Storage, this pitch is not rounded up to 16 bytes.
    pitch_ = static_cast<std::ptrdiff_t>(width) * layout.BytesPerPixel();
    pixels_.assign(static_cast<std::size_t>(pitch_) * height, 0);
    pending_.Clear();
    // After a reset the whole zeroed picture is pending, so the presenter redraws all of it.
    pending_.Add({0, 0, width, height});
    ++generation_;
}

Rect FrontBuffer::Publish(const Rect& rect, const std::uint8_t* src, std::ptrdiff_t srcPitch)
{
    std::lock_guard guard(lock_);
    // A rectangle that reaches outside the picture is refused as a whole and changes nothing.
    if (rect.Empty() || !Rect{0, 0, width_, height_}.Contains(rect))
        return {};
    const int bytes = layout_.BytesPerPixel();
    std::uint8_t* dst = pixels_.data() + rect.top * pitch_ + static_cast<std::ptrdiff_t>(rect.left) * bytes;
    // Only what differs is copied and becomes pending, so a whole-screen copy of a picture that
    // changed in one corner costs the presenter that corner only.
    const Rect changed = CopyChangedRows(rect, bytes, dst, pitch_, src, srcPitch);
    if (changed.Empty())
        return {};
    pending_.Add(changed);
    // The generation grows only when pixels really changed, so a reader can compare it with the
    // last value it saw.
    ++generation_;
    return changed;
}

bool FrontBuffer::TakePending(const std::function<void(const View&, std::span<const Rect>)>& present)
{
    std::lock_guard guard(lock_);
    if (pending_.Empty())
        return false;
    // present runs with the lock held, so Publish on the drawing thread waits until it returns.
    // The view's pixels are read inside the call.
    present(View{pixels_.data(), pitch_, width_, height_, layout_}, pending_.Rects());
    pending_.Clear();
    return true;
}

void FrontBuffer::MarkAllPending()
{
    std::lock_guard guard(lock_);
    // The pixels are unchanged, so the generation stays as it is; only the presenter is asked to
    // redraw everything.
    pending_.Add({0, 0, width_, height_});
}

FrontBuffer::Picture FrontBuffer::Copy() const
{
    std::lock_guard guard(lock_);
    // The pixels are copied under the lock, so the snapshot never mixes two publishes.
    return Picture{width_, height_, layout_, pixels_};
}

Size FrontBuffer::PictureSize() const
{
    std::lock_guard guard(lock_);
    return {width_, height_};
}

std::uint64_t FrontBuffer::Generation() const
{
    std::lock_guard guard(lock_);
    return generation_;
}

} // namespace video
