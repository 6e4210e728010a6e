// Saving 10,000 changed records through KxDisk beside a plain sqlite3 loop
// (same PRAGMAs, one prepared insert-or-replace, one transaction) in the same
// run. Argument 0 writes each record in a transaction of its own, as a save
// pass does without grouping; 1 wraps the pass in KxDisk::Transaction.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "data/PlainSqliteStore.h"
#include "data/disk/KxDisk.h"
#include "support/BenchCompare.h"

namespace {

using client2::data::KxDisk;

constexpr int kEntries = 10000;
constexpr std::size_t kRecordSize = 120;
const char *const kTable = "t_stockly_double";

std::vector<std::string> keys()
{
    std::vector<std::string> result;
    for (int i = 0; i < kEntries; ++i)
        result.push_back("SH-" + std::to_string(600000 + i) + "-20-3-0");
    return result;
}

// A record that differs from the previous pass's.
std::vector<std::uint8_t> record(int entry, std::uint32_t pass)
{
    std::vector<std::uint8_t> bytes(kRecordSize);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(entry * 7 + i + pass * 13);
    return bytes;
}

void BM_SaveChangedRecords(benchmark::State &state)
{
    const bool grouped = state.range(0) != 0;
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    const std::vector<std::string> allKeys = keys();

    KxDisk disk;
    disk.init(base + "ours/", "data.dat");
    disk.initTable(kTable);
    kxbench::PlainSqliteStore plain(base + "plain.dat");

    std::uint32_t oursPass = 0;
    std::uint32_t plainPass = 0;
    std::vector<std::vector<std::uint8_t>> records(kEntries);
    kxbench::compare(
        state, kEntries,
        [&] {
            ++oursPass;
            for (int i = 0; i < kEntries; ++i)
                records[i] = record(i, oursPass);
            if (grouped) {
                KxDisk::Transaction pass(disk);
                for (int i = 0; i < kEntries; ++i)
                    disk.saveData(kTable, allKeys[i], records[i]);
            } else {
                for (int i = 0; i < kEntries; ++i)
                    disk.saveData(kTable, allKeys[i], records[i]);
            }
        },
        [&] {
            ++plainPass;
            for (int i = 0; i < kEntries; ++i)
                records[i] = record(i, plainPass);
            plain.save(allKeys, records);
        });
}
BENCHMARK(BM_SaveChangedRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
