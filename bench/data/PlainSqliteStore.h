/*
 * Keeps one database handle and one prepared insert for the life of the object: the constructor
 * opens the database and readies the statement, each save call reuses it, and the destructor
 * releases both. Copying is disabled because two objects would otherwise release the same handles.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace kxbench {

// The reference of the store benchmarks: the same PRAGMAs and table shape
// as the quote store, one prepared insert-or-replace, one transaction per
// pass, and nothing else.
class PlainSqliteStore
{
public:
    explicit PlainSqliteStore(const std::string &path)
    {
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(m_db, "PRAGMA encoding=\"utf-8\"", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA cache_size=10000", nullptr, nullptr, nullptr);
        // With synchronous off SQLite hands pages to the system without waiting for the disk, so
        // flush times stay out of the measurement.
        sqlite3_exec(m_db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db,
                     "CREATE TABLE IF NOT EXISTS t (f_key TEXT NOT NULL, f_value BLOB NOT NULL, "
                     "PRIMARY KEY (f_key))",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db, "insert or replace into t(f_key,f_value) values(?, ?)", -1, &m_insert,
                           nullptr);
    }
    ~PlainSqliteStore()
    {
        // The statement goes first, since sqlite3_close refuses to close a connection that still
        // has one.
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    PlainSqliteStore(const PlainSqliteStore &) = delete;
    PlainSqliteStore &operator=(const PlainSqliteStore &) = delete;

    // Pairs keys and records by index, so records must be at least as long as keys.
    void save(const std::vector<std::string> &keys, const std::vector<std::vector<std::uint8_t>> &records)
    {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // SQLITE_STATIC makes SQLite keep the pointer without copying, which holds because
            // both vectors outlive the step below.
            sqlite3_bind_text(m_insert, 1, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_STATIC);
            sqlite3_bind_blob(m_insert, 2, records[i].data(), static_cast<int>(records[i].size()),
                              SQLITE_STATIC);
            sqlite3_step(m_insert);
            // A stepped statement must be reset before new values can be bound.
            sqlite3_reset(m_insert);
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
};

} // namespace kxbench
