#pragma once

#include <QUrl>

namespace ui {
namespace manager {

// Whoever sent a text message through the SMS manager. The result arrives on
// a thread of the manager's pool: hand it to your own thread before touching
// anything of the GUI.
class ISmsReceive
{
public:
    // url: the gateway request of the message; accepted only when the
    // gateway said so.
    virtual void recvSmsResult(QUrl url, bool accepted) = 0;

protected:
    // Receivers are never deleted through this interface.
    ~ISmsReceive() = default;
};

} // namespace manager
} // namespace ui
