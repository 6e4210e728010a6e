#pragma once

#include <chrono>

#include <benchmark/benchmark.h>

namespace kxbench {

// Times ours inside the benchmark loop and the reference by hand for as many
// iterations, then reports both rates (units per second) and their ratio
// (ours / reference), which it also returns.
template<class Ours, class Reference>
double compare(benchmark::State &state, double unitsPerIteration, Ours ours, Reference reference)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        ours();
    const double oursSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    const Clock::time_point refStart = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        reference();
    const double refSeconds = std::chrono::duration<double>(Clock::now() - refStart).count();

    const double units = unitsPerIteration * static_cast<double>(state.iterations());
    const double oursRate = oursSeconds > 0 ? units / oursSeconds : 0;
    const double refRate = refSeconds > 0 ? units / refSeconds : 0;
    state.counters["ours_per_s"] = oursRate;
    state.counters["ref_per_s"] = refRate;
    state.counters["ratio"] = refRate > 0 ? oursRate / refRate : 0;
    return refRate > 0 ? oursRate / refRate : 0;
}

} // namespace kxbench
