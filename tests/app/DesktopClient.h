#pragma once

// The real kxterminal run as a child on a desktop (Xvfb with openbox, and
// trayer where a test wants a tray), against kx-quote-server run as a child,
// driven with the X server's pointer and keys as a person drives it: the
// client, and the suite that sets up the desktop for the tests of a program.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include "ClientWindows.h"
#include "KxterminalRun.h"
#include "QuoteServerChild.h"
#include "support/WindowManager.h"
#include "support/X11Input.h"

struct xcb_connection_t;

namespace kxtest {

// trayer, the system tray of a light desktop's panel, on the display of the
// test: the owner of the screen's tray selection, which docks the programs'
// icons (XEmbed) into its window at the foot of the screen.
class TrayHost
{
public:
    TrayHost() = default;
    ~TrayHost();
    TrayHost(const TrayHost &) = delete;
    TrayHost &operator=(const TrayHost &) = delete;

    bool start();

    // The window a program docked in the tray, with its place on the
    // screen; none when it has docked none that is shown.
    ClientWindows::Shown iconOf(qint64 pid) const;

    // Whether it holds no program's icon (those of the programs before
    // have gone).
    bool isEmpty() const;

private:
    qint64 pidOf(std::uint32_t window) const;
    // Below a window of the tray: the program's viewable window (any
    // program's for 0).
    bool find(std::uint32_t window, bool inTray, qint64 pid, ClientWindows::Shown &icon) const;

    QProcess m_process;
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_selection = 0;
    std::uint32_t m_pidAtom = 0;
};

// One kxterminal on a data folder, with a person's pointer and keys; its
// icon in the tray where there is one. What it writes to its standard error
// is kept in terminalErrorsPath, its release faults and its writes outside
// the one writer read from there at its end.
class DesktopClient
{
public:
    using Shown = ClientWindows::Shown;

    // The X keysyms it gives.
    static constexpr std::uint32_t kAlt = 0xffe9;
    static constexpr std::uint32_t kF3 = 0xffc0;
    static constexpr std::uint32_t kF4 = 0xffc1;
    static constexpr std::uint32_t kF5 = 0xffc2;

    // Where the title bar of the main window is empty, from its top left.
    static constexpr QPoint kTitle {560, 18};

    explicit DesktopClient(TerminalErrors errors = TerminalErrors::Written, TrayHost *tray = nullptr);
    ~DesktopClient();
    DesktopClient(const DesktopClient &) = delete;
    DesktopClient &operator=(const DesktopClient &) = delete;

    // Started and logged in (the start-up's own login), its main window
    // shown, and its icon in the tray where there is one; nothing touched.
    void start(const QString &dir, QuoteServer &server);
    // The pages opened by F5, F4 and F3 in the main window, each handled.
    void openPages();

    // The program's windows shown, from the bottom up, its tray icon aside.
    std::vector<Shown> shown() const;
    // Their ids, from the bottom up.
    std::vector<std::uint32_t> stack() const;
    // Those other than the main window.
    std::vector<Shown> others() const;
    bool mainShown() const;
    // The modal boxes shown over the main window.
    int boxesShown() const;
    // What is shown, for a failure's report.
    std::string shownText() const;

    // A window other than the main window that has come up, the topmost
    // (that matches); false at once when kxterminal has ended.
    bool waitForOther(Shown &other, const std::function<bool(const Shown &)> &match = nullptr);
    // A modal box of the program come up, the topmost.
    bool waitForBox(Shown &box);
    bool waitUntilGone(std::uint32_t window);

    // The window made the active one, by a click on it when it is not.
    bool activate(const Shown &window, const QPoint &click);
    // The main window made the active one, by a click on its title bar.
    bool activateMain();
    // The main window closed with Alt+F4.
    void closeWithAltF4();

    // Still running, and its event loop answers: whatever it had to do
    // with what reached it before is done.
    bool runsOn();
    // That, and the window manager has handled what reached it before too
    // (the map request of a window the program has just shown).
    bool settle();

    // The main window closed with Alt+F4: kxterminal ends by itself with 0,
    // no box asking.
    void endWithoutBox();
    // kxterminal has ended by itself with 0, with no release fault and no
    // write outside the one writer.
    void expectEndedWithZero();

    // A double-click on the tray icon, as a hand gives it.
    void doubleClickIcon();
    // The icon double-clicked until the main window is shown or not, as a
    // hand tries again when a click went astray (a tool tip the pointer
    // left closes on the first click): whether it is, once the program and
    // the window manager have handled the clicks.
    bool iconMakes(bool shown);
    // The main window put away into the tray by its icon.
    void putAway();
    // The main window back from the tray, then closed with Alt+F4: exit 0.
    void bringBackAndClose();

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    bool signal(int number);
    // What it wrote to its standard error so far.
    QByteArray errors();
    // What it said, for a failure's report: its standard error and the end
    // of its log.
    std::string said();

    const Shown &mainWindow() const { return m_main; }
    X11Input &input() { return m_input; }
    ClientWindows &windows() { return *m_windows; }

private:
    // What came through the pipe of its standard error, kept in the file.
    void keepErrors();

    TerminalErrors m_errorsWhere;
    TrayHost *m_tray;
    X11Input m_input;
    QProcess m_process;
    QString m_dir;
    std::unique_ptr<ClientWindows> m_windows;
    Shown m_main;
    Shown m_icon;
};

// The suite of a desktop test: a folder for its data, kx-quote-server run as
// a child on a copy of the runtime, openbox on the display, trayer where
// asked; and the client of the test, ended after each.
class DesktopTest : public testing::Test
{
protected:
    static void startDesktop(bool tray = false);
    static void TearDownTestSuite();

    // A user's earlier session on a data folder, ended as usual: pages
    // opened (when asked), then Alt+F4 with no box. Its runtime folder and
    // standard error are taken away: what is left are the files the cases
    // start with.
    static void runEarlierSession(const QString &dir, bool openPages = true);
    // The desktop, and the earlier session in s_session whose files the
    // cases start with.
    static void startAfterAnEarlierSession();

    // The server free of a client's subscriptions, for the next one (a
    // server stopped by a case is back by then).
    static bool serverFreed();

    void TearDown() override { finishClient(); }

    // The client gone, what it said shown after a failure, and the server
    // free of its subscriptions.
    void finishClient();

    static inline std::unique_ptr<QTemporaryDir> s_root;
    static inline std::unique_ptr<QuoteServer> s_server;
    static inline std::unique_ptr<WindowManager> s_manager;
    static inline std::unique_ptr<TrayHost> s_tray;
    static inline QString s_session;

    std::unique_ptr<DesktopClient> m_client;
};

} // namespace kxtest
