#pragma once

#include <set>

#include <QObject>

namespace platform {

// Stand-in for the Windows key-state query. An application event filter
// keeps the set of keys held down; callers ask with Windows virtual-key
// codes. Releases that happen while another program has the focus never
// reach us, so the set is emptied whenever the application stops being
// active: a key is never reported down for ever. GUI thread only.
class KeyState : public QObject
{
    Q_OBJECT

public:
    // The one filter, installed on the application at the first call made
    // while an application object exists.
    static KeyState &instance();

    // The virtual key is held down; the mouse buttons (1, 2, 4) are asked
    // of the application.
    bool isDown(int virtualKey) const;
    // The Qt key of a Windows virtual-key code; 0 for codes without one.
    static int qtKeyForVirtualKey(int virtualKey);
    void clear() { m_down.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyState();
    void ensureInstalled();

    std::set<int> m_down;
    bool m_installed = false;
};

} // namespace platform
