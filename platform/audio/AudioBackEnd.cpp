// The audio output service's back-end contract (an output that pulls mixed frames) and the choice
// of back end.
#include "platform/audio/AudioBackEnd.h"

#include "platform/audio/silent/SilentAudio.h"
#include "platform/audio/sdl/SdlAudio.h"

#include <mutex>
#include <string>

namespace audio {

namespace {

// Opens each output on SDL when it can, else on the silent back end, and keeps SDL's reason.
class FallbackAudio final : public BackEnd {
public:
    FallbackAudio()
    {
        started_ = sdl_.Start();
        if (!started_)
            unheard_ = SdlAudio::LastError();
    }

    const char* Name() const override { return started_ ? sdl_.Name() : silent_.Name(); }

    std::unique_ptr<OutputStream> Open(const PcmFormat& format, Renderer& renderer) override
    {
        if (!format.Valid())
            return nullptr;
        if (started_) {
            auto output = sdl_.Open(format, renderer);
            std::lock_guard guard(lock_);
            unheard_ = output ? std::string() : SdlAudio::LastError();
            if (output)
                return output;
        }
        return silent_.Open(format, renderer);
    }

    // SDL's and the silent back end's clocks are the same monotonic clock.
    std::int64_t NowNs() const override { return silent_.NowNs(); }

    std::string Unheard() const override
    {
        std::lock_guard guard(lock_);
        return unheard_;
    }

private:
    SdlAudio sdl_;
    SilentAudio silent_;
    bool started_ = false;
    mutable std::mutex lock_; // guards unheard_
    std::string unheard_;
};

std::mutex defaultLock; // guards defaultBackEnd
std::shared_ptr<BackEnd> defaultBackEnd;

} // namespace

BackEnd& DefaultBackEnd()
{
    std::lock_guard guard(defaultLock);
    if (!defaultBackEnd)
        defaultBackEnd = std::make_shared<FallbackAudio>();
    return *defaultBackEnd;
}

void SetDefaultBackEnd(std::shared_ptr<BackEnd> backEnd)
{
    std::lock_guard guard(defaultLock);
    defaultBackEnd = std::move(backEnd);
}

} // namespace audio
