#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QRect>

#include "ClientWindows.h"

namespace kxtest {

class X11Input;

// Finds the entries of a pop-up menu as a person's eye does: the pointer
// moves down the menu and the band the menu highlights under it is the
// entry. Independent of fonts and sizes: a menu lays its entries out from
// its font, so their rectangles are read from the screen, not computed.
class MenuScan
{
public:
    MenuScan(ClientWindows &windows, X11Input &input);

    // The entries from the top, on the root window; empty when none lit
    // up. program is a window of the program that answers pings.
    std::vector<QRect> entries(const ClientWindows::Shown &menu, std::uint32_t program);

    // The rows of a grab that differ from a reference, grouped into runs;
    // the run holding row, or an empty one.
    static std::pair<int, int> changedRun(const QImage &reference, const QImage &now, int row);

    // The captions of the buttons at the foot of a dialog, from its
    // picture: the runs of ink in its lowest band of text, from the left.
    static std::vector<QRect> captions(const QImage &dialog);

    // Where a dialog's accept button ("确定") is, from its picture: the
    // dialogs put their buttons' captions in the lowest band of text, one
    // centred ("确定"), or two: far apart "确定" and "取消", close together
    // "重置" and "确定", or three: a button of the window's own, "确定" and
    // "取消". An empty point when the picture shows none of these.
    static QPoint acceptButton(const QImage &dialog);

private:
    // Returns once the program has handled the pointer's last move and the
    // pointer has rested there as long as the program takes for a hover, a
    // few rounds of its event loop after; false when it stopped answering.
    bool restUnder(std::uint32_t program);

    ClientWindows &m_windows;
    X11Input &m_input;
};

} // namespace kxtest
