/*
 * Reads the font resolution from the X server's resource text over a short-lived xcb connection of
 * its own. desktopFontDpi fetches the property from the root window and hands its text to
 * fontDpiFromResources, which does the parsing. Every failure on the way ends in 0.
 */
#include "platform/DesktopDpi.h"

#include <cstdlib>
#include <sstream>

#include <xcb/xcb.h>

namespace platform {

double fontDpiFromResources(const std::string &resources)
{
    std::istringstream lines(resources);
    std::string line;
    double dpi = 0;
    // Resources are "name:<blanks>value" a line; the last one counts.
    while (std::getline(lines, line)) {
        const std::string::size_type colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        const std::string::size_type first = name.find_first_not_of(" \t");
        const std::string::size_type last = name.find_last_not_of(" \t");
        name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
        if (name != "Xft.dpi")
            continue;
        // For "Xft.dpi:\t192" the colon is at index 7, so parsing starts at 8; strtod skips the
        // tab and reads 192.
        const char *value = line.c_str() + colon + 1;
        char *end = nullptr;
        const double read = std::strtod(value, &end);
        // end equals value when no number was found. A rejected value leaves an earlier accepted
        // one standing.
        if (end != value && read > 0 && read < 10000)
            dpi = read;
    }
    return dpi;
}

double desktopFontDpi()
{
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return 0;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display, &screenNumber);
    // xcb_connect returns an object even on failure, and that too has to be released with
    // xcb_disconnect.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return 0;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // If the display names a screen the server lacks, rem reaches 0 and the result stays 0.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    double dpi = 0;
    if (screens.rem > 0) {
        // The resources of every screen are on the first one's root.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // The length counts four-byte units, so at most 262144 bytes are fetched.
        const xcb_get_property_cookie_t cookie
            = xcb_get_property(connection, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 16);
        if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
            const int length = xcb_get_property_value_length(reply);
            if (reply->format == 8 && length > 0)
                dpi = fontDpiFromResources(std::string(
                    static_cast<const char *>(xcb_get_property_value(reply)), std::size_t(length)));
            // xcb allocates the reply with malloc and leaves freeing it to the caller.
            std::free(reply);
        }
    }
    xcb_disconnect(connection);
    return dpi;
}

} // namespace platform
