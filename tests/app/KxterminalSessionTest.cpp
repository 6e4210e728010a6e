// kxterminal under a desktop's session manager (XSMP, as GNOME's, KDE's and
// xsm speak it), logged in to kx-quote-server. At a logout the session
// manager asks for the data: kxterminal saves at once without asking for
// interaction (a client that asks is shown as holding up the logout) and
// goes on running; the session manager decides what follows. Should the
// session end, kxterminal saves what changed since and ends with 0; should the
// logout be cancelled, it keeps working and its own close later saves and ends
// with 0.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "KxterminalRun.h"
#include "QuoteServerChild.h"
#include "support/SignalWaiter.h"
// Last: its headers define macros that Qt's names would meet.
#include "XsmpSessionManager.h"

namespace {

using kxtest::XsmpSessionManager;

// The pages' file and the user's settings, which a logged-in kxterminal
// writes when it saves. Removed before each save that the test looks for, so
// that one found again was written by that save.
QStringList userFiles(const QString &dir)
{
    return {dir + "/users/login.xml", kxtest::findFile(dir + "/users", "index_user.xml")};
}

bool userFilesSaved(const QString &dir)
{
    for (const QString &file : userFiles(dir))
        if (file.isEmpty() || !QFile::exists(file))
            return false;
    return true;
}

void removeUserFiles(const QString &dir)
{
    for (const QString &file : userFiles(dir))
        if (!file.isEmpty())
            QFile::remove(file);
}

TEST(Kxterminal, SavesAtTheSessionsRequestWithoutInteractionAndEndsWhenTheSessionEnds)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    kxtest::QuoteServer server;
    ASSERT_TRUE(kxtest::serveRuntime(root.path(), server)) << "kx-quote-server did not start";

    struct Case
    {
        const char *name;
        // The session ends after the save, or the logout is cancelled and
        // the user closes the program later.
        bool sessionEnds;
    };
    const Case cases[] = {{"session-ends", true}, {"logout-cancelled", false}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        XsmpSessionManager session;
        ASSERT_TRUE(session.start());
        const QString dir = root.path() + "/" + test.name;
        ASSERT_TRUE(kxtest::makeDataFolder(dir, server.port()));
        QProcessEnvironment environment = kxtest::terminalEnvironment(dir);
        environment.insert("SESSION_MANAGER", session.networkId());

        QProcess kxterminal;
        kxtest::startKxterminal(kxterminal, dir, environment);
        ASSERT_TRUE(kxterminal.waitForStarted(kxtest::kEventTimeoutMs));
        ASSERT_TRUE(kxtest::waitUntil([&] { return kxtest::startPageSubscribed(server); }))
            << "the start-up page was not subscribed";
        ASSERT_TRUE(session.client().registered) << "kxterminal did not register with the session manager";

        // The logout: save, and interaction allowed to whoever asks for it.
        removeUserFiles(dir);
        session.saveYourself(true, SmInteractStyleAny);
        ASSERT_TRUE(kxtest::waitUntil([&] { return session.client().savesDone == 1; }))
            << "kxterminal did not finish its save";
        EXPECT_TRUE(session.client().lastSaveSucceeded);
        EXPECT_EQ(session.client().interactRequests, 0);
        EXPECT_TRUE(userFilesSaved(dir));

        removeUserFiles(dir);
        if (test.sessionEnds) {
            session.die();
        } else {
            session.shutdownCancelled();
            // Still at work: a checkpoint later is answered too.
            session.saveYourself(false, SmInteractStyleNone);
            ASSERT_TRUE(kxtest::waitUntil([&] { return session.client().savesDone == 2; }))
                << "kxterminal did not answer a checkpoint after the cancelled logout";
            EXPECT_EQ(session.client().interactRequests, 0);
            EXPECT_EQ(kxterminal.state(), QProcess::Running);
            removeUserFiles(dir);
            ASSERT_EQ(::kill(pid_t(kxterminal.processId()), SIGTERM), 0);
        }
        const bool ended = kxtest::waitUntil([&] { return kxterminal.state() == QProcess::NotRunning; });
        EXPECT_TRUE(ended) << "still running after the end";
        if (!ended) {
            kxterminal.kill();
            kxterminal.waitForFinished(kxtest::kEventTimeoutMs);
        }
        EXPECT_EQ(kxterminal.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(kxterminal.exitCode(), 0);
        EXPECT_EQ(kxtest::releaseFaultsOf(dir), "");
        // The end saved again, and the store was saved and closed.
        EXPECT_TRUE(userFilesSaved(dir));
        EXPECT_GT(kxtest::userStoreRecords(dir), 0);
        EXPECT_TRUE(kxtest::waitUntil([&] { return server.subscriptions().empty(); }));
    }
}

} // namespace
