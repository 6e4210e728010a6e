// kxterminal on a disk that has become full while it ran, on a desktop (Xvfb
// with openbox), logged in to kx-quote-server run as a child, a few pages
// opened. Closed with Alt+F4, it tells in a box what could not be saved and
// why; answered with the end (取消, clicked twice quickly, or the box closed
// by the window manager) it ends with 0 and every file as it was; the retry
// once room was made saves and ends with 0, after a retry on the full disk
// too (the box asking again). Ended by a signal, with or
// without the box up, it asks nobody: the files as they were, the reason on
// standard error, 0. The full disk is a limit on the size of the files
// kxterminal may write (prlimit), set while it runs: every file it writes or
// grows past the limit fails, its log among them, as on a full disk.
#include <signal.h>
#include <sys/resource.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include "ClientWindows.h"
#include "KxterminalRun.h"
#include "MenuScan.h"
#include "QuoteServerChild.h"
#include "canvas/manager/UserPageFile.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "support/WindowManager.h"
#include "support/X11Input.h"

namespace {

using kxtest::ClientWindows;
using Shown = kxtest::ClientWindows::Shown;
using Files = std::map<QString, QByteArray>;

// X keysyms.
constexpr std::uint32_t kAlt = 0xffe9;
constexpr std::uint32_t kF3 = 0xffc0;
constexpr std::uint32_t kF4 = 0xffc1;
constexpr std::uint32_t kF5 = 0xffc2;

// Below the smallest file the close writes (the login list, about 160
// bytes) and far below the log, which cannot take the reason either.
constexpr rlim_t kFullDisk = 64;

// How long the program may take to show a window or to answer: the one
// bound of a wait for an event.
constexpr int kPatienceMs = kxtest::kEventTimeoutMs;

// Where the title bar of the main window is empty, from its top left.
const QPoint kTitle(560, 18);

// Every file of a data folder but the log (which the limit stops too) and
// the runtime folder, with its bytes.
Files filesOf(const QString &dir)
{
    Files files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(dir.size() + 1);
        if (!name.startsWith("log/") && !name.startsWith("run/"))
            files[name] = kxtest::readFile(path);
    }
    return files;
}

// The names of the files that differ between two looks, or are only in one.
QStringList changed(const Files &before, const Files &after)
{
    QStringList names;
    for (const auto &file : before) {
        const auto now = after.find(file.first);
        if (now == after.end() || now->second != file.second)
            names << file.first;
    }
    for (const auto &file : after)
        if (!before.count(file.first))
            names << file.first;
    return names;
}

// One kxterminal on a data folder, with a person's pointer and keys, and
// what it says on standard error.
class Client
{
public:
    Client()
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardError,
                         [this] { m_errors += m_process.readAllStandardError(); });
    }
    ~Client()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kPatienceMs);
        }
    }

    // Started and logged in (the start-up's own login), its main window
    // active, the pages opened by F5, F4 and F3.
    void startLoggedIn(const QString &dir, kxtest::QuoteServer &server)
    {
        ASSERT_NO_FATAL_FAILURE(start(dir, server));
        ASSERT_TRUE(activate(m_main, m_main.rect.topLeft() + kTitle));
        for (const std::uint32_t key : {kF5, kF4, kF3}) {
            m_input.key(key);
            ASSERT_TRUE(settle());
        }
    }

    // Started and logged in, its main window shown; nothing touched.
    void start(const QString &dir, kxtest::QuoteServer &server)
    {
        ASSERT_TRUE(m_input.isValid()) << "the X server has no XTEST";
        m_process.setProcessEnvironment(kxtest::terminalEnvironment(dir));
        m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        m_process.start(KX_TERMINAL_PROGRAM, {dir});
        ASSERT_TRUE(m_process.waitForStarted(kPatienceMs));
        m_windows = std::make_unique<ClientWindows>(m_process.processId());
        ASSERT_TRUE(m_windows->isValid());
        ASSERT_TRUE(kxtest::waitUntil([&] { return kxtest::startPageSubscribed(server); }, kPatienceMs))
            << "the start-up page was not subscribed";
        ASSERT_TRUE(kxtest::waitUntil(
            [&] {
                for (const Shown &window : m_windows->shown())
                    if (window.rect.width() >= 632 && window.rect.height() >= 474)
                        m_main = window;
                return m_main.id != 0;
            },
            kPatienceMs))
            << "the main window did not show";
    }

    // The window made the active one, by a click on it when it is not.
    bool activate(const Shown &window, const QPoint &click)
    {
        if (m_windows->activeWindow() != window.id)
            m_input.click(click);
        return kxtest::waitUntil([&] { return m_windows->activeWindow() == window.id; }, kPatienceMs);
    }

    // The main window closed with Alt+F4.
    void closeWithAltF4()
    {
        ASSERT_TRUE(activate(m_main, m_main.rect.topLeft() + kTitle));
        m_input.chord(kAlt, kF4);
    }

    // Returns once kxterminal has handled what reached it before.
    bool settle() { return m_windows->pingProgram(m_main.id, kPatienceMs); }

    bool setFileSizeLimit(rlim_t bytes)
    {
        rlimit limit {};
        if (prlimit(pid_t(m_process.processId()), RLIMIT_FSIZE, nullptr, &limit) != 0)
            return false;
        limit.rlim_cur = bytes;
        return prlimit(pid_t(m_process.processId()), RLIMIT_FSIZE, &limit, nullptr) == 0;
    }

    // The box that asks, modal over the main window and drawn with its two
    // buttons: where 确定 and 取消 are on the screen. False at once when
    // kxterminal has ended. Not the window gone, when a box asks again.
    bool waitForTheBox(Shown &box, QPoint &retry, QPoint &end, std::uint32_t gone = 0)
    {
        bool found = false;
        kxtest::waitUntil(
            [&] {
                if (!isRunning())
                    return true;
                for (const Shown &window : m_windows->shown()) {
                    if (window.id == m_main.id || window.id == gone || !m_windows->isModal(window.id))
                        continue;
                    const std::vector<QRect> captions
                        = kxtest::MenuScan::captions(m_windows->grab(window.rect));
                    if (captions.size() != 2)
                        continue;
                    box = window;
                    retry = window.rect.topLeft() + captions[0].center();
                    end = window.rect.topLeft() + captions[1].center();
                    found = true;
                    return true;
                }
                return false;
            },
            kPatienceMs);
        return found;
    }

    int boxesShown() const
    {
        int boxes = 0;
        for (const Shown &window : m_windows->shown())
            boxes += window.id != m_main.id && m_windows->isModal(window.id);
        return boxes;
    }

    // kxterminal has ended by itself with 0.
    void expectEndedWithZero()
    {
        const bool ended = m_process.waitForFinished(kPatienceMs);
        EXPECT_TRUE(ended) << "still running";
        EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_process.exitCode(), 0);
        m_errors += m_process.readAllStandardError();
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    const Shown &mainWindow() const { return m_main; }
    bool signal(int number) { return ::kill(pid_t(m_process.processId()), number) == 0; }
    const QByteArray &errors() const { return m_errors; }
    kxtest::X11Input &input() { return m_input; }
    ClientWindows &windows() { return *m_windows; }

private:
    kxtest::X11Input m_input;
    QProcess m_process;
    QByteArray m_errors;
    std::unique_ptr<ClientWindows> m_windows;
    Shown m_main;
};

class KxterminalSaveFailureTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_root = std::make_unique<QTemporaryDir>();
        s_server = std::make_unique<kxtest::QuoteServer>();
        ASSERT_TRUE(s_root->isValid());
        ASSERT_TRUE(kxtest::serveRuntime(s_root->path(), *s_server)) << "kx-quote-server did not start";
        s_manager = std::make_unique<kxtest::WindowManager>();
        ASSERT_TRUE(s_manager->start()) << "openbox did not take the display";
        // A user's earlier session, ended as usual: the files every case
        // starts with, those the close writes among them.
        s_session = s_root->path() + "/earlier";
        ASSERT_TRUE(kxtest::makeDataFolder(s_session, s_server->port()));
        {
            Client earlier;
            ASSERT_NO_FATAL_FAILURE(earlier.startLoggedIn(s_session, *s_server));
            ASSERT_NO_FATAL_FAILURE(earlier.closeWithAltF4());
            earlier.expectEndedWithZero();
        }
        ASSERT_TRUE(QFile::exists(s_session + "/users/login.xml"));
        ASSERT_FALSE(kxtest::findFile(s_session + "/users", "index_user.xml").isEmpty());
        ASSERT_TRUE(QDir(s_session + "/run").removeRecursively());
        ASSERT_TRUE(kxtest::waitUntil([] { return s_server->subscriptions().empty(); }, kPatienceMs));
    }
    static void TearDownTestSuite()
    {
        s_manager.reset();
        s_server.reset();
        s_root.reset();
    }

    void TearDown() override { finishClient(); }

    // The client gone, its standard error shown after a failure, and the
    // server free of its subscriptions for the next one.
    void finishClient()
    {
        if (HasFailure())
            std::printf("kxterminal's standard error:\n%s\n", m_client ? m_client->errors().constData() : "");
        m_client.reset();
        EXPECT_TRUE(kxtest::waitUntil([] { return s_server->subscriptions().empty(); }, kPatienceMs));
    }

    // A kxterminal on a copy of the earlier session's folder, logged in,
    // pages opened; then the disk full. With a new store: the earlier
    // session's quote store left out, so that what this one saves shows.
    void startThenFillTheDisk(const char *name, bool newStore = false)
    {
        m_dir = s_root->path() + "/" + name;
        ASSERT_TRUE(kxtest::copyTree(s_session, m_dir));
        if (newStore) {
            m_store = kxtest::findFile(m_dir + "/users", "data.dat");
            ASSERT_FALSE(m_store.isEmpty());
            ASSERT_TRUE(QFile::remove(m_store));
        }
        m_client = std::make_unique<Client>();
        ASSERT_NO_FATAL_FAILURE(m_client->startLoggedIn(m_dir, *s_server));
        ASSERT_TRUE(m_client->settle());
        m_before = filesOf(m_dir);
        ASSERT_TRUE(m_client->setFileSizeLimit(kFullDisk));
    }

    void expectFilesAsBefore() { EXPECT_EQ(changed(m_before, filesOf(m_dir)), QStringList()); }

    // The files the close writes, with the pages, written since room was
    // made, and the session's quotes in the store that held none.
    void expectSavedSince(qint64 roomMade)
    {
        EXPECT_GT(kxtest::storedRecords(m_store), 0);
        const QStringList written = kxtest::userFilesWrittenSince(m_dir, roomMade - 50);
        EXPECT_TRUE(kxtest::savedUserFiles(written)) << written.join(' ').toStdString();
        for (const QString &file : written.filter(QRegularExpression("\\.xml$"))) {
            std::map<int, canvas::manager::UserPage> pages;
            EXPECT_TRUE(canvas::manager::readUserPages(m_dir + "/" + file, pages)) << file.toStdString();
            EXPECT_FALSE(pages.empty()) << file.toStdString();
        }
    }

    // The reason on standard error, for each file the close writes.
    void expectToldOnStandardError()
    {
        const QString errors = QString::fromUtf8(m_client->errors());
        for (const QString &file : {QString("/users/login.xml"), QString("/index_user.xml")}) {
            const QRegularExpression line("kxterminal: not saved at the end, the previous file kept: \\S*"
                                          + QRegularExpression::escape(file) + ": File too large");
            EXPECT_TRUE(line.match(errors).hasMatch()) << file.toStdString();
        }
    }

    static inline std::unique_ptr<QTemporaryDir> s_root;
    static inline std::unique_ptr<kxtest::QuoteServer> s_server;
    static inline std::unique_ptr<kxtest::WindowManager> s_manager;
    static inline QString s_session;

    std::unique_ptr<Client> m_client;
    QString m_dir;
    QString m_store;
    Files m_before;
};

// The end chosen with 取消, clicked twice quickly as a hasty hand does: the
// files as they were, exit 0.
TEST_F(KxterminalSaveFailureTest, TheEndChosenInTheBoxKeepsTheFiles)
{
    ASSERT_NO_FATAL_FAILURE(startThenFillTheDisk("end"));
    ASSERT_NO_FATAL_FAILURE(m_client->closeWithAltF4());
    Shown box;
    QPoint retry;
    QPoint end;
    ASSERT_TRUE(m_client->waitForTheBox(box, retry, end)) << "no box asked";
    // Over the middle of the main window, wherever that stands.
    EXPECT_LE((box.rect.center() - m_client->mainWindow().rect.center()).manhattanLength(), 4);
    m_client->input().click(end);
    m_client->input().click(end);
    m_client->expectEndedWithZero();
    expectFilesAsBefore();
}

// The retry chosen with 确定, clicked twice quickly, while the disk is still
// full: the box asks again and the files are as they were; the box closed
// by the window manager (Alt+F4) is the end, exit 0.
TEST_F(KxterminalSaveFailureTest, ARetryOnTheFullDiskAsksAgainAndTheBoxClosedIsTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(startThenFillTheDisk("retry-full"));
    ASSERT_NO_FATAL_FAILURE(m_client->closeWithAltF4());
    Shown box;
    QPoint retry;
    QPoint end;
    ASSERT_TRUE(m_client->waitForTheBox(box, retry, end)) << "no box asked";
    m_client->input().click(retry);
    m_client->input().click(retry);
    ASSERT_TRUE(m_client->settle());
    ASSERT_TRUE(m_client->waitForTheBox(box, retry, end)) << "the box did not ask again";
    EXPECT_EQ(m_client->boxesShown(), 1);
    EXPECT_TRUE(m_client->isRunning());
    expectFilesAsBefore();
    ASSERT_TRUE(m_client->activate(box, box.rect.topLeft() + QPoint(box.rect.width() / 2, 12)));
    m_client->input().chord(kAlt, kF4);
    m_client->expectEndedWithZero();
    expectFilesAsBefore();
}

// Room made while the box asks, then 确定: the files and the session's
// quotes (in a store that held none before) are saved, exit 0.
TEST_F(KxterminalSaveFailureTest, ARetryAfterRoomWasMadeSaves)
{
    ASSERT_NO_FATAL_FAILURE(startThenFillTheDisk("retry-room", true));
    ASSERT_NO_FATAL_FAILURE(m_client->closeWithAltF4());
    Shown box;
    QPoint retry;
    QPoint end;
    ASSERT_TRUE(m_client->waitForTheBox(box, retry, end)) << "no box asked";
    expectFilesAsBefore();
    EXPECT_EQ(kxtest::storedRecords(m_store), 0);
    ASSERT_TRUE(m_client->setFileSizeLimit(RLIM_INFINITY));
    const qint64 roomMade = QDateTime::currentMSecsSinceEpoch();
    m_client->input().click(retry);
    m_client->expectEndedWithZero();
    expectSavedSince(roomMade);
}

// 确定 on the full disk: the box asks again, in a new window at the same
// place, the files as they were. Room made, then 确定 again, the pointer
// left where it was as a hand leaves it, however soon: every file, the
// pages and the session's quotes are saved, exit 0.
TEST_F(KxterminalSaveFailureTest, ARetryOnTheFullDiskThenOneAfterRoomWasMadeSaves)
{
    ASSERT_NO_FATAL_FAILURE(startThenFillTheDisk("retry-full-room", true));
    ASSERT_NO_FATAL_FAILURE(m_client->closeWithAltF4());
    Shown box;
    QPoint retry;
    QPoint end;
    ASSERT_TRUE(m_client->waitForTheBox(box, retry, end)) << "no box asked";
    const Shown first = box;
    const QPoint firstRetry = retry;
    m_client->input().click(retry);
    ASSERT_TRUE(m_client->waitForTheBox(box, retry, end, first.id)) << "the box did not ask again";
    EXPECT_EQ(box.rect, first.rect);
    EXPECT_EQ(retry, firstRetry);
    EXPECT_TRUE(m_client->isRunning());
    expectFilesAsBefore();
    EXPECT_EQ(kxtest::storedRecords(m_store), 0);
    ASSERT_TRUE(m_client->setFileSizeLimit(RLIM_INFINITY));
    const qint64 roomMade = QDateTime::currentMSecsSinceEpoch();
    m_client->input().click(retry);
    m_client->expectEndedWithZero();
    expectSavedSince(roomMade);
}

// A quote store that cannot be opened is told at the start, before the main
// window shows (it waits for the first data). The notice stays over the main
// window once that shows, with the keys, and its 确定 closes it.
TEST_F(KxterminalSaveFailureTest, TheStoreNoticeAtTheStartStaysOverTheMainWindow)
{
    m_dir = s_root->path() + "/store-closed";
    ASSERT_TRUE(kxtest::copyTree(s_session, m_dir));
    const QString store = kxtest::findFile(m_dir + "/users", "data.dat");
    ASSERT_FALSE(store.isEmpty());
    // A folder where the store's file should be: SQLite cannot open it.
    ASSERT_TRUE(QFile::remove(store));
    ASSERT_TRUE(QDir().mkdir(store));
    m_client = std::make_unique<Client>();
    ASSERT_NO_FATAL_FAILURE(m_client->start(m_dir, *s_server));
    ClientWindows &windows = m_client->windows();
    const std::uint32_t main = m_client->mainWindow().id;
    Shown notice;
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            for (const Shown &window : windows.shown())
                if (window.id != main)
                    notice = window;
            return notice.id != 0;
        },
        kPatienceMs))
        << "no notice shown";
    // Whatever the program and the window manager still had to do is done.
    ASSERT_TRUE(m_client->settle());
    ASSERT_TRUE(windows.pingManager(kPatienceMs));
    ASSERT_TRUE(m_client->settle());
    ASSERT_TRUE(windows.pingManager(kPatienceMs));
    std::vector<std::uint32_t> stack;
    for (const Shown &window : windows.shown())
        stack.push_back(window.id);
    EXPECT_EQ(stack, (std::vector<std::uint32_t> {main, notice.id})) << "from the bottom up";
    EXPECT_EQ(windows.activeWindow(), notice.id);
    // The screen shows the notice there, with its one button.
    const std::vector<QRect> captions = kxtest::MenuScan::captions(windows.grab(notice.rect));
    ASSERT_EQ(captions.size(), 1u);
    m_client->input().click(notice.rect.topLeft() + captions[0].center());
    EXPECT_TRUE(kxtest::waitUntil([&] { return windows.shown().size() == 1; }, kPatienceMs))
        << "the notice did not close";
}

// SIGTERM (the updater's, a desktop's shutdown) where nobody may be there to
// answer, before any box and while the box asks: no box waits, the files as
// they were, the reason on standard error, exit 0.
TEST_F(KxterminalSaveFailureTest, ASignalAsksNobodyAndKeepsTheFiles)
{
    for (const bool boxUp : {false, true}) {
        SCOPED_TRACE(boxUp ? "while the box asks" : "before any box");
        ASSERT_NO_FATAL_FAILURE(startThenFillTheDisk(boxUp ? "signal-box" : "signal"));
        if (boxUp) {
            ASSERT_NO_FATAL_FAILURE(m_client->closeWithAltF4());
            Shown box;
            QPoint retry;
            QPoint end;
            ASSERT_TRUE(m_client->waitForTheBox(box, retry, end)) << "no box asked";
        }
        ASSERT_TRUE(m_client->signal(SIGTERM));
        m_client->expectEndedWithZero();
        expectFilesAsBefore();
        expectToldOnStandardError();
        finishClient();
    }
}

} // namespace
