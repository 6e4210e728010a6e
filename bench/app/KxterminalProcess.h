#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QPoint>
#include <QProcess>
#include <QString>

#include "app/ClientWindows.h"
#include "support/X11Input.h"

namespace kxbench {

// The real kxterminal, the program cmake --install installs, in a process of
// its own on the X display, driven with the X server's pointer and keys as a
// user drives it (tests/support/X11Input.h); a window manager must manage
// the display.
class KxterminalProcess
{
public:
    // The X keysyms it gives.
    static constexpr std::uint32_t kReturn = 0xff0d;
    static constexpr std::uint32_t kF5 = 0xffc2;

    KxterminalProcess() = default;
    ~KxterminalProcess();
    KxterminalProcess(const KxterminalProcess &) = delete;
    KxterminalProcess &operator=(const KxterminalProcess &) = delete;

    // Whether the display takes a user's input.
    bool hasDisplay() const { return m_input.isValid(); }

    // Started on a data folder as a user starts it, and logged in with an
    // account typed into its login dialog. True once its main window
    // shows.
    bool start(const QString &dir, const std::string &account, const std::string &password);
    qint64 pid() const { return m_process.processId(); }

    // A key pressed, and the text typed, in the main window (made the
    // active one by a click on its title bar first).
    bool key(std::uint32_t keysym);
    bool type(const std::string &text);
    // A click at a place of the main window, from its top left.
    bool clickOnMain(const QPoint &place);

    // Still running, and it and the window manager have handled what
    // reached them before.
    bool settle();

    // Closed from its title bar's close button: ended by itself with 0.
    bool close();

    // What it wrote to its log and standard error, their ends, for a
    // failure's report.
    std::string said() const;

private:
    bool activateMain();

    QProcess m_process;
    QString m_dir;
    kxtest::X11Input m_input;
    std::unique_ptr<kxtest::ClientWindows> m_windows;
    kxtest::ClientWindows::Shown m_main;
};

} // namespace kxbench
