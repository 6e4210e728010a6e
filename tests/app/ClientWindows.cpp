/*
 * Finds the windows of one process on an X display and exchanges messages with that program and
 * with the window manager, over an xcb connection of its own. The constructor opens the
 * connection, interns the atoms the pings need and creates a hidden probe window; m_valid turns
 * true only when all of that is done. The queries send a request and block for its reply, so each
 * answer is a snapshot that may be out of date a moment later. The two pings send a message and
 * then read events in waitForEvent(), which drops whatever does not match.
 */
#include "ClientWindows.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

namespace kxtest {

namespace {

// xcb hands out replies allocated with malloc, so they are released with free() and not with
// delete.
template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A null value is fine: unique_ptr does not call its deleter then, and callers test the result as
// a failed request.
template<typename T> Reply<T> reply(T *value)
{
    return Reply<T>(value, &std::free);
}

} // namespace

// The error argument of each reply call is null, so a failed request shows only as a null reply. A
// window destroyed between two of the requests therefore gives false, and place is written only on
// success.
bool viewablePlace(xcb_connection_t *connection, std::uint32_t root, std::uint32_t window, QRect &place)
{
    const auto attributes = reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    const auto geometry
        = reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    // The geometry's own position is relative to the parent, which may be a manager's frame.
    // Translating the window's origin to the root gives the place on the screen: a frame at 100,50
    // holding the window at 4,24 gives 104,74.
    const auto at = reply(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    // Viewable means that the window and all its ancestors are mapped, so a window inside an
    // unmapped frame is turned away too.
    if (!attributes || !geometry || !at || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    place = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    return true;
}

ClientWindows::ClientWindows(qint64 pid)
    : m_pid(pid)
{
    // xcb_connect() returns an object even on failure, so the error is asked for separately and
    // the destructor disconnects in both cases.
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    m_pidAtom = atom("_NET_WM_PID");
    m_protocolsAtom = atom("WM_PROTOCOLS");
    m_pingAtom = atom("_NET_WM_PING");
    m_extentsRequestAtom = atom("_NET_REQUEST_FRAME_EXTENTS");
    m_extentsAtom = atom("_NET_FRAME_EXTENTS");
    // The program answers a ping to the root window's listeners (Qt: those
    // of its structure).
    const uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // An event mask on a window is kept per client, so this selection leaves the window manager's
    // own on the root as it is. It also brings notices about other windows, which waitForEvent()
    // discards.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &rootMask);
    // Never mapped: the window manager only sets its frame extents.
    m_probe = xcb_generate_id(m_connection);
    // pingManager() learns of the manager's answer through the property events selected here.
    const uint32_t probeMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // One pixel each way is the least the X protocol accepts; a width or height of zero is an
    // error.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_probe, m_root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &probeMask);
    xcb_flush(m_connection);
    m_valid = true;
}

ClientWindows::~ClientWindows()
{
    // The probe exists only when the constructor got to its end.
    if (m_valid)
        xcb_destroy_window(m_connection, m_probe);
    xcb_disconnect(m_connection);
}

// The zero lets the server create an atom that does not exist yet, so XCB_ATOM_NONE comes back
// only when the request itself fails.
std::uint32_t ClientWindows::atom(const char *name) const
{
    const auto answer = reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return answer ? answer->atom : uint32_t(XCB_ATOM_NONE);
}

bool ClientWindows::ownerIs(std::uint32_t window) const
{
    // The length is counted in 32-bit units, so 1 asks for a single number. A property that is
    // missing or of another type has an empty value and fails the length test below, before the
    // value is read.
    const auto property = reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    return property && xcb_get_property_value_length(property.get()) == 4
        && *static_cast<uint32_t *>(xcb_get_property_value(property.get())) == uint32_t(m_pid);
}

// Searches depth first and tests the window itself before its children; the first match ends the
// search. With depth 2 it looks at the window, its children and its grandchildren: at depth 0 a
// window is still tested, but its children are not asked for.
std::uint32_t ClientWindows::ownedWithin(std::uint32_t window, int depth) const
{
    if (ownerIs(window))
        return window;
    if (depth == 0)
        return XCB_WINDOW_NONE;
    const auto tree
        = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    // The window may have gone since its parent listed it; that counts as nothing found.
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t found = ownedWithin(children[i], depth - 1);
        if (found != XCB_WINDOW_NONE)
            return found;
    }
    return XCB_WINDOW_NONE;
}

std::vector<ClientWindows::Shown> ClientWindows::shown() const
{
    std::vector<Shown> out;
    if (!m_valid)
        return out;
    const auto tree
        = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return out;
    // The root's children come bottom first; a managed window sits in its
    // frame (or one level further in), unmanaged ones on the root itself.
    const xcb_window_t *top = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        // At most one window is taken for each child of the root. Appending in this order keeps
        // the stacking, so the last entry is the topmost.
        const xcb_window_t window = ownedWithin(top[i], 2);
        if (window == XCB_WINDOW_NONE)
            continue;
        QRect place;
        // A window hidden or destroyed since the tree was read is left out here.
        if (viewablePlace(m_connection, m_root, window, place))
            out.push_back({window, place});
    }
    return out;
}

bool ClientWindows::isModal(std::uint32_t window) const
{
    // Reads up to 32 states, which is 128 bytes.
    const auto property = reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32),
        nullptr));
    if (!property)
        return false;
    const auto *states = static_cast<const xcb_atom_t *>(xcb_get_property_value(property.get()));
    // The length is in bytes and an atom takes four: 8 bytes are two states. A window without the
    // property gives a count of 0, and the search below then finds nothing.
    const int count = xcb_get_property_value_length(property.get()) / 4;
    const xcb_atom_t modal = atom("_NET_WM_STATE_MODAL");
    return std::find(states, states + count, modal) != states + count;
}

QImage ClientWindows::grab(const QRect &rect) const
{
    if (!m_valid || rect.isEmpty())
        return QImage();
    // An image of the root includes the windows visible on it. The rectangle must lie within the
    // screen: the server refuses one that reaches beyond it, and the result is a null image.
    const auto image = reply(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(rect.x()), int16_t(rect.y()),
                      uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
        nullptr));
    // A 24-bit screen hands four bytes a pixel, as QImage's RGB32 holds them.
    if (!image || xcb_get_image_data_length(image.get()) < rect.width() * rect.height() * 4)
        return QImage();
    QImage out(rect.size(), QImage::Format_RGB32);
    const uint8_t *data = xcb_get_image_data(image.get());
    // The reply's memory is freed on return, so the pixels are copied into the image's own. Source
    // rows follow each other without a gap: at a width of 100, row 2 starts at byte 800.
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(out.scanLine(y), data + y * rect.width() * 4, size_t(rect.width()) * 4);
    return out;
}

bool ClientWindows::isManaged(std::uint32_t window) const
{
    const auto attributes = reply(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    // A window that is gone gives no reply and counts as not managed.
    return attributes && !attributes->override_redirect;
}

std::uint32_t ClientWindows::activeWindow() const
{
    const auto property = reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!property || xcb_get_property_value_length(property.get()) != 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(property.get()));
}

// Only sends the request and does not wait for the window to close. It goes to the root with the
// substructure masks because that is where a window manager listens for such messages, while the
// window field names the one to close.
void ClientWindows::closeByManager(std::uint32_t window)
{
    xcb_client_message_event_t request {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = atom("_NET_CLOSE_WINDOW");
    request.data.data32[0] = XCB_CURRENT_TIME;
    request.data.data32[1] = 2; // from a pager or task bar
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(m_connection);
}

template<typename Match> bool ClientWindows::waitForEvent(Match match, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Events already queued are looked at before the clock, so a match that has arrived counts
        // even when the time is up. Each event is freed right after the match, which must not keep
        // a pointer to it.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const bool found = match(event);
            std::free(event);
            if (found)
                return true;
        }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                  .count();
        // The time left is cut to whole milliseconds, so 0.6 ms counts as none. A broken
        // connection has to end the loop here, as it would deliver no more events.
        if (left <= 0 || xcb_connection_has_error(m_connection))
            return false;
        pollfd wait {xcb_get_file_descriptor(m_connection), POLLIN, 0};
        // Sleeps only once xcb's own queue is empty, since events held there would not make the
        // socket readable. An early return does no harm: the loop works out the time left again.
        poll(&wait, 1, int(left));
    }
}

bool ClientWindows::pingProgram(std::uint32_t window, int timeoutMs)
{
    if (!m_valid)
        return false;
    // A new number for each ping keeps a late answer from passing for a fresh one: if ping 4 timed
    // out and its answer comes during ping 5, it is dropped.
    const uint32_t serial = ++m_serial;
    xcb_client_message_event_t ping {};
    ping.response_type = XCB_CLIENT_MESSAGE;
    ping.format = 32;
    ping.window = window;
    ping.type = m_protocolsAtom;
    ping.data.data32[0] = m_pingAtom;
    ping.data.data32[1] = serial; // a time stamp the program sends back
    ping.data.data32[2] = window;
    // With an empty event mask the server delivers the message to the client that created the
    // window, which is the program.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ping));
    xcb_flush(m_connection);
    return waitForEvent(
        [&](xcb_generic_event_t *event) {
            // The top bit marks events made by another client's send request, as the answer is:
            // 161 & 0x7f gives 33, the client message type.
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                return false;
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            return message->type == m_protocolsAtom && message->data.data32[0] == m_pingAtom
                && message->data.data32[1] == serial;
        },
        timeoutMs);
}

bool ClientWindows::pingManager(int timeoutMs)
{
    if (!m_valid)
        return false;
    // Removing an old answer causes a property event as well; the test for XCB_PROPERTY_NEW_VALUE
    // below keeps it from being taken for the manager's reply.
    xcb_delete_property(m_connection, m_probe, m_extentsAtom);
    xcb_client_message_event_t request {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = m_probe;
    request.type = m_extentsRequestAtom;
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(m_connection);
    return waitForEvent(
        [&](xcb_generic_event_t *event) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto *change = reinterpret_cast<xcb_property_notify_event_t *>(event);
            return change->window == m_probe && change->atom == m_extentsAtom
                && change->state == XCB_PROPERTY_NEW_VALUE;
        },
        timeoutMs);
}

} // namespace kxtest
