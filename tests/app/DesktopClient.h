#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "ClientWindows.h"
#include "KxterminalRun.h"
#include "QuoteServerChild.h"
#include "support/X11Input.h"

namespace kxtest {

class TrayHost;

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

    explicit DesktopClient(TerminalErrors errors = TerminalErrors::Written, TrayHost *tray = nullptr,
                           TerminalPermissions permissions = TerminalPermissions::AsStarted);
    ~DesktopClient();
    DesktopClient(const DesktopClient &) = delete;
    DesktopClient &operator=(const DesktopClient &) = delete;

    // Started and logged in (the start-up's own login), its main window
    // shown, and its icon in the tray where there is one; nothing touched.
    void start(const QString &dir, QuoteServer &server);
    // What a start adds to the environment kxterminal runs in (a moved
    // calendar's variables).
    void setEnvironmentEdit(std::function<void(QProcessEnvironment &)> edit)
    {
        m_environmentEdit = std::move(edit);
    }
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
    const QString &dataFolder() const { return m_dir; }
    X11Input &input() { return m_input; }
    ClientWindows &windows() { return *m_windows; }

private:
    // What came through the pipe of its standard error, kept in the file.
    void keepErrors();

    TerminalErrors m_errorsWhere;
    TrayHost *m_tray;
    TerminalPermissions m_permissions;
    X11Input m_input;
    QProcess m_process;
    std::function<void(QProcessEnvironment &)> m_environmentEdit;
    QString m_dir;
    std::unique_ptr<ClientWindows> m_windows;
    Shown m_main;
    Shown m_icon;
};

} // namespace kxtest
