/*
 * Runs trayer as a child process and watches it over an xcb connection of its own. start() has to
 * succeed first: it opens the connection, fetches the atoms and waits for the tray to take its
 * selection. The icon queries then walk the window tree down from the root, telling the tray's
 * windows from the icons inside them by the process id each window carries. The tree is asked for
 * afresh at each query, so no earlier result is kept.
 */
#include "TrayHost.h"

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

#include "support/SignalWaiter.h"
#include "X11Windows.h"

namespace kxtest {

namespace {

template<typename T> std::unique_ptr<T, decltype(&std::free)> owned(T *value)
{
    return {value, &std::free};
}

} // namespace

TrayHost::~TrayHost()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kEventTimeoutMs);
    }
    // xcb_connect returns an object even when it fails, and that one has to be disconnected too;
    // null means start() was never called.
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool TrayHost::start()
{
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection))
        return false;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_selection = atom(m_connection, "_NET_SYSTEM_TRAY_S0");
    m_pidAtom = atom(m_connection, "_NET_WM_PID");
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // Of a fixed width: its icons keep their place as it docks and drops
    // them.
    m_process.start("trayer",
                    {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "96",
                     "--height", "32", "--SetDockType", "true", "--transparent", "false"});
    if (!m_process.waitForStarted(kEventTimeoutMs))
        return false;
    // A started process is not yet a tray: programs can dock only once the selection has an owner.
    return waitUntil(
        [this] {
            const auto owner = owned(xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
            return owner && owner->owner != XCB_WINDOW_NONE;
        },
        kEventTimeoutMs);
}

ClientWindows::Shown TrayHost::iconOf(qint64 pid) const
{
    ClientWindows::Shown icon;
    find(m_root, false, pid, icon);
    return icon;
}

bool TrayHost::isEmpty() const
{
    ClientWindows::Shown icon;
    return !find(m_root, false, 0, icon);
}

qint64 TrayHost::pidOf(std::uint32_t window) const
{
    const auto property = owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    // One 32-bit value is 4 bytes long; a window without the property has length 0 and counts as
    // pid 0, no owner.
    if (!property || xcb_get_property_value_length(property.get()) != 4)
        return 0;
    return *static_cast<uint32_t *>(xcb_get_property_value(property.get()));
}

bool TrayHost::find(std::uint32_t window, bool inTray, qint64 pid, ClientWindows::Shown &icon) const
{
    const qint64 owner = pidOf(window);
    if (inTray && owner != 0 && owner != m_process.processId() && (pid == 0 || owner == pid)) {
        QRect place;
        if (!viewablePlace(m_connection, m_root, window, place))
            return false;
        icon = {window, place};
        return true;
    }
    // Set by the tray's own window and handed down, so another program's window counts only below
    // it.
    inTray = inTray || (owner != 0 && owner == m_process.processId());
    const auto tree
        = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (find(children[i], inTray, pid, icon))
            return true;
    return false;
}

} // namespace kxtest
