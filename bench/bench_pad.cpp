// The pad on the UI thread's loop: a virtual joystick pressed at known moments while the loop waits
// as the game's does (with frames presented or none), timed from the press to the song input the
// loop feeds; and the CPU the waiting loop takes with a pad open and without one.
//
// The loop runs on SDL's video driver of the environment (dummy through bench.sh; x11 under
// xvfb-run shows the window system's cost too).
#include "MachineLoad.h"

#include "platform/host/sdl/SdlHost.h"
#include "platform/input/SongInput.h"
#include "platform/video/sdl/SdlVideo.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kPresses = 40;
constexpr double kGoalMedianMs = 4;
constexpr double kGoalP90Ms = 12;

// The host's loop on an SDL window, with a virtual pad attached when asked. The benchmark's thread
// made the window, so it is the UI thread and runs the loop.
class PadLoop {
public:
    bool Start(benchmark::State& state, bool withPad)
    {
        if (!video_.Start() || !(host_ = host::SdlHost::Create(video_, "bench", {640, 480}))) {
            state.SkipWithError("SDL video cannot start");
            return false;
        }
        // A window SDL's driver gives no keyboard focus (the dummy driver's, an X window without a
        // window manager) would have the presses dropped.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (withPad && (device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0,
                                                            input::PhysicalButtons, 0)) < 0) {
            state.SkipWithError("no virtual joystick");
            return false;
        }
        return true;
    }

    ~PadLoop()
    {
        if (device_ >= 0)
            SDL_JoystickDetachVirtual(device_);
        host_.reset();
    }

    // Runs the loop while `script` runs on a thread of its own, with a frame presented every
    // `frameMs` (0: none), as the game's drawing thread does; the loop ends with the script.
    void Run(int frameMs, const std::function<void()>& script)
    {
        std::atomic<bool> done{false};
        std::thread drawing([&] {
            while (frameMs > 0 && !done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(frameMs));
                host_->Window().FrontChanged();
            }
        });
        std::thread player([&] {
            script();
            done = true;
            host_->Quit(0);
        });
        host_->Run();
        player.join();
        drawing.join();
    }

    // The pad, once the loop opened it (at its first turn); null when it never did.
    SDL_Joystick* OpenedPad() const
    {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_);
        for (const auto end = Clock::now() + 10s; Clock::now() < end; std::this_thread::sleep_for(1ms)) {
            if (SDL_Joystick* pad = SDL_JoystickFromInstanceID(id))
                return pad;
        }
        return nullptr;
    }

private:
    video::SdlVideo video_;
    std::unique_ptr<host::SdlHost> host_;
    int device_ = -1;
};

// Whether the song game reads lane 0 as `down` (from its own thread, as it polls).
bool LaneIs(bool down)
{
    std::array<std::uint8_t, input::LaneButtons> lanes{};
    return input::ProcessSongInput().PollJoystick(lanes) && (lanes[0] != 0) == down;
}

double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// Presses and releases lane 0's button at seeded random moments; the milliseconds from each press
// to the song input reading it (releases are waited for, not timed).
std::vector<double> PressAtRandom(SDL_Joystick* pad)
{
    const int button = input::ProcessSongInput().GetButtonTable()[0];
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> pauseUs(3'000, 70'000);
    std::vector<double> pressMs;
    for (int press = 0; press < kPresses * 2; ++press) {
        const bool down = press % 2 == 0;
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
        const auto start = Clock::now();
        SDL_JoystickSetVirtualButton(pad, button, down ? SDL_PRESSED : SDL_RELEASED);
        while (!LaneIs(down) && Clock::now() - start < 2s)
            std::this_thread::sleep_for(100us);
        if (down)
            pressMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return pressMs;
}

// Arg: the milliseconds between presented frames (0: none, a loop that only waits).
void PadPressToSongInput(benchmark::State& state)
{
    PadLoop loop;
    if (!loop.Start(state, true))
        return;
    std::vector<double> pressMs;
    for (auto _ : state) {
        loop.Run(static_cast<int>(state.range(0)), [&] {
            if (SDL_Joystick* pad = loop.OpenedPad())
                pressMs = PressAtRandom(pad);
        });
    }
    if (pressMs.empty()) {
        state.SkipWithError("the loop never opened the pad");
        return;
    }
    const double median = Percentile(pressMs, 0.5), p90 = Percentile(pressMs, 0.9);
    state.counters["presses"] = static_cast<double>(pressMs.size());
    state.counters["median_ms"] = median;
    state.counters["p90_ms"] = p90;
    state.counters["max_ms"] = Percentile(pressMs, 1.0);
    char verdict[128];
    std::snprintf(verdict, sizeof verdict, "%s: median %.2f ms, p90 %.2f ms (goal %g and %g ms)",
                  median <= kGoalMedianMs && p90 <= kGoalP90Ms ? "goal met" : "goal MISSED", median, p90,
                  kGoalMedianMs, kGoalP90Ms);
    MachineLoad::Now().Report(state, verdict);
}
BENCHMARK(PadPressToSongInput)->ArgName("frame_ms")->Arg(0)->Arg(33)->Iterations(1)->Unit(benchmark::kMillisecond);

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Arg: 1 with a pad open, 0 without. The share of one core the process takes over 5 s of a loop
// that only waits (no frames, no presses).
void WaitingLoopCpu(benchmark::State& state)
{
    const bool withPad = state.range(0) != 0;
    PadLoop loop;
    if (!loop.Start(state, withPad))
        return;
    double share = 0;
    for (auto _ : state) {
        loop.Run(0, [&] {
            if (withPad && loop.OpenedPad() == nullptr)
                return;
            const double before = ProcessCpuSeconds();
            const auto start = Clock::now();
            std::this_thread::sleep_for(5s);
            share = 100 * (ProcessCpuSeconds() - before) /
                    std::chrono::duration<double>(Clock::now() - start).count();
        });
    }
    state.counters["cpu_percent"] = share;
    char verdict[64];
    std::snprintf(verdict, sizeof verdict, "%.2f%% of a core %s a pad open", share, withPad ? "with" : "without");
    MachineLoad::Now().Report(state, verdict);
}
BENCHMARK(WaitingLoopCpu)->ArgName("pad")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
