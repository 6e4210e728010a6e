#pragma once

#include <cstdint>

namespace ui {
namespace manager {

// Whoever handed a mail to the SMTP manager. The result arrives on the
// thread of the mail's SMTP client: hand it to your own thread before
// touching anything of the GUI.
class ISmtpReceive
{
public:
    virtual void recvSmtpResult(int32_t requestId, bool ok) = 0;

protected:
    // Receivers are never deleted through this interface.
    ~ISmtpReceive() = default;
};

} // namespace manager
} // namespace ui
