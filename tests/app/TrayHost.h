#pragma once

#include <cstdint>

#include <QProcess>

#include "ClientWindows.h"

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

} // namespace kxtest
