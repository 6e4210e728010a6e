// kxterminal ended by a signal, as a desktop's shutdown or the updater
// (SIGTERM), Ctrl-C in its terminal (SIGINT) or the terminal's end (SIGHUP)
// ends it, against kx-quote-server run as a child with the settings of a
// local run. Logged in, it saves as its close does and ends with 0 (the time
// it took is printed: the updater waits five seconds for it on the user's
// machine); its quote store then opens and reads back in this process. With the login dialog still up it ends
// with 0 and writes none of the user's files.
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "KxterminalRun.h"
#include "QuoteServerChild.h"
#include "support/SignalWaiter.h"
#include "X11Windows.h"

namespace {

using kxtest::makeDataFolder;
using kxtest::startPageSubscribed;
using kxtest::userFilesWrittenSince;

TEST(Kxterminal, EndsWithZeroAfterTheSaveOfItsCloseOnTermIntAndHup)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    kxtest::QuoteServer server;
    ASSERT_TRUE(kxtest::serveRuntime(root.path(), server)) << "kx-quote-server did not start";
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
        QProcess kxterminal;
        kxtest::startKxterminal(kxterminal, dir, kxtest::terminalEnvironment(dir));
        ASSERT_TRUE(kxterminal.waitForStarted(kxtest::kEventTimeoutMs));
        const bool running = test.loggedIn
            ? kxtest::waitUntil([&] { return startPageSubscribed(server); })
            : kxtest::waitUntil(
                [&] { return !kxtest::windowsOf(connection, kxterminal.processId()).empty(); });
        EXPECT_TRUE(running) << (test.loggedIn ? "the start-up page was not subscribed"
                                               : "the login dialog did not show");

        const qint64 signalledAt = QDateTime::currentMSecsSinceEpoch();
        ASSERT_EQ(::kill(pid_t(kxterminal.processId()), test.signalNumber), 0);
        // A second one right behind it changes nothing.
        ASSERT_EQ(::kill(pid_t(kxterminal.processId()), test.signalNumber), 0);
        QElapsedTimer ending;
        ending.start();
        // Waited for, not timed: how long the save takes is the machine's.
        const bool ended = kxterminal.waitForFinished(kxtest::kEventTimeoutMs);
        EXPECT_TRUE(ended) << "still running " << kxtest::kEventTimeoutMs << " ms after " << test.name;
        if (!ended) {
            kxterminal.kill();
            kxterminal.waitForFinished(kxtest::kEventTimeoutMs);
        }
        std::printf("%s: ended %lld ms after the signal\n", test.name, ending.elapsed());
        EXPECT_EQ(kxterminal.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(kxterminal.exitCode(), 0);
        EXPECT_EQ(kxtest::releaseFaultsOf(dir), "");

        const QStringList written = userFilesWrittenSince(dir, signalledAt - 50);
        if (test.loggedIn) {
            // The pages' save and the user's settings, written on the way out.
            EXPECT_TRUE(kxtest::savedUserFiles(written)) << written.join(' ').toStdString();
            // The quote store saved and closed.
            const long long records = kxtest::userStoreRecords(dir);
            std::printf("%s: %lld records in the store\n", test.name, records);
            EXPECT_GT(records, 0);
        } else {
            EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();
        }
        // The server has let the connection go before the next run looks
        // at its subscriptions.
        EXPECT_TRUE(kxtest::waitUntil([&] { return server.subscriptions().empty(); }));
    }
    xcb_disconnect(connection);
}

// The signals a process catches or ignores, as the kernel shows them: a
// mask with bit n - 1 for signal n.
unsigned long long signalMask(qint64 pid, const std::string &field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    return 0;
}

constexpr unsigned long long bit(int signalNumber)
{
    return 1ULL << (signalNumber - 1);
}

// Started as nohup starts it (SIGHUP ignored) and as a script starts a job
// in the background (SIGINT ignored): those signals are meant for others (the
// terminal gone, a Ctrl-C for another program) and stay ignored, so they end
// nothing; SIGTERM still ends it with its save and 0.
TEST(Kxterminal, SignalsIgnoredAtItsStartStayIgnored)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    kxtest::QuoteServer server;
    ASSERT_TRUE(kxtest::serveRuntime(root.path(), server)) << "kx-quote-server did not start";
    const QString dir = root.path() + "/nohup";
    ASSERT_TRUE(makeDataFolder(dir, server.port()));

    QProcess kxterminal;
    // Ignored here while the child is made: it inherits that.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction hangUp = {};
    struct sigaction interrupt = {};
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &hangUp), 0);
    ASSERT_EQ(sigaction(SIGINT, &ignore, &interrupt), 0);
    kxtest::startKxterminal(kxterminal, dir, kxtest::terminalEnvironment(dir));
    const bool started = kxterminal.waitForStarted(kxtest::kEventTimeoutMs);
    sigaction(SIGHUP, &hangUp, nullptr);
    sigaction(SIGINT, &interrupt, nullptr);
    ASSERT_TRUE(started);
    const pid_t pid = pid_t(kxterminal.processId());
    ASSERT_TRUE(kxtest::waitUntil([&] { return startPageSubscribed(server); }))
        << "the start-up page was not subscribed";

    // The end signals are watched by now; the ignored two are left alone, so
    // the kernel drops them when they come.
    EXPECT_EQ(signalMask(pid, "SigCgt") & bit(SIGTERM), bit(SIGTERM));
    EXPECT_EQ(signalMask(pid, "SigIgn") & (bit(SIGHUP) | bit(SIGINT)), bit(SIGHUP) | bit(SIGINT));
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    // A look for an end that must not come, given the time an end would take
    // (the process object hears of it in the event loop): it stays at work.
    EXPECT_FALSE(kxtest::waitUntil([&] { return kxterminal.state() != QProcess::Running; }, 3000))
        << "ended by a signal it was started ignoring";
    EXPECT_TRUE(startPageSubscribed(server));

    const qint64 signalledAt = QDateTime::currentMSecsSinceEpoch();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const bool ended = kxterminal.waitForFinished(kxtest::kEventTimeoutMs);
    EXPECT_TRUE(ended) << "still running " << kxtest::kEventTimeoutMs << " ms after SIGTERM";
    if (!ended) {
        kxterminal.kill();
        kxterminal.waitForFinished(kxtest::kEventTimeoutMs);
    }
    EXPECT_EQ(kxterminal.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kxterminal.exitCode(), 0);
    EXPECT_EQ(kxtest::releaseFaultsOf(dir), "");
    const QStringList written = userFilesWrittenSince(dir, signalledAt - 50);
    EXPECT_TRUE(kxtest::savedUserFiles(written)) << written.join(' ').toStdString();
    EXPECT_GT(kxtest::userStoreRecords(dir), 0);
}

} // namespace
