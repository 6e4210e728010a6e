/*
 * Builds the static fixtures a suite shares, from data folder to optional tray, and releases them
 * in reverse order. Clients run one after another against that one server, so each client's
 * subscriptions must drain before the next starts. Helpers that assert are called through
 * ASSERT_NO_FATAL_FAILURE, because a fatal failure returns only from the function it occurs in.
 */
#include "DesktopTest.h"

#include <cstdio>

#include <QDir>
#include <QFile>

#include "KxterminalRun.h"
#include "support/SignalWaiter.h"

namespace kxtest {

void DesktopTest::startDesktop(bool tray)
{
    s_root = std::make_unique<QTemporaryDir>();
    s_server = std::make_unique<QuoteServer>();
    ASSERT_TRUE(s_root->isValid());
    ASSERT_TRUE(serveRuntime(s_root->path(), *s_server)) << "kx-quote-server did not start";
    s_manager = std::make_unique<WindowManager>();
    ASSERT_TRUE(s_manager->start()) << "openbox did not take the display";
    if (tray) {
        s_tray = std::make_unique<TrayHost>();
        ASSERT_TRUE(s_tray->start()) << "trayer did not take the tray";
    }
}

void DesktopTest::TearDownTestSuite()
{
    s_tray.reset();
    s_manager.reset();
    s_server.reset();
    s_root.reset();
}

void DesktopTest::runEarlierSession(const QString &dir, bool openPages)
{
    {
        // The inner scope destroys this client before its run folder and error file are removed
        // below.
        DesktopClient earlier(TerminalErrors::Written, s_tray.get());
        ASSERT_NO_FATAL_FAILURE(earlier.start(dir, *s_server));
        if (openPages) {
            ASSERT_NO_FATAL_FAILURE(earlier.openPages());
        }
        ASSERT_NO_FATAL_FAILURE(earlier.endWithoutBox());
    }
    ASSERT_TRUE(QDir(dir + "/run").removeRecursively());
    ASSERT_TRUE(QFile::remove(terminalErrorsPath(dir)));
    ASSERT_TRUE(serverFreed());
}

void DesktopTest::startAfterAnEarlierSession()
{
    ASSERT_NO_FATAL_FAILURE(startDesktop());
    s_session = s_root->path() + "/earlier";
    ASSERT_TRUE(makeDataFolder(s_session, s_server->port()));
    ASSERT_NO_FATAL_FAILURE(runEarlierSession(s_session));
}

bool DesktopTest::serverFreed()
{
    // No server, or a port of 0, counts as free at once; otherwise this polls until
    // kEventTimeoutMs runs out.
    return !s_server || s_server->port() == 0
        || waitUntil([] { return s_server->subscriptions().empty(); }, kEventTimeoutMs);
}

void DesktopTest::finishClient()
{
    // said() needs the client, so it is printed before the reset.
    if (HasFailure() && m_client)
        std::printf("%s\n", m_client->said().c_str());
    m_client.reset();
    if (!serverFreed())
        ADD_FAILURE() << "the server kept a client's subscriptions";
}

} // namespace kxtest
