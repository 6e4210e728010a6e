/*
 * Answers whether a key or mouse button is down, for callers that speak in Windows key codes. The
 * event filter records Qt keys in a set as events pass; isDown translates the code with
 * qtKeyForVirtualKey and looks the result up there. Mouse buttons bypass the set and come from Qt
 * directly. The answer thus follows the events Qt has delivered, not the keyboard itself.
 */
#include "platform/KeyState.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace platform {

namespace {

// Windows virtual-key codes that callers use by number.
constexpr int kVkLeftButton = 0x01;
constexpr int kVkRightButton = 0x02;
constexpr int kVkMiddleButton = 0x04;

struct KeyPair
{
    int virtualKey;
    int qtKey;
};

// Codes whose Qt key is not the same number; letters and digits are.
constexpr KeyPair kKeyPairs[] = {
    {0x08, Qt::Key_Backspace},
    {0x09, Qt::Key_Tab},
    {0x0D, Qt::Key_Return},
    {0x10, Qt::Key_Shift},
    {0x11, Qt::Key_Control},
    {0x12, Qt::Key_Alt},
    {0x13, Qt::Key_Pause},
    {0x14, Qt::Key_CapsLock},
    {0x1B, Qt::Key_Escape},
    {0x20, Qt::Key_Space},
    {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},
    {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},
    {0x25, Qt::Key_Left},
    {0x26, Qt::Key_Up},
    {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},
    {0x2C, Qt::Key_Print},
    {0x2D, Qt::Key_Insert},
    {0x2E, Qt::Key_Delete},
    {0x5B, Qt::Key_Meta},
    {0x5C, Qt::Key_Meta},
    {0x5D, Qt::Key_Menu},
    {0x6A, Qt::Key_Asterisk},
    {0x6B, Qt::Key_Plus},
    {0x6D, Qt::Key_Minus},
    {0x6E, Qt::Key_Period},
    {0x6F, Qt::Key_Slash},
    {0x90, Qt::Key_NumLock},
    {0x91, Qt::Key_ScrollLock},
    // The left and right variants read as the key itself.
    {0xA0, Qt::Key_Shift},
    {0xA1, Qt::Key_Shift},
    {0xA2, Qt::Key_Control},
    {0xA3, Qt::Key_Control},
    {0xA4, Qt::Key_Alt},
    {0xA5, Qt::Key_Alt},
};

} // namespace

KeyState &KeyState::instance()
{
    // Never deleted, so no static destructor runs after the application object has gone.
    static KeyState *state = new KeyState;
    // Tried at each call, since the first may come before the application exists. A key pressed
    // before the filter is in place reads as up until its next press event.
    state->ensureInstalled();
    return *state;
}

KeyState::KeyState() = default;

void KeyState::ensureInstalled()
{
    if (m_installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

int KeyState::qtKeyForVirtualKey(int virtualKey)
{
    // For these ranges both numberings use the ASCII code: 0x41 is 'A' and also Qt::Key_A.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return virtualKey;
    // The keypad digits are the digits; Qt tells them apart only by a modifier.
    if (virtualKey >= 0x60 && virtualKey <= 0x69)
        return Qt::Key_0 + (virtualKey - 0x60);
    // F1 to F24 are consecutive in both numberings: 0x74 gives Key_F1 + 4, which is Key_F5.
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return Qt::Key_F1 + (virtualKey - 0x70);
    for (const KeyPair &pair : kKeyPairs) {
        if (pair.virtualKey == virtualKey)
            return pair.qtKey;
    }
    return 0;
}

bool KeyState::isDown(int virtualKey) const
{
    switch (virtualKey) {
    case kVkLeftButton:
        return QGuiApplication::mouseButtons() & Qt::LeftButton;
    case kVkRightButton:
        return QGuiApplication::mouseButtons() & Qt::RightButton;
    case kVkMiddleButton:
        return QGuiApplication::mouseButtons() & Qt::MiddleButton;
    default:
        break;
    }
    const int key = qtKeyForVirtualKey(virtualKey);
    // Qt can deliver key events whose key is 0, and the filter stores them like others. Without
    // the test for 0, a code that has no Qt key could then read as down.
    return key != 0 && m_down.count(key) > 0;
}

bool KeyState::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // An event the receiver ignores climbs to its parents and passes
        // here again; the set makes that harmless.
        m_down.insert(static_cast<QKeyEvent *>(event)->key());
        break;
    case QEvent::KeyRelease: {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        // Auto-repeat can send releases while the key is still held; only the real one takes it
        // out of the set.
        if (!keyEvent->isAutoRepeat())
            m_down.erase(keyEvent->key());
        break;
    }
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent *>(event)->applicationState() != Qt::ApplicationActive)
            m_down.clear();
        break;
    case QEvent::ApplicationDeactivate:
        m_down.clear();
        break;
    default:
        break;
    }
    // The base class returns false, so the event goes on to its receiver: this filter only
    // watches.
    return QObject::eventFilter(watched, event);
}

} // namespace platform
