/*
 * Gives the process one source of window rectangles, built at the first request and shared until
 * replaced. Under Qt's xcb platform it queries the X server; elsewhere, or when the server cannot
 * be reached, a provider with no windows takes its place. Callers of windowRectProvider therefore
 * get an object, never null.
 */
#include "platform/WindowRectProvider.h"

#include <cstdlib>

#include <xcb/xcb.h>

#include <QGuiApplication>

namespace platform {

namespace {

// Reports failure through the same values as the X11 provider: handle 0, an empty list, false.
class NoWindowRectProvider : public IWindowRectProvider
{
public:
    WindowHandle desktopWindow() override { return 0; }
    std::vector<WindowHandle> children(WindowHandle) override { return {}; }
    bool windowRect(WindowHandle, NativeWindowRect &) override { return false; }
};

// Asks the X server over a connection of its own, so nothing depends on the
// toolkit's private native interface.
class X11WindowRectProvider : public IWindowRectProvider
{
public:
    X11WindowRectProvider()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        // xcb_connect takes the screen number from the display name: ":0.1" gives 1, so the loop
        // steps once, to the second root. If the server has fewer screens, m_root stays 0.
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; it.rem > 0 && i < screenNumber; ++i)
            xcb_screen_next(&it);
        if (it.rem > 0)
            m_root = it.data->root;
    }

    // xcb_connect returns an object even when it fails, and that one must be released here too.
    ~X11WindowRectProvider() override { xcb_disconnect(m_connection); }

    bool usable() const { return m_root != 0; }

    WindowHandle desktopWindow() override { return m_root; }

    std::vector<WindowHandle> children(WindowHandle window) override
    {
        std::vector<WindowHandle> result;
        xcb_query_tree_reply_t *reply = xcb_query_tree_reply(
            m_connection, xcb_query_tree(m_connection, static_cast<xcb_window_t>(window)), nullptr);
        // A window that has gone gives no reply and so looks like one without children.
        if (!reply)
            return result;
        const xcb_window_t *ids = xcb_query_tree_children(reply);
        // The ids lie inside the reply, so they are copied before it is freed. Ids 3, 7, 9 come
        // out as 9, 7, 3, topmost first.
        const int count = xcb_query_tree_children_length(reply);
        // X lists children bottom first.
        for (int i = count - 1; i >= 0; --i)
            result.push_back(ids[i]);
        std::free(reply);
        return result;
    }

    bool windowRect(WindowHandle window, NativeWindowRect &rect) override
    {
        const auto id = static_cast<xcb_window_t>(window);
        // The three requests go out before the first reply is awaited, which costs one round trip
        // instead of three. The window may vanish in between; a single absent reply fails the call
        // and leaves rect untouched.
        xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(m_connection, id);
        xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(m_connection, id);
        xcb_translate_coordinates_cookie_t originCookie
            = xcb_translate_coordinates(m_connection, id, m_root, 0, 0);
        xcb_get_window_attributes_reply_t *attributes
            = xcb_get_window_attributes_reply(m_connection, attributesCookie, nullptr);
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection, geometryCookie, nullptr);
        xcb_translate_coordinates_reply_t *origin
            = xcb_translate_coordinates_reply(m_connection, originCookie, nullptr);
        const bool ok = attributes && geometry && origin;
        if (ok) {
            // The outer rectangle, border included, as the Windows call gives it.
            const int border = geometry->border_width;
            // The translated origin lies inside the border. Origin 100,50 with size 200 by 80 and
            // border 2 gives left 98, top 48, right 302, bottom 132.
            rect.left = origin->dst_x - border;
            rect.top = origin->dst_y - border;
            rect.right = origin->dst_x + geometry->width + border;
            rect.bottom = origin->dst_y + geometry->height + border;
            // Viewable also needs the ancestors mapped: a mapped window in an unmapped parent
            // counts as not visible.
            rect.visible = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        }
        // free accepts null, so this also suits a call where only some replies came.
        std::free(attributes);
        std::free(geometry);
        std::free(origin);
        return ok;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

std::shared_ptr<IWindowRectProvider> &installedProvider()
{
    static std::shared_ptr<IWindowRectProvider> provider;
    return provider;
}

std::shared_ptr<IWindowRectProvider> systemProvider()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto x11 = std::make_shared<X11WindowRectProvider>();
        if (x11->usable())
            return x11;
    }
    return std::make_shared<NoWindowRectProvider>();
}

} // namespace

std::shared_ptr<IWindowRectProvider> windowRectProvider()
{
    std::shared_ptr<IWindowRectProvider> &provider = installedProvider();
    if (!provider)
        provider = systemProvider();
    return provider;
}

void setWindowRectProvider(std::shared_ptr<IWindowRectProvider> provider)
{
    // Holders of the former provider keep it alive. Passing null makes the next windowRectProvider
    // call build a system provider again.
    installedProvider() = std::move(provider);
}

} // namespace platform
