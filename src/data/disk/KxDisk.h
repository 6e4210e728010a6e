#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kxlib/KxExport.h"

struct sqlite3;
struct sqlite3_stmt;

namespace client2 {
namespace data {

// The write-behind store of the quote caches: one SQLite file holding a
// key/blob table per cache. It moves text keys and byte records and knows
// nothing of either. Durability is traded for speed (no synchronous
// writes). Failures are logged with SQLite's reason, which lastFailure
// keeps, never thrown, except a data directory that cannot be created.
//
// A file SQLite finds damaged (a crash of the machine can leave one, with
// synchronous writes off), at the open or at any statement later, is moved
// aside as "<file>.damaged" (one kept, the newer replacing it) and the
// store is made anew with the tables it had, warned in the log: the store is
// a cache of what the server sends. The statement that met the damage still
// fails; renewals() tells the caches that what they wrote before is gone.
// A damaged file that cannot be moved aside is kept where it is, never
// deleted: the store then stays closed (its open failed, said with why) and
// the next init tries again. A full disk or a file that cannot be written is
// no damage.
//
// The store has a lock of its own: the GUI re-opens it at run time while the
// caches use it from the commander's thread.
class KXDATA_EXPORT KxDisk
{
public:
    KxDisk();
    ~KxDisk();
    KxDisk(const KxDisk &) = delete;
    KxDisk &operator=(const KxDisk &) = delete;

    bool isWorking() const;
    // The open file's path (dir + file); empty while the store is closed.
    std::string path() const;
    // The last init did not leave the store working: its file could not be
    // opened, or not for writing, or (with tables) not given them. Cleared
    // by an init that works and by destroy.
    bool failedToOpen() const;
    // SQLite's reason for the store's last failure: an open, a statement, a
    // write or a commit. Empty until one; cleared by an init that works.
    std::string lastFailure() const;
    // The system's error number behind that failure (ENOSPC for a full
    // store, EFBIG, EACCES...); 0 when SQLite gave none.
    int lastFailureCode() const;
    // How often the store was made anew after damage since it was made: a
    // cache that wrote its records before the last renewal writes them all
    // again.
    std::uint64_t renewals() const;

    // Opens dir + file (joined as they are; dir ends with a separator),
    // creating missing directories. Does nothing when either is empty or the
    // same file is already open. A file that fails to open, or opens only
    // for reading, leaves the store closed (logged as an error with SQLite's
    // reason) and is tried again by the next init.
    // Throws std::filesystem::filesystem_error when the directory cannot be
    // created; the store is closed by then.
    void init(const std::string &dir, const std::string &file);
    // The same, then prepares the tables, all under one hold of the lock, so
    // a cache writing from another thread never meets the new file without
    // its tables (re-opening at run time). A table that cannot be made
    // fails the open as above: a store without it could not save that cache.
    void init(const std::string &dir, const std::string &file, const std::vector<std::string> &tables);
    // Creates the table if needed and prepares its statements; false (logged)
    // when the store is closed or either fails.
    bool initTable(const std::string &table);
    // True, with the record in out, when the key exists; out is untouched
    // otherwise.
    bool getData(const std::string &table, const std::string &key, std::vector<std::uint8_t> &out);
    // False when the table has no statements or SQLite refuses the write
    // (logged); inside a transaction the caller decides whether the pass
    // goes on.
    bool saveData(const std::string &table, const std::string &key, const std::vector<std::uint8_t> &bytes);
    bool deleteData(const std::string &table, const std::string &key);
    void clearTable(const std::string &table);
    void destroy();

    // Groups the writes of a save pass into one transaction; without it
    // every write is a transaction of its own. Nests: the outermost end
    // commits, unless some level was rolled back, which takes the whole pass
    // back. commitTransaction answers whether the writes stand (an inner
    // level: whether none was rolled back so far). destroy ends an open
    // transaction the same way.
    void beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();

    // One level of a transaction: begins on construction; commit ends it.
    // A scope left without commit (an exception, a failed write) rolls the
    // pass back, so the store keeps the rows it had before.
    class Transaction
    {
    public:
        explicit Transaction(KxDisk &disk);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

        // Whether the writes stand; a second call answers false.
        bool commit();

    private:
        KxDisk &m_disk;
        bool m_open;
    };

protected:
    // Opens the file for writing and applies the connection settings; the
    // SQLite result code, with handle null and SQLite's reason in *reason on
    // failure. A file SQLite could open only for reading fails with
    // SQLITE_READONLY: every write to it would.
    int openDataBase(const std::string &path, sqlite3 *&handle, std::string *reason = nullptr,
                     int *code = nullptr);
    // Whether SQLite's result means the file itself is damaged (not a full
    // disk, a file that cannot be written or a busy one).
    static bool isDamage(int rc);

private:
    using StatementMap = std::map<std::string, sqlite3_stmt *>;

    void initLocked(const std::string &dir, const std::string &file, const std::vector<std::string> &tables);
    // Closes the open file and opens dir + file; whether it opened.
    bool openLocked(const std::string &dir, const std::string &file);
    bool initTableLocked(const std::string &table);
    // Closes the store after an open that did not work and logs why.
    void failOpenLocked(const std::string &path, const std::string &reason, int code);
    void destroyLocked();
    sqlite3_stmt *statementOf(const StatementMap &statements, const std::string &table) const;
    bool runWrite(sqlite3_stmt *statement);
    // A write to a table without statements; false.
    bool refuseWithoutTableLocked(const std::string &table);
    // Runs a statement without values; a failure is logged and kept as the
    // store's last one.
    bool executeLocked(const std::string &sql);
    // rc is SQLite's result: a damaged file is made anew.
    void noteFailureLocked(const std::string &what, const std::string &reason, int rc);
    // Closes the damaged store without writing to it, moves its file (and
    // the journal beside it) aside and opens a new one with the tables the
    // store had; whether the new store works. Not re-entered: damage met
    // while making the new store fails it.
    bool renewLocked(const std::string &reason);
    // Moves path and its journal siblings aside as path + ".damaged", in
    // place of an older copy, which is deleted only once they have all
    // moved; false (logged, with the system's reason and error number in
    // why and code) when one cannot be moved: then every one of them, and
    // of the older copy, stays, or is put back, where it was, and nothing
    // is deleted.
    bool moveAsideLocked(const std::string &path, std::string *why = nullptr, int *code = nullptr);
    // Whether the table has its three statements.
    bool tableReadyLocked(const std::string &table) const;
    // Finalises the statements and closes the file; an open transaction is
    // left to SQLite, which rolls it back.
    void closeLocked();
    // Ends the outermost level: COMMIT, or ROLLBACK when a level was rolled
    // back or the COMMIT fails.
    bool endTransactionLocked();
    void prepareOnce(StatementMap &statements, const std::string &table, const std::string &sql);

    mutable std::mutex m_mutex;
    std::string m_dir;
    std::string m_file;
    sqlite3 *m_db;
    StatementMap m_insertStatements;
    StatementMap m_deleteStatements;
    StatementMap m_selectStatements;
    int m_transactionDepth;
    // A level of the open transaction was rolled back.
    bool m_rollbackOnly;
    bool m_openFailed;
    std::string m_lastFailure;
    int m_lastFailureCode = 0;
    // The tables asked for since the file was opened: a renewal makes them.
    std::vector<std::string> m_tables;
    std::uint64_t m_renewals = 0;
    bool m_renewing = false;
};

} // namespace data
} // namespace client2
