// Writes a file one way, named by its first argument, in the data folder
// given second (a third folder is outside it), so that the test of the check
// of the one writer (WriteCheckTest.cpp) sees what the check tells of each.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include "kxlib/WholeFile.h"

// Runs one way and tells the outcome by its exit status: 0 when the way succeeded, 1 when it
// reported failure, 2 when arguments are missing or the name is unknown. WriteCheckTest wants 0 of
// each way, so that a silent check is not mistaken for a way that never worked.
int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const QString data = QString::fromLocal8Bit(argv[2]);
    const QString outside = QString::fromLocal8Bit(argv[3]);
    const std::string file = (data + "/users/pages.xml").toStdString();
    // Opening a file can create it but not its folder, so the folders must be there before a way
    // runs.
    QDir().mkpath(data + "/users");
    QDir().mkpath(data + "/log");
    QDir().mkpath(data + "/update_temp");
    // An old file to replace, written before the probe begins.
    {
        QByteArray old("old");
        QBuffer source(&old);
        source.open(QIODevice::ReadOnly);
        // Several ways need this file to exist: r+ and rb do not create one, and the copies,
        // resizes and renames would have nothing to work on.
        client2::kxlib::writeWholeFile(QString::fromStdString(file), source, 0644);
    }
    // WriteCheckTest cuts the standard error at this line: what comes before shows whether the
    // check is on, what follows counts as the faults of the chosen way. The text must stay the
    // same in both.
    std::fputs("probe: begins\n", stderr);
    std::fflush(stderr);
    const auto qfile = [](const QString &path, QIODevice::OpenMode mode) {
        QFile out(path);
        return out.open(mode) && out.write("x") == 1;
    };
    // Building the map runs nothing; only the way found below is called. The lambdas refer to
    // locals of main, which outlive them, and the names must match those in WriteCheckTest.
    const std::map<std::string, std::function<bool()>> ways = {
        {"the writer",
         [&] {
             QByteArray bytes("new");
             QBuffer source(&bytes);
             source.open(QIODevice::ReadOnly);
             return client2::kxlib::writeWholeFile(data + "/users/pages.xml", "<root/>")
                 && client2::kxlib::writeWholeFile(data + "/users/login.xml", "<root/>", nullptr,
                                                   client2::kxlib::FileReaders::OwnerOnly)
                 && client2::kxlib::writeWholeFile(data + "/users/program", source, 0755);
         }},
        {"a QFile for writing", [&] { return qfile(data + "/users/pages.xml", QIODevice::WriteOnly); }},
        {"a QFile to append", [&] { return qfile(data + "/users/pages.xml", QIODevice::Append); }},
        {"a QFile for reading", [&] { return QFile(data + "/users/pages.xml").open(QIODevice::ReadOnly); }},
        {"a file stream", [&] { return bool(std::ofstream(file) << "x"); }},
        {"fopen for writing",
         [&] {
             // r+ neither empties nor creates the file, and nothing is written here: opening it
             // for writing is enough to be told.
             FILE *out = std::fopen(file.c_str(), "r+");
             return out && std::fclose(out) == 0;
         }},
        {"fopen for reading",
         [&] {
             FILE *in = std::fopen(file.c_str(), "rb");
             return in && std::fclose(in) == 0;
         }},
        {"a file system copy",
         [&] {
             // This overload throws on failure, so true is reached only after a copy; an exception
             // ends the probe abnormally, which the test reads as -1.
             std::filesystem::copy_file(file, file + ".copy");
             return true;
         }},
        {"a file system resize",
         [&] {
             std::filesystem::resize_file(file, 1);
             return true;
         }},
        {"QFile::copy", [&] { return QFile::copy(data + "/users/pages.xml", data + "/users/copy.xml"); }},
        {"QFile::resize", [&] { return QFile::resize(data + "/users/pages.xml", 1); }},
        {"a rename", [&] { return std::rename(file.c_str(), (file + ".old").c_str()) == 0; }},
        {"QFile::rename", [&] { return QFile::rename(data + "/users/pages.xml", data + "/users/old.xml"); }},
        {"the quote store, moved aside",
         [&] {
             const std::string store = (data + "/users/data.dat").toStdString();
             sqlite3 *db = nullptr;
             const bool written
                 = sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                     == SQLITE_OK
                 && sqlite3_exec(db, "CREATE TABLE t(v); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr)
                     == SQLITE_OK;
             // Closed before the rename and on either outcome, since a failed open can still leave
             // a handle to release.
             sqlite3_close(db);
             return written && std::rename(store.c_str(), (store + ".damaged").c_str()) == 0;
         }},
        {"a damaged quote store, moved aside",
         [&] {
             const std::string store = (data + "/users/damaged.dat").toStdString();
             if (!client2::kxlib::writeWholeFile(QString::fromStdString(store), QByteArray(4096, 'x')))
                 return false;
             sqlite3 *db = nullptr;
             // SQLite does not read the header on opening, so this succeeds on 4096 bytes of x;
             // the query below is the first to read the file and gets SQLITE_NOTADB.
             const bool opened
                 = sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                 == SQLITE_OK;
             const bool damaged = sqlite3_exec(db, "SELECT * FROM sqlite_master;", nullptr, nullptr, nullptr)
                 == SQLITE_NOTADB;
             sqlite3_close(db);
             return opened && damaged && std::rename(store.c_str(), (store + ".damaged").c_str()) == 0;
         }},
        {"a log", [&] { return qfile(data + "/log/client.log", QIODevice::Append); }},
        {"a download resumed", [&] { return qfile(data + "/update_temp/a.dll", QIODevice::ReadWrite); }},
        {"a file outside", [&] { return qfile(outside + "/elsewhere.txt", QIODevice::WriteOnly); }},
    };
    const auto way = ways.find(argv[1]);
    if (way == ways.end())
        return 2;
    return way->second() ? 0 : 1;
}
