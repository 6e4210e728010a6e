// kxterminal as a user starts it, on a real X display: it logs in to the
// local market by itself (the default anonymous account and the auto-login
// countdown), shows its main window, and ends with 0 when the window is
// closed.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>

#include "KxterminalRun.h"
#include "peers/HttpPeer.h"
#include "peers/MarketPeer.h"
#include "peers/SpeedPeer.h"
#include "support/SignalWaiter.h"
#include "support/SourceCode.h"
#include "support/TempDir.h"
#include "KxTerminalPath.h"
#include "KxTestPaths.h"
#include "X11Windows.h"

namespace {

using kxtest::atom;
using kxtest::Window;
using kxtest::windowsOf;

// What a window manager sends when the user closes a window.
void requestClose(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

TEST(Kxterminal, LogsInShowsTheMainWindowAndEndsWithZeroOnClose)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDirIterator it(KX_BUILD_RUNTIME_DIR, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = dir.path() + source.mid(QString(KX_BUILD_RUNTIME_DIR).size());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()) && QFile::copy(source, target));
    }
    kxpeer::MarketPeer market(std::make_shared<const kxpeer::SyntheticMarket>(),
                              kxtest::readFile(dir.path() + "/config/DataDef.xml").toStdString());
    kxpeer::SpeedPeer speed;
    ASSERT_TRUE(market.start() && speed.start());
    speed.setAnswer("t1", "t2", "127.0.0.1", market.port());
    ASSERT_TRUE(kxtest::writeFile(
        dir.path() + "/config/servers.xml",
        QString::fromUtf8("<servers><free><agent name=\"本机\" ip=\"127.0.0.1\" port=\"%1\" checked=\"1\"/>"
                          "</free></servers>")
            .arg(speed.port())
            .toUtf8()));
    // The service host and the micro-blog host on the loopback.
    kxpeer::HttpPeer web;
    ASSERT_TRUE(web.start());
    const QByteArray host = web.url(QByteArray()).toEncoded();
    const QByteArray settings = kxtest::readFile(dir.path() + "/config/client.ini");
    ASSERT_TRUE(kxtest::writeFile(dir.path() + "/config/client.ini",
                                  settings + "\n[login]\nwebHost=" + host + "\nblogWebHost=" + host + "\n"));
    // Its own runtime folder: the account guard of other tests running at
    // the same time stays out of its way.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/run"));
    QFile::setPermissions(dir.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", dir.path() + "/run");

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);

    QProcess kxterminal;
    kxtest::startKxterminal(kxterminal, dir.path(), environment);
    ASSERT_TRUE(kxterminal.waitForStarted(kxtest::kEventTimeoutMs));

    // The login dialog comes first, then, after the login, the main window.
    std::vector<Window> shown;
    const bool mainShown = kxtest::waitUntil([&] {
        shown = windowsOf(connection, kxterminal.processId());
        return !shown.empty() && shown.front().width >= 632 && shown.front().height >= 474;
    });
    EXPECT_TRUE(mainShown);
    EXPECT_GE(market.quote().frames().connectionCount(), 1);
    // With the window the start-up page and, the quote connection working,
    // the micro-blog token are asked for.
    auto asked = [&](const QByteArray &path) {
        for (const kxpeer::HttpPeer::Request &request : web.requests()) {
            if (request.path.startsWith(path))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(
        kxtest::waitUntil([&] { return asked("/soft/client/get_url?") && asked("/soft/get_token?"); }));
    // The start-up page is the index intraday page on SH 000001, its series
    // subscribed from the market.
    EXPECT_TRUE(kxtest::waitUntil([&] {
        for (const auto &open : market.openSubscriptions())
            if (open.market == "SH" && open.meta == 2 && open.codes == std::vector<std::string> {"000001"})
                return true;
        return false;
    }));
    if (mainShown)
        requestClose(connection, shown.front().id);
    else
        kxterminal.terminate();
    EXPECT_TRUE(kxterminal.waitForFinished(kxtest::kEventTimeoutMs));
    EXPECT_EQ(kxterminal.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kxterminal.exitCode(), 0);
    EXPECT_EQ(kxtest::releaseFaultsOf(dir.path()), "");
    xcb_disconnect(connection);
}

// The resources an X desktop's settings put on the screen (xrdb), or none.
void setDesktopResources(xcb_connection_t *connection, const std::string &resources)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    if (resources.empty())
        xcb_delete_property(connection, root, XCB_ATOM_RESOURCE_MANAGER);
    else
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER,
                            XCB_ATOM_STRING, 8, uint32_t(resources.size()), resources.data());
    // Taken by the server before a program started next reads it.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// kxterminal takes the desktop's scale as Qt's own widgets do: the
// resolution the desktop states (Xft.dpi) gives the factor, a fractional one
// kept; without one, the screen's physical resolution (this Xvfb's is 100
// dpi) rounded to a whole factor; Qt's scale variable on top. What shows
// it: the login dialog's window on the X server, in device pixels, against
// its logical size (the first case's).
TEST(KxterminalScale, TheWindowsFollowTheDesktopsScaleAFractionalOneKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(kxtest::copyRuntime(dir.path()));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/run"));
    QFile::setPermissions(dir.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);

    struct Case
    {
        const char *resources;
        const char *scaleFactor;
        double factor;
    };
    const Case cases[] = {
        {"", nullptr, 1.0},
        {"Xft.dpi:\t144\n", nullptr, 1.5},
        {"Xft.antialias:\t1\nXft.dpi:\t192\n", nullptr, 2.0},
        {"Xft.dpi:\t96\n", "1.5", 1.5},
        {"", "1.5", 1.5},
        {"", "2", 2.0},
    };
    QSize logical;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.resources) + " QT_SCALE_FACTOR=" + (c.scaleFactor ? c.scaleFactor : "-"));
        setDesktopResources(connection, c.resources);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", dir.path() + "/run");
        environment.remove("QT_SCALE_FACTOR");
        if (c.scaleFactor)
            environment.insert("QT_SCALE_FACTOR", c.scaleFactor);
        QProcess kxterminal;
        kxtest::startKxterminal(kxterminal, dir.path(), environment);
        ASSERT_TRUE(kxterminal.waitForStarted(kxtest::kEventTimeoutMs));
        std::vector<Window> shown;
        EXPECT_TRUE(kxtest::waitUntil([&] {
            return !(shown = windowsOf(connection, kxterminal.processId())).empty();
        })) << "no login dialog";
        // In the login dialog it ends at once on SIGTERM, with 0.
        kxterminal.terminate();
        EXPECT_TRUE(kxterminal.waitForFinished(kxtest::kEventTimeoutMs));
        EXPECT_EQ(kxterminal.exitCode(), 0);
        if (shown.empty())
            continue;
        const QSize device(shown.front().width, shown.front().height);
        if (!logical.isValid())
            logical = device;
        EXPECT_EQ(device, QSize(qRound(logical.width() * c.factor), qRound(logical.height() * c.factor)));
    }
    setDesktopResources(connection, "");
    EXPECT_EQ(kxtest::releaseFaultsOf(dir.path()), "");
    xcb_disconnect(connection);
}

// What kxterminal reports once its log has closed reaches only its
// standard error: the faults are read from both, each once, and a run that
// did not keep its standard error counts as one.
TEST(KxterminalRun, ReleaseFaultsAreReadFromTheLogAndFromTheStandardError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/log"));
    ASSERT_TRUE(
        kxtest::writeFile(dir.path() + "/log/client.log",
                          "12:00:01 WARN Release fault: a widget was freed while a handler ran in it\n"));
    ASSERT_TRUE(kxtest::writeFile(kxtest::terminalErrorsPath(dir.path()),
                                  "release fault: a widget was freed while a handler ran in it\n"
                                  "QWidget: a warning\n"
                                  "release fault: MainWidget was to be deleted while a handler ran in it\n"));
    kxtest::TerminalReleaseFaults faults(dir.path(), kxtest::TerminalReleaseFaults::Errors::Kept);
    EXPECT_EQ(faults.fresh().toStdString(),
              "Release fault: a widget was freed while a handler ran in it\n"
              "Release fault: MainWidget was to be deleted while a handler ran in it");
    EXPECT_EQ(faults.fresh().toStdString(), "");

    ASSERT_TRUE(QFile::remove(kxtest::terminalErrorsPath(dir.path())));
    EXPECT_NE(kxtest::releaseFaultsOf(dir.path()).find("standard error was not kept"), std::string::npos);
}

// Every test that runs kxterminal as a child starts it through
// startKxterminal, the one place that names the program: a run started
// otherwise keeps no standard error and has its writes unchecked, so its
// release faults and its writes outside the one writer would pass unseen.
TEST(KxterminalRun, EveryTestStartsKxterminalThroughTheOneStart)
{
    const QString tests = QDir::cleanPath(QStringLiteral(KX_SOURCE_DIR "/../tests"));
    const QRegularExpression program(QStringLiteral("\\bKX_TERMINAL_PROGRAM\\b"));
    QStringList namedIn;
    QDirIterator it(tests, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString code = QString::fromStdString(kxtest::codeOnly(kxtest::readFile(path).toStdString()));
        if (code.contains(program))
            namedIn << path.mid(tests.size() + 1);
    }
    EXPECT_EQ(namedIn.join(' ').toStdString(), "app/KxterminalRun.h");
}

} // namespace
