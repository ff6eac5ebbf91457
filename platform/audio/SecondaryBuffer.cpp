// SecondaryBuffer: a sound buffer the mixer plays (a voice): PCM memory, play state, gains,
// notification positions, and the record of where it was at each mixed block.
#include "platform/audio/SecondaryBuffer.h"

#include "platform/audio/DeviceCore.h"
#include "platform/audio/EventSet.h"
#include "platform/audio/MixKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace audio {

// The PCM memory, shared by a buffer and its duplicates. `version` is bumped by Unlock (release)
// and read by the mixer (acquire) before it reads the bytes.
struct SecondaryBuffer::Storage {
    // Allocates the bytes without initializing them; Create fills them with silence before the
    // buffer is used.
    explicit Storage(std::uint32_t size)
        : bytes(std::make_unique_for_overwrite<std::uint8_t[]>(size)), size(size)
    {
    }
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint32_t size;
    std::atomic<std::uint32_t> version{0};
};

namespace {

// The play word: cursor frame in bits 0-31, playing, looping, generation in bits 34-63.
constexpr std::uint64_t kPositionMask = 0xFFFFFFFFu;
constexpr std::uint64_t kPlaying = std::uint64_t{1} << 32;
constexpr std::uint64_t kLooping = std::uint64_t{1} << 33;
constexpr int kGenerationShift = 34;
// A step is source frames per output frame in 32.32 fixed point, so this value means one source
// frame for each output frame (a 44100 Hz buffer mixed into a 44100 Hz block).
constexpr std::uint64_t kUnityStep = std::uint64_t{1} << 32;

// Bits of an anchor's flags: the block was mixed while looping, or it reached the end of a buffer
// that does not loop.
constexpr std::uint32_t kAnchorLooping = 1;
constexpr std::uint32_t kAnchorEnded = 2;

std::uint32_t Position(std::uint64_t word)
{
    return static_cast<std::uint32_t>(word & kPositionMask);
}

std::uint32_t Generation(std::uint64_t word)
{
    return static_cast<std::uint32_t>(word >> kGenerationShift);
}

// 8-bit PCM is unsigned, with silence at the midpoint 0x80; 16-bit PCM is signed, with silence at
// zero.
std::uint8_t SilenceByte(const PcmFormat& format)
{
    return format.bitsPerSample == 8 ? 0x80 : 0x00;
}

} // namespace

// frames_ drops a trailing partial frame: 1001 bytes of 4-byte frames gives 250 frames.
SecondaryBuffer::SecondaryBuffer(Token, std::shared_ptr<DeviceCore> core, std::shared_ptr<Storage> storage,
                                 const BufferDesc& desc)
    : core_(std::move(core)), storage_(std::move(storage)), format_(desc.format), flags_(desc.flags),
      bytes_(desc.bytes), frames_(desc.bytes / desc.format.FrameBytes())
{
}

std::shared_ptr<SecondaryBuffer> SecondaryBuffer::Create(const std::shared_ptr<DeviceCore>& core,
                                                         const BufferDesc& desc)
{
    // Requiring at least one whole frame keeps frames_ above zero, which the modulo and frames_ -
    // 1 in AudibleFrame and Mix depend on.
    if (!desc.format.Valid() || desc.bytes < kMinBufferBytes || desc.bytes > kMaxBufferBytes ||
        desc.bytes < desc.format.FrameBytes() || (desc.flags & kBufPrimary) != 0)
        return nullptr;
    try {
        auto storage = std::make_shared<Storage>(desc.bytes);
        std::memset(storage->bytes.get(), SilenceByte(desc.format), desc.bytes);
        auto buffer = std::make_shared<SecondaryBuffer>(Token{}, core, std::move(storage), desc);
        // If registration fails, the buffer is released here, and its destructor skips
        // unregistering because registered_ is still false.
        return buffer->Register() ? buffer : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The duplicate shares the same Storage, so writes through either buffer are heard in both. It
// copies volume, pan and frequency, but not the play word, the notifications or the lost flag.
std::shared_ptr<SecondaryBuffer> SecondaryBuffer::Duplicate(const SecondaryBuffer& original)
{
    const BufferDesc desc{original.flags_, original.bytes_, original.format_};
    auto buffer = std::make_shared<SecondaryBuffer>(Token{}, original.core_, original.storage_, desc);
    buffer->volume_ = original.volume_.load();
    buffer->pan_ = original.pan_.load();
    buffer->frequency_ = original.frequency_.load();
    buffer->UpdateGains();
    return buffer->Register() ? buffer : nullptr;
}

// The voice is added first and the buffer is only listed with the core once that succeeds.
// registered_ tells the destructor that both must be undone.
bool SecondaryBuffer::Register()
{
    if (!core_->Voices().Add(this))
        return false;
    core_->AddBuffer(this);
    registered_ = true;
    return true;
}

// Undoes Register in reverse order.
SecondaryBuffer::~SecondaryBuffer()
{
    if (!registered_)
        return;
    core_->RemoveBuffer(this);
    core_->Voices().Remove(this);
}

// Every control change goes through this compare-and-swap and bumps the 30-bit generation,
// wrapping from 2^30-1 to 0. That makes Mix reset fraction_ and lets AudibleFrame tell this play's
// anchors from older ones. change's result is masked, so it cannot touch the generation bits.
// Returns the word as it was before the change.
template <typename Change> std::uint64_t SecondaryBuffer::ChangeWord(Change change)
{
    std::uint64_t word = word_.load(std::memory_order_acquire);
    for (;;) {
        const std::uint64_t generation = (Generation(word) + 1) & ((std::uint64_t{1} << (64 - kGenerationShift)) - 1);
        const std::uint64_t next = (change(word) & (kPositionMask | kPlaying | kLooping)) |
                                   (generation << kGenerationShift);
        if (word_.compare_exchange_weak(word, next, std::memory_order_acq_rel))
            return word;
    }
}

// Looping is reported only together with playing.
std::uint32_t SecondaryBuffer::GetStatus() const
{
    const std::uint64_t word = word_.load(std::memory_order_acquire);
    std::uint32_t status = 0;
    if (word & kPlaying)
        status |= kStatusPlaying | ((word & kLooping) ? kStatusLooping : 0);
    if (lost_.load(std::memory_order_acquire))
        status |= kStatusBufferLost;
    return status;
}

// The cursor frame is kept. Calling Play while already playing still bumps the generation, so it
// counts as a new play and the sub-frame fraction starts over.
bool SecondaryBuffer::Play(bool looping)
{
    if (lost_.load(std::memory_order_acquire))
        return false;
    ChangeWord([looping](std::uint64_t w) { return (w & kPositionMask) | kPlaying | (looping ? kLooping : 0); });
    return true;
}

// Keeps the cursor and clears playing and looping. Stop notifications fire only if the buffer was
// playing, so a second Stop signals nothing.
bool SecondaryBuffer::Stop()
{
    const std::uint64_t old = ChangeWord([](std::uint64_t w) { return w & kPositionMask; });
    if (old & kPlaying)
        SignalStop();
    return true;
}

void SecondaryBuffer::SignalStop() noexcept
{
    const int count = notifyCount_.load();
    for (int i = 0; i < count; ++i)
        if (notify_[static_cast<std::size_t>(i)].offset == kNotifyAtStop)
            events_->Signal(notify_[static_cast<std::size_t>(i)].event);
}

// Rounds down to a frame boundary, so 4-byte frames and bytes 10 give frame 2, and keeps the
// playing and looping flags. The generation bump makes playback continue as a new play from there.
bool SecondaryBuffer::SetCurrentPosition(std::uint32_t bytes)
{
    if (bytes >= bytes_)
        return false;
    const std::uint32_t frame = bytes / format_.FrameBytes();
    ChangeWord([frame](std::uint64_t w) { return (w & ~kPositionMask) | frame; });
    return true;
}

// write is the mixer's cursor, where the next block will read. play is the frame being heard,
// worked out from the anchors. Both are given as the byte offset of a frame start.
bool SecondaryBuffer::GetCurrentPosition(std::uint32_t* play, std::uint32_t* write)
{
    const std::uint64_t word = word_.load(std::memory_order_acquire);
    if (write != nullptr)
        *write = Position(word) * format_.FrameBytes();
    if (play != nullptr)
        *play = AudibleFrame(word) * format_.FrameBytes();
    return true;
}

// Retries while the slot is being written (odd sequence) or changed during the read. It gives up
// after 64 tries and returns false, so the reader never waits on the mixer, and the caller skips
// the slot.
bool SecondaryBuffer::ReadAnchor(int index, AnchorView& view) const noexcept
{
    const Anchor& a = anchors_[static_cast<std::size_t>(index)];
    for (int tries = 0; tries < 64; ++tries) {
        const std::uint32_t s1 = a.sequence.load(std::memory_order_acquire);
        if (s1 & 1)
            continue;
        view.first = a.first.load(std::memory_order_relaxed);
        view.cursor = a.cursor.load(std::memory_order_relaxed);
        view.step = a.step.load(std::memory_order_relaxed);
        view.frames = a.frames.load(std::memory_order_relaxed);
        view.generation = a.generation.load(std::memory_order_relaxed);
        view.flags = a.flags.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (a.sequence.load(std::memory_order_relaxed) == s1)
            return true;
    }
    return false;
}

// Walks the anchor ring from newest to oldest. It skips anchors of later plays, stops at the first
// anchor of an earlier play, and uses the newest anchor of this play whose block is already heard.
// For example, first 1000, cursor 10<<32, unity step, 256 frames and heard 1100 give into 100 and
// frame 110.
std::uint32_t SecondaryBuffer::AudibleFrame(std::uint64_t word)
{
    const std::uint32_t generation = Generation(word);
    const std::uint64_t heard = core_->AudibleFrame();
    const std::uint64_t count = anchorCount_.load(std::memory_order_acquire);
    // The ring keeps only the last kAnchors blocks, fewer before it has filled.
    const int available = static_cast<int>(std::min<std::uint64_t>(count, kAnchors));
    bool found = false;
    AnchorView oldest{};
    for (int k = 0; k < available; ++k) {
        AnchorView v;
        if (!ReadAnchor(static_cast<int>((count - 1 - static_cast<std::uint64_t>(k)) % kAnchors), v))
            continue;
        if (v.generation != generation) {
            if (found)
                break; // older plays
            continue;  // a play that began after `word` was read
        }
        found = true;
        oldest = v;
        // This block is not audible yet; an older one may be, and oldest keeps tracking the
        // earliest block of this play.
        if (v.first > heard)
            continue;
        const std::uint64_t into = heard - v.first;
        if ((v.flags & kAnchorEnded) && into >= v.frames)
            return 0; // played to its end: the cursor went back to the start
        // Clamping into to the block's length keeps a reader that is past this block, with no
        // newer anchor, at the block's last mixed frame.
        const std::uint64_t frame = (v.cursor + std::min<std::uint64_t>(into, v.frames) * v.step) >> 32;
        if (v.flags & kAnchorLooping)
            return static_cast<std::uint32_t>(frame % frames_);
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(frame, frames_ - 1));
    }
    // Not heard yet: the play starts where the mixer began it (or will).
    return found ? static_cast<std::uint32_t>(oldest.cursor >> 32) : Position(word);
}

bool SecondaryBuffer::GetVolume(long* volume) const
{
    *volume = volume_.load(std::memory_order_acquire);
    return true;
}

// Out-of-range values are refused and leave the gains unchanged.
bool SecondaryBuffer::SetVolume(long volume)
{
    if (volume < kVolumeMin || volume > kVolumeMax)
        return false;
    volume_.store(volume, std::memory_order_release);
    UpdateGains();
    return true;
}

// Without pan control, it reports 0 and fails.
bool SecondaryBuffer::GetPan(long* pan) const
{
    if (!(flags_ & kBufCtrlPan)) {
        *pan = 0;
        return false;
    }
    *pan = pan_.load(std::memory_order_acquire);
    return true;
}

bool SecondaryBuffer::SetPan(long pan)
{
    if (!(flags_ & kBufCtrlPan) || pan < kPanLeft || pan > kPanRight)
        return false;
    pan_.store(pan, std::memory_order_release);
    UpdateGains();
    return true;
}

// kFrequencyOriginal is reported as the format's own rate.
bool SecondaryBuffer::GetFrequency(std::uint32_t* frequency) const
{
    if (!(flags_ & kBufCtrlFrequency)) {
        *frequency = 0;
        return false;
    }
    const std::uint32_t f = frequency_.load(std::memory_order_acquire);
    *frequency = f == kFrequencyOriginal ? format_.samplesPerSec : f;
    return true;
}

// The gains are not involved, so nothing is recomputed here. Mix reads the frequency at the start
// of each block, so the change applies from the next block.
bool SecondaryBuffer::SetFrequency(std::uint32_t frequency)
{
    if (!(flags_ & kBufCtrlFrequency) ||
        (frequency != kFrequencyOriginal && (frequency < kFrequencyMin || frequency > kFrequencyMax)))
        return false;
    frequency_.store(frequency, std::memory_order_release);
    return true;
}

// With pan 0 both sides keep the volume's gain. A positive pan scales only the left side by
// GainOf(-pan); a negative pan scales only the right.
void SecondaryBuffer::UpdateGains()
{
    const long pan = pan_.load(std::memory_order_acquire);
    const float gain = GainOf(volume_.load(std::memory_order_acquire));
    // A pan to one side takes its level away from the other side only.
    gainLeft_.store(gain * (pan > 0 ? GainOf(-pan) : 1.0f), std::memory_order_release);
    gainRight_.store(gain * (pan < 0 ? GainOf(pan) : 1.0f), std::memory_order_release);
}

// Three independent relaxed stores, read by CurrentGains in the mixer. A block mixed in between
// may see some of the old coordinates and some of the new.
bool SecondaryBuffer::SetPosition(float x, float y, float z)
{
    position3D_[0].store(x);
    position3D_[1].store(y);
    position3D_[2].store(z);
    return true;
}

bool SecondaryBuffer::SetVelocity(float x, float y, float z)
{
    velocity3D_ = {x, y, z};
    return true;
}

// For a 3D buffer, the gains fall off by 1/distance, with distance at least 1, so nearby sources
// are never boosted. The side away from the source loses up to half. For dx 3, dz 4: reach is 5
// and side is 0.6, so left is scaled by 0.14 and right by 0.2.
void SecondaryBuffer::CurrentGains(float& left, float& right) const noexcept
{
    left = gainLeft_.load(std::memory_order_acquire);
    right = gainRight_.load(std::memory_order_acquire);
    if (!(flags_ & kBufCtrl3D))
        return;
    const std::array<float, 3> listener = core_->ListenerPosition();
    const float dx = position3D_[0].load(std::memory_order_relaxed) - listener[0];
    const float dy = position3D_[1].load(std::memory_order_relaxed) - listener[1];
    const float dz = position3D_[2].load(std::memory_order_relaxed) - listener[2];
    const float reach = std::max(1.0f, std::sqrt(dx * dx + dy * dy + dz * dz));
    const float side = dx / reach; // -1 far left .. 1 far right
    left *= (1.0f - 0.5f * std::max(side, 0.0f)) / reach;
    right *= (1.0f - 0.5f * std::max(-side, 0.0f)) / reach;
}

// The region wraps at the end: with offset 900, bytes 300 and size 1000, the first region is 100
// bytes at 900 and the second is 200 bytes at 0. The pointers go straight into the shared storage.
bool SecondaryBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& first, LockedRegion& second)
{
    first = {};
    second = {};
    if (lost_.load(std::memory_order_acquire) || offset >= bytes_ || bytes == 0 || bytes > bytes_)
        return false;
    std::uint8_t* data = storage_->bytes.get();
    first = {data + offset, std::min(bytes, bytes_ - offset)};
    if (bytes > first.bytes)
        second = {data, bytes - first.bytes};
    return true;
}

// The regions are not needed. The release increment pairs with Mix's acquire load of version, so
// the mixer sees the bytes written before Unlock.
bool SecondaryBuffer::Unlock(const LockedRegion&, const LockedRegion&)
{
    storage_->version.fetch_add(1, std::memory_order_release);
    return true;
}

// lost_ is set before Stop, so a Play racing with Lose is refused once the flag is visible.
void SecondaryBuffer::Lose()
{
    lost_.store(true, std::memory_order_release);
    Stop();
}

// The bytes are silenced and version is bumped before lost_ is cleared, so a Play that succeeds
// afterwards hears silence rather than the old contents.
bool SecondaryBuffer::Restore()
{
    if (lost_.load(std::memory_order_acquire)) {
        core_->Voices().WaitForMix();
        std::memset(storage_->bytes.get(), SilenceByte(format_), bytes_);
        storage_->version.fetch_add(1, std::memory_order_release);
        lost_.store(false, std::memory_order_release);
    }
    return true;
}

// Refused while playing, or for too many positions, for positions without events, or for an offset
// or event index out of range. An empty span clears every position. The count drops to 0 first, so
// Mix and SignalStop see no entries while the array is rewritten, and the new count is published
// last.
bool SecondaryBuffer::SetNotificationPositions(std::span<const NotifyPosition> positions,
                                               std::shared_ptr<EventSet> events)
{
    if (!(flags_ & kBufCtrlPositionNotify) || (word_.load() & kPlaying) ||
        positions.size() > static_cast<std::size_t>(kMaxNotifyPositions) || (!positions.empty() && !events))
        return false;
    for (const NotifyPosition& p : positions)
        if ((p.offset != kNotifyAtStop && p.offset >= bytes_) || p.event < 0 || p.event >= events->Count())
            return false;
    notifyCount_.store(0);
    core_->Voices().WaitForMix();
    std::size_t n = 0;
    for (const NotifyPosition& p : positions)
        notify_[n++] = {p.offset == kNotifyAtStop ? kNotifyAtStop : p.offset / format_.FrameBytes(), p.event};
    events_ = std::move(events);
    notifyCount_.store(static_cast<int>(n));
    return true;
}

// Writes ring slot count % kAnchors under its own sequence lock. anchorCount_ is advanced only
// after the slot is complete, so a reader that sees the new count finds the slot whole.
void SecondaryBuffer::Record(const MixBlock& block, std::uint64_t cursor, std::uint64_t step, std::uint32_t frames,
                             std::uint32_t generation, bool looping, bool ended) noexcept
{
    const std::uint64_t count = anchorCount_.load(std::memory_order_relaxed);
    Anchor& a = anchors_[count % kAnchors];
    const std::uint32_t s = a.sequence.load(std::memory_order_relaxed);
    a.sequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    a.first.store(block.first, std::memory_order_relaxed);
    a.cursor.store(cursor, std::memory_order_relaxed);
    a.step.store(step, std::memory_order_relaxed);
    a.frames.store(frames, std::memory_order_relaxed);
    a.generation.store(generation, std::memory_order_relaxed);
    a.flags.store((looping ? kAnchorLooping : 0) | (ended ? kAnchorEnded : 0), std::memory_order_relaxed);
    a.sequence.store(s + 2, std::memory_order_release);
    anchorCount_.store(count + 1, std::memory_order_release);
}

// The play word is read once per block. A new generation resets fraction_, so a new play starts on
// a whole frame. A stopped buffer returns before recording any anchor.
void SecondaryBuffer::Mix(const MixBlock& block) noexcept
{
    std::uint64_t word = word_.load(std::memory_order_acquire);
    const std::uint32_t generation = Generation(word);
    if (generation != mixGeneration_) {
        mixGeneration_ = generation;
        fraction_ = 0;
    }
    if (!(word & kPlaying))
        return;
    (void)storage_->version.load(std::memory_order_acquire);
    float left, right;
    CurrentGains(left, right);
    const std::uint32_t requested = frequency_.load(std::memory_order_acquire);
    const std::uint32_t rate = requested == kFrequencyOriginal ? format_.samplesPerSec : requested;
    // 22050 Hz mixed into 44100 Hz gives 1<<31, half a source frame for each output frame.
    const std::uint64_t step = (static_cast<std::uint64_t>(rate) << 32) / block.rate;
    const bool looping = (word & kLooping) != 0;
    const std::uint32_t start = Position(word);
    const std::uint64_t startCursor = (static_cast<std::uint64_t>(start) << 32) | fraction_;
    const std::uint8_t* data = storage_->bytes.get();
    const std::uint32_t frameBytes = format_.FrameBytes();

    std::uint32_t mixed = 0;
    std::uint64_t advanced = 0; // source frames passed, unwrapped
    std::uint64_t cursor = startCursor;
    bool ended = false;
    if (step == kUnityStep) {
        const AddKernel add = kAddKernels[format_.bitsPerSample == 16][format_.channels == 2];
        std::uint32_t position = start;
        float* acc = block.acc;
        while (mixed < block.frames) {
            // With frames_ 1000, position 900 and a 256-frame block, the first run is 100 frames.
            // If looping, the position wraps to 0 and the next run is 156.
            const std::uint32_t run = std::min(block.frames - mixed, frames_ - position);
            add(data + static_cast<std::size_t>(position) * frameBytes, run, acc, left, right);
            acc += 2 * static_cast<std::size_t>(run);
            mixed += run;
            position += run;
            if (position == frames_) {
                position = 0;
                if (!looping) {
                    ended = true;
                    break;
                }
            }
        }
        advanced = mixed;
        // A unity step never moves the fraction, so fraction_ carries over unchanged.
        cursor = (static_cast<std::uint64_t>(position) << 32) | fraction_;
    } else {
        mixed = AddResampled(data, frames_, format_.bitsPerSample, format_.channels, looping, cursor, step,
                             block.frames, block.acc, left, right);
        const std::uint64_t end = static_cast<std::uint64_t>(frames_) << 32;
        // Source frames passed, unwrapped: start 10, fraction 0, step 1<<31 and 256 mixed give
        // 128. A buffer that ends is capped at the frames left after start.
        advanced = ((startCursor + step * mixed) >> 32) - start;
        if (cursor >= end) {
            if (looping) {
                cursor %= end;
            } else {
                ended = true;
                advanced = std::min<std::uint64_t>(advanced, frames_ - start);
                cursor = 0;
            }
        }
    }

    // The anchor goes first: a reader that sees the cursor moved on must also find where the block
    // that moved it is heard, or it would take the new cursor for a play not heard yet. Should a
    // control call win below, the anchor still tells the truth about the play it ended (the block
    // was mixed), and it carries that play's generation.
    Record(block, startCursor, step, mixed, generation, looping, ended);
    // An ended play clears playing and looping, and its cursor is 0. The generation bits are kept,
    // so AudibleFrame still matches this play's anchors and sees that it ended.
    const std::uint64_t state = ended ? 0 : (word & (kPlaying | kLooping));
    const std::uint64_t next = (word & ~(kPositionMask | kPlaying | kLooping)) | state | (cursor >> 32);
    // Any control call bumps the generation, so this fails whenever one ran during the block.
    // fraction_ and the position notifications are then left to the new state.
    if (!word_.compare_exchange_strong(word, next, std::memory_order_acq_rel))
        return; // a control call changed the play state while this block mixed: it wins
    fraction_ = static_cast<std::uint32_t>(cursor);

    const int count = notifyCount_.load();
    for (int i = 0; i < count; ++i) {
        const NotifyPosition& n = notify_[static_cast<std::size_t>(i)];
        // Fires when the offset lies within advanced frames forward from start, wrapping. With
        // frames_ 1000, start 900 and advanced 200, offset 50 gives 150 < 200 and fires. The start
        // frame itself gives 0 and fires too.
        if (n.offset != kNotifyAtStop && (n.offset + frames_ - start) % frames_ < advanced)
            events_->Signal(n.event);
    }
    if (ended) {
        // The end is counted before the stop notifications are signalled.
        endCount_.fetch_add(1, std::memory_order_acq_rel);
        SignalStop();
    }
}

} // namespace audio
