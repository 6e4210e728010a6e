#pragma once

// The real kxterminal in a data folder of its own, against kx-quote-server
// run as a child with the settings of a local run, and what it leaves
// behind: the user's files and the quote store.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include "QuoteServerChild.h"
#include "support/TempDir.h"
#include "support/WriteCheck.h"
#include "KxTerminalPath.h"
#include "KxTestPaths.h"

namespace kxtest {

inline bool copyRuntime(const QString &dir)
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

// kx-quote-server serving a copy of the build's runtime in root/server.
inline bool serveRuntime(const QString &root, QuoteServer &server)
{
    return copyRuntime(root + "/server") && server.start(root + "/server");
}

// A data folder as scripts/run-local.sh makes one: the build's runtime, the
// server list on the server's port, the local settings added.
inline bool makeDataFolder(const QString &dir, quint16 port)
{
    if (!copyRuntime(dir))
        return false;
    QByteArray servers = readFile(dir + "/config/servers.xml");
    servers.replace("port=\"9610\"", "port=\"" + QByteArray::number(port) + "\"");
    const QByteArray local = readFile(KX_RUNTIME_DIR "/../scripts/run-local-client.ini");
    const QByteArray settings = readFile(dir + "/config/client.ini");
    return !local.isEmpty() && writeFile(dir + "/config/servers.xml", servers)
        && writeFile(dir + "/config/client.ini", settings + "\n" + local);
}

// The guest notice ("请用注册帐号登录") of a data folder's settings: first
// due firstMs after the first page, then every periodMs.
inline bool setGuestNotice(const QString &dir, int firstMs, int periodMs)
{
    const QByteArray settings = readFile(dir + "/config/client.ini");
    const QByteArray notice = "\n[notice]\nfirstMs=" + QByteArray::number(firstMs)
        + "\nperiodMs=" + QByteArray::number(periodMs) + "\n";
    return !settings.isEmpty() && writeFile(dir + "/config/client.ini", settings + notice);
}

// A data folder's log written to the standard error too, where a limit on
// the size of the files kxterminal writes does not reach: the lines logged
// on a full disk are then still there to read when a test fails.
inline bool logToStandardErrorToo(const QString &dir)
{
    QByteArray config = readFile(dir + "/config/client.log4cxx");
    const QByteArray logger = "log4j.logger.KxStdFile=INFO, stdfile";
    if (!config.contains(logger + "\n"))
        return false;
    config.replace(logger + "\n", logger + ", stderr\n");
    config += "log4j.appender.stderr=org.apache.log4j.ConsoleAppender\n"
              "log4j.appender.stderr.Target=System.err\n"
              "log4j.appender.stderr.layout=org.apache.log4j.PatternLayout\n"
              "log4j.appender.stderr.layout.ConversionPattern=%d{HH:mm:ss,SSS} [%t] %-5p %m%n\n";
    return writeFile(dir + "/config/client.log4cxx", config);
}

// The environment kxterminal runs in: its own runtime folder, so the account
// guard of an earlier run or another test stays out of its way.
inline QProcessEnvironment terminalEnvironment(const QString &dir)
{
    QDir().mkpath(dir + "/run");
    QFile::setPermissions(dir + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", dir + "/run");
    return environment;
}

// The files under users/ last written at or after a moment.
inline QStringList userFilesWrittenSince(const QString &dir, qint64 msecs)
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

// What a logged-in kxterminal writes when it saves: the pages' file and the
// user's settings.
inline bool savedUserFiles(const QStringList &written)
{
    return written.filter(QRegularExpression("/index_user\\.xml$")).size() == 1
        && written.contains("users/login.xml");
}

inline QString findFile(const QString &dir, const QString &name)
{
    QDirIterator it(dir, {name}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// Opens the quote store read-only, checks it whole and counts the records
// of all its tables; -1 when it cannot be opened or is damaged.
inline long long storedRecords(const QString &path)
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

// The quote store of a data folder, saved and closed: whole, read in this
// process, with the records the login brought (the sector tree).
inline long long userStoreRecords(const QString &dir)
{
    const QString store = findFile(dir + "/users", "data.dat");
    return store.isEmpty() ? -1 : storedRecords(store);
}

// Where kxterminal run on a data folder keeps what it writes to its
// standard error: a release fault it reports once its log has closed (as
// the main window and the application object go) reaches only there.
inline QString terminalErrorsPath(const QString &dir)
{
    return dir + "/stderr.txt";
}

// How kxterminal's standard error reaches terminalErrorsPath: written there
// by kxterminal, or read by the test through the process's pipe and kept
// there by the test, for a run under a limit on the size of the files
// kxterminal may write (a full disk), which would stop that file too.
enum class TerminalErrors { Written, Piped };

// Whether kxterminal keeps the rights it is started with, or is bound by
// files' permission bits as any user is: as root, it is then started
// without the capabilities that override them (setpriv, of util-linux), so
// that a folder without read permission cannot be read by it.
enum class TerminalPermissions { AsStarted, Bound };

// Starts kxterminal on a data folder as every test runs it: its standard
// output forwarded to the test's, its standard error kept in
// terminalErrorsPath (and handed on to the test's as it is read), its
// writes checked against the one writer (support/WriteCheck.h).
inline void startKxterminal(QProcess &process, const QString &dir, const QProcessEnvironment &environment,
                            TerminalErrors kept = TerminalErrors::Written,
                            TerminalPermissions permissions = TerminalPermissions::AsStarted)
{
    QProcessEnvironment checked = environment;
    turnOnWriteCheck(checked, dir);
    QFile errors(terminalErrorsPath(dir));
    if (errors.open(QIODevice::Append))
        errors.write(kWriteCheckAsked);
    errors.close();
    process.setProcessEnvironment(checked);
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    if (kept == TerminalErrors::Written)
        process.setStandardErrorFile(terminalErrorsPath(dir), QIODevice::Append);
    if (permissions == TerminalPermissions::Bound && ::geteuid() == 0) {
        // setpriv execs kxterminal in its own process: the same process id.
        const QString dropped = QStringLiteral("-dac_override,-dac_read_search");
        process.start(QStandardPaths::findExecutable(QStringLiteral("setpriv")),
                      {"--inh-caps=" + dropped, "--bounding-set=" + dropped, "--", KX_TERMINAL_PROGRAM, dir});
        return;
    }
    process.start(KX_TERMINAL_PROGRAM, {dir});
}

// The breaches of the release rule in what a kxterminal wrote (a window
// freed, or about to be, while a handler still ran in it): its log's
// "Release fault: " lines and its standard error's "release fault: " ones,
// one a line.
inline QStringList releaseFaultLinesIn(const QByteArray &text)
{
    QStringList faults;
    for (const QByteArray &line : text.split('\n')) {
        const int at = line.toLower().indexOf("release fault: ");
        if (at >= 0)
            faults << QStringLiteral("Release fault: ") + QString::fromUtf8(line.mid(at + 15)).trimmed();
    }
    return faults;
}

// The release faults of a kxterminal run on a data folder, and its writes
// outside the one writer (support/WriteCheck.h), read as they come: from
// its log and from its standard error, each told once; a run
// that did not keep its standard error (not started by startKxterminal)
// is one too, since what it said there is lost. What it wrote to its
// standard error is handed on to the test's as it is read, unless asked
// otherwise.
class TerminalReleaseFaults
{
public:
    enum class Errors { HandedOn, Kept };

    explicit TerminalReleaseFaults(QString dir, Errors errors = Errors::HandedOn)
        : m_dir(std::move(dir))
        , m_errors(errors)
    {
    }

    // Those reported since the last call, one a line.
    QString fresh()
    {
        if (!QFileInfo::exists(terminalErrorsPath(m_dir)))
            return QStringLiteral("Release fault: kxterminal's standard error was not kept in ")
                + terminalErrorsPath(m_dir);
        const QByteArray log = newBytes(m_dir + "/log/client.log", m_logSeen);
        const QByteArray errors = newBytes(terminalErrorsPath(m_dir), m_errorsSeen);
        if (m_errors == Errors::HandedOn)
            std::fwrite(errors.constData(), 1, static_cast<std::size_t>(errors.size()), stderr);
        QStringList faults = releaseFaultLinesIn(log);
        for (const QString &fault : releaseFaultLinesIn(errors)) {
            if (!faults.contains(fault))
                faults << fault;
        }
        // log4cxx says on the standard error when a line came before the
        // log was configured: that line is lost.
        for (const QByteArray &line : errors.split('\n')) {
            if (line.startsWith("log4cxx: No appender could be found"))
                faults << QStringLiteral("Log line lost, logged before the log was configured: ")
                        + QString::fromUtf8(line);
        }
        // The check starts before main, and main opens the log.
        faults << m_writeCheck.read(errors, QFileInfo::exists(m_dir + "/log/client.log"));
        return faults.join('\n');
    }

private:
    // What a file gained since it was last read (all of it once it shrank).
    static QByteArray newBytes(const QString &path, qint64 &seen)
    {
        const QByteArray bytes = readFile(path);
        if (bytes.size() < seen)
            seen = 0;
        const QByteArray added = bytes.mid(static_cast<int>(seen));
        seen = bytes.size();
        return added;
    }

    QString m_dir;
    Errors m_errors;
    qint64 m_logSeen = 0;
    qint64 m_errorsSeen = 0;
    WriteCheckVerdict m_writeCheck;
};

// Those of the kxterminal that ran on a data folder, once it has ended.
inline std::string releaseFaultsOf(const QString &dir)
{
    return TerminalReleaseFaults(dir).fresh().toStdString();
}

// Logged in: the start-up page has subscribed its quotes.
inline bool startPageSubscribed(QuoteServer &server)
{
    for (const auto &open : server.subscriptions())
        if (open.market == "SH" && open.meta == 2 && open.codes == std::vector<std::string> {"000001"})
            return true;
    return false;
}

} // namespace kxtest
