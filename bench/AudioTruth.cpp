/*
 * Records each period an audio output asks for, then derives from those records when each frame
 * was heard, how far the output's timing strayed and its longest stall, and reports a position's
 * errors as benchmark counters. Open passes this object to the inner back end as its renderer, so
 * each period is rendered by the real renderer first and then noted. Readers look only at records
 * below Count, which Render publishes after each record is complete.
 */
#include "AudioTruth.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace benchaudio {

std::int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RecordingBackEnd::RecordingBackEnd(audio::BackEnd& inner) : inner_(inner)
{
    // Room for 200000 periods is made up front so Render never allocates; periods past that are
    // passed on but not recorded.
    periods_.resize(200000);
}

std::unique_ptr<audio::OutputStream> RecordingBackEnd::Open(const audio::PcmFormat& format, audio::Renderer& renderer)
{
    renderer_ = &renderer;
    frameBytes_ = format.FrameBytes();
    return inner_.Open(format, *this);
}

void RecordingBackEnd::Render(std::span<std::uint8_t> out, std::uint32_t frames, std::int64_t nowNs,
                              std::uint32_t latencyFrames) noexcept
{
    renderer_->Render(out, frames, nowNs, latencyFrames);
    const std::size_t i = count_.load(std::memory_order_relaxed);
    if (i >= periods_.size())
        return;
    // The scan stops at the first non-zero byte; its frame is the running frame count plus the
    // byte offset divided by the frame size, so byte 10 of a period starting at frame 480 with
    // 4-byte frames gives frame 482.
    if (firstSound_.load(std::memory_order_relaxed) == NoSound) {
        for (std::size_t b = 0; b < out.size(); ++b)
            if (out[b] != 0) {
                firstSound_.store(first_ + b / frameBytes_, std::memory_order_release);
                break;
            }
    }
    std::uint32_t write = 0;
    // write stays 0 when no buffer is watched.
    if (audio::Buffer* watched = watched_.load())
        watched->GetCurrentPosition(nullptr, &write);
    periods_[i] = {nowNs, first_, frames, latencyFrames, write};
    first_ += frames;
    // Stored with release order only after the record is written, so a reader that sees the new
    // count also sees the whole record.
    count_.store(i + 1, std::memory_order_release);
}

// Finds the last recorded period starting at or before ns and interpolates within it: with periods
// at 0 and 10 ms, first 0, 480 frames and latency 100, the value at 5 ms is 0 - 100 + 0.5*480 =
// 140.
double HeardBetweenPeriods(const RecordingBackEnd& rec, std::int64_t ns)
{
    const std::size_t count = rec.Count();
    std::size_t k = 0;
    while (k + 1 < count && rec.At(k + 1).ns <= ns)
        ++k;
    if (k + 1 >= count)
        return std::nan("");
    const auto& a = rec.At(k);
    const auto& b = rec.At(k + 1);
    const double into = static_cast<double>(ns - a.ns) / static_cast<double>(b.ns - a.ns);
    return static_cast<double>(a.first) - a.latency + into * a.frames;
}

namespace {

// The earliest start time a steady timer at `rate` can have had, from the periods it asked for.
double ScheduleStart(const RecordingBackEnd& rec, std::uint32_t rate)
{
    // Each period's time minus the time its first frame was due; the minimum is the least late
    // one. For example, at 48000 Hz a period for frame 48000 noted at 1.02 s gives a start of 0.02
    // s.
    double start = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < rec.Count(); ++i)
        start = std::min(start, static_cast<double>(rec.At(i).ns) - static_cast<double>(rec.At(i).first) * 1e9 / rate);
    return start;
}

double P99(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    // Takes the sorted element at index size*99/100, which is index 99 of 100 values, and NaN when
    // there are none.
    return values.empty() ? std::nan("") : values[values.size() * 99 / 100];
}

} // namespace

double HeardOnSchedule(const RecordingBackEnd& rec, std::int64_t ns, std::uint32_t rate)
{
    const std::size_t count = rec.Count();
    if (count == 0 || ns > rec.At(count - 1).ns)
        return std::nan("");
    // The frames due since the schedule start, less the first period's latency.
    return (static_cast<double>(ns) - ScheduleStart(rec, rate)) * rate / 1e9 - rec.At(0).latency;
}

double OutputJitterP99Ms(const RecordingBackEnd& rec, bool steady, std::uint32_t rate)
{
    const std::size_t count = rec.Count();
    std::vector<double> strayMs;
    // Against the schedule, every stray is at least 0, because the start is the least late period.
    if (steady) {
        const double start = ScheduleStart(rec, rate);
        for (std::size_t i = 0; i < count; ++i)
            strayMs.push_back((static_cast<double>(rec.At(i).ns) - start) / 1e6 -
                              static_cast<double>(rec.At(i).first) * 1e3 / rate);
    } else if (count > 1) {
        // Without a steady clock, each gap is compared with the mean gap; fewer than two periods
        // give no strays, so the result is NaN.
        const double meanMs = static_cast<double>(rec.At(count - 1).ns - rec.At(0).ns) / 1e6 / (count - 1);
        for (std::size_t i = 1; i < count; ++i)
            strayMs.push_back(std::abs(static_cast<double>(rec.At(i).ns - rec.At(i - 1).ns) / 1e6 - meanMs));
    }
    return P99(strayMs);
}

double LongestGapMs(const RecordingBackEnd& rec)
{
    std::int64_t longest = 0;
    // Gives 0 when fewer than two periods were recorded.
    for (std::size_t i = 1; i < rec.Count(); ++i)
        longest = std::max(longest, rec.At(i).ns - rec.At(i - 1).ns);
    return static_cast<double>(longest) / 1e6;
}

bool StartDummyDriver(audio::SdlAudio& sdl, benchmark::State& state)
{
    // The driver must be chosen before Start, since SDL reads it when audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (sdl.Start())
        return true;
    state.SkipWithError("SDL audio cannot start");
    return false;
}

void ErrorReport::Report(benchmark::State& state)
{
    if (errorsMs.empty()) {
        state.SkipWithError("no readings");
        return;
    }
    double sum = 0;
    for (double e : errorsMs)
        sum += e;
    state.counters["mean_error_ms"] = sum / static_cast<double>(errorsMs.size());
    state.counters["p99_error_ms"] = P99(errorsMs);
    // P99 has just sorted errorsMs, so its last element is the largest error.
    state.counters["max_error_ms"] = errorsMs.back();
    state.counters["readings"] = static_cast<double>(errorsMs.size());
    state.counters["raw_backwards"] = rawBackwards;
    // This counter is left out when no monotonic clock was read.
    if (clockBackwards >= 0)
        state.counters["clock_backwards"] = clockBackwards;
}

} // namespace benchaudio
