// Frame checksum and frame copy costs, each beside a plain reference measured
// in the same iterations; the ratio counters are the figures to watch.
#include <chrono>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "protocol/Crc16.h"
#include "protocol/NetPackage.h"

namespace {

using Clock = std::chrono::steady_clock;

// The textbook bit-at-a-time CRC-16/CCITT-FALSE.
std::uint16_t bitwiseCrc16(const unsigned char *data, std::size_t size)
{
    // The register starts at all ones. A first byte of 0x31 makes it 0xFFFF ^ 0x3100 = 0xCEFF; its
    // top bit is set, so the first shift gives 0x9DFE ^ 0x1021 = 0x8DDF.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= static_cast<std::uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1));
    }
    return crc;
}

std::vector<unsigned char> sampleBytes(std::size_t size)
{
    std::vector<unsigned char> data(size);
    // 131 is odd, so the pattern runs through all 256 byte values before it repeats: 7, 138, 13
    // and so on.
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<unsigned char>(i * 131 + 7);
    return data;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_Crc16(benchmark::State &state)
{
    const std::vector<unsigned char> data = sampleBytes(static_cast<std::size_t>(state.range(0)));
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(net::crc16(data.data(), data.size()));
        // One clock reading ends our span and starts the reference's, so the two spans leave no
        // gap and do not overlap.
        const Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(bitwiseCrc16(data.data(), data.size()));
        const Clock::time_point t2 = Clock::now();
        ours += seconds(t1 - t0);
        reference += seconds(t2 - t1);
        // Only our span is reported, which is why the registration asks for manual time; the byte
        // rate set after the loop rests on it too.
        state.SetIterationTime(seconds(t1 - t0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    // Reference time over ours, so higher is better: 8 ms against 1 ms gives 8.
    state.counters["speedup_vs_bitwise"] = ours > 0 ? reference / ours : 0;
}
BENCHMARK(BM_Crc16)->Arg(200)->Arg(16 * 1024)->UseManualTime();

// Writing a frame and parsing its body back, against copying the same bytes twice.
void BM_FrameWriteRead(benchmark::State &state)
{
    net::NetPackage package;
    package.header = net::PackageHeader(0x4001, 2);
    package.payload = sampleBytes(static_cast<std::size_t>(state.range(0)));
    std::vector<unsigned char> frame;
    // 12 bytes stand in for the frame header, so a 200-byte payload makes both copies 212 bytes
    // long.
    std::vector<unsigned char> copy(package.payload.size() + 12);
    std::vector<unsigned char> copyBack(copy.size());
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        // clear keeps the capacity, so later passes can reuse the storage the first one grew.
        frame.clear();
        package.write(frame, 0);
        net::NetPackage parsed;
        // The body starts behind the 4-byte length field, hence offset 4 and a size 4 less than
        // the frame: 208 bytes for a 212-byte frame.
        parsed.readFromVector(frame, static_cast<std::uint32_t>(frame.size() - 4), 4);
        benchmark::DoNotOptimize(parsed.payload.data());
        const Clock::time_point t1 = Clock::now();
        // The first copy moves the payload alone to where it sits in a frame; the second moves the
        // header room as well.
        std::memcpy(copy.data() + 12, package.payload.data(), package.payload.size());
        std::memcpy(copyBack.data(), copy.data(), copy.size());
        benchmark::DoNotOptimize(copyBack.data());
        const Clock::time_point t2 = Clock::now();
        ours += seconds(t1 - t0);
        reference += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    // Our time over the reference's, the other way round from the checksum counter: here lower is
    // better.
    state.counters["cost_vs_memcpy"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_FrameWriteRead)->Arg(200)->Arg(16 * 1024)->UseManualTime();

} // namespace
