/*
 * Exercises the guard that claims a name by listening on a local socket, and the free functions
 * that turn a name into a socket path and ask whether somebody listens there. The tests move from
 * path building, through the choice of directory, to two guards in one process and finally to a
 * holder in another process that gets killed. Directory choice depends on environment variables
 * and the question's wait is process-wide, so the fixture sets both up before each test and puts
 * them back afterwards.
 */
#include "platform/LocalServerGuard.h"

#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "support/SignalWaiter.h"

namespace {

// Every test gets a runtime directory of its own, so nothing lands in the
// user's real one and no test sees another's names.
class LocalServerGuardTest : public testing::Test
{
protected:
    // The old values are read before anything is overwritten, because TearDown needs them. The
    // wait is shortened to 300 ms so that a question nobody answers does not hold up the run.
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        m_oldXdg = qgetenv("XDG_RUNTIME_DIR");
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        platform::setLocalServerWaitMs(300);
    }

    void TearDown() override
    {
        restore("XDG_RUNTIME_DIR", m_oldXdg);
        restore("TMPDIR", m_oldTmp);
        platform::setLocalServerWaitMs(platform::kDefaultLocalServerWaitMs);
    }

    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing. Testing isNull keeps the two apart, so an unset variable does not come back as an
    // empty one.
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QTemporaryDir m_runtime;
    QByteArray m_oldXdg;
    // SetUp leaves TMPDIR alone, but the directory test replaces it; saving it here gets it
    // restored even when that test stops at a failed assertion.
    QByteArray m_oldTmp;
};

TEST_F(LocalServerGuardTest, NamesStayInsideTheRuntimeDirectoryAndNeverMeet)
{
    const QString prefix = m_runtime.path() + QStringLiteral("/kx-");
    // The pairs are chosen to collide under careless escaping: "a/b" against "a%2Fb", which is
    // what the slash turns into, and "A" against "%41", its own escaped form. The two long names
    // differ only in their last character, so plain cutting would make them equal.
    const QString names[] = {
        QStringLiteral("kx50v2.exe"),
        QStringLiteral("../../etc/passwd"),
        QStringLiteral("a/b"),
        QStringLiteral("a%2Fb"),
        QStringLiteral("kxclient用户"),
        QStringLiteral(""),
        QStringLiteral("A"),
        QStringLiteral("%41"),
        QString(400, QLatin1Char('x')),
        QString(400, QLatin1Char('x')) + QLatin1Char('y'),
    };
    std::set<QString> seen;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = platform::localServerPath(name);
        // Fatal on failure, since the next check cuts off the prefix by its length and would
        // otherwise look at the wrong part.
        ASSERT_TRUE(path.startsWith(prefix));
        EXPECT_FALSE(path.mid(prefix.size()).contains(QLatin1Char('/')));
        // A Unix socket address on Linux has room for 108 bytes including the closing null, so 107
        // are left for the path. The encoded bytes count, not the characters: one Chinese
        // character takes three in UTF-8.
        EXPECT_LE(QFile::encodeName(path).size(), 107);
        // insert reports false in second when the path is already in the set, which would mean
        // that two names share a socket.
        EXPECT_TRUE(seen.insert(path).second);
    }
    EXPECT_EQ(platform::localServerPath(QStringLiteral("kx50v2.exe")), prefix + QStringLiteral("kx50v2.exe"));
    EXPECT_EQ(platform::localServerPath(QStringLiteral("a/b")), prefix + QStringLiteral("a%2Fb"));
}

TEST_F(LocalServerGuardTest, OpenRuntimeDirectoryIsPassedOverForAPrivateFolderOfOurOwn)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    // The fallback folder carries the effective user id, so users who share a temporary folder get
    // different names.
    const QString own = tmp.path() + QStringLiteral("/kx-runtime-") + QString::number(geteuid());

    struct Case
    {
        const char *what;
        bool setXdg;
        mode_t mode;
        bool xdgUsed;
    };
    const Case cases[] = {
        {"private XDG_RUNTIME_DIR", true, 0700, true},
        {"XDG_RUNTIME_DIR others can enter", true, 0755, false},
        {"no XDG_RUNTIME_DIR", false, 0700, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The mode is set anew in each round because the round before may have opened the
        // directory to others.
        ASSERT_EQ(chmod(QFile::encodeName(m_runtime.path()).constData(), c.mode), 0);
        if (c.setXdg)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        const QString dir = platform::localServerDirectory();
        EXPECT_EQ(dir, c.xdgUsed ? m_runtime.path() : own);
        struct stat info
        {
        };
        // lstat looks at the entry itself, so a link would not pass for the directory it points
        // to. The mode must be 0700 in each case, also for the fallback folder, which the call has
        // to create.
        ASSERT_EQ(lstat(QFile::encodeName(dir).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);

    // Our folder's name taken by a link: refused rather than followed.
    QDir(own).removeRecursively();
    // The link leads to a directory that is itself private, mode 0700 again, so the refusal can
    // only come from the link and not from the target's permissions.
    ASSERT_TRUE(QFile::link(m_runtime.path(), own));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(platform::localServerDirectory().isEmpty());
    // Without a directory there is no path, and without a path nobody can be listening; the empty
    // result carries through both calls.
    EXPECT_TRUE(platform::localServerPath(QStringLiteral("x")).isEmpty());
    EXPECT_FALSE(platform::isLocalServerRunning(QStringLiteral("x")));
}

TEST_F(LocalServerGuardTest, SecondGuardSeesTheFirstUntilItStopsOrSwitchesName)
{
    const QString a = QStringLiteral("kx50v2.exe");
    const QString b = QStringLiteral("kxclientalice");
    platform::LocalServerGuard first;
    platform::LocalServerGuard second;

    EXPECT_FALSE(platform::isLocalServerRunning(a));
    ASSERT_TRUE(first.listen(a));
    EXPECT_TRUE(platform::isLocalServerRunning(a));
    EXPECT_FALSE(platform::isLocalServerRunning(b));

    // A live holder keeps its name.
    EXPECT_FALSE(second.listen(a));
    EXPECT_TRUE(first.isListening());
    EXPECT_TRUE(platform::isLocalServerRunning(a));

    // Switching names frees the old one.
    ASSERT_TRUE(first.listen(b));
    EXPECT_FALSE(platform::isLocalServerRunning(a));
    EXPECT_TRUE(platform::isLocalServerRunning(b));
    EXPECT_FALSE(QFile::exists(platform::localServerPath(a)));

    // The name that the first guard gave up is free for another guard at once, while the first
    // still holds its new one.
    ASSERT_TRUE(second.listen(a));
    first.close();
    EXPECT_FALSE(platform::isLocalServerRunning(b));
    EXPECT_TRUE(platform::isLocalServerRunning(a));
}

TEST_F(LocalServerGuardTest, ManyQuestionsAreAllAnswered)
{
    // The holder never reads what connects; left pending, the connections
    // would fill its queue and later questions would go unanswered.
    platform::LocalServerGuard guard;
    ASSERT_TRUE(guard.listen(QStringLiteral("busy")));
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(platform::isLocalServerRunning(QStringLiteral("busy"))) << "question " << i;
        // Gives the guard's side of the event loop a turn to deal with the connection the question
        // just made.
        QCoreApplication::processEvents();
    }
}

TEST_F(LocalServerGuardTest, OtherProcessIsSeenAndItsLeftoverSocketIsCleaned)
{
    const QString name = QStringLiteral("kx50v2.exe");
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QStringLiteral(KX_LOCAL_SERVER_HOLDER), {name});
    ASSERT_TRUE(holder.waitForStarted(kxtest::kEventTimeoutMs));
    // The holder prints its line only after it has tried to listen, so waiting for output avoids
    // asking too early.
    ASSERT_TRUE(holder.waitForReadyRead(kxtest::kEventTimeoutMs));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("listening"));

    EXPECT_TRUE(platform::isLocalServerRunning(name));
    platform::LocalServerGuard guard;
    EXPECT_FALSE(guard.listen(name));
    EXPECT_TRUE(platform::isLocalServerRunning(name));

    // Killed, the holder leaves its socket file behind.
    holder.kill();
    // The socket stops answering only once the process is really gone, so its end is awaited
    // before the next question.
    ASSERT_TRUE(holder.waitForFinished(kxtest::kEventTimeoutMs));
    const QString path = platform::localServerPath(name);
    EXPECT_TRUE(QFileInfo::exists(path));

    // Refused at once, not after the question's wait: given one that no
    // machine takes, the answer comes well within it.
    platform::setLocalServerWaitMs(kxtest::kEventTimeoutMs);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(platform::isLocalServerRunning(name));
    EXPECT_LT(timer.elapsed(), kxtest::kEventTimeoutMs);
    platform::setLocalServerWaitMs(300);

    // The dead holder's file still occupies the path, so listening succeeds only if the leftover
    // is cleared away first.
    EXPECT_TRUE(platform::startLocalServer(name));
    EXPECT_TRUE(platform::isLocalServerRunning(name));

    // The process-wide guard switches like any other.
    EXPECT_TRUE(platform::startLocalServer(QStringLiteral("other")));
    EXPECT_FALSE(platform::isLocalServerRunning(name));
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
