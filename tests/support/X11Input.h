#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include <QPoint>
#include <QRect>

struct xcb_connection_t;

namespace kxtest {

// A person's pointer and keys on the X display named by DISPLAY, through the
// XTEST extension: the events enter the X server as a device's would, so a
// program sees them as it sees a user's, window manager and grabs included.
// Each call returns once the server has taken the event.
class X11Input
{
public:
    X11Input();
    ~X11Input();
    X11Input(const X11Input &) = delete;
    X11Input &operator=(const X11Input &) = delete;

    // False when there is no display or it lacks XTEST.
    bool isValid() const { return m_valid; }

    void moveTo(const QPoint &global);
    // Button 1 left, 2 middle, 3 right.
    void press(int button = 1);
    void release(int button = 1);
    void click(const QPoint &global, int button = 1);
    // Keys by X keysym (XK_Return 0xff0d, XK_Escape 0xff1b, ...): pressed
    // with Shift when the keysym sits on the key's shifted level.
    bool key(std::uint32_t keysym);
    // A key with a modifier held (XK_Control_L 0xffe3 and 'a' select all),
    // or with several, pressed in their order.
    bool chord(std::uint32_t modifierKeysym, std::uint32_t keysym);
    bool chord(std::initializer_list<std::uint32_t> modifierKeysyms, std::uint32_t keysym);
    // A key held down (Alt for the window manager's drag) and let go.
    bool keyDown(std::uint32_t keysym);
    bool keyUp(std::uint32_t keysym);
    // Printable ASCII, one key a character.
    bool type(const std::string &text);
    // Where the X server has the pointer.
    QPoint pointer() const;
    // A window's place on the screen in the X server's pixels (a scaled
    // program's device pixels), mapped or not; empty when there is none.
    QRect placeOf(std::uint32_t window) const;

private:
    bool keyCodeOf(std::uint32_t keysym, std::uint8_t &code, bool &shifted) const;
    void fake(std::uint8_t type, std::uint8_t detail, const QPoint &at = QPoint());

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    bool m_valid = false;
};

} // namespace kxtest
