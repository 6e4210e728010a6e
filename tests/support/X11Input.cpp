/*
 * Feeds pointer and key events to the X server through XTEST and asks it where the pointer and
 * windows are. The constructor connects, takes the root window and asks for XTEST; m_valid records
 * the result, and fake() and the key methods do nothing without it. Moves and buttons go straight
 * to fake(), while keys are first turned from keysyms into key codes by keyCodeOf(). As fake()
 * waits for an answer after each event, a sequence such as move, press, release reaches the server
 * in order.
 */
#include "support/X11Input.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace kxtest {

namespace {

constexpr std::uint32_t kShiftKeysym = 0xffe1; // XK_Shift_L

// The caller owns an xcb reply and must release it with free(), not delete; a null reply stays
// null and is not freed.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T *value)
{
    return Reply<T>(value, &std::free);
}

} // namespace

X11Input::X11Input()
{
    m_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect does not return null on failure, so the error is asked for here, before the
    // setup is read.
    if (xcb_connection_has_error(m_connection))
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // Only the presence of an answer counts, not the version in it.
    const auto version
        = reply(xcb_test_get_version_reply(m_connection, xcb_test_get_version(m_connection, 2, 2), nullptr));
    m_valid = version != nullptr;
}

X11Input::~X11Input()
{
    xcb_disconnect(m_connection);
}

void X11Input::fake(std::uint8_t type, std::uint8_t detail, const QPoint &at)
{
    if (!m_valid)
        return;
    xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, m_root, static_cast<int16_t>(at.x()),
                        static_cast<int16_t>(at.y()), 0);
    // A round trip: the server has processed the event when it answers.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void X11Input::moveTo(const QPoint &global)
{
    // Detail 0 makes the coordinates absolute on the root window; 1 would make them relative to
    // the pointer.
    fake(XCB_MOTION_NOTIFY, 0, global);
}

void X11Input::press(int button)
{
    fake(XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button));
}

void X11Input::release(int button)
{
    fake(XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button));
}

void X11Input::click(const QPoint &global, int button)
{
    moveTo(global);
    press(button);
    release(button);
}

// Callers check m_valid first, as a failed connection has no setup to read. When no key carries
// the keysym, code and shifted are left as they were.
bool X11Input::keyCodeOf(std::uint32_t keysym, std::uint8_t &code, bool &shifted) const
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const std::uint8_t first = setup->min_keycode;
    const std::uint8_t count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
    const auto mapping = reply(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, first, count), nullptr));
    if (!mapping)
        return false;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    // The plain level first: a keysym on both levels of different keys
    // (a keypad's and the main block's) is typed without Shift.
    for (int level = 0; level < 2 && level < perCode; ++level) {
        for (int i = 0; i < count; ++i) {
            // The table holds perCode keysyms for each key in turn. With first 8 and perCode 7, a
            // match at i 30 and level 1 is entry 211 and gives key code 38, shifted.
            if (syms[i * perCode + level] == keysym) {
                code = static_cast<std::uint8_t>(first + i);
                shifted = level == 1;
                return true;
            }
        }
    }
    return false;
}

bool X11Input::key(std::uint32_t keysym)
{
    std::uint8_t code = 0;
    bool shifted = false;
    if (!m_valid || !keyCodeOf(keysym, code, shifted))
        return false;
    std::uint8_t shift = 0;
    bool unused = false;
    // Both codes are found before an event is sent, so a false return leaves no key pressed.
    if (shifted && !keyCodeOf(kShiftKeysym, shift, unused))
        return false;
    if (shifted)
        fake(XCB_KEY_PRESS, shift);
    fake(XCB_KEY_PRESS, code);
    fake(XCB_KEY_RELEASE, code);
    if (shifted)
        fake(XCB_KEY_RELEASE, shift);
    return true;
}

bool X11Input::chord(std::uint32_t modifierKeysym, std::uint32_t keysym)
{
    // The braces choose the overload taking a list; without them this would call itself.
    return chord({modifierKeysym}, keysym);
}

bool X11Input::chord(std::initializer_list<std::uint32_t> modifierKeysyms, std::uint32_t keysym)
{
    std::vector<std::uint8_t> modifiers;
    for (const std::uint32_t modifierKeysym : modifierKeysyms) {
        std::uint8_t modifier = 0;
        bool unused = false;
        if (!m_valid || !keyCodeOf(modifierKeysym, modifier, unused))
            return false;
        modifiers.push_back(modifier);
    }
    for (const std::uint8_t modifier : modifiers)
        fake(XCB_KEY_PRESS, modifier);
    // The result is kept rather than returned at once, so the modifiers are let go even when the
    // key is not found.
    const bool typed = key(keysym);
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        fake(XCB_KEY_RELEASE, *modifier);
    return typed;
}

bool X11Input::keyDown(std::uint32_t keysym)
{
    std::uint8_t code = 0;
    bool unused = false;
    if (!m_valid || !keyCodeOf(keysym, code, unused))
        return false;
    fake(XCB_KEY_PRESS, code);
    return true;
}

bool X11Input::keyUp(std::uint32_t keysym)
{
    std::uint8_t code = 0;
    bool unused = false;
    if (!m_valid || !keyCodeOf(keysym, code, unused))
        return false;
    fake(XCB_KEY_RELEASE, code);
    return true;
}

// Stops at the first character without a key; those before it stay typed. The cast keeps a char
// above 127 from turning into a huge keysym by sign extension.
bool X11Input::type(const std::string &text)
{
    for (const char c : text) {
        // Latin-1 keysyms equal their characters.
        if (!key(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

QPoint X11Input::pointer() const
{
    const auto where
        = reply(xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
    return where ? QPoint(where->root_x, where->root_y) : QPoint();
}

QRect X11Input::placeOf(std::uint32_t window) const
{
    if (!m_valid || window == 0)
        return QRect();
    const auto geometry
        = reply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // A window's own x and y are relative to its parent, which may be a window manager's frame, so
    // its corner is translated to the root instead.
    const auto at = reply(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!geometry || !at)
        return QRect();
    return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
}

} // namespace kxtest
