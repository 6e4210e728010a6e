// kxterminal on a disk that has become full while it ran, on a desktop (Xvfb
// with openbox), logged in to kx-quote-server run as a child, a few pages
// opened. Closed with Alt+F4, it tells in a box what could not be saved and
// why; answered with the end (取消, clicked twice quickly, or the box closed
// by the window manager) it ends with 0 and every file as it was; the retry
// once room was made saves and ends with 0, after a retry on the full disk
// too (the box asking again). Ended by a signal, with or
// without the box up, it asks nobody: the files as they were, the reason on
// standard error, 0. Another account logged in on the full disk asks before
// the switch whether to write the previous account's file again. The full disk is a limit on the size of the
// files kxterminal may write (prlimit), set while it runs: every file it writes or grows past the limit
// fails, its log among them, as on a full disk.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QScopeGuard>

#include "DesktopTest.h"
#include "KxterminalRun.h"
#include "MenuScan.h"
#include "TypeInto.h"
#include "canvas/manager/UserPageFile.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"

namespace {

using kxtest::DesktopClient;
using Shown = kxtest::ClientWindows::Shown;
using Files = std::map<QString, QByteArray>;

// Below the smallest file the close writes (the login list, about 160
// bytes) and far below the log, which cannot take the reason either.
constexpr rlim_t kFullDisk = 64;

// How long the program may take to show a window or to answer: the one
// bound of a wait for an event.
constexpr int kPatienceMs = kxtest::kEventTimeoutMs;

// Every file of a data folder but the log (which the limit stops too), the
// runtime folder and the standard error the test keeps, with its bytes.
Files filesOf(const QString &dir)
{
    Files files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(dir.size() + 1);
        if (!name.startsWith("log/") && !name.startsWith("run/") && path != kxtest::terminalErrorsPath(dir))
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

// The limit on the size of the files kxterminal may write, set on it while
// it runs.
bool setFileSizeLimit(DesktopClient &client, rlim_t bytes)
{
    rlimit limit {};
    if (prlimit(pid_t(client.pid()), RLIMIT_FSIZE, nullptr, &limit) != 0)
        return false;
    limit.rlim_cur = bytes;
    return prlimit(pid_t(client.pid()), RLIMIT_FSIZE, &limit, nullptr) == 0;
}

// The box that asks, and where 确定 and 取消 are on the screen.
struct Box
{
    Shown window;
    QPoint retry;
    QPoint end;
};

// The box that asks, modal over the main window and drawn with its two
// buttons. False at once when kxterminal has ended. None of the windows
// passed over: the one gone when a box asks again, a dialog under the box.
bool waitForTheBox(DesktopClient &client, Box &box, const std::vector<std::uint32_t> &passedOver = {})
{
    kxtest::ClientWindows &windows = client.windows();
    bool found = false;
    kxtest::waitUntil(
        [&] {
            if (!client.isRunning())
                return true;
            for (const Shown &window : client.others()) {
                if (std::count(passedOver.begin(), passedOver.end(), window.id)
                    || !windows.isModal(window.id))
                    continue;
                const std::vector<QRect> captions = kxtest::MenuScan::captions(windows.grab(window.rect));
                if (captions.size() != 2)
                    continue;
                box = {window, window.rect.topLeft() + captions[0].center(),
                       window.rect.topLeft() + captions[1].center()};
                found = true;
                return true;
            }
            return false;
        },
        kPatienceMs);
    return found;
}

// In the login dialog, from its top left: the account box and the password
// edit.
const QPoint kLoginAccount(10 + 69 + 125, 47 + 19 + 23);
const QPoint kLoginPassword(10 + 69 + 125, 47 + 73 + 23);

// X keysyms.
constexpr std::uint32_t kReturn = 0xff0d;

// A day: the guest notice comes once.
constexpr int kOnce = 24 * 60 * 60 * 1000;

// The one button of a box drawn with one: where it is on the screen.
bool oneButtonOf(DesktopClient &client, const Shown &box, QPoint &button)
{
    // Where the box is once the program and the window manager have handled
    // its showing: the manager may still be placing it when it first shows.
    if (!client.settle())
        return false;
    for (const Shown &window : client.others()) {
        if (window.id != box.id)
            continue;
        const std::vector<QRect> captions = kxtest::MenuScan::captions(client.windows().grab(window.rect));
        if (captions.size() != 1)
            return false;
        button = window.rect.topLeft() + captions[0].center();
        return true;
    }
    return false;
}

class KxterminalSaveFailureTest : public kxtest::DesktopTest
{
protected:
    static void SetUpTestSuite()
    {
        // A user's earlier session, ended as usual: the files every case
        // starts with, those the close writes among them.
        ASSERT_NO_FATAL_FAILURE(startAfterAnEarlierSession());
        ASSERT_TRUE(QFile::exists(s_session + "/users/login.xml"));
        ASSERT_FALSE(kxtest::findFile(s_session + "/users", "index_user.xml").isEmpty());
    }

    // A kxterminal on a copy of the earlier session's folder, logged in,
    // pages opened; then the disk full. With a new store: the earlier
    // session's quote store left out, so that what this one saves shows.
    // Its standard error comes through a pipe: the full disk would stop the
    // file that keeps it too.
    void startThenFillTheDisk(const char *name, bool newStore = false)
    {
        ASSERT_NO_FATAL_FAILURE(copySession(name));
        if (newStore) {
            m_store = kxtest::findFile(m_dir + "/users", "data.dat");
            ASSERT_FALSE(m_store.isEmpty());
            ASSERT_TRUE(QFile::remove(m_store));
        }
        m_client = std::make_unique<DesktopClient>(kxtest::TerminalErrors::Piped);
        ASSERT_NO_FATAL_FAILURE(m_client->start(m_dir, *s_server));
        ASSERT_NO_FATAL_FAILURE(m_client->openPages());
        ASSERT_TRUE(m_client->runsOn());
        m_before = filesOf(m_dir);
        ASSERT_TRUE(setFileSizeLimit(*m_client, kFullDisk));
    }

    // That, then the main window closed with Alt+F4: the box asks.
    void closeOnTheFullDisk(const char *name, Box &box, bool newStore = false)
    {
        ASSERT_NO_FATAL_FAILURE(startThenFillTheDisk(name, newStore));
        ASSERT_NO_FATAL_FAILURE(m_client->closeWithAltF4());
        ASSERT_TRUE(waitForTheBox(*m_client, box)) << "no box asked";
    }

    // Another account logged in on the full disk, through the guest
    // notice's 确定 and the login dialog, typed and sent with Return as a
    // person does: the box asks before the switch, over the login dialog.
    void askBeforeASwitch(const char *name, QString &previous, Shown &login, Box &box)
    {
        ASSERT_NO_FATAL_FAILURE(copySession(name));
        ASSERT_TRUE(kxtest::setGuestNotice(m_dir, 1, kOnce));
        previous = kxtest::findFile(m_dir + "/users", "index_user.xml");
        ASSERT_FALSE(previous.isEmpty());
        m_client = std::make_unique<DesktopClient>(kxtest::TerminalErrors::Piped);
        ASSERT_NO_FATAL_FAILURE(m_client->start(m_dir, *s_server));
        DesktopClient &client = *m_client;
        Shown notice;
        ASSERT_TRUE(client.waitForBox(notice)) << "the guest notice did not come";
        QPoint ok;
        ASSERT_TRUE(kxtest::waitUntil([&] { return oneButtonOf(client, notice, ok); })) << "no 确定 drawn";
        ASSERT_TRUE(client.runsOn());
        m_before = filesOf(m_dir);
        ASSERT_TRUE(setFileSizeLimit(client, kFullDisk));

        client.input().click(ok);
        ASSERT_TRUE(client.waitForOther(login, [&](const Shown &window) {
            return window.id != notice.id && client.windows().isModal(window.id);
        })) << "the login dialog did not come";
        ASSERT_TRUE(client.settle());
        ASSERT_TRUE(client.activate(login, login.rect.topLeft() + QPoint(login.rect.width() / 2, 12)));
        for (const auto &field :
             {std::make_pair(kLoginAccount, "switcher"), std::make_pair(kLoginPassword, "secret")})
            ASSERT_TRUE(kxtest::typeInto(client.input(), client.windows(), login,
                                         login.rect.topLeft() + field.first, field.second))
                << "kxterminal did not answer";
        client.input().key(kReturn);
        ASSERT_TRUE(waitForTheBox(client, box, {login.id})) << "no box asked before the switch";
    }

    void copySession(const char *name)
    {
        m_dir = s_root->path() + "/" + name;
        ASSERT_TRUE(kxtest::copyTree(s_session, m_dir));
        ASSERT_TRUE(kxtest::logToStandardErrorToo(m_dir));
    }

    void expectFilesAsBefore() { EXPECT_EQ(changed(m_before, filesOf(m_dir)), QStringList()); }

    // Room made while the box asks, then its 确定: every file, the pages
    // and the session's quotes are saved, exit 0.
    void retryAfterRoomWasMade(const Box &box)
    {
        ASSERT_TRUE(setFileSizeLimit(*m_client, RLIM_INFINITY));
        const qint64 roomMade = QDateTime::currentMSecsSinceEpoch();
        m_client->input().click(box.retry);
        m_client->expectEndedWithZero();
        expectSavedSince(roomMade);
    }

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

    QString m_dir;
    QString m_store;
    Files m_before;
};

// The end chosen with 取消, clicked twice quickly as a hasty hand does: the
// files as they were, exit 0.
TEST_F(KxterminalSaveFailureTest, TheEndChosenInTheBoxKeepsTheFiles)
{
    Box box;
    ASSERT_NO_FATAL_FAILURE(closeOnTheFullDisk("end", box));
    // Over the middle of the main window, wherever that stands.
    EXPECT_LE((box.window.rect.center() - m_client->mainWindow().rect.center()).manhattanLength(), 4);
    m_client->input().click(box.end);
    m_client->input().click(box.end);
    m_client->expectEndedWithZero();
    expectFilesAsBefore();
}

// The retry chosen with 确定, clicked twice quickly, while the disk is still
// full: the box asks again and the files are as they were; the box closed
// by the window manager (Alt+F4) is the end, exit 0.
TEST_F(KxterminalSaveFailureTest, ARetryOnTheFullDiskAsksAgainAndTheBoxClosedIsTheEnd)
{
    Box box;
    ASSERT_NO_FATAL_FAILURE(closeOnTheFullDisk("retry-full", box));
    m_client->input().click(box.retry);
    m_client->input().click(box.retry);
    ASSERT_TRUE(m_client->runsOn());
    ASSERT_TRUE(waitForTheBox(*m_client, box)) << "the box did not ask again";
    EXPECT_EQ(m_client->boxesShown(), 1);
    EXPECT_TRUE(m_client->isRunning());
    expectFilesAsBefore();
    ASSERT_TRUE(
        m_client->activate(box.window, box.window.rect.topLeft() + QPoint(box.window.rect.width() / 2, 12)));
    m_client->input().chord(DesktopClient::kAlt, DesktopClient::kF4);
    m_client->expectEndedWithZero();
    expectFilesAsBefore();
}

// Room made while the box asks, then 确定: the files and the session's
// quotes (in a store that held none before) are saved, exit 0.
TEST_F(KxterminalSaveFailureTest, ARetryAfterRoomWasMadeSaves)
{
    Box box;
    ASSERT_NO_FATAL_FAILURE(closeOnTheFullDisk("retry-room", box, true));
    expectFilesAsBefore();
    EXPECT_EQ(kxtest::storedRecords(m_store), 0);
    retryAfterRoomWasMade(box);
}

// 确定 on the full disk: the box asks again, in a new window at the same
// place, the files as they were. Room made, then 确定 again, the pointer
// left where it was as a hand leaves it, however soon: every file, the
// pages and the session's quotes are saved, exit 0.
TEST_F(KxterminalSaveFailureTest, ARetryOnTheFullDiskThenOneAfterRoomWasMadeSaves)
{
    Box first;
    ASSERT_NO_FATAL_FAILURE(closeOnTheFullDisk("retry-full-room", first, true));
    m_client->input().click(first.retry);
    Box box;
    ASSERT_TRUE(waitForTheBox(*m_client, box, {first.window.id})) << "the box did not ask again";
    EXPECT_EQ(box.window.rect, first.window.rect);
    EXPECT_EQ(box.retry, first.retry);
    EXPECT_TRUE(m_client->isRunning());
    expectFilesAsBefore();
    EXPECT_EQ(kxtest::storedRecords(m_store), 0);
    retryAfterRoomWasMade(box);
}

// The account's folder made one that kxterminal may write but not read
// while it runs, as a user can make it: the pages' file is written and takes
// the old one's place, but the folder that records it cannot be synced.
// Closed with Alt+F4, the box asks; its 确定 writes it again, which fails
// the same way, and the box asks again; 取消 ends with 0. Every line of the
// log says the file was written but not confirmed on the disk, never that
// the previous one was kept, and the file holds the pages.
TEST_F(KxterminalSaveFailureTest, AFolderThatCannotBeSyncedIsToldAsWrittenNotAsKept)
{
    ASSERT_NO_FATAL_FAILURE(copySession("unsynced"));
    m_client = std::make_unique<DesktopClient>(kxtest::TerminalErrors::Piped, nullptr,
                                               kxtest::TerminalPermissions::Bound);
    ASSERT_NO_FATAL_FAILURE(m_client->start(m_dir, *s_server));
    ASSERT_NO_FATAL_FAILURE(m_client->openPages());
    ASSERT_TRUE(m_client->runsOn());
    const QString pages = kxtest::findFile(m_dir + "/users", "index_user.xml");
    ASSERT_FALSE(pages.isEmpty());
    const QString folder = QFileInfo(pages).absolutePath();
    const qint64 closed = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const auto openFolder = [&] {
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    const auto openedAtLast = qScopeGuard(openFolder);

    ASSERT_NO_FATAL_FAILURE(m_client->closeWithAltF4());
    Box box;
    ASSERT_TRUE(waitForTheBox(*m_client, box)) << "no box asked";
    m_client->input().click(box.retry);
    Box again;
    ASSERT_TRUE(waitForTheBox(*m_client, again, {box.window.id})) << "the box did not ask again";
    m_client->input().click(again.end);
    m_client->expectEndedWithZero();
    openFolder();

    const QString errors = QString::fromUtf8(m_client->errors());
    const QString written = "Written at the end, but not confirmed on the disk (its folder not synced): "
        + pages + ": Permission denied";
    EXPECT_EQ(errors.count(written), 2) << errors.toStdString();
    EXPECT_FALSE(errors.contains("the previous file kept: " + pages)) << errors.toStdString();
    EXPECT_TRUE(errors.contains("Ended with what was written left not confirmed on the disk"))
        << errors.toStdString();
    EXPECT_GE(QFileInfo(pages).lastModified().toMSecsSinceEpoch(), closed - 50);
    std::map<int, canvas::manager::UserPage> read;
    EXPECT_TRUE(canvas::manager::readUserPages(pages, read));
    EXPECT_FALSE(read.empty());
}

// Another account logged in while the disk is full, through the guest
// notice's 确定 and the login dialog, typed and sent with Return as a person
// does: the previous account's pages and sectors cannot be written, and the
// box asks before the switch, over the login dialog; meanwhile nothing is
// switched, the new account's store not made. 确定 on the full disk asks
// again, the files as they were; room made, 确定 writes the previous
// account's file and the switch goes on: the new account's store is made,
// and the close ends with 0.
TEST_F(KxterminalSaveFailureTest, ASwitchOnTheFullDiskAsksUntilThePreviousAccountsFileIsWritten)
{
    QString previous;
    Shown login;
    Box box;
    ASSERT_NO_FATAL_FAILURE(askBeforeASwitch("switch", previous, login, box));
    DesktopClient &client = *m_client;
    const QString store = m_dir + "/users/switcher/data.dat";
    expectFilesAsBefore();
    EXPECT_FALSE(QFileInfo::exists(store));
    client.input().click(box.retry);
    Box again;
    ASSERT_TRUE(waitForTheBox(client, again, {login.id, box.window.id})) << "the box did not ask again";
    EXPECT_EQ(again.window.rect, box.window.rect);
    expectFilesAsBefore();
    EXPECT_FALSE(QFileInfo::exists(store));
    EXPECT_FALSE(QFileInfo::exists(m_dir + "/users/switcher/index_user.xml"));

    ASSERT_TRUE(setFileSizeLimit(client, RLIM_INFINITY));
    const qint64 roomMade = QDateTime::currentMSecsSinceEpoch();
    client.input().click(again.retry);
    ASSERT_TRUE(client.waitUntilGone(again.window.id)) << "the box stayed";
    ASSERT_TRUE(client.waitUntilGone(login.id)) << "the login dialog stayed";
    EXPECT_GE(QFileInfo(previous).lastModified().toMSecsSinceEpoch(), roomMade - 50)
        << "the previous account's file was not written";
    std::map<int, canvas::manager::UserPage> pages;
    EXPECT_TRUE(canvas::manager::readUserPages(previous, pages));
    EXPECT_FALSE(pages.empty());
    EXPECT_TRUE(QFileInfo::exists(store)) << "the new account's store was not made";
    ASSERT_TRUE(client.runsOn());
    EXPECT_EQ(client.others().size(), 0u) << client.shownText();

    ASSERT_NO_FATAL_FAILURE(client.closeWithAltF4());
    client.expectEndedWithZero();
    EXPECT_GE(kxtest::storedRecords(store), 0) << "the store is damaged";
    EXPECT_TRUE(QFileInfo::exists(m_dir + "/users/switcher/index_user.xml"));
}

// SIGTERM while the box asks before a switch: nobody is asked any more, exit
// 0. Room is made before the signal, so that whatever is written from then
// on shows: the end saves the previous account's pages into its own file,
// and the login the box held up finishes nothing after the end: no proxy
// settings nor login list written, nothing of the new account's.
TEST_F(KxterminalSaveFailureTest, ASignalWhileTheSwitchsBoxAsksEndsTheProgram)
{
    QString previous;
    Shown login;
    Box box;
    ASSERT_NO_FATAL_FAILURE(askBeforeASwitch("switch-signal", previous, login, box));
    const QStringList loginsFiles {"users/proxy.xml", "users/login_user.xml"};
    const auto stamps = [&] {
        QStringList out;
        for (const QString &file : loginsFiles) {
            const QFileInfo info(m_dir + "/" + file);
            out << file + " " + (info.exists() ? info.lastModified().toString(Qt::ISODateWithMs) : "none");
        }
        return out;
    };
    const QStringList before = stamps();
    ASSERT_TRUE(setFileSizeLimit(*m_client, RLIM_INFINITY));
    const qint64 signalled = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(m_client->signal(SIGTERM));
    m_client->expectEndedWithZero();
    EXPECT_EQ(stamps(), before);
    EXPECT_GE(QFileInfo(previous).lastModified().toMSecsSinceEpoch(), signalled - 50)
        << "the end did not save the previous account's pages";
    std::map<int, canvas::manager::UserPage> pages;
    EXPECT_TRUE(canvas::manager::readUserPages(previous, pages));
    EXPECT_FALSE(pages.empty());
    const QStringList written = kxtest::userFilesWrittenSince(m_dir, signalled - 50);
    EXPECT_EQ(written.filter(QRegularExpression("^users/switcher/")), QStringList())
        << written.join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_dir + "/users/switcher/index_user.xml"));
}

// A quote store that cannot be opened is told at the start, before the main
// window shows (it waits for the first data). The notice stays over the main
// window once that shows, with the keys, and its 确定 closes it.
TEST_F(KxterminalSaveFailureTest, TheStoreNoticeAtTheStartStaysOverTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(copySession("store-closed"));
    const QString store = kxtest::findFile(m_dir + "/users", "data.dat");
    ASSERT_FALSE(store.isEmpty());
    // A folder where the store's file should be: SQLite cannot open it.
    ASSERT_TRUE(QFile::remove(store));
    ASSERT_TRUE(QDir().mkdir(store));
    m_client = std::make_unique<DesktopClient>();
    ASSERT_NO_FATAL_FAILURE(m_client->start(m_dir, *s_server));
    kxtest::ClientWindows &windows = m_client->windows();
    Shown notice;
    ASSERT_TRUE(m_client->waitForOther(notice)) << "no notice shown";
    // Whatever the program and the window manager still had to do is done.
    ASSERT_TRUE(m_client->settle());
    ASSERT_TRUE(m_client->settle());
    EXPECT_EQ(m_client->stack(), (std::vector<std::uint32_t> {m_client->mainWindow().id, notice.id}))
        << "from the bottom up";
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
        if (boxUp) {
            Box box;
            ASSERT_NO_FATAL_FAILURE(closeOnTheFullDisk("signal-box", box));
        } else {
            ASSERT_NO_FATAL_FAILURE(startThenFillTheDisk("signal"));
        }
        ASSERT_TRUE(m_client->signal(SIGTERM));
        m_client->expectEndedWithZero();
        expectFilesAsBefore();
        expectToldOnStandardError();
        finishClient();
    }
}

} // namespace
