#pragma once

#include <vector>

#include <QtGlobal>

namespace client2 {
namespace net {

// The package consumer of a service connection. Called synchronously in the
// network thread; a consumer that works elsewhere copies the frame, or takes
// it: the connection does not look at a frame again once it is handed on.
class IKxNetManager
{
public:
    virtual void handleWrite(qint64 bytes) = 0;
    virtual void handleRead(int bytes) = 0;
    // One complete frame body: the 8-byte header and the payload.
    virtual void onPackageReceived(std::vector<unsigned char> &frame) = 0;

protected:
    ~IKxNetManager() = default;
};

} // namespace net
} // namespace client2
