/*
 * Finds a process's visible windows by walking the direct children of the root and keeping those
 * whose _NET_WM_PID names it. Each request waits for its reply, which is freed here, so callers
 * get plain values and no xcb memory to release.
 */
#pragma once

// What a test sees of a program's windows on the X display, through xcb.
#include <cstdlib>
#include <cstring>
#include <vector>

#include <xcb/xcb.h>

#include <QtGlobal>

namespace kxtest {

inline xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    // The 0 in the request has the server create a name it does not know yet, so none is returned
    // only when no reply came.
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

// The viewable top-level windows of a process, with their sizes.
struct Window
{
    xcb_window_t id;
    int width;
    int height;
};

inline std::vector<Window> windowsOf(xcb_connection_t *connection, qint64 pid)
{
    std::vector<Window> out;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    xcb_query_tree_reply_t *tree
        = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return out;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_property_reply_t *property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        // The length is checked before the value is read: a window without the property answers
        // with 0 bytes, not 4.
        const bool ours = property && xcb_get_property_value_length(property) == 4
            && *static_cast<uint32_t *>(xcb_get_property_value(property)) == uint32_t(pid);
        free(property);
        if (!ours)
            continue;
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        xcb_get_geometry_reply_t *geometry
            = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr);
        // A window can vanish after the tree was read; its replies are then null and it is left
        // out.
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            out.push_back({children[i], geometry->width, geometry->height});
        free(attributes);
        free(geometry);
    }
    free(tree);
    return out;
}

} // namespace kxtest
