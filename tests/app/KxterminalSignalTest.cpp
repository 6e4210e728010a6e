// kxterminal ended by a signal, as a desktop's shutdown or the updater
// (SIGTERM), Ctrl-C in its terminal (SIGINT) or the terminal's end (SIGHUP)
// ends it, against kx-quote-server run as a child with the settings of a
// local run. Logged in, it saves as its close does and ends with 0 well within
// the updater's five seconds; its quote store then opens and reads back in
// this process. With the login dialog still up it ends with 0 and writes none
// of the user's files.
#include <signal.h>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "QuoteServerChild.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "KxTerminalPath.h"
#include "KxTestPaths.h"
#include "X11Windows.h"

namespace {

// The updater's wait for the polite end before the forced one.
constexpr int kPoliteEndMs = 5000;

bool copyRuntime(const QString &dir)
{
    QDirIterator it(KX_BUILD_RUNTIME_DIR, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = dir + source.mid(QString(KX_BUILD_RUNTIME_DIR).size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// A data folder as scripts/run-local.sh makes one: the build's runtime, the
// server list on the server's port, the local settings added.
bool makeDataFolder(const QString &dir, quint16 port)
{
    if (!copyRuntime(dir))
        return false;
    QByteArray servers = kxtest::readFile(dir + "/config/servers.xml");
    servers.replace("port=\"9610\"", "port=\"" + QByteArray::number(port) + "\"");
    const QByteArray local = kxtest::readFile(KX_RUNTIME_DIR "/../scripts/run-local-client.ini");
    const QByteArray settings = kxtest::readFile(dir + "/config/client.ini");
    return !local.isEmpty() && kxtest::writeFile(dir + "/config/servers.xml", servers)
        && kxtest::writeFile(dir + "/config/client.ini", settings + "\n" + local);
}

// The files under users/ last written at or after a moment.
QStringList userFilesWrittenSince(const QString &dir, qint64 msecs)
{
    QStringList written;
    QDirIterator it(dir + "/users", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().lastModified().toMSecsSinceEpoch() >= msecs)
            written << it.filePath().mid(dir.size() + 1);
    }
    return written;
}

QString findFile(const QString &dir, const QString &name)
{
    QDirIterator it(dir, {name}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// Opens the quote store read-only, checks it whole and counts the records
// of all its tables; -1 when it cannot be opened or is damaged.
long long storedRecords(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    long long records = -1;
    std::vector<std::string> tables;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW
        && std::string(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))) == "ok") {
        sqlite3_finalize(statement);
        statement = nullptr;
        records = 0;
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement,
                               nullptr)
            == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                tables.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    for (const std::string &table : tables) {
        // Every record read back, not only counted.
        const std::string sql = "SELECT length(f_value) FROM \"" + table + "\"";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            records = -1;
            break;
        }
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++records;
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    sqlite3_close(db);
    return records;
}

bool startPageSubscribed(kxtest::QuoteServer &server)
{
    for (const auto &open : server.subscriptions())
        if (open.market == "SH" && open.meta == 2 && open.codes == std::vector<std::string> {"000001"})
            return true;
    return false;
}

TEST(Kxterminal, EndsWithZeroAfterTheSaveOfItsCloseOnTermIntAndHup)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(copyRuntime(root.path() + "/server"));
    kxtest::QuoteServer server;
    ASSERT_TRUE(server.start(root.path() + "/server")) << "kx-quote-server did not start";
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);

    struct Case
    {
        int signalNumber;
        const char *name;
        // Logged in with the main window, or still in the login dialog.
        bool loggedIn;
    };
    const Case cases[] = {
        {SIGTERM, "SIGTERM", true},
        {SIGINT, "SIGINT", true},
        {SIGHUP, "SIGHUP", false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(std::string(test.name) + (test.loggedIn ? " logged in" : " in the login dialog"));
        const QString dir = root.path() + "/" + test.name;
        ASSERT_TRUE(makeDataFolder(dir, server.port()));
        // The dialog stays up: no start-up countdown logs in.
        if (!test.loggedIn) {
            ASSERT_TRUE(kxtest::writeFile(
                dir + "/users/login.xml",
                "<root><page belongto=\"-1\"><mapvalue><login_31 txt=\"0\"/></mapvalue></page></root>"));
        }
        // Its own runtime folder: the account guard of an earlier run or
        // another test stays out of its way.
        ASSERT_TRUE(QDir().mkpath(dir + "/run"));
        QFile::setPermissions(dir + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", dir + "/run");

        QProcess kxterminal;
        kxterminal.setProcessEnvironment(environment);
        kxterminal.setProcessChannelMode(QProcess::ForwardedChannels);
        kxterminal.start(KX_TERMINAL_PROGRAM, {dir});
        ASSERT_TRUE(kxterminal.waitForStarted());
        const bool running = test.loggedIn
            ? kxtest::waitUntil([&] { return startPageSubscribed(server); }, 30000)
            : kxtest::waitUntil(
                [&] { return !kxtest::windowsOf(connection, kxterminal.processId()).empty(); }, 30000);
        EXPECT_TRUE(running) << (test.loggedIn ? "the start-up page was not subscribed"
                                               : "the login dialog did not show");

        const qint64 signalledAt = QDateTime::currentMSecsSinceEpoch();
        ASSERT_EQ(::kill(pid_t(kxterminal.processId()), test.signalNumber), 0);
        // A second one right behind it changes nothing.
        ASSERT_EQ(::kill(pid_t(kxterminal.processId()), test.signalNumber), 0);
        QElapsedTimer ending;
        ending.start();
        const bool ended = kxterminal.waitForFinished(kPoliteEndMs);
        EXPECT_TRUE(ended) << "still running " << kPoliteEndMs << " ms after " << test.name;
        if (!ended) {
            kxterminal.kill();
            kxterminal.waitForFinished(5000);
        }
        std::printf("%s: ended %lld ms after the signal\n", test.name, ending.elapsed());
        EXPECT_EQ(kxterminal.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(kxterminal.exitCode(), 0);

        const QStringList written = userFilesWrittenSince(dir, signalledAt - 50);
        if (test.loggedIn) {
            // The pages' save and the user's settings, written on the way out.
            EXPECT_TRUE(written.filter(QRegularExpression("/index_user\\.xml$")).size() == 1)
                << written.join(' ').toStdString();
            EXPECT_TRUE(written.contains("users/login.xml")) << written.join(' ').toStdString();
            // The quote store saved and closed: whole, in another process,
            // with the records the login brought (the sector tree).
            const QString store = findFile(dir + "/users", "data.dat");
            ASSERT_FALSE(store.isEmpty());
            const long long records = storedRecords(store);
            std::printf("%s: %lld records in the store\n", test.name, records);
            EXPECT_GT(records, 0) << store.toStdString();
        } else {
            EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();
        }
        // The server has let the connection go before the next run looks
        // at its subscriptions.
        EXPECT_TRUE(kxtest::waitUntil([&] { return server.subscriptions().empty(); }, 10000));
    }
    xcb_disconnect(connection);
}

} // namespace
