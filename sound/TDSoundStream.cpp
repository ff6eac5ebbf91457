// DirectX::TDSoundStream and TDSoundStream3D: a sound of any length played from its decoder
// through a four-second ring of one-second quarters, refilled on the notification thread, with a
// loop point, an end notice and the decoded position now audible.
#include "sound/TDSoundStream.h"

#include "platform/audio/EventSet.h"
#include "sound/ZTAdpStream.h"
#include "sound/ZTMp3Stream.h"
#include "sound/ZTOggStream.h"
#include "sound/ZTPcmStream.h"
#include "sound/ZTStream.h"
#include "sound/ZTWaveStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace DirectX {

namespace {

// Number of one-second quarters in the ring; FLength is a second's bytes times this, so Quarter()
// divides it exactly.
constexpr int kQuarters = 4;
// A decoder that gives nothing this many times in a row ends a looping fill with silence.
constexpr int kEmptyReadLimit = 2;

} // namespace

TDSoundStream::TDSoundStream(TComponent* owner) : TCustomDSoundBuffer(owner) {}

TDSoundStream::TDSoundStream(TComponent* owner, unsigned short channels, std::uint32_t samplesPerSec,
                             unsigned short bitsPerSample, bool pan, bool freq)
    : TCustomDSoundBuffer(owner)
{
    // The format is stored first because Create checks it and sizes the ring from it; a bad format
    // leaves the object uncreated.
    FChannels = channels;
    FSamplesPerSec = samplesPerSec;
    FBitsPerSample = bitsPerSample;
    FPanEnabled = pan;
    FFreqEnabled = freq;
    Create();
}

TDSoundStream::TDSoundStream(TComponent* owner, TStream* stream, bool pan, bool freq) : TCustomDSoundBuffer(owner)
{
    Create(stream, pan, freq);
}

TDSoundStream::TDSoundStream(TComponent* owner, ZTStream* stream, bool pan, bool freq) : TCustomDSoundBuffer(owner)
{
    Create(stream, pan, freq);
}

TDSoundStream::~TDSoundStream()
{
    // Release stops the ring (Stop waits out a refill in progress) before CloseStream destroys the
    // decoder; the Stop inside CloseStream then returns false at once, since FCreated is clear.
    TDSoundStream::Release();
    CloseStream();
}

// ---- the ring ----

bool TDSoundStream::Create()
{
    if (FCreated)
        return false;
    // Bytes for four seconds: 2 channels at 44100 Hz and 16 bits make 176400 bytes a second,
    // 705600 in all. It is computed in 64 bits so that a large rate cannot wrap before the range
    // check.
    const std::uint64_t length = std::uint64_t{FChannels} * FSamplesPerSec * FBitsPerSample / 8 * kQuarters;
    if ((FChannels != 1 && FChannels != 2) || FSamplesPerSec == 0 || (FBitsPerSample != 8 && FBitsPerSample != 16) ||
        length < audio::kMinBufferBytes || length > audio::kMaxBufferBytes)
        return false;
    FLength = static_cast<std::uint32_t>(length);
    try {
        // Staging holds one quarter, the most BlockCopy decodes at a time; a failed allocation
        // gives a false return instead of an exception.
        FStaging.assign(Quarter(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    TDSBufferParam p;
    p.channels = FChannels;
    p.samplesPerSec = FSamplesPerSec;
    p.bitsPerSample = FBitsPerSample;
    p.length = FLength;
    p.pan = FPanEnabled;
    p.freq = FFreqEnabled;
    TDSNotifyParam n;
    // Five events: index 0 for the buffer stop and 1 to 4 for the quarter starts, as
    // StreamCallBack reads them.
    n.count = 5;
    n.callback = [this](TDSoundThread* thread, int index) { StreamCallBack(thread, index); };
    if (!CreateRing(p, n)) {
        // Staging is freed again so an uncreated object holds no quarter buffer.
        FStaging = {};
        return false;
    }
    Adopt(p, &n);
    FCreated = true;
    return true;
}

bool TDSoundStream::CreateRing(TDSBufferParam& p, TDSNotifyParam& n)
{
    return CreateBuffer(&p, &n);
}

void TDSoundStream::Release()
{
    if (!FCreated)
        return;
    // Stop runs while FCreated is still set, because it does nothing without it; clearing FCreated
    // afterwards makes any later callback return before it touches the ring.
    Stop();
    FCreated = false;
    ReleaseInterfaces();
    ReleaseRing();
    FStaging = {};
}

template <typename Source> bool TDSoundStream::CreateFrom(Kind kind, Source* stream, bool pan, bool freq)
{
    if (FCreated)
        return false;
    FPanEnabled = pan;
    FFreqEnabled = freq;
    // With no ring yet, opening the decoder takes its channels, rate and bits as the format Create
    // then checks.
    if (!OpenDecoder(kind, stream))
        return false;
    if (!Create()) {
        // If Create refuses, the decoder is detached again, so the object is back where it started
        // and another Create can be tried.
        CloseStream();
        return false;
    }
    return true;
}

bool TDSoundStream::Create(TStream* s, bool pan, bool freq) { return CreateFrom(Kind::Wave, s, pan, freq); }
bool TDSoundStream::Create(ZTStream* s, bool pan, bool freq) { return CreateFrom(Kind::Wave, s, pan, freq); }
bool TDSoundStream::CreateMp3(TStream* s, bool pan, bool freq) { return CreateFrom(Kind::Mp3, s, pan, freq); }
bool TDSoundStream::CreateMp3(ZTStream* s, bool pan, bool freq) { return CreateFrom(Kind::Mp3, s, pan, freq); }
bool TDSoundStream::CreateAdp(TStream* s, bool pan, bool freq) { return CreateFrom(Kind::Adp, s, pan, freq); }
bool TDSoundStream::CreateAdp(ZTStream* s, bool pan, bool freq) { return CreateFrom(Kind::Adp, s, pan, freq); }
bool TDSoundStream::CreateOgg(TStream* s, bool pan, bool freq) { return CreateFrom(Kind::Ogg, s, pan, freq); }
bool TDSoundStream::CreateOgg(ZTStream* s, bool pan, bool freq) { return CreateFrom(Kind::Ogg, s, pan, freq); }

// ---- the decoder ----

bool TDSoundStream::OpenPcmStream(std::unique_ptr<ZTPcmStream> decoder)
{
    if (FDecoder || !decoder || !decoder->IsOpen())
        return false;
    const auto channels = static_cast<unsigned short>(decoder->GetChannels());
    const std::uint32_t rate = decoder->GetSamplesPerSec();
    const auto bits = static_cast<unsigned short>(decoder->GetBitsPerSample());
    // An existing ring's format must match exactly; without a ring, the decoder's format becomes
    // the one Create will use.
    if (FCreated) {
        if (channels != FChannels || rate != FSamplesPerSec || bits != FBitsPerSample)
            return false;
    } else {
        FChannels = channels;
        FSamplesPerSec = rate;
        FBitsPerSample = bits;
    }
    {
        std::lock_guard guard(FPositionLock);
        // Stored under the position lock because GetPosition folds positions with it; a negative
        // size becomes 0, which turns the folding off.
        FStreamSize = static_cast<std::uint32_t>(std::max(decoder->GetSize(), 0));
    }
    FDecoder = std::move(decoder);
    FOpen = true;
    return true;
}

bool TDSoundStream::OpenDecoder(Kind kind, ZTStream* stream)
{
    if (FDecoder || stream == nullptr)
        return false;
    std::unique_ptr<ZTPcmStream> decoder;
    switch (kind) {
    case Kind::Wave:
        decoder = std::make_unique<ZTWaveStream>(stream, true);
        break;
    case Kind::Mp3:
        decoder = std::make_unique<ZTMp3Stream>(stream, true);
        break;
    case Kind::Adp:
        decoder = std::make_unique<ZTAdpStream>(stream);
        break;
    case Kind::Ogg:
        decoder = std::make_unique<ZTOggStream>(stream);
        break;
    }
    if (!OpenPcmStream(std::move(decoder)))
        return false;
    FSource = stream;
    return true;
}

bool TDSoundStream::OpenDecoder(Kind kind, TStream* stream)
{
    if (FDecoder || stream == nullptr)
        return false;
    // The adapter lets the decoder read the caller's TStream; it is kept only when the decoder
    // opens, and is destroyed otherwise.
    auto adapter = std::make_unique<T2ZTStream>(stream);
    if (!OpenDecoder(kind, adapter.get()))
        return false;
    FAdapter = std::move(adapter);
    FCallerStream = stream;
    return true;
}

bool TDSoundStream::OpenStream(ZTStream* s) { return OpenDecoder(Kind::Wave, s); }
bool TDSoundStream::OpenStream(TStream* s) { return OpenDecoder(Kind::Wave, s); }
bool TDSoundStream::OpenStreamMp3(ZTStream* s) { return OpenDecoder(Kind::Mp3, s); }
bool TDSoundStream::OpenStreamMp3(TStream* s) { return OpenDecoder(Kind::Mp3, s); }
bool TDSoundStream::OpenStreamAdp(ZTStream* s) { return OpenDecoder(Kind::Adp, s); }
bool TDSoundStream::OpenStreamAdp(TStream* s) { return OpenDecoder(Kind::Adp, s); }
bool TDSoundStream::OpenStreamOgg(ZTStream* s) { return OpenDecoder(Kind::Ogg, s); }
bool TDSoundStream::OpenStreamOgg(TStream* s) { return OpenDecoder(Kind::Ogg, s); }

bool TDSoundStream::CloseStream()
{
    if (FOpen) {
        // Stop comes first so that no refill is using the decoder when it is destroyed; the
        // decoder then goes before the adapter it may read through.
        Stop();
        FOpen = false;
        FDecoder.reset();
        FAdapter.reset();
    }
    FSource = nullptr;
    FCallerStream = nullptr;
    return true;
}

std::uint32_t TDSoundStream::GetStreamSize()
{
    if (!FCreated || !FDecoder)
        return 0;
    // This asks the decoder each time, unlike FStreamSize, which a wrap resets to where the
    // decoder actually ended.
    return static_cast<std::uint32_t>(std::max(FDecoder->GetSize(), 0));
}

void TDSoundStream::SetLoopPoint(int pos)
{
    if (!FCreated || !FDecoder)
        return;
    // The refill reads the loop point and uses the decoder while it holds the refill lock.
    std::lock_guard guard(FRefillLock);
    // Example: with a decoded size of 1000, pos 400 is kept, while 1000 or -5 store 0.
    FLoopPoint.store(pos >= 0 && pos < FDecoder->GetSize() ? static_cast<std::uint32_t>(pos) : 0,
                     std::memory_order_release);
}

// ---- playing ----

bool TDSoundStream::Play(bool loop, std::uint32_t pos)
{
    if (!FCreated || !FOpen)
        return false;
    PrimaryPlayCheck();
    Stop(); // leaves stopping set: refills stay out until the ring starts
    IsLostAndRestore();
    // Set before the fills below, since BlockCopy checks Looping() to decide whether to wrap.
    FLoop = loop;
    {
        std::lock_guard guard(FPositionLock);
        FQuarterPos = {};
        FQuarterData = {};
        // Until the first wrap, positions past the end fold back to the loop point as it is set
        // now.
        FLoopStart = LoopPoint();
    }
    for (auto& flag : FEndFlags)
        flag = false;
    FEndReached = false;

    // Example: a decoder at 5000 asked for 0 fails the pos > 0 test and rewinds, which is how a
    // play from the start is reached. A request equal to the current position does no seek at all.
    if (pos != static_cast<std::uint32_t>(FDecoder->GetPosition())) {
        // A position the decoder cannot seek to (or any position on one that cannot seek) plays
        // from the start.
        const bool sought = pos > 0 && pos <= INT_MAX && FDecoder->CanSeek() &&
                            FDecoder->Seek(static_cast<int>(pos), 0) >= 0;
        if (!sought)
            FDecoder->Rewind();
    }
    // Only quarters 0 and 1 are filled here; events 1 and 2 write quarters 2 and 3 as the cursor
    // enters quarters 0 and 1.
    for (std::size_t k = 0; k < 2; ++k) {
        FillQuarter(k);
        if (FDecoder->IsEOF())
            FEndFlags[k + 1] = true;
    }
    FBuffer->SetCurrentPosition(0);
    // Cleared only after the fills, so that no refill runs alongside them.
    FStopping = false;
    return FBuffer->Play(true); // the ring always loops; the sound's own looping is done by refilling
}

bool TDSoundStream::Stop()
{
    if (!FCreated || !FOpen)
        return false;
    IsLostAndRestore();
    {
        // Under the refill lock, a refill in progress finishes first, and one that starts later
        // sees FStopping and returns.
        std::lock_guard guard(FRefillLock);
        FStopping = true;
        // Cleared so that the stop event this makes is not taken as the end notice.
        FEndReached = false;
        if (!StopRing())
            return false;
        // Quarter events already signalled are cleared so they cannot refill after the next Play.
        for (int i = 1; i <= kQuarters; ++i)
            FEvents->Reset(i);
    }
    // A quarter event the thread took before the stop must not refill after a Play that follows:
    // wait until the thread has seen `stopping` and let it go.
    if (FThread)
        FThread->WaitWhileHandling(1, kQuarters);
    return true;
}

bool TDSoundStream::StopInSync()
{
    // StreamCallBack calls this with the refill lock already held; it takes no lock and waits on
    // no thread.
    if (!FCreated || !FOpen)
        return false;
    IsLostAndRestore();
    // It is set before the stop so that the stop event, which may be handled at once, already
    // finds it; it is cleared again if the stop fails.
    FEndReached = true; // the stop event this makes is the end notice
    if (!StopRing()) {
        FEndReached = false;
        return false;
    }
    for (int i = 1; i <= kQuarters; ++i)
        FEvents->Reset(i);
    return true;
}

bool TDSoundStream::StopRing()
{
    // The mixer reads ahead of what is heard by the output's latency, and a stopped buffer's
    // cursor is where the mixer stopped reading: put it back on the frame last heard.
    std::uint32_t heard = 0;
    const bool known = FBuffer->GetCurrentPosition(&heard, nullptr);
    if (!FBuffer->Stop())
        return false;
    if (known)
        FBuffer->SetCurrentPosition(heard);
    return true;
}

void TDSoundStream::Seek(int pos)
{
    // This replays from pos with the current looping setting; a negative pos plays from the start.
    Play(Looping(), static_cast<std::uint32_t>(std::max(pos, 0)));
}

std::uint32_t TDSoundStream::GetPosition()
{
    if (!FCreated)
        return 0;
    std::lock_guard guard(FPositionLock);
    std::uint32_t cursor = 0;
    if (!FBuffer->GetCurrentPosition(&cursor, nullptr))
        return 0;
    const std::uint32_t q = Quarter();
    // Clamped so that a cursor at or past the ring's end still maps to quarter 3.
    const std::uint32_t k = std::min<std::uint32_t>(cursor / q, kQuarters - 1);
    // The silence after the quarter's sound is not heard sound: the position waits at its end.
    const std::uint32_t into = std::min(cursor - k * q, FQuarterData[k]);
    // Example with 176400-byte quarters: cursor 200000 is 23600 into quarter 1. If that quarter
    // holds only 10000 decoded bytes, the position is its start plus 10000.
    std::uint64_t position = std::uint64_t{FQuarterPos[k]} + into;
    if (Looping() && FStreamSize != 0 && position >= FStreamSize) {
        // Past the end the decoder went on from the loop start, once or (for a looped section
        // shorter than a quarter) many times.
        const std::uint64_t section = FStreamSize > FLoopStart ? FStreamSize - FLoopStart : 0;
        // Example: size 1000000, loop start 200000 and raw position 1050000 give a section of
        // 800000, so the position is 200000 + 50000 = 250000.
        position = FLoopStart + (section != 0 ? (position - FStreamSize) % section : 0);
    }
    return static_cast<std::uint32_t>(position);
}

// ---- refilling ----

void TDSoundStream::FillMute(unsigned char* p, int n)
{
    if (n <= 0)
        return;
    const bool eightBit = FCreated && FOpen && FBitsPerSample == 8;
    // 8-bit samples are unsigned and silent at 0x80, while 16-bit ones are signed and silent at 0.
    // Without a created, open stream this writes zeros.
    std::memset(p, eightBit ? 0x80 : 0x00, static_cast<std::size_t>(n));
}

void TDSoundStream::Wrap()
{
    // At its end the decoder's position is the decoded size, which replaces FStreamSize for
    // GetPosition's folding.
    const auto size = static_cast<std::uint32_t>(std::max(FDecoder->GetPosition(), 0));
    const std::uint32_t loopPoint = LoopPoint();
    const bool sought = FDecoder->CanSeek() && loopPoint <= INT_MAX &&
                        FDecoder->Seek(static_cast<int>(loopPoint), 0) >= 0;
    if (!sought)
        FDecoder->Rewind();
    std::lock_guard guard(FPositionLock);
    FStreamSize = size;
    // This is read back from the decoder instead of copied from the loop point, so it is where
    // decoding actually resumed, even after a rewind.
    FLoopStart = static_cast<std::uint32_t>(std::max(FDecoder->GetPosition(), 0));
}

void TDSoundStream::FillQuarter(std::size_t k)
{
    // The start is read before decoding. If the decoder is at its end and looping, BlockCopy wraps
    // first; this start then equals the new FStreamSize, which GetPosition folds to the loop
    // start.
    const auto start = static_cast<std::uint32_t>(std::max(FDecoder->GetPosition(), 0));
    std::uint32_t decoded = 0;
    BlockCopy(static_cast<std::uint32_t>(k) * Quarter(), Quarter(), &decoded);
    std::lock_guard guard(FPositionLock);
    FQuarterPos[k] = start;
    FQuarterData[k] = decoded;
}

bool TDSoundStream::BlockCopy(std::uint32_t offset, std::uint32_t size, std::uint32_t* decoded)
{
    if (!FCreated || !FOpen)
        return false;
    IsLostAndRestore();
    size = std::min<std::uint32_t>(size, static_cast<std::uint32_t>(FStaging.size()));
    unsigned char* staging = FStaging.data();
    std::uint32_t filled = 0;
    try {
        int emptyReads = 0;
        do {
            // A non-looping fill makes a single read, because the loop condition ends it; the rest
            // of the quarter is silence.
            if (FDecoder->IsEOF() && Looping())
                Wrap();
            int n = 0;
            if (!FDecoder->IsEOF())
                n = FDecoder->Read(staging + filled, static_cast<int>(size - filled));
            if (n > 0) {
                // Clamped in case a decoder reports more than it was asked for.
                filled += std::min<std::uint32_t>(static_cast<std::uint32_t>(n), size - filled);
                emptyReads = 0;
            } else {
                ++emptyReads;
            }
        } while (Looping() && emptyReads < kEmptyReadLimit && filled < size);
        FillMute(staging + filled, static_cast<int>(size - filled));
    } catch (...) {
        // Any exception from the decoder leaves the whole quarter silent, with nothing counted as
        // decoded.
        filled = 0;
        FillMute(staging, static_cast<int>(size));
    }
    if (decoded != nullptr)
        *decoded = filled;
    // The whole quarter, sound and silence, is written to the ring.
    return audio::WriteWrapped(*FBuffer, offset, staging, size);
}

void TDSoundStream::StreamCallBack(TDSoundThread*, int index)
{
    if (index == 0) {
        // The stop at the end of a non-looping sound; a requested stop leaves FEndReached clear.
        if (FEndReached.exchange(false) && FOnNotify) {
            const TNotifyEvent handler = FOnNotify; // the handler may delete this stream
            handler(this);
        }
        return;
    }
    if (index > kQuarters)
        return;
    std::lock_guard guard(FRefillLock);
    if (FStopping || !FCreated || !FOpen)
        return;
    const int started = index - 1; // the quarter the cursor entered
    // Example: filling quarter 2 at event 1 flagged quarter 3 once the decoder had ended, so event
    // 4, on entering quarter 3, stops instead of refilling.
    if (FEndFlags[static_cast<std::size_t>(started)] && !Looping()) {
        StopInSync();
        return;
    }
    // The flag goes on the quarter after the one just filled, so the stop comes as the cursor
    // leaves the last quarter with sound.
    FillQuarter(static_cast<std::size_t>((index + 1) % kQuarters));
    FEndFlags[static_cast<std::size_t>((index + 2) % kQuarters)] = FDecoder->IsEOF();
}

// ---- TDSoundStream3D ----

TDSoundStream3D::TDSoundStream3D(TComponent* owner) : TDSoundStream(owner) {}

TDSoundStream3D::TDSoundStream3D(TComponent* owner, unsigned short channels, std::uint32_t samplesPerSec,
                                 unsigned short bitsPerSample, bool freq)
    : TDSoundStream(owner)
{
    // The format is stored and Create is called here instead of in the base constructor, because
    // only from this constructor on does Create reach the 3-D CreateRing.
    FChannels = channels;
    FSamplesPerSec = samplesPerSec;
    FBitsPerSample = bitsPerSample;
    FFreqEnabled = freq;
    Create();
}

TDSoundStream3D::TDSoundStream3D(TComponent* owner, TStream* stream, bool freq) : TDSoundStream(owner)
{
    // This Create is the 3-D one, which passes pan as false.
    Create(stream, freq);
}

TDSoundStream3D::TDSoundStream3D(TComponent* owner, ZTStream* stream, bool freq) : TDSoundStream(owner)
{
    Create(stream, freq);
}

TDSoundStream3D::~TDSoundStream3D()
{
    // Released while the object is still of the 3-D type, so ReleaseRing clears FBuffer3D; the
    // base destructor then finds FCreated clear, and its Release returns at once.
    TDSoundStream::Release();
}

bool TDSoundStream3D::CreateRing(TDSBufferParam& p, TDSNotifyParam& n)
{
    // Pan is always off for the 3-D ring.
    p.pan = false;
    return CreateBuffer3D(&p, &n, &FBuffer3D);
}

bool TDSoundStream3D::SetPosition(float x, float y, float z)
{
    // Without a ring, FBuffer3D is null and this returns false.
    return FBuffer3D != nullptr && FBuffer3D->SetPosition(x, y, z);
}

} // namespace DirectX
