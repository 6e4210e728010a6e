#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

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
    static constexpr std::uint32_t kF3 = 0xffc0;
    static constexpr std::uint32_t kF4 = 0xffc1;
    static constexpr std::uint32_t kPageDown = 0xff56;
    static constexpr std::uint32_t kEscape = 0xff1b;
    static constexpr std::uint32_t kControl = 0xffe3;
    static constexpr std::uint32_t kAlt = 0xffe9;

    KxterminalProcess() = default;
    ~KxterminalProcess();
    KxterminalProcess(const KxterminalProcess &) = delete;
    KxterminalProcess &operator=(const KxterminalProcess &) = delete;

    // Whether the display takes a user's input.
    bool hasDisplay() const { return m_input.isValid(); }

    // Started on a data folder as a user starts it, and logged in with an
    // account typed into its login dialog. True once its main window
    // shows. At a scale other than 1 it runs with QT_SCALE_FACTOR so, and
    // every place given below is in its logical pixels.
    bool start(const QString &dir, const std::string &account, const std::string &password, qreal scale = 1);
    qint64 pid() const { return m_process.processId(); }

    // A key pressed, and the text typed, in the main window (made the
    // active one by a click on its title bar first).
    bool key(std::uint32_t keysym);
    bool type(const std::string &text);
    // A key with modifiers held, pressed in their order, in the main window.
    bool chord(std::initializer_list<std::uint32_t> modifiers, std::uint32_t keysym);
    // A key pressed in whichever window has the keys.
    bool keyAnywhere(std::uint32_t keysym);
    // A click at a place of the main window, from its top left.
    bool clickOnMain(const QPoint &place);
    // Its windows shown besides the main window closed through the window
    // manager, as a task bar closes them; true once none shows.
    bool closeOtherWindows();
    // True once a window besides the main window shows.
    bool waitForOtherWindow();
    // True once the screenshot overlay (a window over the whole screen) has
    // gone and the post window the capture brings shows.
    bool waitForCaptureEnd();
    // A code typed on the main window, Return in the quick search it
    // brings; true once the quick search has closed.
    bool quickSearch(const std::string &code);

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
    // Its windows shown besides the main window.
    std::vector<kxtest::ClientWindows::Shown> others() const;
    // A place of a window, from its top left, on the screen.
    QPoint on(const QRect &window, const QPoint &place) const;

    QProcess m_process;
    QString m_dir;
    kxtest::X11Input m_input;
    std::unique_ptr<kxtest::ClientWindows> m_windows;
    kxtest::ClientWindows::Shown m_main;
    qreal m_scale = 1;
    // Why the last key, click or wait was not done.
    std::string m_failure;
};

} // namespace kxbench
