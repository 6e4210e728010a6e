#include "data/disk/KxDisk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include <boost/format.hpp>
#include <log4cxx/logger.h>
#include <sqlite3.h>

namespace client2 {
namespace data {

namespace {

const char *const kColumns = "              (              f_key           TEXT      NOT NULL,"
                             "              f_value         BLOB      NOT NULL,"
                             "              PRIMARY KEY (f_key)              )";

// The name the damaged file is kept under, beside the new one.
const char *const kDamagedSuffix = ".damaged";
// The name an older damaged copy is held under while a newer one moves aside.
const char *const kOlderSuffix = ".older";
// The files SQLite keeps beside a database, which belong to it.
const char *const kSiblingSuffixes[] = {"", "-journal", "-wal", "-shm"};

const char *const kPragmas[] = {
    "PRAGMA encoding=\"utf-8\"",
    "PRAGMA cache_size=10000",
    "PRAGMA synchronous=OFF",
};

log4cxx::LoggerPtr stdFile()
{
    return log4cxx::Logger::getLogger("KxStdFile");
}

// The system's error number behind the handle's last failed call: a store
// that ran out of room says so itself, any other failure through the error
// number SQLite kept.
int systemErrorOf(sqlite3 *db)
{
    if (!db)
        return 0;
    const int primary = sqlite3_errcode(db) & 0xff;
    if (primary == SQLITE_OK)
        return 0;
    if (primary == SQLITE_FULL)
        return ENOSPC;
    return sqlite3_system_errno(db);
}

// Whether anything, a dangling link too, has the name.
bool exists(const std::string &name)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::u8path(name), error));
}

// Why a damaged store stays closed: SQLite's reason, and the system's for the
// move aside that failed.
std::string keptDamaged(const std::string &reason, const std::string &why)
{
    return "damaged (" + reason + ") and cannot be moved aside: " + why;
}

} // namespace

KxDisk::KxDisk()
    : m_db(nullptr)
    , m_transactionDepth(0)
    , m_rollbackOnly(false)
    , m_openFailed(false)
{
}

KxDisk::~KxDisk()
{
    destroy();
}

bool KxDisk::isWorking() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_db != nullptr;
}

std::string KxDisk::path() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dir + m_file;
}

bool KxDisk::failedToOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openFailed;
}

std::string KxDisk::lastFailure() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastFailure;
}

int KxDisk::lastFailureCode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastFailureCode;
}

std::uint64_t KxDisk::renewals() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_renewals;
}

bool KxDisk::isDamage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void KxDisk::init(const std::string &dir, const std::string &file)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    initLocked(dir, file, {});
}

void KxDisk::init(const std::string &dir, const std::string &file, const std::vector<std::string> &tables)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    initLocked(dir, file, tables);
}

void KxDisk::initLocked(const std::string &dir, const std::string &file,
                        const std::vector<std::string> &tables)
{
    const bool sameFile = dir.empty() || file.empty() || dir + file == m_dir + m_file;
    if (!sameFile && !openLocked(dir, file))
        return;
    const std::string path = m_dir + m_file;
    for (const std::string &table : tables) {
        if (!m_db)
            break;
        // A table met damage made the store anew, with this table too.
        if (!initTableLocked(table) && m_db && !tableReadyLocked(table)) {
            failOpenLocked(path, m_lastFailure, m_lastFailureCode);
            return;
        }
    }
    // A renewal that could not open a new store has closed it and said so.
    if (!sameFile && m_db)
        LOG4CXX_INFO(stdFile(), "Open sqllite success");
}

bool KxDisk::openLocked(const std::string &dir, const std::string &file)
{
    destroyLocked();
    // Named only once open: a file that failed to open is tried again at
    // the next init, not taken for the open one.
    m_dir.clear();
    m_file.clear();
    m_tables.clear();
    m_openFailed = true;

    // Every missing level of the directory; throws when one cannot be made.
    try {
        std::filesystem::create_directories(std::filesystem::u8path(dir));
    } catch (const std::filesystem::filesystem_error &error) {
        m_lastFailure = error.what();
        m_lastFailureCode = error.code().value();
        throw;
    }

    const std::string path = dir + file;
    LOG4CXX_INFO(stdFile(), (boost::format("Open sqllite %1% ...") % path).str());
    std::string reason;
    int code = 0;
    int rc = openDataBase(path, m_db, &reason, &code);
    if (isDamage(rc)) {
        LOG4CXX_WARN(stdFile(), (boost::format("Quote store %1% is damaged: %2%") % path % reason).str());
        std::string why;
        int whyCode = 0;
        if (moveAsideLocked(path, &why, &whyCode)) {
            rc = openDataBase(path, m_db, &reason, &code);
            if (rc == SQLITE_OK)
                ++m_renewals;
        } else {
            reason = keptDamaged(reason, why);
            code = whyCode;
        }
    }
    if (rc != SQLITE_OK) {
        failOpenLocked(path, reason, code);
        return false;
    }
    m_dir = dir;
    m_file = file;
    m_openFailed = false;
    m_lastFailure.clear();
    m_lastFailureCode = 0;
    return true;
}

void KxDisk::failOpenLocked(const std::string &path, const std::string &reason, int code)
{
    destroyLocked();
    m_dir.clear();
    m_file.clear();
    m_openFailed = true;
    m_lastFailure = reason;
    m_lastFailureCode = code;
    LOG4CXX_ERROR(stdFile(),
                  (boost::format("Open sqllite failed: %1% stays closed, no quote is saved "
                                 "until it opens: %2%")
                   % path % reason)
                      .str());
}

int KxDisk::openDataBase(const std::string &path, sqlite3 *&handle, std::string *reason, int *code)
{
    const auto fail = [&](int rc, const char *message) {
        if (reason)
            *reason = message ? message : sqlite3_errstr(rc);
        if (code)
            *code = systemErrorOf(handle);
        sqlite3_close(handle);
        handle = nullptr;
        return rc;
    };
    // The path is UTF-8, as SQLite expects.
    int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc, handle ? sqlite3_errmsg(handle) : nullptr);
    // A file this process may not write (a read-only file system, a file
    // without write permission) opens for reading without a word; every
    // save would then fail.
    if (sqlite3_db_readonly(handle, "main") == 1)
        return fail(SQLITE_READONLY, nullptr);
    for (const char *pragma : kPragmas) {
        char *message = nullptr;
        rc = sqlite3_exec(handle, pragma, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            const std::string text = message ? message : sqlite3_errstr(rc);
            sqlite3_free(message);
            return fail(rc, text.c_str());
        }
    }
    return SQLITE_OK;
}

bool KxDisk::initTable(const std::string &table)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return initTableLocked(table);
}

bool KxDisk::initTableLocked(const std::string &table)
{
    if (!m_db)
        return false;
    if (std::find(m_tables.begin(), m_tables.end(), table) == m_tables.end())
        m_tables.push_back(table);
    // A CREATE that met damage has made the store anew, the table with it.
    if (!executeLocked("CREATE TABLE IF NOT EXISTS " + table + kColumns)
        && !(m_db && tableReadyLocked(table)))
        return false;
    prepareOnce(m_insertStatements, table,
                "insert or replace into " + table + "(f_key,f_value) values(?, ?)");
    prepareOnce(m_deleteStatements, table, "delete from " + table + " where f_key=?");
    prepareOnce(m_selectStatements, table, "select f_value from " + table + " where f_key=?");
    return m_db && tableReadyLocked(table);
}

bool KxDisk::tableReadyLocked(const std::string &table) const
{
    return m_insertStatements.count(table) && m_deleteStatements.count(table)
        && m_selectStatements.count(table);
}

void KxDisk::prepareOnce(StatementMap &statements, const std::string &table, const std::string &sql)
{
    if (!m_db || statements.count(table))
        return;
    sqlite3_stmt *statement = nullptr;
    const int rc
        = sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()) + 1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        noteFailureLocked(sql, sqlite3_errmsg(m_db), rc);
        return;
    }
    statements[table] = statement;
}

sqlite3_stmt *KxDisk::statementOf(const StatementMap &statements, const std::string &table) const
{
    const auto found = statements.find(table);
    return found == statements.end() ? nullptr : found->second;
}

bool KxDisk::getData(const std::string &table, const std::string &key, std::vector<std::uint8_t> &out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    sqlite3_stmt *statement = statementOf(m_selectStatements, table);
    if (!statement)
        return false;
    bool found = false;
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const void *blob = sqlite3_column_blob(statement, 0);
        const int length = sqlite3_column_bytes(statement, 0);
        out.resize(static_cast<std::size_t>(length));
        if (length > 0)
            std::memcpy(out.data(), blob, static_cast<std::size_t>(length));
        found = true;
    }
    const std::string reason = rc == SQLITE_ROW || rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(m_db);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // A read of a damaged file makes the store anew (the statement is gone
    // then); any other failed read is a miss, as it always was.
    if (isDamage(rc))
        noteFailureLocked("read " + table, reason, rc);
    return found;
}

bool KxDisk::saveData(const std::string &table, const std::string &key,
                      const std::vector<std::uint8_t> &bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    sqlite3_stmt *statement = statementOf(m_insertStatements, table);
    if (!statement)
        return refuseWithoutTableLocked(table);
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    // A null pointer would bind NULL, which the column refuses; no bytes are
    // an empty blob.
    if (bytes.empty())
        sqlite3_bind_zeroblob(statement, 2, 0);
    else
        sqlite3_bind_blob(statement, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    return runWrite(statement);
}

bool KxDisk::deleteData(const std::string &table, const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    sqlite3_stmt *statement = statementOf(m_deleteStatements, table);
    if (!statement)
        return refuseWithoutTableLocked(table);
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return runWrite(statement);
}

bool KxDisk::runWrite(sqlite3_stmt *statement)
{
    const int rc = sqlite3_step(statement);
    const bool done = rc == SQLITE_DONE;
    std::string sql;
    std::string reason;
    if (!done) {
        sql = sqlite3_sql(statement);
        reason = sqlite3_errmsg(m_db);
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // Noted after the reset: a damaged store is made anew, its statements
    // with it.
    if (!done)
        noteFailureLocked(sql, reason, rc);
    return done;
}

bool KxDisk::refuseWithoutTableLocked(const std::string &table)
{
    // A closed store refuses in silence: nothing was asked of a file.
    if (m_db)
        noteFailureLocked("write to " + table, "the table is not ready", SQLITE_ERROR);
    return false;
}

bool KxDisk::executeLocked(const std::string &sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return true;
    const std::string reason = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    std::cout << reason << std::endl;
    noteFailureLocked(sql, reason, rc);
    return false;
}

void KxDisk::noteFailureLocked(const std::string &what, const std::string &reason, int rc)
{
    // Warned, not debugged: a store that stops taking writes drops the
    // session's quotes, and the log is where that shows.
    m_lastFailure = reason;
    m_lastFailureCode = systemErrorOf(m_db);
    LOG4CXX_WARN(
        stdFile(),
        (boost::format("Quote store %1%: \"%2%\" failed: %3%") % (m_dir + m_file) % what % reason).str());
    if (isDamage(rc) && !m_renewing && m_db)
        renewLocked(reason);
}

bool KxDisk::renewLocked(const std::string &reason)
{
    const std::string dir = m_dir;
    const std::string file = m_file;
    const std::string path = dir + file;
    const std::vector<std::string> tables = m_tables;
    LOG4CXX_WARN(stdFile(), (boost::format("Quote store %1% is damaged: %2%") % path % reason).str());
    // Nothing more is written to the damaged file: what the open pass wrote
    // is lost with it.
    closeLocked();
    m_renewing = true;
    bool working = false;
    std::string why;
    int whyCode = 0;
    if (!moveAsideLocked(path, &why, &whyCode)) {
        failOpenLocked(path, keptDamaged(reason, why), whyCode);
    } else {
        try {
            working = openLocked(dir, file);
        } catch (const std::filesystem::filesystem_error &) {
            // The folder is there: its file was just moved aside. Should it
            // have gone meanwhile, the store stays closed, said here, and a
            // statement throws nothing.
            failOpenLocked(path, m_lastFailure, m_lastFailureCode);
        }
        for (const std::string &table : tables)
            working = working && initTableLocked(table);
        if (!working && m_db)
            failOpenLocked(path, m_lastFailure, m_lastFailureCode);
    }
    m_renewing = false;
    // The caches write everything again, into the new file or, once it
    // opens, whichever comes next.
    ++m_renewals;
    return working;
}

bool KxDisk::moveAsideLocked(const std::string &path, std::string *why, int *code)
{
    namespace fs = std::filesystem;
    const std::string aside = path + kDamagedSuffix;
    // The older copy is deleted only once the damaged store has gone aside
    // whole: until then it is held under names no file has, so that a move
    // that fails leaves every copy where it was.
    std::string held = aside + kOlderSuffix;
    for (int n = 1; std::any_of(std::begin(kSiblingSuffixes), std::end(kSiblingSuffixes),
                                [&](const char *suffix) { return exists(held + suffix); });
         ++n)
        held = aside + kOlderSuffix + std::to_string(n);

    // The renames made so far, undone in the reverse order should one fail.
    std::vector<std::pair<std::string, std::string>> renamed;
    std::vector<std::string> older;
    std::error_code error;
    const auto moveFile = [&](const std::string &from, const std::string &to) {
        fs::rename(fs::u8path(from), fs::u8path(to), error);
        if (!error)
            renamed.emplace_back(from, to);
        return !error;
    };
    std::string failed;
    for (const char *suffix : kSiblingSuffixes) {
        // A folder at the name is no copy of ours: it stays, and the move
        // onto it fails.
        const fs::file_status status = fs::symlink_status(fs::u8path(aside + suffix), error);
        if (!fs::exists(status) || fs::is_directory(status))
            continue;
        if (!moveFile(aside + suffix, held + suffix)) {
            failed = aside + suffix;
            break;
        }
        older.push_back(held + suffix);
    }
    for (const char *suffix : kSiblingSuffixes) {
        if (!failed.empty() || !exists(path + suffix))
            continue;
        if (!moveFile(path + suffix, aside + suffix))
            failed = path + suffix;
    }
    if (!failed.empty()) {
        // The damaged store is still the user's data: nothing of it, nor of
        // the older copy, is deleted. What moved goes back, so that the store
        // stays whole where it was and no journal of it meets a new file.
        if (why)
            *why = error.message();
        if (code)
            *code = error.value();
        LOG4CXX_ERROR(
            stdFile(),
            (boost::format("Quote store %1% is damaged and cannot be moved aside, kept where it is: %2%")
             % failed % error.message())
                .str());
        for (auto back = renamed.rbegin(); back != renamed.rend(); ++back) {
            fs::rename(fs::u8path(back->second), fs::u8path(back->first), error);
            if (error)
                LOG4CXX_ERROR(stdFile(),
                              (boost::format("Quote store %1%: %2% cannot be put back, kept as it is: %3%")
                               % path % back->second % error.message())
                                  .str());
        }
        return false;
    }
    // The older copy goes whole: a journal of its own must not meet the
    // newer one. One that cannot be deleted stays under its held name.
    for (const std::string &file : older) {
        fs::remove(fs::u8path(file), error);
        if (error)
            LOG4CXX_WARN(stdFile(),
                         (boost::format("Quote store %1%: the older damaged copy %2% cannot be deleted: %3%")
                          % path % file % error.message())
                             .str());
    }
    LOG4CXX_WARN(
        stdFile(),
        (boost::format("Quote store %1% moved aside as %2%, a new one is made") % path % aside).str());
    return true;
}

void KxDisk::clearTable(const std::string &table)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_db)
        executeLocked("delete from " + table);
}

void KxDisk::beginTransaction()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db)
        return;
    if (m_transactionDepth++ == 0)
        executeLocked("BEGIN");
}

bool KxDisk::commitTransaction()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db || m_transactionDepth == 0)
        return false;
    if (--m_transactionDepth > 0)
        return !m_rollbackOnly;
    return endTransactionLocked();
}

void KxDisk::rollbackTransaction()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db || m_transactionDepth == 0)
        return;
    m_rollbackOnly = true;
    if (--m_transactionDepth == 0)
        endTransactionLocked();
}

bool KxDisk::endTransactionLocked()
{
    m_transactionDepth = 0;
    const bool rollBack = m_rollbackOnly;
    m_rollbackOnly = false;
    if (sqlite3_get_autocommit(m_db))
        return false;
    if (!rollBack && executeLocked("COMMIT"))
        return true;
    // A COMMIT that fails (a busy or full disk) leaves the transaction open:
    // nothing of it may stay behind for the next pass to commit by chance.
    // One that met damage has made the store anew, without it.
    if (m_db && !sqlite3_get_autocommit(m_db))
        executeLocked("ROLLBACK");
    return false;
}

KxDisk::Transaction::Transaction(KxDisk &disk)
    : m_disk(disk)
    , m_open(true)
{
    m_disk.beginTransaction();
}

KxDisk::Transaction::~Transaction()
{
    if (m_open)
        m_disk.rollbackTransaction();
}

bool KxDisk::Transaction::commit()
{
    if (!m_open)
        return false;
    m_open = false;
    return m_disk.commitTransaction();
}

void KxDisk::destroy()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    destroyLocked();
    // A closed store opens again at the next init, on the same file too. A
    // close asked for is no failure: nothing is waiting for the store.
    m_dir.clear();
    m_file.clear();
    m_openFailed = false;
}

void KxDisk::destroyLocked()
{
    if (!m_db)
        return;
    // Closing would roll an open save pass back: it ends as its levels
    // decided so far.
    endTransactionLocked();
    closeLocked();
}

void KxDisk::closeLocked()
{
    m_transactionDepth = 0;
    m_rollbackOnly = false;
    if (!m_db)
        return;
    for (StatementMap *statements : {&m_insertStatements, &m_deleteStatements, &m_selectStatements}) {
        for (auto &entry : *statements)
            sqlite3_finalize(entry.second);
        statements->clear();
    }
    sqlite3_close(m_db);
    m_db = nullptr;
}

} // namespace data
} // namespace client2
