#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/KxData.h"
#include "support/TempDir.h"

// The set-up the quote store tests share: a KxData on a temporary
// "data.dat" with data definitions, a fixed clock, trade days and sectors,
// and readers of the store file that go around the store.
namespace storetest {

// 2012-01-05 00:00 at UTC+8, the current trade day, and the one before.
constexpr int kToday = 1325692800;
constexpr int kYesterday = kToday - 86400;
constexpr int kTwoDaysAgo = kToday - 2 * 86400;
constexpr int kNow = kToday + 36000;

// Metas: real-time with granularities 60, 0 and -1; day bars; the stock list.
constexpr int kMinute = 20;
constexpr int kTick = 21;
constexpr int kSnapshot = 22;
constexpr int kDayBar = 10001;
constexpr int kStockList = 20002;

// Fields, the same in every meta: price (double, precision 2), volume (int,
// unit 100), flag (string), ladder (int lists), depth (double lists), names
// (string lists).
constexpr int kPrice = 1;
constexpr int kVolume = 2;
constexpr int kFlag = 3;
constexpr int kLadder = 4;
constexpr int kDepth = 5;
constexpr int kNames = 6;

// Sector "B0001" holds SH 600001 and SZ 000001; "B0002" only SZ stocks.
class StoreTest : public kxtest::TempDirTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A facade on dir, set up like m_data.
    std::unique_ptr<client2::data::KxData> openStore(const std::string &dir);
    std::string storePath() const { return dirWithSlash() + "data.dat"; }

    std::unique_ptr<client2::data::KxData> m_data;
};

// The keys of a table in key order, read with sqlite3 directly.
std::vector<std::string> storedKeys(const std::string &path, const std::string &table);
// The row id of a key, which "insert or replace" renews; -1 for none.
std::int64_t rowIdOf(const std::string &path, const std::string &table, const std::string &key);
// Writes a row behind the store's back.
void putRow(const std::string &path, const std::string &table, const std::string &key,
            const std::vector<std::uint8_t> &bytes);
std::vector<std::string> tableNames(const std::string &path);
// Runs a statement on the file behind the store's back; false on failure.
bool execute(const std::string &path, const std::string &sql);

// SHA-1 by OpenSSL, as 20 raw bytes: the checksum fixtures never come from
// the caches' own digest.
std::string opensslSha1(const std::vector<std::uint8_t> &bytes);

} // namespace storetest
