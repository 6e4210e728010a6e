// Saving 10,000 changed records through KxDisk beside a plain sqlite3 loop
// (same PRAGMAs, one prepared insert-or-replace, one transaction) in the same
// run. Argument 0 writes each record in a transaction of its own, as a save
// pass does without grouping; 1 wraps the pass in KxDisk::Transaction.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include "data/BenchCompare.h"
#include "data/disk/KxDisk.h"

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

class PlainStore
{
public:
    explicit PlainStore(const std::string &path)
    {
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(m_db, "PRAGMA encoding=\"utf-8\"", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA cache_size=10000", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db,
                     "CREATE TABLE IF NOT EXISTS t (f_key TEXT NOT NULL, f_value BLOB NOT NULL, "
                     "PRIMARY KEY (f_key))",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db, "insert or replace into t(f_key,f_value) values(?, ?)", -1, &m_insert,
                           nullptr);
    }
    ~PlainStore()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }

    void save(const std::vector<std::string> &keys, const std::vector<std::vector<std::uint8_t>> &records)
    {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            sqlite3_bind_text(m_insert, 1, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_STATIC);
            sqlite3_bind_blob(m_insert, 2, records[i].data(), static_cast<int>(records[i].size()),
                              SQLITE_STATIC);
            sqlite3_step(m_insert);
            sqlite3_reset(m_insert);
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
};

void BM_SaveChangedRecords(benchmark::State &state)
{
    const bool grouped = state.range(0) != 0;
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    const std::vector<std::string> allKeys = keys();

    KxDisk disk;
    disk.init(base + "ours/", "data.dat");
    disk.initTable(kTable);
    PlainStore plain(base + "plain.dat");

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
