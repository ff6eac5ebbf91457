// The audio output service on the manual clock: exact mixing of every buffer layout, looping,
// volume and pan at their limits, notifications and the end count, the audible position, rates,
// locking, loss, the primary format, duplicates and 3-D gains.
#include "platform/audio/AudioDevice.h"
#include "platform/audio/EventSet.h"
#include "platform/audio/headless/ManualAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace audio;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Two 16-bit channels at 44100 frames a second, so each frame is 4 bytes; the device's mixed
// output in these tests is in this layout unless the primary format is changed.
constexpr PcmFormat kStereo16{2, 44100, 16};

// Seeded, so every run and every failure message sees the same bytes; each byte keeps the low 8
// bits of one draw.
Bytes RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

std::int16_t Sample(const Bytes& b, std::size_t index)
{
    std::int16_t s;
    // memcpy reads the index-th 16-bit sample in native byte order without an unaligned pointer
    // cast.
    std::memcpy(&s, b.data() + 2 * index, 2);
    return s;
}

// A manual output with a primary buffer in `format`.
struct ManualDevice {
    // The period and latency are set on the backend before the device is made from it. The primary
    // buffer is created with no size and no format, and SetFormat then fixes the output layout
    // that TakeOutput returns.
    explicit ManualDevice(PcmFormat format = kStereo16, std::uint32_t period = 256, std::uint32_t latency = 256)
    {
        back->settings.periodFrames = period;
        back->settings.latencyFrames = latency;
        device = Device::Create(*back);
        primary = device->CreateSoundBuffer({kBufPrimary, 0, {}});
        EXPECT_NE(primary, nullptr);
        EXPECT_TRUE(primary->SetFormat(format));
    }

    // The buffer is exactly as long as `data` and is filled from offset 0. A failed creation
    // records a test failure and returns null, skipping the write.
    std::shared_ptr<Buffer> Make(const Bytes& data, PcmFormat format = kStereo16, std::uint32_t flags = 0)
    {
        auto buffer = device->CreateSoundBuffer({flags, static_cast<std::uint32_t>(data.size()), format});
        EXPECT_NE(buffer, nullptr);
        if (buffer != nullptr)
            Write(*buffer, 0, data);
        return buffer;
    }

    // Lock can hand back two regions when the range wraps past the buffer's end. `a` takes the
    // first a.bytes of `data` and `b` the rest. The ASSERTs return early from this void helper on
    // failure.
    static void Write(Buffer& buffer, std::uint32_t offset, const Bytes& data)
    {
        LockedRegion a, b;
        ASSERT_TRUE(buffer.Lock(offset, static_cast<std::uint32_t>(data.size()), a, b));
        std::memcpy(a.data, data.data(), a.bytes);
        if (b.bytes != 0)
            std::memcpy(b.data, data.data() + a.bytes, b.bytes);
        ASSERT_TRUE(buffer.Unlock(a, b));
    }

    // Converts the byte play cursor to frames: for example, 4000 bytes in kStereo16 is frame 1000.
    std::uint32_t PlayFrame(Buffer& buffer)
    {
        std::uint32_t play = 0;
        EXPECT_TRUE(buffer.GetCurrentPosition(&play, nullptr));
        return play / buffer.GetFormat().FrameBytes();
    }

    // The device is created from *back, and the tests drive its clock and read its output through
    // this pointer.
    std::shared_ptr<ManualAudio> back = std::make_shared<ManualAudio>();
    std::unique_ptr<Device> device;
    std::shared_ptr<Buffer> primary;
};

// Expected 16-bit stereo output of one frame of `data` in `format` at unity gain.
std::pair<int, int> Expected(const Bytes& data, const PcmFormat& format, std::size_t frame)
{
    // 8-bit samples are unsigned around 128 and are scaled by 256 to the 16-bit range: 0xFF gives
    // 127 * 256 = 32512, and 0x00 gives -32768.
    auto sample = [&](std::size_t i) {
        if (format.bitsPerSample == 8)
            return (data[i] - 128) * 256;
        return static_cast<int>(Sample(data, i));
    };
    // `i` is the frame's first sample. A mono frame is expected on both sides.
    const std::size_t i = frame * format.channels;
    return {sample(i), sample(format.channels == 2 ? i + 1 : i)};
}

TEST(AudioDevice, MixesEveryBufferLayoutExactlyAtUnityGain)
{
    for (const PcmFormat format : {PcmFormat{2, 44100, 16}, PcmFormat{1, 44100, 16}, PcmFormat{2, 44100, 8},
                                   PcmFormat{1, 44100, 8}}) {
        ManualDevice m;
        const std::size_t frames = 1000;
        // Seeding with the frame size gives differently sized layouts different data.
        const Bytes data = RandomBytes(frames * format.FrameBytes(), format.FrameBytes());
        auto buffer = m.Make(data, format);
        ASSERT_TRUE(buffer->Play(false));
        // Five periods of 256 make 1280 frames, past the 1000 frames of data, so frames 1000 to
        // 1279 must come out silent.
        m.back->Advance(256 * 5);
        const Bytes out = m.back->TakeOutput();
        // The output stays stereo 16-bit whatever the buffer's layout, so 1280 frames * 4 bytes.
        ASSERT_EQ(out.size(), 256u * 5 * 4);
        for (std::size_t f = 0; f < 256 * 5; ++f) {
            const auto [l, r] = f < frames ? Expected(data, format, f) : std::pair{0, 0};
            ASSERT_EQ(Sample(out, 2 * f), l) << format.channels << "ch " << format.bitsPerSample << "-bit frame " << f;
            ASSERT_EQ(Sample(out, 2 * f + 1), r) << "frame " << f;
        }
        // A non-looping buffer stops itself at its end, and that counts as exactly one end.
        EXPECT_EQ(buffer->GetStatus(), 0u) << "stopped at its end";
        EXPECT_EQ(buffer->EndCount(), 1u);
    }
}

TEST(AudioDevice, LoopsAndAddsBuffersWithSaturation)
{
    ManualDevice m;
    // `a` holds 100 frames and `b` holds 4 frames.
    Bytes a(100 * 4), b(4 * 4);
    for (std::size_t i = 0; i < 100 * 2; ++i) {
        // Sample i holds i * 100, so the left sample of frame f (index 2f) is 200f: frame 99 gives
        // 19800, and frame 100 loops back to 0.
        const auto s = static_cast<std::int16_t>(i * 100);
        std::memcpy(a.data() + 2 * i, &s, 2);
    }
    for (std::size_t i = 0; i < 4 * 2; ++i) {
        const std::int16_t s = 30000;
        std::memcpy(b.data() + 2 * i, &s, 2);
    }
    auto looped = m.Make(a);
    auto loud = m.Make(b);
    ASSERT_TRUE(looped->Play(true));
    ASSERT_TRUE(loud->Play(false));
    m.back->Advance(512);
    const Bytes out = m.back->TakeOutput();
    for (std::size_t f = 0; f < 512; ++f) {
        // The loud buffer adds 30000 to frames 0 to 3 only. The sum is clamped to 32767, the
        // 16-bit ceiling. Only the left channel is checked.
        const int want = static_cast<int>((f % 100) * 2 * 100) + (f < 4 ? 30000 : 0);
        ASSERT_EQ(Sample(out, 2 * f), std::min(want, 32767)) << "frame " << f;
    }
    // After 512 frames the 100-frame looped buffer is still playing and looping.
    EXPECT_EQ(looped->GetStatus(), kStatusPlaying | kStatusLooping);
}

TEST(AudioDevice, VolumeAndPanAtTheirLimits)
{
    struct Case {
        long volume, pan;
        double left, right;
    };
    // The gains follow hundredths of a decibel: -600 is -6 dB, or 10^(-0.3) = 0.501187. A pan of
    // 600 cuts only the left side by 6 dB. Volume -600 with pan -600 gives left 0.501 and right
    // 0.501 * 0.501 = 0.251.
    const Case cases[] = {
        {0, 0, 1, 1},           {kVolumeMin, 0, 0, 0},        {0, kPanLeft, 1, 0},
        {0, kPanRight, 0, 1},   {-600, 0, 0.501187, 0.501187}, {0, 600, 0.501187, 1},
        {-600, -600, 0.501187, 0.251189},
    };
    for (const Case& c : cases) {
        ManualDevice m;
        const Bytes data = RandomBytes(256 * 4, 3);
        auto buffer = m.Make(data, kStereo16, kBufCtrlVolume | kBufCtrlPan);
        ASSERT_TRUE(buffer->SetVolume(c.volume));
        ASSERT_TRUE(buffer->SetPan(c.pan));
        long v = 1, p = 1;
        EXPECT_TRUE(buffer->GetVolume(&v));
        EXPECT_TRUE(buffer->GetPan(&p));
        EXPECT_EQ(v, c.volume);
        EXPECT_EQ(p, c.pan);
        buffer->Play(false);
        m.back->Advance(256);
        const Bytes out = m.back->TakeOutput();
        for (std::size_t i = 0; i < 256 * 2; ++i) {
            const double gain = (i & 1) ? c.right : c.left;
            const double want = Sample(data, i) * gain;
            // A tolerance of one step allows for rounding of the scaled sample.
            ASSERT_NEAR(Sample(out, i), want, 1.0) << "volume " << c.volume << " pan " << c.pan << " sample " << i;
        }
    }
    ManualDevice m;
    auto plain = m.Make(Bytes(64), kStereo16, kBufCtrlVolume);
    // Since 0 is unity gain, 1 is out of range and is refused, as is anything below kVolumeMin.
    EXPECT_FALSE(plain->SetVolume(1));
    EXPECT_FALSE(plain->SetVolume(kVolumeMin - 1));
    long pan = 5;
    // Without pan control, GetPan fails but still writes 0 to its output.
    EXPECT_FALSE(plain->GetPan(&pan)) << "no pan control";
    EXPECT_EQ(pan, 0);
    EXPECT_FALSE(plain->SetPan(0));
    auto panned = m.Make(Bytes(64), kStereo16, kBufCtrlPan);
    EXPECT_FALSE(panned->SetPan(kPanRight + 1));
}

TEST(AudioDevice, MasterVolumeScalesTheOutput)
{
    ManualDevice m;
    const Bytes data = RandomBytes(256 * 4, 5);
    auto buffer = m.Make(data);
    // The primary buffer's volume scales the whole mix; at kVolumeMin the output is exactly zero.
    ASSERT_TRUE(m.primary->SetVolume(kVolumeMin));
    buffer->Play(false);
    m.back->Advance(256);
    EXPECT_EQ(m.back->TakeOutput(), Bytes(256 * 4, 0));
}

TEST(AudioDevice, SignalsPositionsOnceAndTheStopEventOnEveryStop)
{
    ManualDevice m;
    const std::uint32_t frames = 1000;
    auto buffer = m.Make(Bytes(frames * 4), kStereo16, kBufCtrlPositionNotify);
    // Each position maps a byte offset, or kNotifyAtStop, to an event index. Wait returns one
    // signalled index per call, or -1 when none is signalled.
    auto events = m.device->CreateEvents(4);
    const NotifyPosition positions[] = {{kNotifyAtStop, 0}, {0, 1}, {500 * 4, 2}, {999 * 4, 3}};
    ASSERT_TRUE(buffer->SetNotificationPositions(positions, events));

    ASSERT_TRUE(buffer->Play(false));
    m.back->Advance(256, ManualAudio::Sync::NoWait);
    EXPECT_EQ(events->Wait(0ms), 1) << "the start counts as reaching offset 0";
    EXPECT_EQ(events->Wait(0ms), -1);
    m.back->Advance(256 * 2, ManualAudio::Sync::NoWait); // frames 256..767
    EXPECT_EQ(events->Wait(0ms), 2);
    // Frame 999 and the stop both fall in this period; with both signalled, Wait yields 0 before
    // 3.
    m.back->Advance(256, ManualAudio::Sync::NoWait); // 768..999, then the end
    EXPECT_EQ(events->Wait(0ms), 0);
    EXPECT_EQ(events->Wait(0ms), 3);
    EXPECT_EQ(buffer->EndCount(), 1u);

    // A requested stop signals the stop event too, but does not count as an end; restarting a
    // playing buffer never does.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(buffer->Play(false));
        m.back->Advance(256, ManualAudio::Sync::NoWait);
        ASSERT_TRUE(buffer->Stop());
        ASSERT_TRUE(buffer->SetCurrentPosition(0));
    }
    EXPECT_EQ(buffer->EndCount(), 1u);
    EXPECT_EQ(events->Wait(0ms), 0);
    EXPECT_EQ(events->Wait(0ms), 1);
    ASSERT_TRUE(buffer->Stop());
    EXPECT_EQ(events->Wait(0ms), -1) << "stopping a stopped buffer signals nothing";

    ASSERT_TRUE(buffer->Play(true));
    // Notification positions can be changed only while the buffer is stopped.
    EXPECT_FALSE(buffer->SetNotificationPositions(positions, events)) << "only while stopped";
    auto plain = m.Make(Bytes(64));
    EXPECT_FALSE(plain->SetNotificationPositions(positions, events)) << "no notify control";
}

TEST(AudioDevice, ReportsTheAudibleCursorAsTheClockMovesUnevenly)
{
    constexpr std::uint32_t kLatency = 300;
    ManualDevice m(kStereo16, 256, kLatency);
    const std::uint32_t frames = 44100;
    auto buffer = m.Make(Bytes(frames * 4));
    ASSERT_TRUE(buffer->SetCurrentPosition(1000 * 4));
    // The clock is at 100, so the play starts at the next period boundary, 256, and is heard
    // kLatency frames later, at clock 556.
    m.back->Advance(100); // the output is at frame 100; the play starts with the next period at 256
    ASSERT_TRUE(buffer->Play(true));
    EXPECT_EQ(m.PlayFrame(*buffer), 1000u) << "not heard yet: where it will start";
    const std::uint64_t startClock = 256 + kLatency; // when the first mixed frame is heard
    std::mt19937 random(9);
    std::uint64_t previous = 1000;
    for (int step = 0; step < 2000; ++step) {
        m.back->Advance(1 + random() % 700);
        const std::uint64_t clock = m.back->Clock();
        // For example, clock 1556 gives 1000 + 1000 = frame 2000. The count wraps at the buffer's
        // 44100 frames because the buffer loops.
        const std::uint64_t truth = (1000 + (clock > startClock ? clock - startClock : 0)) % frames;
        const std::uint32_t heard = m.PlayFrame(*buffer);
        ASSERT_LE(std::abs(static_cast<long>(heard) - static_cast<long>(truth)), 1) << "clock " << clock;
        // A drop of more than half the buffer is taken as a wrap of the looping cursor, not as a
        // step back.
        ASSERT_TRUE(heard >= previous || previous - heard > frames / 2) << "went back without a wrap";
        previous = heard;
    }
    std::uint32_t write = 0;
    ASSERT_TRUE(buffer->Stop());
    // Once stopped, the play cursor equals the write cursor.
    ASSERT_TRUE(buffer->GetCurrentPosition(nullptr, &write));
    EXPECT_EQ(m.PlayFrame(*buffer) * 4, write) << "a stopped buffer reports where it stopped";
}

// Plays started over and over while another thread reads the audible cursor: until a play is heard
// its cursor is where it starts, then it climbs. A reading taken as the mixer finishes the play's
// first block must not see the mixer's cursor before the record of where that block is heard.
TEST(AudioDevice, TheCursorOfAStartingPlayNeverStepsBackOnAnotherThread)
{
    constexpr int kPlays = 20000;
    ManualDevice m;
    auto buffer = m.Make(Bytes(44100 * 4));
    // This works like a sequence counter. The reader discards any reading taken while the count
    // was odd or changed during the read.
    std::atomic<std::uint32_t> restarts{0}; // odd while this thread starts the play over
    std::atomic<bool> done{false};
    std::atomic<int> backwards{0};
    // 20 bits hold a byte cursor, since 44100 * 4 = 176400 is below 2^20. `before / 2` numbers the
    // play.
    std::atomic<std::uint64_t> firstBack{0}; // restart << 40 | earlier cursor << 20 | later cursor
    std::thread reader([&] {
        std::uint32_t lastRestart = 1, last = 0;
        while (!done.load(std::memory_order_acquire)) {
            const std::uint32_t before = restarts.load(std::memory_order_acquire);
            std::uint32_t play = 0;
            buffer->GetCurrentPosition(&play, nullptr);
            if ((before & 1) != 0 || restarts.load(std::memory_order_acquire) != before)
                continue; // read while the play was being started over
            // Cursors are compared only within one play. A restart rightly moves the cursor back
            // to 0.
            if (before == lastRestart && play < last && backwards.fetch_add(1) == 0)
                firstBack.store(std::uint64_t{before / 2} << 40 | std::uint64_t{last} << 20 | play);
            lastRestart = before;
            last = play;
        }
    });
    for (int i = 0; i < kPlays; ++i) {
        restarts.fetch_add(1, std::memory_order_acq_rel);
        buffer->Stop();
        buffer->SetCurrentPosition(0);
        buffer->Play(false);
        restarts.fetch_add(1, std::memory_order_acq_rel);
        // Three periods, 768 frames, are mixed per play before it is started over.
        for (int k = 0; k < 3; ++k)
            m.back->Advance(256, ManualAudio::Sync::NoWait);
    }
    done.store(true, std::memory_order_release);
    reader.join();
    const std::uint64_t back = firstBack.load();
    EXPECT_EQ(backwards.load(), 0) << "first in play " << (back >> 40) << ": byte " << ((back >> 20) & 0xFFFFF)
                                   << " then " << (back & 0xFFFFF);
}

TEST(AudioDevice, FrequencyChangesTheRateAndIsChecked)
{
    ManualDevice m;
    auto buffer = m.Make(RandomBytes(4000 * 4, 1), kStereo16, kBufCtrlFrequency);
    std::uint32_t f = 0;
    EXPECT_TRUE(buffer->GetFrequency(&f));
    EXPECT_EQ(f, 44100u);
    // Playing at 88200 consumes two source frames per output frame, so 4000 frames last 2000
    // output frames, within 8 * 256 = 2048.
    ASSERT_TRUE(buffer->SetFrequency(88200));
    EXPECT_FALSE(buffer->SetFrequency(kFrequencyMax + 1));
    EXPECT_FALSE(buffer->SetFrequency(kFrequencyMin - 1));
    buffer->Play(false);
    m.back->Advance(256 * 8);
    EXPECT_EQ(buffer->GetStatus(), 0u) << "4000 frames at double speed end within 2000 output frames";
    // The buffer stopped at its end, and the write cursor reads 0 there.
    std::uint32_t write = 1;
    buffer->GetCurrentPosition(nullptr, &write);
    EXPECT_EQ(write, 0u);
    // Without kBufCtrlFrequency, both setting and reading the rate fail.
    auto fixed = m.Make(Bytes(64));
    EXPECT_FALSE(fixed->SetFrequency(22050));
    EXPECT_FALSE(fixed->GetFrequency(&f));
}

TEST(AudioDevice, LockWrapsAndRefusesBadRanges)
{
    ManualDevice m;
    auto buffer = m.Make(Bytes(100));
    LockedRegion a, b;
    // On a 100-byte buffer, bytes 80 to 119 become 80 to 99 plus 0 to 19. `b` starting 80 bytes
    // before `a` shows it begins at the buffer's start.
    ASSERT_TRUE(buffer->Lock(80, 40, a, b));
    EXPECT_EQ(a.bytes, 20u);
    EXPECT_EQ(b.bytes, 20u);
    EXPECT_EQ(b.data + 80, a.data);
    buffer->Unlock(a, b);
    // The calls below refuse an offset at the end, a range longer than the buffer, a zero length
    // and any lock of the primary buffer.
    EXPECT_FALSE(buffer->Lock(100, 1, a, b));
    EXPECT_FALSE(buffer->Lock(0, 101, a, b));
    EXPECT_FALSE(buffer->Lock(0, 0, a, b));
    EXPECT_FALSE(m.primary->Lock(0, 4, a, b));
    EXPECT_EQ(m.device->CreateSoundBuffer({0, 3, kStereo16}), nullptr) << "below 4 bytes";
    // Three channels is not an accepted layout.
    EXPECT_EQ(m.device->CreateSoundBuffer({0, 100, {3, 44100, 16}}), nullptr);
}

TEST(AudioDevice, LostBuffersRefuseUntilRestoredToSilence)
{
    ManualDevice m;
    auto buffer = m.Make(Bytes(400, 7));
    buffer->Play(true);
    m.device->LoseBuffers();
    // Losing the buffer clears its playing and looping state, so the status is only the lost flag.
    EXPECT_EQ(buffer->GetStatus(), kStatusBufferLost);
    LockedRegion a, b;
    EXPECT_FALSE(buffer->Lock(0, 4, a, b));
    EXPECT_FALSE(buffer->Play(false));
    EXPECT_TRUE(buffer->Restore());
    EXPECT_EQ(buffer->GetStatus(), 0u);
    ASSERT_TRUE(buffer->Lock(0, 400, a, b));
    // Restoring leaves the memory zeroed, not the 7s it held.
    EXPECT_EQ(Bytes(a.data, a.data + 400), Bytes(400, 0));
}

TEST(AudioDevice, PrimaryFormatRestartsTheOutput)
{
    ManualDevice m;
    EXPECT_EQ(m.primary->GetCaps().flags & kBufPrimary, kBufPrimary);
    ASSERT_TRUE(m.primary->SetFormat({1, 22050, 8}));
    EXPECT_EQ(m.back->Format(), (PcmFormat{1, 22050, 8}));
    EXPECT_EQ(m.primary->GetFormat(), (PcmFormat{1, 22050, 8}));
    EXPECT_FALSE(m.primary->SetFormat({3, 22050, 8}));
    // One frame with samples 16 and 48 mixed into 8-bit mono averages to 32. 32 / 256 rounds to 0,
    // which is 0x80 once offset to unsigned 8-bit. 256 output frames take one byte each.
    auto buffer = m.Make(Bytes{0x10, 0x00, 0x30, 0x00}, {2, 22050, 16});
    buffer->Play(false);
    m.back->Advance(256);
    const Bytes out = m.back->TakeOutput();
    ASSERT_EQ(out.size(), 256u);
    EXPECT_EQ(out[0], 0x80) << "(0x10 + 0x30) / 2 is far below one 8-bit step";
    EXPECT_FALSE(buffer->SetFormat(kStereo16)) << "only the primary buffer's format changes";
}

TEST(AudioDevice, DuplicateSharesMemoryButNotPlayState)
{
    ManualDevice m;
    auto original = m.Make(Bytes(400, 0));
    // The primary buffer cannot be duplicated.
    auto copy = m.device->DuplicateSoundBuffer(*original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(m.device->DuplicateSoundBuffer(*m.primary), nullptr);
    ManualDevice::Write(*original, 0, Bytes(4, 0x11));
    LockedRegion a, b;
    ASSERT_TRUE(copy->Lock(0, 4, a, b));
    EXPECT_EQ(a.data[3], 0x11);
    copy->Play(true);
    EXPECT_EQ(original->GetStatus(), 0u);
    // Releasing the original does not free the memory the copy still plays.
    original.reset();
    m.back->Advance(256); // the copy still plays from the shared memory
    EXPECT_EQ(m.back->TakeOutput()[0], 0x11);
    DeviceCaps caps;
    m.device->GetCaps(caps);
    // Once the original is released, the device counts one buffer in use.
    EXPECT_EQ(caps.maxBuffers - caps.freeBuffers, 1u);
}

TEST(AudioDevice, ThreeDimensionalBuffersFadeWithDistanceAndSide)
{
    ManualDevice m;
    Bytes data(256 * 4);
    for (std::size_t i = 0; i < 256 * 2; ++i) {
        const std::int16_t s = 8000;
        std::memcpy(data.data() + 2 * i, &s, 2);
    }
    auto buffer = m.Make(data, kStereo16, kBufCtrl3D);
    ASSERT_NE(buffer->Get3D(), nullptr);
    // A buffer created without kBufCtrl3D has no 3-D interface.
    EXPECT_EQ(m.Make(data)->Get3D(), nullptr);
    buffer->Get3D()->SetPosition(2, 0, 0); // two units to the right
    buffer->Play(false);
    m.back->Advance(256);
    const Bytes out = m.back->TakeOutput();
    // At two units to the right, 8000 is heard as 4000 on the right (half) and 2000 on the left (a
    // quarter).
    EXPECT_EQ(Sample(out, 0), 2000);
    EXPECT_EQ(Sample(out, 1), 4000);
}

} // namespace
