// MachineLoad: how busy the machine was while a benchmark ran, printed beside its figures, so that
// a figure taken on a busy machine (a load average above the number of cores: other processes
// were waiting for a core) is not read as the program's own.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

struct MachineLoad {
    double oneMinute = 0; // the load average over the last minute
    unsigned cores = 1;

    static MachineLoad Now();
    bool Busy() const { return oneMinute > cores; }
    // "load 1.20 on 8 cores", and on a busy machine a warning that the figures are not the program's own.
    std::string Text() const;
    // The load and the cores as `state`'s counters, and `verdict` with the load as its label.
    void Report(benchmark::State& state, const std::string& verdict) const;
};
