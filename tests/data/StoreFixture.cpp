/*
 * Sets up a store with fixed definitions, clock and market data in a temporary directory, and
 * reads or changes its file through separate SQLite connections. Each file helper opens the file,
 * does its work and closes it again, so it holds no lock between calls and sees what the store has
 * committed, not what it still keeps in memory. The digest helper gives expected checksums that do
 * not depend on the code being tested.
 */
#include "StoreFixture.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <boost/make_shared.hpp>

#include "data/KxDataHelper.h"
#include "data/fast/XmlTemplateParser.h"

namespace storetest {

namespace {

// The type of a Field refers to the id of a DataType, so Volume, type 1, is an int with unit 100.
// Struct and field ids must agree with the constants in the header, which the tests use to build
// requests. Struct 20 is the one with a field of each of the six types.
const char kDefinitions[] = R"(<MarketData>
    <DataTypes>
        <DataType id="1" category="int" unit="100"/>
        <DataType id="2" category="double" unit="1" precision="2"/>
        <DataType id="3" category="string"/>
        <DataType id="4" category="vInt" unit="1"/>
        <DataType id="5" category="vDouble" unit="1"/>
        <DataType id="6" category="vString"/>
    </DataTypes>
    <Structs>
        <Struct id="20" name="Minute" granularity="60">
            <Fields>
                <Field type="2" id="1">Price</Field><Field type="1" id="2">Volume</Field>
                <Field type="3" id="3">Flag</Field><Field type="4" id="4">Ladder</Field>
                <Field type="5" id="5">Depth</Field><Field type="6" id="6">Names</Field>
            </Fields>
        </Struct>
        <Struct id="21" name="Tick" granularity="0">
            <Fields><Field type="2" id="1">Price</Field></Fields>
        </Struct>
        <Struct id="22" name="Snapshot" granularity="-1">
            <Fields><Field type="2" id="1">Price</Field></Fields>
        </Struct>
        <Struct id="10001" name="Day" granularity="0">
            <Fields>
                <Field type="2" id="1">Close</Field><Field type="1" id="2">Volume</Field>
                <Field type="3" id="3">Name</Field>
            </Fields>
        </Struct>
        <Struct id="20002" name="StockList" granularity="0">
            <Fields><Field type="3" id="3">Name</Field></Fields>
        </Struct>
    </Structs>
</MarketData>)";

// Opened without the create flag, so asking about a missing file does not leave an empty one
// behind. The caller owns the handle and has to close it.
sqlite3 *openFile(const std::string &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    return db;
}

} // namespace

// The base class goes first, because the store is opened on its directory.
void StoreTest::SetUp()
{
    TempDirTest::SetUp();
    m_data = openStore(dirWithSlash());
}

void StoreTest::TearDown()
{
    m_data.reset();
}

// The clock is set before init, so the fixed time already applies while the store is opened.
// Calling this again on the same directory, after the first store is gone, shows what was kept on
// disk.
std::unique_ptr<client2::data::KxData> StoreTest::openStore(const std::string &dir)
{
    auto data = std::make_unique<client2::data::KxData>();
    // Ten hours into kToday, which keeps the meaning of the current day independent of when the
    // tests run.
    data->getHelper()->setClock([] { return std::int64_t(kNow); });
    data->init(dir);
    auto parser = boost::make_shared<::data::fast::XmlTemplateParser>();
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // one.
    EXPECT_TRUE(parser->parse(kDefinitions));
    data->setParser(parser);
    // Trade days by market, codes by market, then the members of each sector as pairs of market
    // and code. B0001 has members in both markets, so what it yields depends on the market of the
    // request.
    data->setInitData({{"SH", {kTwoDaysAgo, kYesterday, kToday}}, {"SZ", {kTwoDaysAgo, kYesterday, kToday}}},
                      {{"SH", {"600000", "600001", "600002"}}, {"SZ", {"000001"}}},
                      {{"B0001", {{"SH", "600001"}, {"SZ", "000001"}}}, {"B0002", {{"SZ", "000001"}}}});
    return data;
}

// The table name is pasted into the statement, so a subquery in parentheses works as well. A table
// that does not exist gives an empty list, just like one without rows.
std::vector<std::string> storedKeys(const std::string &path, const std::string &table)
{
    std::vector<std::string> keys;
    sqlite3 *db = openFile(path);
    sqlite3_stmt *statement = nullptr;
    const std::string sql = "select f_key from " + table + " order by f_key";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        // The text pointer is valid only until the next step, so the key is copied into a string
        // at once.
        while (sqlite3_step(statement) == SQLITE_ROW)
            keys.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    }
    // The statement has to go before the connection, because sqlite3_close refuses to close while
    // one is open. Finalizing null, after a failed prepare, does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return keys;
}

// The result stays -1 when the query cannot be prepared, as well as when the key has no row.
std::int64_t rowIdOf(const std::string &path, const std::string &table, const std::string &key)
{
    std::int64_t rowId = -1;
    sqlite3 *db = openFile(path);
    sqlite3_stmt *statement = nullptr;
    const std::string sql = "select rowid from " + table + " where f_key=?";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW)
            rowId = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rowId;
}

void putRow(const std::string &path, const std::string &table, const std::string &key,
            const std::vector<std::uint8_t> &bytes)
{
    sqlite3 *db = openFile(path);
    sqlite3_stmt *statement = nullptr;
    const std::string sql = "insert or replace into " + table + "(f_key,f_value) values(?, ?)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the caller's buffer
        // need not outlive the call.
        sqlite3_bind_blob(statement, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

bool execute(const std::string &path, const std::string &sql)
{
    sqlite3 *db = openFile(path);
    const bool done = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

// Reuses storedKeys by passing a subquery that renames the name column to f_key, which also gives
// the names in sorted order.
std::vector<std::string> tableNames(const std::string &path)
{
    return storedKeys(path, "(select name as f_key from sqlite_master where type='table')");
}

// The buffer fits the largest digest OpenSSL has, and the length it reports cuts the result to
// size. The string is built with that length because a digest may contain zero bytes.
std::string opensslSha1(const std::vector<std::uint8_t> &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr);
    return std::string(reinterpret_cast<const char *>(digest), length);
}

} // namespace storetest
