#pragma once

#include <chrono>

#include <benchmark/benchmark.h>

namespace kxbench {

// Times our code and a reference on the same input inside one benchmark, so
// the ratio compares runs under the same conditions. The benchmark must use
// UseManualTime(): its reported time is ours alone.
class PairedTiming
{
public:
    explicit PairedTiming(benchmark::State &state)
        : m_state(state)
    {
    }

    template<typename Ours, typename Reference> void run(Ours ours, Reference reference)
    {
        using Clock = std::chrono::steady_clock;
        for (auto _ : m_state) {
            const auto t0 = Clock::now();
            ours();
            const auto t1 = Clock::now();
            reference();
            const auto t2 = Clock::now();
            const double ourSeconds = std::chrono::duration<double>(t1 - t0).count();
            m_ours += ourSeconds;
            m_reference += std::chrono::duration<double>(t2 - t1).count();
            m_state.SetIterationTime(ourSeconds);
        }
    }

    // bytes: the encoded size one iteration walks through.
    void report(double bytes)
    {
        const double iterations = static_cast<double>(m_state.iterations());
        m_state.counters["MB/s"] = bytes * iterations / m_ours / 1e6;
        m_state.counters["ref_MB/s"] = bytes * iterations / m_reference / 1e6;
        // Above 1: slower than the reference.
        m_state.counters["time_vs_ref"] = m_ours / m_reference;
    }

    // Ours against the reference as a rate (reference time / our time):
    // above 1, faster than the reference.
    double rateRatio() const { return m_ours > 0 ? m_reference / m_ours : 0; }

    // calls: the calls one iteration makes; rates in calls per second.
    void reportCalls(double calls)
    {
        const double iterations = static_cast<double>(m_state.iterations());
        m_state.counters["calls/s"] = calls * iterations / m_ours;
        m_state.counters["ref_calls/s"] = calls * iterations / m_reference;
        m_state.counters["time_vs_ref"] = m_ours / m_reference;
    }

private:
    benchmark::State &m_state;
    double m_ours = 0;
    double m_reference = 0;
};

} // namespace kxbench
