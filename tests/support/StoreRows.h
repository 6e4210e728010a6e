#pragma once

// How many rows a table of a quote store file holds, read with SQLite itself
// rather than through the store's own code; -1 when the file or the table
// cannot be read. The programs that include it link SQLite.
#include <sqlite3.h>

#include <string>

#include <QFile>
#include <QString>

namespace kxtest {

inline int storeRowCount(const QString &file, const char *table)
{
    sqlite3 *db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

} // namespace kxtest
