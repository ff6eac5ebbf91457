// MachineLoad: the load average and the cores, beside a benchmark's figures.
#include "MachineLoad.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

MachineLoad MachineLoad::Now()
{
    MachineLoad load;
    double averages[1] = {0};
    // oneMinute keeps its initial value when the load average cannot be read.
    if (getloadavg(averages, 1) == 1)
        load.oneMinute = averages[0];
    // hardware_concurrency may give 0, so at least one core is reported.
    load.cores = std::max(1u, std::thread::hardware_concurrency());
    return load;
}

std::string MachineLoad::Text() const
{
    char text[128];
    std::snprintf(text, sizeof text, "load %.2f on %u cores%s", oneMinute, cores,
                  Busy() ? ": a BUSY machine, the figures are not the program's own" : "");
    return text;
}

void MachineLoad::Report(benchmark::State& state, const std::string& verdict) const
{
    state.counters["load"] = oneMinute;
    state.counters["cores"] = cores;
    // A verdict, when given, comes before the load text in the label, separated by a semicolon.
    state.SetLabel(verdict.empty() ? Text() : verdict + "; " + Text());
}
